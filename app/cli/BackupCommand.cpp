// sova-cli backup [--data-dir DIR]: a checked copy of the working database in
// the data folder's "backups" subfolder, as the program makes one each day;
// prints {"Backup": path, "Backups": [dates kept]}.
#include "cli/Commands.h"

#include "base/DataFolder.h"
#include "records/Database.h"
#include "records/DatabaseHealth.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Printed alone for --help.
const char kUsage[] = "usage: sova-cli backup [--data-dir DIR]\n"
                      "\n"
                      "Writes a checked copy of the working database to DIR/backups/Sova6-YYYY-MM-DD.mdb\n"
                      "(replacing today's), keeps the last 7 daily and 4 weekly copies, and prints\n"
                      "{\"Backup\": path, \"Backups\": [dates]} as JSON.\n";
}

int BackupCommand(const QStringList &args) {
  // The loop only checks the arguments, and --data-dir DIR and --data-dir=DIR are both let
  // through. The folder itself is read again by ResolveDataFolder from the same list, with the
  // program name put in front like a command line.
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    if (a == u"--help" || a == u"-h") {
      CliPrint(QString::fromLatin1(kUsage));
      return 0;
    }
    if (a == u"--data-dir") {
      if (i + 1 >= args.size())
        return CliUsageError(QStringLiteral("backup: --data-dir needs a folder"));
      ++i;
      continue;
    }
    if (a.startsWith(u"--data-dir="))
      continue;
    return CliUsageError(QStringLiteral("backup: unknown option %1").arg(a));
  }
  QStringList withProgram{QStringLiteral("sova-cli")};
  withProgram += args;
  const QString folder = ResolveDataFolder(withProgram);
  // The file name is matched without regard to case. A missing file is a usage error, reported
  // before any connection is made.
  const QString path = FindFileNoCase(folder, QLatin1String(DbFile::Working));
  if (!QFileInfo(path).isFile())
    return CliUsageError(QStringLiteral("backup: 工作数据库 %1 不存在").arg(QDir::toNativeSeparators(path)));
  const QString conn = QStringLiteral("sova-cli-backup");
  BackupResult r;
  {
    QString err;
    // The handle lives only inside this block, so it is gone before the connection is closed
    // below.
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadOnly, conn, &err);
    if (!db.isOpen()) {
      CloseDatabaseConnection(conn);
      std::fprintf(stderr, "sova-cli: backup: %s\n", err.toUtf8().constData());
      return 1;
    }
    // The current date names the copy that is written.
    r = BackupWorkingDatabase(db, folder, QDate::currentDate(), true);
  }
  CloseDatabaseConnection(conn);
  if (!r.ok) {
    std::fprintf(stderr, "sova-cli: backup: %s\n", r.error.toUtf8().constData());
    return 1;
  }
  QJsonArray kept;
  // The dates are read back from the folder after the backup, so the list includes the copy just
  // made.
  for (const QDate &d : BackupDates(folder))
    kept.append(d.toString(Qt::ISODate));
  QJsonObject out{{QStringLiteral("Backup"), r.path}, {QStringLiteral("Backups"), kept}};
  CliPrint(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)) + u'\n');
  return 0;
}
