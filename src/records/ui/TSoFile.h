/*
 * Declares the import and export window as a QDialog that also privately implements
 * TransferObserver. The transfer engine's callbacks therefore arrive as progress() and
 * emptyGroup(), and outside code cannot call those hooks through a TSoFile. The public accessors
 * hand out the window's own buttons, check boxes, lists and labels so other code can inspect or
 * drive them directly. m_running, shown through isRunning(), is the one piece of state that
 * setRunning() and the close paths share.
 */
#pragma once
// TSoFile: the import and export window. Export writes the chosen groups into
// "SoTran.mdb" in a folder the operator picks; import reads one and appends
// its rows to the working database or replaces the working tables. The work
// is records/TransferEngine.h; this window asks, shows progress and tells.
#include "records/TransferEngine.h"

#include <QDialog>

class Context;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeView;
class QStandardItemModel;
class SubjectQueryModel;

// Inheriting TransferObserver privately keeps the observer hooks callable only through a
// TransferObserver reference, not through a TSoFile.
class TSoFile : public QDialog, private TransferObserver {
  Q_OBJECT
public:
  // Holds ctx by reference, so the window must not outlive the Context it is given.
  explicit TSoFile(Context &ctx, QWidget *parent = nullptr);
  ~TSoFile() override;

  // The folders chosen in the two folder lists.
  QString exportFolder() const;
  QString importFolder() const;
  void setExportFolder(const QString &path);
  void setImportFolder(const QString &path);

  // Each accessor returns a widget pointer owned by the window; it stays null until buildUi has
  // created that widget.
  QTabWidget *pages() const { return m_pages; }
  QToolButton *exportButton() const { return m_export; }
  QToolButton *importButton() const { return m_import; }
  QToolButton *exitButton() const { return m_exit; }
  QCheckBox *exportProgrammes() const { return m_exportPro; }
  QCheckBox *exportSubjects() const { return m_exportCust; }
  QCheckBox *importProgrammes() const { return m_importPro; }
  QCheckBox *importSubjects() const { return m_importCust; }
  QRadioButton *appendButton() const { return m_append; }
  QRadioButton *replaceButton() const { return m_replace; }
  QListWidget *fileList() const { return m_files; }
  QTableView *programmeList() const { return m_proList; }
  QTableView *subjectList() const { return m_custList; }
  QLabel *programmeCount() const { return m_proCount; }
  QLabel *subjectCount() const { return m_custCount; }
  QProgressBar *progressBar() const { return m_progress; }
  QString statusText() const;
  bool isRunning() const { return m_running; }

  void ExportClick();
  void ImportClick();

protected:
  void closeEvent(QCloseEvent *event) override;
  void reject() override;

private:
  void buildUi();
  void FormShow();
  void PageChange();
  void fillLists();
  void updateButtons();
  void refreshFileList();
  void setRunning(bool on);
  void finish(const TransferResult &result);
  // Engine callback reporting how much of the transfer is done, as done out of total.
  void progress(qint64 done, qint64 total) override;
  void emptyGroup(TransferGroup group) override;

  // Shared application context, kept as a reference and never reseated.
  Context &m_ctx;
  QTabWidget *m_pages = nullptr;
  QToolButton *m_export = nullptr, *m_import = nullptr, *m_exit = nullptr;
  QCheckBox *m_exportPro = nullptr, *m_exportCust = nullptr, *m_importPro = nullptr, *m_importCust = nullptr;
  QRadioButton *m_append = nullptr, *m_replace = nullptr;
  QFileSystemModel *m_exportDirs = nullptr, *m_importDirs = nullptr;
  QTreeView *m_exportTree = nullptr, *m_importTree = nullptr;
  QListWidget *m_files = nullptr;
  QTableView *m_proList = nullptr, *m_custList = nullptr;
  QStandardItemModel *m_programmes = nullptr;
  SubjectQueryModel *m_subjects = nullptr;
  QLabel *m_proCount = nullptr, *m_custCount = nullptr, *m_status = nullptr;
  QProgressBar *m_progress = nullptr;
  // Read by isRunning() and changed through setRunning().
  bool m_running = false;
  quint32 m_lastEvents = 0;
};
