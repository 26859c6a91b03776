// The working database kept safe: the day's backup and its rotation, damage
// found at start with the newest sound backup offered, a read-only data folder,
// and database errors told in Chinese.
#include "ReadOnlyFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/StartupView.h"
#include "records/Database.h"
#include "records/DatabaseHealth.h"
#include "records/DatabasePreparation.h"
#include "shell/AppContext.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct NullView : StartupView {
  void setLightColour(int, Colour) override {}
  void setLightOn(int, bool) override {}
  void setRowLabel(const QString &) override {}
  void setProgress(int) override {}
  void setFields(const QString &, const QString &, const QString &) override {}
  void setStatusText(const QString &) override {}
};

struct Folder {
  QTemporaryDir dir;
  VirtualClock clock{0, QDateTime(QDate(2026, 3, 14), QTime(8, 30))};
  ScriptedPrompter prompter;
  AppContext ctx{&clock, &prompter};
  NullView view;

  Folder() {
    ctx.dataFolder = dir.path() + u'/';
    QString err;
    CreateDatabaseFile(ctx.dataFolder + QLatin1String(DbFile::Reference), DatabaseKind::Reference, &err);
    CreateDatabaseFile(ctx.dataFolder + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err);
    CreateTemplateDatabase(dir.path(), &err);
  }
  ~Folder() { ctx.database().close(); }
  bool run() {
    ctx.database().close();
    DatabasePreparation prep(ctx, view);
    return prep.Run();
  }
  QString working() const { return ctx.dataFolder + QStringLiteral("Sova6.mdb"); }
  void fill(int subjects) {
    QSqlQuery q(ctx.database().working());
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    for (int i = 0; i < subjects; ++i) {
      q.prepare(QStringLiteral("INSERT INTO SoCust (CustNo, Name, Addr, Sex, DBirth, PRESOA) VALUES (?, ?, ?, 1, 0, 0)"));
      q.addBindValue(QStringLiteral("N%1").arg(i));
      q.addBindValue(QStringLiteral("受测者 %1").arg(i));
      q.addBindValue(QString(60, u'址'));
      QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(q.exec(QStringLiteral("COMMIT")));
  }
  int subjects() {
    QSqlQuery q(ctx.database().working());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM SoCust")) && q.next() ? q.value(0).toInt() : -1;
  }
};

// Overwrites the file's pages after the first few with garbage, as a failing
// disk or an interrupted copy leaves them.
void damage(const QString &path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  const qint64 size = f.size();
  QVERIFY(size > 8 * 4096);
  for (qint64 at = 4 * 4096; at < size - 4096; at += 3 * 4096) {
    f.seek(at + 100);
    f.write(QByteArray(2000, '\xA5'));
  }
}

QDate d(int m, int day) { return QDate(2026, m, day); }

} // namespace

class TestDatabaseHealth : public QObject {
  Q_OBJECT
private slots:
  void rotationKeepsSevenDailyAndFourWeekly() {
    QList<QDate> all;
    for (int i = 0; i < 60; ++i)
      all << d(3, 31).addDays(-i);
    const QList<QDate> keep = BackupsToKeep(all);
    // 25 to 31 March (Wednesday to Tuesday) daily; then the newest of each of
    // the four weeks before the week of 25 March (a Wednesday; its week starts 23 March).
    QCOMPARE(keep, QList<QDate>({d(3, 31), d(3, 30), d(3, 29), d(3, 28), d(3, 27), d(3, 26), d(3, 25), d(3, 22),
                                 d(3, 15), d(3, 8), d(3, 1)}));
    QCOMPARE(BackupsToKeep({d(3, 2), d(3, 1)}), QList<QDate>({d(3, 2), d(3, 1)}));
  }

  void firstStartOfTheDayMakesACheckedBackup() {
    Folder f;
    QVERIFY(f.run());
    f.fill(10);
    const QString today = BackupFilePath(f.ctx.dataFolder, d(3, 14));
    QVERIFY(QFile::exists(today));
    QVERIFY(FullCheckDatabaseFile(today, nullptr));
    // Later the same day: the morning's copy stays.
    const QDateTime made = QFileInfo(today).lastModified();
    QVERIFY(f.run());
    QCOMPARE(QFileInfo(today).lastModified(), made);
    // The next day a new one, with the rows of the day before.
    f.clock.setNow(QDateTime(d(3, 15), QTime(8, 0)));
    QVERIFY(f.run());
    QCOMPARE(BackupDates(f.ctx.dataFolder), QList<QDate>({d(3, 15), d(3, 14)}));
    QVERIFY(f.prompter.questions().isEmpty());
    // Twenty more days: the rotation keeps 7 daily and the weekly ones.
    for (int i = 1; i <= 20; ++i) {
      f.clock.setNow(QDateTime(d(3, 15).addDays(i), QTime(8, 0)));
      QVERIFY(f.run());
    }
    QCOMPARE(BackupDates(f.ctx.dataFolder), BackupsToKeep(BackupDates(f.ctx.dataFolder)));
    QVERIFY(BackupDates(f.ctx.dataFolder).size() > 7 && BackupDates(f.ctx.dataFolder).size() <= 11);
    const QString backupPath = BackupFilePath(f.ctx.dataFolder, d(4, 4));
    QString conn = QStringLiteral("health-read");
    {
      QString err;
      QSqlDatabase b = OpenDatabaseFile(backupPath, OpenMode::ReadOnly, conn, &err);
      QSqlQuery q(b);
      QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM SoCust")) && q.next());
      QCOMPARE(q.value(0).toInt(), 10);
    }
    CloseDatabaseConnection(conn);
  }

  void damagedWorkingDatabaseIsRestoredFromTheNewestSoundBackup() {
    Folder f;
    QVERIFY(f.run());
    f.fill(400);
    f.clock.setNow(QDateTime(d(3, 15), QTime(8, 0)));
    QVERIFY(f.run()); // the backup of the 15th holds the 400 subjects
    f.ctx.database().close();
    damage(f.working());
    // Declined: the program ends and the file stays as it is.
    f.prompter.answer(false);
    QVERIFY(!f.run());
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 2);
    QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("Sova6-2026-03-15.mdb")));
    QVERIFY(QDir(f.ctx.dataFolder).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
    // Accepted: restored, the damaged file kept aside.
    f.prompter.clear();
    f.prompter.answer(true);
    QVERIFY(f.run());
    QCOMPARE(f.subjects(), 400);
    QCOMPARE(QDir(f.ctx.dataFolder).entryList({QStringLiteral("Sova6.mdb.damaged-*")}).size(), 1);
    QString problem;
    QSqlDatabase working = f.ctx.database().working();
    QVERIFY2(CheckDatabaseIntegrity(working, &problem), qPrintable(problem));
  }

  void damageWithoutABackupEndsTheProgram() {
    Folder f;
    QVERIFY(f.run());
    f.fill(400);
    f.ctx.database().close();
    QDir(BackupFolder(f.ctx.dataFolder)).removeRecursively();
    damage(f.working());
    QVERIFY(!f.run());
    QCOMPARE(f.prompter.questions().size(), 1);
    QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("没有可用的备份")));
    // The check's findings are cut to a readable few lines.
    QVERIFY(f.prompter.questions()[0].text.count(u'\n') <= 8);
  }

  void readOnlyDataFolderFailsTheCheck() {
    Folder f;
    QVERIFY(f.run());
    f.ctx.database().close();
    ReadOnlyFolder ro(f.dir.path());
    if (!ro.ok())
      QSKIP("cannot make a read-only folder here");
    QVERIFY(!f.run());
    QVERIFY(f.prompter.questions().last().text.contains(QStringLiteral("只读")));
  }

  void databaseErrorsAreToldInChinese_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << "13" << "磁盘已满";
    QTest::newRow("read-only") << "8" << "只读";
    QTest::newRow("damaged") << "11" << "已损坏";
    QTest::newRow("not a database") << "26" << "已损坏";
    QTest::newRow("locked") << "5" << "锁定";
    QTest::newRow("extended busy code") << "261" << "锁定";
    QTest::newRow("unknown") << "1" << "发生错误";
  }
  void databaseErrorsAreToldInChinese() {
    QFETCH(QString, code);
    QFETCH(QString, cause);
    const QSqlError e(QStringLiteral("database or disk is full"), QStringLiteral("Unable to fetch row"),
                      QSqlError::StatementError, code);
    const QString text = DatabaseErrorText(e, QStringLiteral("/data/Sova6.mdb"));
    QVERIFY2(text.contains(cause), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("/data/Sova6.mdb")));
    QVERIFY(text.contains(QStringLiteral("database or disk is full")));
  }
};

QTEST_GUILESS_MAIN(TestDatabaseHealth)
#include "test_database_health.moc"
