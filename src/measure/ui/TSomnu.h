#pragma once
// TSomnu: the manual entry window. Types the 24 point values of a measurement
// with its date, time, measuring mode and note: mode 1 changes the record
// browser's selected measurement, mode 2 adds one for its selected subject,
// mode 3 fills in or changes the measurement on screen. The checks and the
// storing are measure/ManualEntry.h's.
#include "measure/ManualEntry.h"

#include <QDialog>
#include <memory>

class Context;
class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTimeEdit;
class QToolButton;
class EntryDelegate;
class TSoread;

class TSomnu : public QDialog {
  Q_OBJECT
public:
  TSomnu(Context &ctx, int mode, qint64 mkey = 0, const QString &custNo = QString(), QWidget *parent = nullptr);
  ~TSomnu() override;

  int EntryMode() const { return m_entry.mode(); }
  // Whether "储  存" stored the measurement.
  bool stored() const { return m_stored; }
  qint64 storedKey() const { return m_entry.storedKey(); }

  QTableWidget *grid() const { return m_grid; }
  QString cellText(int row, int column) const;
  QCheckBox *dateBox() const { return m_dateBox; }
  QDateEdit *datePicker() const { return m_datePicker; }
  QTimeEdit *timePicker() const { return m_timePicker; }
  QToolButton *modeButton() const { return m_mode; }
  bool highPotential() const { return m_high; }
  QPlainTextEdit *noteBox() const { return m_note; }
  QToolButton *saveButton() const { return m_save; }
  QToolButton *clearButton() const { return m_clear; }
  QToolButton *exitButton() const { return m_exit; }
  QString statusText() const;
  QString valuesCaption() const;

  void SaveClick();
  void ClearClick();
  void ExitClick();
  void SetHighPotential(bool high);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void buildUi();
  void FormShow();
  // CheckCell: false while the cell holds a text that is not a number (told
  // once per text unless force).
  bool checkCell(int row, int column, bool report = true, bool force = false);
  bool checkAllCells();
  void enterPressed();
  void commitEditor();
  void gridLeft();

  Context &m_ctx;
  ManualEntry m_entry;
  bool m_stored = false;
  bool m_high = false;
  bool m_reporting = false;
  QString m_lastReported; // "row,column:text" of the last non-number told
  QTableWidget *m_grid = nullptr;
  EntryDelegate *m_delegate = nullptr;
  QCheckBox *m_dateBox = nullptr;
  QDateEdit *m_datePicker = nullptr;
  QTimeEdit *m_timePicker = nullptr;
  QToolButton *m_mode = nullptr, *m_save = nullptr, *m_clear = nullptr, *m_exit = nullptr;
  QAction *m_standardAction = nullptr, *m_highAction = nullptr;
  QPlainTextEdit *m_note = nullptr;
  QLabel *m_caption = nullptr, *m_status = nullptr;
};

// Lets the record browser open this window for "资料新增" (mode 2) and
// "修改资料" (mode 1).
void UseManualEntry(TSoread &browser);
