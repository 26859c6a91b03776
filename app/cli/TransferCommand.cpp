// sova-cli export / import: the import and export window's work through the
// transfer database "SoTran.mdb", without questions.
//
//   export --to DIR [--programmes] [--subjects] [--data-dir DIR]
//   import --from DIR [--programmes] [--subjects] (--append | --replace) [--data-dir DIR]
//
// Prints a JSON summary (rows copied, removed, merged and skipped per table);
// exit 1 with the message on standard error when nothing was changed because
// of an error. Refuses a data folder that a running program holds.
#include "cli/Commands.h"

#include "records/Database.h"
#include "records/DbSchema.h"
#include "records/TransferEngine.h"
#include "base/DataFolder.h"
#include "base/DataFolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs export or import between the working database and a transfer folder, with one Run shared by
// both commands. The exporting flag selects the usage text, the folder option (--to or --from),
// and the import-only --append and --replace options and summary fields. After the arguments are
// checked, Run takes the data folder lock, opens the working database under a fixed connection
// name and hands it to TransferEngine. A success prints indented JSON that holds counts only for
// the chosen groups. A failure prints the message to standard error and returns 1.
const char kExportUsage[] = "usage: sova-cli export --to DIR [--programmes] [--subjects] [--data-dir DIR]\n"
                            "Writes DIR/SoTran.mdb with the chosen groups (at least one).\n";
const char kImportUsage[] =
    "usage: sova-cli import --from DIR [--programmes] [--subjects] (--append | --replace) [--data-dir DIR]\n"
    "Imports the chosen groups (at least one) of DIR/SoTran.mdb into the working database.\n";

// One table's four counts, keyed as they appear in the summary.
QJsonObject CountJson(const TransferCount &c) {
  return QJsonObject{{QStringLiteral("copied"), c.copied},
                     {QStringLiteral("removed"), c.removed},
                     {QStringLiteral("merged"), c.merged},
                     {QStringLiteral("skipped"), c.skipped}};
}

// Runtime failures return 1, apart from CliUsageError, which handles bad arguments.
int Fail(const QString &message) {
  std::fprintf(stderr, "sova-cli: %s\n", message.toUtf8().constData());
  return 1;
}

int Run(const QStringList &args, bool exporting) {
  const char *usage = exporting ? kExportUsage : kImportUsage;
  const QString name = exporting ? QStringLiteral("export") : QStringLiteral("import");
  TransferOptions options;
  QString folder, dataDir;
  bool append = false, replace = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    // Accepts "--to DIR", consuming the next argument by advancing i, or "--to=DIR". A bare "--to"
    // as the last argument matches neither, so it ends as an unexpected argument.
    auto valueOf = [&](const char *option, QString *out) {
      const QString o = QLatin1String(option);
      if (a == o && i + 1 < args.size()) {
        *out = args.at(++i);
        return true;
      }
      if (a.startsWith(o + u'=')) {
        *out = a.mid(o.size() + 1);
        return true;
      }
      return false;
    };
    // Help is honoured wherever it appears, but an unexpected argument before it fails first.
    if (a == u"--help" || a == u"-h") {
      CliPrint(QString::fromUtf8(usage));
      return 0;
    }
    if (a == u"--programmes")
      options.programmes = true;
    else if (a == u"--subjects")
      options.subjects = true;
    else if (!exporting && a == u"--append")
      append = true;
    else if (!exporting && a == u"--replace")
      replace = true;
    else if (valueOf(exporting ? "--to" : "--from", &folder) || valueOf("--data-dir", &dataDir))
      continue;
    else
      return CliUsageError(QStringLiteral("%1: unexpected argument '%2'\n%3").arg(name, a, QString::fromUtf8(usage)));
  }
  if (folder.isEmpty())
    return CliUsageError(QStringLiteral("%1: %2 DIR is required").arg(name, exporting ? QStringLiteral("--to") : QStringLiteral("--from")));
  if (!QFileInfo(folder).isDir())
    return CliUsageError(QStringLiteral("%1: no such folder: %2").arg(name, folder));
  if (!options.programmes && !options.subjects)
    return CliUsageError(QStringLiteral("%1: choose at least one of --programmes and --subjects").arg(name));
  // A single equality test catches both neither and both of --append and --replace.
  if (!exporting && append == replace)
    return CliUsageError(QStringLiteral("import: choose one of --append and --replace"));
  options.replace = replace;

  // Shaped like a program's argument list, with the program name first, and carrying --data-dir
  // only when it was given.
  QStringList withProgram{QStringLiteral("sova-cli")};
  if (!dataDir.isEmpty())
    withProgram << QStringLiteral("--data-dir") << dataDir;
  const QString data = ResolveDataFolder(withProgram);
  // The lock is held until Run returns. tryLock refuses a folder held by another process, and the
  // message adds the holder's process id when it is known.
  DataFolderLock lock(data);
  if (!lock.tryLock())
    return Fail(QStringLiteral("数据目录 %1 正由运行中的程序使用%2，没有做任何改动。")
                    .arg(QDir::toNativeSeparators(data),
                         lock.holderPid() > 0 ? QStringLiteral("（进程 %1）").arg(lock.holderPid()) : QString()));

  // A fixed name, released by CloseDatabaseConnection at the end of Run.
  const QString connection = QStringLiteral("sova-cli-working");
  QString error;
  // Stays 0 unless opening or the transfer fails.
  int status = 0;
  {
    const DatabaseKind kind = DatabaseKind::Working;
    // FindFileNoCase locates the working database file whatever the letter case of its name.
    QSqlDatabase working = OpenDatabaseFile(FindFileNoCase(data, QLatin1String(DbFile::Working)),
                                            OpenMode::ReadWrite, connection, &error, &kind);
    if (!working.isValid()) {
      status = Fail(error);
    } else {
      // The engine and the QSqlDatabase live only inside this block, so both are gone before
      // CloseDatabaseConnection runs.
      TransferEngine engine(working, data);
      const TransferResult r = exporting ? engine.Export(folder, options) : engine.Import(folder, options);
      if (!r.ok) {
        status = Fail(r.message);
      } else {
        QJsonObject tables;
        // Tables of a group that was not chosen are left out rather than shown with zero counts.
        if (options.programmes) {
          tables.insert(QStringLiteral("SoPro"), CountJson(r.SoPro));
          tables.insert(QStringLiteral("SoPrDt"), CountJson(r.SoPrDt));
        }
        if (options.subjects) {
          tables.insert(QStringLiteral("SoCust"), CountJson(r.SoCust));
          tables.insert(QStringLiteral("SoData"), CountJson(r.SoData));
        }
        QJsonArray empty;
        for (TransferGroup g : r.emptyGroups)
          empty << (g == TransferGroup::Programmes ? QStringLiteral("programmes") : QStringLiteral("subjects"));
        QJsonObject out{{QStringLiteral("operation"), name},
                        {QStringLiteral("folder"), QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())},
                        {QStringLiteral("tables"), tables},
                        {QStringLiteral("message"), r.message}};
        // Only import reports the mode, the merged subjects, the skipped programmes and the empty
        // groups.
        if (!exporting) {
          out.insert(QStringLiteral("mode"), replace ? QStringLiteral("replace") : QStringLiteral("append"));
          out.insert(QStringLiteral("mergedSubjects"), QJsonArray::fromStringList(r.mergedSubjects));
          out.insert(QStringLiteral("skippedProgrammes"), QJsonArray::fromStringList(r.skippedProgrammes));
          out.insert(QStringLiteral("emptyGroups"), empty);
        }
        CliPrint(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
      }
    }
  }
  CloseDatabaseConnection(connection);
  return status;
}

} // namespace

int ExportCommand(const QStringList &args) {
  return Run(args, true);
}

int ImportCommand(const QStringList &args) {
  return Run(args, false);
}
