/*
 * Builds the energy composition chart as a ChartScene of drawing items. A round frame on the left
 * holds twelve sectors, one per meridian in measuring order, with the overall balance index in the
 * hub. A table on the lower right lists each left and right point score and their means. Each
 * meridian's value is the mean of the left and right point balances of its model.OrderPairs entry,
 * so the sectors and the table index the pair and name tables by the same 1..12 order.
 */
#include "analysis/CompositionChart.h"

#include "base/Format.h"
#include "base/MeridianModel.h"

#include <cmath>

namespace {
// Scores are tenths, so a mean of two is a multiple of 0.05; compare with a
// margin far below that so that 8.0 reached through (7.9 + 8.1)/2 counts as 8.
constexpr double kScoreMargin = 1e-9;
// Sector angles are kept in degrees; this converts them for std::cos.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
} // namespace

// The frame spans x from W/14 to W/14·8.3 and y from 30 to H − 30. For example, an area 700 wide
// gives x 50..415, which leaves room for the table starting at 417.
RoundChartFrame MakeCompositionFrame(QSize area) {
  const double W = area.width(), H = area.height();
  return MakeRoundChartFrame(ChartRound(W / 14), 30, ChartRound(W / 14 * 8.3), ChartRound(H - 30));
}

// Entry 1 starts at 90° and each entry adds 30°, so entry 12 spans 420°..450°, the same place as
// 60°..90°, and the twelve sectors close the circle.
double CompositionSectorFrom(int i) { return 30.0 * (i - 1) + 90; }
// A score of 1.0 gives 5/14 of the radius and 10.0 gives exactly 1.0, so even the lowest score
// reaches past the hub ring drawn at 3/14.
double CompositionRadius(double v) { return (v + 4) / 14; }

// The bands are checked from the top down, and both bounds share the margin. A mean of
// 7.999999999999 therefore counts as normal, while 7.95 is mild.
QColor CompositionSectorColour(const MeridianModel &model, double v) {
  if (v >= 8 - kScoreMargin)
    return model.GradeColourNormal;
  return v >= 7 - kScoreMargin ? model.GradeColourMild : model.GradeColourStrong;
}

// Uses the same thresholds and margin as the sector colour, but with fixed text colours for the
// table.
QColor CompositionScoreColour(double v) {
  if (v >= 8 - kScoreMargin)
    return QColor(53, 210, 45);
  return v >= 7 - kScoreMargin ? kChartOlive : kChartRed;
}

// For an area of 700×480 this gives X0 = 417, Y0 = 320 and TW = 700 − 417 − 80 = 203, so column c
// lies at 417 + 29·c.
CompositionTable MakeCompositionTable(QSize area) {
  const double W = area.width(), H = area.height();
  CompositionTable t;
  t.X0 = ChartRound(W - W / 3 - 50);
  t.Y0 = ChartRound(H - H / 3);
  t.TW = area.width() - t.X0 - 80;
  return t;
}

ChartScene MakeCompositionChart(const AnalysisResult &r, const MeridianModel &model, QSize area) {
  ChartScene sc;
  sc.title = QStringLiteral("能量组成分析图 - E.C.I.");
  const RoundChartFrame f = MakeCompositionFrame(area);

  for (int i = 1; i <= 12; ++i) {
    const SlotPair &p = model.OrderPairs[std::size_t(i)];
    // The mean of two tenths, for example (7.9 + 8.1)/2 = 8.0, can fall a hair below 8, which is
    // why the colour checks carry a margin.
    const double v = (r.PointBalance[std::size_t(p.left)] + r.PointBalance[std::size_t(p.right)]) / 2;
    const QColor c = CompositionSectorColour(model, v);
    const double a1 = CompositionSectorFrom(i), a2 = a1 + 30, a = a1 + 15;
    // The filled sector reaches the score's radius; the next item outlines the full-radius sector
    // in light grey with QColor() as its fill.
    sc.pie(f.box(CompositionRadius(v)), a1, a2, {c, 1}, c);
    sc.pie(f.fullBox(), a1, a2, {kChartLightGrey, 2}, QColor());
    // The name stands outside the rim, pushed off by part of its width so it
    // clears the rim on either side of the clock.
    const double cosA = std::cos(a * kDegree);
    const QString &name = model.MeridianTable[std::size_t(model.MeasuringOrder[std::size_t(i)])].Name;
    sc.text(f.cx - cosA * 1.1 * f.rx, ChartRound(f.y(a, 1.1) - 5), name, Qt::black, i <= 6 ? cosA / 2 : -cosA / 2);
    sc.text(f.x(a, 0.5), ChartRound(f.y(a, 0.5) - 5), FormatNumber("%3.1f", v), Qt::black, -0.5);
  }
  // The rim and hub are added after all twelve sectors, so in item order they lie over the sector
  // edges and centres.
  sc.ellipse(f.fullBox(), {kChartGrey, 3});
  sc.ellipse(f.box(3.0 / 14), {kChartLightGrey, 1}, kChartHubFill);
  sc.text(f.cx, f.cy, FormatNumber("%3.1f", r.OverallBalance), kChartBlue, -0.5, ChartFont{23, true, true});
  sc.text(f.cx, f.cy - 20, QStringLiteral("整体平衡指标"), Qt::black, -0.5);

  const CompositionTable t = MakeCompositionTable(area);
  const int Y0 = t.Y0;
  // The table's horizontal rules run from 5 px before column 1 to 15 px past the table's right
  // edge; with the example table that is about 441 to 635.
  const double left = t.column(1) - 5, right = t.X0 + t.TW + 15;
  sc.text(t.column(4.5), Y0 - 40, QStringLiteral("经络组成平衡指标"), kChartBlue, -0.5);
  // The thick rules at Y0 − 20 and Y0 + 130 close the table, and the thin rule at Y0 + 50 splits
  // it into an upper and a lower block. Each block has three rows: names, left scores (+20) and
  // right scores (+40).
  sc.line(ChartRound(left), Y0 - 20, ChartRound(right), Y0 - 20, {Qt::black, 2});
  sc.line(ChartRound(left), Y0 + 130, ChartRound(right), Y0 + 130, {Qt::black, 2});
  sc.line(ChartRound(left), Y0 + 50, ChartRound(right), Y0 + 50, {Qt::black, 1});
  sc.text(left, Y0 + 10, QStringLiteral("左侧"), kChartMaroon);
  sc.text(left, Y0 + 80, QStringLiteral("左侧"), kChartMaroon);
  sc.text(left, Y0 + 30, QStringLiteral("右侧"), kChartMaroon);
  sc.text(left, Y0 + 100, QStringLiteral("右侧"), kChartMaroon);

  const ChartFont bold{8, true};
  for (int i = 1; i <= 12; ++i) {
    const SlotPair &p = model.OrderPairs[std::size_t(i)];
    // Entries 1..6 go to columns 2..7 of the upper block and entries 7..12 to columns 2..7 of the
    // lower block; the side labels stand at `left` before column 1.
    const double x = t.column(i <= 6 ? i + 1 : i - 5);
    const int top = i <= 6 ? Y0 - 10 : Y0 + 60;
    const double l = r.PointBalance[std::size_t(p.left)], rr = r.PointBalance[std::size_t(p.right)];
    sc.text(x, top, model.MeridianTable[std::size_t(model.MeasuringOrder[std::size_t(i)])].Name, kChartNavy, -0.5);
    sc.text(x, top + 20, FormatNumber("%2.1f", l), CompositionScoreColour(l), -0.5, bold);
    sc.text(x, top + 40, FormatNumber("%2.1f", rr), CompositionScoreColour(rr), -0.5, bold);
  }

  // The means row uses columns 4, 5 and 7 for left, right and combined, with the combined figure
  // in a larger bold font.
  sc.text(t.column(4), Y0 + 140, QStringLiteral("左侧"), kChartBlue, -0.5);
  sc.text(t.column(5), Y0 + 140, QStringLiteral("右侧"), kChartBlue, -0.5);
  sc.text(t.column(7), Y0 + 140, QStringLiteral("合并"), kChartBlue, -0.5);
  sc.text(left, Y0 + 160, QStringLiteral("平均"), kChartNavy, 0, bold);
  sc.text(t.column(4), Y0 + 160, FormatNumber("%2.1f", r.LeftBalanceMean), CompositionScoreColour(r.LeftBalanceMean),
          -0.5, bold);
  sc.text(t.column(5), Y0 + 160, FormatNumber("%2.1f", r.RightBalanceMean), CompositionScoreColour(r.RightBalanceMean),
          -0.5, bold);
  sc.text(t.column(7), Y0 + 160, FormatNumber("%2.1f", r.MeridianBalance), CompositionScoreColour(r.MeridianBalance),
          -0.5, ChartFont{14, true});
  return sc;
}
