// sova-cli analyze, run as a user runs it.
#include "analysis/Analysis.h"
#include "analysis/AnalysisJson.h"
#include "base/DayNumber.h"

#include <QProcess>
#include <QtTest>

namespace {

// Both files use the same 24 values, and badInput_data edits this one by text replacement, so
// "42.0" and "38.0" must each occur exactly once. "38.0" is the third field, which is why the
// expected messages say "value 3".
const char kCaseA[] = "42.0,45.5,38.0,50.0,47.5,52.0,40.5,44.0,36.0,51.5,49.0,55.0,"
                      "35.0,30.5,33.0,48.0,41.0,44.5,36.5,28.0,34.0,50.5,39.5,46.0";
// Whole numbers without decimals, so plain integers must parse as values too.
const char kCaseB[] = "20,22,18,25,24,26,21,23,19,24,22,27,15,12,14,25,20,22,16,11,13,26,19,21";

// A status of -1 means the command did not start or did not exit normally. Otherwise it holds the
// exit code, with stdout and stderr kept as raw bytes.
struct Run {
  int status = -1;
  QByteArray out, err;
};

// Runs the built tool at the SOVA_CLI path with "analyze" put before the given arguments. If the
// process never starts, the default Run (status -1, empty output) is returned.
Run analyze(const QStringList &args, const QByteArray &input = QByteArray()) {
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), QStringList{QStringLiteral("analyze")} + args);
  if (!p.waitForStarted())
    return {};
  p.write(input);
  // Closing stdin gives the command end of input; a "--batch -" run would otherwise keep waiting
  // for more lines until the 60-second wait runs out.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Slot 0 stays zero and the 24 values fill slots 1..24. The list must have at least 24
// comma-separated fields, and a field that does not parse becomes 0.
SlotArray values(const char *list) {
  SlotArray a{};
  const QList<QByteArray> parts = QByteArray(list).split(',');
  for (int i = 0; i < 24; ++i)
    a[i + 1] = parts[i].toDouble();
  return a;
}

// The bytes the command should print, computed in this process: one JSON record followed by a
// newline, using the built-in factors unless others are given.
QByteArray expected(const char *list, bool male, double age,
                    const MeridianArray &f = kBuiltinMeridianFactor) {
  AnalysisResult r;
  ComputeAnalysisAtAge(values(list), male, age, f, r);
  return AnalysisResultToJson(r) + '\n';
}

} // namespace

class TestAnalyzeCli : public QObject {
  Q_OBJECT
private slots:
  // Three ways of stating the age (a number, a birth date with a measuring date, or nothing) must
  // each give output identical to the in-process result.
  void singleMeasurement() {
    Run r = analyze({"--values", kCaseA, "--sex", "M", "--age", "35"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected(kCaseA, true, 35));
    QVERIFY(r.err.isEmpty());

    // Dates: 35 × 365 days apart is the same age.
    const QDate measured(2026, 3, 14);
    // 35 × 365 = 12775 days with leap days ignored, and the test expects the command to treat that
    // gap as exactly age 35. Lower-case "m" must be accepted as male, and the time part "00:00:00"
    // must not change the age.
    const QDate birth = measured.addDays(-35 * 365);
    r = analyze({"--values", kCaseA, "--sex", "m", "--birth", birth.toString(Qt::ISODate), "--date",
                 measured.toString(Qt::ISODate) + " 00:00:00"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected(kCaseA, true, 35));

    // No birth date: the default age; factors of 1.0.
    MeridianArray ones;
    // All factors set to 1.0; the keyword "ones" and twelve explicit 1s must both produce this
    // table.
    ones.fill(1.0);
    r = analyze({"--values", kCaseB, "--sex", "F", "--date", "2026-03-14 09:30:00", "--factors", "ones"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected(kCaseB, false, kDefaultAnalysisAge, ones));
    // The "--option=value" spelling must behave the same as separate arguments.
    r = analyze({"--values=" + QString::fromLatin1(kCaseB), "--sex=F", "--factors=1,1,1,1,1,1,1,1,1,1,1,1"});
    QCOMPARE(r.out, expected(kCaseB, false, kDefaultAnalysisAge, ones));
  }

  void batch() {
    // Each batch line is sex,age,24 values, and an empty age means the default age. The input
    // mixes \n and \r\n endings with an empty line and a spaces-only line that must be skipped,
    // and the last line has no newline.
    const QByteArray input = QByteArray("M,35,") + kCaseA + "\n\r\nF,," + kCaseB + "\r\n  \nF,61.5," + kCaseA;
    const QByteArray want = expected(kCaseA, true, 35) + expected(kCaseB, false, kDefaultAnalysisAge) +
                            expected(kCaseA, false, 61.5);
    // "-" reads the batch from stdin; the output must be one JSON line per record, in input order.
    Run r = analyze({"--batch", "-"}, input);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, want);

    QTemporaryDir dir;
    QFile f(dir.filePath("batch.csv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Enough lines to be shared out to several threads: order is kept.
    QByteArray many, manyWant;
    // Ages run from 20 to 69, even i is male ("M"), and kCaseB is used when i is a multiple of 3.
    // QByteArray::number writes these whole ages without decimals.
    for (int i = 0; i < 5000; ++i) {
      const double age = 20 + i % 50;
      many += (i % 2 ? "F," : "M,") + QByteArray::number(age) + ',' + (i % 3 ? kCaseA : kCaseB) + '\n';
      manyWant += expected(i % 3 ? kCaseA : kCaseB, i % 2 == 0, age);
    }
    f.write(many);
    f.close();
    r = analyze({"--batch", f.fileName()});
    QCOMPARE(r.status, 0);
    // QVERIFY rather than QCOMPARE, so a failure reports only the mismatch instead of printing
    // both 5000-line buffers.
    QVERIFY(r.out == manyWant);
  }

  // Each row gives the arguments, the stdin bytes, and a piece of text that the single error line
  // must contain.
  void badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("problem");
    const QString a = QString::fromLatin1(kCaseA);
    QString word = a, negative = a, infinite = a;
    // Infinity must be rejected under the same "not a number" wording as text that is not a
    // number.
    infinite.replace(QStringLiteral("42.0"), QStringLiteral("inf"));
    const QString zeros = QStringList(24, QStringLiteral("0")).join(u',');
    word.replace(QStringLiteral("38.0"), QStringLiteral("3x8"));
    negative.replace(QStringLiteral("38.0"), QStringLiteral("-38"));
    // section(',', 0, 22) keeps the first 23 fields.
    QTest::newRow("23 values") << QStringList{"--values", a.section(',', 0, 22), "--sex", "M"} << QByteArray()
                               << "expected 24 values, got 23";
    QTest::newRow("25 values") << QStringList{"--values", a + ",1", "--sex", "M"} << QByteArray()
                               << "expected 24 values, got 25";
    QTest::newRow("not a number") << QStringList{"--values", word, "--sex", "M"} << QByteArray()
                                  << "value 3 '3x8' is not a number";
    QTest::newRow("negative") << QStringList{"--values", negative, "--sex", "M"} << QByteArray()
                              << "value 3 '-38' is negative";
    QTest::newRow("infinity") << QStringList{"--values", infinite, "--sex", "M"} << QByteArray()
                              << "not a number";
    QTest::newRow("unknown option") << QStringList{"--values", QString::fromLatin1(kCaseA), "--sex", "M",
                                                   "--fast"}
                                    << QByteArray() << "unknown option '--fast'";
    QTest::newRow("no sex") << QStringList{"--values", QString::fromLatin1(kCaseA)} << QByteArray()
                            << "--sex";
    QTest::newRow("bad sex") << QStringList{"--values", QString::fromLatin1(kCaseA), "--sex", "X"}
                             << QByteArray() << "--sex must be M or F";
    // 30 February does not exist, so a well-formed string must still be rejected.
    QTest::newRow("bad date") << QStringList{"--values", QString::fromLatin1(kCaseA),
                                             "--sex",    "M",
                                             "--birth",  "1990-02-30",
                                             "--date",   "2026-01-01 10:00:00"}
                              << QByteArray() << "--birth must be YYYY-MM-DD";
    // 2147483648 is one more than the largest 32-bit int, so the age check must catch it rather
    // than let it wrap.
    QTest::newRow("age beyond a lifetime")
        << QStringList{"--values", QString::fromLatin1(kCaseA), "--sex", "M", "--age", "2147483648"} << QByteArray()
        << "--age must be a number of years from 0 to 150";
    QTest::newRow("age and birth") << QStringList{"--values", QString::fromLatin1(kCaseA),
                                                  "--sex",    "M",
                                                  "--age",    "30",
                                                  "--birth",  "1990-01-01"}
                                   << QByteArray() << "either --age or --birth";
    QTest::newRow("born after") << QStringList{"--values", QString::fromLatin1(kCaseA),
                                               "--sex",    "M",
                                               "--birth",  "2027-01-01",
                                               "--date",   "2026-01-01 10:00:00"}
                                << QByteArray() << "is after --date";
    QTest::newRow("factors") << QStringList{"--values",  QString::fromLatin1(kCaseA),
                                            "--sex",     "M",
                                            "--factors", "1,2"}
                             << QByteArray() << "expected 12 factors, got 2";
    QTest::newRow("all zero") << QStringList{"--values", zeros, "--sex", "M"} << QByteArray()
                              << "cannot be analysed: the body energy is 0";
    QTest::newRow("batch: bad second line")
        << QStringList{"--batch", "-"} << QByteArray("M,30,") + kCaseA + "\nF,30," + kCaseB + ",7\n"
        << "line 2: expected 24 values, got 25";
    QTest::newRow("batch: bad sex") << QStringList{"--batch", "-"} << QByteArray("W,30,") + kCaseA + "\n"
                                    << "line 1: sex 'W' is not M or F";
    QTest::newRow("batch: bad age") << QStringList{"--batch", "-"} << QByteArray("M,old,") + kCaseA + "\n"
                                    << "line 1: age 'old' is not a number";
    QTest::newRow("batch: empty group")
        << QStringList{"--batch", "-"} << QByteArray("M,30,0,0,0,") + QByteArray(kCaseA).mid(15) + "\n"
        << "line 1: cannot be analysed: a point group has a mean of 0";
    // Single-measurement options such as --sex must be refused together with --batch.
    QTest::newRow("batch with values")
        << QStringList{"--batch", "-", "--sex", "M"} << QByteArray() << "do not go with it";
    QTest::newRow("batch: missing file")
        << QStringList{"--batch", "/nonexistent/batch.csv"} << QByteArray() << "cannot open";
  }
  // Every bad case must exit with status 2, print nothing on stdout, and write exactly one line,
  // ending in a newline, to stderr.
  void badInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, problem);
    const Run r = analyze(args, input);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.out.isEmpty(), r.out.left(200).constData());
    QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, r.err.constData());
    QVERIFY2(QString::fromUtf8(r.err).contains(problem), r.err.constData());
  }
};

// No GUI application is needed here, since only JSON text is compared.
QTEST_GUILESS_MAIN(TestAnalyzeCli)
#include "test_analyze_cli.moc"
