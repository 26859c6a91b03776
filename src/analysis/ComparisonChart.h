#pragma once
// The comparison chart: two excess/deficiency panels one above the other, each
// against its own mean and thresholds. The geometry is computed as a list of
// items in drawing order, on screen in pixels and in print in printer pixels
// (their bounds, separator, titles, markers and order differ), so tests check
// it without painting and one painter draws both.
#include "analysis/Analysis.h"
#include "analysis/ChartScene.h"
#include "analysis/Comparison.h"

#include <QColor>
#include <QLine>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
struct MeridianModel;

struct ComparisonChartItem {
  enum Kind { Line, Rect, Text };
  enum Role {
    Axis,
    Divider,
    Title,
    Separator,
    BaseLine,
    MeanText,
    Reference,      // a threshold line
    ReferenceLabel, // its value
    Tick,
    GroupLine,
    Value,     // a bar or a curve marker
    CurveLine, // a segment of the dotted curve
    GroupLabel,
    SideLabel,
    Heading, // report texts outside the chart
    Rule,    // the report's line under its heading
  };
  Kind kind = Line;
  Role role = Axis;
  int panel = 0; // 1 or 2; 0 for report items outside the panels
  QLine line;    // Line; Rect: its two corners (left, top) and (right, bottom)
  QPoint at;     // Text: top-left, or the horizontal centre and top when centred
  QString text;
  bool centred = false;
  int pointSize = 0; // Text: 0 keeps the painter's size
  QColor colour;     // pen or text colour
  int penWidth = 1;
  Qt::PenStyle penStyle = Qt::SolidLine;
  QColor fill;         // Rect: invalid for no fill
  bool opaque = false; // Text: on an opaque white background
  int slot = 0;        // Value, CurveLine: the slot drawn
  int section = 0;     // report: the section the item belongs to (1..4)

  // Rect: the two corners, both inside.
  QRect rect() const {
    return QRect(QPoint(qMin(line.x1(), line.x2()), qMin(line.y1(), line.y2())),
                 QPoint(qMax(line.x1(), line.x2()), qMax(line.y1(), line.y2())));
  }
};
using ComparisonChart = QVector<ComparisonChartItem>;

// Colour of a deviation d against the thresholds of its panel's mean: strong,
// mild or normal grade colour.
QColor DeviationColour(const MeridianModel &model, double d, const ExcessThresholds &t);

// The panels on a paint area of width × height pixels.
ComparisonChart ScreenComparisonPanel(const MeridianModel &model, int panel, int width, int height,
                                      const ComparisonPanelInput &input, int mode);
ComparisonChart ScreenComparisonChart(const MeridianModel &model, int width, int height,
                                      const ComparisonPanelInput &panel1, const ComparisonPanelInput &panel2,
                                      int mode);

// The panels of the printed report: dpi is the printer's horizontal
// resolution (mm(x) = round(dpi × x / 25.4)); x0, Y0 and CW are the chart
// block's left edge, top and width in printer pixels.
ComparisonChart PrintComparisonPanel(const MeridianModel &model, int panel, int dpi, int x0, int Y0, int CW,
                                     const ComparisonPanelInput &input, int mode);

// Draws the items in order. Texts take the painter's font at their point size.
void PaintComparisonChart(QPainter &painter, const ComparisonChart &items);
void PaintComparisonItem(QPainter &painter, const ComparisonChartItem &item);
