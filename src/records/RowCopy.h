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

  // Takes the source's current row; value(i) may then be read or changed
  // before insert(), which must come before the source moves on.
  void read(const TableReader &source);
  QVariant &value(int i);
  bool insert(QString *error);

private:
  int bindField(size_t i);

  QSqlDatabase m_target;
  // The statement straight on SQLite: binding through Qt costs several times
  // the insert itself.
  sqlite3_stmt *m_insert = nullptr;
  QStringList m_fields;
  std::vector<const FieldDef *> m_defs;
  std::vector<int> m_sourceColumns;
  // Per field, whether value() has typed it into m_values; the others are
  // bound from the source row as insert() finds them.
  std::vector<char> m_typed;
  std::vector<QVariant> m_values;
  const TableReader *m_prepared = nullptr, *m_source = nullptr;
  sqlite3_stmt *m_sourceRow = nullptr; // the source's SQLite row, if it has one
  std::vector<char> m_sameType;        // the source types the field as the target does
  int m_keyOf = -1; // the CustNo value whose key is written beside it, or -1
  QVariant m_key;   // that key, bound until the row is inserted
  QString m_keyNumber; // the number it is the key of
};

// Many rows into a table at once: its non-unique indexes are dropped before
// and built again after the rows, in the same transaction (building an index
// from all its rows is several times quicker than keeping it up row by row).
// Only when the rows added outnumber those there: otherwise rebuilding costs more.
class DeferredIndexes {
public:
  bool drop(QSqlDatabase db, const QString &table, qint64 adding, QString *error);
  bool rebuild(QString *error);

private:
  QSqlDatabase m_db;
  QStringList m_sql;
};

// For a new file that is thrown away unless the whole fill commits, and that
// is flushed once before it is put in place: no journal on disk, no flush per
// step, a large page cache.
void UseAsScratchFile(QSqlDatabase db);
