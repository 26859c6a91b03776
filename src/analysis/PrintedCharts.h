#pragma once
// The five charts of the analysis report, drawn again on the printer in
// millimetres: the excess/deficiency bar and slope charts, the E.C.I.
// composition chart, the energy balance chart and the five-element chart.
// Each takes one block at the report's current line: a new page when it does
// not fit, the title a line below, the chart 3 lines below, and 90 mm of
// chart with a line after it. The geometry is in pure functions for tests.
#include "base/AnalysisResult.h"
#include "base/MeridianModel.h"

#include <QBrush>
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRect>

class ReportCanvas;

void PrintBarChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model);
void PrintSlopeChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model);
void PrintCompositionChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model);
void PrintBalanceChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model,
                       bool MaleSubject);
void PrintFiveElementChart(ReportCanvas &c, const AnalysisResult &r, const MeridianModel &model);

// Geometry, in printer pixels at dpi.

// The bar and slope charts' frame: origin x0, top T, width CW, height CH,
// base line Y0 below T, and pixels per micro-ampere s.
struct PrintedMeridianFrame {
  int dpi = 600;
  int x0 = 0, T = 0, CW = 0, CH = 0, Y0 = 0;
  double E = 0, s = 0;
  int mm(double x) const;
  // Centre of group i (1..12).
  int cx(int i) const;
  // Left and right x of bar k (1..24).
  int barLeft(int k) const;
  int barRight(int k) const;
  // y of a deviation relative to T, unclamped (real arithmetic, rounded).
  int rawY(double d) const;
  // The bar chart's y: not above 5 pixels, below the bottom at CH − mm(1).
  int barY(double d) const;
  // The slope chart's y: not above mm(2), below the bottom at CH − mm(1).
  int slopeY(double d) const;
};
PrintedMeridianFrame PrintedMeridianFrameAt(int dpi, int T, double BodyEnergy);

// The side arrow over group i for a side grade g (not 0): its shaft and its
// head, in page pixels.
struct PrintedArrow {
  QRect shaft;
  QPolygon head;
};
PrintedArrow PrintedSideArrow(const PrintedMeridianFrame &f, int i, int g);

// Round charts: a bounding box and the point at angle a (degrees, 90 up,
// growing clockwise) and radius fraction r.
struct PrintedRoundFrame {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0; // page pixels
  double rx = 0, ry = 0;
  int cx = 0, cy = 0;
  QPointF at(double a, double r) const;
  QRectF box(double r) const; // the ellipse at radius fraction r
};
// The composition chart's circle (lo = mm(10) shifted, top T).
PrintedRoundFrame PrintedCompositionFrame(int dpi, int T);
// The five-element chart's circle.
PrintedRoundFrame PrintedFiveElementFrame(int dpi, int T);

// The composition chart's sector fill: colour by the meridian's mean score,
// solid in colour printing, hatched grey in monochrome.
QBrush PrintedCompositionBrush(double score, bool colour);
// The five-element chart's sector brush by an element grade.
QBrush PrintedElementBrush(const MeridianModel &model, int grade, bool colour);
// The radius fraction of an element value against the body energy.
double ElementRadiusFraction(double value, double BodyEnergy);

// The arrow polygons of the five-element chart (n = 1..5), rotated.
QPolygon PrintedInnerArrow(const PrintedRoundFrame &f, int dpi, int n);
QPolygon PrintedRimArrow(const PrintedRoundFrame &f, int dpi, int n);

// The energy balance chart: the quadrant field W' × H' at (e, T).
struct PrintedBalanceFrame {
  int dpi = 600;
  int left = 0, top = 0; // e, T
  double Wp = 0, Hp = 0; // W', H'
  int m = 0, fw = 0, fh = 0;
  int mm(double x) const;
  // Positions relative to the frame's corner.
  double xOfRatio(double r) const;   // the ratio scale 0.3..1.7, high to the left
  double yOfRatio(double r) const;   // high to the top
  double yOfEnergy(double v) const;  // 0..140 uA
  double yOfHighLow(double h) const; // 0..5
  // The markers, rounded and kept within 5 pixels of the field.
  QPoint marker(const AnalysisResult &r) const; // (left/right, upper/lower)
  int yinYangX(const AnalysisResult &r) const;
  int energyY(const AnalysisResult &r) const;
  int highLowY(const AnalysisResult &r) const;
};
PrintedBalanceFrame PrintedBalanceFrameAt(int dpi, int T);
