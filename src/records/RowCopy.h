#pragma once
// Copies the rows of one table from a TableReader (an old, a transfer or the
// working database, SQLite or Jet) into a table of the schema, with one
// prepared INSERT reused for every row. Column positions are resolved once;
// values are typed the way the target table stores them.
#include "records/DbSchema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TableReader;
struct sqlite3_stmt;

// A value read from another file, in the form the field stores: an empty
// flag, date or number reads as false or 0 (as the program always read it),
// a date of birth keeps its date only.
QVariant StoredValue(const FieldDef &field, const QVariant &value);

class RowCopy {
public:
  RowCopy() = default;
  ~RowCopy();
  RowCopy(const RowCopy &) = delete;
  RowCopy &operator=(const RowCopy &) = delete;

  // fields must be in the source; guarded (later) fields are carried when the
  // source has them and otherwise left empty. Fails with a message naming the
  // missing field or the statement's error.
  bool prepare(QSqlDatabase target, const TableDef &table, const QStringList &fields, const QStringList &guarded,
               const TableReader &source, QString *error);

  // The carried fields, in insert order, and the position of one (-1 when it
  // is not carried).
  const QStringList &fields() const { return m_fields; }
  int field(const QString &name) const;

  // Reads the source's current row; value(i) may then be changed before insert().
  void read(const TableReader &source);
  QVariant &value(int i) { return m_values[size_t(i)]; }
  bool insert(QString *error);

private:
  QSqlDatabase m_target;
  // The statement straight on SQLite: binding through Qt costs several times
  // the insert itself.
  sqlite3_stmt *m_insert = nullptr;
  QStringList m_fields;
  std::vector<const FieldDef *> m_defs;
  std::vector<int> m_sourceColumns;
  std::vector<QVariant> m_values;
  int m_keyOf = -1; // the CustNo value whose key is written beside it, or -1
  QVariant m_key;   // that key, bound until the row is inserted
};
