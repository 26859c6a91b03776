#include "records/RowCopy.h"

#include "records/Database.h"
#include "records/TableSource.h"
#include "base/DayNumber.h"
#include "base/SubjectNumber.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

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
    double day = v.metaType().id() == QMetaType::QDateTime ? ToDayNumber(v.toDateTime()) : v.toDouble();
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

sqlite3 *HandleOf(const QSqlDatabase &db) {
  const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
    return nullptr;
  return *static_cast<sqlite3 *const *>(h.constData());
}

// v must stay unchanged until the statement has run: texts and pictures are
// bound where they are, not copied.
int BindValue(sqlite3_stmt *stmt, int at, const QVariant &v) {
  if (!v.isValid() || v.isNull())
    return sqlite3_bind_null(stmt, at);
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
    return sqlite3_bind_text16(stmt, at, s->constData(), int(s->size() * 2), SQLITE_STATIC);
  }
  default: {
    const QString s = v.toString();
    return sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
  }
  }
}

QString SqliteError(const QSqlDatabase &db, sqlite3 *handle) {
  return DescribeDbError(db, QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)),
                                       QSqlError::StatementError, QString::number(sqlite3_errcode(handle))));
}

} // namespace

RowCopy::~RowCopy() {
  sqlite3_finalize(m_insert);
}

bool RowCopy::prepare(QSqlDatabase target, const TableDef &table, const QStringList &fields,
                      const QStringList &guarded, const TableReader &source, QString *error) {
  m_target = target;
  m_fields.clear();
  m_defs.clear();
  m_sourceColumns.clear();
  auto add = [&](const QString &name, bool required) {
    const int column = source.columnIndex(name);
    if (column < 0) {
      if (required && error)
        *error = QStringLiteral("数据表 %1 缺少字段 %2。").arg(QLatin1String(table.name), name);
      return !required;
    }
    const int f = table.fieldIndex(name);
    Q_ASSERT(f >= 0);
    m_fields << QLatin1String(table.fields[size_t(f)].name);
    m_defs.push_back(&table.fields[size_t(f)]);
    m_sourceColumns.push_back(column);
    return true;
  };
  for (const QString &f : fields)
    if (!add(f, true))
      return false;
  for (const QString &f : guarded)
    add(f, false);
  m_values.assign(m_fields.size(), QVariant());

  QStringList cols, marks;
  for (const QString &f : std::as_const(m_fields)) {
    cols << QStringLiteral("\"%1\"").arg(f);
    marks << QStringLiteral("?");
  }
  // The subject-number key travels with the number (base/SubjectNumber.h).
  m_keyOf = table.fieldIndex(QStringLiteral("CustKey")) >= 0 && field(QStringLiteral("CustKey")) < 0
                ? field(QStringLiteral("CustNo"))
                : -1;
  if (m_keyOf >= 0) {
    cols << QStringLiteral("\"CustKey\"");
    marks << QStringLiteral("?");
  }
  sqlite3_finalize(m_insert);
  m_insert = nullptr;
  sqlite3 *handle = HandleOf(target);
  if (!handle) {
    if (error)
      *error = QStringLiteral("数据库连接不是 SQLite 连接。");
    return false;
  }
  const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(QLatin1String(table.name), cols.join(u", "), marks.join(u", "))
                             .toUtf8();
  if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_insert, nullptr) != SQLITE_OK) {
    if (error)
      *error = SqliteError(target, handle);
    return false;
  }
  return true;
}

int RowCopy::field(const QString &name) const {
  for (int i = 0; i < m_fields.size(); ++i)
    if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void RowCopy::read(const TableReader &source) {
  for (size_t i = 0; i < m_values.size(); ++i)
    m_values[i] = StoredValue(*m_defs[i], source.value(m_sourceColumns[i]));
}

bool RowCopy::insert(QString *error) {
  if (!m_insert)
    return false;
  int rc = SQLITE_OK;
  for (size_t i = 0; i < m_values.size() && rc == SQLITE_OK; ++i)
    rc = BindValue(m_insert, int(i) + 1, m_values[i]);
  if (m_keyOf >= 0 && rc == SQLITE_OK) {
    const QVariant &number = m_values[size_t(m_keyOf)];
    m_key = number.isNull() ? QVariant() : QVariant(SubjectNumberKey(number.toString()));
    rc = BindValue(m_insert, int(m_values.size()) + 1, m_key);
  }
  if (rc == SQLITE_OK)
    rc = sqlite3_step(m_insert);
  if (rc != SQLITE_DONE && error)
    *error = SqliteError(m_target, sqlite3_db_handle(m_insert));
  sqlite3_reset(m_insert);
  sqlite3_clear_bindings(m_insert);
  return rc == SQLITE_DONE;
}
