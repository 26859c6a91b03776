#pragma once
// Export and import through the transfer database "SoTran.mdb": the work of
// the import and export window and of `sova-cli export` / `import`, without
// questions. The window asks first and shows the texts given here.
//
// Export builds the transfer file from the template under a name of its own
// in the data folder, fills it in one transaction, copies it into the target
// folder under a temporary name and renames it into place: a failed export
// leaves an older "SoTran.mdb" there as it was.
//
// Import copies the chosen "SoTran.mdb" (ours, SQLite, or one of the Windows
// edition, Jet) to the same private name and copies its rows into the working
// database in one transaction: on any error the working database is exactly
// as before, with replace too. Append keeps a subject whose number exists
// already (compared as the working database compares numbers) and attaches
// the imported measurements to it; a programme whose number exists is kept
// and the imported one skipped with its conditions. PRESOA of every subject
// the import touched follows its latest measurement.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

enum class TransferGroup { Programmes, Subjects };

struct TransferOptions {
  bool programmes = false; // SoPro, SoPrDt
  bool subjects = false;   // SoCust, SoData
  bool replace = false;    // import: replace the working tables instead of appending
};

// Rows of one table: copied into the target, removed from it (replace), merged
// into an existing subject, or skipped (a programme that exists, and its conditions).
struct TransferCount {
  qint64 copied = 0, removed = 0, merged = 0, skipped = 0;
};

struct TransferResult {
  bool ok = false;
  // The tables in copy order: SoPro, SoPrDt, SoCust, SoData.
  TransferCount SoPro, SoPrDt, SoCust, SoData;
  QStringList mergedSubjects;    // working numbers that took imported measurements
  QStringList skippedProgrammes; // numbers of the programmes not imported
  QList<TransferGroup> emptyGroups;
  int systemError = 0; // errno of the file operation that failed, else 0
  QString message;     // what the user is told (success or failure)
};

class TransferObserver {
public:
  virtual ~TransferObserver() = default;
  // After every copied row and every step; total stays the same for one run.
  virtual void progress(qint64 done, qint64 total) = 0;
  // An import group whose source is empty; the other group still follows.
  virtual void emptyGroup(TransferGroup group) = 0;
};

class TransferEngine {
public:
  // The working database's connection and the data folder it lives in.
  TransferEngine(QSqlDatabase working, const QString &dataFolder, TransferObserver *observer = nullptr);

  TransferResult Export(const QString &targetFolder, const TransferOptions &options);
  TransferResult Import(const QString &sourceFolder, const TransferOptions &options);

  // The private name of the transfer file while it is built or read.
  static QString TemporaryFileName();

  // Texts of the window.
  static QString SystemErrorText(int error, bool exporting); // the table by cause, without suffix
  static QString EmptyGroupText(TransferGroup group);
  static QString ExportQuestion();
  static QString ImportQuestion(bool replace);

  // File copies go through this when set (for tests that make a medium
  // refuse); returns 0 or the errno.
  using CopyFunction = std::function<int(const QString &from, const QString &to)>;
  void setCopyFunction(CopyFunction copy) { m_copy = std::move(copy); }

private:
  struct Run;
  TransferResult failed(Run &run, int systemError, const QString &detail, bool exporting);
  // Scratch copies in the data folder are not flushed: they are only read and then removed.
  int copyFile(const QString &from, const QString &to, bool flush) const;

  QSqlDatabase m_working;
  QString m_folder;
  TransferObserver *m_observer;
  CopyFunction m_copy;
};
