#pragma once
// Manual entry and correction of a measurement (the logic of TSomnu): the
// entry buffer, the check of a typed value, and storing in the three entry
// modes. Mode 1 changes a stored measurement, mode 2 adds one for a subject,
// mode 3 fills in or changes the measurement on screen.
#include "base/Measurement.h"

#include <QDateTime>
#include <QString>

class Context;

// The check of one typed cell: empty (value 0), a value shown as "%5.1f"
// (0.09 and below empties the cell, above 200 becomes 200.0), or a text that
// is not a number, kept as typed.
struct EntryCheck {
  enum Result { Empty, Value, NotANumber };
  Result result = Empty;
  double value = 0;
  QString text; // what the cell shows after the check
};
EntryCheck CheckEntryText(const QString &text);
// The characters a value cell takes: digits 0-9, the decimal point (also the
// locale's) and the minus sign, in plain or full width.
bool IsEntryCharacter(QChar c);

class ManualEntry {
public:
  enum Mode { ChangeStored = 1, AddStored = 2, OnScreen = 3 };

  // Mode 1 reads the measurement mkey, mode 2 adds for the subject custNo.
  ManualEntry(Context &ctx, int mode, qint64 mkey = 0, const QString &custNo = QString());

  int mode() const { return m_mode; }
  // False when the stored measurement of mode 1 could not be read (error says why).
  bool isValid() const { return m_error.isEmpty(); }
  QString errorText() const { return m_error; }

  // The entry buffer as the window is shown.
  SlotArray values{};     // by slot [1..24]
  bool dateGiven = true;  // the date box
  QDateTime pickerTime;   // what the two pickers show
  bool highPotential = false;
  QString note;
  bool hasAnyValue() const;

  // "清  除": all values 0, standard potential, the box ticked, the pickers
  // at now.
  void clear();

  // The measurement's date-time from the pickers' date and time (0 when the
  // box is unticked), built from their values, never through a date text.
  static double EntryDateTime(bool given, const QDate &date, const QTime &time);

  // "储  存": writes the buffer (values by slot, 0 for an empty cell). Mode 1
  // rewrites SoDate, SoVota, MEMO1 and SO1..SO24 (STD, MKEY and CustNo stay),
  // mode 2 appends a row without STD, mode 3 changes CurrentMeasurement
  // (stabilities, corrected values and key stay). Every mode resets the
  // analysis view. In modes 1 and 2 the subject's PRESOA follows (records/
  // RecordStore.h). False, with error, when the database refused; nothing
  // changed then.
  bool store(const SlotArray &entered, bool given, const QDate &date, const QTime &time, bool high,
             const QString &noteText, QString *error);
  qint64 storedKey() const { return m_storedKey; }

private:
  Context &m_ctx;
  int m_mode;
  qint64 m_mkey;
  QString m_custNo, m_error;
  qint64 m_storedKey = 0;
};
