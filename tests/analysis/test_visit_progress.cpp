// A subject's progress across visits: the visits in date order, the time
// axis spaced by real time, the bands, the charts with one, undated and 300
// visits, and sova-cli history with its CSV, JSON, PNG and PDF.
#include "analysis/Analysis.h"
#include "analysis/VisitProgress.h"
#include "base/DayNumber.h"
#include "base/MeridianModel.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

SlotArray rising(double level) {
  SlotArray v{};
  for (int k = 1; k <= 24; ++k)
    v[std::size_t(k)] = level + (k % 5) * 1.5 - 3;
  return v;
}

MeasurementRecord visit(qint64 key, double day, double level) {
  MeasurementRecord m;
  m.MKEY = key;
  m.SoDate = day;
  m.SO = rising(level);
  return m;
}

Subject subject(bool male = true) {
  Subject s;
  s.CustNo = QStringLiteral("O'Brien-1");
  s.Name = QStringLiteral("王小明");
  s.MaleSubject = male;
  s.BirthDate = ToDayNumber(QDate(1980, 6, 1));
  return s;
}

// A function, not a global: the day numbers' epoch is itself a static of another unit.
double day0() { return ToDayNumber(QDate(2026, 1, 5)); }

struct Run {
  int status = -1;
  QByteArray out, err;
};

Run history(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), QStringList{QStringLiteral("history")} + args);
  if (!p.waitForStarted())
    return {};
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// The visit markers in a chart box: circles, or small squares where they crowd.
QList<QPointF> pointsIn(const ChartScene &sc, const QRect &box) {
  QList<QPointF> out;
  for (const ChartItem &i : sc.items)
    if ((i.kind == ChartItem::Ellipse || (i.kind == ChartItem::Rect && i.box.width() == 5 && i.box.height() == 5)) &&
        box.contains(i.box.center()))
      out << QPointF(i.box.center());
  return out;
}

} // namespace

class TestVisitProgress : public QObject {
  Q_OBJECT
private slots:
  void visitsInDateOrder();
  void timeAxisFollowsRealTime();
  void bandsAreTheGradeZeroValues();
  void chartsWithOneUndatedAndManyVisits();
  void visitAtAPointOfThePage();
  void historyCommand();
};

void TestVisitProgress::visitsInDateOrder() {
  MeasurementRecord undated = visit(5, 0, 40), unfinished = visit(6, day0() + 3, 40);
  unfinished.SO[9] = 0;
  const QList<MeasurementRecord> records{visit(1, day0() + 30, 45), undated, visit(2, day0(), 40), unfinished};
  const SubjectProgress p = MakeSubjectProgress(subject(), records, kBuiltinMeridianFactor);
  QCOMPARE(p.visits.size(), 4);
  QCOMPARE(p.visits[0].MKEY, 2);
  QCOMPARE(p.visits[1].MKEY, 6);
  QCOMPARE(p.visits[2].MKEY, 1);
  QCOMPARE(p.visits[3].MKEY, 5); // listed, without a date, last
  QCOMPARE(p.undatedCount(), 1);
  QCOMPARE(p.unfinishedCount(), 1);
  QVERIFY(!p.visits[1].analysed);
  // Each visit analysed as the analysis window does.
  AnalysisResult r;
  ComputeAnalysis(rising(45), true, subject().BirthDate, day0() + 30, kBuiltinMeridianFactor, r);
  QCOMPARE(p.visits[2].result.OverallBalance, r.OverallBalance);
  QCOMPARE(p.visits[2].result.BodyEnergy, r.BodyEnergy);
}

void TestVisitProgress::timeAxisFollowsRealTime() {
  // Visits on days 0, 1 and 10: the second lies a tenth of the way along.
  const SubjectProgress p = MakeSubjectProgress(
      subject(), {visit(1, day0(), 40), visit(2, day0() + 1, 41), visit(3, day0() + 10, 42), visit(4, 0, 50)},
      kBuiltinMeridianFactor);
  const ProgressTimeAxis a = MakeProgressTimeAxis(p, 100, 1000);
  QCOMPARE(a.first, day0());
  QCOMPARE(a.last, day0() + 10);
  QCOMPARE(a.x(day0()), 100.0);
  QCOMPARE(a.x(day0() + 1), 200.0);
  QCOMPARE(a.x(day0() + 10), 1100.0);
  const QVector<double> ticks = a.ticks();
  QVERIFY(ticks.size() >= 2 && ticks.size() <= 11);
  for (double t : ticks)
    QVERIFY(t >= a.first - 1e-9 && t <= a.last + 1e-9);
  // A year of visits is ticked in months, not days.
  const ProgressTimeAxis year{day0(), day0() + 365, 0, 1000};
  QVERIFY(year.ticks().size() <= 8);
  // One date alone stands in the middle.
  const ProgressTimeAxis one{day0(), day0(), 100, 1000};
  QCOMPARE(one.x(day0()), 600.0);

  // The scene places the points where the axis says.
  const QSize size(1200, 800);
  const ChartScene sc = MakeProgressScene(p, MeridianModel(), size);
  const ProgressLayout l = MakeProgressLayout(size);
  const QList<QPointF> energy = pointsIn(sc, l.energy);
  QCOMPARE(energy.size(), 3); // the undated visit is not drawn
  const ProgressTimeAxis drawn = MakeProgressTimeAxis(p, l.energy.left() + 8, l.energy.width() - 16);
  QCOMPARE(energy[1].x(), double(ChartRound(drawn.x(day0() + 1))));
  QVERIFY(energy[0].y() > energy[2].y()); // higher energy is drawn higher
}

void TestVisitProgress::bandsAreTheGradeZeroValues() {
  for (bool male : {true, false})
    for (int index = kIndexBodyEnergy; index <= kIndexYinYang; ++index) {
      const ValueBand b = IndexNormalBand(index, male);
      QCOMPARE(IndexGradeOf(index, b.low, male), 0);
      QVERIFY(IndexGradeOf(index, b.low - 0.005, male) < 0);
      QCOMPARE(IndexGradeOf(index, b.high, male), 1);
      QCOMPARE(IndexGradeOf(index, b.high - 0.005, male), 0);
    }
  const ValueBand h = IndexNormalBand(kIndexHighLow, true);
  QCOMPARE(IndexGradeOf(kIndexHighLow, h.high, true), 0);
  QCOMPARE(IndexGradeOf(kIndexHighLow, h.high + 0.005, true), 1);
  QCOMPARE(IndexNormalBand(kIndexBodyEnergy, false).high, 62.0);
}

void TestVisitProgress::chartsWithOneUndatedAndManyVisits() {
  const MeridianModel model;
  const QSize size(1200, 800);
  const ProgressLayout l = MakeProgressLayout(size);
  // One visit: one point in the middle of each chart, one grid column.
  const SubjectProgress one = MakeSubjectProgress(subject(), {visit(1, day0(), 40)}, kBuiltinMeridianFactor);
  const ChartScene sc1 = MakeProgressScene(one, model, size);
  const QList<QPointF> e1 = pointsIn(sc1, l.energy);
  QCOMPARE(e1.size(), 1);
  QCOMPARE(e1[0].x(), double(ChartRound(l.energy.left() + 8 + (l.energy.width() - 16) / 2.0)));
  // Only an undated visit: nothing drawn, the header says so, the grid lists it.
  const SubjectProgress undated = MakeSubjectProgress(subject(), {visit(1, 0, 40)}, kBuiltinMeridianFactor);
  const ChartScene sc2 = MakeProgressScene(undated, model, size);
  QVERIFY(pointsIn(sc2, l.energy).isEmpty());
  bool told = false;
  for (const ChartItem &i : sc2.items)
    told = told || (i.kind == ChartItem::Text && i.text.contains(QStringLiteral("1 次没有日期,未画入图中")));
  QVERIFY(told);
  int cells = 0;
  for (const ChartItem &i : sc2.items)
    cells += i.kind == ChartItem::Rect && l.grid.contains(i.box.center());
  QCOMPARE(cells, 12);
  // 300 visits: every one drawn, 300 grid columns, the grade colours.
  QList<MeasurementRecord> many;
  for (int i = 0; i < 300; ++i)
    many << visit(i + 1, day0() + i * 2.5, 20 + (i % 60));
  const SubjectProgress p = MakeSubjectProgress(subject(false), many, kBuiltinMeridianFactor);
  const ChartScene sc3 = MakeProgressScene(p, model, size);
  QCOMPARE(pointsIn(sc3, l.energy).size(), 300);
  int gridCells = 0;
  for (const ChartItem &i : sc3.items)
    gridCells += i.kind == ChartItem::Rect && l.grid.contains(i.box.center());
  QCOMPARE(gridCells, 300 * 12);
  // The energy points are coloured by the body energy grade.
  for (const ChartItem &i : sc3.items)
    if (i.kind == ChartItem::Rect && i.box.width() == 5 && l.energy.contains(i.box.center())) {
      QVERIFY(i.fill == model.GradeColourNormal || i.fill == model.GradeColourMild ||
              i.fill == model.GradeColourStrong);
    }
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  PaintChartScene(painter, sc3);
}

// What a click finds: the drawn visit nearest in x over the charts, the
// visit of a grid column, nothing elsewhere; without header and grid the
// charts fill the area.
void TestVisitProgress::visitAtAPointOfThePage() {
  const SubjectProgress p = MakeSubjectProgress(
      subject(), {visit(1, day0(), 40), visit(2, day0() + 1, 41), visit(3, day0() + 10, 42), visit(4, 0, 50)},
      kBuiltinMeridianFactor);
  const QSize size(1200, 800);
  for (bool page : {true, false}) {
    ProgressSceneOptions o;
    o.withHeader = o.withGrid = page;
    const ProgressLayout l = MakeProgressLayout(size, o);
    const ProgressTimeAxis a = MakeProgressTimeAxis(p, l.energy.left() + 8, l.energy.width() - 16);
    const int y = l.ratios.center().y();
    QCOMPARE(ProgressVisitAt(p, size, QPoint(ChartRound(a.x(day0() + 1)) - 3, y), o), 1);
    QCOMPARE(ProgressVisitAt(p, size, QPoint(ChartRound(a.x(day0() + 10)), l.eci.bottom() + 10), o), 2);
    QCOMPARE(ProgressVisitAt(p, size, QPoint(ChartRound(a.x(day0() + 5)), y), o), -1);
    QCOMPARE(ProgressVisitAt(p, size, QPoint(ChartRound(a.x(day0())), l.energy.top() - 5), o), -1);
    if (page) {
      // The grid's columns, the undated visit's too.
      const double cw = l.grid.width() / 4.0;
      QCOMPARE(ProgressVisitAt(p, size, QPoint(l.grid.left() + int(cw * 3.5), l.grid.center().y()), o), 3);
      QCOMPARE(ProgressVisitAt(p, size, QPoint(l.grid.left() + 2, l.grid.bottom()), o), 0);
    } else {
      QVERIFY(l.grid.isNull() && l.header.isNull());
      QVERIFY(l.eci.bottom() > size.height() - 50);
      QCOMPARE(ProgressVisitAt(p, size, QPoint(l.energy.center().x(), size.height() - 2), o), -1);
    }
  }
}

void TestVisitProgress::historyCommand() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QLatin1String(DbFile::Working));
  QString error;
  QVERIFY2(CreateDatabaseFile(path, DatabaseKind::Working, &error), qPrintable(error));
  {
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadWrite, QStringLiteral("history-test"), &error);
    QVERIFY2(db.isOpen(), qPrintable(error));
    SubjectRecord s = SubjectRecord::fromSubject(subject());
    QVERIFY2(InsertSubject(db, s, &error), qPrintable(error));
    // Twelve visits over a season, the energy rising; one without a date.
    for (int i = 0; i < 12; ++i) {
      MeasurementRecord m = visit(0, day0() + i * 9 + (i % 3) * 2 + 0.4, 22 + i * 3.5);
      m.CustNo = s.CustNo;
      m.SoVota = i == 5;
      QVERIFY(AppendMeasurement(db, m, &error) > 0);
    }
    MeasurementRecord m = visit(0, 0, 30);
    m.CustNo = s.CustNo;
    QVERIFY(AppendMeasurement(db, m, &error) > 0);
  }
  CloseDatabaseConnection(QStringLiteral("history-test"));
  const QStringList base{"--custno", "O'Brien-1", "--data-dir", dir.path()};

  // CSV: a BOM, a header row, one row a visit with every field.
  const QString csv = dir.filePath(QStringLiteral("h.csv"));
  Run r = history(base + QStringList{"--csv", csv});
  QVERIFY2(r.status == 0, r.err.constData());
  QFile f(csv);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 14);
  const int fields = int(lines[0].split(u',').size());
  QCOMPARE(fields, 5 + 24 + 5 + 5 + 2 + 12);
  for (const QString &line : lines)
    QCOMPARE(int(line.split(u',').size()), fields);
  QVERIFY(lines[0].startsWith(QStringLiteral("编号,姓名,MKEY,日期,测量方式,So1")));
  QVERIFY(lines[1].startsWith(QStringLiteral("O'Brien-1,王小明,")));
  QVERIFY(lines[6].contains(QStringLiteral("高电位")));
  QCOMPARE(lines[13].split(u',').at(3), QString()); // the undated visit, last

  // JSON: one object with the list.
  const QString json = dir.filePath(QStringLiteral("h.json"));
  QCOMPARE(history(base + QStringList{"--json", json}).status, 0);
  QFile jf(json);
  QVERIFY(jf.open(QIODevice::ReadOnly));
  const QJsonObject root = QJsonDocument::fromJson(jf.readAll()).object();
  QCOMPARE(root.value(QStringLiteral("CustNo")).toString(), QStringLiteral("O'Brien-1"));
  const QJsonArray visits = root.value(QStringLiteral("visits")).toArray();
  QCOMPARE(visits.size(), 13);
  QCOMPARE(root.value(QStringLiteral("undated")).toInt(), 1);
  QVERIFY(visits[11].toObject().value(QStringLiteral("BodyEnergy")).toDouble() >
          visits[0].toObject().value(QStringLiteral("BodyEnergy")).toDouble());
  QCOMPARE(visits[0].toObject().value(QStringLiteral("values")).toArray().size(), 24);
  QCOMPARE(visits[0].toObject().value(QStringLiteral("MeridianGrade")).toObject().size(), 12);

  // The charts as PNG and PDF.
  const QString png = dir.filePath(QStringLiteral("h.png")), pdf = dir.filePath(QStringLiteral("h.pdf"));
  QCOMPARE(history(base + QStringList{"--png", png, "--size", "1000x700"}).status, 0);
  QCOMPARE(QImage(png).size(), QSize(1000, 700));
  QCOMPARE(history(base + QStringList{"--pdf", pdf}).status, 0);
  QFile pf(pdf);
  QVERIFY(pf.open(QIODevice::ReadOnly) && pf.read(5) == "%PDF-");
  if (const QString shots = qEnvironmentVariable("SOVA_SHOT_DIR"); !shots.isEmpty()) {
    history(base + QStringList{"--png", shots + QStringLiteral("/history.png")});
    history(base + QStringList{"--pdf", shots + QStringLiteral("/history.pdf")});
    QFile::copy(csv, shots + QStringLiteral("/history.csv"));
  }

  // A subject number that does not exist, and bad options.
  for (const QStringList &bad : {QStringList{"--custno", "NOBODY", "--data-dir", dir.path(), "--csv", csv},
                                 QStringList{"--custno", "O'Brien-1", "--data-dir", dir.path()},
                                 QStringList{"--data-dir", dir.path(), "--csv", csv},
                                 QStringList{"--custno", "O'Brien-1", "--data-dir", dir.path(), "--csv", csv, "--size",
                                             "100x100"}}) {
    const Run b = history(bad);
    QCOMPARE(b.status, 2);
    QVERIFY(b.out.isEmpty());
    QVERIFY(!b.err.isEmpty());
  }
  QVERIFY(QString::fromUtf8(history({"--custno", "NOBODY", "--data-dir", dir.path(), "--csv", csv}).err)
              .contains(QStringLiteral("NOBODY")));
}

QTEST_MAIN(TestVisitProgress)
#include "test_visit_progress.moc"
