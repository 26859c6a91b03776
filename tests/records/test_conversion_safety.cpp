// The start-up conversion when the process dies at any step, and subject
// numbers that collide once letter case and trailing blanks are ignored.
#include "records/Database.h"
#include "records/DatabasePreparation.h"
#include "records/DbSchema.h"
#include "records/JetReadProtocol.h"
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

#include <functional>

namespace {

// Every hook of StartupView does nothing, so the preparation runs with no window and its display
// calls cannot affect the checks.
struct QuietView : StartupView {
  void setLightColour(int, Colour) override {}
  void setLightOn(int, bool) override {}
  void setRowLabel(const QString &) override {}
  void setProgress(int) override {}
  void setFields(const QString &, const QString &, const QString &) override {}
  void setStatusText(const QString &) override {}
};

const QDateTime kNow(QDate(2026, 3, 14), QTime(8, 30));
// kNow fixes the clock of every Start; kBackup is the backup name for that day, in the form
// BackupFileName produces, and is the file expected beside sova6.mdb once a conversion has
// finished.
const QString kBackup = QStringLiteral("sova_20260314_BAK.mdb");

// One start of the program on the data folder.
struct Start {
  // Each Start has its own clock, prompter and context, so a later start shares nothing with an
  // earlier one except the files in the folder.
  VirtualClock clock{0, kNow};
  ScriptedPrompter prompter;
  QuietView view;
  AppContext ctx{&clock, &prompter};
  explicit Start(const QString &folder) { ctx.dataFolder = folder; }
  // Closing here ends this start's connections before the next Start opens the same folder.
  ~Start() { ctx.database().close(); }
  // stopAfter 0 lets the preparation run through; any other value makes it stop after that step,
  // which the kill test uses to stand for the process dying there.
  bool run(int stopAfter = 0) {
    DatabasePreparation prep(ctx, view);
    prep.setStopAfterStep(stopAfter);
    // The three phases run in order and stop at the first that fails, so a false result does not
    // say which phase failed.
    const bool ready = prep.InstallFiles() && prep.OpenConnections();
    return ready && prep.ConvertOldDatabase();
  }
  QStringList subjects() const {
    QSqlQuery q(ctx.database().working());
    // Ordered by rowid, so the list follows insertion order and shows which of two colliding
    // numbers came first.
    q.exec(QStringLiteral("SELECT CustNo FROM SoCust ORDER BY rowid"));
    QStringList l;
    while (q.next())
      l << q.value(0).toString();
    return l;
  }
  // Each measurement as "number:day".
  QStringList measurements() const {
    QSqlQuery q(ctx.database().working());
    // Every fixture day is distinct, so ordering by SoDate alone gives a fixed list.
    q.exec(QStringLiteral("SELECT CustNo, SoDate FROM SoData ORDER BY SoDate"));
    QStringList l;
    while (q.next())
      l << q.value(0).toString() + u':' + QString::number(q.value(1).toDouble());
    return l;
  }
};

// Creates the template, reference and programme files but no working database; each test adds
// sova6.mdb and sova.mdb through database(). The creation results are not checked.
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
    // A connection name per file, so the two files filled in one test never share a connection.
    const QString conn = QStringLiteral("safety-") + QLatin1String(name);
    {
      // The handle lives only inside this block, so no QSqlDatabase still refers to the connection
      // when CloseDatabaseConnection releases it below.
      QSqlDatabase db = OpenDatabaseFile(file, OpenMode::ReadWrite, conn, &err);
      for (const auto &s : subjects) {
        QVERIFY(InsertRow(db, QStringLiteral("SoCust"), {{"CustNo", s.first}, {"Name", QStringLiteral("某")}}, &err));
        for (double day : s.second)
          QVERIFY(InsertRow(db, QStringLiteral("SoData"), {{"CustNo", s.first}, {"SoDate", day}}, &err));
      }
    }
    CloseDatabaseConnection(conn);
  }
  // The folder's files by name with the three shared files removed, leaving only what the
  // conversion made or kept.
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
    // rowsInAfterKill says whether the converted rows are already visible to a start that only
    // opens the folder; toldOfRestart says whether the completing start's last question carries
    // the unfinished-conversion text.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("rowsInAfterKill");
    QTest::addColumn<bool>("toldOfRestart");
    QTest::newRow("copy made") << 1 << false << true;
    QTest::newRow("rows appended, not committed") << 2 << false << true;
    QTest::newRow("committed, not renamed") << 3 << false << true;
    // Only after the rename are the new rows in the working file; the next start then only has to
    // move the old file away and asks nothing about a restart.
    QTest::newRow("renamed, old file not moved") << 4 << true << false;
  }
  void killedAtAnyStepConvertsOnce() {
    QFETCH(int, step);
    QFETCH(bool, rowsInAfterKill);
    QFETCH(bool, toldOfRestart);
    Folder f;
    // sova6.mdb is the working database holding KEEP; sova.mdb is the old database whose N1 and N2
    // are to be brought in.
    f.database("sova6.mdb", {{QStringLiteral("KEEP"), {40000}}});
    f.database("sova.mdb", {{QStringLiteral("N1"), {41000, 41001}}, {QStringLiteral("N2"), {41002}}});
    const QStringList before{QStringLiteral("KEEP")};
    const QStringList after{QStringLiteral("KEEP"), QStringLiteral("N1"), QStringLiteral("N2")};
    {
      Start first(f.path());
      // The run must report failure, since it was stopped after the given step.
      QVERIFY(!first.run(step));
    }
    {
      // What a start sees before it does anything: the old state or the new.
      Start look(f.path());
      QString err;
      // Opening alone, without InstallFiles or ConvertOldDatabase, shows the state the kill left
      // behind.
      QVERIFY2(look.ctx.database().open(f.path(), &err), qPrintable(err));
      QCOMPARE(look.subjects(), rowsInAfterKill ? after : before);
    }
    Start second(f.path());
    // The second start runs every step with no stop and must bring each row in exactly once,
    // whatever the first one left.
    QVERIFY(second.run());
    QCOMPARE(second.subjects(), after);
    QCOMPARE(second.measurements(), (QStringList{"KEEP:40000", "N1:41000", "N1:41001", "N2:41002"}));
    // sova.mdb is gone and the backup named for kNow's day is there, with no leftover copy from
    // the killed run.
    QCOMPARE(f.files(), (QStringList{"sova6.mdb", kBackup}));
    // told is true only when a question was asked and the last one carries the
    // unfinished-conversion text.
    const bool told = !second.prompter.questions().isEmpty() &&
                      second.prompter.questions().last().text.contains(QStringLiteral("没有完成"));
    QCOMPARE(told, toldOfRestart);
    // PRESOA follows each subject's own measurements.
    QCOMPARE(FindSubject(second.ctx.database().working(), QStringLiteral("N1"))->PRESOA, 41001.0);
  }

  // A number from sova.mdb that equals one already present, ignoring letter case and trailing
  // blanks, gets a ~2 suffix, whether the earlier one is in the working database or came earlier
  // from sova.mdb itself. So a1 stays and A1 becomes A1~2, B2 meets the earlier B2 with a blank,
  // and C3 meets c3 in sova6.mdb, while D4 is untouched.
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
    // A 15-character number keeps its length: abcdefghijklmno becomes abcdefghijklm~2, 13
    // characters plus the 2-character suffix.
    QCOMPARE(s.subjects(), (QStringList{"c3", "a1", "A1~2", "B2 ", "B2~2", "C3~2", "ABCDEFGHIJKLMNO",
                                        "abcdefghijklm~2", "D4"}));
    QCOMPARE(s.measurements(), (QStringList{"c3:40000", "a1:41001", "A1~2:41002", "A1~2:41003", "B2 :41004",
                                            "B2~2:41005", "C3~2:41006", "ABCDEFGHIJKLMNO:41007",
                                            "abcdefghijklm~2:41008", "D4:41009"}));
    // All renamings are reported together in one question, one line per renamed number with old
    // and new in brackets.
    QCOMPARE(s.prompter.questions().size(), 1);
    const QString told = s.prompter.questions().at(0).text;
    for (const char *line : {"[A1] → [A1~2]", "[B2] → [B2~2]", "[C3] → [C3~2]", "[abcdefghijklmno] → [abcdefghijklm~2]"})
      QVERIFY2(told.contains(QString::fromUtf8(line)), qPrintable(told));
  }

  // Whatever happens to the reading process, the program hears of it as a
  // file that cannot be read.
  void aReaderThatDiesIsToldAsAnUnreadableFile_data() {
    QTest::addColumn<QString>("script");
    // The shell kills itself with SIGSEGV, so the reader ends on a signal.
    QTest::newRow("crash") << "kill -SEGV $$";
    // Output that is not the reader's protocol.
    QTest::newRow("garbage") << "echo garbage";
    // No output and a non-zero exit status.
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
    // The script runs under /bin/sh; these permissions give the owner the execute bit needed to
    // start it.
    r.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = dir.filePath(QStringLiteral("sova.mdb"));
    QFile jet(file);
    QVERIFY(jet.open(QIODevice::WriteOnly));
    // The same header bytes as in the test below, where such a file does reach the reader; here
    // every script makes that reader fail.
    jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(8192, '\0'));
    jet.close();
    // SOVA_JETREAD names the reader program to start; it is cleared right after the open so it
    // does not reach later tests.
    qputenv("SOVA_JETREAD", reader.toLocal8Bit());
    QString error;
    const bool opened = OpenTableSource(file, &error) != nullptr;
    qunsetenv("SOVA_JETREAD");
    QVERIFY(!opened);
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)) && error.contains(QStringLiteral("无法读取")),
             qPrintable(error));
  }

  // The same when the reader goes wrong in the middle of a table's rows: the
  // rows before are read, then the table ends with the message.
  void aReaderThatFailsMidTableIsTold_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("told");
    // frame wraps begin(tag), the payload writer and end() into the bytes of one frame.
    const auto frame = [](char tag, const std::function<void(JetFrameWriter &)> &payload) {
      JetFrameWriter w;
      w.begin(tag);
      payload(w);
      w.end();
      return w.bytes();
    };
    // A frame with the values A1 and 42.5, which every read row is compared with below.
    const QByteArray row = frame('R', [](JetFrameWriter &w) {
      w.u32(1);
      w.value(QStringLiteral("A1"));
      w.value(42.5);
    });
    // The first value carries the raw kind byte 0x7F instead of a kind written by value().
    const QByteArray unknownKind = frame('R', [](JetFrameWriter &w) {
      w.u32(1);
      w.u8(0x7F);
      w.value(1.0);
    });
    // Compared with row, the leading count is 2 and a third value A2 follows, yet only one row is
    // expected to be read before the error.
    const QByteArray shortRow = frame('R', [](JetFrameWriter &w) {
      w.u32(2);
      w.value(QStringLiteral("A1"));
      w.value(42.5);
      w.value(QStringLiteral("A2"));
    });
    // A text value whose written length, 1000, runs past the end of its frame, so not even this
    // frame's row is read.
    const QByteArray longText = frame('R', [](JetFrameWriter &w) {
      w.u32(1);
      w.u8(quint8(JetValueKind::Text));
      w.u32(1000);
      w.value(1.0);
    });
    // An end frame with empty text means the table ended without error.
    const QByteArray end = frame('E', [](JetFrameWriter &w) { w.text(QString()); });
    const QString unreadable = QStringLiteral("无法读取");
    QTest::newRow("all read") << row + row + end << 2 << QString();
    // The reader's own error text is passed on as given, after the one row sent before it.
    QTest::newRow("its own error") << row + frame('E', [](JetFrameWriter &w) { w.text(QStringLiteral("第 2 条记录无法解析")); })
                                   << 1 << QStringLiteral("第 2 条记录无法解析");
    QTest::newRow("unknown value kind") << row + unknownKind + end << 1 << unreadable;
    QTest::newRow("row cut short") << shortRow + end << 1 << unreadable;
    QTest::newRow("text longer than its frame") << longText + end << 0 << unreadable;
    QTest::newRow("unknown frame") << row + frame('Z', [](JetFrameWriter &) {}) << 1 << unreadable;
    // A frame tag followed by a size too large for any frame; the row before it is still read.
    QTest::newRow("frame beyond any size") << row + QByteArray("R\xff\xff\xff\xff", 5) << 1 << unreadable;
    // The output just stops after a row, with no end frame.
    QTest::newRow("ends without its end") << row << 1 << unreadable;
  }
  void aReaderThatFailsMidTableIsTold() {
    QFETCH(QByteArray, tail);
    QFETCH(int, rows);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString reader = dir.filePath(QStringLiteral("reader"));
    // The head frame describes SoCust with a row count of 2 and the columns CustNo and Height.
    JetFrameWriter head;
    head.begin('L');
    head.u32(1);
    head.text(QStringLiteral("SoCust"));
    head.u8(1);
    head.i64(2);
    head.u32(2);
    head.text(QStringLiteral("CustNo"));
    head.text(QStringLiteral("Height"));
    head.end();
    const auto write = [](const QString &path, const QByteArray &bytes) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // The magic bytes and the head are read from one file and the rows from another, both beside
    // the script.
    QVERIFY(write(reader + QStringLiteral(".head"), QByteArray(kJetReadMagic, kJetReadMagicSize) + head.bytes()));
    QVERIFY(write(reader + QStringLiteral(".tail"), tail));
    // The script sends the head at once, then reads one line from its input before sending the
    // tail.
    QVERIFY(write(reader, "#!/bin/sh\ncat \"$0.head\"\nread table\ncat \"$0.tail\"\n"));
    QFile(reader).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = dir.filePath(QStringLiteral("sova.mdb"));
    QVERIFY(write(file, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(8192, '\0')));
    qputenv("SOVA_JETREAD", reader.toLocal8Bit());
    QString error;
    std::unique_ptr<TableSource> source = OpenTableSource(file, &error);
    QVERIFY2(source, qPrintable(error));
    // The table is asked for in lower case while the head names SoCust.
    std::unique_ptr<TableReader> table = source->openTable(QStringLiteral("socust"), &error);
    QVERIFY2(table, qPrintable(error));
    // rowCount comes from the head, so it is 2 in every data row, even where fewer rows are read.
    QCOMPARE(table->rowCount(), 2);
    int read = 0;
    while (table->next()) {
      QCOMPARE(table->value(QStringLiteral("CustNo")).toString(), QStringLiteral("A1"));
      // Column 1 is Height, the second name in the head.
      QCOMPARE(table->value(1).toDouble(), 42.5);
      ++read;
    }
    qunsetenv("SOVA_JETREAD");
    QCOMPARE(read, rows);
    // Once next() has returned false it keeps doing so.
    QVERIFY(!table->next());
    // No expected text means a clean end with no error; the unreadable-file text must also come
    // with the file's native path, while the reader's own message need not.
    if (told.isEmpty())
      QVERIFY2(table->errorText().isEmpty(), qPrintable(table->errorText()));
    else
      QVERIFY2(table->errorText().contains(told) &&
                   (told != QStringLiteral("无法读取") || table->errorText().contains(QDir::toNativeSeparators(file))),
               qPrintable(table->errorText()));
  }
};

// QTEST_GUILESS_MAIN makes main run the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestConversionSafety)
#include "test_conversion_safety.moc"
