#pragma once
// What the analysis window works on, without the widgets: the shown
// measurement (first the one on screen, later one chosen in the history), its
// analysis and advice lists, the subject's history, the treatment notes with
// their saving, and what outlives the window (page, print options, balance
// display). Every write goes through here so the window does no SQL.
#include "analysis/Advice.h"
#include "analysis/PrintOptions.h"
#include "base/AnalysisResult.h"
#include "records/RecordStore.h"

#include <QList>
#include <QString>

class Context;

// One row of the history grid: the stored measurement and its three
// calculated columns.
struct HistoryRow {
  MeasurementRecord record;
  QString STNO;     // position in the list, "*" in front when unfinished
  QString SODATE_C; // date part, short date format
  QString SODATE_T; // time part, long time format
  bool complete = false;
};

// Every point value above 0.
bool IsCompleteMeasurement(const SlotArray &values);
// The combined point balance of a meridian: (left + right) / 2.
double CombinedPointBalance(const AnalysisResult &r, int meridian);

class AnalysisSession {
public:
  explicit AnalysisSession(Context &ctx);

  // Takes the measurement on screen as the shown one, analyses it, reads the
  // subject's history (newest first, the shown key located) and the advice
  // sources, and builds the advice lists. False with a message in Chinese
  // when a database could not be read; what could be read is still there.
  bool open(QString *error);

  // The shown measurement.
  const SlotArray &shownValues() const { return m_values; }
  double shownDate() const { return m_date; }
  bool shownHighPotential() const { return m_high; }
  qint64 shownKey() const { return m_key; }
  // Whether the shown measurement could be analysed (an incomplete one on
  // screen cannot; its pages then stay empty).
  bool analysed() const { return m_analysed; }
  const AnalysisResult &result() const;

  // History of the current subject; empty without one.
  bool hasSubject() const;
  const QList<HistoryRow> &history() const { return m_history; }
  int locatedRow() const { return m_located; } // the shown key's row, -1 when not listed

  enum class Choice { Shown, Unfinished, NotesNotSaved };
  // The history cursor moves to `row`: changed notes are saved first (to the
  // shown key); a complete measurement becomes the shown one and is analysed,
  // an unfinished one leaves everything as it was. When the notes cannot be
  // stored the shown measurement stays, its notes still marked changed, and
  // *error tells why.
  Choice chooseHistoryRow(int row, QString *error);

  // The treatment notes of the shown measurement as the memo holds them.
  const QString &notes() const { return m_notes; }
  bool notesChanged() const { return m_notesChanged; }
  void editNotes(const QString &text); // the user typed: marks them changed
  // When changed: into the current notes when the shown key is the current
  // one, and into MEMO1 of the shown measurement when it is stored (key > 0).
  bool saveNotes(QString *error);

  // Advice of the shown measurement.
  const AdviceSource &advice() const { return m_advice; }
  const AdviceLists &lists() const { return m_lists; }

  // Print options and balance display as the settings hold them.
  PrintOptions printOptions() const;
  int balanceDisplay() const;
  // Closing: the page to open on next time, the notes saved, then the
  // options and the display into the settings file. The notes are saved
  // before the file is written, so a failing write never loses them; each
  // failure is told in *error (the settings write tells the user itself).
  bool close(int page, const PrintOptions &options, int balanceDisplay, QString *error);

private:
  void analyse();

  Context &m_ctx;
  SlotArray m_values{};
  double m_date = 0;
  bool m_high = false;
  qint64 m_key = 0;
  bool m_analysed = false;
  QString m_notes;
  bool m_notesChanged = false;
  QList<HistoryRow> m_history;
  int m_located = -1;
  AdviceSource m_advice;
  AdviceLists m_lists;
};
