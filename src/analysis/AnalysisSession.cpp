/*
 * Keeps the window's shown measurement separate from the context's current one. open copies the
 * current measurement, reads the subject's history and the advice sources, and then analyse fills
 * the context's shared analysis result and the advice lists. Choosing a history row saves changed
 * notes first, then replaces the shown values and analyses again. Notes reach the current
 * measurement only when the keys match, and reach the database only for stored keys. close saves
 * the notes before writing the settings.
 */
#include "analysis/AnalysisSession.h"

#include "analysis/Analysis.h"
#include "base/Clock.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "records/Database.h"

#include <QStringList>

// Only slots 1..24 are checked, and slot 0 is ignored. The test is !(v > 0), so a NaN value also
// counts as unfinished.
bool IsCompleteMeasurement(const SlotArray &values) {
  for (int k = 1; k <= 24; ++k)
    if (!(values[size_t(k)] > 0))
      return false;
  return true;
}

double CombinedPointBalance(const AnalysisResult &r, int meridian) {
  return (r.PointBalance[size_t(SlotOf(Side::Left, meridian))] +
          r.PointBalance[size_t(SlotOf(Side::Right, meridian))]) /
         2;
}

AnalysisSession::AnalysisSession(Context &ctx) : m_ctx(ctx) {}

const AnalysisResult &AnalysisSession::result() const {
  return m_ctx.AnalysisResult;
}

bool AnalysisSession::hasSubject() const {
  return !m_ctx.CurrentSubject.CustNo.trimmed().isEmpty();
}

bool AnalysisSession::open(QString *error) {
  const Measurement &current = m_ctx.CurrentMeasurement;
  m_values = current.PointValue;
  m_date = current.MeasurementDate;
  m_high = current.HighPotential;
  m_key = current.StoredKey;
  m_notes = current.Note.join(u'\n');
  m_notesChanged = false;

  QStringList problems;
  QString err;
  m_history.clear();
  m_located = -1;
  if (hasSubject()) {
    // The number is bound as a value: any character, an apostrophe too, is safe.
    const QList<MeasurementRecord> rows = MeasurementsOf(m_ctx.database().working(), m_ctx.CurrentSubject.CustNo, &err);
    if (!err.isEmpty())
      problems << err;
    m_history.reserve(rows.size());
    for (const MeasurementRecord &m : rows) {
      HistoryRow row;
      row.record = m;
      row.complete = IsCompleteMeasurement(m.SO);
      // The number is the row's position from 1, so an unfinished third row reads "*3".
      row.STNO = (row.complete ? QString() : QStringLiteral("*")) + QString::number(m_history.size() + 1);
      row.SODATE_C = ShortDateText(m.SoDate);
      row.SODATE_T = LongTimeText(m.SoDate);
      if (m.MKEY == m_key && m_key > 0)
        m_located = int(m_history.size());
      m_history.append(std::move(row));
    }
  }
  // The history error is already in problems, so clearing it lets the advice load report only its
  // own.
  err.clear();
  const Database &db = m_ctx.database();
  if (!m_advice.load(db.working(), db.reference(), db.programme(), &err))
    problems << err;
  analyse();
  if (error)
    *error = problems.join(u'\n');
  return problems.isEmpty();
}

void AnalysisSession::analyse() {
  const Subject &s = m_ctx.CurrentSubject;
  // The result goes into the context's shared AnalysisResult, which result() returns. Any status
  // other than Ok leaves the measurement unanalysed and empties the advice lists.
  m_analysed = ComputeAnalysis(m_values, s.MaleSubject, s.BirthDate, m_date, m_ctx.model.MeridianFactor,
                               m_ctx.AnalysisResult) == AnalysisStatus::Ok;
  if (m_analysed)
    m_lists = m_advice.lists(m_ctx.AnalysisResult, s.MaleSubject, s.BirthDate, m_ctx.clock().now().date().year());
  else
    m_lists = AdviceLists();
}

AnalysisSession::Choice AnalysisSession::chooseHistoryRow(int row, QString *error) {
  if (error)
    error->clear();
  // Notes that could not be stored stay with their measurement: no move.
  if (!saveNotes(error))
    return Choice::NotesNotSaved;
  // An out-of-range row is treated like an unfinished one and changes nothing. Changed notes have
  // already been saved by this point.
  if (row < 0 || row >= m_history.size() || !m_history.at(row).complete)
    return Choice::Unfinished;
  const MeasurementRecord &m = m_history.at(row).record;
  m_date = m.SoDate;
  m_high = m.SoVota;
  m_notes = m.MEMO1;
  // Stored memos may use CRLF. Converting them keeps the notes in the plain newline form that
  // saveNotes splits on.
  m_notes.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  m_values = m.SO;
  m_key = m.MKEY;
  analyse();
  return Choice::Shown;
}

void AnalysisSession::editNotes(const QString &text) {
  m_notes = text;
  m_notesChanged = true;
}

bool AnalysisSession::saveNotes(QString *error) {
  if (!m_notesChanged)
    return true;
  // Cleared before writing so a call with nothing new returns at once. It is set again below if
  // the database write fails.
  m_notesChanged = false;
  Measurement &current = m_ctx.CurrentMeasurement;
  // An empty text becomes an empty list rather than a list holding one empty line, which is what
  // splitting would give.
  if (m_key == current.StoredKey)
    current.Note = m_notes.isEmpty() ? QStringList() : m_notes.split(u'\n');
  // An unstored measurement (key 0 or less) has no database row, so the notes count as saved.
  if (m_key <= 0)
    return true;
  QString err;
  if (!UpdateMeasurementNote(m_ctx.database().working(), m_key, m_notes, &err)) {
    m_notesChanged = true; // kept for the next try
    if (error)
      *error = QStringLiteral("处置记录未能储存：") + err;
    return false;
  }
  // The history keeps its copy in step, so choosing the row again shows them.
  for (HistoryRow &row : m_history)
    if (row.record.MKEY == m_key)
      row.record.MEMO1 = m_notes;
  return true;
}

PrintOptions AnalysisSession::printOptions() const {
  return ParsePrintOptions(m_ctx.settings.PrintOptions);
}

int AnalysisSession::balanceDisplay() const {
  const int d = m_ctx.settings.BalanceDisplay;
  // Any stored value outside 0..2 falls back to 1.
  return d >= 0 && d <= 2 ? d : 1;
}

// Both the notes save and the settings write always run; the result is true only when both
// succeed.
bool AnalysisSession::close(int page, const PrintOptions &options, int display, QString *error) {
  m_ctx.AnalysisPage = page;
  const bool saved = saveNotes(error);
  m_ctx.settings.PrintOptions = FormatPrintOptions(options);
  m_ctx.settings.BalanceDisplay = display;
  const bool written = m_ctx.WriteSettings();
  return saved && written;
}
