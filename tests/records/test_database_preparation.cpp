// The database part of the start-up check on temporary data folders: installing
// delivered and missing files, converting an old database, the dated backup and
// PRESOA, and what a failure leaves behind.
#include "records/Database.h"
#include "records/DatabasePreparation.h"
#include "records/DbSchema.h"
#include "records/JetFixtures.h"
#include "records/RecordStore.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Prompter.h"
#include "base/StartupView.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what the preparation shows on the start-up view: the last colour and on state given to
// each light index, the row label (starting as "USB Status:", so a test can tell whether it was
// ever changed), every progress value in order, and the last status text. Field texts are ignored.
struct RecordingView : StartupView {
  // Indexed directly by the light number the preparation passes; the tests read indexes 1 to 7
  // only.
  Colour colour[8] = {};
  bool on[8] = {};
  QString rowLabel = QStringLiteral("USB Status:"), status;
  QList<int> progress;
  void setLightColour(int k, Colour c) override { colour[k] = c; }
  void setLightOn(int k, bool o) override { on[k] = o; }
  void setRowLabel(const QString &t) override { rowLabel = t; }
  // Appended rather than overwritten, so a test can check that a value such as 75 was shown at
  // some point, not only the final one.
  void setProgress(int p) override { progress.append(p); }
  void setFields(const QString &, const QString &, const QString &) override {}
  void setStatusText(const QString &t) override { status = t; }
};

// Together with the clock's 08:30, this fixes every dated name the preparation derives, for
// example the backup name kBackup with 20260314.
const QDate kToday(2026, 3, 14);

// A temporary data folder with a reference and a programme database, a fixed clock, a prompter
// that records its questions, and a context built on them. ctx takes the addresses of clock and
// prompter, so it must be declared after both.
struct Folder {
  QTemporaryDir dir;
  VirtualClock clock{0, QDateTime(kToday, QTime(8, 30))};
  ScriptedPrompter prompter;
  AppContext ctx{&clock, &prompter};
  RecordingView view;

  Folder() {
    ctx.dataFolder = dir.path() + u'/';
    QString err;
    // Every test starts with both of these present; connectionsThatCannotOpenAreReported removes
    // the reference database to make opening fail. The error text is not checked here.
    CreateDatabaseFile(path(DbFile::Reference), DatabaseKind::Reference, &err);
    CreateDatabaseFile(path(DbFile::Programme), DatabaseKind::Programme, &err);
  }
  // Closes the context's connections in the destructor body, which runs before the members are
  // destroyed, so the temporary directory is removed only after no connection uses its files.
  ~Folder() { ctx.database().close(); }
  QString path(const QString &name) const { return dir.path() + u'/' + name; }
  QString path(const char *name) const { return path(QLatin1String(name)); }
  bool exists(const QString &name) const { return QFile::exists(path(name)); }
  bool exists(const char *name) const { return exists(QLatin1String(name)); }
  // Lists only what preparation created, moved or left, since the two databases every folder
  // starts with are dropped. std::sort orders by UTF-16 code unit, so upper case comes first
  // ("SoSpa_60.mdb" before "Sova6.mdb") and '6' comes before '_' ("sova6.mdb" before
  // "sova_20260314_BAK.mdb"). The expected lists are written in that order.
  QStringList files() const {
    QStringList l = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    l.removeAll(QLatin1String(DbFile::Reference));
    l.removeAll(QLatin1String(DbFile::Programme));
    std::sort(l.begin(), l.end());
    return l;
  }
  // A failing QVERIFY2 here returns from this helper only; QTest still records the failure for the
  // calling test.
  void makeTemplate() {
    QString err;
    QVERIFY2(CreateTemplateDatabase(dir.path(), &err), qPrintable(err));
  }
  // Builds a fresh DatabasePreparation on each call, over the same context and view, so view state
  // persists across calls. It returns Run's result, which the tests treat as whether the program
  // can go on.
  bool run() {
    DatabasePreparation prep(ctx, view);
    return prep.Run();
  }
  // Joins each question's type and text, as in "6:…", so one comparison checks both the kind of
  // message and its wording.
  QStringList messages() const {
    QStringList l;
    for (const auto &q : prompter.questions())
      l << QString::number(q.type) + u':' + q.text;
    return l;
  }
  QSqlDatabase work() const { return ctx.database().working(); }
};

// A working database of ours at path with the given subjects and measurements.
struct FileBuilder {
  // The connection name includes the path, so builders on different files in one test get distinct
  // connections.
  QString path, connection;
  QSqlDatabase db;
  // Creates a working database only when nothing is at p. A builder on an existing file, such as
  // the backup read back in secondConversionTheSameDayReplacesTheBackup, opens it as it is.
  explicit FileBuilder(const QString &p) : path(p), connection(QStringLiteral("builder_") + p) {
    QString err;
    if (!QFile::exists(p))
      CreateDatabaseFile(p, DatabaseKind::Working, &err);
    db = OpenDatabaseFile(p, OpenMode::ReadWrite, connection, &err);
  }
  // The member handle is released before the connection is closed, so nothing still uses it. Tests
  // scope each builder so its file is closed before run().
  ~FileBuilder() {
    db = QSqlDatabase();
    CloseDatabaseConnection(connection);
  }
  // Every subject is inserted with PRESOA 0, so any nonzero PRESOA after a run was set by the
  // preparation.
  void subject(const QString &no, const QString &name = QStringLiteral("张三"), double birth = 0) {
    QString err;
    QVERIFY2(InsertRow(db, QStringLiteral("SoCust"),
                       {{"CustNo", no}, {"Name", name}, {"Sex", true}, {"DBirth", birth}, {"PRESOA", 0.0}}, &err),
             qPrintable(err));
  }
  // SOk is set to 10 + k, so SO24 is 34, as checked in deliveredDatabaseTakesTheOldRows. STD is
  // written only when one is given.
  void measurement(const QString &no, double date, const QString &std = QString()) {
    QVariantMap row{{"CustNo", no}, {"SoDate", date}, {"SoVota", false}, {"MEMO1", QStringLiteral("备注")}};
    for (int k = 1; k <= 24; ++k)
      row.insert(QStringLiteral("SO%1").arg(k), 10.0 + k);
    if (!std.isEmpty())
      row.insert(QStringLiteral("STD"), std);
    QString err;
    QVERIFY2(InsertRow(db, QStringLiteral("SoData"), row, &err), qPrintable(err));
  }
  // Runs raw SQL, for example to drop a column and damage the schema.
  void exec(const QString &sql) {
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + u' ' + sql));
  }
};

// Returns the first column of the first row as an int, or -1 when the query fails or yields no
// row, so a missing table reads as -1 rather than 0.
int count(QSqlDatabase db, const QString &sql) {
  QSqlQuery q(db);
  if (!q.exec(sql) || !q.next())
    return -1;
  return q.value(0).toInt();
}

// Hour and minute default to 0, so day(1970, 5, 2) is midnight: the date-only value that DBirth is
// compared with.
double day(int y, int m, int d, int h = 0, int min = 0) { return ToDayNumber(QDateTime(QDate(y, m, d), QTime(h, min))); }

const QString kBackup = QStringLiteral("sova_20260314_BAK.mdb");

} // namespace

class TestDatabasePreparation : public QObject {
  Q_OBJECT

private slots:
  // With only the template present and no old database, a working database is made from it and no
  // question is asked.
  void onlyTheTemplateCreatesTheWorkingDatabase() {
    Folder f;
    f.makeTemplate();
    QVERIFY(f.run());
    QVERIFY(f.messages().isEmpty());
    // A working database newly made from the template appears as "Sova6.mdb"; where an existing
    // "sova6.mdb" stays the working database, the lower-case name remains.
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "Sova6.mdb"}));
    QVERIFY(f.ctx.database().isOpen());
    QCOMPARE(count(f.work(), QStringLiteral("SELECT COUNT(*) FROM SoCust")), 0);
    // No conversion: lights 1 and 2 green, the rest yellow and dark.
    QCOMPARE(f.view.colour[1], StartupView::Colour::Green);
    QCOMPARE(f.view.colour[2], StartupView::Colour::Green);
    QCOMPARE(f.view.colour[3], StartupView::Colour::Yellow);
    // Lights 1 and 2 are lit; light 3 stays dark.
    QVERIFY(f.view.on[1] && f.view.on[2] && !f.view.on[3]);
    QCOMPARE(f.view.rowLabel, QStringLiteral("USB Status:"));
  }

  // Without the template the run fails. The old sova.mdb is neither moved nor backed up, and the
  // working connection reads the empty sova6.mdb.
  void missingTemplateIsToldAndNothingIsConverted() {
    Folder f;
    {
      FileBuilder old(f.path("sova.mdb"));
      old.subject(QStringLiteral("A1"));
    }
    // A temporary, not a declaration: the file is created and its connection closed within this
    // statement.
    FileBuilder(f.path("sova6.mdb"));
    QVERIFY(!f.run());
    QCOMPARE(f.messages(), QStringList({"6:您没有完全安装 S.O.V.A.，数据库不存在！请重新安装S.O.V.A."}));
    QVERIFY(f.exists("sova.mdb"));
    QVERIFY(!f.exists(kBackup));
    QCOMPARE(count(f.work(), QStringLiteral("SELECT COUNT(*) FROM SoCust")), 0);
  }

  // The template is present but the reference database is removed. The run fails, the one error
  // question names that file, and no database is left open.
  void connectionsThatCannotOpenAreReported() {
    Folder f;
    f.makeTemplate();
    QFile::remove(f.path(DbFile::Reference));
    QVERIFY(!f.run());
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 6);
    QVERIFY(f.prompter.questions()[0].text.startsWith(
        QStringLiteral("S.O.V.A.数据库启动错误！如果您的操作系统是 Windows 98, SE 或 NT 4.0，请先安装 Microsoft ADO "
                       "驱动程序再执行")));
    QVERIFY(f.prompter.questions()[0].text.contains(QLatin1String(DbFile::Reference)));
    QVERIFY(!f.ctx.database().isOpen());
  }

  // The delivered sova_60.mdb becomes sova6.mdb and takes the old working rows, while the former
  // working database becomes the dated backup. This gives 4 subjects: D1 plus A1, A10 and B7.
  void deliveredDatabaseTakesTheOldRows() {
    Folder f;
    f.makeTemplate();
    {
      FileBuilder delivered(f.path("sova_60.mdb"));
      delivered.subject(QStringLiteral("D1"), QStringLiteral("样本"));
    }
    {
      FileBuilder current(f.path("sova6.mdb"));
      // The birth time of 13:45 is given so the test can show it is dropped.
      current.subject(QStringLiteral("A1"), QStringLiteral("李四"), day(1970, 5, 2, 13, 45));
      current.subject(QStringLiteral("A10"));
      current.subject(QStringLiteral("B7"));
      current.measurement(QStringLiteral("A10"), day(2025, 12, 1, 10));
      current.measurement(QStringLiteral("A1"), day(2025, 6, 1, 9));
      // STD keeps its leading spaces exactly.
      current.measurement(QStringLiteral("A1"), day(2025, 8, 3, 16, 20), QStringLiteral("  9.5"));
      current.measurement(QStringLiteral("A1"), day(2025, 7, 9, 11));
    }
    QVERIFY(f.run());
    QVERIFY2(f.messages().isEmpty(), qPrintable(f.messages().join(u'\n')));
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "sova6.mdb", kBackup}));

    QSqlDatabase db = f.work();
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SoCust")), 4);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SoCust WHERE CustNo = 'D1'")), 1); // the delivered row
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SoData")), 4);

    const auto a1 = FindSubject(db, QStringLiteral("A1"));
    QVERIFY(a1);
    QCOMPARE(a1->Name, QStringLiteral("李四"));
    QCOMPARE(a1->DBirth, day(1970, 5, 2)); // the date only
    // A1 takes its own latest date, not that of A10; B7 has no measurement.
    QCOMPARE(a1->PRESOA, day(2025, 8, 3, 16, 20));
    QCOMPARE(FindSubject(db, QStringLiteral("A10"))->PRESOA, day(2025, 12, 1, 10));
    QCOMPARE(FindSubject(db, QStringLiteral("B7"))->PRESOA, 0.0);
    QCOMPARE(FindSubject(db, QStringLiteral("D1"))->PRESOA, 0.0);
    // Index 0 holds the 2025-08-03 row, the only one with STD, so MeasurementsOf lists the newest
    // measurement first.
    const auto latest = MeasurementsOf(db, QStringLiteral("A1"));
    QCOMPARE(latest.size(), 3);
    QCOMPARE(latest[0].STD, QStringLiteral("  9.5"));
    QCOMPARE(latest[0].SO[24], 34.0);
    QCOMPARE(latest[0].MEMO1, QStringLiteral("备注"));

    // The lights: all four tables and PRESOA done; the bar ends full.
    for (int k = 1; k <= 7; ++k) {
      QCOMPARE(f.view.colour[k], StartupView::Colour::Green);
      QVERIFY(f.view.on[k]);
    }
    QCOMPARE(f.view.rowLabel, QStringLiteral("DBT Prog:"));
    QCOMPARE(f.view.status, QStringLiteral("S.O.V.A. 数据库转换中，请稍候.."));
    QVERIFY(f.view.progress.contains(75)); // 3 of 3 subject rows: 3 / (3 + 1)
  }

  // An early database named "SOVA4.MDB" in upper case, whose tables lack STD, PRESOA and the later
  // programme fields.
  void olderDatabaseWithoutLaterFieldsConverts() {
    Folder f;
    f.makeTemplate();
    {
      // sova4.mdb of an earlier version: no STD, PRESOA or later programme fields.
      FileBuilder old(f.path("sova4_build.tmp"));
      old.db.close();
    }
    // The builder's file is removed at once, so only SOVA4.MDB is present when the run starts.
    QFile::remove(f.path("sova4_build.tmp"));
    {
      // Opened directly with QSQLITE so the tables get only the early columns written below, not
      // our current schema.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("early"));
      db.setDatabaseName(f.path("SOVA4.MDB"));
      QVERIFY(db.open());
      QSqlQuery q(db);
      QString so;
      for (int k = 1; k <= 24; ++k)
        so += QStringLiteral(", SO%1 REAL").arg(k);
      // The key O'Neil carries a quote, doubled here for SQL, to show the conversion keeps such
      // keys intact.
      for (const QString &sql :
           {QStringLiteral("CREATE TABLE SoCust (CustNo TEXT, Name TEXT, Sex INTEGER, DBirth REAL, Addr TEXT, "
                           "Tel TEXT, Tel2 TEXT, Tel3 TEXT, EMail TEXT, BType TEXT, Height REAL, Weight REAL, "
                           "Memo TEXT, CustCat TEXT, CustFG TEXT, PrtFG INTEGER)"),
            QStringLiteral("CREATE TABLE SoData (MKEY INTEGER PRIMARY KEY, CustNo TEXT, SoDate REAL, SoVota INTEGER, "
                           "MEMO1 TEXT, MEMO2 TEXT, AutoKey TEXT, PrtFG INTEGER%1)")
                .arg(so),
            QStringLiteral("CREATE TABLE SoPro (MKEY INTEGER, ProNo TEXT, ProName TEXT, ProData TEXT, ProPict BLOB, "
                           "ProScal INTEGER, PrtFG INTEGER)"),
            QStringLiteral("CREATE TABLE SoPrDt (ProNo TEXT, ProSubN TEXT, ProNote TEXT, ProAnd TEXT, ProCond TEXT, "
                           "ProEng REAL, ProFlg INTEGER, PrtFG INTEGER)"),
            QStringLiteral("INSERT INTO SoCust (CustNo, Name, Sex, DBirth) VALUES ('O''Neil', 'Old', 0, 0)"),
            QStringLiteral("INSERT INTO SoData (CustNo, SoDate, SoVota, SO1) VALUES ('O''Neil', 46000.5, 1, 55.5)"),
            QStringLiteral("INSERT INTO SoPro (MKEY, ProNo, ProName, ProScal) VALUES (1, 'P1', '调理', 1)"),
            QStringLiteral("INSERT INTO SoPrDt (ProNo, ProSubN, ProEng, ProFlg) VALUES ('P1', '1', 30.5, 1)")})
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
      // Finishing the query, closing the database, and later removing the "early" connection leave
      // no handle on the file when run() starts.
      q.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("early"));

    QVERIFY(f.run());
    QVERIFY2(f.messages().isEmpty(), qPrintable(f.messages().join(u'\n')));
    // SOVA4.MDB is gone: it became the backup, and a new Sova6.mdb was made from the template.
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "Sova6.mdb", kBackup}));
    QSqlDatabase db = f.work();
    const auto s = FindSubject(db, QStringLiteral("O'Neil"));
    QVERIFY(s);
    QVERIFY(!s->Sex);
    // PRESOA is rebuilt from the single measurement's date, 46000.5, although the early table had
    // no PRESOA field.
    QCOMPARE(s->PRESOA, 46000.5);
    const auto m = MeasurementsOf(db, QStringLiteral("O'Neil"));
    QCOMPARE(m.size(), 1);
    QVERIFY(m[0].SoVota);
    QCOMPARE(m[0].SO[1], 55.5);
    QVERIFY(m[0].STD.isEmpty());
    QSqlQuery q(db);
    // ProFn and ProPrg1 exist after conversion and are empty for the early row.
    QVERIFY(q.exec(QStringLiteral("SELECT ProName, ProScal, ProFn, ProPrg1 FROM SoPro")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("调理"));
    QCOMPARE(q.value(1).toInt(), 1);
    QVERIFY(q.value(2).toString().isEmpty());
    QVERIFY(q.value(3).toString().isEmpty());
    QVERIFY(q.exec(QStringLiteral("SELECT ProEng, ProAGL, ProAGH FROM SoPrDt")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 30.5);
    // A later numeric field may come out NULL or 0; both are accepted.
    QVERIFY(q.value(1).isNull() || q.value(1).toDouble() == 0.0);
  }

  // Each row names a fixture file and whether it has the later fields.
  void windowsEditionDatabaseConverts_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("full");
    QTest::newRow("with the later fields") << "legacy-full.mdb" << true;
    QTest::newRow("of an earlier version") << "legacy-old.mdb" << false;
  }
  void windowsEditionDatabaseConverts() {
    QFETCH(QString, fixture);
    QFETCH(bool, full);
    JET_FIXTURES_OR_SKIP(jetDir);
    Folder f;
    f.makeTemplate();
    // The Windows edition's working database where ours belongs.
    QVERIFY(QFile::copy(jetDir + u'/' + fixture, f.path("sova6.mdb")));
    // Gives the copy owner read and write permission so the preparation can move and rename it,
    // whatever the fixture file's own permissions.
    QFile::setPermissions(f.path("sova6.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(f.run());
    // The one question tells that sova6.mdb was moved aside to be converted.
    QCOMPARE(f.prompter.questions().size(), 1); // it was moved aside to be converted
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "Sova6.mdb", kBackup}));

    QSqlDatabase db = f.work();
    using namespace jetfixtures;
    for (const QString &table : Tables())
      QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table), int(Rows(table, full).size()));
    // Every subject's PRESOA is its own latest measurement (0 without one).
    const QList<Row> data = SoDataRows(full);
    // A row's first field is taken as its CustNo. Measurements are matched to it without regard to
    // case when the expected latest date is computed.
    for (const Row &subjectRow : SoCustRows(full)) {
      const QString no = subjectRow.first().second.toString();
      double latest = 0;
      for (const Row &m : data) {
        QVariant cust, date;
        for (const auto &[k, v] : m) {
          if (k == u"CustNo")
            cust = v;
          if (k == u"SoDate")
            date = v;
        }
        if (cust.toString().compare(no, Qt::CaseInsensitive) == 0)
          latest = qMax(latest, date.toDouble());
      }
      const auto s = FindSubject(db, no);
      QVERIFY2(s, qPrintable(no));
      QVERIFY2(qAbs(s->PRESOA - latest) < 1e-6, qPrintable(no));
    }
    // Every measurement of the full fixture carries a non-empty STD; none of the old fixture's
    // measurements do.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SoData WHERE STD IS NOT NULL AND STD <> ''")),
             full ? int(data.size()) : 0);
  }

  // A backup with today's name already holds EARLIER. After converting sova.mdb, the backup holds
  // LATER only, so the earlier file was replaced, not kept beside it.
  void secondConversionTheSameDayReplacesTheBackup() {
    Folder f;
    f.makeTemplate();
    {
      FileBuilder earlier(f.path(kBackup));
      earlier.subject(QStringLiteral("EARLIER"));
    }
    {
      FileBuilder old(f.path("sova.mdb"));
      old.subject(QStringLiteral("LATER"));
    }
    QVERIFY(f.run());
    QVERIFY(f.messages().isEmpty());
    QVERIFY(!f.exists("sova.mdb"));
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "Sova6.mdb", kBackup}));
    FileBuilder backup(f.path(kBackup));
    QCOMPARE(count(backup.db, QStringLiteral("SELECT COUNT(*) FROM SoCust WHERE CustNo = 'LATER'")), 1);
    QCOMPARE(count(backup.db, QStringLiteral("SELECT COUNT(*) FROM SoCust WHERE CustNo = 'EARLIER'")), 0);
  }

  void conversionFailingHalfwayLeavesEverythingAsItWas() {
    Folder f;
    f.makeTemplate();
    {
      FileBuilder work(f.path("sova6.mdb"));
      work.subject(QStringLiteral("KEEP"));
      work.measurement(QStringLiteral("KEEP"), day(2026, 1, 2, 10));
    }
    {
      FileBuilder old(f.path("sova.mdb"));
      old.subject(QStringLiteral("NEW1"));
      old.subject(QStringLiteral("NEW2"));
      old.measurement(QStringLiteral("NEW1"), day(2026, 2, 1));
      // The programme table is damaged: it has lost a field every version has.
      old.exec(QStringLiteral("ALTER TABLE SoPro DROP COLUMN ProName"));
    }
    // The old file's bytes are read before the run so the set-aside file can be compared byte for
    // byte.
    const QByteArray oldBytes = [&] {
      QFile file(f.path("sova.mdb"));
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }();

    // One type-6 question names sova.mdb, the missing ProName field, and where the file went.
    QVERIFY(f.run()); // the program can go on with the working database as it was
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 6);
    QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("sova.mdb")));
    QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("ProName")));
    // The file that cannot be read is set aside, so the next start goes on.
    const QString aside = DatabasePreparation::RefusedFileName(QDateTime(kToday, QTime(8, 30)));
    QVERIFY(f.prompter.questions()[0].text.contains(aside));

    // No backup is made and sova6.mdb keeps its name; the refused file is the only new entry.
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "sova6.mdb", aside}));
    QFile file(f.path(aside));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), oldBytes);
    QSqlDatabase db = f.work();
    // Only KEEP and its measurement remain. NEW1 and NEW2 are absent although their tables' lights
    // turned green, so rows copied before the failure are not kept.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SoCust")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SoData")), 1);
    QCOMPARE(f.view.colour[3], StartupView::Colour::Green); // SoCust and SoData went through first
    QCOMPARE(f.view.colour[4], StartupView::Colour::Green);
    QCOMPARE(f.view.colour[5], StartupView::Colour::Yellow);
  }

  void renameThatCannotBeDoneIsReported() {
    // A delivery arrives while an earlier old database still waits: the
    // working database cannot become "sova.mdb", so the delivery waits too and
    // the waiting file is converted into the current working database.
    Folder f;
    f.makeTemplate();
    {
      FileBuilder delivered(f.path("sova_60.mdb"));
      delivered.subject(QStringLiteral("D1"));
    }
    {
      FileBuilder work(f.path("sova6.mdb"));
      work.subject(QStringLiteral("W1"));
    }
    {
      FileBuilder old(f.path("SOVA.mdb"));
      old.subject(QStringLiteral("O1"));
    }
    // The capitalised SOVA.mdb is still found as the waiting old database. It is converted into
    // the working database (O1 joins W1), it becomes the backup, and sova_60.mdb stays in the
    // folder without D1 being added.
    QVERIFY(f.run());
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 6);
    QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("sova6.mdb")));
    QCOMPARE(f.files(), QStringList({"SoSpa_60.mdb", "sova6.mdb", kBackup, "sova_60.mdb"}));
    QSqlDatabase db = f.work();
    QVERIFY(FindSubject(db, QStringLiteral("W1")));
    QVERIFY(FindSubject(db, QStringLiteral("O1")));
    QVERIFY(!FindSubject(db, QStringLiteral("D1")));
  }
};

QTEST_MAIN(TestDatabasePreparation)
#include "test_database_preparation.moc"
