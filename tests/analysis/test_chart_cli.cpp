// sova-cli chart, run as a user runs it.
#include "analysis/Analysis.h"
#include "analysis/ChartSelection.h"
#include "base/DayNumber.h"
#include "base/MeridianModel.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same measurement as the analyze test.
const char kCaseA[] = "42.0,45.5,38.0,50.0,47.5,52.0,40.5,44.0,36.0,51.5,49.0,55.0,"
                      "35.0,30.5,33.0,48.0,41.0,44.5,36.5,28.0,34.0,50.5,39.5,46.0";

struct Run {
  int status = -1;
  QByteArray out, err;
};

// Runs the tool with "chart" put before the arguments. Nothing is written to stdin, and the status
// follows the same -1 rule as the analyze test.
Run chart(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), QStringList{QStringLiteral("chart")} + args);
  if (!p.waitForStarted())
    return {};
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Slots 1..24 are filled and slot 0 stays zero; the list needs at least 24 fields.
SlotArray values(const char *list) {
  SlotArray a{};
  const QList<QByteArray> parts = QByteArray(list).split(',');
  for (int i = 0; i < 24; ++i)
    a[std::size_t(i + 1)] = parts[i].toDouble();
  return a;
}

// The chart painted in this process the way the command paints it.
QImage expected(ChartKind kind, const char *list, bool male, double birth, double date, const MeridianModel &model,
                QSize size) {
  AnalysisResult r;
  // Age comes from the birth and measuring day numbers, and the factors come from the model. That
  // way, order or factor settings applied to the model carry into the result.
  ComputeAnalysis(values(list), male, birth, date, model.MeridianFactor, r);
  // White RGB32 canvas with an 8-point copy of the application font: the pixel comparison only
  // holds if the command paints with the same settings.
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font = QGuiApplication::font();
  font.setPointSizeF(8);
  p.setFont(font);
  // The empty QImage means no background picture is given.
  PaintChartScene(p, MakeChart(kind, ChartData{r, model, male, 1, QImage()}, size));
  return img;
}

} // namespace

class TestChartCli : public QObject {
  Q_OBJECT
private slots:
  void paintsEachKindAsTheWindowDoes();
  void ordersAndFactors();
  void storedMeasurement();
  void badInput_data();
  void badInput();
};

void TestChartCli::paintsEachKindAsTheWindowDoes() {
  QTemporaryDir dir;
  const MeridianModel model;
  const struct {
    const char *name;
    ChartKind kind;
  } kinds[] = {{"bar", ChartKind::MeridianBars},
               {"slope", ChartKind::MeridianSlope},
               {"balance", ChartKind::EnergyBalance},
               {"eci", ChartKind::Composition},
               {"elements", ChartKind::FiveElements}};
  // Day numbers matching the --birth and --date strings passed below.
  const double birth = ToDayNumber(QDate(1990, 5, 1)), date = ToDayNumber(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
  for (const auto &k : kinds) {
    const QString png = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(k.name)));
    // --data-dir points at the empty temporary folder, so the command finds no data files there.
    const Run r = chart({"--kind", k.name, "--values", kCaseA, "--sex", "F", "--birth", "1990-05-01", "--date",
                         "2026-03-14 09:30:00", "--data-dir", dir.path(), "--png", png});
    QVERIFY2(r.status == 0, r.err.constData());
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(json.value(QStringLiteral("kind")).toString(), QLatin1String(k.name));
    QCOMPARE(json.value(QStringLiteral("title")).toString(), ChartTitle(k.kind));
    // Without --size the chart is 965×554.
    QCOMPARE(json.value(QStringLiteral("width")).toInt(), 965);
    const QImage written(png);
    QCOMPARE(written.size(), QSize(965, 554));
    // The loaded PNG is converted to RGB32 because its stored format may differ; the comparison is
    // exact pixel equality.
    QVERIFY2(written.convertToFormat(QImage::Format_RGB32) ==
                 expected(k.kind, kCaseA, false, birth, date, model, QSize(965, 554)),
             k.name);
    if (k.kind == ChartKind::EnergyBalance) {
      // No picture in this data folder: drawn without it, and said so.
      QCOMPARE(json.value(QStringLiteral("background")).toBool(true), false);
      QVERIFY(r.err.contains("sobkmg.msi"));
    }
  }
  // Another size.
  const QString png = dir.filePath(QStringLiteral("big.png"));
  const Run r = chart({"--kind", "elements", "--values", kCaseA, "--sex", "M", "--size", "1000x700", "--data-dir",
                       dir.path(), "--png", png});
  QCOMPARE(r.status, 0);
  QCOMPARE(QImage(png).size(), QSize(1000, 700));
}

void TestChartCli::ordersAndFactors() {
  QTemporaryDir dir;
  MeridianModel model;
  // Index 0 is unused; slots 1..12 get 12, 11, …, 1, matching the --order list passed to the
  // command.
  std::array<int, 13> custom{};
  MeridianArray ones{};
  for (int i = 1; i <= 12; ++i)
    custom[std::size_t(i)] = 13 - i, ones[std::size_t(i)] = 1.0;
  // Applies to the in-process model the order and factor settings that the command should derive
  // from --order and --factors ones.
  ApplyOrderAndFactorModes(model, 2, custom, 1, ones);
  const QString png = dir.filePath(QStringLiteral("order.png"));
  const Run r = chart({"--kind", "bar", "--values", kCaseA, "--sex", "M", "--order", "12,11,10,9,8,7,6,5,4,3,2,1",
                       "--factors", "ones", "--data-dir", dir.path(), "--png", png});
  QVERIFY2(r.status == 0, r.err.constData());
  // Without --birth and --date, the expected chart uses 0 for both day numbers.
  QVERIFY(QImage(png).convertToFormat(QImage::Format_RGB32) ==
          expected(ChartKind::MeridianBars, kCaseA, true, 0, 0, model, QSize(965, 554)));
  // Order mode 1 differs from table order.
  const QString one = dir.filePath(QStringLiteral("one.png")), zero = dir.filePath(QStringLiteral("zero.png"));
  // A single number for --order selects an order mode, and mode 1 must paint differently from the
  // default.
  QCOMPARE(chart({"--kind", "slope", "--values", kCaseA, "--sex", "M", "--order", "1", "--data-dir", dir.path(),
                  "--png", one})
               .status,
           0);
  QCOMPARE(chart({"--kind", "slope", "--values", kCaseA, "--sex", "M", "--data-dir", dir.path(), "--png", zero})
               .status,
           0);
  QVERIFY(QImage(one) != QImage(zero));
}

void TestChartCli::storedMeasurement() {
  QTemporaryDir dir;
  // A fresh working database created in the data folder, so the command can look up measurements
  // there.
  const QString path = dir.filePath(QLatin1String(DbFile::Working));
  QString error;
  QVERIFY2(CreateDatabaseFile(path, DatabaseKind::Working, &error), qPrintable(error));
  qint64 complete = 0, unfinished = 0;
  {
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadWrite, QStringLiteral("chart-test"), &error);
    QVERIFY2(db.isOpen(), qPrintable(error));
    SubjectRecord s;
    // Key and name include an apostrophe and non-Latin text.
    s.CustNo = QStringLiteral("O'Brien-1");
    s.Name = QStringLiteral("张三");
    s.Sex = false;
    s.DBirth = ToDayNumber(QDate(1980, 2, 2));
    QVERIFY2(InsertSubject(db, s, &error), qPrintable(error));
    MeasurementRecord m;
    m.CustNo = s.CustNo;
    m.SoDate = ToDayNumber(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
    m.SO = values(kCaseA);
    complete = AppendMeasurement(db, m, &error);
    // A second copy with one slot zeroed; the command must refuse it as unfinished.
    m.SO[17] = 0;
    unfinished = AppendMeasurement(db, m, &error);
    QVERIFY(complete > 0 && unfinished > 0);
  }
  CloseDatabaseConnection(QStringLiteral("chart-test"));

  const QString png = dir.filePath(QStringLiteral("stored.png"));
  // No --values, --sex or --birth: the measurement, the female sex and the birth date must all
  // come from the stored records, which is why the expected chart passes male=false and the
  // subject's dates.
  const Run r = chart({"--kind", "balance", "--mkey", QString::number(complete), "--factors", "builtin",
                       "--data-dir", dir.path(), "--png", png});
  QVERIFY2(r.status == 0, r.err.constData());
  const MeridianModel model;
  QVERIFY(QImage(png).convertToFormat(QImage::Format_RGB32) ==
          expected(ChartKind::EnergyBalance, kCaseA, false, ToDayNumber(QDate(1980, 2, 2)),
                   ToDayNumber(QDateTime(QDate(2026, 1, 5), QTime(10, 0))), model, QSize(965, 554)));

  // Both the unfinished key and a key that does not exist must exit 2 with empty stdout and some
  // error text.
  for (const QString &mkey : {QString::number(unfinished), QStringLiteral("99999")}) {
    const Run bad = chart({"--kind", "bar", "--mkey", mkey, "--data-dir", dir.path(), "--png", png});
    QCOMPARE(bad.status, 2);
    QVERIFY(bad.out.isEmpty());
    QVERIFY(!bad.err.isEmpty());
  }
  // The unfinished record must be reported with that word specifically.
  QVERIFY(chart({"--kind", "bar", "--mkey", QString::number(unfinished), "--data-dir", dir.path(), "--png", png})
              .err.contains("unfinished"));
}

void TestChartCli::badInput_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("message");
  const QString v = QLatin1String(kCaseA);
  QTest::newRow("no kind") << QStringList{"--values", v, "--sex", "M", "--png", "x.png"} << "--kind";
  QTest::newRow("unknown kind") << QStringList{"--kind", "pie", "--values", v, "--sex", "M", "--png", "x.png"}
                                << "pie";
  QTest::newRow("23 values") << QStringList{"--kind", "bar", "--values", v.section(u',', 0, 22), "--sex", "M",
                                            "--png", "x.png"}
                             << "expected 24 values";
  QTest::newRow("not a number") << QStringList{"--kind", "bar", "--values", v.section(u',', 0, 22) + ",abc", "--sex",
                                               "M", "--png", "x.png"}
                                << "'abc' is not a number";
  QTest::newRow("body energy 0")
      << QStringList{"--kind", "bar", "--values", QStringList(24, QStringLiteral("0")).join(u','), "--sex", "M",
                     "--png", "x.png"}
      << "cannot be analysed";
  // Zeroing the first three values must make the composition chart refuse the measurement.
  QTest::newRow("a group mean 0")
      << QStringList{"--kind", "eci", "--values", "0,0,0," + v.section(u',', 3), "--sex", "M", "--png", "x.png"}
      << "cannot be analysed";
  QTest::newRow("no sex") << QStringList{"--kind", "bar", "--values", v, "--png", "x.png"} << "--sex";
  // A repeated 1 means the order is not a permutation of 1..12.
  QTest::newRow("bad order") << QStringList{"--kind", "bar", "--values", v, "--sex", "M", "--order",
                                            "1,1,2,3,4,5,6,7,8,9,10,11", "--png", "x.png"}
                             << "permutation";
  QTest::newRow("bad size") << QStringList{"--kind", "bar", "--values", v, "--sex", "M", "--size", "big", "--png",
                                           "x.png"}
                            << "WIDTHxHEIGHT";
  // --values and --mkey cannot be combined.
  QTest::newRow("values and mkey") << QStringList{"--kind", "bar", "--values", v, "--mkey", "3", "--png", "x.png"}
                                   << "--mkey";
  QTest::newRow("no png") << QStringList{"--kind", "bar", "--values", v, "--sex", "M"} << "--png";
}

void TestChartCli::badInput() {
  QFETCH(QStringList, args);
  QFETCH(QString, message);
  QTemporaryDir dir;
  // The placeholder "x.png" is replaced with a path in this row's temporary folder, so the check
  // below can confirm that no file was written.
  for (int i = 0; i < args.size(); ++i)
    if (args[i] == u"x.png")
      args[i] = dir.filePath(QStringLiteral("x.png"));
  const Run r = chart(args + QStringList{"--data-dir", dir.path()});
  QCOMPARE(r.status, 2);
  QVERIFY(r.out.isEmpty());
  QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.png"))));

  // After each failure, --help must still exit 0 and print its usage text on stdout.
  const Run help = chart({"--help"});
  QCOMPARE(help.status, 0);
  QVERIFY(help.out.startsWith("usage: sova-cli chart"));
}

// A full application object is needed because the expected charts use QGuiApplication::font and
// paint text.
QTEST_MAIN(TestChartCli)
#include "test_chart_cli.moc"
