/*
 * Reads tables of SQLite database files, or of an open connection, row by row through a raw
 * prepared statement. SqliteTableSource::open() opens a read-only connection named after the
 * object and lists its user tables. openTable() matches a name case-insensitively and returns a
 * SqliteTableReader ordered by rowid, while ReadTable() builds one on the caller's connection with
 * a given order. The reader counts the rows first, then steps its statement in next(). value()
 * converts the current column by the schema type of its name, and sqliteRow() hands out the
 * statement so that RowCopy can bind columns straight from it.
 */
#include "records/SqliteTableSource.h"

#include "records/Database.h"
#include "records/DbSchema.h"

#include <QDir>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace {

// A column of the current row as Qt's SQLite driver gives it: integers as
// qlonglong, reals as double, blobs as QByteArray, NULL as a null value,
// everything else as text.
QVariant ColumnVariant(sqlite3_stmt *stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
  case SQLITE_BLOB:
    return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
  case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(stmt, i));
  case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
  case SQLITE_NULL: return QVariant();
  default:
    // bytes16 counts bytes, so dividing by sizeof(QChar) gives code units: 10 bytes make 5 QChars.
    return QString(static_cast<const QChar *>(sqlite3_column_text16(stmt, i)),
                   sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar)));
  }
}

// Reads with its own statement on the connection's SQLite handle: going
// through QSqlQuery builds a QVariant for every field of every row.
class SqliteTableReader : public TableReader {
public:
  // def may be null for a table outside the schema; then no column is typed.
  SqliteTableReader(QSqlDatabase db, const QString &table, const TableDef *def, const QString &order)
      : m_db(db), m_table(table), m_def(def), m_order(order) {}
  ~SqliteTableReader() override { sqlite3_finalize(m_stmt); }

  bool start(QString *error) {
    // Double quotes in the name are doubled, so a"b becomes "a""b" and stays one identifier.
    const QString quoted =
        QStringLiteral("\"%1\"").arg(QString(m_table).replace(u'"', QStringLiteral("\"\"")));
    // The count comes from a separate query before the statement is prepared, so rowCount() is
    // known before the first next().
    QSqlQuery count(m_db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted)) || !count.next()) {
      *error = DescribeDbError(m_db, count.lastError());
      return false;
    }
    m_rows = count.value(0).toLongLong();
    sqlite3 *handle = SqliteHandle(m_db);
    if (!handle) {
      *error = QStringLiteral("数据库连接不是 SQLite 连接。");
      return false;
    }
    // The order is a field of the schema or rowid, never input.
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(quoted, m_order).toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
      *error = DescribeSqliteError(m_db, handle);
      return false;
    }
    // SELECT * fixes the column order, and each schema type is attached by name. An unknown column
    // maps to nullopt, and value() returns it as SQLite stored it.
    for (int i = 0; i < sqlite3_column_count(m_stmt); ++i) {
      const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
      m_columns << name;
      const int f = m_def ? m_def->fieldIndex(name) : -1;
      m_types.push_back(f < 0 ? std::optional<FieldType>() : m_def->fields[size_t(f)].type);
    }
    return true;
  }

  QString name() const override { return m_table; }
  QStringList columns() const override { return m_columns; }
  qint64 rowCount() const override { return m_rows; }

  // m_done keeps the finished statement from being stepped again, and makes value() and
  // sqliteRow() return nothing.
  bool next() override {
    if (m_done)
      return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
      return true;
    m_done = true;
    // Only a real failure sets m_error; reaching the end leaves it empty.
    if (rc != SQLITE_DONE)
      m_error = DescribeSqliteError(m_db, sqlite3_db_handle(m_stmt));
    return false;
  }

  QVariant value(const QString &column) const override { return value(columnIndex(column)); }

  // Null stays null for every type. Otherwise the schema type decides: INTEGER 2 in a YesNo column
  // gives true, and the text "3.5" in a Double column gives 3.5.
  QVariant value(int i) const override {
    if (i < 0 || i >= m_columns.size() || m_done)
      return QVariant();
    const QVariant v = ColumnVariant(m_stmt, i);
    if (v.isNull() || !m_types[size_t(i)])
      return v;
    switch (*m_types[size_t(i)]) {
    case FieldType::YesNo: return v.toInt() != 0;
    case FieldType::DateTime:
    case FieldType::Double: return v.toDouble();
    case FieldType::Long:
    case FieldType::AutoNumber: return v.toLongLong();
    case FieldType::Picture: return v.toByteArray();
    case FieldType::Text:
    case FieldType::Memo: return v.toString();
    }
    return v;
  }

  QString errorText() const override { return m_error; }

  // The pointer is valid only until the next call to next(). Once the rows are exhausted it is
  // null, and RowCopy::read() then converts every field itself.
  sqlite3_stmt *sqliteRow() const override { return m_done ? nullptr : m_stmt; }
  std::optional<FieldType> columnType(int i) const override {
    return i < 0 || i >= int(m_types.size()) ? std::nullopt : m_types[size_t(i)];
  }

private:
  QSqlDatabase m_db;
  QString m_table;
  const TableDef *m_def;
  QString m_order;
  sqlite3_stmt *m_stmt = nullptr;
  bool m_done = false;
  QStringList m_columns;
  std::vector<std::optional<FieldType>> m_types;
  qint64 m_rows = 0;
  QString m_error;
};

} // namespace

SqliteTableSource::~SqliteTableSource() {
  CloseDatabaseConnection(m_connection);
}

std::unique_ptr<SqliteTableSource> SqliteTableSource::open(const QString &path, QString *error, bool mapped) {
  std::unique_ptr<SqliteTableSource> s(new SqliteTableSource);
  s->m_path = path;
  // The object's address in hex goes into the connection name, so sources open at the same time
  // use different connections.
  s->m_connection = QStringLiteral("sova-source-%1").arg(quintptr(s.get()), 0, 16);
  QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadOnly, s->m_connection, error);
  if (!db.isValid())
    return nullptr;
  QSqlQuery q(db);
  if (mapped)
    q.exec(QStringLiteral("PRAGMA mmap_size = 2147418112"));
  // Tables whose names start with sqlite_ are SQLite's own; the rest are listed in their
  // sqlite_master order.
  if (!q.exec(
          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                         "ORDER BY rowid"))) {
    if (error)
      *error = DescribeDbError(db, q.lastError());
    return nullptr;
  }
  while (q.next())
    s->m_tables << q.value(0).toString();
  return s;
}

std::unique_ptr<TableReader> SqliteTableSource::openTable(const QString &table, QString *error) {
  QString stored;
  // If several names differ only by case, the last match is used.
  for (const QString &t : std::as_const(m_tables))
    if (t.compare(table, Qt::CaseInsensitive) == 0)
      stored = t;
  QString err;
  if (stored.isEmpty()) {
    if (error)
      *error = QStringLiteral("数据库文件 %1 缺少数据表 %2。").arg(QDir::toNativeSeparators(m_path), table);
    return nullptr;
  }
  // The stored spelling is used both for the query and for the schema lookup.
  auto reader = std::make_unique<SqliteTableReader>(QSqlDatabase::database(m_connection, false), stored,
                                                    FindTableDef(stored), QStringLiteral("rowid"));
  if (!reader->start(&err)) {
    if (error)
      *error = err;
    return nullptr;
  }
  return reader;
}

std::unique_ptr<TableReader> SqliteTableSource::ReadTable(QSqlDatabase db, const QString &table,
                                                          const QString &order, QString *error) {
  auto reader = std::make_unique<SqliteTableReader>(db, table, FindTableDef(table), order);
  QString err;
  if (!reader->start(&err)) {
    if (error)
      *error = err;
    return nullptr;
  }
  return reader;
}
