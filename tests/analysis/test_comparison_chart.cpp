// The comparison chart and report: geometry of both panels on screen and in
// print for two measurements with different means, the thresholds and colours
// of each panel, the page layout, and the pixels of one painted chart.
#include "analysis/Analysis.h"
#include "analysis/Comparison.h"
#include "analysis/ComparisonChart.h"
#include "analysis/ComparisonReport.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "records/RecordStore.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

using Item = ComparisonChartItem;

// Worked case A (mean 42.3958) and a strongly unbalanced measurement of mean
// 100: hands at 180, feet at 20.
const SlotArray kCaseA{0,    42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                       35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};

// Slots 1–12 are 180 and slots 13–24 are 20, with slot 0 left at 0. The mean is (12 × 180 + 12 ×
// 20) / 24 = 100.
SlotArray unbalanced() {
  SlotArray v{};
  for (int k = 1; k <= 24; ++k)
    v[size_t(k)] = k <= 12 ? 180.0 : 20.0;
  return v;
}

// Applies the model's correction to each slot from 1 to 24; slot 0 stays 0.
SlotArray corrected(const MeridianModel &model, const SlotArray &raw) {
  SlotArray out{};
  for (int k = 1; k <= 24; ++k)
    out[size_t(k)] = CorrectedValue(model, k, raw[size_t(k)]);
  return out;
}

// For kCaseA, slot 1 is drawn as 42.0 × 0.8541 ≈ 35.87, which is 6.52 under the raw mean 42.3958.
// The bar geometry below is checked against these numbers.
ComparisonPanelInput panelOf(const MeridianModel &model, const SlotArray &raw, bool shown = true) {
  return {MeanOfPoints(raw), corrected(model, raw), shown};
}

// Keeps chart order, so index i is the i-th item of that role as the chart emits it. Panel 0
// matches items of any panel.
QList<Item> itemsOf(const ComparisonChart &chart, Item::Role role, int panel = 0) {
  QList<Item> out;
  for (const Item &i : chart)
    if (i.role == role && (panel == 0 || i.panel == panel))
      out << i;
  return out;
}

// Returns the first text item with exactly this text, or null. The pointer points into the chart
// and is valid only while the chart lives.
const Item *textItem(const ComparisonChart &chart, const QString &text) {
  for (const Item &i : chart)
    if (i.kind == Item::Text && i.text == text)
      return &i;
  return nullptr;
}

// Widths grow by 5 pixels per character per point, so at 10 points a character is 50 wide. The
// x-height of 100 plus 24 is the line height LH that reportPageLayout uses.
ReportTextMeasure fakeMeasure() {
  ReportTextMeasure m;
  m.width = [](const QString &text, int pointSize) { return int(text.size()) * pointSize * 5; };
  m.xHeight = 100;
  return m;
}

} // namespace

class TestComparisonChart : public QObject {
  Q_OBJECT

private slots:
  // The rows fit unit = 0.578125 + 0.0084375 × mean, with thresholds of 21, 11.5, 10.5 and 20
  // units. For mean 100: unit 1.421875, strong excess 21 × 1.421875 = 29.859375. Mean 0 still
  // gives a positive unit.
  void thresholdsOfEachMean_data() {
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("unit");
    QTest::addColumn<double>("strongExcess");
    QTest::addColumn<double>("excess");
    QTest::addColumn<double>("deficiency");
    QTest::addColumn<double>("strongDeficiency");
    QTest::newRow("compared mean 100") << 100.0 << 1.421875 << 29.859375 << 16.3515625 << 14.9296875 << 28.4375;
    QTest::newRow("case A") << MeanOfPoints(kCaseA) << 0.93583984375 << 19.65263671875 << 10.762158203125
                            << 9.826318359375 << 18.716796875;
    QTest::newRow("mean 0") << 0.0 << 0.578125 << 12.140625 << 6.6484375 << 6.0703125 << 11.5625;
  }
  void thresholdsOfEachMean() {
    QFETCH(double, mean);
    QFETCH(double, unit);
    QFETCH(double, strongExcess);
    QFETCH(double, excess);
    QFETCH(double, deficiency);
    QFETCH(double, strongDeficiency);
    const ExcessThresholds t = ThresholdsOfMean(mean);
    QCOMPARE(t.Unit, unit);
    QCOMPARE(t.StrongExcess, strongExcess);
    QCOMPARE(t.Excess, excess);
    QCOMPARE(t.Deficiency, deficiency);
    QCOMPARE(t.StrongDeficiency, strongDeficiency);
  }

  // Boundaries are inclusive: a value exactly at a threshold takes the higher level. nextafter
  // towards 0 gives the nearest double just inside the threshold. Deficiencies are negative
  // deviations.
  void deviationColours_data() {
    QTest::addColumn<double>("d");
    QTest::addColumn<int>("level"); // 0 normal, 1 mild, 2 strong
    const ExcessThresholds t = ThresholdsOfMean(100);
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("below excess") << std::nextafter(t.Excess, 0.0) << 0;
    QTest::newRow("at excess") << t.Excess << 1;
    QTest::newRow("below strong excess") << std::nextafter(t.StrongExcess, 0.0) << 1;
    QTest::newRow("at strong excess") << t.StrongExcess << 2;
    QTest::newRow("above deficiency") << -std::nextafter(t.Deficiency, 0.0) << 0;
    QTest::newRow("at deficiency") << -t.Deficiency << 1;
    QTest::newRow("at strong deficiency") << -t.StrongDeficiency << 2;
    QTest::newRow("far below") << -100.0 << 2;
  }
  // Maps the level column to the model's three grade colours.
  void deviationColours() {
    QFETCH(double, d);
    QFETCH(int, level);
    const MeridianModel model;
    const QColor expected[3] = {model.GradeColourNormal, model.GradeColourMild, model.GradeColourStrong};
    QCOMPARE(DeviationColour(model, d, ThresholdsOfMean(100)), expected[level]);
  }

  // Two measurements with different means on a 691 × 586 paint area: each
  // panel has its own base line, scale, reference lines and labels.
  void screenPanelsOfTwoMeans() {
    const MeridianModel model;
    // Panel 1 shows kCaseA (mean 42.3958) and panel 2 the unbalanced measurement (mean 100), both
    // drawn as bars.
    const ComparisonChart chart = ScreenComparisonChart(model, 691, 586, panelOf(model, kCaseA),
                                                        panelOf(model, unbalanced()), kCompareBars);
    // Frames: panel 1 from 5 to 268, panel 2 from 303 to 556; base lines at
    // the rounded middles (136.5 and 429.5 round to even).
    QCOMPARE(itemsOf(chart, Item::Axis, 1).value(0).line, QLine(30, 5, 30, 268));
    QCOMPARE(itemsOf(chart, Item::Axis, 2).value(0).line, QLine(30, 303, 30, 556));
    QCOMPARE(itemsOf(chart, Item::BaseLine, 1).value(0).line, QLine(30, 136, 691, 136));
    QCOMPARE(itemsOf(chart, Item::BaseLine, 2).value(0).line, QLine(30, 430, 691, 430));
    QCOMPARE(itemsOf(chart, Item::Divider, 1).value(0).line, QLine(360, 268, 360, 18));
    // The axis pen is 2 wide on screen and 9 in print (see printedPanelsInMillimetres).
    QCOMPARE(itemsOf(chart, Item::Axis, 1).value(0).penWidth, 2);
    const QList<Item> separator = itemsOf(chart, Item::Separator);
    // On screen there is a single separator, drawn between the two panels.
    QCOMPARE(separator.size(), 1);
    QCOMPARE(separator[0].line, QLine(0, 299, 691, 299));
    QCOMPARE(separator[0].colour, QColor(192, 192, 192));
    const Item *title1 = textItem(chart, QStringLiteral("1.原始资料"));
    const Item *title2 = textItem(chart, QStringLiteral("2.比对数据"));
    QVERIFY(title1 && title2 && title1->centred);
    // The title is centred on x 360, the rounded middle of 30 and 691, the same x as the divider.
    QCOMPARE(title1->at, QPoint(360, 2));
    QCOMPARE(title2->at, QPoint(360, 300));

    // Each panel's mean and four reference lines, in red then olive.
    QCOMPARE(itemsOf(chart, Item::MeanText, 1).value(0).text, QStringLiteral("42.4"));
    // The mean text sits 8 pixels above the base line at x 1, left of the axis. The reference
    // labels below keep the same 8-pixel offset from their lines.
    QCOMPARE(itemsOf(chart, Item::MeanText, 1).value(0).at, QPoint(1, 128));
    QCOMPARE(itemsOf(chart, Item::MeanText, 2).value(0).text, QStringLiteral("100.0"));
    struct Ref {
      int y;
      const char *label;
      QColor colour;
    };
    // Per panel the order is strong excess, strong deficiency, excess, deficiency, each labelled
    // mean ± threshold: 42.3958 + 19.6526 = 62.05 gives "62.0", and 42.3958 − 18.7168 = 23.68
    // gives "23.7". The y values fit a scale where a deviation of one mean reaches the frame: 131
    // px / 42.3958 ≈ 3.09 px per unit puts 19.65 at 136 − 61 = 75.
    const Ref refs1[] = {{75, "62.0", Qt::red}, {194, "23.7", Qt::red}, {103, "53.2", QColor(128, 128, 0)},
                         {166, "32.6", QColor(128, 128, 0)}};
    // Panel 2, mean 100: 100 + 29.86 gives "129.9", 100 − 28.44 gives "71.6", and the mild pair
    // gives 116.4 and 85.1.
    const Ref refs2[] = {{392, "129.9", Qt::red}, {466, "71.6", Qt::red}, {409, "116.4", QColor(128, 128, 0)},
                         {449, "85.1", QColor(128, 128, 0)}};
    for (int panel : {1, 2}) {
      const QList<Item> lines = itemsOf(chart, Item::Reference, panel);
      const QList<Item> labels = itemsOf(chart, Item::ReferenceLabel, panel);
      QCOMPARE(lines.size(), 4);
      QCOMPARE(labels.size(), 4);
      for (int i = 0; i < 4; ++i) {
        const Ref &r = panel == 1 ? refs1[i] : refs2[i];
        QCOMPARE(lines[i].line, QLine(30, r.y, 691, r.y));
        QCOMPARE(lines[i].penStyle, Qt::DotLine);
        QCOMPARE(lines[i].colour, r.colour);
        QCOMPARE(labels[i].text, QString::fromLatin1(r.label));
        QCOMPARE(labels[i].at, QPoint(1, r.y - 8));
      }
    }

    // Ticks, group lines and labels.
    QCOMPARE(itemsOf(chart, Item::Tick, 1).size(), 18);
    // The first tick is at y 18, where the divider also ends.
    QCOMPARE(itemsOf(chart, Item::Tick, 1).first().line, QLine(30, 18, 38, 18));
    // Eleven group lines separate the 12 groups of two bars. The first falls after the first pair,
    // at x 85.
    QCOMPARE(itemsOf(chart, Item::GroupLine, 2).size(), 11);
    QCOMPARE(itemsOf(chart, Item::GroupLine, 2).first().line, QLine(85, 556, 85, 320));
    const QList<Item> groupLabels = itemsOf(chart, Item::GroupLabel, 1);
    // Each group has two labels, its name and then its element, both centred on x 58 (the middle
    // of the first group) with the second 16 px lower.
    QCOMPARE(groupLabels.size(), 24);
    QCOMPARE(groupLabels[0].text, QStringLiteral("肺经"));
    QCOMPARE(groupLabels[0].at, QPoint(58, 252));
    QCOMPARE(groupLabels[1].text, QStringLiteral("金"));
    QCOMPARE(groupLabels[1].at, QPoint(58, 268));
    const QList<Item> sides = itemsOf(chart, Item::SideLabel, 2);
    // Side labels sit below the frame of panel 2, at y 571 against the frame bottom at 556.
    QCOMPARE(sides.size(), 4);
    QCOMPARE(sides[0].text, QStringLiteral("左    右"));
    QCOMPARE(sides[0].at, QPoint(58, 571));
    QCOMPARE(sides[1].text, QStringLiteral("Hand  手"));

    // Bars of corrected values against the mean of the raw values, in pair
    // order: value 2 is the right lung (slot 7).
    const QList<Item> bars1 = itemsOf(chart, Item::Value, 1);
    // Bar columns are 661 / 24 ≈ 27.54 px wide starting at x 30, with edges rounded: 30, 58, 85 …
    // 663, 691.
    QCOMPARE(bars1.size(), 24);
    QCOMPARE(bars1[0].slot, 1);
    QCOMPARE(bars1[1].slot, 7);
    QCOMPARE(bars1[23].slot, 24);
    // Slot 1 is 6.52 under the mean. Below the base, one mean spans 132 px (268 − 136), so the bar
    // is about 20 px long and runs from 136 down to 156.
    QCOMPARE(bars1[0].rect(), QRect(QPoint(30, 136), QPoint(58, 156)));
    QCOMPARE(bars1[1].rect(), QRect(QPoint(58, 136), QPoint(85, 160)));
    QCOMPARE(bars1[23].rect(), QRect(QPoint(663, 105), QPoint(691, 136)));
    QCOMPARE(bars1[0].fill, model.GradeColourNormal);
    // Panel 2: hands 180 × factor far above 100, feet 20 far below.
    const QList<Item> bars2 = itemsOf(chart, Item::Value, 2);
    // Slot 1's 180 corrects to about 153.7, which is 53.7 over 100. Above the base, one mean spans
    // 127 px (430 − 303), so the bar is 68 px tall with its top at 362, past the strong excess
    // threshold.
    QCOMPARE(bars2[0].rect(), QRect(QPoint(30, 362), QPoint(58, 430)));
    QCOMPARE(bars2[0].fill, model.GradeColourStrong);
    QCOMPARE(bars2[12].slot, 13); // SP left: 20 - 100 = -80
    // 80 under at 126 px per mean (556 − 430) is about 101 px, so the bottom is 430 + 101 = 531.
    // Slot 13 is not changed by correction, as comparisonState also shows.
    QCOMPARE(bars2[12].rect().bottom(), 531);
  }

  // A deviation beyond the mean stops at the panel's edge.
  void valuesStopAtThePanelEdges() {
    const MeridianModel model;
    // The values are used as given, without correction: mean 50 and every slot 50 except the two
    // set below.
    ComparisonPanelInput in{50, {}, true};
    for (int k = 1; k <= 24; ++k)
      in.values[size_t(k)] = 50;
    in.values[1] = 500; // far above
    in.values[7] = 0;   // a point not measured: deepest deficiency
    const ComparisonChart screen = ScreenComparisonPanel(model, 2, 691, 586, in, kCompareBars);
    const QList<Item> bars = itemsOf(screen, Item::Value);
    // Slot 1's deviation of 450 is nine means, yet its bar stops at panel 2's frame top, y 303.
    QCOMPARE(bars[0].rect().top(), 303);
    // bars[1] is slot 7 in pair order. Its deviation of −50 is exactly one mean, so it reaches the
    // frame bottom at 556.
    QCOMPARE(bars[1].rect().bottom(), 556);
    const ComparisonChart print = PrintComparisonPanel(model, 1, 600, 709, 3000, 3543, in, kCompareBars);
    const QList<Item> printed = itemsOf(print, Item::Value);
    // The printed panel clamps the same way, at its frame from Y0 + 47 to Y0 + 1607.
    QCOMPARE(printed[0].rect().top(), 3000 + 47);
    QCOMPARE(printed[1].rect().bottom(), 3000 + 1607);
  }

  // Before a measurement is chosen panel 2 is a frame with its title, base
  // line, ticks, group lines and labels only.
  void panelWithoutComparedMeasurement_data() {
    QTest::addColumn<bool>("print");
    QTest::newRow("screen") << false;
    QTest::newRow("print") << true;
  }
  void panelWithoutComparedMeasurement() {
    QFETCH(bool, print);
    const MeridianModel model;
    // Mean 0, all values 0 and shown false.
    const ComparisonPanelInput nothing{};
    const ComparisonChart chart = print ? PrintComparisonPanel(model, 2, 600, 709, 2000, 3543, nothing, kCompareCurve)
                                        : ScreenComparisonPanel(model, 2, 691, 586, nothing, kCompareCurve);
    // The failure message prints the numeric role that was found.
    for (Item::Role absent : {Item::MeanText, Item::Reference, Item::ReferenceLabel, Item::Value, Item::CurveLine})
      QVERIFY2(itemsOf(chart, absent).isEmpty(), qPrintable(QString::number(absent)));
    QCOMPARE(itemsOf(chart, Item::Axis).size(), 1);
    QCOMPARE(itemsOf(chart, Item::Divider).size(), 1);
    QCOMPARE(itemsOf(chart, Item::Title).size(), 1);
    QCOMPARE(itemsOf(chart, Item::BaseLine).size(), 1);
    QCOMPARE(itemsOf(chart, Item::Tick).size(), 18);
    QCOMPARE(itemsOf(chart, Item::GroupLine).size(), 11);
    QCOMPARE(itemsOf(chart, Item::GroupLabel).size(), 24);
    QCOMPARE(itemsOf(chart, Item::SideLabel).size(), 4);
    // The separator is not drawn with panel 2 alone; printedPanelsInMillimetres shows it belongs
    // to panel 1.
    QVERIFY(itemsOf(chart, Item::Separator).isEmpty());
  }

  // Curve mode: 24 markers joined by one dotted line of 23 segments (the last
  // point of a group joins the first of the next). On screen each segment
  // follows the marker it ends on; in print each marker covers its segment.
  void curveMarkersAndOrder_data() {
    QTest::addColumn<bool>("print");
    // Marker sizes are compared as right − left and bottom − top of each rect.
    QTest::addColumn<int>("markerSize");
    QTest::newRow("screen") << false << 8;
    QTest::newRow("print 2 mm at 600 dpi") << true << 48;
  }
  void curveMarkersAndOrder() {
    QFETCH(bool, print);
    QFETCH(int, markerSize);
    const MeridianModel model;
    const ComparisonPanelInput in = panelOf(model, kCaseA);
    const ComparisonChart chart = print ? PrintComparisonPanel(model, 1, 600, 709, 2000, 3543, in, kCompareCurve)
                                        : ScreenComparisonPanel(model, 1, 691, 586, in, kCompareCurve);
    const QList<Item> markers = itemsOf(chart, Item::Value);
    const QList<Item> segments = itemsOf(chart, Item::CurveLine);
    QCOMPARE(markers.size(), 24);
    QCOMPARE(segments.size(), 23);
    for (int k = 0; k < 24; ++k) {
      const QRect r = markers[k].rect();
      QCOMPARE(r.right() - r.left(), markerSize);
      QCOMPARE(r.bottom() - r.top(), markerSize);
      if (k > 0) {
        // Segment k − 1 runs from the centre of marker k − 1 to the centre of marker k, so the
        // curve has no gap at group boundaries.
        QCOMPARE(segments[k - 1].line.p1(), markers[k - 1].rect().center());
        // The segment carries the slot of marker k, the marker it ends on, which the
        // group-boundary check below relies on.
        QCOMPARE(segments[k - 1].line.p2(), markers[k].rect().center());
        QCOMPARE(segments[k - 1].penStyle, Qt::DotLine);
      }
    }
    // The group boundary: marker 12 (right of group 6) joins marker 13.
    QCOMPARE(segments[11].slot, markers[12].slot);
    // Searches the whole item list for the sixth marker and the segment ending on it. The order of
    // the two in the list decides which one covers the other.
    int markerAt = -1, segmentAt = -1;
    for (int i = 0; i < chart.size(); ++i) {
      if (chart[i].role == Item::Value && chart[i].slot == markers[5].slot)
        markerAt = i;
      if (chart[i].role == Item::CurveLine && chart[i].slot == markers[5].slot)
        segmentAt = i;
    }
    QVERIFY(markerAt >= 0 && segmentAt >= 0);
    QCOMPARE(segmentAt > markerAt, !print);
  }

  // The printed panels in printer pixels at 600 dpi (mm(2) = 47, mm(70) =
  // 1654, mm(90) = 2126), the compared mean of 100 on panel 2.
  void printedPanelsInMillimetres() {
    const MeridianModel model;
    // Page left x0, panel top Y0 and content width CW, in printer pixels.
    const int x0 = 709, Y0 = 3000, CW = 3543;
    const ComparisonChart p1 = PrintComparisonPanel(model, 1, 600, x0, Y0, CW, panelOf(model, kCaseA), kCompareBars);
    const ComparisonChart p2 =
        PrintComparisonPanel(model, 2, 600, x0, Y0, CW, panelOf(model, unbalanced()), kCompareBars);
    // The frame runs from Y0 + mm(2) to Y0 + mm(70) − mm(2) = 1607, with the base line at their
    // middle, 827.
    QCOMPARE(itemsOf(p1, Item::Axis).value(0).line, QLine(x0, Y0 + 47, x0, Y0 + 1607));
    QCOMPARE(itemsOf(p1, Item::Axis).value(0).penWidth, 9);
    // Half of CW is 1771.5: the divider sits at 1771 and the title centre at 1772.
    QCOMPARE(itemsOf(p1, Item::Divider).value(0).line, QLine(x0 + 1771, Y0 + 1607, x0 + 1771, Y0 + 125));
    QCOMPARE(itemsOf(p1, Item::Divider).value(0).penWidth, 7);
    QCOMPARE(itemsOf(p1, Item::BaseLine).value(0).line, QLine(x0, Y0 + 827, x0 + CW, Y0 + 827));
    QCOMPARE(itemsOf(p1, Item::Separator).value(0).line, QLine(x0, Y0 + 1607 + 283, x0 + CW, Y0 + 1607 + 283));
    QCOMPARE(itemsOf(p1, Item::Title).value(0).text, QStringLiteral("1. 原始资料"));
    QCOMPARE(itemsOf(p1, Item::Title).value(0).at, QPoint(x0 + 1772, Y0 - 118));
    QCOMPARE(itemsOf(p2, Item::Title).value(0).text, QStringLiteral("2. 比对数据"));
    QCOMPARE(itemsOf(p2, Item::Title).value(0).at, QPoint(x0 + 1772, Y0 + 2126 - 47 - 118));
    QVERIFY(itemsOf(p2, Item::Separator).isEmpty());
    QCOMPARE(itemsOf(p2, Item::BaseLine).value(0).line.y1(), Y0 + 2953);
    // Printed mean and reference labels sit 236 left of the axis and 59 above their lines.
    QCOMPARE(itemsOf(p2, Item::MeanText).value(0).at, QPoint(x0 - 236, Y0 + 2953 - 59));
    const QList<Item> refs = itemsOf(p2, Item::Reference);
    QCOMPARE(refs.size(), 4);
    const int ys[] = {2706, 3188, 2818, 3076};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(refs[i].line, QLine(x0, Y0 + ys[i], x0 + CW, Y0 + ys[i]));
      QCOMPARE(refs[i].penWidth, 2);
    }
    // The second reference line is strong deficiency: 100 − 28.44 = 71.56 gives "71.6".
    QCOMPARE(itemsOf(p2, Item::ReferenceLabel)[1].text, QStringLiteral("71.6"));
    QCOMPARE(itemsOf(p2, Item::ReferenceLabel)[1].at, QPoint(x0 - 236, Y0 + 3188 - 59));
    const QList<Item> ticks = itemsOf(p1, Item::Tick);
    QCOMPARE(ticks.first().line, QLine(x0, Y0 + 125, x0 + 44, Y0 + 125));
    const QList<Item> groups = itemsOf(p2, Item::GroupLine);
    QCOMPARE(groups.first().line, QLine(x0 + 295, Y0 + 3780, x0 + 295, Y0 + 2236));
    QCOMPARE(groups.first().penWidth, 5);
    const QList<Item> labels = itemsOf(p2, Item::GroupLabel);
    QCOMPARE(labels[0].at, QPoint(x0 + 148, Y0 + 3780 - 165));
    QCOMPARE(labels[1].at, QPoint(x0 + 148, Y0 + 3780 - 71));
    // Group labels are drawn opaque in print.
    QVERIFY(labels[0].opaque);
    QCOMPARE(itemsOf(p2, Item::SideLabel)[0].at, QPoint(x0 + 148, Y0 + 3780 + 47));
    const QList<Item> bars = itemsOf(p2, Item::Value);
    QCOMPARE(bars[0].rect().left(), x0);
    // A printed column is 3543 / 24 ≈ 147.6 px, rounded to 148.
    QCOMPARE(bars[0].rect().right(), x0 + 148);
    // Bar 1 rises from the base line, so it is an excess.
    QCOMPARE(bars[0].rect().bottom(), Y0 + 2953);
    QCOMPARE(bars[0].penWidth, 2);
  }

  // A compared measurement of zeros (manual entry can store one) draws with
  // a mean taken as 1, in print as on screen, instead of dividing by zero.
  void zeroComparedMean() {
    const MeridianModel model;
    // Mean 0 with all values 0, shown. Even the smallest threshold, deficiency 6.07, is over six
    // times the mean taken as 1, and one mean already reaches the frame.
    const ComparisonPanelInput zeros{0, {}, true};
    for (const ComparisonChart &chart :
         {PrintComparisonPanel(model, 2, 600, 709, 3000, 3543, zeros, kCompareCurve),
          ScreenComparisonPanel(model, 2, 691, 586, zeros, kCompareCurve)}) {
      QCOMPARE(itemsOf(chart, Item::MeanText).value(0).text, QStringLiteral("0.0"));
      // The base line y is read from each chart, so the same check works in print and on screen.
      const int base = itemsOf(chart, Item::BaseLine).value(0).line.y1();
      const QList<Item> markers = itemsOf(chart, Item::Value);
      QCOMPARE(markers.size(), 24);
      for (const Item &m : markers) {
        QCOMPARE(m.rect().center().y(), base);
        QCOMPARE(m.fill, model.GradeColourNormal);
      }
      // The thresholds of a mean of 0 scaled by 1 lie outside the panel.
      QVERIFY(itemsOf(chart, Item::Reference).isEmpty());
    }
  }

  void customOrderLabelsAndPairs() {
    MeridianModel model;
    // Switches the model to order mode 1 with the remaining arguments empty or 0. Only the pair
    // order and the labels are checked.
    ApplyOrderAndFactorModes(model, 1, {}, 0, {});
    const ComparisonChart chart = ScreenComparisonPanel(model, 1, 691, 586, panelOf(model, kCaseA), kCompareBars);
    const QList<Item> bars = itemsOf(chart, Item::Value);
    // The default order pairs slot k with slot k + 6, which would make bars 2 and 3 slots 2 and 8;
    // here the second pair is slots 6 and 12.
    QCOMPARE(bars[2].slot, 6); // the second group is LI
    QCOMPARE(bars[3].slot, 12);
    // Label 2 is the second group's name, because each group has a name label and an element
    // label.
    QCOMPARE(itemsOf(chart, Item::GroupLabel)[2].text, QStringLiteral("大肠"));
  }

  // The page: heading centred on at most 4 inches, the data blocks, and the
  // chart block below them, lower when a compared measurement is shown.
  void reportPageLayout() {
    const MeridianModel model;
    ComparisonReportData d;
    d.userData1 = QStringLiteral("康宁诊所");
    d.printedAt = ToDayNumber(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 6)));
    // The base measurement is not flagged (standard potential, green) and was taken one day before
    // printing. The compared one is flagged (high potential, red) and was taken 30 days before.
    d.base = {QStringLiteral("A'1"), QStringLiteral("王"), 42.3958, false, d.printedAt - 1};
    d.compared = {QStringLiteral("B2"), QStringLiteral("李"), 100, true, d.printedAt - 30};
    d.panel1 = panelOf(model, kCaseA);
    d.panel2 = panelOf(model, unbalanced());
    // Line height LH: fakeMeasure's x-height of 100 plus 24.
    const int dpi = 600, LH = 24 + 100;

    for (bool chosen : {false, true}) {
      d.chosen = chosen;
      // A page 4961 pixels wide (A4 at 600 dpi) is taken as 8 inches, 4800.
      const ComparisonChart page = ComparisonReportLayout(model, d, dpi, 4961, fakeMeasure());
      const Item *title = textItem(page, QStringLiteral("S.O.V.A. 能量比对分析报表"));
      QVERIFY(title);
      // 2400 is half the 4800 taken as the page width; every width comes from fakeMeasure.
      QCOMPARE(title->at, QPoint(2400, 236));
      QCOMPARE(title->pointSize, 14);
      QVERIFY(title->centred);
      const Item *user1 = textItem(page, QStringLiteral("康宁诊所"));
      QVERIFY(user1);
      // The heading is at 236, and the first user line comes 94 plus one line below it.
      QCOMPARE(user1->at.y(), 236 + 94 + LH);
      QCOMPARE(user1->colour, QColor(0, 0, 255));
      // The empty second line keeps its space.
      int y = 236 + 94 + LH + LH + 71 + LH;
      const Item *printed = textItem(page, QStringLiteral("打印时间: ") + ShortDateText(d.printedAt) +
                                               QStringLiteral(", ") + LongTimeText(d.printedAt));
      QVERIFY(printed);
      // The printed-time line follows the two user lines and a 71-pixel gap.
      QCOMPARE(printed->at, QPoint(236, y));
      y += LH;
      const QList<Item> rule = itemsOf(page, Item::Rule);
      QCOMPARE(rule.size(), 1);
      // The rule runs from x 71 to 47 short of the 4800 width.
      QCOMPARE(rule[0].line, QLine(71, y, 4800 - 47, y));
      y += LH;
      QCOMPARE(textItem(page, QStringLiteral("1. 原始资料"))->at, QPoint(236, y));
      y += 71 + LH;
      QCOMPARE(textItem(page, QStringLiteral("编号:  A'1"))->at, QPoint(236, y));
      QCOMPARE(textItem(page, QStringLiteral("姓名:  王"))->at, QPoint(1417, y));
      // The base mean 42.3958 is shown with one decimal.
      QCOMPARE(textItem(page, QStringLiteral("体能:  42.4"))->at, QPoint(2717, y));
      const QString potential = QStringLiteral("测量电位:  ");
      QCOMPARE(textItem(page, potential)->at, QPoint(3780, y));
      const Item *standard = textItem(page, QStringLiteral("标准电位"));
      // "测量电位:  " has 7 characters. The expected 50 per character is the fake width at 10 points,
      // so the potential text starts at 3780 + 350 = 4130.
      QCOMPARE(standard->at, QPoint(3780 + int(potential.size()) * 50, y));
      QCOMPARE(standard->colour, QColor(0, 128, 0));
      y += LH;
      QCOMPARE(textItem(page, QStringLiteral("测量日期:  ") + ShortDateText(d.printedAt - 1))->at, QPoint(236, y));
      const Item *compared = textItem(page, QStringLiteral("2. 比对数据"));
      const Item *high = textItem(page, QStringLiteral("高电位"));
      if (chosen) {
        // The compared block adds a 142 gap, its heading, then 71 and one line down to its data
        // row, then its date line.
        y += 142 + LH;
        QCOMPARE(compared->at, QPoint(236, y));
        y += 71 + LH;
        QCOMPARE(textItem(page, QStringLiteral("编号:  B2"))->at.y(), y);
        QCOMPARE(high->colour, QColor(255, 0, 0));
        y += LH;
      } else {
        // "2. 比对数据" is also the printed panel's title, so that is the only match allowed when no
        // measurement is chosen.
        QVERIFY(!compared || compared->role == Item::Title); // only the panel title
        QVERIFY(!high);
      }
      // The chart block starts 236 and one line below the last data line, and the panel top Y0 is
      // one line lower still.
      y += 236 + LH;
      const int Y0 = y + LH;
      QCOMPARE(itemsOf(page, Item::Axis, 1).value(0).line, QLine(709, Y0 + 47, 709, Y0 + 1607));
      // Panel 2 gets bars only when a measurement is chosen, even though d.panel2 is always
      // filled.
      QCOMPARE(itemsOf(page, Item::Value, 2).size(), chosen ? 24 : 0);
      for (const Item &i : page)
        if (i.kind == Item::Text)
          QVERIFY(i.pointSize > 0);
      // The bottom texts of panel 2 still fit an A4 page (7016 px high).
      QVERIFY(ComparisonReportBottom(page, LH) < 7016 - 2 * 118);
    }
  }

  // The chart painted into an image: bars in their colours, the mean text
  // and the dotted curve visible.
  void paintedChartPixels() {
    const MeridianModel model;
    QImage image(691, 586, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The painter is destroyed when the block closes, so painting has ended before any pixel is
      // read.
      QPainter p(&image);
      PaintComparisonChart(p, ScreenComparisonChart(model, 691, 586, panelOf(model, kCaseA),
                                                    panelOf(model, unbalanced()), kCompareBars));
    }
    // Inside bar 1 of panel 2 (strong excess) and bar 13 (strong deficiency).
    QCOMPARE(image.pixelColor(44, 400), model.GradeColourStrong);
    // Bar 1 of panel 2 covers x 30–58 and y 362–430, which holds (44, 400). The centre of column
    // 13 is (ChartRound(360.5) + ChartRound(388.04)) / 2; with halves rounding to even that is
    // (360 + 388) / 2 = 374, inside a bar running from 430 down to 531.
    const int x13 = (ChartRound(661.0 / 24 * 12 + 30) + ChartRound(661.0 / 24 * 13 + 30)) / 2;
    QCOMPARE(image.pixelColor(x13, 500), model.GradeColourStrong);
    // The separator and a base line.
    QCOMPARE(image.pixelColor(10, 299), QColor(192, 192, 192));
    // A point on panel 2's base line, y 430.
    QCOMPARE(image.pixelColor(200, 430), QColor(0, 0, 0));
  }

  // The comparison state: corrected values of the base recomputed with the
  // factors in force, picked values corrected by position, names from the
  // subject given.
  void comparisonState() {
    // The context is filled before the Comparison is built from it.
    Context ctx;
    ctx.CurrentMeasurement.PointValue = kCaseA;
    ctx.CurrentSubject.CustNo = QStringLiteral("12");
    ctx.Compared.ComparedName = QStringLiteral("earlier");
    Comparison c(ctx);
    // Building the Comparison already writes the corrected values into the context: slot 1 is 42.0
    // × 0.8541.
    QCOMPARE(ctx.CurrentMeasurement.CorrectedValue[1], 42.0 * 0.8541);
    c.FormShow();
    // baseMean is the mean of the raw values, not of the corrected ones.
    QCOMPARE(c.baseMean(), MeanOfPoints(kCaseA));
    QVERIFY(!c.ComparedChosen());
    QCOMPARE(c.CompareChartMode(), int(kCompareBars));
    QVERIFY(!c.panel(2).shown);
    // The earlier name stays in the context even though panel 2 is not shown.
    QCOMPARE(c.compared().name, QStringLiteral("earlier")); // kept from before, not shown

    MeasurementRecord m;
    m.CustNo = QStringLiteral("other");
    m.SO = unbalanced();
    m.SoVota = true;
    m.SoDate = 46000.5;
    SubjectRecord s;
    s.CustNo = QStringLiteral("B'7");
    s.Name = QStringLiteral("李四");
    // Pick takes the values from the measurement and the number and name from the subject passed
    // with it.
    c.Pick(m, s);
    QVERIFY(c.ComparedChosen());
    // The mean of the raw values, (12 × 180 + 12 × 20) / 24 = 100.
    QCOMPARE(ctx.Compared.ComparedMean, 100.0);
    // Slot 13 is stored as 20 unchanged, while slot 8 becomes 180 × 0.9318: the correction depends
    // on position.
    QCOMPARE(ctx.Compared.ComparedValue[13], 20.0);
    QCOMPARE(ctx.Compared.ComparedValue[8], 180.0 * 0.9318);
    // The number comes from the subject, not from the record's own CustNo "other".
    QCOMPARE(c.compared().custNo, QStringLiteral("B'7"));
    QVERIFY(c.compared().highPotential);
    QCOMPARE(c.compared().date, 46000.5);
    c.setCompareChartMode(2);
    QCOMPARE(c.CompareChartMode(), 2);
    // Mode 7 is ignored and mode 2 is kept.
    c.setCompareChartMode(7);
    QCOMPARE(c.CompareChartMode(), 2);

    // A new window starts with nothing chosen and bars; the values stay.
    Comparison again(ctx);
    QVERIFY(!again.ComparedChosen());
    QCOMPARE(again.CompareChartMode(), int(kCompareBars));
    QCOMPARE(again.compared().custNo, QStringLiteral("B'7"));
  }
};

// QTEST_MAIN rather than the GUI-less variant, since this test paints into a QImage.
QTEST_MAIN(TestComparisonChart)
#include "test_comparison_chart.moc"
