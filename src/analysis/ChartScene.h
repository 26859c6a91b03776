#pragma once
// A chart as a list of drawing steps in paint order: lines, rectangles,
// circles, pie sectors, polygons, texts and pictures, in pixels of a paint
// area of a given size. The charts compute their scene from the analysis
// record and the meridian tables; painting it onto any QPainter (a widget, a
// QImage, a printer) is then mechanical, and tests read the geometry from the
// scene without painting.
#include <QColor>
#include <QImage>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// The named colours of the charts (red, green, blue).
inline const QColor kChartNavy{0, 0, 128};
inline const QColor kChartGreen{0, 128, 0};
inline const QColor kChartBlue{0, 0, 255};
inline const QColor kChartRed{255, 0, 0};
inline const QColor kChartOlive{128, 128, 0};
inline const QColor kChartGrey{128, 128, 128};
inline const QColor kChartMaroon{128, 0, 0};
inline const QColor kChartOrange{255, 128, 0};
inline const QColor kChartLime{0, 255, 0};
inline const QColor kChartYellow{255, 238, 0};
inline const QColor kChartSilver{192, 192, 192};
inline const QColor kChartLightGrey{238, 238, 238}; // outlines of full sectors and hubs
inline const QColor kChartHubFill{221, 222, 255};

// Rounding of chart positions: to the nearest integer, halves to even.
int ChartRound(double x);

struct ChartPen {
  QColor colour = Qt::black;
  int width = 1;
  Qt::PenStyle style = Qt::SolidLine; // Qt::NoPen: no outline
};

struct ChartFont {
  double pointSize = 8; // the paint area's default face is 8 points
  bool bold = false;
  bool serif = false; // a Times-like face instead of the default sans-serif
};

struct ChartItem {
  enum Kind { Line, Rect, Ellipse, Pie, Polygon, Text, Picture };
  Kind kind = Line;
  ChartPen pen;
  QColor fill;             // invalid: not filled
  QLine line;              // Line
  QRect box;               // Rect, Ellipse, Pie: corners (left, top)-(right, bottom)
  double angleFrom = 0;    // Pie: degrees; 90 is up, angles grow clockwise
  double angleTo = 0;      //      (0 and 360 to the left, 180 to the right)
  QPolygon polygon;        // Polygon, closed
  QString text;            // Text
  double textX = 0;        // Text: the left edge is textX + widthFactor × text width
  double widthFactor = 0;  //       (0 left-aligned, -0.5 centred, -1 right-aligned)
  int textY = 0;           //       the top of the text
  ChartFont font;
  QImage picture;          // Picture, drawn with its top left at box.topLeft()

  // The left edge of a text of the given width, as it is painted.
  int textLeft(double textWidth) const { return ChartRound(textX + widthFactor * textWidth); }
};

class ChartScene {
public:
  QString title; // shown above the paint area
  QVector<ChartItem> items;

  ChartItem &line(int x1, int y1, int x2, int y2, const ChartPen &pen);
  // A rectangle between two corners in any order.
  ChartItem &rect(int x1, int y1, int x2, int y2, const ChartPen &pen, const QColor &fill = QColor());
  ChartItem &ellipse(const QRect &box, const ChartPen &pen, const QColor &fill = QColor());
  ChartItem &pie(const QRect &box, double angleFrom, double angleTo, const ChartPen &pen, const QColor &fill);
  ChartItem &polygon(const QPolygon &points, const ChartPen &pen, const QColor &fill);
  ChartItem &text(double x, int y, const QString &text, const QColor &colour, double widthFactor = 0,
                  const ChartFont &font = ChartFont());
  ChartItem &picture(const QPoint &topLeft, const QImage &image);

private:
  ChartItem &add(ChartItem::Kind kind, const ChartPen &pen = ChartPen(), const QColor &fill = QColor());
};

// The frame of a round chart: an ellipse in the box (x1, y1)-(x2, y2) with
// radii rx, ry around (cx, cy). A point at angle a (degrees) and radius
// fraction r lies at x = cx − cos(a)·r·rx, y = cy − sin(a)·r·ry: 90° is up and
// angles grow clockwise.
struct RoundChartFrame {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double rx = 0, ry = 0;
  int cx = 0, cy = 0;

  double x(double angle, double fraction) const;
  double y(double angle, double fraction) const;
  // The bounding box of the ellipse at a radius fraction, corners rounded.
  QRect box(double fraction) const;
  QRect fullBox() const { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }
};
RoundChartFrame MakeRoundChartFrame(int x1, int y1, int x2, int y2);

// The font a text item is painted with, derived from the painter's font.
QFont ChartItemFont(const QFont &base, const ChartFont &font);
// Paints the scene onto the painter; the painter's font is the base face.
void PaintChartScene(QPainter &painter, const ChartScene &scene);
