/*
 * Shows one table's rows as a table model without reading them all. openStatement counts the
 * matching rows, and page() fetches them 200 at a time with LIMIT and OFFSET, keeping fetched
 * pages in m_pages. Columns are the table's fields followed by the names from calculatedFields():
 * subclasses supply those values through calculated(), and display() reformats stored values for
 * the display role. findWhere finds a row's position with two SQL queries, so searches read no
 * pages. Read failures go out through readFailed once per open.
 */
#include "records/PagedQueryModel.h"

#include "base/SubjectNumber.h"
#include "records/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {
constexpr int kPageRows = 200;

// Prepares the statement, binds the values in order and executes it; on either failure the
// described error goes into *error and false comes back.
bool run(const QSqlDatabase &db, QSqlQuery &q, const QString &sql, const QVariantList &binds,
         QString *error) {
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    *error = DescribeDbError(db, q.lastError());
    return false;
  }
  for (const QVariant &v : binds)
    q.addBindValue(v);
  if (!q.exec()) {
    *error = DescribeDbError(db, q.lastError());
    return false;
  }
  return true;
}
} // namespace

PagedQueryModel::PagedQueryModel(QObject *parent) : QAbstractTableModel(parent) {}

bool PagedQueryModel::openStatement(QSqlDatabase db, const QString &table, const QString &where,
                                    const QVariantList &binds, const QString &sortField, bool descending,
                                    const QString &tieField) {
  // Every page already read belongs to the old statement, so the cache is dropped inside the
  // reset.
  beginResetModel();
  m_pages.clear();
  m_connection = db.connectionName();
  m_table = table;
  m_where = where;
  m_binds = binds;
  m_sortField = sortField;
  m_descending = descending;
  m_tieField = tieField;
  const QString dir = descending ? QStringLiteral(" DESC") : QString();
  // The tie field keeps the order total: SoDate descending with MKEY gives "SoDate DESC, MKEY
  // DESC", and no sort field gives just "MKEY".
  m_order = (sortField.isEmpty() ? QString() : sortField + dir + QStringLiteral(", ")) + tieField + dir;
  m_fields = db.record(table);
  m_calculated = calculatedFields();
  m_open = false;
  m_count = 0;
  m_error.clear();
  QSqlQuery q(db);
  if (m_fields.isEmpty()) {
    // The driver keeps no error of its own here: ask the table itself.
    QSqlQuery probe(db);
    const QSqlError why = probe.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table))
                              ? db.lastError()
                              : probe.lastError();
    m_error = QStringLiteral("数据表 %1 无法读取：%2").arg(table, DescribeDbError(db, why));
  } else if (run(db, q,
                 QStringLiteral("SELECT COUNT(*) FROM \"%1\"%2")
                     .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                 binds, &m_error) &&
             q.next()) {
    // m_count becomes the model's row count; with a WHERE clause only matching rows are counted.
    m_count = q.value(0).toInt();
    m_open = true;
  } else if (m_error.isEmpty()) {
    m_error = DescribeDbError(db, q.lastError());
  }
  // A failed open leaves no fields, so fieldIndex and fieldName find only calculated columns.
  if (!m_open)
    m_fields = QSqlRecord();
  m_failureReported = false;
  endResetModel();
  // Emitted after the reset, so receivers see the emptied model.
  if (!m_open)
    reportFailure();
  return m_open;
}

void PagedQueryModel::close() {
  beginResetModel();
  m_pages.clear();
  m_open = false;
  m_count = 0;
  m_fields = QSqlRecord();
  endResetModel();
}

// Reopens with the stored parameters, fetching the connection without opening it; false when no
// statement was ever opened.
bool PagedQueryModel::refresh() {
  if (m_connection.isEmpty())
    return false;
  return openStatement(QSqlDatabase::database(m_connection, false), m_table, m_where, m_binds, m_sortField,
                       m_descending, m_tieField);
}

QString PagedQueryModel::statement() const {
  return QStringLiteral("SELECT * FROM \"%1\"%2%3")
      .arg(m_table, m_where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_where,
           m_order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + m_order);
}

int PagedQueryModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_count;
}

int PagedQueryModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() || !m_open ? 0 : m_fields.count() + int(m_calculated.size());
}

// Pages are cached by index. When a page's query fails, the failure is reported, nullptr comes
// back and nothing is cached, so the next call tries again.
const QList<QSqlRecord> *PagedQueryModel::page(int index) const {
  if (QList<QSqlRecord> *p = m_pages.object(index))
    return p;
  const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QSqlQuery q(db);
  QVariantList binds = m_binds;
  // The page bounds follow the statement's own binds: page 3 reads from OFFSET 600.
  binds << kPageRows << index * kPageRows;
  if (!run(db, q, statement() + QStringLiteral(" LIMIT ? OFFSET ?"), binds, &m_error)) {
    reportFailure();
    return nullptr;
  }
  auto *rows = new QList<QSqlRecord>;
  rows->reserve(kPageRows);
  while (q.next())
    rows->append(q.record());
  if (q.lastError().isValid()) {
    // Damaged pages part-way: what was read shows and is kept, so that the
    // view does not read the page again for every cell.
    m_error = DescribeDbError(db, q.lastError());
    reportFailure();
    m_pages.insert(index, rows);
    return rows;
  }
  m_pages.insert(index, rows);
  return rows;
}

// Only the first failure after openStatement is emitted; only openStatement clears the flag.
void PagedQueryModel::reportFailure() const {
  if (m_failureReported)
    return;
  m_failureReported = true;
  emit readFailed(m_error);
}

QSqlRecord PagedQueryModel::record(int row) const {
  if (!m_open || row < 0 || row >= m_count)
    return QSqlRecord();
  // Row 450 is on page 2 at position 50; a page shorter than expected gives an empty record.
  const QList<QSqlRecord> *p = page(row / kPageRows);
  const int i = row % kPageRows;
  return p && i < p->size() ? p->at(i) : QSqlRecord();
}

// Names compare without regard to case; table fields are searched before calculated names, which
// are numbered after them.
int PagedQueryModel::fieldIndex(const QString &name) const {
  for (int i = 0; i < m_fields.count(); ++i)
    if (m_fields.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  for (int i = 0; i < m_calculated.size(); ++i)
    if (m_calculated.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return m_fields.count() + i;
  return -1;
}

QString PagedQueryModel::fieldName(int column) const {
  if (column < 0)
    return QString();
  if (column < m_fields.count())
    return m_fields.fieldName(column);
  return m_calculated.value(column - m_fields.count());
}

QVariant PagedQueryModel::data(const QModelIndex &index, int role) const {
  // Only the display and edit roles carry values; any other role, or a row that cannot be read,
  // gives null.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  const QSqlRecord r = record(index.row());
  if (r.isEmpty())
    return QVariant();
  const int c = index.column();
  if (c < m_fields.count()) {
    const QVariant v = r.value(c);
    // Stored fields go through display() only for the display role; the edit role gets the stored
    // value.
    return role == Qt::DisplayRole ? display(m_fields.fieldName(c), v) : v;
  }
  return calculated(index.row(), fieldName(c), r, role);
}

QVariant PagedQueryModel::value(int row, const QString &field, int role) const {
  const int c = fieldIndex(field);
  return c < 0 ? QVariant() : data(index(row, c), role);
}

QVariant PagedQueryModel::calculated(int, const QString &, const QSqlRecord &, int) const {
  return QVariant();
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Vertical)
    return section + 1;
  return fieldName(section);
}

// -1 when the model is closed, when no row matches or when a query fails.
int PagedQueryModel::findWhere(const QString &condition, const QVariantList &binds) const {
  if (!m_open)
    return -1;
  // The first match in the list's order, then its position counted with the
  // indexes, so that no page before the match has to be fetched.
  const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  const QString where = m_where.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(m_where);
  // Without a sort field the tie field alone orders the list.
  const QString sort = m_sortField.isEmpty() ? m_tieField : m_sortField;
  QSqlQuery q(db);
  if (!run(db, q,
           QStringLiteral("SELECT %1, %2 FROM \"%3\" WHERE %4(%5) ORDER BY %6 LIMIT 1")
               .arg(sort, m_tieField, m_table, where, condition, m_order),
           m_binds + binds, &m_error) ||
      !q.next())
    return -1;
  // The match's sort key and tie; counting the rows that come before it in m_order gives its row
  // number.
  const QVariant key = q.value(0), tie = q.value(1);
  const QString after = m_descending ? QStringLiteral(">") : QStringLiteral("<");
  QString before;
  QVariantList beforeBinds = m_binds;
  if (m_sortField.isEmpty()) {
    before = QStringLiteral("%1 %2 ?").arg(m_tieField, after);
    beforeBinds << tie;
  } else if (key.isNull()) {
    // NULLs come first ascending and last descending.
    before = m_descending
                 ? QStringLiteral("%1 IS NOT NULL OR (%1 IS NULL AND %2 > ?)").arg(m_sortField, m_tieField)
                 : QStringLiteral("%1 IS NULL AND %2 < ?").arg(m_sortField, m_tieField);
    beforeBinds << tie;
  } else {
    // Ascending by SoDate with tie MKEY and a match at SoDate 5, MKEY 12, this counts rows with
    // SoDate < 5, rows with SoDate = 5 and MKEY < 12, and the NULL dates that sort first; that
    // count is the match's row.
    before = QStringLiteral("%1 %3 ? OR (%1 = ? AND %2 %3 ?)").arg(m_sortField, m_tieField, after);
    if (!m_descending)
      before += QStringLiteral(" OR %1 IS NULL").arg(m_sortField);
    beforeBinds << key << key << tie;
  }
  QSqlQuery c(db);
  // The searched condition is left out here: every earlier row of the list counts, matching or
  // not.
  if (!run(db, c, QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2(%3)").arg(m_table, where, before),
           beforeBinds, &m_error) ||
      !c.next())
    return -1;
  return c.value(0).toInt();
}

int PagedQueryModel::findRow(const QString &field, const QString &text, Match match) const {
  const TableDef *t = FindTableDef(m_table);
  const int f = t ? t->fieldIndex(field) : -1;
  // Only fields the table definition knows can be searched; others give -1.
  if (f < 0)
    return -1;
  QString col = QStringLiteral("\"%1\"").arg(QLatin1String(t->fields[size_t(f)].name));
  QString value = text;
  if (qstricmp(t->fields[size_t(f)].name, "CustNo") == 0 && t->fieldIndex(QStringLiteral("CustKey")) >= 0) {
    // Subject numbers compare through their keys (base/SubjectNumber.h).
    col = QStringLiteral("CustKey");
    value = SubjectNumberKey(text);
  }
  if (match == Match::Exact)
    return findWhere(col + QStringLiteral(" = ? COLLATE NOCASE"), {value});
  // LIKE compares without regard to case and can use the NOCASE indexes.
  QString pattern = value;
  // Backslashes are escaped first, so the escapes added for % and _ are not doubled: "a_b" becomes
  // "a\_b%".
  pattern.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u'%', QStringLiteral("\\%"))
      .replace(u'_', QStringLiteral("\\_"));
  // The trailing % makes this a prefix match.
  return findWhere(col + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern + u'%'});
}

int PagedQueryModel::findValue(const QString &field, const QVariant &value) const {
  const TableDef *t = FindTableDef(m_table);
  const int f = t ? t->fieldIndex(field) : -1;
  if (f < 0)
    return -1;
  const FieldDef &def = t->fields[size_t(f)];
  const QString col = QStringLiteral("\"%1\"").arg(QLatin1String(def.name));
  if (def.type == FieldType::DateTime) {
    // A date-time matches its whole day: 45000.75 searches from 45000 up to, but not including,
    // 45001.
    const double day = std::floor(value.toDouble());
    return findWhere(col + QStringLiteral(" >= ? AND ") + col + QStringLiteral(" < ?"), {day, day + 1});
  }
  return findWhere(col + QStringLiteral(" = ?"), {value});
}
