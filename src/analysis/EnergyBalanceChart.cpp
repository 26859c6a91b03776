/*
 * Lays out the energy balance chart as a ChartScene. MakeEnergyBalanceFrame puts the quadrant
 * field in the upper left 4/5 × 7/8 of the area, and its x/y helpers map ratios onto the field.
 * MakeEnergyBalanceChart then adds the field, the sex-dependent reference boxes, the yin/yang
 * strip below the field and two vertical bars to its right. Marker positions come from
 * EnergyBalanceMarkerPositions, which clamps each one into its range. Marker colours come from the
 * result's index grades. Because the chart divides several means by others, it returns a scene
 * holding only its title unless those divisors and the body energy are positive.
 */
#include "analysis/EnergyBalanceChart.h"

#include "base/Format.h"
#include "base/MeridianModel.h"

#include <cmath>

// For a 500×400 area this gives Wp 400, Hp 350, and with the 30 px margin fw 340 and fh 290.
EnergyBalanceFrame MakeEnergyBalanceFrame(QSize area) {
  EnergyBalanceFrame f;
  f.Wp = area.width() * 4.0 / 5.0;
  f.Hp = area.height() * 7.0 / 8.0;
  f.fw = f.Wp - 2 * f.m;
  f.fh = f.Hp - 2 * f.m;
  return f;
}

// The position is rounded first and then clamped to 5..limit − 5. With limit 400, a position of 2
// gives 5 and 398.4 gives 395.
int KeepInField(double position, double limit) {
  const int p = ChartRound(position);
  if (p < 5)
    return 5;
  const int high = ChartRound(limit - 5);
  return p > high ? high : p;
}

// Only the magnitude counts: ±1 and ±2 are yellow, and any magnitude above 2 is red.
QColor BalanceMarkerColour(int grade) {
  const int a = std::abs(grade);
  return a == 0 ? kChartLime : a <= 2 ? kChartYellow : kChartRed;
}

// Red outranks yellow: grades (0, 3) give red, (1, 0) give yellow, and only (0, 0) gives lime.
QColor QuadrantMarkerColour(int upperLowerGrade, int leftRightGrade) {
  if (upperLowerGrade == 0 && leftRightGrade == 0)
    return kChartLime;
  if (std::abs(upperLowerGrade) > 2 || std::abs(leftRightGrade) > 2)
    return kChartRed;
  return kChartYellow;
}

// Every ratio here divides by a mean that MakeEnergyBalanceChart has checked to be positive before
// calling. With fw 340, ratio 1.0 maps to x = 30 + 340 − 340·0.5 = 200, the crossing of the axes.
EnergyBalanceMarkers EnergyBalanceMarkerPositions(const EnergyBalanceFrame &f, const AnalysisResult &r) {
  EnergyBalanceMarkers m;
  m.ratio = QPoint(KeepInField(f.x(r.LeftMean / r.RightMean), f.Wp), KeepInField(f.y(r.UpperMean / r.LowerMean), f.Hp));
  m.yinYangX = KeepInField(f.x(r.YinMean / r.YangMean), f.Wp);
  m.energyY = KeepInField(f.energyY(r.BodyEnergy), f.Hp);
  m.autonomicY = KeepInField(f.autonomicY(r.MaxGroupMean / r.MinGroupMean), f.Hp);
  return m;
}

// The fields are in order leftRightLow, leftRightHigh, upperLowerLow, upperLowerHigh; only the
// upper/lower limits change with the sex.
RatioBox InnerRatioBox(bool MaleSubject) {
  return MaleSubject ? RatioBox{0.87, 1.15, 0.87, 1.2} : RatioBox{0.87, 1.15, 0.77, 1.1};
}

RatioBox OuterRatioBox(bool MaleSubject) {
  return MaleSubject ? RatioBox{0.67, 1.35, 0.73, 1.4} : RatioBox{0.67, 1.35, 0.64, 1.25};
}

// Example: with fw 340, leftRightHigh 1.15 maps to x = 370 − 340·0.85/1.4 ≈ 163.6, which rounds to
// 164.
QRect RatioBoxRect(const EnergyBalanceFrame &f, const RatioBox &b) {
  // High ratios lie left and up, so the high limits give the top left corner.
  return QRect(QPoint(ChartRound(f.x(b.leftRightHigh)), ChartRound(f.y(b.upperLowerHigh))),
               QPoint(ChartRound(f.x(b.leftRightLow)), ChartRound(f.y(b.upperLowerLow))));
}

// The fields are in order mildLow, mildHigh, normalLow, normalHigh, so a male subject's mild band
// is 19..75 µA and the normal band 30..65 µA.
EnergyBands BodyEnergyBands(bool MaleSubject) {
  return MaleSubject ? EnergyBands{19, 75, 30, 65} : EnergyBands{18, 72, 28, 62};
}

// A null picture is returned as it is. Otherwise the picture is converted to ARGB32, so the
// scanlines can be read as QRgb.
QImage TransparentBackground(const QImage &picture) {
  if (picture.isNull())
    return picture;
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  // The key and each pixel have their alpha forced opaque before comparing, so only the colour has
  // to match. Matching pixels become 0, fully transparent.
  const QRgb key = out.pixel(0, out.height() - 1) | 0xff000000u;
  for (int y = 0; y < out.height(); ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] | 0xff000000u) == key)
        line[x] = 0;
  }
  return out;
}

namespace {

// A vertical band bar: the whole bar strong, the mild and normal bands over it,
// each outlined in its own colour; then the orange and black frames.
void drawBandBar(ChartScene &sc, double x1, double x2, double top, double bottom, double mildTop, double mildBottom,
                 double normalTop, double normalBottom, const MeridianModel &model) {
  // Each band is filled and outlined in the same colour. The bands are added strong, then mild,
  // then normal, so each narrower band sits over the one before.
  const auto band = [&](double y1, double y2, const QColor &c) {
    sc.rect(ChartRound(x1), ChartRound(y1), ChartRound(x2), ChartRound(y2), {c, 1}, c);
  };
  band(top, bottom, model.GradeColourStrong);
  band(mildTop, mildBottom, model.GradeColourMild);
  band(normalTop, normalBottom, model.GradeColourNormal);
  sc.rect(ChartRound(x1), ChartRound(top), ChartRound(x2), ChartRound(bottom), {kChartOrange, 3});
  sc.rect(ChartRound(x1), ChartRound(top), ChartRound(x2), ChartRound(bottom), {Qt::black, 1});
}

// A horizontal marker on a vertical bar at y: the filled box, its orange
// frame and the two ticks beside it.
void drawBarMarker(ChartScene &sc, double Wp, int x1, int x2, int y, const QColor &fill, int frameLeft,
                   int frameRight, int tickLeft, int tickRight) {
  // The x arguments are offsets from Wp. b1 and b2 are the box edges, and the ticks run outward
  // from them.
  const int b1 = ChartRound(Wp + x1), b2 = ChartRound(Wp + x2);
  sc.rect(b1, y - 6, b2, y + 6, {Qt::black, 2}, fill);
  sc.rect(ChartRound(Wp + frameLeft), y - 10, ChartRound(Wp + frameRight), y + 11, {kChartOrange, 2});
  sc.line(b1, y, ChartRound(Wp + tickLeft), y, {Qt::black, 1});
  sc.line(b2, y, ChartRound(Wp + tickRight), y, {Qt::black, 1});
}

} // namespace

ChartScene MakeEnergyBalanceChart(const AnalysisResult &r, const MeridianModel &model, bool MaleSubject,
                                  const QImage &background, QSize area) {
  ChartScene sc;
  sc.title = QStringLiteral("能量平衡分析图");
  // NaN fails these comparisons as well. For example, a RightMean of 0 yields a scene holding only
  // the title, with no axes or markers.
  if (!(r.BodyEnergy > 0 && r.LowerMean > 0 && r.RightMean > 0 && r.YangMean > 0 && r.MinGroupMean > 0))
    return sc;
  const EnergyBalanceFrame f = MakeEnergyBalanceFrame(area);
  const double Wp = f.Wp, Hp = f.Hp, m = f.m, fw = f.fw, fh = f.fh;
  // Ratio 1.0 lands at the field's centre because (1.0 − 0.3)/1.4 = 0.5.
  const double ax = m + fw / 2, ay = m + fh / 2; // the crossing, ratio 1.0

  // The picture is centred on the crossing and set 10 px lower.
  if (!background.isNull())
    sc.picture(QPoint(ChartRound(ax - background.width() / 2.0), ChartRound(ay - background.height() / 2.0 + 10)),
               background);

  // A 3 px orange frame is added first and a 2 px black frame over it, giving an orange border
  // around a black line.
  sc.rect(1, 1, ChartRound(Wp - 1), ChartRound(Hp - 1), {kChartOrange, 3});
  sc.rect(1, 1, ChartRound(Wp - 1), ChartRound(Hp - 1), {Qt::black, 2});

  sc.line(ChartRound(ax), ChartRound(m), ChartRound(ax), ChartRound(Hp - m), {Qt::black, 2});
  sc.line(ChartRound(m), ChartRound(ay), ChartRound(Wp - m), ChartRound(ay), {Qt::black, 2});

  const QRect inner = RatioBoxRect(f, InnerRatioBox(MaleSubject)), outer = RatioBoxRect(f, OuterRatioBox(MaleSubject));
  sc.rect(inner.left(), inner.top(), inner.right(), inner.bottom(), {kChartOlive, 1, Qt::DotLine});
  sc.rect(outer.left(), outer.top(), outer.right(), outer.bottom(), {kChartRed, 1, Qt::DotLine});

  sc.text(ax - 9, 10, QStringLiteral("-上-"), kChartBlue);
  sc.text(ax - 9, ChartRound(Hp - 20), QStringLiteral("-下-"), kChartBlue);
  sc.text(5, ChartRound(ay - 9), QStringLiteral("-左-"), kChartBlue);
  sc.text(Wp - 25, ChartRound(ay - 9), QStringLiteral("-右-"), kChartBlue);
  const ChartFont big{18};
  sc.text(Wp - m - 6, ChartRound(m), QStringLiteral("I"), kChartGreen, 0, big);
  sc.text(m, ChartRound(m), QStringLiteral("II"), kChartGreen, 0, big);
  sc.text(m, ChartRound(Hp - m - 30), QStringLiteral("III"), kChartGreen, 0, big);
  sc.text(Wp - m - 20, ChartRound(Hp - m - 30), QStringLiteral("IV"), kChartGreen, 0, big);

  // Texts from here on are maroon unless a step names another colour.
  for (int i = 0; i <= 14; ++i) {
    const double y = m + fh - fh / 14 * i, x = m + fw - fw / 14 * i;
    if (i != 7) {
      const QString label = FormatNumber("%1.1f", (i + 3) / 10.0);
      sc.line(ChartRound(ax - 6), ChartRound(y), ChartRound(ax + 6), ChartRound(y), {Qt::black, 1});
      sc.line(ChartRound(x), ChartRound(ay - 6), ChartRound(x), ChartRound(ay + 6), {Qt::black, 1});
      sc.text(ax + 8, ChartRound(y - 6), label, kChartMaroon);
      sc.text(x - 6, ChartRound(ay + 8), label, kChartMaroon);
    }
    if (i <= 13) {
      // Grey half ticks sit half a step (fh/28, fw/28) beyond each labelled step. There are 14 of
      // them, so none passes the top step.
      const double yh = y - fh / 28, xh = x - fw / 28;
      sc.line(ChartRound(ax - 4), ChartRound(yh), ChartRound(ax + 4), ChartRound(yh), {kChartGrey, 1});
      sc.line(ChartRound(xh), ChartRound(ay - 4), ChartRound(xh), ChartRound(ay + 4), {kChartGrey, 1});
    }
  }

  const EnergyBalanceMarkers mk = EnergyBalanceMarkerPositions(f, r);
  {
    // The marker is a 24 px disc with crosshair ticks from 3 to 23 px around it and an orange ring
    // of radius 19.
    const int A = mk.ratio.x(), B = mk.ratio.y();
    sc.ellipse(QRect(QPoint(A - 12, B - 12), QPoint(A + 12, B + 12)), {Qt::black, 2},
               QuadrantMarkerColour(r.IndexGrade[kIndexUpperLower], r.IndexGrade[kIndexLeftRight]));
    sc.line(A - 23, B, A - 3, B, {Qt::black, 1});
    sc.line(A, B - 23, A, B - 3, {Qt::black, 1});
    sc.line(A + 23, B, A + 3, B, {Qt::black, 1});
    sc.line(A, B + 23, A, B + 3, {Qt::black, 1});
    sc.ellipse(QRect(QPoint(A - 19, B - 19), QPoint(A + 19, B + 19)), {kChartOrange, 2});
  }

  // Yin/yang strip and its scale.
  const int half = ChartRound(Wp / 2);
  sc.rect(ChartRound(m), ChartRound(Hp + 10), ChartRound(Wp - m), ChartRound(Hp + 30), {kChartOrange, 3});
  sc.rect(ChartRound(m), ChartRound(Hp + 10), half, ChartRound(Hp + 30), {Qt::black, 1}, kChartSilver);
  sc.rect(half, ChartRound(Hp + 10), ChartRound(Wp - m), ChartRound(Hp + 30), {Qt::black, 1}, Qt::white);
  sc.line(ChartRound(Wp / 2 - 1), ChartRound(Hp + 6), ChartRound(Wp / 2 - 1), ChartRound(Hp + 34), {Qt::black, 3});
  // The dotted limits use the field's x mapping, so they line up with the field's scale: olive at
  // 1.25 and 0.81, red at 1.45 and 0.61.
  const struct {
    double ratio;
    QColor colour;
  } strip[] = {{1.25, kChartOlive}, {0.81, kChartOlive}, {1.45, kChartRed}, {0.61, kChartRed}};
  for (const auto &s : strip) {
    const int x = ChartRound(f.x(s.ratio));
    sc.line(x, ChartRound(Hp + 10), x, ChartRound(Hp + 30), {s.colour, 1, Qt::DotLine});
  }
  sc.text(7, ChartRound(Hp + 15), QStringLiteral("阴"), kChartBlue);
  sc.text(Wp - 18, ChartRound(Hp + 15), QStringLiteral("阳"), kChartBlue);

  sc.line(ChartRound(m), ChartRound(Hp + 45), ChartRound(Wp - m), ChartRound(Hp + 45), {Qt::black, 2});
  // The scale under the strip repeats the field's 0.3..1.7 labels with the same spacing.
  for (int i = 0; i <= 14; ++i) {
    const double x = m + fw - fw * i / 14;
    sc.line(ChartRound(x), ChartRound(Hp + 45), ChartRound(x), ChartRound(Hp + 55), {Qt::black, 1});
    sc.text(x - 6, ChartRound(Hp + 57), FormatNumber("%1.1f", (i + 3) / 10.0), kChartMaroon);
    if (i <= 13) {
      const int xh = ChartRound(x - fw / 28);
      sc.line(xh, ChartRound(Hp + 45), xh, ChartRound(Hp + 52), {kChartGrey, 1});
    }
  }
  {
    // The yin/yang marker is a box 12 px wide spanning the strip, with an orange frame and ticks
    // above and below.
    const int E = mk.yinYangX;
    sc.rect(E - 6, ChartRound(Hp + 9), E + 6, ChartRound(Hp + 31), {Qt::black, 2},
            BalanceMarkerColour(r.IndexGrade[kIndexYinYang]));
    sc.rect(E - 10, ChartRound(Hp + 5), E + 11, ChartRound(Hp + 36), {kChartOrange, 2});
    sc.line(E, ChartRound(Hp + 9), E, ChartRound(Hp + 2), {Qt::black, 1});
    sc.line(E, ChartRound(Hp + 31), E, ChartRound(Hp + 38), {Qt::black, 1});
  }

  // Body energy bar, 0 to 140 µA.
  const EnergyBands bands = BodyEnergyBands(MaleSubject);
  // Band edges pass through energyY. With fh 290, 75 µA maps to y = 320 − 290·75/140 ≈ 164.6.
  drawBandBar(sc, Wp + 10, Wp + 30, m, Hp - m, f.energyY(bands.mildHigh), f.energyY(bands.mildLow),
              f.energyY(bands.normalHigh), f.energyY(bands.normalLow), model);
  sc.line(ChartRound(Wp + 45), ChartRound(m), ChartRound(Wp + 45), ChartRound(Hp - m), {Qt::black, 2});
  // Labels run 0 to 140 in steps of 10 µA, matching energyY's 0..140 range.
  for (int i = 0; i <= 14; ++i) {
    const double y = m + fh - fh / 14 * i;
    sc.line(ChartRound(Wp + 45), ChartRound(y), ChartRound(Wp + 55), ChartRound(y), {Qt::black, 1});
    sc.text(Wp + 60, ChartRound(y - 6), FormatNumber("%3d", 10 * i), kChartMaroon);
    if (i <= 13) {
      const int yh = ChartRound(y - fh / 28);
      sc.line(ChartRound(Wp + 45), yh, ChartRound(Wp + 51), yh, {kChartGrey, 1});
    }
  }
  sc.text(Wp + 10, ChartRound(Hp - 20), QStringLiteral("身体能量"), kChartBlue);
  // The box spans Wp + 9..Wp + 31, one pixel wider on each side than the bar at Wp + 10..Wp + 30.
  drawBarMarker(sc, Wp, 9, 31, mk.energyY, BalanceMarkerColour(r.IndexGrade[kIndexBodyEnergy]), 5, 36, 1, 38);

  // Autonomic bar, ratio 0 to 5.
  drawBandBar(sc, Wp + 110, Wp + 130, m, Hp - m, f.autonomicY(2.0), Hp - m, f.autonomicY(1.5), Hp - m, model);
  sc.line(ChartRound(Wp + 145), ChartRound(m), ChartRound(Wp + 145), ChartRound(Hp - m), {Qt::black, 2});
  // Labels run from 1.0 to 5.0 in steps of 0.5, one fifth of fh/2 apart; the half ticks fall fh/20
  // above each label.
  for (int i = 2; i <= 10; ++i) {
    const double y = m + fh - fh / 10 * i;
    sc.line(ChartRound(Wp + 145), ChartRound(y), ChartRound(Wp + 155), ChartRound(y), {Qt::black, 1});
    sc.text(Wp + 160, ChartRound(y - 6), FormatNumber("%1.1f", i / 2.0), kChartMaroon);
    if (i <= 9) {
      const int yh = ChartRound(y - fh / 20);
      sc.line(ChartRound(Wp + 145), yh, ChartRound(Wp + 151), yh, {kChartGrey, 1});
    }
  }
  // A grey strip beside the scale marks the span from ratio 1.0 down to the bar's bottom.
  sc.rect(ChartRound(Wp + 145), ChartRound(f.autonomicY(1.0)), ChartRound(Wp + 150), ChartRound(Hp - m + 1),
          {kChartGrey, 1}, kChartGrey);
  sc.text(Wp + 110, ChartRound(Hp - 20), QStringLiteral("自律神经"), kChartBlue);
  drawBarMarker(sc, Wp, 109, 131, mk.autonomicY, BalanceMarkerColour(r.IndexGrade[kIndexHighLow]), 105, 136, 102,
                138);

  // These ratios repeat the divisions behind the markers; the guard at the top has already checked
  // their divisors to be positive.
  sc.text(Wp + 20, ChartRound(Hp + 15), QStringLiteral("上/下 : ") + FormatNumber("%1.2f", r.UpperMean / r.LowerMean),
          kChartNavy);
  sc.text(Wp + 20, ChartRound(Hp + 32), QStringLiteral("左/右 : ") + FormatNumber("%1.2f", r.LeftMean / r.RightMean),
          kChartNavy);
  sc.text(Wp + 20, ChartRound(Hp + 49), QStringLiteral("阴/阳 : ") + FormatNumber("%1.2f", r.YinMean / r.YangMean),
          kChartNavy);
  sc.text(Wp + 100, ChartRound(Hp + 15), QStringLiteral("身体能量 : ") + FormatNumber("%3.1f", r.BodyEnergy),
          kChartNavy);
  sc.text(Wp + 100, ChartRound(Hp + 32),
          QStringLiteral("自律神经 : ") + FormatNumber("%1.2f", r.MaxGroupMean / r.MinGroupMean), kChartNavy);
  return sc;
}
