// sova-cli report: the report of typed values or of a stored measurement as
// a PDF with real text, and bad input refused before anything is written.
#include "AdviceFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

QString valuesArg(const SlotArray &v) {
  QStringList parts;
  for (int k = 1; k <= 24; ++k)
    parts << QString::number(v[k]);
  return parts.join(u',');
}

struct Run {
  int exitCode = -1;
  QByteArray out, err;
};

Run run(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), QStringList{QStringLiteral("report")} + args);
  Run r;
  if (!p.waitForFinished(60000))
    return r;
  r.exitCode = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

QString pdfText(const QString &path) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every section on, detailed, with the treatment record.
const char kAllSections[] = "111111110010001000100000010100100000201111";

} // namespace

class TestReportCli : public QObject {
  Q_OBJECT
private slots:
  void typedValues();
  void storedMeasurement();
  void badInput_data();
  void badInput();
};

void TestReportCli::typedValues() {
  AdviceFolder f;
  const QString pdf = f.dir.filePath(QStringLiteral("a.pdf"));
  const Run r = run({QStringLiteral("--values"), valuesArg(CaseAValues()), QStringLiteral("--sex"),
                     QStringLiteral("M"), QStringLiteral("--birth"), QStringLiteral("1990-03-01"),
                     QStringLiteral("--date"), QStringLiteral("2025-02-28 09:30:00"),
                     QStringLiteral("--name"), QStringLiteral("王小明"), QStringLiteral("--number"),
                     QStringLiteral("A-001"), QStringLiteral("--options"), QString::fromLatin1(kAllSections),
                     QStringLiteral("--data-dir"), f.dir.path(), QStringLiteral("--pdf"), pdf});
  QCOMPARE(r.exitCode, 0);
  const QJsonObject o = QJsonDocument::fromJson(r.out).object();
  QCOMPARE(o.value(QStringLiteral("pdf")).toString(), QFileInfo(pdf).absoluteFilePath());
  QVERIFY(o.value(QStringLiteral("pages")).toInt() >= 3);
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    QSKIP("pdftotext is not installed");
  const QString text = pdfText(pdf);
  QVERIFY(text.contains(QStringLiteral("王小明")));
  // Worked case A: the five index sentences of grades 0, 0, 0, -1 and 0.
  for (const char *s :
       {"体能及元气状态正常", "上下焦气血平衡,精神活动力正常", "左右气血平衡,肌肉骨骼系统运作正常",
        "阳盛于阴,机体代谢稍快", "全身自律神经系统功能正常"})
    QVERIFY2(text.contains(QString::fromUtf8(s)), s);
  // The reference texts of the index entries, deciphered.
  QVERIFY(text.contains(TopicFieldText("DtMA1", 13)));
  QVERIFY(text.contains(TopicFieldText("DtML1", 16))); // yin/yang grade -1
}

void TestReportCli::storedMeasurement() {
  AdviceFolder f;
  f.addProgrammes(DbFile::Working, {{QStringLiteral("P1"),
                                     QStringLiteral("平衡调理"),
                                     {{{QStringLiteral("ProCond"), Digits({{4, '3'}})}}}}});
  f.open();
  f.addSubject(QStringLiteral("O'Brien"), ToDayNumber(QDate(1990, 3, 1)), false, QStringLiteral("林美华"));
  const qint64 key = f.addMeasurement(QStringLiteral("O'Brien"), QDateTime(QDate(2025, 2, 28), QTime(9, 30)),
                                      CaseAValues(), QStringLiteral("针灸一次\r\n一周后复诊"), true);
  SlotArray unfinished = CaseAValues();
  unfinished[7] = 0;
  const qint64 open =
      f.addMeasurement(QStringLiteral("O'Brien"), QDateTime(QDate(2025, 3, 1), QTime(9, 0)), unfinished);
  f.ctx.database().close();

  const QString pdf = f.dir.filePath(QStringLiteral("m.pdf"));
  const Run r = run({QStringLiteral("--mkey"), QString::number(key), QStringLiteral("--options"),
                     QString::fromLatin1(kAllSections), QStringLiteral("--data-dir"), f.dir.path(),
                     QStringLiteral("--pdf"), pdf});
  QCOMPARE(r.exitCode, 0);
  if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("林美华")));
    QVERIFY(text.contains(QStringLiteral("O'Brien")));
    QVERIFY(text.contains(QStringLiteral("女 性")));
    QVERIFY(text.contains(QStringLiteral("高电位量测值 (扩大测量法)")));
    QVERIFY(text.contains(QStringLiteral("一周后复诊")));
    QVERIFY(text.contains(QStringLiteral("[ 1 ]平衡调理")));
    QVERIFY(text.contains(QStringLiteral("说明 P1")));
  }

  // An unfinished stored measurement is refused: no output, no file.
  const QString none = f.dir.filePath(QStringLiteral("none.pdf"));
  const Run u = run({QStringLiteral("--mkey"), QString::number(open), QStringLiteral("--data-dir"),
                     f.dir.path(), QStringLiteral("--pdf"), none});
  QCOMPARE(u.exitCode, 2);
  QVERIFY(u.out.isEmpty());
  QVERIFY(u.err.contains("unfinished"));
  QVERIFY(!QFile::exists(none));
}

void TestReportCli::badInput_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("message");
  const QString v = valuesArg(CaseAValues());
  const QString zero = QStringLiteral("0") + v.mid(v.indexOf(u','));
  QTest::newRow("short options") << QStringList{"--values", v, "--sex", "M", "--options", "0111"}
                                 << QByteArray("42");
  QTest::newRow("letters in options")
      << QStringList{"--values", v, "--sex", "M", "--options", QString(42, u'x')} << QByteArray("digits");
  QTest::newRow("a value of 0") << QStringList{"--values", zero, "--sex", "M"} << QByteArray("unfinished");
  QTest::newRow("23 values") << QStringList{"--values", v.section(u',', 1), "--sex", "M"} << QByteArray("24");
  QTest::newRow("no sex") << QStringList{"--values", v} << QByteArray("--sex");
  QTest::newRow("bad date") << QStringList{"--values", v, "--sex", "F", "--date", "2025-13-01"}
                            << QByteArray("--date");
  QTest::newRow("bad mode") << QStringList{"--values", v, "--sex", "F", "--mode", "low"}
                            << QByteArray("--mode");
  QTest::newRow("mkey and values") << QStringList{"--mkey", "3", "--values", v} << QByteArray("--mkey");
  QTest::newRow("unknown key") << QStringList{"--mkey", "999"} << QByteArray("999");
}

void TestReportCli::badInput() {
  QFETCH(QStringList, args);
  QFETCH(QByteArray, message);
  AdviceFolder f;
  const QString pdf = f.dir.filePath(QStringLiteral("bad.pdf"));
  const Run r =
      run(args + QStringList{QStringLiteral("--data-dir"), f.dir.path(), QStringLiteral("--pdf"), pdf});
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.out.isEmpty());
  QVERIFY2(r.err.contains(message), r.err.constData());
  QVERIFY(!QFile::exists(pdf));
}

QTEST_GUILESS_MAIN(TestReportCli)
#include "test_report_cli.moc"
