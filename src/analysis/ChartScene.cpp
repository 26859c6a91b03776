/*
 * Builds charts as ordered item lists and paints them onto a QPainter. Every shape method goes
 * through add, which appends an item carrying the pen and fill and returns it so the caller can
 * set further fields; the list order is the paint order. RoundChartFrame turns an angle and a
 * radius fraction into pixel positions on an ellipse. PaintChartScene walks the items once,
 * switching antialiasing for each item and rebuilding the font only when a text's font differs
 * from the one before. It works inside save/restore, so the painter's state is unchanged
 * afterwards.
 */
#include "analysis/ChartScene.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

int ChartRound(double x) { return int(std::nearbyint(x)); }

namespace {

// Accepts two corners in any order: (10,5)-(2,8) becomes top left (2,5) and bottom right (10,8).
QRect corners(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

// QRect::right() is left + width - 1, so the float rectangle spans right minus left. The box
// (0,0)-(10,10) gives a 10-by-10 rectangle whose edges lie on both stated corners.
QRectF spanned(const QRect &box) {
  return QRectF(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top());
}

// A NoPen style returns a plain no-pen, so colour and width are ignored. Other pens use flat caps,
// so lines end exactly on their endpoints.
QPen qtPen(const ChartPen &p) {
  if (p.style == Qt::NoPen)
    return QPen(Qt::NoPen);
  QPen pen(p.colour, p.width, p.style, Qt::FlatCap, Qt::MiterJoin);
  return pen;
}

} // namespace

ChartItem &ChartScene::add(ChartItem::Kind kind, const ChartPen &pen, const QColor &fill) {
  // The returned reference points into the vector, so it is only valid until the next item is
  // added.
  ChartItem &i = items.emplace_back();
  i.kind = kind;
  i.pen = pen;
  i.fill = fill;
  return i;
}

ChartItem &ChartScene::line(int x1, int y1, int x2, int y2, const ChartPen &pen) {
  ChartItem &i = add(ChartItem::Line, pen);
  i.line = QLine(x1, y1, x2, y2);
  return i;
}

ChartItem &ChartScene::rect(int x1, int y1, int x2, int y2, const ChartPen &pen, const QColor &fill) {
  ChartItem &i = add(ChartItem::Rect, pen, fill);
  i.box = corners(x1, y1, x2, y2);
  return i;
}

ChartItem &ChartScene::ellipse(const QRect &box, const ChartPen &pen, const QColor &fill) {
  ChartItem &i = add(ChartItem::Ellipse, pen, fill);
  i.box = box;
  return i;
}

ChartItem &ChartScene::pie(const QRect &box, double angleFrom, double angleTo, const ChartPen &pen,
                           const QColor &fill) {
  ChartItem &i = add(ChartItem::Pie, pen, fill);
  i.box = box;
  i.angleFrom = angleFrom;
  i.angleTo = angleTo;
  return i;
}

ChartItem &ChartScene::polygon(const QPolygon &points, const ChartPen &pen, const QColor &fill) {
  ChartItem &i = add(ChartItem::Polygon, pen, fill);
  i.polygon = points;
  return i;
}

ChartItem &ChartScene::text(double x, int y, const QString &text, const QColor &colour, double widthFactor,
                            const ChartFont &font) {
  ChartPen pen;
  pen.colour = colour;
  ChartItem &i = add(ChartItem::Text, pen);
  i.text = text;
  i.textX = x;
  i.textY = y;
  i.widthFactor = widthFactor;
  i.font = font;
  return i;
}

ChartItem &ChartScene::picture(const QPoint &topLeft, const QImage &image) {
  ChartItem &i = add(ChartItem::Picture);
  i.box = QRect(topLeft, image.size());
  i.picture = image;
  return i;
}

namespace {
constexpr double kDegree = 3.14159265358979323846 / 180.0;
}

// Angle 0 gives cx - rx, the leftmost point, and 90 gives cy - ry, the top, because y grows
// downward. Angle 180 at fraction 0.5 lands at cx + rx/2.
double RoundChartFrame::x(double angle, double fraction) const {
  return cx - std::cos(angle * kDegree) * fraction * rx;
}
double RoundChartFrame::y(double angle, double fraction) const {
  return cy - std::sin(angle * kDegree) * fraction * ry;
}
QRect RoundChartFrame::box(double fraction) const {
  return QRect(QPoint(ChartRound(cx - rx * fraction), ChartRound(cy - ry * fraction)),
               QPoint(ChartRound(cx + rx * fraction), ChartRound(cy + ry * fraction)));
}

RoundChartFrame MakeRoundChartFrame(int x1, int y1, int x2, int y2) {
  RoundChartFrame f;
  f.x1 = x1;
  f.y1 = y1;
  f.x2 = x2;
  f.y2 = y2;
  // The radii stay fractional while the centre is rounded. x1 0 and x2 101 give rx 50.5 and cx
  // ChartRound(50.5) = 50.
  f.rx = (x2 - x1) / 2.0;
  f.ry = (y2 - y1) / 2.0;
  f.cx = ChartRound(x1 + f.rx);
  f.cy = ChartRound(y1 + f.ry);
  return f;
}

QFont ChartItemFont(const QFont &base, const ChartFont &font) {
  QFont f = base;
  if (font.serif) {
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                   QStringLiteral("DejaVu Serif")});
    f.setStyleHint(QFont::Serif);
  }
  f.setPointSizeF(font.pointSize);
  f.setBold(font.bold);
  return f;
}

void PaintChartScene(QPainter &painter, const ChartScene &scene) {
  painter.save();
  const QFont base = painter.font();
  // Texts of one font follow each other, so fonts and metrics are made once a run.
  ChartFont current{-1, false, false};
  QFontMetricsF metrics(base);
  for (const ChartItem &i : scene.items) {
    // Round shapes are smoothed; straight lines and boxes stay on whole pixels.
    const bool smooth = i.kind == ChartItem::Ellipse || i.kind == ChartItem::Pie || i.kind == ChartItem::Polygon;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    switch (i.kind) {
    case ChartItem::Line:
      painter.setPen(qtPen(i.pen));
      painter.drawLine(i.line);
      break;
    case ChartItem::Rect:
    case ChartItem::Ellipse:
    case ChartItem::Pie:
    case ChartItem::Polygon: {
      painter.setPen(qtPen(i.pen));
      painter.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
      if (i.kind == ChartItem::Rect) {
        painter.drawRect(spanned(i.box));
      } else if (i.kind == ChartItem::Ellipse) {
        painter.drawEllipse(spanned(i.box));
      } else if (i.kind == ChartItem::Pie) {
        // Chart angles run clockwise from the left, Qt's counter-clockwise
        // from the right: chart angle a is Qt angle 180 - a.
        QPainterPath path;
        const QRectF box = spanned(i.box);
        path.moveTo(box.center());
        // Qt's sweep is negative to run clockwise. Chart angles 0..90 start at Qt angle 180 (left)
        // and sweep -90 to Qt angle 90 (top).
        path.arcTo(box, 180.0 - i.angleFrom, -(i.angleTo - i.angleFrom));
        path.closeSubpath();
        painter.drawPath(path);
      } else {
        painter.drawPolygon(i.polygon);
      }
      break;
    }
    case ChartItem::Text: {
      if (i.font.pointSize != current.pointSize || i.font.bold != current.bold || i.font.serif != current.serif) {
        current = i.font;
        painter.setFont(ChartItemFont(base, i.font));
        metrics = QFontMetricsF(painter.font());
      }
      painter.setPen(i.pen.colour);
      // The text is measured only when its left edge depends on its width. Adding the ascent turns
      // the stored top of the text into the baseline that drawText expects.
      const double w = i.widthFactor != 0 ? metrics.horizontalAdvance(i.text) : 0;
      painter.drawText(QPointF(i.textLeft(w), i.textY + metrics.ascent()), i.text);
      break;
    }
    case ChartItem::Picture:
      // Pictures are drawn at their natural size; the box size is not used for scaling.
      painter.drawImage(i.box.topLeft(), i.picture);
      break;
    }
  }
  painter.restore();
}
