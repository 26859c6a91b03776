#pragma once
// TSoread: the record browser. Lists the subjects and the measurements of
// the selected one, shows a measurement's 24 values and notes on demand, adds,
// changes and deletes subjects (subject editor) and measurements (manual
// entry), and loads a measurement as the measurement on screen. Opened from
// the main window ("资料处理") and the measurement window ("读取资料").
#include <QDialog>
#include <array>
#include <functional>

class Context;
class MeasurementListView;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QToolButton;
class SubjectListWidget;

class TSoread : public QDialog {
  Q_OBJECT
public:
  // Tool buttons, left to right.
  enum Button {
    LoadButton = 1,
    AddSubjectButton,
    ChangeSubjectButton,
    DeleteSubjectButton,
    AddMeasurementButton,
    ChangeMeasurementButton,
    DeleteMeasurementButton,
    DetailButton,
    MemoButton,
    ExitButton
  };

  explicit TSoread(Context &ctx, QWidget *parent = nullptr);
  ~TSoread() override;

  // How the subject editor is opened (mode 1 change rowCustNo, mode 2 add);
  // returns the number as stored, empty when nothing was saved. Tests replace it.
  using EditorRunner = std::function<QString(Context &, int mode, const QString &rowCustNo, QWidget *parent)>;
  void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }
  // How manual entry is opened (mode 1 change mkey, mode 2 add for custNo);
  // returns the key of the measurement stored, 0 when none was. Manual entry
  // lives above this layer: the program installs it (measure/ui/TSomnu.h).
  using ManualEntryRunner =
      std::function<qint64(Context &, int mode, qint64 mkey, const QString &custNo, QWidget *parent)>;
  void setManualEntryRunner(ManualEntryRunner runner) { m_runManualEntry = std::move(runner); }
  // How a subject's progress across visits is opened ("历次趋势" beside the
  // measurement list); the window lives above this layer: the program
  // installs it (analysis/ui/ProgressWindow.h) and shows the measurement
  // chosen in the list (mkey, 0 none) first. Without one the button hides.
  using ProgressRunner = std::function<void(Context &, const QString &custNo, qint64 mkey, QWidget *parent)>;
  void setProgressRunner(ProgressRunner runner);

  QToolButton *toolButton(int k) const { return m_buttons.at(size_t(k)); }
  QToolButton *progressButton() const { return m_progressButton; }
  SubjectListWidget *subjectList() const { return m_subjects; }
  MeasurementListView *measurementList() const { return m_measures; }
  QTableWidget *detailGrid() const { return m_detail; }
  QWidget *notePanel() const { return m_notes; }
  QPlainTextEdit *subjectMemo() const { return m_subjectMemo; }
  QPlainTextEdit *measurementMemo() const { return m_measureMemo; }
  bool subjectListActive() const { return m_subjectActive; }
  QString countText() const;

  // Entering a list makes it active and sets the record buttons.
  void EnterSubjectList();
  void EnterMeasurementList();

  void LoadClick();
  // A double click on a measurement: asks first while LoadNeedsConfirmation.
  void LoadMeasurement();
  void AddSubjectClick();
  void ChangeSubjectClick();
  void DeleteSubjectClick();
  void AddMeasurementClick();
  void ChangeMeasurementClick();
  void DeleteMeasurementClick();
  void DetailClick();
  void MemoClick();
  void ExitClick();
  void ProgressClick(); // "历次趋势": the chosen subject's measurements over time

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void done(int r) override;

private:
  void buildUi();
  void FormShow();
  void subjectChanged(int row);
  void measurementChanged();
  void openMeasurements(qint64 select = 0);
  void showCounts();
  void refreshDetail();
  void setActive(bool subjectList);
  void updateButtons();
  void changeSubject();
  void runManualEntry(int mode);
  void presoaFollows(const QString &custNo);
  void reportError(const QString &text);

  Context &m_ctx;
  std::array<QToolButton *, 11> m_buttons{};
  SubjectListWidget *m_subjects = nullptr;
  MeasurementListView *m_measures = nullptr;
  QTableWidget *m_detail = nullptr;
  QWidget *m_notes = nullptr;
  QSplitter *m_splitter = nullptr;
  QPlainTextEdit *m_subjectMemo = nullptr, *m_measureMemo = nullptr;
  bool m_subjectActive = true;
  bool m_recordButtonsOn = false; // off until a list is entered
  EditorRunner m_runEditor;
  ManualEntryRunner m_runManualEntry;
  ProgressRunner m_runProgress;
  QToolButton *m_progressButton = nullptr;
};
