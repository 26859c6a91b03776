// The analysis charts: geometry of each chart read from its scene, the chart
// selection of the chart page, the background picture, and painting.
#include "analysis/Analysis.h"
#include "analysis/ChartSelection.h"
#include "analysis/CompositionChart.h"
#include "analysis/EnergyBalanceChart.h"
#include "analysis/FiveElementChart.h"
#include "analysis/MeridianCharts.h"
#include "base/MeridianModel.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// The 24 readings of case A, in measuring order; caseA stores reading k−1 into slot k.
const double kCaseA[24] = {42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                           35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};
// The default drawing area. At this size the tests expect a bar chart frame with W = 915 and Y0 =
// 277, the base line at half the height.
const QSize kArea(965, 554);

// Slot 0 of the array stays zero and only slots 1 to 24 carry readings. The model supplies only
// its MeridianFactor here, so a test that passes an order-mode model gets results computed with
// that model's factors.
AnalysisResult caseA(const MeridianModel &model = MeridianModel()) {
  SlotArray v{};
  for (int k = 1; k <= 24; ++k)
    v[std::size_t(k)] = kCaseA[k - 1];
  AnalysisResult r;
  ComputeAnalysisAtAge(v, true, 35.0, model.MeridianFactor, r);
  return r;
}

MeridianModel orderMode(int mode) {
  MeridianModel m;
  std::array<int, 13> custom{};
  MeridianArray factors{};
  for (int i = 1; i <= 12; ++i)
    custom[std::size_t(i)] = i, factors[std::size_t(i)] = 1.0;
  ApplyOrderAndFactorModes(m, mode, custom, 0, factors);
  return m;
}

// Keeps the scene's drawing order, so an index into the result is a position in paint order.
QList<ChartItem> itemsOf(const ChartScene &sc, ChartItem::Kind kind) {
  QList<ChartItem> out;
  for (const ChartItem &i : sc.items)
    if (i.kind == kind)
      out << i;
  return out;
}

// Returns the nth match, counted from 0. The post-decrement runs only for items that already match
// kind and text, because && stops early, so nth = 1 skips exactly one matching text. The pointer
// points into sc.items and lives only as long as the scene.
const ChartItem *findText(const ChartScene &sc, const QString &text, int nth = 0) {
  for (const ChartItem &i : sc.items)
    if (i.kind == ChartItem::Text && i.text == text && nth-- == 0)
      return &i;
  return nullptr;
}

// Outline-only rectangles carry an invalid fill colour and are left out. Order is kept, so callers
// can pick legend boxes from the end of the list.
QList<ChartItem> filledRects(const ChartScene &sc) {
  QList<ChartItem> out;
  for (const ChartItem &i : sc.items)
    if (i.kind == ChartItem::Rect && i.fill.isValid())
      out << i;
  return out;
}

// The bar of bar cell k (1..24) in a bar chart: the k-th rectangle that has the base line as an edge.
ChartItem barOf(const ChartScene &sc, const MeridianChartFrame &f, int k) {
  // A bar above the base line has its bottom on Y0, and one below has its top there, so either
  // edge may match. On a miss a default item comes back, and callers check its kind.
  for (const ChartItem &i : sc.items)
    if (i.kind == ChartItem::Rect && i.box.left() == BarLeftX(f, k) && i.box.right() == BarRightX(f, k) &&
        (i.box.top() == f.Y0 || i.box.bottom() == f.Y0))
      return i;
  return ChartItem();
}

// The canvas starts white, so any pixel the scene does not paint compares equal to Qt::white in
// the pixel tests.
QImage paint(const ChartScene &sc, QSize size = kArea) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  PaintChartScene(p, sc);
  return img;
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows for the case of
// the same name.
class TestCharts : public QObject {
  Q_OBJECT
private slots:
  void deviationY_data();
  void deviationY();
  void barChartOnCaseA();
  void groupLinesRoundTwiceAndSkipTheSixth();
  void sideArrows();
  void orderModeOneDrawsInMeasuringOrder();
  void slopeChart();
  void balanceChartMarkers_data();
  void balanceChartMarkers();
  void balanceChartBands();
  void compositionChart();
  void fiveElementChart();
  void chartSelection_data();
  void chartSelection();
  void backgroundPicture();
  void paintedSectorsLieWhereTheAnglesSay();
  void everyChartPaintsAtAnySize();
};

// With height 554 the base line is at 277 and the scale is Y0/E pixels per unit of deviation.
void TestCharts::deviationY_data() {
  QTest::addColumn<int>("height");
  QTest::addColumn<double>("energy");
  QTest::addColumn<double>("deviation");
  QTest::addColumn<int>("y");
  // E = 40: s = 277/40 = 6.925.
  QTest::newRow("zero on the base line") << 554 << 40.0 << 0.0 << 277;
  // 277 − 40·6.925 = 0 would reach the top edge, and the code raises it to 5.
  QTest::newRow("equal to E is raised to 5") << 554 << 40.0 << 40.0 << 5;
  // 277 − 270.075 = 6.925 rounds to 7.
  QTest::newRow("just below the top") << 554 << 40.0 << 39.0 << 7; // 277 - 270.075
  QTest::newRow("compensated 0 hangs to 2·Y0") << 554 << 40.0 << -40.0 << 554;
  // 555 gives the same Y0 of 277, so the lowest point is 2·Y0 = 554 and not the height.
  QTest::newRow("odd height: 2·Y0 stays") << 555 << 40.0 << -40.0 << 554;
  // 277 + 41·6.925 = 560.9 lies beyond H, so it is held at H − 5 = 549.
  QTest::newRow("beyond H becomes H - 5") << 554 << 40.0 << -41.0 << 549;
  // E = 69.25: s = 4 exactly, so halves are exact.
  QTest::newRow("276.5 goes to even 276") << 554 << 69.25 << 0.125 << 276;
  QTest::newRow("275.5 goes to even 276") << 554 << 69.25 << 0.375 << 276;
  // 277 + 0.5 = 277.5 goes to 278 while 276.5 goes to 276, so halves round to the even neighbour,
  // not always up.
  QTest::newRow("277.5 goes to even 278") << 554 << 69.25 << -0.125 << 278;
}

// The width is fixed at 965; only the height and the body energy shape the vertical scale.
void TestCharts::deviationY() {
  QFETCH(int, height);
  QFETCH(double, energy);
  QFETCH(double, deviation);
  QFETCH(int, y);
  const MeridianChartFrame f = MakeMeridianChartFrame(QSize(965, height), energy);
  QCOMPARE(DeviationY(f, deviation), y);
}

void TestCharts::barChartOnCaseA() {
  const MeridianModel model;
  const AnalysisResult r = caseA(model);
  const ChartScene sc = MakeMeridianBarChart(r, model, kArea);
  QCOMPARE(sc.title, QStringLiteral("经络虚实分析图-长条"));
  // The frame is rebuilt from the same area and body energy, so the expected positions come from
  // the same geometry the chart uses.
  const MeridianChartFrame f = MakeMeridianChartFrame(kArea, r.BodyEnergy);
  QCOMPARE(f.W, 915);
  QCOMPARE(f.Y0, 277);
  for (int k = 1; k <= 24; ++k) {
    // Bar 2i−1 is the left slot of pair i, bar 2i its right slot.
    const SlotPair &pair = model.OrderPairs[std::size_t((k + 1) / 2)];
    // Odd k takes the left slot of pair (k+1)/2 and even k the right one; for example k = 3 and k
    // = 4 are the two slots of pair 2.
    const int slot = k % 2 ? pair.left : pair.right;
    const ChartItem bar = barOf(sc, f, k);
    QVERIFY2(bar.kind == ChartItem::Rect, qPrintable(QString::number(k)));
    const int y = DeviationY(f, r.Deviation[std::size_t(slot)]);
    // A non-negative deviation rises from the base line, so the deviation's y is the bar's top; a
    // negative one hangs below, so its y is the bar's bottom.
    QVERIFY2((r.Deviation[std::size_t(slot)] >= 0 ? bar.box.top() : bar.box.bottom()) == y, qPrintable(QStringLiteral("bar %1: %2 %3 %4 %5").arg(k).arg(bar.box.top()).arg(bar.box.bottom()).arg(y).arg(r.Deviation[std::size_t(slot)])));
    // Only point 22 is graded (1) in case A.
    QCOMPARE(bar.fill, slot == 22 ? model.GradeColourMild : model.GradeColourNormal);
  }
  // The base line label is padded to five characters, like the threshold labels, and sits 8 pixels
  // above Y0 = 277.
  const ChartItem *mean = findText(sc, QStringLiteral(" 42.4"));
  QVERIFY(mean);
  QCOMPARE(mean->textY, 277 - 8);
  QCOMPARE(mean->pen.colour, kChartNavy);
  // The threshold labels: E + 21u in red, E - 10.5u in olive.
  QVERIFY(findText(sc, QStringLiteral("%1").arg(r.BodyEnergy + r.StrongExcess, 5, 'f', 1)));
  const ChartItem *olive = findText(sc, QStringLiteral("%1").arg(r.BodyEnergy - r.Deficiency, 5, 'f', 1));
  QVERIFY(olive);
  QCOMPARE(olive->pen.colour, kChartOlive);
  QCOMPARE(olive->textY, ThresholdY(f, -r.Deficiency) - 8);
  // Legend boxes at k = 15, 18, 21.
  const QList<ChartItem> rects = filledRects(sc);
  // The legend boxes are the last three filled rectangles, so the third from the end is the first
  // of them. Its left edge lies 2 pixels right of the rounded cell boundary of cell 15.
  const ChartItem &legend = rects.at(rects.size() - 3);
  QCOMPARE(legend.box, QRect(QPoint(50 + 572 + 2, 0), QPoint(50 + 597, 20))); // 915/24·15 = 571.875
  QCOMPARE(legend.fill, model.GradeColourNormal);
  QVERIFY(findText(sc, QStringLiteral("警告")));
  // The Foot label is placed 15 pixels above the bottom of the area.
  QCOMPARE(findText(sc, QStringLiteral("Foot 足"))->textY, 554 - 15);
}

// Checks that the grey centre lines and the navy group lines sit at their own rounded positions,
// and that the divider sits at the middle.
void TestCharts::groupLinesRoundTwiceAndSkipTheSixth() {
  // W = 918: W/24 = 38.25 and W/12 = 76.5, so the two roundings part.
  const QSize area(968, 600);
  const MeridianModel model;
  const ChartScene sc = MakeMeridianBarChart(caseA(model), model, area);
  const MeridianChartFrame f = MakeMeridianChartFrame(area, 42.4);
  // Two separate roundings give 38 + 76 = 114, with 76.5 going to the even 76. A single rounding
  // of 3·38.25 = 114.75 gives 115. The centre line and the group centre of group 2 therefore
  // differ by one pixel.
  QCOMPARE(CentreLineX(f, 2), 50 + 38 + 76);
  QCOMPARE(GroupCentreX(f, 2), 50 + 115);
  QList<int> grey, navy;
  int divider = -1;
  // Lines are sorted by pen: dotted grey are centre lines, dotted navy are group lines, and a
  // 2-pixel pen marks the divider. If several 2-pixel lines exist, the last one wins.
  for (const ChartItem &i : sc.items) {
    if (i.kind != ChartItem::Line)
      continue;
    if (i.pen.colour == kChartGrey && i.pen.style == Qt::DotLine)
      grey << i.line.x1();
    else if (i.pen.colour == kChartNavy && i.pen.style == Qt::DotLine)
      navy << i.line.x1();
    else if (i.pen.width == 2)
      divider = i.line.x1();
  }
  QList<int> expectGrey, expectNavy;
  for (int i = 1; i <= 12; ++i) {
    expectGrey << CentreLineX(f, i);
    // Only 11 navy lines are expected, none for group 6; the divider is checked on its own at L +
    // W/2 = 50 + 459.
    if (i != 6)
      expectNavy << GroupLineX(f, i);
  }
  QCOMPARE(grey, expectGrey);
  QCOMPARE(navy, expectNavy);
  QCOMPARE(divider, 50 + 918 / 2);
}

// Clears every side grade, then sets one positive and one negative, so exactly two arrows must
// appear, in group order.
void TestCharts::sideArrows() {
  const MeridianModel model;
  AnalysisResult r = caseA(model);
  r.SideGrade.fill(0);
  r.SideGrade[1] = 2;  // LU, group 1: left higher, strong
  r.SideGrade[7] = -1; // SP, group 7: right higher, mild
  const ChartScene sc = MakeMeridianBarChart(r, model, kArea);
  const MeridianChartFrame f = MakeMeridianChartFrame(kArea, r.BodyEnergy);
  const QList<ChartItem> polys = itemsOf(sc, ChartItem::Polygon);
  QCOMPARE(polys.size(), 2);
  const int c1 = GroupCentreX(f, 1), c7 = GroupCentreX(f, 7);
  // Grade 2 points right: the tip is 13 pixels right of the group centre and the base 1 pixel
  // right, spanning y 22 to 38. Grade −1 mirrors this to the left.
  QCOMPARE(polys[0].polygon, QPolygon({QPoint(c1 + 13, 30), QPoint(c1 + 1, 22), QPoint(c1 + 1, 38)}));
  QCOMPARE(polys[0].fill, model.GradeColourStrong);
  QCOMPARE(polys[0].pen.style, Qt::NoPen);
  QCOMPARE(polys[1].polygon, QPolygon({QPoint(c7 - 13, 30), QPoint(c7 - 1, 22), QPoint(c7 - 1, 38)}));
  QCOMPARE(polys[1].fill, model.GradeColourMild);
  bool shaft = false;
  // Only the strong arrow of group 1 is checked for its shaft, a filled box from c1−5 to c1−1 in
  // the strong colour.
  for (const ChartItem &i : filledRects(sc))
    shaft = shaft || (i.box == QRect(QPoint(c1 - 5, 22), QPoint(c1 - 1, 40)) && i.fill == model.GradeColourStrong);
  QVERIFY(shaft);
}

void TestCharts::orderModeOneDrawsInMeasuringOrder() {
  const MeridianModel model = orderMode(1);
  AnalysisResult r = caseA(model);
  for (int k = 1; k <= 24; ++k)
    r.PointGrade[std::size_t(k)] = k == 6 ? 2 : k == 12 ? -1 : 0;
  const ChartScene sc = MakeMeridianBarChart(r, model, kArea);
  const MeridianChartFrame f = MakeMeridianChartFrame(kArea, r.BodyEnergy);
  // Group 2 is LI: bars 3 and 4 are slots 6 and 12.
  const ChartItem b3 = barOf(sc, f, 3), b4 = barOf(sc, f, 4);
  QCOMPARE(b3.fill, model.GradeColourStrong);
  QCOMPARE(b4.fill, model.GradeColourMild);
  const int y6 = DeviationY(f, r.Deviation[6]);
  QVERIFY(b3.box.top() == y6 || b3.box.bottom() == y6);
  const ChartItem *name = findText(sc, QStringLiteral("大肠"));
  QVERIFY(name);
  // A width factor of −0.5 shifts the text left by half its width, centring it on the group
  // centre.
  QCOMPARE(name->textX, double(GroupCentreX(f, 2)));
  QCOMPARE(name->widthFactor, -0.5);
  // Match 1 is the second "金" text; by the trailing note, match 0 belongs to LU.
  QCOMPARE(findText(sc, QStringLiteral("金"), 1)->textX, double(GroupCentreX(f, 2))); // LU first, LI second
  QCOMPARE(findText(sc, QStringLiteral("金"), 1)->textY, 554 - 30);

  // In the composition table every score is coloured by its own value.
  r.PointBalance.fill(9.0);
  r.PointBalance[6] = 7.2;
  r.PointBalance[12] = 6.0;
  const ChartScene eci = MakeCompositionChart(r, model, kArea);
  const CompositionTable t = MakeCompositionTable(kArea);
  const ChartItem *v6 = findText(eci, QStringLiteral("7.2"));
  const ChartItem *v12 = findText(eci, QStringLiteral("6.0"));
  QVERIFY(v6 && v12);
  QCOMPARE(v6->textX, t.column(3)); // entry 2 sits in column 3
  QCOMPARE(v6->textY, t.Y0 + 10);
  QCOMPARE(v6->pen.colour, kChartOlive);
  QCOMPARE(v12->textY, t.Y0 + 30);
  QCOMPARE(v12->pen.colour, kChartRed);
  // Only bold "9.0" texts are counted, and each must be green. The expected 22 equals the 24 table
  // entries less the two changed slots.
  int greens = 0;
  for (const ChartItem &i : eci.items)
    if (i.kind == ChartItem::Text && i.text == u"9.0" && i.font.bold) {
      QCOMPARE(i.pen.colour, QColor(53, 210, 45));
      ++greens;
    }
  QCOMPARE(greens, 22);
}

void TestCharts::slopeChart() {
  const MeridianModel model;
  AnalysisResult r = caseA(model);
  // Slots 1 and 7 form group 1 in the default order, so equal deviations there give a level curve.
  r.Deviation[1] = r.Deviation[7] = 3.0; // group 1: equal sides
  r.Deviation[2] = -1.0;                 // group 2: the right side higher
  r.Deviation[8] = 4.0;
  const ChartScene sc = MakeMeridianSlopeChart(r, model, kArea);
  QCOMPARE(sc.title, QStringLiteral("经络虚实分析图-斜率曲线"));
  const MeridianChartFrame f = MakeMeridianChartFrame(kArea, r.BodyEnergy);
  QList<ChartItem> curves;
  for (const ChartItem &i : itemsOf(sc, ChartItem::Line))
    if (i.pen.width == 2 && i.pen.style == Qt::DotLine)
      curves << i;
  QCOMPARE(curves.size(), 12);
  // With equal sides group 1's curve is red, and with the right side higher group 2's is blue.
  QCOMPARE(curves[0].pen.colour, kChartRed);
  QCOMPARE(curves[1].pen.colour, kChartBlue);
  const double cell = f.W / 24.0;
  for (int i = 1; i <= 12; ++i) {
    const SlotPair &p = model.OrderPairs[std::size_t(i)];
    const int yL = DeviationY(f, r.Deviation[std::size_t(p.left)]), yR = DeviationY(f, r.Deviation[std::size_t(p.right)]);
    // Each curve runs from the middle of the left slot's bar cell to the middle of the right
    // slot's, W/48 being half a cell. With W = 915, cell = 38.125, and group 1 goes from x = 50 +
    // round(19.06) = 69 to 50 + round(57.19) = 107.
    QCOMPARE(curves[i - 1].line, QLine(f.L + ChartRound(cell * (2 * i - 2) + f.W / 48.0), yL,
                                       f.L + ChartRound(cell * (2 * i - 1) + f.W / 48.0), yR));
  }
  // The markers of group 2: the right one in the right slot's bar cell, where its line ends.
  const QList<ChartItem> rects = filledRects(sc);
  const int yR = DeviationY(f, 4.0);
  bool right = false;
  // Bar cell 3 is the right slot of group 2; its marker spans from 2 pixels inside the cell's left
  // edge to 1 pixel before the next cell, and 5 pixels above and below the line's end.
  for (const ChartItem &i : rects)
    right = right || i.box == QRect(QPoint(f.L + ChartRound(cell * 3 + 2), yR - 5),
                                   QPoint(f.L + ChartRound(cell * 3 + cell - 1), yR + 5));
  QVERIFY(right);
  // Legend boxes of the slope chart: y 5 to 17.
  QCOMPARE(rects.last().box, QRect(QPoint(f.L + ChartRound(cell * 21) + 10, 5), QPoint(f.L + ChartRound(cell * 21 + 23), 17)));
  // The divider reaches up to H div 14.
  bool divider = false;
  for (const ChartItem &i : itemsOf(sc, ChartItem::Line))
    divider = divider || i.line == QLine(f.L + f.W / 2, f.H, f.L + f.W / 2, f.H / 14);
  QVERIFY(divider);
}

void TestCharts::balanceChartMarkers_data() {
  QTest::addColumn<double>("leftRight");
  QTest::addColumn<double>("upperLower");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  // W' = 772, H' = 484.75, fw = 712, fh = 424.75: the crossing at (386, 242.375).
  QTest::newRow("ratio 1.0 on the crossing") << 1.0 << 1.0 << 386 << 242;
  // A left/right ratio of 0.2 would lie past the right edge and is held 5 pixels inside it: 772 −
  // 5 = 767.
  QTest::newRow("left/right 0.2 is held at W' - 5") << 0.2 << 1.0 << 767 << 242;
  QTest::newRow("high ratios are held at 5") << 1.9 << 1.9 << 5 << 5;
  // 0.1 is held at 484.75 − 5 = 479.75, which rounds to 480; the crossing's 242.375 rounds to 242.
  QTest::newRow("upper/lower 0.1 is held at H' - 5") << 1.0 << 0.1 << 386 << 480;
}

// Only the ratio marker is compared; the other means and the body energy are given values so that
// every input read by EnergyBalanceMarkerPositions is set.
void TestCharts::balanceChartMarkers() {
  QFETCH(double, leftRight);
  QFETCH(double, upperLower);
  QFETCH(int, x);
  QFETCH(int, y);
  const EnergyBalanceFrame f = MakeEnergyBalanceFrame(kArea);
  AnalysisResult r;
  r.LeftMean = leftRight, r.RightMean = 1.0, r.UpperMean = upperLower, r.LowerMean = 1.0;
  r.YinMean = r.YangMean = 1.0, r.MaxGroupMean = r.MinGroupMean = 1.0, r.BodyEnergy = 40;
  QCOMPARE(EnergyBalanceMarkerPositions(f, r).ratio, QPoint(x, y));
}

void TestCharts::balanceChartBands() {
  const MeridianModel model;
  const EnergyBalanceFrame f = MakeEnergyBalanceFrame(kArea);
  AnalysisResult r = caseA(model);
  // A body energy of 65 and group means of 1.5 and 1.0 give a high/low ratio of 1.5.
  r.BodyEnergy = 65;
  r.MaxGroupMean = 1.5, r.MinGroupMean = 1.0;
  r.IndexGrade[kIndexBodyEnergy] = 1;
  r.IndexGrade[kIndexHighLow] = 0;
  r.IndexGrade[kIndexUpperLower] = 0, r.IndexGrade[kIndexLeftRight] = -3;
  const ChartScene male = MakeEnergyBalanceChart(r, model, true, QImage(), kArea);
  const ChartScene female = MakeEnergyBalanceChart(r, model, false, QImage(), kArea);
  QCOMPARE(male.title, QStringLiteral("能量平衡分析图"));
  const EnergyBalanceMarkers mk = EnergyBalanceMarkerPositions(f, r);

  // The normal band of the body energy bar ends at 65 for a man, where the marker sits.
  const auto bandTop = [&](const ChartScene &sc, const QColor &c) {
    for (const ChartItem &i : filledRects(sc))
      if (i.fill == c && i.pen.colour == c && i.box.left() == ChartRound(f.Wp + 10))
        return i.box.top();
    return -1;
  };
  // Screen y grows downward. For a man the normal band's top is exactly the marker at 65, and the
  // mild band reaches up to 75.
  QCOMPARE(bandTop(male, model.GradeColourNormal), mk.energyY);
  QCOMPARE(bandTop(male, model.GradeColourMild), ChartRound(f.energyY(75)));
  QCOMPARE(bandTop(female, model.GradeColourNormal), ChartRound(f.energyY(62)));
  // The female normal band ends at 62, so a marker at 65 lies above it but below the mild band's
  // top, inside the mild band.
  QVERIFY(mk.energyY < bandTop(female, model.GradeColourNormal)); // in the female mild band
  QVERIFY(mk.energyY > bandTop(female, model.GradeColourMild));

  const auto markerFill = [&](const ChartScene &sc, int left, int y) {
    for (const ChartItem &i : filledRects(sc))
      if (i.box.left() == left && i.box.top() == y - 6 && i.pen.width == 2)
        return i.fill;
    return QColor();
  };
  // Markers are matched by their left edge, a top 6 pixels above the marker y and a 2-pixel pen.
  QCOMPARE(markerFill(male, ChartRound(f.Wp + 9), mk.energyY), kChartYellow); // grade 1
  // A high/low ratio of 1.5 sits on the upper edge of the autonomic normal band, lime.
  QCOMPARE(mk.autonomicY, ChartRound(f.autonomicY(1.5)));
  QCOMPARE(markerFill(male, ChartRound(f.Wp + 109), mk.autonomicY), kChartLime);

  // The quadrant marker is red when either grade goes beyond 2.
  for (const ChartItem &i : itemsOf(male, ChartItem::Ellipse))
    if (i.fill.isValid())
      QCOMPARE(i.fill, kChartRed);
  QCOMPARE(QuadrantMarkerColour(0, 0), kChartLime);
  // A grade of −2 is not beyond 2, so this pair gives yellow, not red.
  QCOMPARE(QuadrantMarkerColour(-2, 1), kChartYellow);
  QCOMPARE(BalanceMarkerColour(-3), kChartRed);

  // The reference boxes: dotted, olive inside red; the upper/lower limits by sex.
  QCOMPARE(RatioBoxRect(f, InnerRatioBox(true)).top(), ChartRound(f.y(1.2)));
  QCOMPARE(RatioBoxRect(f, InnerRatioBox(false)).top(), ChartRound(f.y(1.1)));
  QCOMPARE(RatioBoxRect(f, OuterRatioBox(false)).bottom(), ChartRound(f.y(0.64)));
  QCOMPARE(RatioBoxRect(f, OuterRatioBox(true)).left(), ChartRound(f.x(1.35)));
  int dotted = 0;
  // The dotted rectangles come in scene order, the olive inner box first and then the red outer
  // box, and there must be exactly two.
  for (const ChartItem &i : itemsOf(female, ChartItem::Rect))
    if (i.pen.style == Qt::DotLine) {
      const QRect expect = RatioBoxRect(f, dotted == 0 ? InnerRatioBox(false) : OuterRatioBox(false));
      QCOMPARE(i.box, expect);
      QCOMPARE(i.pen.colour, dotted == 0 ? kChartOlive : kChartRed);
      ++dotted;
    }
  QCOMPARE(dotted, 2);
  QVERIFY(findText(male, QStringLiteral("身体能量 : 65.0")));
  // The energy is printed with one decimal and the ratio with two, so 1.5 shows as "1.50".
  QVERIFY(findText(male, QStringLiteral("自律神经 : 1.50")));
  QVERIFY(findText(male, QStringLiteral("1.1")));
}

void TestCharts::compositionChart() {
  const MeridianModel model;
  AnalysisResult r = caseA(model);
  r.PointBalance.fill(10.0);
  // An entry's score combines its two slots, so slots 2 and 8 both at 1.0 give 1.0, and 7.9 with
  // 8.1 gives exactly 8.0.
  r.PointBalance[2] = r.PointBalance[8] = 1.0; // PC: 1.0
  r.PointBalance[3] = 7.9, r.PointBalance[9] = 8.1; // HT: exactly 8.0
  r.PointBalance[4] = 7.5, r.PointBalance[10] = 7.5; // SI: 7.5
  const ChartScene sc = MakeCompositionChart(r, model, kArea);
  QCOMPARE(sc.title, QStringLiteral("能量组成分析图 - E.C.I."));
  const RoundChartFrame f = MakeCompositionFrame(kArea);
  QCOMPARE(f.fullBox(), QRect(QPoint(69, 30), QPoint(572, 524)));
  QList<ChartItem> sectors;
  for (const ChartItem &i : itemsOf(sc, ChartItem::Pie))
    if (i.fill.isValid())
      sectors << i;
  QCOMPARE(sectors.size(), 12);
  // The radius fraction is (score + 4)/14, so 10.0 gives 14/14 = 1. Each entry spans 30°, entry 1
  // from 90° to 120°, and entry 12 therefore starts at 90 + 330 = 420°.
  QCOMPARE(sectors[0].box, f.box(1.0)); // 10.0 fills to the rim
  QCOMPARE(sectors[0].angleFrom, 90.0);
  QCOMPARE(sectors[0].angleTo, 120.0);
  QCOMPARE(sectors[1].box, f.box(5.0 / 14)); // 1.0: (1 + 4)/14
  QCOMPARE(sectors[1].fill, model.GradeColourStrong);
  // A score of 8.0 counts as normal, 7.5 as mild and 1.0 as strong.
  QCOMPARE(sectors[2].fill, model.GradeColourNormal); // 8.0
  QCOMPARE(sectors[3].fill, model.GradeColourMild);   // 7.5
  QCOMPARE(sectors[11].angleFrom, 420.0);
  // Values at half the radius, 5 pixels higher; the name outside the rim.
  const ChartItem *v = findText(sc, QStringLiteral("1.0"));
  QVERIFY(v);
  // 135° is the middle of entry 2's span from 120° to 150°, so its value sits there at half the
  // radius.
  QCOMPARE(v->textX, f.x(135, 0.5));
  QCOMPARE(v->textY, ChartRound(f.y(135, 0.5) - 5));
  const ChartItem *name = findText(sc, QStringLiteral("肝经"));
  QVERIFY(name); // entry 8, at 315°: left of the centre, pushed by half its width
  // x = cx − cos(a)·1.1·rx; cos 315° is positive, so the name lands left of the centre, and a
  // width factor of −cos(a)/2 shifts it further left by its share of the width.
  QCOMPARE(name->textX, f.cx - std::cos(315 * M_PI / 180) * 1.1 * f.rx);
  QCOMPARE(name->widthFactor, -std::cos(315 * M_PI / 180) / 2);
  // The hub shows the overall balance with one decimal, in a bold 23-point serif font.
  const ChartItem *hub = findText(sc, QStringLiteral("%1").arg(r.OverallBalance, 0, 'f', 1));
  QVERIFY(hub);
  QVERIFY(hub->font.bold && hub->font.serif && hub->font.pointSize == 23);
  QCOMPARE(findText(sc, QStringLiteral("整体平衡指标"))->textY, f.cy - 20);
  const CompositionTable t = MakeCompositionTable(kArea);
  QCOMPARE(t.X0, 593);
  QCOMPARE(t.Y0, 369);
  QCOMPARE(t.TW, 292);
  // Match 1 skips the rim name, which comes first, and takes the table's header name.
  const ChartItem *pc = findText(sc, QStringLiteral("心包"), 1); // the table's name, not the rim's
  QVERIFY(pc);
  QCOMPARE(pc->textX, t.column(3));
  QCOMPARE(pc->textY, t.Y0 - 10);
  const ChartItem *mean = findText(sc, QStringLiteral("%1").arg(r.MeridianBalance, 0, 'f', 1), 0);
  QVERIFY(mean);
}

void TestCharts::fiveElementChart() {
  const MeridianModel model;
  AnalysisResult r = caseA(model);
  const double E = r.BodyEnergy;
  r.ElementValue[1][1] = E; // wood reaches the ring
  r.ElementValue[4][1] = 0; // earth reaches only the hub
  r.ElementGrade[1][1] = 2, r.ElementGrade[2][1] = -1, r.ElementGrade[4][1] = 0;
  r.ElementValue[2][2] = 77; // a yin organ value, shown only in column 2
  const ChartScene sc = MakeFiveElementChart(r, model, 1, kArea);
  QCOMPARE(sc.title, QStringLiteral("五行分析图 - 整合"));
  const RoundChartFrame f = MakeFiveElementFrame(kArea);
  QCOMPARE(f.x1, ChartRound(965 / 12.0 * 2.5) + 30);
  QCOMPARE(f.x2, ChartRound(965 / 12.0 * 9.5) - 30);
  QList<ChartItem> sectors;
  for (const ChartItem &i : itemsOf(sc, ChartItem::Pie))
    if (i.fill.isValid())
      sectors << i;
  QCOMPARE(sectors.size(), 6);
  // The sectors are 72° wide except sectors 2 and 6, which are 36° each. Sector 2 starts at 126°
  // and sector 6 at 162°, so together they fill the 126° to 198° span.
  const double from[7] = {0, 54, 126, 198, 270, 342, 162};
  for (int j = 1; j <= 6; ++j) {
    QCOMPARE(sectors[j - 1].angleFrom, from[j]);
    QCOMPARE(sectors[j - 1].angleTo - sectors[j - 1].angleFrom, j == 2 || j == 6 ? 36.0 : 72.0);
  }
  QCOMPARE(sectors[0].box, f.box(2.0 / 3));
  QCOMPARE(sectors[0].fill, model.GradeColourStrong);
  QCOMPARE(sectors[1].fill, model.GradeColourMild);
  QCOMPARE(sectors[2].box, f.box(1.0 / 3));
  QCOMPARE(sectors[2].fill, model.GradeColourNormal);
  QCOMPARE(FiveElementRadius(E, 2 * E), 1.0);
  bool ring = false, hub = false;
  for (const ChartItem &i : itemsOf(sc, ChartItem::Ellipse)) {
    // The dotted red ring marks a value equal to E, at 2/3 of the radius; the filled hub marks 0,
    // at 1/3.
    ring = ring || (i.box == f.box(2.0 / 3) && i.pen.colour == kChartRed && i.pen.style == Qt::DotLine);
    hub = hub || (i.box == f.box(1.0 / 3) && i.fill == kChartHubFill);
  }
  QVERIFY(ring && hub);
  // The third argument selects the column. The value 77 is shown in column 2 but not in column 1.
  QVERIFY(!findText(sc, QStringLiteral("77.0")));
  QVERIFY(findText(MakeFiveElementChart(r, model, 2, kArea), QStringLiteral("77.0")));
  // Labels: wood centred above; metal ends left of the rim.
  const ChartItem *wood = findText(sc, QStringLiteral("木 - 肝经/胆经"));
  QCOMPARE(wood->widthFactor, -0.5);
  QCOMPARE(wood->textX, double(f.cx));
  const ChartItem *metal = findText(sc, QStringLiteral("金 - 肺经/大肠"));
  QCOMPARE(metal->widthFactor, -std::cos(306 * M_PI / 180));
  const ChartItem *fire = findText(sc, QStringLiteral("相火 - 心包/三焦"));
  // At 180° the width factor is 0, so the text starts at the point 1.1 radii out.
  QCOMPARE(fire->widthFactor, 0.0);
  QCOMPARE(fire->textX, f.x(180, 1.1));
  // Cycle arrows: the first inner arrow unturned, the first rim arrow at 54°.
  const QPolygon inner = FiveElementInnerArrow(f, 1);
  QCOMPARE(inner.size(), 7);
  QCOMPARE(inner[0], QPoint(ChartRound(f.cx + f.rx / 3 - 20), f.cy - 25));
  const QPolygon rim = FiveElementRimArrow(f, 1);
  const double c = std::cos(54 * M_PI / 180), s = std::sin(54 * M_PI / 180), r4 = 3 * f.rx / 4;
  // The rim arrow's first point lies at 3/4 of the radius along 54°, offset 20 pixels across that
  // direction.
  QCOMPARE(rim[0], QPoint(ChartRound(f.cx - c * r4 + s * 20), ChartRound(f.cy - s * r4 - c * 20)));
  QCOMPARE(itemsOf(sc, ChartItem::Polygon).size(), 10);
  QCOMPARE(findText(sc, QStringLiteral("Avg"))->textY, f.cy - 15);
}

// Groups 1, 2 and 5 give charts for choices 1 and 2, except group 5, choice 2. Group 3 and choice
// 3 give none and leave the status unchanged.
void TestCharts::chartSelection_data() {
  QTest::addColumn<int>("group");
  QTest::addColumn<int>("choice");
  QTest::addColumn<int>("groupButton");
  QTest::addColumn<bool>("tools");
  QTest::addColumn<int>("pressed");
  QTest::addColumn<int>("chart");
  QTest::addColumn<QString>("status");
  QTest::newRow("balance") << 1 << 1 << 2 << true << 4 << int(ChartKind::EnergyBalance)
                           << QStringLiteral("五大辨证系数的平衡状态分析");
  QTest::newRow("composition") << 1 << 2 << 2 << true << 5 << int(ChartKind::Composition)
                               << QStringLiteral("身体能量评分系统");
  QTest::newRow("bars") << 2 << 1 << 3 << true << 4 << int(ChartKind::MeridianBars)
                        << QStringLiteral("【平均体能】为基准中线的数据,每一受测者均不相同");
  QTest::newRow("slope") << 2 << 2 << 3 << true << 5 << int(ChartKind::MeridianSlope)
                         << QStringLiteral("【平均体能】为基准中线的数据,每一受测者均不相同");
  QTest::newRow("five elements") << 5 << 1 << 6 << false << 4 << int(ChartKind::FiveElements)
                                 << QStringLiteral("本图为比较十二经络之五行能量状态");
  QTest::newRow("five elements, choice 2") << 5 << 2 << 6 << false << 0 << int(ChartKind::None) << QString();
  QTest::newRow("group 3") << 3 << 1 << 0 << false << 0 << int(ChartKind::None) << QString();
  QTest::newRow("choice 3") << 1 << 3 << 2 << true << 0 << int(ChartKind::None) << QString();
}

void TestCharts::chartSelection() {
  QFETCH(int, group);
  QFETCH(int, choice);
  // Every group keeps choice 1 except the group under test, whose entry is indexed by its group
  // number.
  std::array<int, 7> choices{1, 1, 1, 1, 1, 1, 1};
  choices[std::size_t(group)] = choice;
  const ChartPageState s = SelectChart(group, choices);
  QTEST(s.groupButton, "groupButton");
  QTEST(s.tool4Visible, "tools");
  QTEST(s.tool5Visible, "tools");
  QTEST(s.pressedTool, "pressed");
  QTEST(int(s.chart), "chart");
  QFETCH(QString, status);
  // The status counts as changed exactly when the row expects a non-empty text.
  QCOMPARE(s.statusChanged, !status.isEmpty());
  QCOMPARE(s.statusText, status);
}

void TestCharts::backgroundPicture() {
  QTemporaryDir dir;
  QString problem;
  // An empty folder gives a null image and a problem text that names the file in lower case.
  QVERIFY(LoadBalanceBackground(dir.path(), &problem).isNull());
  QVERIFY(problem.contains(QStringLiteral("sobkmg.msi")));

  // Found whatever the case of the folder and of the file; a bitmap under its own name.
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("DATA")));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixel(10, 10, qRgb(200, 0, 0));
  QVERIFY(picture.save(dir.filePath(QStringLiteral("DATA/SobkMg.msi")), "BMP"));
  problem.clear();
  const QImage loaded = LoadBalanceBackground(dir.path(), &problem);
  QVERIFY2(!loaded.isNull(), qPrintable(problem));
  QCOMPARE(loaded.size(), QSize(40, 30));
  // The lower-left pixel is white, so white turns transparent; pixel (0, 0) shares that white,
  // while the red pixel stays opaque.
  QCOMPARE(qAlpha(loaded.pixel(0, 0)), 0); // the lower left colour is transparent
  QCOMPARE(loaded.pixel(10, 10), qRgba(200, 0, 0, 255));

  // Drawn centred 10 pixels below the crossing.
  const MeridianModel model;
  const ChartScene sc = MakeEnergyBalanceChart(caseA(model), model, true, loaded, kArea);
  // The picture is the first item, so it is painted beneath everything else.
  QCOMPARE(sc.items.first().kind, ChartItem::Picture);
  // The 40 × 30 picture is centred on the crossing (386, 242) and moved down 10 pixels, so its
  // top-left is (366, 237).
  QCOMPARE(sc.items.first().box.topLeft(), QPoint(386 - 20, 242 - 15 + 10));

  // Overwriting the file with text bytes makes loading fail, with a message about being unable to
  // read it.
  QFile bad(dir.filePath(QStringLiteral("DATA/SobkMg.msi")));
  QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write("not a picture at all");
  bad.close();
  problem.clear();
  QVERIFY(LoadBalanceBackground(dir.path(), &problem).isNull());
  QVERIFY(problem.contains(QStringLiteral("无法读取")));
}

void TestCharts::paintedSectorsLieWhereTheAnglesSay() {
  // Entry 1 of the composition chart lies between 12 and 1 o'clock; the
  // five-element chart's wood sector at the top. Check painted pixels.
  const MeridianModel model;
  AnalysisResult r = caseA(model);
  r.PointBalance.fill(10.0);
  r.PointBalance[1] = r.PointBalance[7] = 1.0; // LU small and strong
  const ChartScene sc = MakeCompositionChart(r, model, kArea);
  const QImage img = paint(sc);
  const RoundChartFrame f = MakeCompositionFrame(kArea);
  // Samples the painted pixel at angle a and at the given fraction of the radius, using the same
  // frame as the chart.
  const auto at = [&](double a, double fraction) {
    return QColor(img.pixel(ChartRound(f.x(a, fraction)), ChartRound(f.y(a, fraction))));
  };
  // LU's score of 1.0 gives a radius of 5/14 ≈ 0.36, so 0.3 lies inside the sector and 0.6 outside
  // it, on white.
  QCOMPARE(at(100, 0.3), model.GradeColourStrong); // LU, inside its small radius
  QCOMPARE(at(100, 0.6), QColor(Qt::white));       // LU, beyond it
  QCOMPARE(at(130, 0.7), model.GradeColourNormal); // PC, full
  // Entry 12 spans 420° to 450°, which is 60° to 90°, so 80° falls in it.
  QCOMPARE(at(80, 0.7), model.GradeColourNormal);  // BL, the last entry, left of the top

  AnalysisResult e = caseA(model);
  // All grades are cleared so only wood is strong. Its value of 1.5E gives a fraction of (1 +
  // 1.5)/3 ≈ 0.83, so the point at 0.75 and 75°, inside wood's 54° to 126° span, must be strong.
  e.ElementGrade = ElementGradeTable{};
  e.ElementGrade[1][1] = 2;
  e.ElementValue[1][1] = e.BodyEnergy * 1.5;
  const ChartScene five = MakeFiveElementChart(e, model, 1, kArea);
  const QImage fi = paint(five);
  const RoundChartFrame g = MakeFiveElementFrame(kArea);
  QCOMPARE(QColor(fi.pixel(ChartRound(g.x(75, 0.75)), ChartRound(g.y(75, 0.75)))), model.GradeColourStrong);
}

// Every chart kind is drawn at three sizes, and every third pixel in both directions is sampled;
// more than 200 non-white samples count as a drawn chart.
void TestCharts::everyChartPaintsAtAnySize() {
  const MeridianModel model;
  const AnalysisResult r = caseA(model);
  for (ChartKind kind : {ChartKind::EnergyBalance, ChartKind::Composition, ChartKind::MeridianBars,
                         ChartKind::MeridianSlope, ChartKind::FiveElements}) {
    for (QSize size : {QSize(965, 554), QSize(400, 300), QSize(1600, 1000)}) {
      const ChartScene sc = MakeChart(kind, ChartData{r, model, true, 1, QImage()}, size);
      QCOMPARE(sc.title, ChartTitle(kind));
      const QImage img = paint(sc, size);
      int ink = 0;
      for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
          ink += img.pixel(x, y) != qRgb(255, 255, 255);
      QVERIFY2(ink > 200, qPrintable(sc.title));
    }
  }
  // A record that cannot be drawn gives an empty, titled scene.
  const AnalysisResult none;
  const ChartScene empty = MakeChart(ChartKind::MeridianBars, ChartData{none, model, true, 1, QImage()}, kArea);
  QVERIFY(empty.items.isEmpty());
  QCOMPARE(empty.title, ChartTitle(ChartKind::MeridianBars));
}

QTEST_MAIN(TestCharts)
#include "test_charts.moc"
