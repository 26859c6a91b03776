#pragma once
// TableSource over one of our own database files, on a private read-only
// connection that lives as long as the source. Its readers hold statements on
// that connection: they go before the source does.
#include "records/TableSource.h"

#include <QSqlDatabase>

class SqliteTableSource : public TableSource {
public:
  ~SqliteTableSource() override;
  // mapped: see OpenTableSource.
  static std::unique_ptr<SqliteTableSource> open(const QString &path, QString *error, bool mapped = false);

  QString path() const override { return m_path; }
  QStringList tableNames() const override { return m_tables; }
  std::unique_ptr<TableReader> openTable(const QString &table, QString *error) override;

  // The rows of a table of an open connection (the working database), in
  // the order of a schema field or "rowid".
  static std::unique_ptr<TableReader> ReadTable(QSqlDatabase db, const QString &table, const QString &order,
                                                QString *error);

private:
  SqliteTableSource() = default;
  QString m_path, m_connection;
  QStringList m_tables;
};
