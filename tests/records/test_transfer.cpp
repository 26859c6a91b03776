// Export and import through the transfer database on temporary data folders:
// a round trip, the Jet files of the Windows edition as transfer files, the
// empty groups, replace and append (merged subjects, skipped programmes), an
// import that fails half-way, the data folder as target and source, and the
// messages of media that refuse.
#include "records/Database.h"
#include "records/DbSchema.h"
#include "records/JetFixtures.h"
#include "records/TransferEngine.h"
#include "base/DataFolder.h"
#include "base/DayNumber.h"
#include "base/FileOps.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

namespace {

// The tables and indexes of a file as their definitions, in name order.
QStringList Schema(const QSqlDatabase &db) {
  QSqlQuery q(db);
  // Names beginning with sqlite_ belong to SQLite itself, so only the file's own tables and
  // indexes are listed. Each entry is "type name definition" joined by spaces, and ordering by
  // name makes two files with the same definitions compare equal whatever order they were created
  // in.
  q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
  QStringList l;
  while (q.next())
    l << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
  return l;
}

// A data folder with a working database (and the template) on its own connection.
struct DataFolder {
  // The temporary directory goes away with the object, so every test works on fresh folders that
  // are independent of each other.
  QTemporaryDir dir;
  QString connection;
  QSqlDatabase db;
  // The connection name is the object's address in hex, so two folders alive in one test (a and b)
  // get distinct named connections. The template is created before the working file, and the
  // working file is then opened read-write on that connection.
  DataFolder() : connection(QStringLiteral("transfer-test-%1").arg(quintptr(this), 0, 16)) {
    QString err;
    CreateTemplateDatabase(dir.path(), &err);
    CreateDatabaseFile(path(DbFile::Working), DatabaseKind::Working, &err);
    const DatabaseKind kind = DatabaseKind::Working;
    db = OpenDatabaseFile(path(DbFile::Working), OpenMode::ReadWrite, connection, &err, &kind);
  }
  ~DataFolder() {
    // The handle is released before the connection is closed by name, so no QSqlDatabase in this
    // object still refers to it.
    db = QSqlDatabase();
    CloseDatabaseConnection(connection);
  }
  // The folder ends with a slash, so path() only appends a file name such as one of the DbFile
  // names.
  QString folder() const { return dir.path() + u'/'; }
  QString path(const char *name) const { return folder() + QLatin1String(name); }

  // Fills every column of one SoCust row with fixed values: CJK text, a memo with CRLF, a NULL
  // Tel3, floats and booleans. A transfer must keep each of these kinds of value. PRESOA defaults
  // to 0.
  void subject(const QString &no, const QString &name, double presoa = 0) {
    QString err;
    QVERIFY2(InsertRow(db, QStringLiteral("SoCust"),
                       {{"CustNo", no},
                        {"Name", name},
                        {"Sex", false},
                        {"DBirth", ToDayNumber(QDate(1970, 2, 3))},
                        {"Addr", QStringLiteral("北京市 %1 号").arg(no)},
                        {"Tel", "010-1"},
                        {"Tel2", "139"},
                        {"Tel3", QVariant()},
                        {"EMail", "a@b.c"},
                        {"Memo", QStringLiteral("备注\r\n第二行")},
                        {"PRESOA", presoa},
                        {"BType", "AB"},
                        {"Height", 171.5},
                        {"Weight", 60.25},
                        {"CustCat", QStringLiteral("普通")},
                        {"CustFG", "1"},
                        {"PrtFG", true}},
                       &err),
             qPrintable(err));
  }
  void measurement(const QString &no, double date, bool high = false) {
    // AutoKey is derived from the subject number, e.g. "A1_key". STD is " 98.5" repeated 24 times,
    // 120 characters. One flag sets both SoVota and PrtFG.
    QVariantMap row{{"CustNo", no},       {"SoDate", date},       {"SoVota", high},
                    {"MEMO1", "note " + no}, {"MEMO2", QVariant()}, {"AutoKey", no + "_key"},
                    {"PrtFG", high},      {"STD", QString(" 98.5").repeated(24)}};
    for (int k = 1; k <= 24; ++k)
      row.insert(QStringLiteral("SO%1").arg(k), 10.1 * k + date / 1e5);
    QString err;
    QVERIFY2(InsertRow(db, QStringLiteral("SoData"), row, &err), qPrintable(err));
  }
  void programme(const QString &no, const QString &name, int conditions) {
    QString err;
    // The blob is built with an explicit length of 10, so its embedded NUL byte is kept and a
    // transfer must carry binary data intact.
    QVERIFY2(InsertRow(db, QStringLiteral("SoPro"),
                       {{"ProNo", no},
                        {"ProName", name},
                        {"ProData", QStringLiteral("说明 ") + no},
                        {"ProPict", QByteArray("\x89PNG\r\n\x1a\n\0\1", 10)},
                        {"ProScal", true},
                        {"ProFn", "1010"},
                        {"ProScrp2", QStringLiteral("提示")},
                        {"ProPrg3", "/usr/bin/true"},
                        {"ProParm4", "--x 'y'"},
                        {"PrtFG", false}},
                       &err),
             qPrintable(err));
    // Adds `conditions` SoPrDt rows named S1, S2, and so on. ProEng is 1.5 times i, and ProFlg is
    // true on odd i, so the rows of one programme differ from each other.
    for (int i = 1; i <= conditions; ++i)
      QVERIFY2(InsertRow(db, QStringLiteral("SoPrDt"),
                         {{"ProNo", no},
                          {"ProSubN", QStringLiteral("S%1").arg(i)},
                          {"ProNote", QStringLiteral("条件")},
                          {"ProAnd", "200000000000000000000000"},
                          {"ProCond", "111111000000000000000000"},
                          {"ProEng", 1.5 * i},
                          {"ProAGL", 10.0},
                          {"ProAGH", 120.5},
                          {"ProFlg", i % 2 == 1},
                          {"PrtFG", true}},
                         &err),
               qPrintable(err));
  }
  // Every row of a table as text, in a stable order, without the keys.
  QStringList dump(const QString &table) const {
    QSqlQuery q(db);
    // The order must not depend on insertion or keys for the dumps of two files to compare. SoCust
    // is ordered by CustNo and SoData by CustNo then SoDate. SoPro and SoPrDt fall back to ProNo
    // then rowid, which keeps conditions in insertion order within a programme.
    const QString order = table == u"SoCust" ? QStringLiteral("CustNo")
                          : table == u"SoData" ? QStringLiteral("CustNo, SoDate")
                          : QStringLiteral("ProNo, rowid");
    q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
    QStringList rows;
    while (q.next()) {
      QStringList values;
      const QSqlRecord r = q.record();
      for (int i = 0; i < r.count(); ++i) {
        const QString field = r.fieldName(i);
        // MKEY is left out because the target gives copied measurements keys of its own (see the
        // roundtrip test). SoPro's ProHel columns are left out of the comparison too.
        if (field.compare(u"MKEY", Qt::CaseInsensitive) == 0 ||
            (table == u"SoPro" && field.startsWith(u"ProHel", Qt::CaseInsensitive)))
          continue;
        const QVariant v = r.value(i);
        // A null prints as "NULL", so Tel3=NULL stays distinct from an empty value, which prints
        // as "Tel3=".
        values << field + u'=' + (v.isNull() ? QStringLiteral("NULL") : v.toString());
      }
      // One line per row, fields joined by '|', e.g. "CustNo=A1|Name=张伟|...".
      rows << values.join(u'|');
    }
    return rows;
  }
  // The four tables are joined in a fixed order, so one comparison catches a change in any of
  // them.
  QStringList dumpAll() const { return dump("SoCust") + dump("SoData") + dump("SoPro") + dump("SoPrDt"); }
  QStringList schema() const { return Schema(db); }
  int count(const QString &sql) const {
    QSqlQuery q(db);
    // Returns -1 when the query fails or yields no row, unlike a real count of 0. A MAX over an
    // empty table gives NULL, which toInt turns into 0.
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
  }
  QVariant value(const QString &sql) const {
    QSqlQuery q(db);
    // An invalid QVariant means the query failed or returned no row.
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
  }
  // Lists only regular files, sorted by name, so two folders compare directly and a leftover
  // temporary file can be searched for.
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

// Records what the engine reports. Empty groups are kept in the order they are announced.
struct Observer : TransferObserver {
  QList<TransferGroup> empty;
  qint64 calls = 0, lastDone = 0, total = 0;
  bool monotonic = true;
  void progress(qint64 done, qint64 t) override {
    ++calls;
    // Stays true only while done never falls, never exceeds its total, and the total does not
    // change once it is nonzero. For example, (0,10), (4,10), (10,10) keeps it true, while (5,10)
    // followed by (3,10) clears it.
    monotonic = monotonic && done >= lastDone && done <= t && (total == 0 || t == total);
    lastDone = done;
    total = t;
  }
  void emptyGroup(TransferGroup g) override { empty << g; }
};

// Replace defaults to false, which is append.
TransferOptions Options(bool programmes, bool subjects, bool replace = false) {
  TransferOptions o;
  o.programmes = programmes;
  o.subjects = subjects;
  o.replace = replace;
  return o;
}

double Day(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  // Converts a local date and time, to the second, into the day number stored in SoDate and
  // PRESOA.
  return ToDayNumber(QDateTime(QDate(y, m, d), QTime(h, min, s)));
}

// Three subjects: one key with an apostrophe, one long CJK key, and the CJK-key subject with no
// measurement. Three measurements (two for A1) and programmes P002 then P001 with 1 and 2
// conditions. Export counts are 3, 3, 2, 3.
void Fill(DataFolder &f) {
  f.subject(QStringLiteral("A1"), QStringLiteral("张伟"));
  f.subject(QStringLiteral("B'7"), QStringLiteral("O'Neil"));
  f.subject(QStringLiteral("北京门诊部0000000001"), QStringLiteral("王芳"));
  f.measurement(QStringLiteral("A1"), Day(1999, 12, 31, 23, 59, 58), true);
  f.measurement(QStringLiteral("A1"), Day(2003, 5, 20, 9, 30, 15));
  f.measurement(QStringLiteral("B'7"), Day(2026, 1, 5, 9, 0, 1));
  f.programme(QStringLiteral("P002"), QStringLiteral("快速检测"), 1);
  f.programme(QStringLiteral("P001"), QStringLiteral("标准24点"), 2);
  // Sets each subject's PRESOA to its latest SoDate, or 0 when it has none, so the filled folder
  // matches what an import produces.
  QSqlQuery(f.db).exec(QStringLiteral(
      "UPDATE SoCust SET PRESOA = COALESCE((SELECT MAX(SoDate) FROM SoData WHERE SoData.CustNo = SoCust.CustNo), 0)"));
}

} // namespace

// Each slot builds its own folders and transfer medium, so the tests do not depend on each other's
// order.
class TestTransfer : public QObject {
  Q_OBJECT

private slots:
  void roundTripKeepsEveryField() {
    DataFolder a, b;
    Fill(a);
    // b holds data that replace must remove: one subject, two measurements, one programme with one
    // condition. These match the removed counts 1, 2, 1, 1 checked below.
    b.subject(QStringLiteral("OLD"), QStringLiteral("旧"));
    b.measurement(QStringLiteral("OLD"), 40000);
    b.measurement(QStringLiteral("OLD"), 40001);
    b.programme(QStringLiteral("P9"), QStringLiteral("旧疗程"), 1);
    // Taken before the import so the keys of copied measurements can be shown to lie above every
    // old key.
    const int oldMaxKey = b.count(QStringLiteral("SELECT MAX(MKEY) FROM SoData"));
    const QStringList schema = b.schema();
    QTemporaryDir medium;

    Observer seen;
    TransferEngine out(a.db, a.folder(), &seen);
    const TransferResult e = out.Export(medium.path(), Options(true, true));
    QVERIFY2(e.ok, qPrintable(e.message));
    QCOMPARE(e.message, QStringLiteral("资料导出成功 !!"));
    QCOMPARE(e.SoCust.copied, 3);
    QCOMPARE(e.SoData.copied, 3);
    QCOMPARE(e.SoPro.copied, 2);
    QCOMPARE(e.SoPrDt.copied, 3);
    QVERIFY(seen.monotonic);
    QCOMPARE(seen.lastDone, seen.total);
    // The transfer file keeps its .mdb name but is written in SQLite format, and it is the only
    // file left on the medium.
    QCOMPARE(DetectFileFormat(medium.filePath(QStringLiteral("SoTran.mdb"))), FileFormat::Sqlite);
    QCOMPARE(QDir(medium.path()).entryList(QDir::Files), QStringList{QStringLiteral("SoTran.mdb")});
    {
      // The transfer file has every index of the template (they are built after the rows).
      QString err;
      // Both files are opened read-only on names of their own, inside a block so the handles are
      // gone before those connections are closed below.
      const QSqlDatabase file = OpenDatabaseFile(medium.filePath(QStringLiteral("SoTran.mdb")), OpenMode::ReadOnly,
                                                 QStringLiteral("transfer-test-file"), &err);
      const QSqlDatabase templ = OpenDatabaseFile(a.path(DbFile::Template), OpenMode::ReadOnly,
                                                  QStringLiteral("transfer-test-template"), &err);
      // The template must have a real number of indexes, so the comparison cannot pass on two
      // empty lists.
      const QStringList indexes = Schema(templ).filter(QRegularExpression(QStringLiteral("^index ")));
      QVERIFY(indexes.size() > 10);
      QCOMPARE(Schema(file).filter(QRegularExpression(QStringLiteral("^index "))), indexes);
    }
    CloseDatabaseConnection(QStringLiteral("transfer-test-file"));
    CloseDatabaseConnection(QStringLiteral("transfer-test-template"));

    // Replace is set here, so b's own rows are removed before a's rows go in.
    TransferEngine in(b.db, b.folder());
    const TransferResult i = in.Import(medium.path(), Options(true, true, true));
    QVERIFY2(i.ok, qPrintable(i.message));
    QCOMPARE(i.message, QStringLiteral("数据汇入成功，原有的数据已被取代 !!"));
    QCOMPARE(i.SoCust.removed, 1);
    QCOMPARE(i.SoData.removed, 2);
    QCOMPARE(i.SoPro.removed, 1);
    QCOMPARE(i.SoPrDt.removed, 1);
    for (const char *table : {"SoCust", "SoData", "SoPro", "SoPrDt"})
      QCOMPARE(b.dump(QLatin1String(table)), a.dump(QLatin1String(table)));
    // Every copied measurement has a key of the target's own.
    QVERIFY(b.count(QStringLiteral("SELECT MIN(MKEY) FROM SoData")) > oldMaxKey);
    // The indexes dropped while the rows went in are all back.
    QCOMPARE(b.schema(), schema);
    // Neither data folder keeps a temporary file.
    QCOMPARE(a.files(), b.files());
    QVERIFY(!a.files().contains(TransferEngine::TemporaryFileName()));
  }

  // Three Windows-edition files, each with the subject, measurement and programme counts expected
  // after import.
  void jetFilesImportAsTransferFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("subjects");
    QTest::addColumn<int>("measurements");
    QTest::addColumn<int>("programmes");
    QTest::newRow("full") << "legacy-full.mdb" << 3 << 5 << 2;
    QTest::newRow("older version") << "legacy-old.mdb" << 2 << 3 << 2;
    // A file with no rows at all must still import without error.
    QTest::newRow("empty") << "legacy-empty.mdb" << 0 << 0 << 0;
  }
  void jetFilesImportAsTransferFiles() {
    QFETCH(QString, file);
    QFETCH(int, subjects);
    QFETCH(int, measurements);
    QFETCH(int, programmes);
    JET_FIXTURES_OR_SKIP(fixtures);
    QTemporaryDir medium;
    // Copied under the transfer file's name so the import finds it on the medium as it would a
    // file it wrote itself.
    QVERIFY(QFile::copy(fixtures + u'/' + file, medium.filePath(QStringLiteral("SoTran.mdb"))));
    DataFolder f;
    Observer seen;
    TransferEngine engine(f.db, f.folder(), &seen);
    const TransferResult r = engine.Import(medium.path(), Options(true, true));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), subjects);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), measurements);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoPro")), programmes);
    if (subjects == 0) {
      // With nothing in the file, both groups are reported empty, programmes first, and there is
      // nothing else to check.
      QCOMPARE(seen.empty, (QList<TransferGroup>{TransferGroup::Programmes, TransferGroup::Subjects}));
      return;
    }
    // The older file yields an empty STD and 0 for ProAGH, where the full file gives 120
    // characters and 99.5.
    const bool full = file == u"legacy-full.mdb";
    // Values as stored, the measurements' dates to the second.
    QCOMPARE(f.value(QStringLiteral("SELECT Name FROM SoCust WHERE CustNo = 'B''7'")).toString(),
             QStringLiteral("王芳"));
    QCOMPARE(f.value(QStringLiteral("SELECT SoDate FROM SoData WHERE AutoKey = 'A1_20030520093015'")).toDouble(),
             jetfixtures::k20030520);
    QCOMPARE(f.value(QStringLiteral("SELECT SoVota FROM SoData WHERE AutoKey = 'A1_20030618140500'")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT MEMO2 FROM SoData WHERE CustNo = 'B''7'")).toString(),
             jetfixtures::RoutineMemo());
    QCOMPARE(f.value(QStringLiteral("SELECT STD FROM SoData WHERE CustNo = 'B''7'")).toString().size(),
             full ? 120 : 0);
    QCOMPARE(f.value(QStringLiteral("SELECT ProAGH FROM SoPrDt WHERE ProNo = 'P002'")).toDouble(),
             full ? 99.5 : 0.0);
    // PRESOA follows the latest measurement, also where the file has none.
    QCOMPARE(f.value(QStringLiteral("SELECT PRESOA FROM SoCust WHERE CustNo = 'A1'")).toDouble(),
             jetfixtures::k20030618);
  }

  void programmesOnlyExportSkipsTheEmptySubjectGroup() {
    DataFolder a, b;
    Fill(a);
    b.subject(QStringLiteral("KEEP"), QStringLiteral("留"));
    QTemporaryDir medium;
    // Only programmes are exported, so the subject group on the medium is empty.
    QVERIFY(TransferEngine(a.db, a.folder()).Export(medium.path(), Options(true, false)).ok);

    Observer seen;
    // Both groups are requested with replace, but the empty subject group is only announced, never
    // applied.
    const TransferResult r = TransferEngine(b.db, b.folder(), &seen).Import(medium.path(), Options(true, true, true));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(seen.empty, QList<TransferGroup>{TransferGroup::Subjects});
    QCOMPARE(TransferEngine::EmptyGroupText(TransferGroup::Subjects),
             QStringLiteral("来源的 [病历检测] 数据是空的，将跳过汇入动作。"));
    QCOMPARE(b.dump(QStringLiteral("SoPro")), a.dump(QStringLiteral("SoPro")));
    // The skipped group's working rows stay, even with replace.
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), 1);
  }

  void replaceLeavesExactlyTheImportedSubjects() {
    DataFolder a, b;
    Fill(a);
    // Five subjects X0 to X4, each with one measurement, all of which a subjects-only replace must
    // remove.
    for (int i = 0; i < 5; ++i) {
      b.subject(QStringLiteral("X%1").arg(i), QStringLiteral("某"));
      b.measurement(QStringLiteral("X%1").arg(i), 41000 + i);
    }
    QTemporaryDir medium;
    QVERIFY(TransferEngine(a.db, a.folder()).Export(medium.path(), Options(false, true)).ok);
    const TransferResult r = TransferEngine(b.db, b.folder()).Import(medium.path(), Options(false, true, true));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(b.dump(QStringLiteral("SoCust")), a.dump(QStringLiteral("SoCust")));
    QCOMPARE(b.dump(QStringLiteral("SoData")), a.dump(QStringLiteral("SoData")));
    QCOMPARE(r.SoCust.removed, 5);
  }

  // In append mode, subject and programme keys match regardless of case. File subject a1 merges
  // into existing A1 and B2 is new. Programme p001 matches existing P001 and is skipped with its
  // two conditions, while P002 and its one condition are copied.
  void appendMergesSubjectsAndSkipsProgrammes() {
    DataFolder a, b;
    a.subject(QStringLiteral("a1"), QStringLiteral("导入者"));
    a.subject(QStringLiteral("B2"), QStringLiteral("新人"));
    a.measurement(QStringLiteral("a1"), Day(2026, 2, 1));
    a.measurement(QStringLiteral("A1"), Day(2026, 2, 2)); // the file's own spelling may vary too
    a.measurement(QStringLiteral("B2"), Day(2026, 2, 3));
    a.programme(QStringLiteral("p001"), QStringLiteral("导入的疗程"), 2);
    a.programme(QStringLiteral("P002"), QStringLiteral("新疗程"), 1);

    b.subject(QStringLiteral("A1"), QStringLiteral("原有"), Day(2020, 1, 1));
    b.measurement(QStringLiteral("A1"), Day(2020, 1, 1));
    b.programme(QStringLiteral("P001"), QStringLiteral("原有疗程"), 1);
    const int oldMaxKey = b.count(QStringLiteral("SELECT MAX(MKEY) FROM SoData"));

    QTemporaryDir medium;
    QVERIFY(TransferEngine(a.db, a.folder()).Export(medium.path(), Options(true, true)).ok);
    const TransferResult r = TransferEngine(b.db, b.folder()).Import(medium.path(), Options(true, true));
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.mergedSubjects, QStringList{QStringLiteral("A1")});
    QCOMPARE(r.SoCust.merged, 1);
    // Only B2 is copied as a new subject. All three measurements are copied, two of them under the
    // merged subject.
    QCOMPARE(r.SoCust.copied, 1);
    QCOMPARE(r.SoData.copied, 3);
    QCOMPARE(r.skippedProgrammes, QStringList{QStringLiteral("p001")});
    QCOMPARE(r.SoPro.skipped, 1);
    QCOMPARE(r.SoPrDt.skipped, 2);
    QCOMPARE(r.SoPrDt.copied, 1);
    QVERIFY(r.message.startsWith(QStringLiteral("数据汇入成功，数据已经附加 !!")));
    QVERIFY(r.message.contains(QStringLiteral("A1")) && r.message.contains(QStringLiteral("p001")));

    // The existing subject and programme stay as they were; the imported
    // measurements join the existing subject under its own spelling.
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), 2);
    QCOMPARE(b.value(QStringLiteral("SELECT Name FROM SoCust WHERE CustNo = 'A1'")).toString(), QStringLiteral("原有"));
    // BINARY collation counts only rows stored as exactly "A1". The two imported measurements (a1
    // and A1 in the file) plus b's own make 3.
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustNo = 'A1' COLLATE BINARY")), 3);
    // PRESOA of the merged subject moves from its old 2020 value to the latest measurement, now
    // including the imported ones.
    QCOMPARE(b.value(QStringLiteral("SELECT PRESOA FROM SoCust WHERE CustNo = 'A1'")).toDouble(), Day(2026, 2, 2));
    QCOMPARE(b.value(QStringLiteral("SELECT PRESOA FROM SoCust WHERE CustNo = 'B2'")).toDouble(), Day(2026, 2, 3));
    QCOMPARE(b.value(QStringLiteral("SELECT ProName FROM SoPro WHERE ProNo = 'P001'")).toString(),
             QStringLiteral("原有疗程"));
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM SoPrDt WHERE ProNo = 'P001'")), 1);
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM SoPrDt WHERE ProNo = 'P002'")), 1);
    QVERIFY(b.count(QStringLiteral("SELECT MIN(MKEY) FROM SoData WHERE SoDate > 45000")) > oldMaxKey);
  }

  // A failure must be undone in both modes.
  void errorHalfwayLeavesTheWorkingDatabaseUnchanged_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("append") << false;
    QTest::newRow("replace") << true;
  }
  void errorHalfwayLeavesTheWorkingDatabaseUnchanged() {
    QFETCH(bool, replace);
    DataFolder a, b;
    Fill(a);
    // A subject the working database refuses, after rows that were taken.
    QSqlQuery(a.db).exec(QStringLiteral("UPDATE SoCust SET CustNo = '' WHERE CustNo = 'B''7'"));
    // b holds the same rows plus Z9, so append has subjects to merge and replace has rows to
    // remove: there is work to undo in either mode.
    Fill(b);
    b.subject(QStringLiteral("Z9"), QStringLiteral("另一位"));
    // Rows and schema are both captured, so the check covers restored rows and recreated indexes
    // alike.
    const QStringList before = b.dumpAll(), schema = b.schema();
    QTemporaryDir medium;
    QVERIFY(TransferEngine(a.db, a.folder()).Export(medium.path(), Options(true, true)).ok);

    const TransferResult r =
        TransferEngine(b.db, b.folder()).Import(medium.path(), Options(true, true, replace));
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("数据汇入错误 !! ")), qPrintable(r.message));
    QVERIFY2(r.message.contains(QStringLiteral("没有任何改动")), qPrintable(r.message));
    QCOMPARE(b.dumpAll(), before);
    QCOMPARE(b.schema(), schema);
    QVERIFY(!b.files().contains(TransferEngine::TemporaryFileName()));
  }

  void theDataFolderServesAsTargetAndSource() {
    DataFolder f;
    Fill(f);
    const QStringList before = f.dumpAll();
    // Exporting into the data folder writes the transfer file beside the working database.
    // Importing it back with replace must reproduce the same rows.
    const TransferResult e = TransferEngine(f.db, f.folder()).Export(f.folder(), Options(true, true));
    QVERIFY2(e.ok, qPrintable(e.message));
    QVERIFY(QFile::exists(f.path(DbFile::Transfer)));
    const TransferResult i = TransferEngine(f.db, f.folder()).Import(f.folder(), Options(true, true, true));
    QVERIFY2(i.ok, qPrintable(i.message));
    QCOMPARE(f.dumpAll(), before);
    // The user's transfer file stays; only the private copy went away.
    QVERIFY(QFile::exists(f.path(DbFile::Transfer)));
    QVERIFY(!f.files().contains(TransferEngine::TemporaryFileName()));
  }

  // Each row gives an errno and the message expected for it. EACCES and EPERM share a message, as
  // do ENOSPC and EDQUOT. Any other code shows its number inside ErrorCode[...].
  void refusingMediaAreNamed_data() {
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    const QString ex = QStringLiteral(" 请排除问题后重新导出数据。");
    // Failed imports add a note that the existing data was left unchanged. Failed exports only ask
    // the user to try again.
    const QString im = QStringLiteral(" 请排除问题后重新汇入数据。\n导入已取消，系统中原有的资料没有任何改动。");
    QTest::newRow("write-protected") << true << EROFS << QStringLiteral("磁盘片写保护 !!") + ex;
    QTest::newRow("read-only") << true << EACCES << QStringLiteral("磁盘或档案是只读格式 !!") + ex;
    QTest::newRow("not permitted") << true << EPERM << QStringLiteral("磁盘或档案是只读格式 !!") + ex;
    QTest::newRow("full") << true << ENOSPC << QStringLiteral("磁盘容量不足 !!") + ex;
    QTest::newRow("quota") << true << EDQUOT << QStringLiteral("磁盘容量不足 !!") + ex;
    QTest::newRow("no medium") << true << ENOMEDIUM
                               << QStringLiteral("磁盘驱动器尚未准备妥当，或没有磁盘 !!") + ex;
    QTest::newRow("other") << true << EMLINK << QStringLiteral("数据导出错误 !! ErrorCode[%1]，").arg(EMLINK) + ex;
    QTest::newRow("import: unreadable") << false << EIO
                                        << QStringLiteral("无法读取指定装置，或磁盘格式化错误 !!") + im;
    QTest::newRow("import: no device") << false << ENXIO
                                       << QStringLiteral("磁盘驱动器尚未准备妥当，或没有磁盘 !!") + im;
    QTest::newRow("import: other") << false << EMLINK
                                   << QStringLiteral("数据汇入错误 !! ErrorCode[%1]，").arg(EMLINK) + im;
  }
  void refusingMediaAreNamed() {
    QFETCH(bool, exporting);
    QFETCH(int, error);
    QFETCH(QString, message);
    DataFolder f;
    Fill(f);
    const QStringList before = f.dumpAll();
    QTemporaryDir medium;
    // A good transfer file is on the medium already.
    QVERIFY(TransferEngine(f.db, f.folder()).Export(medium.path(), Options(true, false)).ok);
    const QString good = medium.filePath(QStringLiteral("SoTran.mdb"));
    QFile g(good);
    QVERIFY(g.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = g.readAll();
    g.close();

    TransferEngine engine(f.db, f.folder());
    // The medium refuses whatever is written to it or read from it.
    engine.setCopyFunction([&](const QString &from, const QString &to) {
      // Any copy whose source or target lies under the medium returns the chosen errno. Copies
      // within the data folder go through CopyFileReportingError as normal.
      return from.startsWith(medium.path()) || to.startsWith(medium.path()) ? error : CopyFileReportingError(from, to);
    });
    const TransferResult r =
        exporting ? engine.Export(medium.path(), Options(true, true)) : engine.Import(medium.path(), Options(true, true));
    QVERIFY(!r.ok);
    QCOMPARE(r.systemError, error);
    QCOMPARE(r.message, message);
    // After the refusal, the working data is unchanged, the medium holds only the original file
    // with its original bytes, and no temporary file is left in the data folder.
    QCOMPARE(f.dumpAll(), before);
    QCOMPARE(QDir(medium.path()).entryList(QDir::Files), QStringList{QStringLiteral("SoTran.mdb")});
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), goodBytes);
    QVERIFY(!f.files().contains(TransferEngine::TemporaryFileName()));
  }

  void missingSourceAndReadOnlyFolder() {
    DataFolder f;
    QTemporaryDir medium;
    // The medium is empty, so the import finds no source file and reports ENOENT.
    const TransferResult r = TransferEngine(f.db, f.folder()).Import(medium.path(), Options(true, true));
    QVERIFY(!r.ok);
    QCOMPARE(r.systemError, ENOENT);
    QVERIFY(r.message.startsWith(QStringLiteral("来源的档案数据不存在 !! 请排除问题后重新汇入数据。")));

    // The superuser ignores permission bits, so the read-only case could not fail for root.
    if (geteuid() == 0)
      QSKIP("a read-only folder does not stop the superuser");
    // Read and execute but no write for the owner, so the export cannot create its file. Write
    // permission is restored before the comparison, so the temporary directory can still be
    // removed even if the check fails.
    QFile::setPermissions(medium.path(), QFile::ReadOwner | QFile::ExeOwner);
    const TransferResult e = TransferEngine(f.db, f.folder()).Export(medium.path(), Options(true, true));
    QFile::setPermissions(medium.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(e.message, QStringLiteral("磁盘或档案是只读格式 !! 请排除问题后重新导出数据。"));
  }
};

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// lives in this .cpp file.
QTEST_GUILESS_MAIN(TestTransfer)
#include "test_transfer.moc"
