#pragma once
// The database part of the start-up check: installs a newly delivered working
// database, creates a missing one from the template, opens the three shared
// connections and converts an older database into the working one.
//
// The conversion survives a crash at any moment and never runs twice: the
// working database is copied to a temporary file, the old rows are appended
// there in one transaction together with a record of the old file (size and
// modification time), the copy is renamed over the working database in one
// step and the shared connections reopened on it; only then does "sova.mdb"
// become the dated backup. A start that finds "sova.mdb" recorded as
// converted only finishes the move; one that finds the temporary file removes
// it and converts again. An old file that cannot be read is set aside under a
// name that says so, and the working database stays as it was. Subject
// numbers that collide (letter case or trailing blanks aside) are renamed
// visibly and listed.
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Context;
class StartupView;
class TableSource;

class DatabasePreparation {
public:
  DatabasePreparation(Context &ctx, StartupView &view);
  ~DatabasePreparation();

  // All steps; returns false when the system cannot run (template missing,
  // connections failed).
  bool Run();

  // Steps on their own, for tests and tools.
  bool InstallFiles(); // template check, renames, copy of the template
  bool OpenConnections();
  // Converts "sova.mdb" (when it exists) into the working database, makes the
  // dated backup and rebuilds PRESOA. Returns false when a conversion was
  // attempted and failed (the user has been told).
  bool ConvertOldDatabase();

  bool templateMissing() const { return m_templateMissing; }
  bool converted() const { return m_converted; }

  // The temporary file of a conversion in the data folder.
  static QString ConversionFileName();
  // The name an unreadable old file is given.
  static QString RefusedFileName(const QDateTime &when);

  // For tests: the conversion stops as if the process died after step n
  // (1 copy made, 2 rows appended, 3 committed, 4 renamed over the working
  // database); 0 runs to the end.
  void setStopAfterStep(int n) { m_stopAfter = n; }

private:
  enum class Outcome { Done, Stopped, SourceRefused, Failed };
  Outcome convert(const QString &oldPath, QString *error);
  bool convertTable(int table, QSqlDatabase target, TableSource &source, qint64 total, qint64 *done,
                    QString *error, bool *sourceError);
  bool rebuildPresoa(QSqlDatabase target, QString *error);
  bool finishMove(const QString &oldPath, QString *error);
  bool renameFile(const QString &from, const QString &to, QString *error);
  void report(const QString &text);
  // The bar follows the table's rows (done / (rows + 1)), the text all rows.
  void showProgress(qint64 tableDone, qint64 tableRows, qint64 done, qint64 total, bool force = false);

  Context &m_ctx;
  StartupView &m_view;
  bool m_templateMissing = false;
  bool m_converted = false;
  int m_stopAfter = 0;
  quint32 m_lastShown = 0;
  // Subject numbers: key -> the number held, and old number -> new number.
  QHash<QString, QString> m_taken, m_renamedTo, m_firstOfKey;
  QStringList m_renames;
};
