/*
 * Backs the manual-entry window. It checks typed cell text, filters keystrokes, and keeps an entry
 * buffer that one ManualEntry fills when built and writes back in store. The constructor takes the
 * buffer from its mode's source: a stored row by key, an empty buffer dated now, or the context's
 * current measurement. A row that cannot be read leaves an error that isValid reports. store
 * clamps the values, builds the date with EntryDateTime, writes to the database or the current
 * measurement, and only on success resets the analysis view.
 */
#include "measure/ManualEntry.h"

#include "base/Clock.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// A full-width character (a Chinese input method's) as its plain form.
QChar PlainWidth(QChar c) {
  // The full-width block U+FF01 to U+FF5E maps onto U+0021 to U+007E by subtracting 0xFEE0; for
  // example, full-width '５' (U+FF15) becomes '5' (U+0035).
  return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E ? QChar(char16_t(c.unicode() - 0xFEE0)) : c;
}

} // namespace

// Trims, then normalises width, before parsing, so "１２.３４" parses as 12.34 and comes back as text
// " 12.3" with value 12.3. Text that does not parse is returned exactly as typed, untrimmed.
EntryCheck CheckEntryText(const QString &text) {
  QString t = text.trimmed();
  for (QChar &c : t)
    c = PlainWidth(c);
  EntryCheck c;
  if (t.isEmpty())
    return c;
  double x = 0;
  if (!ParseDecimal(t, &x)) {
    c.result = EntryCheck::NotANumber;
    c.text = text;
    return c;
  }
  // Zero, negative numbers and tiny amounts all fall here and leave the cell Empty with blank
  // text; for example, "-3" and "0.05" both do.
  if (x <= 0.09)
    return c;
  if (x > 200)
    x = 200;
  c.result = EntryCheck::Value;
  c.text = FormatNumber("%5.1f", x);
  // The value is what the cell shows, so that storing reads back the same.
  ParseDecimal(c.text, &c.value);
  return c;
}

bool IsEntryCharacter(QChar c) {
  const QChar p = PlainWidth(c);
  // The locale's decimal point is accepted as well as '.', so a locale that writes a comma lets
  // ',' through.
  return (p >= u'0' && p <= u'9') || p == u'.' || p == u'-' || p == QLocale().decimalPoint().front();
}

ManualEntry::ManualEntry(Context &ctx, int mode, qint64 mkey, const QString &custNo)
    : m_ctx(ctx), m_mode(mode >= 1 && mode <= 3 ? mode : OnScreen), m_mkey(mkey), m_custNo(custNo) {
  const QDateTime now = m_ctx.clock().now();
  switch (m_mode) {
  case ChangeStored: {
    QString error;
    const std::optional<MeasurementRecord> row = FindMeasurement(m_ctx.database().working(), mkey, &error);
    // When the row is missing, the values stay zero and the pickers show now. FindMeasurement's
    // own message is used when it gave one.
    if (!row) {
      m_error = error.isEmpty() ? QStringLiteral("找不到这笔经络能量数据，可能已被删除。") : error;
      pickerTime = now;
      return;
    }
    values = row->SO;
    // Slot 0 is cleared because only slots 1 to 24 hold point values.
    values[0] = 0;
    highPotential = row->SoVota;
    note = row->MEMO1;
    // Only a real date ticks the box.
    dateGiven = row->SoDate >= 4000;
    pickerTime = dateGiven ? FromDayNumber(row->SoDate) : now;
    break;
  }
  case AddStored:
    pickerTime = now;
    dateGiven = true;
    break;
  default: {
    // In on-screen mode the note lines are joined with '\n' for the editor, and the date box is
    // always ticked.
    const Measurement &m = m_ctx.CurrentMeasurement;
    values = m.PointValue;
    values[0] = 0;
    highPotential = m.HighPotential;
    note = m.Note.join(u'\n');
    dateGiven = true;
    pickerTime = m.MeasurementDate >= 4000 ? FromDayNumber(m.MeasurementDate) : now;
    break;
  }
  }
}

// Checks only slots 1 to 24; slot 0 is ignored.
bool ManualEntry::hasAnyValue() const {
  for (int k = 1; k <= 24; ++k)
    if (values[size_t(k)] != 0.0)
      return true;
  return false;
}

// The note is not touched here; only the values, the potential, the box and the pickers are reset.
void ManualEntry::clear() {
  values.fill(0);
  highPotential = false;
  dateGiven = true;
  pickerTime = m_ctx.clock().now();
}

// An unticked box or an invalid date gives 0, and an invalid time counts as midnight of the given
// date.
double ManualEntry::EntryDateTime(bool given, const QDate &date, const QTime &time) {
  if (!given || !date.isValid())
    return 0;
  return ToDayNumber(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
}

bool ManualEntry::store(const SlotArray &entered, bool given, const QDate &date, const QTime &time, bool high,
                        const QString &noteText, QString *error) {
  SlotArray v = entered;
  v[0] = 0;
  // Each value is held within 0 to 200, so 250 is stored as 200 and −5 as 0.
  for (int k = 1; k <= 24; ++k)
    v[size_t(k)] = qBound(0.0, v[size_t(k)], 200.0);
  const double when = EntryDateTime(given, date, time);
  // OnScreen writes only to memory, so it is given an unopened default connection.
  QSqlDatabase db = m_mode == OnScreen ? QSqlDatabase() : m_ctx.database().working();
  switch (m_mode) {
  case ChangeStored: {
    MeasurementRecord r;
    r.MKEY = m_mkey;
    r.SoDate = when;
    r.SoVota = high;
    r.MEMO1 = noteText;
    r.SO = v;
    // When the update fails, the method returns false at once: storedKey keeps its old value and
    // the analysis view is not reset.
    if (!UpdateMeasurement(db, r, error))
      return false;
    m_storedKey = m_mkey;
    break;
  }
  case AddStored: {
    MeasurementRecord r;
    r.CustNo = m_custNo;
    r.SoDate = when;
    r.SoVota = high;
    r.MEMO1 = noteText;
    r.SO = v;
    // AppendMeasurement's new key must be positive to count as success.
    const qint64 key = AppendMeasurement(db, r, error);
    if (key <= 0)
      return false;
    m_storedKey = key;
    break;
  }
  default: {
    Measurement &m = m_ctx.CurrentMeasurement;
    m.PointValue = v;
    m.HighPotential = high;
    m.MeasurementDate = when;
    // "\r\n" is tried first in the alternation, so a CRLF pair splits once instead of leaving an
    // empty line. An empty note becomes an empty list rather than one empty string.
    m.Note = noteText.isEmpty() ? QStringList()
                                : noteText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    break;
  }
  }
  m_ctx.ResetAnalysisView();
  return true;
}
