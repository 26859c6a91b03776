// The chart page of the analysis window: group and tool buttons, the shared
// chart choice, the low energy warning, the title and the paint area.
#include "analysis/Analysis.h"
#include "analysis/ui/AnalysisChartPage.h"
#include "base/Clock.h"
#include "base/Context.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Case A values for points 1 to 24, which the fixture copies into slots 1 to 24.
const double kCaseA[24] = {42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                           35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};

// Builds a shown chart page over a context with a virtual clock and an empty temporary data
// folder, with case A already analysed into the context. Members are built in declaration order,
// so the clock and the context exist before the page that refers to them.
struct Fixture {
  QTemporaryDir dir;
  VirtualClock clock;
  Context ctx{&clock};
  AnalysisChartPage page{ctx};

  Fixture() {
    // The folder is fresh and empty, so the page finds no picture in it.
    ctx.dataFolder = dir.path() + u'/';
    SlotArray v{};
    for (int k = 1; k <= 24; ++k)
      v[std::size_t(k)] = kCaseA[k - 1];
    // Uses the model's meridian factors at age 35 and fills the result the page draws from.
    ComputeAnalysisAtAge(v, true, 35.0, ctx.model.MeridianFactor, ctx.AnalysisResult);
    page.resize(1000, 640);
    // Showing the page gives isVisible a meaning for the buttons and the warning.
    page.show();
  }
  // Widgets are looked up by object name; a name that matches nothing gives null.
  template <class T> T *child(const char *name) { return page.findChild<T *>(QString::fromLatin1(name)); }
  QToolButton *tool(int n) { return child<QToolButton>(qPrintable(QStringLiteral("ToolButton%1").arg(n))); }
  QPushButton *group(int n) { return child<QPushButton>(qPrintable(QStringLiteral("RzBitBtn%1").arg(n))); }
  QString title() { return child<QLabel>("StaticText92")->text(); }
};

} // namespace

class TestAnalysisChartPage : public QObject {
  Q_OBJECT
private slots:
  void buttonsChooseAndRememberTheChart();
  void lowEnergyWarningAboveEveryChart();
  void paintAreaDrawsAtItsSizeAndSaysOnceThatThePictureIsMissing();
};

void TestAnalysisChartPage::buttonsChooseAndRememberTheChart() {
  Fixture f;
  QSignalSpy hides(&f.page, &AnalysisChartPage::chartButtonClicked);
  QSignalSpy status(&f.page, &AnalysisChartPage::statusTextChanged);
  // Every chart button hides the history grid before it changes anything.
  int choiceAtHide = -1;
  // Records the sub-chart choice at the moment of the signal, which shows that the signal comes
  // before the choice changes.
  connect(&f.page, &AnalysisChartPage::chartButtonClicked, &f.page, [&] { choiceAtHide = f.ctx.ChartChoice[1]; });

  // A fresh context opens on group button 2 with the energy balance chart, and only tool buttons 4
  // and 5 are shown.
  f.page.DrawSelectedChart();
  QCOMPARE(f.page.shownChart(), ChartKind::EnergyBalance);
  QCOMPARE(f.title(), QStringLiteral("能量平衡分析图"));
  QVERIFY(f.group(2)->isChecked() && !f.group(3)->isChecked() && !f.group(6)->isChecked());
  QVERIFY(f.tool(4)->isVisible() && f.tool(4)->isChecked());
  QVERIFY(f.tool(5)->isVisible() && !f.tool(5)->isChecked());
  QVERIFY(!f.tool(6)->isVisible() && !f.tool(7)->isVisible());
  QCOMPARE(f.tool(5)->toolTip(), QStringLiteral("能量组成分析图 - E.C.I."));
  QVERIFY(f.page.statusText().startsWith(QStringLiteral("五大辨证系数的平衡状态分析")));

  f.tool(5)->click();
  QCOMPARE(hides.count(), 1);
  // choiceAtHide is still 1 while ChartChoice becomes 2 afterwards, so the hide signal comes
  // before the change.
  QCOMPARE(choiceAtHide, 1);
  QCOMPARE(f.ctx.ChartChoice[1], 2);
  QCOMPARE(f.page.shownChart(), ChartKind::Composition);
  QCOMPARE(f.title(), QStringLiteral("能量组成分析图 - E.C.I."));
  QCOMPARE(f.page.statusText(), QStringLiteral("身体能量评分系统"));
  QVERIFY(f.tool(5)->isChecked() && !f.tool(4)->isChecked());

  f.group(3)->click();
  // Group button n sets ChartGroup to n − 1, here 2.
  QCOMPARE(f.ctx.ChartGroup, 2);
  QCOMPARE(f.page.shownChart(), ChartKind::MeridianBars);
  QCOMPARE(f.tool(4)->toolTip(), QStringLiteral("经络虚实分析图-长条"));
  f.tool(5)->click();
  QCOMPARE(f.page.shownChart(), ChartKind::MeridianSlope);
  QCOMPARE(f.page.statusText(), QStringLiteral("【平均体能】为基准中线的数据,每一受测者均不相同"));

  f.group(6)->click();
  QCOMPARE(f.ctx.ChartGroup, 5);
  // Group 5 shows the five-element charts without sub-chart tool buttons, starting at element
  // column 1.
  QCOMPARE(f.page.shownChart(), ChartKind::FiveElements);
  QCOMPARE(f.page.elementColumn(), 1);
  QVERIFY(!f.tool(4)->isVisible() && !f.tool(5)->isVisible());
  QVERIFY(f.group(6)->isChecked() && !f.group(3)->isChecked());
  QCOMPARE(f.title(), QStringLiteral("五行分析图 - 整合"));

  // Back to the meridian charts: the sub-chart last chosen there.
  f.group(3)->click();
  QCOMPARE(f.page.shownChart(), ChartKind::MeridianSlope);
  QVERIFY(f.tool(5)->isChecked());
  // Five clicks so far, on tool 5, group 3, tool 5, group 6 and group 3, each of which signalled
  // once.
  QCOMPARE(hides.count(), 5);

  // A window that takes another measurement resets the choice; the next
  // drawing opens on the energy balance chart.
  f.ctx.ResetAnalysisView();
  f.page.DrawSelectedChart();
  QCOMPARE(f.page.shownChart(), ChartKind::EnergyBalance);
  QVERIFY(f.group(2)->isChecked());
  QCOMPARE(hides.count(), 5); // drawing for the window hides nothing
  QVERIFY(status.count() >= 5);
}

void TestAnalysisChartPage::lowEnergyWarningAboveEveryChart() {
  Fixture f;
  f.page.DrawSelectedChart();
  QVERIFY(!f.child<QWidget>("ALed2")->isVisible());
  QVERIFY(!f.child<QLabel>("RzLabel2")->isVisible());

  f.ctx.AnalysisResult.LowEnergy = true;
  // The warning shows above the charts of groups 1, 2 and 5 alike.
  for (int group : {1, 2, 5}) {
    f.ctx.ChartGroup = group;
    f.page.DrawSelectedChart();
    QVERIFY(f.child<QWidget>("ALed2")->isVisible());
    QLabel *label = f.child<QLabel>("RzLabel2");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("平均能量过低"));
  }
  // The warning blinks on the clock.
  QLabel *label = f.child<QLabel>("RzLabel2");
  const QColor before = label->palette().color(QPalette::WindowText);
  // After 600 ms of virtual time the colour has changed, and after 1100 ms in all it is back.
  f.clock.advance(600);
  QVERIFY(label->palette().color(QPalette::WindowText) != before);
  f.clock.advance(500);
  QCOMPARE(label->palette().color(QPalette::WindowText), before);

  f.ctx.AnalysisResult.LowEnergy = false;
  f.page.DrawSelectedChart();
  QVERIFY(!label->isVisible());
  QVERIFY(!f.child<QWidget>("ALed2")->isVisible());
}

void TestAnalysisChartPage::paintAreaDrawsAtItsSizeAndSaysOnceThatThePictureIsMissing() {
  Fixture f;
  QSignalSpy status(&f.page, &AnalysisChartPage::statusTextChanged);
  QSignalSpy clicks(&f.page, &AnalysisChartPage::paintAreaClicked);
  f.page.DrawSelectedChart();
  QWidget *area = f.child<QWidget>("PaintBox1");
  QVERIFY(area);
  // Each paint draws anew at the present size, including after a resize.
  for (QSize size : {QSize(965, 554), QSize(700, 420), QSize(1200, 700)}) {
    f.page.resize(size + QSize(20, 80));
    // The one-millisecond wait lets the resize and layout run before the area is grabbed.
    QTest::qWait(1);
    const QImage img = area->grab().toImage();
    QCOMPARE(img.size(), area->size());
    int ink = 0;
    // Samples every fourth pixel in each direction and counts those that are not white; more than
    // 100 shows that the chart was drawn.
    for (int y = 0; y < img.height(); y += 4)
      for (int x = 0; x < img.width(); x += 4)
        ink += QColor(img.pixel(x, y)) != QColor(Qt::white);
    QVERIFY(ink > 100);
    const ChartScene sc = f.page.currentScene();
    QCOMPARE(sc.title, QStringLiteral("能量平衡分析图"));
  }
  // No picture in the data folder: said once in the status line, not on every repaint.
  QCOMPARE(f.page.statusText().count(QStringLiteral("sobkmg.msi")), 1);
  int told = 0;
  for (const QList<QVariant> &s : status)
    told += s.at(0).toString().contains(QStringLiteral("sobkmg.msi"));
  QVERIFY(told >= 1);
  const int before = int(status.count());
  area->repaint();
  area->repaint();
  // Two more repaints add no status message.
  QCOMPARE(status.count(), before);

  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(30, 30));
  // A click inside the paint area emits paintAreaClicked once.
  QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(TestAnalysisChartPage)
#include "test_analysis_chart_page.moc"
