// sova-cli compare-report, run as a user runs it: bad input exits 2 with a
// message and nothing on standard output; a report is a one-page PDF.
#include "base/DayNumber.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one run of the tool. status stays -1 when the process could not start or did not exit
// normally, so a crash never passes as exit code 0 or 2.
struct Run {
  int status = -1;
  QByteArray out, err;
};

// Runs the executable named by SOVA_CLI with "compare-report" in front of the given arguments and
// waits up to 60 seconds. Both output streams are read only after that wait.
Run compareReport(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), QStringList{QStringLiteral("compare-report")} + args);
  if (!p.waitForStarted())
    return {};
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Counts page objects in the raw bytes. Each pattern needs a separator right after "/Type /Page",
// so the page tree's "/Type /Pages" is not counted. A one-page file holding both strings gives 1.
int pageCount(const QByteArray &pdf) {
  return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
             pdf.count("/Type /Page/") + pdf.count("/Type/Page\n"));
}

} // namespace

class TestCompareReportCli : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  // Keys returned by AppendMeasurement for the three measurements written in initTestCase, which
  // fails unless all three are positive.
  qint64 m_whole = 0, m_other = 0, m_gap = 0;

private slots:
  void initTestCase() {
    QString err;
    // The working database file sits directly in the temporary directory, which each test passes
    // as --data-dir.
    const QString path = m_dir.path() + u'/' + QLatin1String(DbFile::Working);
    QVERIFY2(CreateDatabaseFile(path, DatabaseKind::Working, &err), qPrintable(err));
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadWrite, QStringLiteral("cli-setup"), &err);
    QVERIFY2(db.isValid(), qPrintable(err));
    SubjectRecord s;
    // An apostrophe in the number and a non-Latin name. writesOnePage expects the number back
    // unchanged in the JSON output.
    s.CustNo = QStringLiteral("O'Neil");
    s.Name = QStringLiteral("欧尼");
    QVERIFY2(InsertSubject(db, s, &err), qPrintable(err));
    MeasurementRecord m;
    m.CustNo = s.CustNo;
    m.SoDate = ToDayNumber(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    // Values 31 to 54 give a mean of (31 + 54) / 2 = 42.5, the base mean that writesOnePage
    // expects.
    for (int k = 1; k <= 24; ++k)
      m.SO[size_t(k)] = 30 + k;
    m_whole = AppendMeasurement(db, m, &err);
    // The same record is reused with hands at 180, feet at 20 and SoVota set, so only the changed
    // fields differ from the first one.
    for (int k = 1; k <= 24; ++k)
      m.SO[size_t(k)] = k <= 12 ? 180 : 20;
    m.SoVota = true;
    m_other = AppendMeasurement(db, m, &err);
    // Same as the previous one except that point 5 is 0. The "base with a 0 value" row refuses it
    // as the base, while writesOnePage accepts it as the compared measurement.
    m.SO[5] = 0;
    m_gap = AppendMeasurement(db, m, &err);
    QVERIFY(m_whole > 0 && m_other > 0 && m_gap > 0);
    // Drops this handle before the named connection is closed, so no copy of it is still in use
    // when the child processes open the file.
    db = QSqlDatabase();
    CloseDatabaseConnection(QStringLiteral("cli-setup"));
  }

  // Each row pairs the arguments with a text that standard error must contain. Every row that
  // names a PDF names bad.pdf, and badInput checks that this file is never written.
  void badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString dir = m_dir.path();
    const QString pdf = m_dir.path() + QStringLiteral("/bad.pdf");
    auto key = [](qint64 k) { return QString::number(k); };
    QTest::newRow("no key") << QStringList{"--data-dir", dir, "--pdf", pdf} << "--mkey";
    QTest::newRow("no pdf") << QStringList{"--data-dir", dir, "--mkey", key(m_whole)} << "--pdf";
    // A key far above the three just appended, so no record has it.
    QTest::newRow("unknown key") << QStringList{"--data-dir", dir, "--mkey", "99999", "--pdf", pdf} << "99999";
    QTest::newRow("unknown compared key")
        << QStringList{"--data-dir", dir, "--mkey", key(m_whole), "--mkey", "88888", "--pdf", pdf} << "88888";
    QTest::newRow("base with a 0 value")
        << QStringList{"--data-dir", dir, "--mkey", key(m_gap), "--pdf", pdf} << "point 5";
    // Not a number, so the error must name the option rather than report a failed lookup.
    QTest::newRow("key not a number") << QStringList{"--data-dir", dir, "--mkey", "1'2", "--pdf", pdf} << "--mkey";
    QTest::newRow("bad mode") << QStringList{"--data-dir", dir, "--mkey", key(m_whole), "--mode", "pie", "--pdf", pdf}
                              << "--mode";
    // Rejected on the number of keys alone; the repeated key is itself a valid one.
    QTest::newRow("three keys") << QStringList{"--data-dir", dir,         "--mkey", key(m_whole), "--mkey",
                                               key(m_other), "--mkey", key(m_other), "--pdf", pdf}
                                << "at most two";
    QTest::newRow("no database") << QStringList{"--data-dir", dir + "/none", "--mkey", key(m_whole), "--pdf", pdf}
                                 << "sova6.mdb";
    // This row has no --pdf either, and the message must still name the unknown option.
    QTest::newRow("unknown option") << QStringList{"--data-dir", dir, "--mkey", key(m_whole), "--colour"}
                                    << "--colour";
  }
  // Standard error is given as the failure message, so a wrong status shows what the tool said.
  void badInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = compareReport(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/bad.pdf")));
  }

  // Help exits 0 and prints its usage on standard output, unlike the errors.
  void help() {
    const Run r = compareReport({QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("usage: sova-cli compare-report"));
  }

  // A report with and without a compared measurement (which may have zeros).
  void writesOnePage_data() {
    QTest::addColumn<bool>("withCompared");
    QTest::addColumn<QString>("mode");
    QTest::newRow("base alone") << false << "bars";
    QTest::newRow("against another, curve") << true << "curve";
  }
  void writesOnePage() {
    QFETCH(bool, withCompared);
    QFETCH(QString, mode);
    // Each mode writes its own file, so the two rows do not overwrite each other.
    const QString pdf = m_dir.path() + QStringLiteral("/report-%1.pdf").arg(mode);
    QStringList args{"--data-dir", m_dir.path(), "--mkey", QString::number(m_whole), "--mode", mode, "--pdf", pdf};
    // m_gap has point 5 at 0, which a compared measurement is allowed to have.
    if (withCompared)
      args << "--mkey" << QString::number(m_gap);
    const Run r = compareReport(args);
    QVERIFY2(r.status == 0, r.err.constData());
    // Standard output holds one JSON object describing the report. If parsing fails the object is
    // empty, and the comparisons below fail.
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value("pdf").toString(), QFileInfo(pdf).absoluteFilePath());
    QCOMPARE(o.value("mode").toString(), mode);
    QCOMPARE(o.value("base").toObject().value("custNo").toString(), QStringLiteral("O'Neil"));
    QCOMPARE(o.value("base").toObject().value("mean").toDouble(), 42.5);
    if (withCompared) {
      // highPotential follows SoVota, which is set true on m_gap.
      QCOMPARE(o.value("compared").toObject().value("mkey").toInteger(), m_gap);
      QVERIFY(o.value("compared").toObject().value("highPotential").toBool());
    } else {
      QVERIFY(o.value("compared").isNull());
    }
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // pageCount must find exactly one page object.
    QCOMPARE(pageCount(bytes), 1);
  }
};

// No GUI application object is created; this process only starts the tool and reads files.
QTEST_GUILESS_MAIN(TestCompareReportCli)
#include "test_compare_report_cli.moc"
