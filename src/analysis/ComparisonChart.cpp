/*
 * Builds the comparison chart as a list of drawing items, then paints the list. Builder appends
 * lines, rectangles and texts tagged with their panel. The screen and print panel builders follow
 * the same eight steps, differing only in units and bounds: axis and divider, title, base line at
 * mid-height, reference lines at the mean plus or minus thresholds, ticks, group lines, the 24
 * values, and labels. DeviationColour grades each value by its distance from the mean.
 * PaintComparisonItem turns one item back into QPainter calls, so list order is painting order.
 */
#include "analysis/ComparisonChart.h"

#include "base/Format.h"
#include "base/MeridianModel.h"
#include "base/PrintUnits.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {

using Item = ComparisonChartItem;

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kOlive(128, 128, 0);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);

// One decimal, e.g. 42.36 gives "42.4".
QString meanText(double v) {
  return FormatNumber("%3.1f", v);
}

// Collects the items of one panel in drawing order.
struct Builder {
  ComparisonChart &out;
  int panel;

  Item &line(Item::Role role, int x1, int y1, int x2, int y2, const QColor &c, int width,
             Qt::PenStyle style = Qt::SolidLine) {
    Item i;
    i.kind = Item::Line;
    i.role = role;
    i.panel = panel;
    i.line = QLine(x1, y1, x2, y2);
    i.colour = c;
    i.penWidth = width;
    i.penStyle = style;
    out.append(i);
    // The returned reference lets callers set slot or opaque. It is valid only until the next
    // append, which may reallocate the vector.
    return out.last();
  }
  Item &rect(int x1, int y1, int x2, int y2, const QColor &fill, int width, int slot) {
    Item i;
    i.kind = Item::Rect;
    i.role = Item::Value;
    i.panel = panel;
    i.line = QLine(x1, y1, x2, y2);
    i.colour = kBlack;
    i.penWidth = width;
    i.fill = fill;
    i.slot = slot;
    out.append(i);
    return out.last();
  }
  Item &text(Item::Role role, int x, int y, const QString &t, const QColor &c, bool centred) {
    Item i;
    i.kind = Item::Text;
    i.role = role;
    i.panel = panel;
    i.at = QPoint(x, y);
    i.text = t;
    i.colour = c;
    i.centred = centred;
    out.append(i);
    return out.last();
  }
};

// The slot of value k (1..24) walking OrderPairs: 2i-1 left, 2i right.
int slotOfValue(const MeridianModel &model, int k) {
  // Values come in pairs, so k = 5 is OrderPairs[3].left and k = 6 is OrderPairs[3].right.
  const SlotPair &p = model.OrderPairs[size_t((k + 1) / 2)];
  return k % 2 == 1 ? p.left : p.right;
}

// The red side texts under groups 1, 4, 7 and 10.
const char *sideText(int group) {
  switch (group) {
  case 1:
  case 7: return "左    右";
  case 4: return "Hand  手";
  case 10: return "Foot 足";
  default: return nullptr;
  }
}

struct Reference {
  bool upper;
  double threshold;
  QColor colour;
  double label;
};

QVector<Reference> references(double e, const ExcessThresholds &t) {
  // Upper lines go above the base line and lower ones below. Each label is the absolute value
  // marked, e.g. mean 40 with StrongExcess 12 is labelled 52.
  return {{true, t.StrongExcess, kRed, e + t.StrongExcess},
          {false, t.StrongDeficiency, kRed, e - t.StrongDeficiency},
          {true, t.Excess, kOlive, e + t.Excess},
          {false, t.Deficiency, kOlive, e - t.Deficiency}};
}

} // namespace

QColor DeviationColour(const MeridianModel &model, double d, const ExcessThresholds &t) {
  // A deviation of zero counts as an excess. Each side compares the size of d with its own
  // thresholds, strong first, e.g. with Excess 5 and StrongExcess 10, d = 7 is mild.
  if (d >= 0) {
    if (d >= t.StrongExcess)
      return model.GradeColourStrong;
    return d >= t.Excess ? model.GradeColourMild : model.GradeColourNormal;
  }
  const double a = -d;
  if (a >= t.StrongDeficiency)
    return model.GradeColourStrong;
  return a >= t.Deficiency ? model.GradeColourMild : model.GradeColourNormal;
}

ComparisonChart ScreenComparisonPanel(const MeridianModel &model, int panel, int width, int height,
                                      const ComparisonPanelInput &input, int mode) {
  ComparisonChart out;
  Builder b{out, panel};
  // The 30-pixel left margin holds the mean and reference labels, and the plot runs from x = 30 to
  // width.
  const int ri = width - 30; // plot width
  const double r = ri;
  const double H = height;
  // Panel 1 takes the top half and panel 2 the bottom, less margins. For example, height 600 gives
  // panel 1 from 5 to 275 and panel 2 from 310 to 570.
  const double top = panel == 1 ? 5 : H / 2 + 10;
  const double bottom = panel == 1 ? H / 2 - 25 : H - 30;
  const double h = bottom - top;
  const int y0 = ChartRound(top + h / 2);
  const int T = ChartRound(top), B = ChartRound(bottom);
  const double e = input.mean;

  // 1. Axis and hand/foot divider.
  b.line(Item::Axis, 30, T, 30, B, kBlack, 2);
  // The divider stands at mid-plot and stops one twentieth of the height below the top.
  b.line(Item::Divider, ri / 2 + 30, B, ri / 2 + 30, ChartRound(top + h / 20), kBlack, 2);
  // 2. Title; the separator under panel 1.
  b.text(Item::Title, ChartRound(r / 2 + 30), ChartRound(top - 5) + 2,
         panel == 1 ? QStringLiteral("1.原始资料") : QStringLiteral("2.比对数据"), kBlue, true);
  if (panel == 1) {
    const int ys = ChartRound(H / 2) + 6;
    b.line(Item::Separator, 0, ys, ri + 30, ys, kSilver, 2);
  }
  // 3. Thresholds and the base line.
  const ExcessThresholds t = ThresholdsOfMean(e);
  b.line(Item::BaseLine, 30, y0, 30 + ri, y0, kBlack, 2);
  // 4. Mean and reference lines. A mean of 0 is taken as 1 for the scale.
  const double s = (h / 2) / (e == 0 ? 1.0 : e);
  if (input.shown) {
    b.text(Item::MeanText, 1, y0 - 8, meanText(e), kNavy, false);
    for (const Reference &ref : references(e, t)) {
      const double y = ref.upper ? y0 - s * ref.threshold : y0 + s * ref.threshold;
      // A line outside the panel is dropped with its label. For a positive mean this happens
      // whenever the threshold exceeds the mean.
      if (ref.upper ? y < top : y > bottom)
        continue;
      const int yi = ChartRound(y);
      b.line(Item::Reference, 30, yi, 30 + ri, yi, ref.colour, 1, Qt::DotLine);
      b.text(Item::ReferenceLabel, 1, yi - 8, meanText(ref.label), ref.colour, false);
    }
  }
  // 5. Scale ticks.
  for (int i = 1; i <= 19; ++i) {
    // The middle tick would fall on the base line.
    if (i == 10)
      continue;
    const int y = ChartRound(top + h / 20 * i);
    b.line(Item::Tick, 30, y, 30 + ri / 80, y, kBlack, 1);
  }
  // 6. Group lines.
  for (int i = 1; i <= 12; ++i) {
    // The sixth group line would stand where the taller divider already is.
    if (i == 6)
      continue;
    const int x = ChartRound(r / 12 * i + 30);
    b.line(Item::GroupLine, x, B, x, ChartRound(top + h / 15), kGrey, 1, Qt::DotLine);
  }
  // 7. Values.
  if (input.shown) {
    QPoint previous;
    for (int k = 1; k <= 24; ++k) {
      const int slot = slotOfValue(model, k);
      const double d = input.values[size_t(slot)] - e;
      const QColor fill = DeviationColour(model, d, t);
      // Values beyond the panel are clamped to its edge instead of being drawn outside.
      const double yr = d >= 0 ? std::max(y0 - d * s, top) : std::min(y0 - d * s, bottom);
      const int y = ChartRound(yr);
      if (mode == kCompareCurve) {
        // Markers sit at the centres of 24 equal columns. Here each marker is drawn before the
        // segment ending on it, so the dotted line lies over the markers.
        const int cx = ChartRound(30 + r / 24 * (k - 1) + r / 48);
        b.rect(cx - 4, y - 4, cx + 4, y + 4, fill, 1, slot);
        if (k > 1)
          b.line(Item::CurveLine, previous.x(), previous.y(), cx, y, kBlack, 1, Qt::DotLine).slot = slot;
        previous = QPoint(cx, y);
      } else {
        // Bars run from the base line to the value, and rect() orders the corners whichever way
        // the bar goes.
        b.rect(ChartRound(r / 24 * (k - 1) + 30), y0, ChartRound(r / 24 * k + 30), y, fill, 1, slot);
      }
    }
  }
  // 8. Group and side labels.
  for (int i = 1; i <= 12; ++i) {
    // One label pair per two values, in MeasuringOrder: the name just above the bottom edge, the
    // element at it.
    const MeridianRecord &m = model.MeridianTable[size_t(model.MeasuringOrder[size_t(i)])];
    const int cx = ChartRound(r / 12 * (i - 1) + r / 24 + 30);
    b.text(Item::GroupLabel, cx, B - 16, m.Name, kGreen, true);
    b.text(Item::GroupLabel, cx, B, m.Element, kBlue, true);
  }
  // Only groups with a side text (1, 4, 7, 10) get one, below the panel.
  for (int i = 1; i <= 12; ++i)
    if (const char *side = sideText(i))
      b.text(Item::SideLabel, ChartRound(r / 12 * (i - 1) + r / 24 + 30), B + 15, QString::fromUtf8(side), kRed,
             true);
  return out;
}

ComparisonChart ScreenComparisonChart(const MeridianModel &model, int width, int height,
                                      const ComparisonPanelInput &panel1, const ComparisonPanelInput &panel2,
                                      int mode) {
  // Panel 1's items come first; both panels share one mode.
  ComparisonChart out = ScreenComparisonPanel(model, 1, width, height, panel1, mode);
  out += ScreenComparisonPanel(model, 2, width, height, panel2, mode);
  return out;
}

ComparisonChart PrintComparisonPanel(const MeridianModel &model, int panel, int dpi, int x0, int Y0, int CW,
                                     const ComparisonPanelInput &input, int mode) {
  ComparisonChart out;
  Builder b{out, panel};
  auto mm = [dpi](double x) { return PrintMm(dpi, x); };
  // Print panels have fixed millimetre bounds relative to Y0: panel 1 from 2 to 68 mm, panel 2
  // from 90 to 160 mm. At 300 dpi, mm(70) is 827.
  const int top = panel == 1 ? mm(2) : mm(90);
  const int bottom = panel == 1 ? mm(70) - mm(2) : mm(90) + mm(70);
  const int h = bottom - top;
  // top, bottom and D are relative, and Y0 is added only when items are placed.
  const int D = ChartRound(top + h / 2.0);
  const double e = input.mean;
  const double cw = CW;

  // 1. Axis and hand/foot divider.
  b.line(Item::Axis, x0, Y0 + top, x0, Y0 + bottom, kBlack, mm(0.4));
  b.line(Item::Divider, x0 + CW / 2, Y0 + bottom, x0 + CW / 2, Y0 + ChartRound(top + h / 20.0), kBlack, mm(0.3));
  // 2. Title; the separator under panel 1.
  b.text(Item::Title, x0 + ChartRound(cw / 2), Y0 + top - mm(2) - mm(5),
         panel == 1 ? QStringLiteral("1. 原始资料") : QStringLiteral("2. 比对数据"), kBlue, true);
  if (panel == 1)
    b.line(Item::Separator, x0, Y0 + bottom + mm(12), x0 + CW, Y0 + bottom + mm(12), kSilver, mm(0.4));
  // 3. Thresholds and the base line.
  const ExcessThresholds t = ThresholdsOfMean(e);
  b.line(Item::BaseLine, x0, Y0 + D, x0 + CW, Y0 + D, kBlack, mm(0.3));
  // 4. Mean and reference lines. A mean of 0 (all values 0, as manual entry
  // can store) is taken as 1, as on screen, rather than divided by.
  const double scale = h / (e == 0 ? 1.0 : e) / 2;
  if (input.shown) {
    b.text(Item::MeanText, x0 - mm(10), Y0 + D - mm(2.5), meanText(e), kNavy, false);
    for (const Reference &ref : references(e, t)) {
      const double y = ref.upper ? D - scale * ref.threshold : D + scale * ref.threshold;
      if (ref.upper ? y < top : y > bottom)
        continue;
      const int yi = Y0 + ChartRound(y);
      b.line(Item::Reference, x0, yi, x0 + CW, yi, ref.colour, mm(0.1), Qt::DotLine);
      b.text(Item::ReferenceLabel, x0 - mm(10), yi - mm(2.5), meanText(ref.label), ref.colour, false);
    }
  }
  // 5. Scale ticks.
  for (int i = 1; i <= 19; ++i) {
    if (i == 10)
      continue;
    const int y = Y0 + ChartRound(top + h / 20.0 * i);
    b.line(Item::Tick, x0, y, x0 + CW / 80, y, kBlack, mm(0.1));
  }
  // 6. Group lines.
  for (int i = 1; i <= 12; ++i) {
    if (i == 6)
      continue;
    const int x = x0 + ChartRound(cw / 12 * i);
    b.line(Item::GroupLine, x, Y0 + bottom, x, Y0 + ChartRound(top + h / 15.0), kGrey, mm(0.2), Qt::DotLine);
  }
  // 7. Values: in curve mode each marker is drawn over the segment that ends on it.
  if (input.shown) {
    QPoint previous;
    for (int k = 1; k <= 24; ++k) {
      const int slot = slotOfValue(model, k);
      const double d = input.values[size_t(slot)] - e;
      const QColor fill = DeviationColour(model, d, t);
      const double yr = d >= 0 ? std::max(D - d * scale, double(top)) : std::min(D - d * scale, double(bottom));
      const int y = Y0 + ChartRound(yr);
      if (mode == kCompareCurve) {
        const int cx = x0 + ChartRound(cw / 24 * (k - 1) + cw / 48);
        if (k > 1)
          b.line(Item::CurveLine, previous.x(), previous.y(), cx, y, kBlack, mm(0.1), Qt::DotLine).slot = slot;
        previous = QPoint(cx, y);
        b.rect(cx - mm(1), y - mm(1), cx + mm(1), y + mm(1), fill, mm(0.1), slot);
      } else {
        b.rect(x0 + ChartRound(cw / 24 * (k - 1)), Y0 + D, x0 + ChartRound(cw / 24 * k), y, fill, mm(0.1), slot);
      }
    }
  }
  // 8. Group and side labels, on the white background the values left set.
  for (int i = 1; i <= 12; ++i) {
    const MeridianRecord &m = model.MeridianTable[size_t(model.MeasuringOrder[size_t(i)])];
    const int cx = x0 + ChartRound(cw / 12 * (i - 1) + cw / 24);
    // The opaque white background hides bar and curve segments that reach under the labels.
    b.text(Item::GroupLabel, cx, Y0 + bottom - mm(7), m.Name, kGreen, true).opaque = true;
    b.text(Item::GroupLabel, cx, Y0 + bottom - mm(3), m.Element, kBlue, true).opaque = true;
  }
  for (int i = 1; i <= 12; ++i)
    if (const char *side = sideText(i))
      b.text(Item::SideLabel, x0 + ChartRound(cw / 12 * (i - 1) + cw / 24), Y0 + bottom + mm(2),
             QString::fromUtf8(side), kRed, true)
          .opaque = true;
  return out;
}

void PaintComparisonItem(QPainter &painter, const ComparisonChartItem &item) {
  switch (item.kind) {
  case Item::Line:
    // Flat caps end each line exactly at its end points.
    painter.setPen(QPen(item.colour, item.penWidth, item.penStyle, Qt::FlatCap));
    painter.drawLine(item.line);
    break;
  case Item::Rect: {
    painter.setPen(QPen(item.colour, item.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
    // Both corners inside, as the rectangle spans them.
    const QRect r = item.rect();
    painter.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    // The brush is cleared so later items are not filled.
    painter.setBrush(Qt::NoBrush);
    break;
  }
  case Item::Text: {
    const QFont before = painter.font();
    if (item.pointSize > 0) {
      QFont f = before;
      f.setPointSize(item.pointSize);
      painter.setFont(f);
    }
    // Metrics are taken on the painter's device, so widths and ascent are in printer pixels when
    // printing.
    const QFontMetrics fm(painter.font(), painter.device());
    int x = item.at.x();
    if (item.centred)
      x -= fm.horizontalAdvance(item.text) / 2;
    painter.setPen(item.colour);
    if (item.opaque) {
      painter.setBackgroundMode(Qt::OpaqueMode);
      painter.setBackground(Qt::white);
    }
    // at marks the top of the text, so the baseline is moved down by the ascent.
    painter.drawText(QPoint(x, item.at.y() + fm.ascent()), item.text);
    // Background mode and font are reset after every text, so opaque labels and point sizes do not
    // carry into the next item.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(before);
    break;
  }
  }
}

void PaintComparisonChart(QPainter &painter, const ComparisonChart &items) {
  for (const ComparisonChartItem &item : items)
    PaintComparisonItem(painter, item);
}
