/*
 * Builds the on-screen meridian excess/deficiency charts as ChartScene drawing lists, in bar or
 * slope-curve style. A MeridianChartFrame is computed once from the paint area and the body
 * energy. It fixes the left margin, the base line at half height and the pixel scale. The exported
 * x and y helpers turn group, bar and deviation numbers into pixels from that frame.
 * makeMeridianChart draws the axes, divider and dotted grid, then the bars or slope segments, then
 * the parts both styles share, then the legend, so later items overlay earlier ones.
 */
#include "analysis/MeridianCharts.h"

#include "base/Format.h"
#include "base/MeridianModel.h"

#include <cmath>

// Example: a 650 × 400 area with body energy 40 gives W 600, H 400, Y0 200 (integer division) and
// s 5.0, so a deviation of 40 reaches the top. s stays 0 when the energy is not positive, which
// puts every deviation on the base line.
MeridianChartFrame MakeMeridianChartFrame(QSize area, double bodyEnergy) {
  MeridianChartFrame f;
  f.W = area.width() - f.L;
  f.H = area.height();
  f.Y0 = f.H / 2;
  f.E = bodyEnergy;
  f.s = bodyEnergy > 0 ? f.Y0 / bodyEnergy : 0;
  return f;
}

// With Y0 200 and s 5, d = 10 gives 150, and d = 50 gives −50, which is held at 5. Downwards, d =
// −50 gives 450, past H 400, and becomes 395; d = −40 gives exactly 400 and is kept.
int DeviationY(const MeridianChartFrame &f, double d) {
  if (d >= 0) {
    const int y = ChartRound(f.Y0 - d * f.s);
    return y < 5 ? 5 : y;
  }
  const int y = ChartRound(f.Y0 + std::fabs(d) * f.s);
  return y > f.H ? f.H - 5 : y;
}

int GroupCentreX(const MeridianChartFrame &f, int i) { return f.L + ChartRound(f.W / 12.0 * (i - 1) + f.W / 24.0); }
int GroupLineX(const MeridianChartFrame &f, int i) { return f.L + ChartRound(f.W / 12.0 * i); }
// Rounding W/24 and the group offset separately can land one pixel away from GroupCentreX for the
// same group at some widths.
int CentreLineX(const MeridianChartFrame &f, int i) {
  return f.L + ChartRound(f.W / 24.0) + ChartRound(f.W / 12.0 * (i - 1));
}
int BarLeftX(const MeridianChartFrame &f, int k) { return f.L + ChartRound(f.W / 24.0 * (k - 1)); }
int BarRightX(const MeridianChartFrame &f, int k) { return f.L + ChartRound(f.W / 24.0 * k); }
int ThresholdY(const MeridianChartFrame &f, double d) { return ChartRound(f.Y0 - f.s * d); }

namespace {

enum class MeridianStyle { Bars, Slope };

// The parts both charts share, drawn after the bars or the curve: side
// arrows, threshold lines, scale ticks and the labels under the groups.
void drawCommonParts(ChartScene &sc, const MeridianChartFrame &f, const AnalysisResult &r,
                     const MeridianModel &model) {
  const ChartPen none{Qt::black, 0, Qt::NoPen};
  for (int i = 1; i <= 12; ++i) {
    // SideGrade is indexed through MeasuringOrder, so group i of the chart shows the meridian
    // measured i-th. A grade of 0 draws no arrow.
    const int g = r.SideGrade[std::size_t(model.MeasuringOrder[std::size_t(i)])];
    if (g == 0)
      continue;
    // Only ±1 takes the mild colour; any other nonzero grade takes the strong one.
    const QColor fill = std::abs(g) == 1 ? model.GradeColourMild : model.GradeColourStrong;
    const int cx = GroupCentreX(f, i);
    // For a positive grade the shaft sits left of the centre and the head points right; a negative
    // grade mirrors this. Both span y 22..40 near the top.
    if (g > 0) { // left higher: pointing right
      sc.rect(cx - 5, 22, cx - 1, 40, none, fill);
      sc.polygon(QPolygon({QPoint(cx + 13, 30), QPoint(cx + 1, 22), QPoint(cx + 1, 38)}), none, fill);
    } else {
      sc.rect(cx + 1, 22, cx + 5, 40, none, fill);
      sc.polygon(QPolygon({QPoint(cx - 13, 30), QPoint(cx - 1, 22), QPoint(cx - 1, 38)}), none, fill);
    }
  }

  struct Threshold {
    double d;
    double label;
    QColor colour;
  };
  // Each line sits at its offset from the base line through the unclamped ThresholdY. Its label
  // shows the absolute level: body energy 40 with Excess 10 is labelled "50.0".
  const Threshold thresholds[] = {
      {r.StrongExcess, f.E + r.StrongExcess, kChartRed},
      {-r.StrongDeficiency, f.E - r.StrongDeficiency, kChartRed},
      {r.Excess, f.E + r.Excess, kChartOlive},
      {-r.Deficiency, f.E - r.Deficiency, kChartOlive},
  };
  for (const Threshold &t : thresholds) {
    const int y = ThresholdY(f, t.d);
    sc.line(f.L, y, f.L + f.W, y, {t.colour, 1, Qt::DotLine});
    sc.text(10, y - 8, FormatNumber("%5.1f", t.label), t.colour);
  }

  // Eighteen ticks at twentieths of the height. i = 10 would fall on the base line at H/2 and is
  // skipped. The tick length W/80 uses integer division.
  for (int i = 1; i <= 18; ++i) {
    if (i == 10)
      continue;
    const int y = ChartRound(f.H / 20.0 * i);
    sc.line(f.L, y, f.L + f.W / 80, y, {Qt::black, 1});
  }

  for (int i = 1; i <= 12; ++i) {
    const MeridianRecord &m = model.MeridianTable[std::size_t(model.MeasuringOrder[std::size_t(i)])];
    const int cx = GroupCentreX(f, i);
    sc.text(cx, f.H - 46, m.Name, kChartGreen, -0.5);
    sc.text(cx, f.H - 30, m.Element, kChartBlue, -0.5);
  }
  const QString leftRight = QStringLiteral("左    右");
  sc.text(GroupCentreX(f, 1), f.H - 15, leftRight, kChartRed, -0.5);
  sc.text(GroupCentreX(f, 7), f.H - 15, leftRight, kChartRed, -0.5);
  sc.text(GroupCentreX(f, 4), f.H - 15, QStringLiteral("Hand  手"), kChartRed, -0.5);
  sc.text(GroupCentreX(f, 10), f.H - 15, QStringLiteral("Foot 足"), kChartRed, -0.5);
}

void drawLegend(ChartScene &sc, const MeridianChartFrame &f, const MeridianModel &model, MeridianStyle style) {
  const QColor fills[] = {model.GradeColourNormal, model.GradeColourMild, model.GradeColourStrong};
  const QString texts[] = {QStringLiteral("正常"), QStringLiteral("注意"), QStringLiteral("警告")};
  // The legend boxes start at the 15th, 18th and 21st bar cells. The bar style draws a taller box
  // (y 0..20) than the slope style (5..17).
  const int ks[] = {15, 18, 21};
  for (int n = 0; n < 3; ++n) {
    const double k = ks[n];
    if (style == MeridianStyle::Bars)
      sc.rect(f.L + ChartRound(f.W / 24.0 * k) + 2, 0, f.L + ChartRound(f.W / 24.0 * k + 25), 20, {Qt::black, 1},
              fills[n]);
    else
      sc.rect(f.L + ChartRound(f.W / 24.0 * k) + 10, 5, f.L + ChartRound(f.W / 24.0 * k + 23), 17, {Qt::black, 1},
              fills[n]);
    sc.text(f.L + ChartRound(f.W / 24.0 * k + 32), 4, texts[n], kChartBlue);
  }
}

ChartScene makeMeridianChart(const AnalysisResult &r, const MeridianModel &model, QSize area, MeridianStyle style) {
  ChartScene sc;
  sc.title = style == MeridianStyle::Bars ? QStringLiteral("经络虚实分析图-长条") : QStringLiteral("经络虚实分析图-斜率曲线");
  // The negated test also turns away a NaN energy, leaving a scene that holds only the title.
  if (!(r.BodyEnergy > 0))
    return sc;
  const MeridianChartFrame f = MakeMeridianChartFrame(area, r.BodyEnergy);
  const bool bars = style == MeridianStyle::Bars;

  sc.line(f.L, 0, f.L, f.H, {Qt::black, 3});
  sc.line(f.L, f.Y0, f.L + f.W, f.Y0, {Qt::black, 3});
  sc.text(10, f.Y0 - 8, FormatNumber("%5.1f", f.E), kChartNavy);

  const int divider = f.L + f.W / 2;
  // The hand/foot divider rises from the bottom to H/8 for bars or to H/14 for the slope curve.
  sc.line(divider, f.H, divider, bars ? f.H / 8 : f.H / 14, {Qt::black, 2});
  for (int i = 1; i <= 12; ++i) {
    if (i != 6) {
      const int x = GroupLineX(f, i);
      sc.line(x, bars ? f.H / 6 : f.H / 12, x, f.H, {kChartNavy, 1, Qt::DotLine});
    }
    const int x = CentreLineX(f, i);
    sc.line(x, bars ? f.Y0 : f.H / 10, x, f.H - ChartRound(f.H / 10.0), {kChartGrey, 1, Qt::DotLine});
  }

  if (bars) {
    for (int k = 1; k <= 24; ++k) {
      // Bars k = 2i−1 and 2i both use OrderPairs[i]. Odd k takes the left slot and even k the
      // right, so k 3 is the left slot of pair 2.
      const SlotPair &p = model.OrderPairs[std::size_t((k + 1) / 2)];
      const int slot = k % 2 ? p.left : p.right;
      sc.rect(BarLeftX(f, k), f.Y0, BarRightX(f, k), DeviationY(f, r.Deviation[std::size_t(slot)]), {Qt::black, 1},
              GradeColour(model, r.PointGrade[std::size_t(slot)]));
    }
  } else {
    for (int i = 1; i <= 12; ++i) {
      const SlotPair &p = model.OrderPairs[std::size_t(i)];
      const double dL = r.Deviation[std::size_t(p.left)], dR = r.Deviation[std::size_t(p.right)];
      const int yL = DeviationY(f, dL), yR = DeviationY(f, dR);
      const double cell = f.W / 24.0;
      // The segment joins the middles of the pair's two cells (cell start plus W/48, half a cell).
      // It is blue when the right deviation is higher and red otherwise, ties included.
      sc.line(f.L + ChartRound(cell * (2 * i - 2) + f.W / 48.0), yL, f.L + ChartRound(cell * (2 * i - 1) + f.W / 48.0),
              yR, {dR > dL ? kChartBlue : kChartRed, 2, Qt::DotLine});
      // Each marker is a 10-pixel-high box across its cell, inset 2 pixels on the left and 1 on
      // the right, and filled by the slot's point grade.
      sc.rect(f.L + ChartRound(cell * (2 * i - 2) + 2), yL - 5, f.L + ChartRound(cell * (2 * i - 2) + cell - 1), yL + 5,
              {Qt::black, 1}, GradeColour(model, r.PointGrade[std::size_t(p.left)]));
      sc.rect(f.L + ChartRound(cell * (2 * i - 1) + 2), yR - 5, f.L + ChartRound(cell * (2 * i - 1) + cell - 1), yR + 5,
              {Qt::black, 1}, GradeColour(model, r.PointGrade[std::size_t(p.right)]));
    }
  }

  // The shared parts come last so the arrows, threshold lines and labels stay on top of the bars
  // or curve.
  drawCommonParts(sc, f, r, model);
  drawLegend(sc, f, model, style);
  return sc;
}

} // namespace

ChartScene MakeMeridianBarChart(const AnalysisResult &r, const MeridianModel &model, QSize area) {
  return makeMeridianChart(r, model, area, MeridianStyle::Bars);
}

ChartScene MakeMeridianSlopeChart(const AnalysisResult &r, const MeridianModel &model, QSize area) {
  return makeMeridianChart(r, model, area, MeridianStyle::Slope);
}
