#include "records/RowCopy.h"

#include "records/Database.h"
#include "records/TableSource.h"
#include "base/DayNumber.h"

#include <QSqlError>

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
  m_insert = QSqlQuery(target);
  if (!m_insert.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                            .arg(QLatin1String(table.name), cols.join(u", "), marks.join(u", ")))) {
    if (error)
      *error = DescribeDbError(target, m_insert.lastError());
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
  for (size_t i = 0; i < m_values.size(); ++i)
    m_insert.bindValue(int(i), m_values[i]);
  if (!m_insert.exec()) {
    if (error)
      *error = DescribeDbError(m_target, m_insert.lastError());
    return false;
  }
  return true;
}
