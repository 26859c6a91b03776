#pragma once
// The energy balance chart: a quadrant field of the upper/lower and
// left/right ratios over an optional background picture, a yin/yang strip
// under it, and bars for the body energy and the autonomic balance.
#include "analysis/ChartScene.h"
#include "base/AnalysisResult.h"

#include <QSize>

struct MeridianModel;

struct EnergyBalanceFrame {
  double Wp = 0, Hp = 0; // W' = W·4/5 and H' = H·7/8: the quadrant field
  double m = 30;         // margin inside the field
  double fw = 0, fh = 0; // scale lengths, W' − 2m and H' − 2m

  // Ratios run from 1.7 (left, top) to 0.3 (right, bottom).
  double x(double ratio) const { return m + fw - fw * (ratio - 0.3) / 1.4; }
  double y(double ratio) const { return m + fh - fh * (ratio - 0.3) / 1.4; }
  double energyY(double uA) const { return m + fh - fh * uA / 140; } // body energy bar, 0..140
  double autonomicY(double h) const { return m + fh - fh * h / 5; }  // autonomic bar, 0..5
};

EnergyBalanceFrame MakeEnergyBalanceFrame(QSize area);

// A marker position kept within 5 and limit − 5.
int KeepInField(double position, double limit);
// Marker colour of an index grade: lime for 0, yellow for 1 and 2, red for 3 (either sign).
QColor BalanceMarkerColour(int grade);
// The quadrant marker: lime when both grades are 0, red when either is beyond 2, else yellow.
QColor QuadrantMarkerColour(int upperLowerGrade, int leftRightGrade);

struct EnergyBalanceMarkers {
  QPoint ratio;   // left/right ratio across, upper/lower ratio down
  int yinYangX;   // on the strip
  int energyY;    // on the body energy bar
  int autonomicY; // on the autonomic bar
};
EnergyBalanceMarkers EnergyBalanceMarkerPositions(const EnergyBalanceFrame &f, const AnalysisResult &r);

// The reference boxes of the quadrant field: ratio limits across (left/right)
// and down (upper/lower); the upper/lower limits depend on the sex.
struct RatioBox {
  double leftRightLow, leftRightHigh, upperLowerLow, upperLowerHigh;
};
RatioBox InnerRatioBox(bool MaleSubject);
RatioBox OuterRatioBox(bool MaleSubject);
QRect RatioBoxRect(const EnergyBalanceFrame &f, const RatioBox &b);

// Body energy bands of the bar in µA: mild from..to and normal from..to.
struct EnergyBands {
  double mildLow, mildHigh, normalLow, normalHigh;
};
EnergyBands BodyEnergyBands(bool MaleSubject);

// The background picture ready to draw: its colour at the lower left corner
// made transparent.
QImage TransparentBackground(const QImage &picture);

// background may be null: the chart is drawn without it.
ChartScene MakeEnergyBalanceChart(const AnalysisResult &r, const MeridianModel &model, bool MaleSubject,
                                  const QImage &background, QSize area);
