/*
 * Drives the shared subject list over a SubjectQueryModel. The signed code in
 * Context::SubjectSortCode chooses the column by its absolute value and the direction by its sign,
 * and zero or below means descending. Each open, sort or reopen runs the model's SQL again with
 * that code. After a reload the current row is set to -1 and found again by subject number through
 * locate(), so listeners receive reopened() first and currentChanged() after it. Search works only
 * when the sort column is searchable, and it reports its state through m_image and
 * searchStateChanged().
 */
#include "records/SubjectList.h"

#include "records/CalculatedFields.h"
#include "records/Database.h"
#include "base/Context.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Format.h"

#include <QLocale>
#include <cstdlib>

SubjectList::SubjectList(Context &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {
  // The computed age column reads the context clock instead of the system time, so a clock set in
  // Context decides the ages shown.
  m_model.setNow([this] { return m_ctx.clock().now(); });
  connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
    // A reset can shrink the list, so the current row is clamped to the last row, or to -1 when
    // the list is empty (row count 0 gives -1); no signal is sent here.
    if (m_current >= m_model.rowCount())
      m_current = m_model.rowCount() - 1;
  });
}

QDate SubjectList::today() const {
  return m_ctx.clock().now().date();
}

int SubjectList::sortColumn() const {
  // Code -3 gives column 3; codes whose absolute value is outside 1..11, such as 0 or 12, fall
  // back to column 1.
  const int c = std::abs(m_ctx.SubjectSortCode);
  return c >= 1 && c <= 11 ? c : 1;
}

bool SubjectList::descending() const {
  // Zero counts as descending, which matches OpenSubjectList and openSorted turning 0 into -1.
  return m_ctx.SubjectSortCode <= 0;
}

bool SubjectList::OpenSubjectList() {
  // The default code 0 is stored back into the context as -1, which is column 1 descending.
  if (m_ctx.SubjectSortCode == 0)
    m_ctx.SubjectSortCode = -1;
  // This runs before the open so that the search image and button match the column the list is
  // sorted by.
  updateSearchAvailability();
  const bool ok = m_model.openSorted(m_ctx.database().working(), m_ctx.SubjectSortCode);
  m_current = m_model.rowCount() > 0 ? 0 : -1;
  emit reopened();
  emit currentChanged(m_current);
  return ok;
}

bool SubjectList::reopen() {
  return reopen(currentCustNo());
}

bool SubjectList::reopen(const QString &custNo) {
  const bool ok = m_model.openSorted(m_ctx.database().working(), m_ctx.SubjectSortCode);
  // Cleared before locating so that finding the subject again always emits currentChanged, even at
  // the same row index.
  m_current = -1;
  emit reopened();
  // Only that very subject: a list never picks another one by itself.
  if (custNo.trimmed().isEmpty() || !locate(custNo))
    emit currentChanged(-1);
  return ok;
}

void SubjectList::close() {
  m_model.close();
  m_current = -1;
}

bool SubjectList::SortSubjectList(int column) {
  if (column <= 0 || column > 11)
    column = 1;
  // Read before the reload, because the row index stops meaning the same subject once the order
  // changes.
  const QString no = currentCustNo();
  if (m_ctx.SubjectSortCode == 0)
    m_ctx.SubjectSortCode = -1;
  // With code -3, a click on column 3 gives 3 and flips the direction to ascending; a click on
  // column 5 gives -5 and stays descending.
  if (column == std::abs(m_ctx.SubjectSortCode))
    m_ctx.SubjectSortCode = -m_ctx.SubjectSortCode;
  else
    m_ctx.SubjectSortCode = m_ctx.SubjectSortCode < 0 ? -column : column;
  updateSearchAvailability();
  const bool ok = m_model.openSorted(m_ctx.database().working(), m_ctx.SubjectSortCode);
  m_current = -1;
  emit reopened();
  // The same subject again, by its number, so that "A1" never lands on
  // "A10"; when none was selected (or it is gone) none is.
  if (no.isEmpty() || !locate(no))
    emit currentChanged(-1);
  return ok;
}

void SubjectList::updateSearchAvailability() {
  m_searchAvailable = SubjectSortSearchable(sortColumn());
  m_image = m_searchAvailable ? SearchReady : SearchUnavailable;
  emit searchStateChanged();
}

void SubjectList::SearchTextChanged(const QString &text) {
  m_text = text;
  // Only an available search returns to Ready; this clears an earlier Found or NotFound while the
  // user types.
  if (m_searchAvailable)
    m_image = SearchReady;
  emit searchStateChanged();
}

bool SubjectList::SearchSubject(const QString &text) {
  m_text = text;
  // The text is stored even when search is unavailable, so searchButtonEnabled still follows the
  // typed text.
  if (!m_searchAvailable)
    return false;
  const QString t = text.trimmed();
  const int c = sortColumn();
  int row = -1;
  if (!t.isEmpty()) {
    if (c == 4) {
      // Column 4 holds birth dates: the text is parsed as a short date and matched exactly against
      // the stored DBirth day number; text that does not parse ends as NotFound.
      const QDate d = ParseShortDate(t, today());
      if (d.isValid())
        row = m_model.findValue(QStringLiteral("DBirth"), ToDayNumber(d));
    } else {
      // Every other searchable column matches by prefix on the field that SubjectSearchField
      // names.
      row = m_model.findRow(SubjectSearchField(c), t, PagedQueryModel::Match::Prefix);
    }
  }
  // Empty text also ends as NotFound.
  m_image = row >= 0 ? SearchFound : SearchNotFound;
  if (row >= 0)
    setCurrentRow(row);
  emit searchStateChanged();
  return row >= 0;
}

QString SubjectList::exampleText() const {
  // 5000 days before today, in the locale's short format, is offered as a sample of how to type a
  // birth date.
  return QStringLiteral("范例：") + QLocale().toString(today().addDays(-5000), QLocale::ShortFormat);
}

QString SubjectList::countText() const {
  return FormatNumber("%6.0d", m_model.rowCount());
}

QString SubjectList::CombinedCountText(int subjects, int measurements) {
  // The subject count is formatted whole, while the measurement count is trimmed before it goes
  // inside the brackets.
  return FormatNumber("%6.0d", subjects) + QStringLiteral("  -  [ ") +
         FormatNumber("%6.0d", measurements).trimmed() + QStringLiteral(" ]");
}

void SubjectList::setCurrentRow(int row) {
  // Rows below -1 or past the end become -1 (none); setting the row that is already current emits
  // nothing.
  if (row < -1 || row >= m_model.rowCount())
    row = -1;
  if (row == m_current)
    return;
  m_current = row;
  emit currentChanged(row);
}

QString SubjectList::currentCustNo() const {
  return m_current < 0 ? QString() : m_model.value(m_current, QStringLiteral("CustNo")).toString();
}

std::optional<SubjectRecord> SubjectList::currentRecord() const {
  if (m_current < 0)
    return std::nullopt;
  const QSqlRecord r = m_model.record(m_current);
  // A record that comes back empty is reported as no current record.
  if (r.isEmpty())
    return std::nullopt;
  return SubjectRecord::fromSql(r);
}

bool SubjectList::locate(const QString &custNo, bool prefix) {
  const QString no = custNo.trimmed();
  if (no.isEmpty())
    return false;
  const int row = m_model.findRow(QStringLiteral("CustNo"), no,
                                  prefix ? PagedQueryModel::Match::Prefix : PagedQueryModel::Match::Exact);
  if (row < 0)
    return false;
  // The row is already current, so setCurrentRow would stay silent; the signal is sent directly so
  // that views select it again.
  if (row == m_current)
    emit currentChanged(row); // a reopened list shows its row again
  else
    setCurrentRow(row);
  return true;
}

QDate SubjectList::ParseShortDate(const QString &text, const QDate &today) {
  const QString t = text.trimmed();
  if (t.isEmpty())
    return QDate();
  const QLocale locale;
  QString format = locale.dateFormat(QLocale::ShortFormat);
  QDate d = locale.toDate(t, format);
  // This is true for formats such as d/M/yy, and false when the format already reads four-digit
  // years.
  const bool twoDigitYear = format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
  if (d.isValid() && twoDigitYear) {
    // Qt reads "yy" as 19yy; take the century nearest to today instead.
    const int yy = d.year() % 100;
    // If today's year ends in 24, yy 95 would fall 71 years ahead, which is more than 20, so it
    // moves back one century; yy 30 falls 6 years ahead and stays.
    int year = today.year() / 100 * 100 + yy;
    if (year > today.year() + 20)
      year -= 100;
    // A 29 February moved into a year that is not a leap year gives an invalid date, which then
    // passes on to the checks below.
    d = QDate(year, d.month(), d.day());
  }
  if (!d.isValid() && twoDigitYear)
    d = locale.toDate(t, format.replace(QLatin1String("yy"), QLatin1String("yyyy")));
  if (!d.isValid())
    d = QDate::fromString(t, Qt::ISODate);
  return d;
}
