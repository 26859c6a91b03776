// sova-cli export and import, run as a user runs them: the usage rules, the
// JSON summary, an error that changes nothing, and the data folder's lock.
#include "records/Database.h"
#include "records/DbSchema.h"
#include "base/DataFolderLock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
  int status = -1;
  QByteArray out, err;
};

// Starts the command-line binary at the path compiled in as SOVA_CLI and waits up to 60 seconds
// for it to end. Then it reads both output streams. The status is the exit code only when the
// process ended normally; a crash gives -1.
Run Cli(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// A data folder with a working database holding two subjects with a
// measurement each and one programme.
QString MakeDataFolder(const QTemporaryDir &dir, const QString &prefix) {
  // The folder path ends in a slash, so database file names such as DbFile::Working can be
  // appended to it directly.
  const QString folder = dir.filePath(prefix) + u'/';
  QDir().mkpath(folder);
  QString err;
  // The template database is created before the working one. Any failure message from either call
  // is collected in err.
  CreateTemplateDatabase(folder, &err);
  CreateDatabaseFile(folder + QLatin1String(DbFile::Working), DatabaseKind::Working, &err);
  // The connection name includes the prefix, so the "from" and "to" folders built in one test
  // never share a connection name.
  const QString name = QStringLiteral("cli-make-") + prefix;
  {
    // The scope block destroys this QSqlDatabase handle before CloseDatabaseConnection removes the
    // named connection below.
    QSqlDatabase db = OpenDatabaseFile(folder + QLatin1String(DbFile::Working), OpenMode::ReadWrite, name, &err);
    // The second subject number holds an apostrophe, so the quote character has to survive export
    // and import; the test checks for "B'2" in mergedSubjects. Each subject gets one SoData row,
    // so the folder holds two measurements.
    for (const char *no : {"A1", "B'2"}) {
      InsertRow(db, QStringLiteral("SoCust"), {{"CustNo", no}, {"Name", QStringLiteral("张")}}, &err);
      InsertRow(db, QStringLiteral("SoData"), {{"CustNo", no}, {"SoDate", 46000.5}, {"SO1", 12.5}}, &err);
    }
    // Programme P1 exists in both folders MakeDataFolder builds, so importing it into another such
    // folder counts it as skipped.
    InsertRow(db, QStringLiteral("SoPro"), {{"ProNo", "P1"}, {"ProName", QStringLiteral("疗程")}}, &err);
  }
  CloseDatabaseConnection(name);
  return folder;
}

} // namespace

class TestTransferCli : public QObject {
  Q_OBJECT

private slots:
  // Each row is a command line that must be refused as a usage error. This includes an unknown
  // option, a missing group, both modes at once and a target folder that does not exist.
  void badInputExitsTwoWithNothingOnStandardOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("export without a group") << QStringList{"export", "--to", "."};
    QTest::newRow("export without a folder") << QStringList{"export", "--subjects"};
    QTest::newRow("export to a missing folder") << QStringList{"export", "--to", "/nonexistent/x", "--subjects"};
    QTest::newRow("import without a mode") << QStringList{"import", "--from", ".", "--subjects"};
    QTest::newRow("import with both modes")
        << QStringList{"import", "--from", ".", "--subjects", "--append", "--replace"};
    QTest::newRow("import without a group") << QStringList{"import", "--from", ".", "--append"};
    QTest::newRow("unknown option") << QStringList{"import", "--from", ".", "--subjects", "--append", "--fast"};
  }
  // A usage error exits with status 2, writes to standard error only and never prints a partial
  // JSON summary.
  void badInputExitsTwoWithNothingOnStandardOutput() {
    QFETCH(QStringList, args);
    const Run r = Cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
  }

  // Help goes to standard output with status 0 and begins with "usage: sova-cli" and the command
  // name.
  void helpExitsZero() {
    for (const char *command : {"export", "import"}) {
      const Run r = Cli({QLatin1String(command), QStringLiteral("--help")});
      QCOMPARE(r.status, 0);
      QVERIFY(r.out.startsWith("usage: sova-cli " + QByteArray(command)));
    }
  }

  void exportThenImportPrintSummaries() {
    QTemporaryDir dir;
    // Both folders get the same contents, so the import into "to" meets subjects and a programme
    // that already exist there.
    const QString from = MakeDataFolder(dir, QStringLiteral("from"));
    const QString to = MakeDataFolder(dir, QStringLiteral("to"));
    const QString medium = dir.filePath(QStringLiteral("medium"));
    QDir().mkpath(medium);

    // The group flags are given in the order programmes then subjects; the import below uses the
    // reverse order.
    Run r = Cli({"export", "--to", medium, "--programmes", "--subjects", "--data-dir", from});
    QVERIFY2(r.status == 0, r.err.constData());
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value("operation").toString(), QStringLiteral("export"));
    // One SoData row per subject in "from" gives 2 copied.
    QCOMPARE(o.value("tables").toObject().value("SoData").toObject().value("copied").toInt(), 2);

    // This append into "to" shows what the counts mean. The two SoCust rows match existing numbers
    // and are merged. The 2 SoData rows are copied next to the 2 already there. P1 already exists,
    // so it is skipped.
    r = Cli({"import", "--from", medium, "--subjects", "--programmes", "--append", "--data-dir", to});
    QVERIFY2(r.status == 0, r.err.constData());
    o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value("mode").toString(), QStringLiteral("append"));
    const QJsonObject tables = o.value("tables").toObject();
    QCOMPARE(tables.value("SoCust").toObject().value("merged").toInt(), 2);
    QCOMPARE(tables.value("SoData").toObject().value("copied").toInt(), 2);
    QCOMPARE(tables.value("SoPro").toObject().value("skipped").toInt(), 1);
    QCOMPARE(o.value("mergedSubjects").toVariant().toStringList(), (QStringList{"A1", "B'2"}));
    QCOMPARE(o.value("skippedProgrammes").toVariant().toStringList(), QStringList{"P1"});

    // Replace first removes the 4 SoData rows the append left in "to" (2 original plus 2 copied),
    // then copies the exported ones.
    r = Cli({"import", "--from", medium, "--subjects", "--replace", "--data-dir", to});
    QVERIFY2(r.status == 0, r.err.constData());
    o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value("tables").toObject().value("SoData").toObject().value("removed").toInt(), 4);
  }

  void errorsAndTheLockChangeNothing() {
    QTemporaryDir dir;
    const QString data = MakeDataFolder(dir, QStringLiteral("data"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // No transfer file in the source folder.
    Run r = Cli({"import", "--from", empty, "--subjects", "--replace", "--data-dir", data});
    // A runtime failure exits with status 1, which keeps it apart from usage errors (status 2).
    // Standard output still stays empty.
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("来源的档案数据不存在 !!")));

    // A running program holds the data folder.
    DataFolderLock lock(data);
    // The test holds the data folder's lock itself, as a running program would, so the CLI must
    // refuse.
    QVERIFY(lock.tryLock());
    r = Cli({"export", "--to", empty, "--subjects", "--data-dir", data});
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("正由运行中的程序使用")));
    // The refused export writes no transfer file into the target folder.
    QVERIFY(!QFile::exists(empty + QStringLiteral("/SoTran.mdb")));
    // After the unlock, the same command succeeds, so the earlier refusal came from the lock
    // alone.
    lock.unlock();
    r = Cli({"export", "--to", empty, "--subjects", "--data-dir", data});
    QCOMPARE(r.status, 0);
  }
};

// No GUI application is needed, because the CLI runs as a separate process.
QTEST_GUILESS_MAIN(TestTransferCli)
#include "test_transfer_cli.moc"
