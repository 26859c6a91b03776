// The start-up conversion when the process dies at any step, and subject
// numbers that collide once letter case and trailing blanks are ignored.
#include "records/Database.h"
#include "records/DatabasePreparation.h"
#include "records/DbSchema.h"
#include "records/RecordStore.h"
#include "records/TableSource.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Prompter.h"
#include "base/StartupView.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct QuietView : StartupView {
  void setLightColour(int, Colour) override {}
  void setLightOn(int, bool) override {}
  void setRowLabel(const QString &) override {}
  void setProgress(int) override {}
  void setFields(const QString &, const QString &, const QString &) override {}
  void setStatusText(const QString &) override {}
};

const QDateTime kNow(QDate(2026, 3, 14), QTime(8, 30));
const QString kBackup = QStringLiteral("sova_20260314_BAK.mdb");

// One start of the program on the data folder.
struct Start {
  VirtualClock clock{0, kNow};
  ScriptedPrompter prompter;
  QuietView view;
  AppContext ctx{&clock, &prompter};
  explicit Start(const QString &folder) { ctx.dataFolder = folder; }
  ~Start() { ctx.database().close(); }
  bool run(int stopAfter = 0) {
    DatabasePreparation prep(ctx, view);
    prep.setStopAfterStep(stopAfter);
    const bool ready = prep.InstallFiles() && prep.OpenConnections();
    return ready && prep.ConvertOldDatabase();
  }
  QStringList subjects() const {
    QSqlQuery q(ctx.database().working());
    q.exec(QStringLiteral("SELECT CustNo FROM SoCust ORDER BY rowid"));
    QStringList l;
    while (q.next())
      l << q.value(0).toString();
    return l;
  }
  // Each measurement as "number:day".
  QStringList measurements() const {
    QSqlQuery q(ctx.database().working());
    q.exec(QStringLiteral("SELECT CustNo, SoDate FROM SoData ORDER BY SoDate"));
    QStringList l;
    while (q.next())
      l << q.value(0).toString() + u':' + QString::number(q.value(1).toDouble());
    return l;
  }
};

struct Folder {
  QTemporaryDir dir;
  QString path() const { return dir.path() + u'/'; }
  Folder() {
    QString err;
    CreateTemplateDatabase(dir.path(), &err);
    CreateDatabaseFile(path() + QLatin1String(DbFile::Reference), DatabaseKind::Reference, &err);
    CreateDatabaseFile(path() + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err);
  }
  // A database of ours with the subjects (number, measurement days).
  void database(const char *name, const QList<QPair<QString, QList<double>>> &subjects) {
    const QString file = path() + QLatin1String(name);
    QString err;
    QVERIFY2(CreateDatabaseFile(file, DatabaseKind::Working, &err), qPrintable(err));
    const QString conn = QStringLiteral("safety-") + QLatin1String(name);
    {
      QSqlDatabase db = OpenDatabaseFile(file, OpenMode::ReadWrite, conn, &err);
      for (const auto &s : subjects) {
        QVERIFY(InsertRow(db, QStringLiteral("SoCust"), {{"CustNo", s.first}, {"Name", QStringLiteral("某")}}, &err));
        for (double day : s.second)
          QVERIFY(InsertRow(db, QStringLiteral("SoData"), {{"CustNo", s.first}, {"SoDate", day}}, &err));
      }
    }
    CloseDatabaseConnection(conn);
  }
  QStringList files() const {
    QStringList l = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    l.removeAll(QLatin1String(DbFile::Reference));
    l.removeAll(QLatin1String(DbFile::Programme));
    l.removeAll(QLatin1String(DbFile::Template));
    return l;
  }
};

} // namespace

class TestConversionSafety : public QObject {
  Q_OBJECT

private slots:
  // Killed after each step, the next start ends with every row exactly once.
  void killedAtAnyStepConvertsOnce_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("rowsInAfterKill");
    QTest::addColumn<bool>("toldOfRestart");
    QTest::newRow("copy made") << 1 << false << true;
    QTest::newRow("rows appended, not committed") << 2 << false << true;
    QTest::newRow("committed, not renamed") << 3 << false << true;
    QTest::newRow("renamed, old file not moved") << 4 << true << false;
  }
  void killedAtAnyStepConvertsOnce() {
    QFETCH(int, step);
    QFETCH(bool, rowsInAfterKill);
    QFETCH(bool, toldOfRestart);
    Folder f;
    f.database("sova6.mdb", {{QStringLiteral("KEEP"), {40000}}});
    f.database("sova.mdb", {{QStringLiteral("N1"), {41000, 41001}}, {QStringLiteral("N2"), {41002}}});
    const QStringList before{QStringLiteral("KEEP")};
    const QStringList after{QStringLiteral("KEEP"), QStringLiteral("N1"), QStringLiteral("N2")};
    {
      Start first(f.path());
      QVERIFY(!first.run(step));
    }
    {
      // What a start sees before it does anything: the old state or the new.
      Start look(f.path());
      QString err;
      QVERIFY2(look.ctx.database().open(f.path(), &err), qPrintable(err));
      QCOMPARE(look.subjects(), rowsInAfterKill ? after : before);
    }
    Start second(f.path());
    QVERIFY(second.run());
    QCOMPARE(second.subjects(), after);
    QCOMPARE(second.measurements(), (QStringList{"KEEP:40000", "N1:41000", "N1:41001", "N2:41002"}));
    QCOMPARE(f.files(), (QStringList{"sova6.mdb", kBackup}));
    const bool told = !second.prompter.questions().isEmpty() &&
                      second.prompter.questions().last().text.contains(QStringLiteral("没有完成"));
    QCOMPARE(told, toldOfRestart);
    // PRESOA follows each subject's own measurements.
    QCOMPARE(FindSubject(second.ctx.database().working(), QStringLiteral("N1"))->PRESOA, 41001.0);
  }

  void collidingNumbersKeepTheirOwnMeasurements() {
    Folder f;
    f.database("sova6.mdb", {{QStringLiteral("c3"), {40000}}});
    f.database("sova.mdb", {{QStringLiteral("a1"), {41001}},
                            {QStringLiteral("A1"), {41002, 41003}},
                            {QStringLiteral("B2 "), {41004}},
                            {QStringLiteral("B2"), {41005}},
                            {QStringLiteral("C3"), {41006}},
                            {QStringLiteral("ABCDEFGHIJKLMNO"), {41007}},
                            {QStringLiteral("abcdefghijklmno"), {41008}},
                            {QStringLiteral("D4"), {41009}}});
    Start s(f.path());
    QVERIFY(s.run());
    QCOMPARE(s.subjects(), (QStringList{"c3", "a1", "A1~2", "B2 ", "B2~2", "C3~2", "ABCDEFGHIJKLMNO",
                                        "abcdefghijklm~2", "D4"}));
    QCOMPARE(s.measurements(), (QStringList{"c3:40000", "a1:41001", "A1~2:41002", "A1~2:41003", "B2 :41004",
                                            "B2~2:41005", "C3~2:41006", "ABCDEFGHIJKLMNO:41007",
                                            "abcdefghijklm~2:41008", "D4:41009"}));
    QCOMPARE(s.prompter.questions().size(), 1);
    const QString told = s.prompter.questions().at(0).text;
    for (const char *line : {"[A1] → [A1~2]", "[B2] → [B2~2]", "[C3] → [C3~2]", "[abcdefghijklmno] → [abcdefghijklm~2]"})
      QVERIFY2(told.contains(QString::fromUtf8(line)), qPrintable(told));
  }

  // Whatever happens to the reading process, the program hears of it as a
  // file that cannot be read.
  void aReaderThatDiesIsToldAsAnUnreadableFile_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("crash") << "kill -SEGV $$";
    QTest::newRow("garbage") << "echo garbage";
    QTest::newRow("silent exit") << "exit 3";
  }
  void aReaderThatDiesIsToldAsAnUnreadableFile() {
    QFETCH(QString, script);
    QTemporaryDir dir;
    const QString reader = dir.filePath(QStringLiteral("reader"));
    QFile r(reader);
    QVERIFY(r.open(QIODevice::WriteOnly));
    r.write("#!/bin/sh\n" + script.toUtf8() + '\n');
    r.close();
    r.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = dir.filePath(QStringLiteral("sova.mdb"));
    QFile jet(file);
    QVERIFY(jet.open(QIODevice::WriteOnly));
    jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(8192, '\0'));
    jet.close();
    qputenv("SOVA_JETREAD", reader.toLocal8Bit());
    QString error;
    const bool opened = OpenTableSource(file, &error) != nullptr;
    qunsetenv("SOVA_JETREAD");
    QVERIFY(!opened);
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)) && error.contains(QStringLiteral("无法读取")),
             qPrintable(error));
  }
};

QTEST_GUILESS_MAIN(TestConversionSafety)
#include "test_conversion_safety.moc"
