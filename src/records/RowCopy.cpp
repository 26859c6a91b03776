/*
 * Copies rows from a TableReader into a target SQLite table through one prepared INSERT, typing
 * each value as the target field stores it. prepare() matches the wanted fields to source columns,
 * builds the INSERT and decides whether a CustKey column is added beside CustNo. For each row,
 * read() takes the source's current row and insert() binds every field, steps the statement and
 * resets it. When the source is the SQLite reader given to prepare(), fields that value() has not
 * touched are bound straight from its row without a QVariant, so insert() must run before the
 * source moves on. DeferredIndexes and UseAsScratchFile tune the target for bulk filling.
 */
#include "records/RowCopy.h"

#include "records/Database.h"
#include "records/TableSource.h"
#include "base/DayNumber.h"
#include "base/SubjectNumber.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

// A null or invalid input becomes 0 for flags, 0.0 for dates and numbers, and a null QVariant for
// text, memo, picture and autonumber. Otherwise flags become int 1 or 0, and both Long and Double
// become double, so a Long is stored as a real.
QVariant StoredValue(const FieldDef &def, const QVariant &v) {
  if (!v.isValid() || v.isNull()) {
    switch (def.type) {
    case FieldType::YesNo: return 0;
    case FieldType::DateTime:
    case FieldType::Double:
    case FieldType::Long: return 0.0;
    default: return QVariant();
    }
  }
  switch (def.type) {
  case FieldType::YesNo: return v.toBool() ? 1 : 0;
  case FieldType::DateTime: {
    // A QDateTime becomes a day number; any other variant is taken as a day number already, so
    // 45000.5 stays 45000.5.
    double day = v.metaType().id() == QMetaType::QDateTime ? ToDayNumber(v.toDateTime()) : v.toDouble();
    // Only a nonzero DBirth goes through DateFromDayNumber and back, so an empty birth date stays
    // 0.0.
    if (qstricmp(def.name, "DBirth") == 0 && day != 0.0)
      day = ToDayNumber(DateFromDayNumber(day));
    return day;
  }
  case FieldType::Double:
  case FieldType::Long: return v.toDouble();
  case FieldType::Picture: return v.toByteArray();
  case FieldType::Text:
  case FieldType::Memo: return v.toString();
  case FieldType::AutoNumber: return v;
  }
  return v;
}

namespace {

// v must stay unchanged until the statement has run: texts and pictures are
// bound where they are, not copied.
int BindValue(sqlite3_stmt *stmt, int at, const QVariant &v) {
  if (!v.isValid() || v.isNull())
    return sqlite3_bind_null(stmt, at);
  // Int, LongLong and Bool bind as 64-bit integers, so StoredValue's YesNo 1 or 0 is stored as
  // INTEGER. Any type not listed is turned into a temporary string and copied with
  // SQLITE_TRANSIENT, because that string dies on return.
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::Bool: return sqlite3_bind_int64(stmt, at, v.toLongLong());
  case QMetaType::Double: return sqlite3_bind_double(stmt, at, v.toDouble());
  case QMetaType::QByteArray: {
    const auto *b = static_cast<const QByteArray *>(v.constData());
    return sqlite3_bind_blob(stmt, at, b->constData(), int(b->size()), SQLITE_STATIC);
  }
  case QMetaType::QString: {
    const auto *s = static_cast<const QString *>(v.constData());
    // The length is in bytes: a QString of 3 UTF-16 units binds 6 bytes.
    return sqlite3_bind_text16(stmt, at, s->constData(), int(s->size() * 2), SQLITE_STATIC);
  }
  default: {
    const QString s = v.toString();
    return sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
  }
  }
}

// Binds column c of a SQLite source row exactly as StoredValue() of the
// reader's value would be bound, for a field the source types as the target
// does, without a QVariant. False, with nothing bound, when the value needs
// the general path (an unusual storage class, an empty text or picture).
// Texts and pictures are bound where the source row holds them.
bool BindStraight(sqlite3_stmt *to, int at, sqlite3_stmt *from, int c, const FieldDef &def, int *rc) {
  const int storage = sqlite3_column_type(from, c);
  // A NULL column gets the same defaults that StoredValue gives a null value, so both paths store
  // identical rows. AutoNumber goes to the general path, which passes the null through.
  if (storage == SQLITE_NULL) {
    switch (def.type) {
    case FieldType::YesNo: *rc = sqlite3_bind_int64(to, at, 0); return true;
    case FieldType::DateTime:
    case FieldType::Double:
    case FieldType::Long: *rc = sqlite3_bind_double(to, at, 0.0); return true;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Picture: *rc = sqlite3_bind_null(to, at); return true;
    case FieldType::AutoNumber: return false;
    }
    return false;
  }
  switch (def.type) {
  case FieldType::YesNo: {
    if (storage != SQLITE_INTEGER)
      return false;
    const sqlite3_int64 v = sqlite3_column_int64(from, c);
    // The reader turns a flag into a bool through toInt(). Only values that fit an int are known
    // to give the same 1 or 0 here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return false;
    *rc = sqlite3_bind_int64(to, at, v != 0 ? 1 : 0);
    return true;
  }
  case FieldType::DateTime:
    // DBirth needs the day rounding in StoredValue, so it is never bound straight.
    if (qstricmp(def.name, "DBirth") == 0)
      return false;
    [[fallthrough]];
  case FieldType::Double:
    if (storage == SQLITE_FLOAT)
      *rc = sqlite3_bind_double(to, at, sqlite3_column_double(from, c));
    else if (storage == SQLITE_INTEGER)
      *rc = sqlite3_bind_double(to, at, double(sqlite3_column_int64(from, c)));
    else
      return false;
    return true;
  // Only INTEGER storage is taken here. A REAL in a Long column goes to the general path, where
  // the reader first converts it through toLongLong().
  case FieldType::Long:
    if (storage != SQLITE_INTEGER)
      return false;
    *rc = sqlite3_bind_double(to, at, double(sqlite3_column_int64(from, c)));
    return true;
  case FieldType::Picture: {
    if (storage != SQLITE_BLOB)
      return false;
    const int n = sqlite3_column_bytes(from, c);
    // SQLite returns a null pointer for a zero-length blob, and binding a null pointer stores
    // NULL. The general path instead binds the empty QByteArray that StoredValue makes.
    if (n == 0)
      return false;
    *rc = sqlite3_bind_blob(to, at, sqlite3_column_blob(from, c), n, SQLITE_STATIC);
    return true;
  }
  case FieldType::Text:
  case FieldType::Memo: {
    if (storage != SQLITE_TEXT)
      return false;
    // The byte count is read after the UTF-8 text, so it counts the bytes of that form.
    const auto *text = sqlite3_column_text(from, c);
    const int n = sqlite3_column_bytes(from, c);
    if (n == 0)
      return false;
    // ASCII is the same in UTF-8 and UTF-16; anything else goes through
    // UTF-16 as a QString would, so every byte stored is the same.
    if (std::all_of(text, text + n, [](unsigned char ch) { return ch < 0x80; })) {
      *rc = sqlite3_bind_text(to, at, reinterpret_cast<const char *>(text), n, SQLITE_STATIC);
    } else {
      // Asking for UTF-16 converts the column in place, so the UTF-8 pointer above is not used
      // after this, and the length comes from bytes16.
      const void *wide = sqlite3_column_text16(from, c);
      *rc = sqlite3_bind_text16(to, at, wide, sqlite3_column_bytes16(from, c), SQLITE_STATIC);
    }
    return true;
  }
  case FieldType::AutoNumber: return false;
  }
  return false;
}

} // namespace

// sqlite3_finalize does nothing for a null pointer, so a RowCopy that was never prepared needs no
// check.
RowCopy::~RowCopy() {
  sqlite3_finalize(m_insert);
}

// Can be called again: every per-field vector is cleared and the old statement is finalized before
// a new one is prepared.
bool RowCopy::prepare(QSqlDatabase target, const TableDef &table, const QStringList &fields,
                      const QStringList &guarded, const TableReader &source, QString *error) {
  m_target = target;
  m_fields.clear();
  m_defs.clear();
  m_sourceColumns.clear();
  m_sameType.clear();
  m_prepared = &source;
  // Returns false only when a required field is missing from the source. A missing guarded field
  // is left out of the INSERT, so its column takes the table default.
  auto add = [&](const QString &name, bool required) {
    const int column = source.columnIndex(name);
    if (column < 0) {
      if (required && error)
        *error = QStringLiteral("数据表 %1 缺少字段 %2。").arg(QLatin1String(table.name), name);
      return !required;
    }
    const int f = table.fieldIndex(name);
    // Every name passed must exist in the target table; only the source may lack it.
    Q_ASSERT(f >= 0);
    m_fields << QLatin1String(table.fields[size_t(f)].name);
    m_defs.push_back(&table.fields[size_t(f)]);
    m_sourceColumns.push_back(column);
    // A column the source does not type (nullopt) never compares equal to a field type, so it
    // always takes the general path.
    m_sameType.push_back(source.columnType(column) == table.fields[size_t(f)].type);
    return true;
  };
  for (const QString &f : fields)
    if (!add(f, true))
      return false;
  for (const QString &f : guarded)
    add(f, false);
  m_values.assign(m_fields.size(), QVariant());
  m_typed.assign(m_fields.size(), 1);

  QStringList cols, marks;
  for (const QString &f : std::as_const(m_fields)) {
    cols << QStringLiteral("\"%1\"").arg(f);
    marks << QStringLiteral("?");
  }
  // The subject-number key travels with the number (base/SubjectNumber.h).
  m_keyOf = table.fieldIndex(QStringLiteral("CustKey")) >= 0 && field(QStringLiteral("CustKey")) < 0
                ? field(QStringLiteral("CustNo"))
                : -1;
  // CustKey is appended only when the target has it and it is not already carried. If CustNo is
  // not carried either, field() gives -1 and no key is written.
  if (m_keyOf >= 0) {
    cols << QStringLiteral("\"CustKey\"");
    marks << QStringLiteral("?");
  }
  // The old statement is finalized even when the new prepare fails, which leaves m_insert null so
  // that insert() returns false.
  sqlite3_finalize(m_insert);
  m_insert = nullptr;
  sqlite3 *handle = SqliteHandle(target);
  if (!handle) {
    if (error)
      *error = QStringLiteral("数据库连接不是 SQLite 连接。");
    return false;
  }
  // For example: INSERT INTO "SoCust" ("CustNo", "Name", "CustKey") VALUES (?, ?, ?).
  const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(QLatin1String(table.name), cols.join(u", "), marks.join(u", "))
                             .toUtf8();
  if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_insert, nullptr) != SQLITE_OK) {
    if (error)
      *error = DescribeSqliteError(target, handle);
    return false;
  }
  return true;
}

// Linear, case-insensitive search over the carried names.
int RowCopy::field(const QString &name) const {
  for (int i = 0; i < m_fields.size(); ++i)
    if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void RowCopy::read(const TableReader &source) {
  m_source = &source;
  // Only the reader given to prepare() matches m_sourceColumns and m_sameType, so a row pointer
  // from any other reader is ignored.
  m_sourceRow = &source == m_prepared ? source.sqliteRow() : nullptr;
  if (m_sourceRow) {
    // Nothing is converted yet; value() or bindField() fetches each field when it is needed.
    std::fill(m_typed.begin(), m_typed.end(), 0);
    return;
  }
  for (size_t i = 0; i < m_values.size(); ++i)
    m_values[i] = StoredValue(*m_defs[i], source.value(m_sourceColumns[i]));
  std::fill(m_typed.begin(), m_typed.end(), 1);
}

// The first access converts the field from the current source row and caches it. A value the
// caller overwrites is what insert() binds, because a typed field never takes the straight path.
QVariant &RowCopy::value(int i) {
  const size_t f = size_t(i);
  if (!m_typed[f]) {
    m_values[f] = StoredValue(*m_defs[f], m_source->value(m_sourceColumns[f]));
    m_typed[f] = 1;
  }
  return m_values[f];
}

// SQLite parameters count from 1, hence i + 1. A field is untyped only when m_sourceRow is set, so
// BindStraight always gets a live row.
int RowCopy::bindField(size_t i) {
  int rc = SQLITE_OK;
  if (!m_typed[i] && m_sameType[i] &&
      BindStraight(m_insert, int(i) + 1, m_sourceRow, m_sourceColumns[i], *m_defs[i], &rc))
    return rc;
  return BindValue(m_insert, int(i) + 1, value(int(i)));
}

bool RowCopy::insert(QString *error) {
  if (!m_insert)
    return false;
  // The number is typed before anything is bound: reading it as text later
  // could move the source's bytes under a binding made in place.
  const QVariant *number = m_keyOf >= 0 ? &value(m_keyOf) : nullptr;
  int rc = SQLITE_OK;
  // Binding stops at the first error, and a failed rc then skips the step.
  for (size_t i = 0; i < m_values.size() && rc == SQLITE_OK; ++i)
    rc = bindField(i);
  if (number && rc == SQLITE_OK) {
    // Consecutive rows often carry the same number.
    if (number->isNull())
      m_key = QVariant();
    else if (const QString n = number->toString(); m_key.isNull() || n != m_keyNumber)
      m_key = SubjectNumberKey(m_keyNumber = n);
    // The key parameter comes after every field, matching the column that prepare() appended last.
    rc = BindValue(m_insert, int(m_values.size()) + 1, m_key);
  }
  if (rc == SQLITE_OK)
    rc = sqlite3_step(m_insert);
  // A bind error, or SQLITE_ROW, counts as a failure as well, and the message comes from the
  // connection's last error.
  if (rc != SQLITE_DONE && error)
    *error = DescribeSqliteError(m_target, sqlite3_db_handle(m_insert));
  // The statement is reset and cleared after every outcome, so the next row starts with no
  // bindings and none still point into source bytes.
  sqlite3_reset(m_insert);
  sqlite3_clear_bindings(m_insert);
  return rc == SQLITE_DONE;
}

// Records the CREATE statements of the indexes it drops, so that rebuild() can run them. m_sql is
// appended to here and cleared only by rebuild().
bool DeferredIndexes::drop(QSqlDatabase db, const QString &table, qint64 adding, QString *error) {
  m_db = db;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  const auto fail = [&] {
    *error = DescribeDbError(db, q.lastError());
    return false;
  };
  if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) || !q.next())
    return fail();
  // For example, 500 rows added to a table of 1000 drop nothing, while 1500 would.
  if (adding <= q.value(0).toLongLong())
    return true;
  QStringList names;
  // A unique index stays: it must refuse the offending row, not the whole batch.
  q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                           "AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%'"));
  q.addBindValue(table);
  if (!q.exec())
    return fail();
  while (q.next()) {
    names << q.value(0).toString();
    m_sql << q.value(1).toString();
  }
  // The names are collected first, so the SELECT has been read to its end before the same query
  // object runs the drops.
  for (const QString &name : std::as_const(names))
    if (!q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name)))
      return fail();
  return true;
}

// Runs the saved statements in order. On failure m_sql is kept whole.
bool DeferredIndexes::rebuild(QString *error) {
  QSqlQuery q(m_db);
  for (const QString &sql : std::as_const(m_sql))
    if (!q.exec(sql)) {
      *error = DescribeDbError(m_db, q.lastError());
      return false;
    }
  m_sql.clear();
  return true;
}

void UseAsScratchFile(QSqlDatabase db) {
  QSqlQuery q(db);
  for (const char *pragma : {"PRAGMA journal_mode = MEMORY", "PRAGMA synchronous = OFF", "PRAGMA cache_size = -65536"})
    q.exec(QLatin1String(pragma));
}
