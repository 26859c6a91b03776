/*
 * Prints the report's chart blocks onto a ReportCanvas: the meridian bar and slope charts, the
 * round E.C.I. composition and five-element charts, and the energy balance chart. Each printing
 * function opens a block with beginBlock, which reserves space and draws the title. It then saves
 * the painter, sets an opaque white background, builds a frame in printer pixels from the canvas
 * dpi, draws, restores, and closes with endBlock, which moves c.y past a fixed block height. The
 * frame structs and arrow helpers are exported so geometry can be computed apart from painting.
 * Colours go through PrintColour, and in monochrome hatch patterns take the place of fills.
 */
#include "analysis/PrintedCharts.h"

#include "analysis/EnergyBalanceChart.h"
#include "analysis/ReportCanvas.h"
#include "base/Format.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kBlack(0, 0, 0), kNavy(0, 0, 128), kGreen(0, 128, 0), kBlue(0, 0, 255), kRed(255, 0, 0);
const QColor kOlive(128, 128, 0), kGrey(128, 128, 128), kSilver(192, 192, 192), kMaroon(128, 0, 0);
const QColor kOrange(255, 128, 0), kYellow(255, 238, 0), kLime(0, 255, 0), kWhite(255, 255, 255);
const QColor kLightGrey(238, 238, 238), kHub(221, 222, 255), kInnerArrow(255, 232, 232);

// nearbyint follows the current rounding mode. Under the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int rnd(double v) {
  return int(std::nearbyint(v));
}

// Starts a chart block: room for it, the title, and the chart's top edge.
int beginBlock(ReportCanvas &c, const QString &title) {
  // Space is reserved before c.y is read, so y0 is taken after the canvas has made room for the
  // block.
  c.EnsureChartSpace();
  c.noteChartBlock();
  const int y0 = c.y;
  c.setReportFont(c.size());
  c.setTextColour(kBlue);
  c.textCentred(c.PW() / 2, y0 + c.LH, title);
  c.setTextColour(kBlack);
  return y0;
}

void endBlock(ReportCanvas &c, int y0) {
  // Every block takes four text lines plus 90 mm, the height of the meridian plot, whatever was
  // drawn.
  c.y = y0 + 4 * c.LH + c.mm(90);
}

QPen pen(const ReportCanvas &c, const QColor &colour, int width, Qt::PenStyle style = Qt::SolidLine) {
  // A width of 0, such as c.mm(0.1) rounding down at a low dpi, is raised to 1 so hairlines still
  // print.
  return QPen(QBrush(c.PrintColour(colour)), std::max(width, 1), style, Qt::FlatCap, Qt::MiterJoin);
}

// Degrees of the round charts' convention (90 up, clockwise) to Qt's sixteenths
// (counter-clockwise from 3 o'clock).
QPainterPath piePath(const QRectF &box, double a1, double a2) {
  // Chart angle 0 points left and grows clockwise through the top (90 is up). Qt counts
  // counter-clockwise from 3 o'clock, hence the start 180 − a1 and the negative sweep. Example:
  // 90..120 starts at Qt 90 (the top) and sweeps −30 toward the upper right.
  QPainterPath path(box.center());
  path.arcTo(box, 180.0 - a1, -(a2 - a1));
  path.closeSubpath();
  return path;
}

// A filled sector outlined with the painter's pen.
void pie(ReportCanvas &c, const QRectF &box, double a1, double a2, const QBrush &brush) {
  const QPainterPath path = piePath(box, a1, a2);
  // The fill goes through the canvas, then the same path is stroked with the current pen and no
  // brush, so the outline stays on top of the fill.
  c.fill(path, brush);
  c.painter().setBrush(Qt::NoBrush);
  c.painter().drawPath(path);
}

// The outline of a sector at full radius (two radii and the arc).
void sectorOutline(QPainter &p, const PrintedRoundFrame &f, double a1, double a2) {
  p.setBrush(Qt::NoBrush);
  // Same angle conversion as piePath, but in sixteenths of a degree for drawPie, always at radius
  // fraction 1.
  p.drawPie(f.box(1), rnd((180.0 - a1) * 16), -rnd((a2 - a1) * 16));
}

// Hatches and dotted lines show on a white, opaque background.
void opaqueWhite(QPainter &p) {
  // In opaque mode the gaps of pattern brushes and dotted pens are painted in the background
  // colour.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::white);
}

} // namespace

// ---- meridian charts ------------------------------------------------------

int PrintedMeridianFrame::mm(double x) const {
  return PrintMm(dpi, x);
}
int PrintedMeridianFrame::cx(int i) const {
  return x0 + rnd(CW / 12.0 * (i - 1) + CW / 24.0);
}
int PrintedMeridianFrame::barLeft(int k) const {
  return x0 + rnd(CW / 24.0 * (k - 1));
}
int PrintedMeridianFrame::barRight(int k) const {
  return x0 + rnd(CW / 24.0 * k);
}
int PrintedMeridianFrame::rawY(double d) const {
  // Both branches give Y0 − d·s; a negative d lands below the base line.
  return d >= 0 ? rnd(Y0 - d * s) : rnd(Y0 + std::fabs(d) * s);
}

int PrintedMeridianFrame::barY(double d) const {
  const int y = rawY(d);
  // Upwards a bar is kept 5 pixels from the top. Downwards a value beyond CH becomes CH − 1 mm,
  // while exactly CH is kept.
  if (d >= 0)
    return y < 5 ? 5 : y;
  return y > CH ? CH - mm(1) : y;
}

int PrintedMeridianFrame::slopeY(double d) const {
  const int y = rawY(d);
  // Slope markers are held at least 2 mm from the top for either sign of d, leaving room for their
  // 0.6 mm half height.
  if (y < mm(2))
    return mm(2);
  return y > CH ? CH - mm(1) : y;
}

// The plot starts 30 mm from the left and measures 150 × 90 mm, with the base line at half height.
// s = Y0 / E, so a deviation equal to the body energy reaches the plot top; s is 0 when E is not
// positive.
PrintedMeridianFrame PrintedMeridianFrameAt(int dpi, int T, double BodyEnergy) {
  PrintedMeridianFrame f;
  f.dpi = dpi;
  f.x0 = PrintMm(dpi, 30);
  f.T = T;
  f.CW = PrintMm(dpi, 150);
  f.CH = PrintMm(dpi, 90);
  f.Y0 = f.CH / 2;
  f.E = BodyEnergy;
  f.s = BodyEnergy > 0 ? f.Y0 / BodyEnergy : 0;
  return f;
}

PrintedArrow PrintedSideArrow(const PrintedMeridianFrame &f, int i, int g) {
  const int cx = f.cx(i), T = f.T;
  const int top = T + f.mm(1), bottom = T + f.mm(4), mid = T + f.mm(2.5);
  PrintedArrow a;
  // The shaft is 0.5 mm wide and runs 1..4 mm below T. The triangular head is 2.5 mm long and
  // points right for a positive grade, with the shaft left of the centre; otherwise it is
  // mirrored.
  if (g > 0) {
    a.shaft = QRect(QPoint(cx - f.mm(1), top), QPoint(cx - f.mm(0.5), bottom));
    a.head << QPoint(cx + f.mm(2.5), mid) << QPoint(cx, top) << QPoint(cx, bottom);
  } else {
    a.shaft = QRect(QPoint(cx + f.mm(0.5), top), QPoint(cx + f.mm(1), bottom));
    a.head << QPoint(cx - f.mm(2.5), mid) << QPoint(cx, top) << QPoint(cx, bottom);
  }
  return a;
}

namespace {

enum class MeridianChart { Bar, Slope };

void printMeridianChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model,
                        MeridianChart kind) {
  const bool bar = kind == MeridianChart::Bar;
  const int y0 = beginBlock(c, bar ? QStringLiteral("经络虚实分析图 - 长条")
                                   : QStringLiteral("经络虚实分析图 - 斜率曲线"));
  QPainter &p = c.painter();
  p.save();
  opaqueWhite(p);
  // T is three lines below the block top, leaving room above the plot for the title and the legend
  // row.
  const PrintedMeridianFrame f = PrintedMeridianFrameAt(c.area().dpi, y0 + 3 * c.LH, r.BodyEnergy);
  const int x0 = f.x0, T = f.T, CW = f.CW, CH = f.CH, base = T + f.Y0;

  // Axes and the mean.
  p.setPen(pen(c, kBlack, c.mm(0.3)));
  p.drawLine(x0, T, x0, T + CH);
  p.drawLine(x0, base, x0 + CW + c.mm(2), base);
  c.setTextColour(kNavy);
  c.textRight(x0 - c.mm(3), base - c.mm(2), FormatNumber("%5.1f", r.BodyEnergy));

  // Hand/foot divider, group lines and centre lines.
  p.setPen(pen(c, kBlack, c.mm(0.3)));
  // The bar chart's divider stops about a tenth of the plot (9 × CH/10 measured up from the
  // bottom) below the top; the slope divider rises to CH/16.
  p.drawLine(x0 + CW / 2, T + CH, x0 + CW / 2, bar ? T + CH - 9 * (CH / 10) : T + CH / 16);
  for (int i = 1; i <= 12; ++i) {
    p.setPen(pen(c, kNavy, c.mm(0.1), Qt::DotLine));
    if (i != 6) {
      const int x = x0 + rnd(CW / 12.0 * i);
      p.drawLine(x, T + (bar ? CH / 6 : CH / 14), x, T + CH);
    }
    p.setPen(pen(c, kGrey, c.mm(0.1), Qt::DotLine));
    const int x = x0 + rnd(CW / 24.0) + rnd(CW / 12.0 * (i - 1));
    p.drawLine(x, bar ? base : T + CH / 12, x, T + CH - rnd(CH / 10.0));
  }

  // Bars or the slope lines with their markers.
  auto gradeColour = [&](int slot) { return c.PrintColour(GradeColour(model, r.PointGrade[slot])); };
  if (bar) {
    p.setPen(pen(c, kBlack, c.mm(1) / 5));
    for (int i = 1; i <= 12; ++i) {
      const SlotPair pair = model.OrderPairs[i];
      // Each group draws its left slot (odd k) and its right slot (even k) side by side. Bar ends
      // come from barY, relative to T.
      for (int k : {2 * i - 1, 2 * i}) {
        const int slot = k % 2 ? pair.left : pair.right;
        p.setBrush(gradeColour(slot));
        p.drawRect(QRect(QPoint(f.barLeft(k), base), QPoint(f.barRight(k), T + f.barY(r.Deviation[slot]))));
      }
    }
  } else {
    for (int i = 1; i <= 12; ++i) {
      const SlotPair pair = model.OrderPairs[i];
      const double dl = r.Deviation[pair.left], dr = r.Deviation[pair.right];
      const int yl = T + f.slopeY(dl), yr = T + f.slopeY(dr);
      // Blue when the right deviation is higher, red otherwise, a tie included.
      p.setPen(pen(c, dr > dl ? kBlue : kRed, c.mm(0.3), Qt::DotLine));
      p.drawLine(x0 + rnd(CW / 24.0 * (2 * i - 2) + CW / 48.0), yl,
                 x0 + rnd(CW / 24.0 * (2 * i - 1) + CW / 48.0), yr);
      p.setPen(pen(c, kBlack, c.mm(0.2)));
      for (int k : {2 * i - 1, 2 * i}) {
        const int slot = k % 2 ? pair.left : pair.right, y = k % 2 ? yl : yr;
        p.setBrush(gradeColour(slot));
        // Markers are inset 0.3 mm from the cell edges and are 1.2 mm tall, centred on the clamped
        // y.
        p.drawRect(QRect(QPoint(x0 + rnd(c.mm(0.3) + CW / 24.0 * (k - 1)), y - c.mm(0.6)),
                         QPoint(x0 + rnd(CW / 24.0 * k - c.mm(0.3)), y + c.mm(0.6))));
      }
    }
  }

  // Side arrows: yellow and red on the bar chart, the grade colours on the slope chart.
  p.setPen(Qt::NoPen);
  for (int i = 1; i <= 12; ++i) {
    const int g = r.SideGrade[model.MeasuringOrder[i]];
    if (g == 0)
      continue;
    // Only ±2 counts as strong. ±1 and any other nonzero grade take yellow on the bar chart or the
    // mild grade colour on the slope chart.
    const bool strong = g == 2 || g == -2;
    const QColor fill =
        bar ? (strong ? kRed : kYellow) : (strong ? model.GradeColourStrong : model.GradeColourMild);
    p.setBrush(c.PrintColour(fill));
    const PrintedArrow a = PrintedSideArrow(f, i, g);
    p.drawRect(a.shaft);
    p.drawPolygon(a.head);
  }

  // Reference lines with their labels, where they fall on the chart.
  struct Ref {
    double offset; // above the base line when positive
    double label;
    QColor colour;
  };
  const Ref refs[] = {{r.StrongExcess, r.BodyEnergy + r.StrongExcess, kRed},
                      {-r.StrongDeficiency, r.BodyEnergy - r.StrongDeficiency, kRed},
                      {r.Excess, r.BodyEnergy + r.Excess, kOlive},
                      {-r.Deficiency, r.BodyEnergy - r.Deficiency, kOlive}};
  for (const Ref &ref : refs) {
    // Reference lines are not clamped like the bars: a line that would fall above the plot or
    // below CH is left out together with its label.
    const int y = rnd(f.Y0 - f.s * ref.offset);
    if (y < 0 || y > CH)
      continue;
    p.setPen(pen(c, ref.colour, c.mm(1) / 7, Qt::DotLine));
    p.drawLine(x0, T + y, x0 + CW, T + y);
    c.setTextColour(ref.colour);
    c.textRight(x0 - c.mm(3), T + y - c.mm(2), FormatNumber("%5.1f", ref.label));
  }

  // Scale ticks.
  p.setPen(pen(c, kBlack, c.mm(1) / 5));
  // i = 10 is the base line at CH/2, so it gets no tick.
  for (int i = 1; i <= 18; ++i)
    if (i != 10)
      p.drawLine(x0, T + rnd(CH / 20.0 * i), x0 + c.mm(2), T + rnd(CH / 20.0 * i));

  // Labels under the groups.
  for (int i = 1; i <= 12; ++i) {
    const MeridianRecord &m = model.MeridianTable[model.MeasuringOrder[i]];
    c.setTextColour(kGreen);
    c.textCentred(f.cx(i), T + CH - c.mm(7), m.Name);
    c.setTextColour(kBlue);
    c.textCentred(f.cx(i), T + CH - c.mm(3), m.Element);
    c.setTextColour(kRed);
    // The red captions sit 2 mm below the plot, under groups 1, 7, 4 and 10 only.
    if (i == 1 || i == 7)
      c.textCentred(f.cx(i), T + CH + c.mm(2), QStringLiteral("左   右"));
    else if (i == 4)
      c.textCentred(f.cx(i), T + CH + c.mm(2), QStringLiteral("Hand  手"));
    else if (i == 10)
      c.textCentred(f.cx(i), T + CH + c.mm(2), QStringLiteral("Foot 足"));
  }

  // Legend.
  const QColor fills[] = {model.GradeColourNormal, model.GradeColourMild, model.GradeColourStrong};
  const QString texts[] = {QStringLiteral("正常"), QStringLiteral("注意"), QStringLiteral("警告")};
  // The legend sits one line above T, at the 14th, 18th and 22nd cells. The bar style uses a 5 × 4
  // mm box with its text 8 mm on; the slope style uses a 3 × 3 mm box with its text 5 mm on.
  const int ks[] = {14, 18, 22};
  p.setPen(pen(c, kBlack, c.mm(1) / 6));
  for (int j = 0; j < 3; ++j) {
    const int x = x0 + rnd(CW / 24.0 * ks[j]);
    p.setBrush(c.PrintColour(fills[j]));
    c.setTextColour(kBlack);
    if (bar) {
      p.drawRect(QRect(x, T - c.LH, c.mm(5), c.mm(4)));
      c.text(x0 + rnd(c.mm(8) + CW / 24.0 * ks[j]), T - c.LH, texts[j]);
    } else {
      p.drawRect(QRect(x, T - c.LH, c.mm(3), c.mm(3)));
      c.text(x0 + rnd(c.mm(5) + CW / 24.0 * ks[j]), T - c.LH - c.mm(1), texts[j]);
    }
  }
  p.restore();
  c.setTextColour(kBlack);
  endBlock(c, y0);
}

} // namespace

void PrintBarChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model) {
  printMeridianChart(c, r, model, MeridianChart::Bar);
}

void PrintSlopeChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model) {
  printMeridianChart(c, r, model, MeridianChart::Slope);
}

// ---- round charts -----------------------------------------------------------

QPointF PrintedRoundFrame::at(double a, double r) const {
  // a is in the chart convention (0 left, 90 up). r is a fraction of the radii, so r = 1 lies on
  // the ellipse and 0.5 half way out.
  const double rad = a * M_PI / 180.0;
  return {cx - std::cos(rad) * r * rx, cy - std::sin(rad) * r * ry};
}

QRectF PrintedRoundFrame::box(double r) const {
  return QRectF(cx - r * rx, cy - r * ry, 2 * r * rx, 2 * r * ry);
}

namespace {
// The radii are half spans and may differ, so the round charts are ellipses in general. The centre
// is rounded to whole pixels.
PrintedRoundFrame roundFrame(double x1, double x2, double y1, double y2) {
  PrintedRoundFrame f;
  f.x1 = x1;
  f.x2 = x2;
  f.y1 = y1;
  f.y2 = y2;
  f.rx = (x2 - x1) / 2;
  f.ry = (y2 - y1) / 2;
  f.cx = rnd(x1 + f.rx);
  f.cy = rnd(y1 + f.ry);
  return f;
}
} // namespace

PrintedRoundFrame PrintedCompositionFrame(int dpi, int T) {
  const int lo = PrintMm(dpi, 10), W = PrintMm(dpi, 160), H = PrintMm(dpi, 90);
  // The chart spans x from 10 mm + W/14 to 10 mm + 8.3·W/14 and y from 10 mm to 90 mm below T. The
  // right part of the block is left for the score table.
  return roundFrame(lo + rnd(W / 14.0), lo + rnd(W / 14.0 * 8.3), T + PrintMm(dpi, 10), T + H);
}

PrintedRoundFrame PrintedFiveElementFrame(int dpi, int T) {
  const int lo = PrintMm(dpi, 10), W = PrintMm(dpi, 160), H = PrintMm(dpi, 90);
  // The left edge adds the 10 mm twice; y spans 10 to 90 mm below T.
  return roundFrame(lo + lo + rnd(W / 12.0 * 2.5), lo + rnd(W / 12.0 * 9.5), T + lo, T + H);
}

QBrush PrintedCompositionBrush(double score, bool colour) {
  // The thresholds are 8 and 7: a score of 8.0 is green, 7.5 yellow and 6.9 red. In monochrome the
  // mapped colour is paired with a hatch so the three bands still differ.
  const QColor c = score >= 8   ? QColor(145, 255, 113)
                   : score >= 7 ? QColor(254, 249, 141)
                                : QColor(255, 111, 114);
  if (colour)
    return QBrush(c);
  const Qt::BrushStyle hatch = score >= 8   ? Qt::DiagCrossPattern
                               : score >= 7 ? Qt::BDiagPattern
                                            : Qt::FDiagPattern;
  return QBrush(PrintColour(c, false), hatch);
}

QBrush PrintedElementBrush(const MeridianModel &model, int grade, bool colour) {
  const int a = std::abs(grade);
  // |grade| 1 takes the mild colour and 2 the strong one; 0 or any larger value takes the normal
  // colour.
  const QColor c = a == 1   ? model.GradeColourMild
                   : a == 2 ? model.GradeColourStrong
                            : model.GradeColourNormal;
  if (colour)
    return QBrush(c);
  const Qt::BrushStyle hatch = a == 1 ? Qt::BDiagPattern : a == 2 ? Qt::FDiagPattern : Qt::DiagCrossPattern;
  return QBrush(PrintColour(c, false), hatch);
}

double ElementRadiusFraction(double value, double BodyEnergy) {
  // Maps an element value to a radius fraction. v = 0 gives 1/3 (the hub), v = E gives 2/3 (the
  // dotted red ring), v = 2E gives the rim and v = −E gives 0. A body energy that is not above
  // zero gives 0.
  return BodyEnergy > 0 ? (BodyEnergy + value) / (3 * BodyEnergy) : 0;
}

void PrintCompositionChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model) {
  const int y0 = beginBlock(c, QStringLiteral("能量组成分析图 - E.C.I."));
  QPainter &p = c.painter();
  p.save();
  opaqueWhite(p);
  const int T = y0 + 3 * c.LH;
  const PrintedRoundFrame f = PrintedCompositionFrame(c.area().dpi, T);

  for (int i = 1; i <= 12; ++i) {
    const SlotPair pair = model.OrderPairs[i];
    // A sector shows the mean of its pair's left and right point balance. Sector i spans 30°
    // starting from 90° (the top) and going clockwise, so group 1 lies just right of the top.
    const double v = (r.PointBalance[pair.left] + r.PointBalance[pair.right]) / 2;
    const double a1 = 30.0 * (i - 1) + 90, a2 = a1 + 30;
    const QBrush brush = PrintedCompositionBrush(v, c.colour());
    p.setPen(QPen(brush.color(), 1));
    // The radius is (v + 4)/14: a score of 10 reaches the rim and 3 reaches half way. The pen
    // matches the fill, so the sector has no visible edge of its own.
    pie(c, f.box((v + 4) / 14), a1, a2, brush);
    p.setPen(QPen(kLightGrey, 2));
    // The light grey outline at full radius then marks each sector's extent whatever its score.
    sectorOutline(p, f, a1, a2);
    // The name just outside the rim, the score half way out.
    const double a = a1 + 15, rad = a * M_PI / 180;
    const QString name = model.MeridianTable[model.MeasuringOrder[i]].Name;
    const int w = c.textWidth(name);
    // Names sit at 1.125 radii, at the sector's middle angle. On the right half (i ≤ 6) the start
    // is pulled inward by half the width times the cosine. On the left half it is pushed outward
    // by the same amount, so the text ends nearer the rim.
    const double nx = i <= 6 ? f.cx - std::cos(rad) * (1.125 * f.rx - w / 2.0)
                             : f.cx - std::cos(rad) * (1.125 * f.rx + w / 2.0);
    c.setReportFont(c.size());
    c.setTextColour(kBlack);
    c.text(rnd(nx), rnd(f.cy - std::sin(rad) * 1.125 * f.ry - c.mm(3)), name);
    const QPointF mid = f.at(a, 0.5);
    c.textCentred(rnd(mid.x()), rnd(mid.y() - c.textHeight() / 2.0 - c.mm(3)), FormatNumber("%2.1f", v));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, kGrey, c.mm(0.5)));
  p.drawEllipse(f.box(1));
  p.setPen(pen(c, kSilver, 1));
  p.setBrush(c.PrintColour(kHub));
  // The hub disc covers radius 3/14, the fraction a score of −1 would reach, and carries the
  // overall balance.
  p.drawEllipse(f.box(3.0 / 14));

  c.setFont(ReportCanvas::serifFont(c.size() + 4, true));
  c.setTextColour(kBlue);
  c.textCentred(f.cx, f.cy - c.textHeight() / 2, FormatNumber("%3.1f", r.OverallBalance));
  c.setReportFont(c.size());
  c.setTextColour(kBlack);
  c.textCentred(f.cx, f.cy - c.textHeight() / 2 - c.mm(5), QStringLiteral("整体指标"));

  // The table of scores, to the right.
  const int lo = c.mm(10), W = c.mm(160), H = c.mm(90);
  // The table origin is measured from the left page edge: two thirds of 160 mm across and half of
  // 90 mm below T.
  const int X0 = rnd(W - W / 3.0), Y0 = T + rnd(H - H / 2.0);
  const double TW = c.mm(30) + W - X0 - lo;
  // Seven equal columns across TW; column k sits at X0 + k·TW/7.
  auto col = [&](double k) { return rnd(X0 + TW / 7 * k); };
  c.setTextColour(kBlue);
  c.textCentred(col(4.5), Y0 - c.mm(10), QStringLiteral("经络组成平衡指标"));
  const int lx1 = rnd(X0 + TW / 7 - c.mm(2)), lx2 = rnd(X0 + TW + c.mm(4));
  p.setPen(pen(c, kBlack, c.mm(0.3)));
  p.drawLine(lx1, Y0 - c.mm(3), lx2, Y0 - c.mm(3));
  p.drawLine(lx1, Y0 + c.mm(33), lx2, Y0 + c.mm(33));
  p.setPen(pen(c, kBlack, c.mm(0.2)));
  p.drawLine(lx1, Y0 + c.mm(15), lx2, Y0 + c.mm(15));
  c.setTextColour(kMaroon);
  c.text(lx1, Y0 + c.mm(3), QStringLiteral("左侧"));
  c.text(lx1, Y0 + c.mm(21), QStringLiteral("左侧"));
  c.text(lx1, Y0 + c.mm(8), QStringLiteral("右侧"));
  c.text(lx1, Y0 + c.mm(26), QStringLiteral("右侧"));
  // Same 8 and 7 thresholds as the sectors, with a darker green and olive for text.
  auto scoreColour = [](double v) { return v >= 8 ? QColor(53, 210, 45) : v >= 7 ? kOlive : kRed; };
  auto score = [&](double k, int y, double v) {
    c.setTextColour(scoreColour(v));
    c.textCentred(col(k), y, FormatNumber("%2.1f", v));
  };
  for (int i = 1; i <= 12; ++i) {
    const SlotPair pair = model.OrderPairs[i];
    const bool upper = i <= 6;
    // Groups 1–6 fill columns 2–7 of the upper half and groups 7–12 the same columns of the lower
    // half. Each group has a left row and a right row.
    const int column = (upper ? i : i - 6) + 1;
    c.setTextColour(kNavy);
    c.textCentred(col(column), Y0 + (upper ? -c.mm(2) : c.mm(16)),
                  model.MeridianTable[model.MeasuringOrder[i]].Name);
    score(column, Y0 + (upper ? c.mm(3) : c.mm(21)), r.PointBalance[pair.left]);
    score(column, Y0 + (upper ? c.mm(8) : c.mm(26)), r.PointBalance[pair.right]);
  }
  c.setTextColour(kBlue);
  c.textCentred(col(4), Y0 + c.mm(36), QStringLiteral("左侧"));
  c.textCentred(col(5), Y0 + c.mm(36), QStringLiteral("右侧"));
  c.textCentred(col(7), Y0 + c.mm(36), QStringLiteral("合并"));
  c.setTextColour(kNavy);
  c.text(lx1, Y0 + c.mm(41), QStringLiteral("平均"));
  score(4, Y0 + c.mm(41), r.LeftBalanceMean);
  score(5, Y0 + c.mm(41), r.RightBalanceMean);
  c.setReportFont(c.size() + 4);
  // The combined balance prints in a larger font, which is set back before the painter is
  // restored.
  score(7, Y0 + c.mm(41), r.MeridianBalance);
  c.setReportFont(c.size());
  p.restore();
  c.setTextColour(kBlack);
  endBlock(c, y0);
}

namespace {
// Display order of the five-element chart: element table row, sector, label angle.
struct ElementSector {
  const char *label;
  int row;
  double a1, a2, labelAngle;
};
// Wood spans 54–126° at the top, and the two fires share 126–198° in 36° halves. Water runs
// 342–414°, past 360; the sweep is taken from the difference, so that works unchanged. The array
// order, not the angular order, decides the label rules below (j 0, 3, 4).
const ElementSector kElementSectors[6] = {
    {"木 - 肝经/胆经", 1, 54, 126, 90},   {"君火 - 心脏/小肠", 2, 126, 162, 144},
    {"土 - 脾经/胃经", 4, 198, 270, 234}, {"金 - 肺经/大肠", 5, 270, 342, 306},
    {"水 - 肾经/膀胱", 6, 342, 414, 18},  {"相火 - 心包/三焦", 3, 162, 198, 180},
};

QPolygon rotated(const PrintedRoundFrame &f, double tDeg, const QList<QPointF> &pts) {
  // Rotates points given relative to the centre. With y pointing down, a positive angle turns
  // clockwise on the page. Points are not scaled by ry, so the arrows keep their shape on an
  // ellipse.
  const double t = tDeg * M_PI / 180;
  QPolygon poly;
  for (const QPointF &q : pts)
    poly << QPoint(rnd(f.cx + std::cos(t) * q.x() - std::sin(t) * q.y()),
                   rnd(f.cy + std::sin(t) * q.x() + std::cos(t) * q.y()));
  return poly;
}
} // namespace

QPolygon PrintedInnerArrow(const PrintedRoundFrame &f, int dpi, int n) {
  auto mm = [dpi](double x) { return double(PrintMm(dpi, x)); };
  const double rx3 = f.rx / 3;
  // The n = 1 shape is a horizontal arrow pointing right, just above the centre and spanning about
  // ±rx/3; each further arrow is turned by another 72°.
  return rotated(f, 72.0 * (n - 1),
                 {{rx3 - mm(3.3), -mm(4.1)},
                  {rx3 - mm(5.6), -mm(5.8)},
                  {rx3 - mm(5.6), -mm(4.8)},
                  {mm(3.6) - rx3, -mm(4.8)},
                  {mm(3.6) - rx3, -mm(3.5)},
                  {rx3 - mm(5.6), -mm(3.5)},
                  {rx3 - mm(5.6), -mm(2.5)}});
}

QPolygon PrintedRimArrow(const PrintedRoundFrame &f, int dpi, int n) {
  auto mm = [dpi](double x) { return double(PrintMm(dpi, x)); };
  const double r4 = 3 * f.rx / 4;
  // At zero turn the arrow sits on the left at 3/4 of rx with its tip upward. Turning by 54 +
  // 72(n−1) places the five at chart angles 54, 126, 198, 270 and 342°, the element boundaries.
  // Each tip points clockwise along the rim.
  return rotated(f, 72.0 * (n - 1) + 54,
                 {{-r4, -mm(3.3)},
                  {mm(2.5) - r4, 0},
                  {mm(1.3) - r4, 0},
                  {mm(1.3) - r4, mm(1.6)},
                  {-mm(1.3) - r4, mm(1.6)},
                  {-mm(1.3) - r4, 0},
                  {-mm(2.5) - r4, 0}});
}

void PrintFiveElementChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model) {
  const int y0 = beginBlock(c, QStringLiteral("五行分析图 - 整合"));
  QPainter &p = c.painter();
  p.save();
  opaqueWhite(p);
  const int T = y0 + 3 * c.LH;
  const int dpi = c.area().dpi;
  const PrintedRoundFrame f = PrintedFiveElementFrame(dpi, T);
  const double E = r.BodyEnergy;
  constexpr int column = 1; // the element as a whole

  c.setReportFont(c.size());
  for (int j = 0; j < 6; ++j) {
    const ElementSector &s = kElementSectors[j];
    // Element rows 1..6 are taken as listed in kElementSectors; only the whole-element column is
    // shown.
    const double v = r.ElementValue[s.row][column];
    const QBrush brush = PrintedElementBrush(model, r.ElementGrade[s.row][column], c.colour());
    p.setPen(QPen(brush.color(), c.mm(0.3)));
    pie(c, f.box(ElementRadiusFraction(v, E)), s.a1, s.a2, brush);
    p.setPen(pen(c, kLightGrey, c.mm(0.3)));
    sectorOutline(p, f, s.a1, s.a2);

    const QString label = QString::fromUtf8(s.label);
    const double a = s.labelAngle * M_PI / 180, k = 1 + 1.0 / 7;
    const int w = c.textWidth(label);
    double x;
    // Wood at the top is centred. Metal and water, on the left, end at the label point by moving
    // left by their full width; the others start there.
    if (j == 0)
      x = f.cx - w / 2.0;
    else if (j == 3 || j == 4)
      x = f.cx - std::cos(a) * (k * f.rx + w);
    else
      x = f.cx - std::cos(a) * k * f.rx;
    c.setTextColour(kBlue);
    c.text(rnd(x), rnd(f.cy - std::sin(a) * k * f.ry - c.mm(2)), label);
    const QPointF mid = f.at(s.labelAngle, 0.5);
    c.setTextColour(kBlack);
    c.textCentred(rnd(mid.x()), rnd(mid.y() - c.textHeight() / 2.0), FormatNumber("%3.1f", v));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, kRed, c.mm(0.1), Qt::DotLine));
  // The dotted red ring at 2/3 marks values equal to the body energy, and the hub at 1/3 marks
  // zero, following ElementRadiusFraction.
  p.drawEllipse(f.box(2.0 / 3));
  p.setPen(pen(c, kGrey, c.mm(0.4)));
  p.drawEllipse(f.box(1));
  p.setPen(pen(c, kLightGrey, 1));
  p.setBrush(c.PrintColour(kHub));
  p.drawEllipse(f.box(1.0 / 3));

  // Arrows: their outline is not mapped to grey, but darkened in monochrome.
  p.setPen(QPen(c.colour() ? kSilver : QColor(16, 16, 16), std::max(c.mm(0.1), 1)));
  for (int n = 1; n <= 5; ++n) {
    p.setBrush(c.PrintColour(kInnerArrow));
    p.drawPolygon(PrintedInnerArrow(f, dpi, n));
  }
  for (int n = 1; n <= 5; ++n) {
    p.setBrush(c.PrintColour(kBlue));
    p.drawPolygon(PrintedRimArrow(f, dpi, n));
  }

  c.setReportFont(c.size(), true);
  c.setTextColour(kRed);
  c.textCentred(f.cx, f.cy - c.textHeight() / 2 - c.mm(6), QStringLiteral("Avg"));
  c.textCentred(f.cx, f.cy - c.textHeight() / 2, FormatNumber("%3.1f", E));
  c.setReportFont(c.size());
  p.restore();
  c.setTextColour(kBlack);
  endBlock(c, y0);
}

// ---- energy balance chart --------------------------------------------------------

int PrintedBalanceFrame::mm(double x) const {
  return PrintMm(dpi, x);
}
double PrintedBalanceFrame::xOfRatio(double r) const {
  // Ratios 0.3..1.7 span the field width in reverse: 0.3 at the right edge, 1.0 in the middle and
  // 1.7 at the left. yOfRatio works the same way vertically, so a higher ratio sits higher.
  return m + fw - fw * (r - 0.3) / 1.4;
}
double PrintedBalanceFrame::yOfRatio(double r) const {
  return m + fh - fh * (r - 0.3) / 1.4;
}
double PrintedBalanceFrame::yOfEnergy(double v) const {
  // Body energy 0..140 runs from the field's bottom to its top; yOfHighLow maps 0..5 the same way.
  return m + fh - fh * v / 140;
}
double PrintedBalanceFrame::yOfHighLow(double h) const {
  return m + fh - fh * h / 5;
}

namespace {
int keep(double v, double hi) {
  // Pixel values are held at least 5 from either edge of [0, hi].
  return std::clamp(rnd(v), 5, int(hi - 5));
}
double ratio(double a, double b) {
  // A zero denominator gives 0, which maps beyond the right or bottom edge, where keep then holds
  // it.
  return b != 0 ? a / b : 0;
}
} // namespace

QPoint PrintedBalanceFrame::marker(const AnalysisResult &r) const {
  return {keep(xOfRatio(ratio(r.LeftMean, r.RightMean)), Wp),
          keep(yOfRatio(ratio(r.UpperMean, r.LowerMean)), Hp)};
}
int PrintedBalanceFrame::yinYangX(const AnalysisResult &r) const {
  return keep(xOfRatio(ratio(r.YinMean, r.YangMean)), Wp);
}
int PrintedBalanceFrame::energyY(const AnalysisResult &r) const {
  return keep(yOfEnergy(r.BodyEnergy), Hp);
}
int PrintedBalanceFrame::highLowY(const AnalysisResult &r) const {
  return keep(yOfHighLow(ratio(r.MaxGroupMean, r.MinGroupMean)), Hp);
}

PrintedBalanceFrame PrintedBalanceFrameAt(int dpi, int T) {
  PrintedBalanceFrame f;
  f.dpi = dpi;
  f.left = PrintMm(dpi, 30);
  f.top = T;
  // The field is 4/5 of 150 mm by 7/8 of 90 mm (120 × 78.75 mm) with a 6 mm margin. fw and fh are
  // the inner plotting extents.
  f.Wp = PrintMm(dpi, 150) * 4.0 / 5;
  f.Hp = PrintMm(dpi, 90) * 7.0 / 8;
  f.m = PrintMm(dpi, 6);
  f.fw = rnd(f.Wp - 2 * f.m);
  f.fh = rnd(f.Hp - 2 * f.m);
  return f;
}


void PrintBalanceChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model,
                       bool MaleSubject) {
  const int y0 = beginBlock(c, QStringLiteral("能量平衡分析图"));
  QPainter &p = c.painter();
  p.save();
  opaqueWhite(p);
  const PrintedBalanceFrame f = PrintedBalanceFrameAt(c.area().dpi, y0 + 3 * c.LH);
  // Positions below are relative to the field's corner (e, T).
  const int ox = f.left, oy = f.top;
  auto text = [&](double x, double y, const QString &s) { c.text(f.left + rnd(x), f.top + rnd(y), s); };
  const double Wp = f.Wp, Hp = f.Hp;
  const int m = f.m, fw = f.fw, fh = f.fh;
  auto mm = [&](double x) { return c.mm(x); };
  auto line = [&](double x1, double y1, double x2, double y2) {
    p.drawLine(ox + rnd(x1), oy + rnd(y1), ox + rnd(x2), oy + rnd(y2));
  };
  auto rect = [&](double x1, double y1, double x2, double y2) {
    p.drawRect(QRect(QPoint(ox + rnd(x1), oy + rnd(y1)), QPoint(ox + rnd(x2), oy + rnd(y2))));
  };
  // A filled rectangle outlined with the pen.
  auto fillRect = [&](const QBrush &brush, double x1, double y1, double x2, double y2) {
    QPainterPath path;
    path.addRect(QRect(QPoint(ox + rnd(x1), oy + rnd(y1)), QPoint(ox + rnd(x2), oy + rnd(y2))));
    c.fill(path, brush);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  };

  // Frame and axes.
  p.setBrush(Qt::NoBrush);
  // A wide orange frame under a thin black one gives a black line with orange edges; the same
  // pairing recurs for the outlines below.
  p.setPen(pen(c, kOrange, mm(0.3)));
  rect(0, 0, Wp - 1, Hp - 1);
  p.setPen(pen(c, kBlack, mm(0.2)));
  rect(0, 0, Wp - 1, Hp - 1);
  p.setPen(pen(c, kBlack, mm(0.3)));
  // The axes cross at the field centre, ratio 1.0 on both axes.
  line(m + fw / 2.0, m, m + fw / 2.0, Hp - m);
  line(m, m + fh / 2.0, Wp - m, m + fh / 2.0);

  // Reference boxes.
  struct Box {
    QColor colour;
    double x1, x2, maleY1, maleY2, femaleY1, femaleY2;
  };
  // Olive is the normal box and red the wider one. The x range is the same for both sexes; the
  // upper/lower range differs. x2 and y2 come first because higher ratios map left and up.
  const Box boxes[] = {{kOlive, 0.87, 1.15, 0.87, 1.2, 0.77, 1.1}, {kRed, 0.67, 1.35, 0.73, 1.4, 0.64, 1.25}};
  for (const Box &b : boxes) {
    p.setPen(pen(c, b.colour, mm(0.2), Qt::DotLine));
    rect(f.xOfRatio(b.x2), f.yOfRatio(MaleSubject ? b.maleY2 : b.femaleY2), f.xOfRatio(b.x1),
         f.yOfRatio(MaleSubject ? b.maleY1 : b.femaleY1));
  }

  // Edge texts and quadrant numbers.
  c.setReportFont(c.size());
  c.setTextColour(kBlue);
  const int th = c.textHeight();
  text(m + fw / 2.0 - c.textWidth(QStringLiteral("-上-")) / 2.0, mm(1), QStringLiteral("-上-"));
  text(m + fw / 2.0 - c.textWidth(QStringLiteral("-下-")) / 2.0, Hp - mm(1) - th, QStringLiteral("-下-"));
  text(mm(1), m + fh / 2.0 - th / 2.0, QStringLiteral("左"));
  text(Wp - mm(1) - c.textWidth(QStringLiteral("右")), m + fh / 2.0 - th / 2.0, QStringLiteral("右"));
  c.setReportFont(c.size() + 2);
  c.setTextColour(kGreen);
  text(Wp - mm(5), mm(3), QStringLiteral("I"));
  text(mm(4), mm(3), QStringLiteral("II"));
  text(mm(4), Hp - mm(8), QStringLiteral("III"));
  text(Wp - mm(8), Hp - mm(8), QStringLiteral("IV"));
  c.setReportFont(c.size());
  c.setTextColour(kMaroon);

  // Axis ticks and labels.
  const double ax = m + fw / 2.0, ay = m + fh / 2.0;
  const int lh = c.textHeight();
  // i runs over the ratios (i + 3)/10, 0.3..1.7. i = 7 is 1.0, at the crossing, and gets no tick,
  // and the vertical axis also leaves out the 0.9 label (i = 6). Grey half-ticks sit between
  // neighbours, hence the limit i ≤ 13.
  for (int i = 0; i <= 14; ++i) {
    const double y = m + fh - fh / 14.0 * i, x = m + fw - fw / 14.0 * i;
    const QString label = FormatNumber("%1.1f", (i + 3) / 10.0);
    if (i != 7) {
      p.setPen(pen(c, kBlack, mm(0.2)));
      line(ax - mm(1), y, ax + mm(1), y);
      line(x, ay - mm(1), x, ay + mm(1));
      if (i != 6)
        text(ax + mm(2.7), y - lh / 2.0, label);
      text(x - c.textWidth(label) / 2.0, ay + mm(2.7), label);
    }
    if (i <= 13) {
      p.setPen(pen(c, kGrey, mm(0.2)));
      line(ax - mm(0.7), y - fh / 28.0, ax + mm(0.7), y - fh / 28.0);
      line(x - fw / 28.0, ay - mm(0.7), x - fw / 28.0, ay + mm(0.7));
    }
  }

  // The ratio marker.
  const QPoint mk = f.marker(r);
  p.setPen(pen(c, kBlack, mm(0.3)));
  p.setBrush(c.PrintColour(QuadrantMarkerColour(r.IndexGrade[kIndexUpperLower], r.IndexGrade[kIndexLeftRight])));
  p.drawEllipse(QPointF(ox + mk.x(), oy + mk.y()), mm(2), mm(2));
  p.setPen(pen(c, kBlack, mm(0.2)));
  // Four stubs run from 3.5 to 0.7 mm out: left, up, right and down for dir 0..3.
  for (int dir = 0; dir < 4; ++dir) {
    const int dx = dir == 0 ? -1 : dir == 2 ? 1 : 0, dy = dir == 1 ? -1 : dir == 3 ? 1 : 0;
    line(mk.x() + dx * mm(3.5), mk.y() + dy * mm(3.5), mk.x() + dx * mm(0.7), mk.y() + dy * mm(0.7));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, kOrange, mm(0.3)));
  p.drawEllipse(QPointF(ox + mk.x(), oy + mk.y()), mm(2.8), mm(2.8));

  // Yin/yang strip with its scale and marker.
  const double sTop = Hp + mm(3), sBottom = Hp + mm(7);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, kOrange, mm(0.4)));
  rect(m, sTop, Wp - m, sBottom);
  p.setPen(pen(c, kBlack, mm(0.1)));
  // The yin half, left of Wp/2, is silver, hatched in monochrome; the yang half is white only in
  // colour.
  fillRect(c.colour() ? QBrush(kSilver) : QBrush(c.PrintColour(kSilver), Qt::DiagCrossPattern), m, sTop,
           Wp / 2, sBottom);
  p.setBrush(c.colour() ? QBrush(kWhite) : QBrush(Qt::NoBrush));
  rect(Wp / 2, sTop, Wp - m, sBottom);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, kBlack, mm(0.3)));
  line(Wp / 2 - mm(0.15), Hp + mm(2.5), Wp / 2 - mm(0.15), Hp + mm(7.5));
  // Olive lines at 0.81 and 1.25 and red lines at 0.61 and 1.45 are placed with xOfRatio, so they
  // line up with the scale below.
  for (const auto &[v, colour] : {std::pair{1.25, kOlive}, {0.81, kOlive}, {1.45, kRed}, {0.61, kRed}}) {
    p.setPen(pen(c, colour, mm(0.2), Qt::DotLine));
    line(f.xOfRatio(v), sTop, f.xOfRatio(v), sBottom);
  }
  c.setTextColour(kBlue);
  text(mm(1), Hp + mm(3.5), QStringLiteral("阴"));
  text(Wp - mm(4), Hp + mm(3.5), QStringLiteral("阳"));
  c.setTextColour(kMaroon);
  p.setPen(pen(c, kBlack, mm(0.3)));
  line(m, Hp + mm(9.2), Wp - m, Hp + mm(9.2));
  for (int i = 0; i <= 14; ++i) {
    const double x = m + fw - fw * i / 14.0;
    p.setPen(pen(c, kBlack, mm(0.2)));
    line(x, Hp + mm(9.2), x, Hp + mm(11.5));
    text(x - mm(2), Hp + mm(12.5), FormatNumber("%1.1f", (i + 3) / 10.0));
    if (i <= 13) {
      p.setPen(pen(c, kGrey, mm(0.2)));
      line(x - fw / 28.0, Hp + mm(9.2), x - fw / 28.0, Hp + mm(10.7));
    }
  }
  // The yin/yang marker uses the field's reversed x, so a ratio above 1 moves it left, toward yin.
  const int ex = f.yinYangX(r);
  p.setPen(pen(c, kBlack, mm(0.35)));
  p.setBrush(c.PrintColour(BalanceMarkerColour(r.IndexGrade[kIndexYinYang])));
  rect(ex - mm(1.2), sTop, ex + mm(1.2), sBottom);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, kOrange, mm(0.3)));
  rect(ex - mm(2.2), Hp + mm(2), ex + mm(2.2), Hp + mm(8));
  p.setPen(pen(c, kBlack, mm(0.2)));
  line(ex, sTop, ex, Hp + mm(1.3));
  line(ex, sBottom, ex, Hp + mm(8.7));

  // The two bars: bands, outlines, scale, caption and marker.
  auto band = [&](double x1, double x2, double yTop, double yBottom, const QColor &colour,
                  Qt::BrushStyle hatch) {
    const QColor pc = c.PrintColour(colour);
    p.setPen(QPen(pc, 1));
    fillRect(c.colour() ? QBrush(pc) : QBrush(pc, hatch), x1, yTop, x2, yBottom);
  };
  auto outline = [&](double x1, double x2) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(c, kOrange, mm(0.3)));
    rect(x1, m, x2, Hp - m);
    p.setPen(pen(c, kBlack, mm(0.2)));
    rect(x1, m, x2, Hp - m);
  };
  auto barMarker = [&](double x1, double x2, int y, int grade) {
    p.setPen(pen(c, kBlack, mm(0.3)));
    p.setBrush(c.PrintColour(BalanceMarkerColour(grade)));
    rect(x1, y - mm(1.2), x2, y + mm(1.2));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(c, kOrange, mm(0.3)));
    rect(x1 - mm(1), y - mm(2.2), x2 + mm(1), y + mm(2.2));
    p.setPen(pen(c, kBlack, mm(0.2)));
    line(x1, y, x1 - mm(1.7), y);
    line(x2, y, x2 + mm(1.7), y);
  };
  const double bx1 = Wp + mm(3), bx2 = Wp + mm(7);
  // Bands are painted widest first, each covering the one before: strong over the full height,
  // then the mild and normal ranges. These are 19–75 and 30–65 for a male subject and 18–72 and
  // 28–62 for a female one.
  band(bx1, bx2, m, Hp - m, model.GradeColourStrong, Qt::FDiagPattern);
  band(bx1, bx2, f.yOfEnergy(MaleSubject ? 75 : 72), f.yOfEnergy(MaleSubject ? 19 : 18),
       model.GradeColourMild, Qt::BDiagPattern);
  band(bx1, bx2, f.yOfEnergy(MaleSubject ? 65 : 62), f.yOfEnergy(MaleSubject ? 30 : 28),
       model.GradeColourNormal, Qt::DiagCrossPattern);
  outline(bx1, bx2);
  p.setPen(pen(c, kBlack, mm(0.3)));
  line(Wp + mm(9), m, Wp + mm(9), Hp - m);
  c.setTextColour(kMaroon);
  for (int i = 0; i <= 14; ++i) {
    const double y = m + fh - fh / 14.0 * i;
    p.setPen(pen(c, kBlack, mm(0.2)));
    line(Wp + mm(9), y, Wp + mm(11.3), y);
    text(Wp + mm(12.5), y - mm(2), FormatNumber("%3d", 10 * i));
    if (i <= 13) {
      p.setPen(pen(c, kGrey, mm(0.2)));
      line(Wp + mm(9), y - fh / 28.0, Wp + mm(10.4), y - fh / 28.0);
    }
  }
  c.setTextColour(kBlue);
  text(Wp + mm(3), Hp - mm(4), QStringLiteral("身体能量"));
  barMarker(bx1, bx2, f.energyY(r), r.IndexGrade[kIndexBodyEnergy]);

  const double hx1 = Wp + mm(23), hx2 = Wp + mm(27);
  band(hx1, hx2, m, Hp - m, model.GradeColourStrong, Qt::FDiagPattern);
  // On the high/low bar the mild band runs from the bottom up to 2.0 and the normal band up to
  // 1.5.
  band(hx1, hx2, f.yOfHighLow(2.0), Hp - m, model.GradeColourMild, Qt::BDiagPattern);
  band(hx1, hx2, f.yOfHighLow(1.5), Hp - m, model.GradeColourNormal, Qt::DiagCrossPattern);
  outline(hx1, hx2);
  p.setPen(pen(c, kBlack, mm(0.3)));
  line(Wp + mm(29.2), m, Wp + mm(29.2), Hp - m);
  c.setTextColour(kMaroon);
  // Labels run 1.0..5.0 in halves. The grey strip from 1.0 down to the bottom shades the part of
  // the scale below 1.0.
  for (int i = 2; i <= 10; ++i) {
    const double y = m + fh - fh / 10.0 * i;
    p.setPen(pen(c, kBlack, mm(0.2)));
    line(Wp + mm(29.2), y, Wp + mm(31.5), y);
    text(Wp + mm(33), y - mm(2), FormatNumber("%1.1f", i / 2.0));
    if (i <= 9) {
      p.setPen(pen(c, kGrey, mm(0.2)));
      line(Wp + mm(29.2), y - fh / 20.0, Wp + mm(30.6), y - fh / 20.0);
    }
  }
  p.setPen(QPen(c.PrintColour(kGrey), 1));
  p.setBrush(c.PrintColour(kGrey));
  rect(Wp + mm(29.2), f.yOfHighLow(1.0), Wp + mm(30.4), Hp - m + 1);
  c.setTextColour(kBlue);
  text(Wp + mm(23), Hp - mm(4), QStringLiteral("自律神经"));
  barMarker(hx1, hx2, f.highLowY(r), r.IndexGrade[kIndexHighLow]);

  // Summary texts.
  c.setTextColour(kNavy);
  // A zero denominator prints "--" here, whereas the markers above take the ratio as 0.
  auto ratioText = [](double a, double b) {
    return b != 0 ? FormatNumber("%1.2f", a / b) : QStringLiteral("--");
  };
  text(Wp + mm(2), Hp + mm(3.5), QStringLiteral("上/下 : ") + ratioText(r.UpperMean, r.LowerMean));
  text(Wp + mm(2), Hp + mm(7.8), QStringLiteral("左/右 : ") + ratioText(r.LeftMean, r.RightMean));
  text(Wp + mm(2), Hp + mm(12.1), QStringLiteral("阴/阳 : ") + ratioText(r.YinMean, r.YangMean));
  text(Wp + mm(24), Hp + mm(3.5), QStringLiteral("身体能量 : ") + FormatNumber("%3.1f", r.BodyEnergy));
  text(Wp + mm(24), Hp + mm(7.8), QStringLiteral("自律神经 : ") + ratioText(r.MaxGroupMean, r.MinGroupMean));
  p.restore();
  c.setTextColour(kBlack);
  endBlock(c, y0);
}
