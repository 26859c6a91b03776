#pragma once
// The two meridian charts of the analysis: the excess/deficiency bars and the
// slope curve. Both draw the 24 deviations in measuring order around a base
// line that stands for the body energy, so the vertical scale follows the
// measurement (a deviation equal to the body energy reaches half the height).
#include "analysis/ChartScene.h"
#include "base/AnalysisResult.h"

#include <QSize>

// Frame shared by both charts, in pixels of the paint area.
struct MeridianChartFrame {
  int L = 50;    // left margin
  int W = 0;     // plot width: area width - 50
  int H = 0;     // area height
  int Y0 = 0;    // base line, H div 2
  double E = 0;  // body energy
  double s = 0;  // pixels per micro-ampere, Y0 / E
};

MeridianChartFrame MakeMeridianChartFrame(QSize area, double bodyEnergy);
// y of a deviation: upwards at least 5; downwards beyond H it becomes H - 5.
int DeviationY(const MeridianChartFrame &f, double d);
// Centre of group i (1..12): L + round(W/12·(i−1) + W/24).
int GroupCentreX(const MeridianChartFrame &f, int i);
// The dotted navy line after group i: L + round(W/12·i).
int GroupLineX(const MeridianChartFrame &f, int i);
// The grey centre line of group i, rounded in two parts: L + round(W/24) + round(W/12·(i−1)).
int CentreLineX(const MeridianChartFrame &f, int i);
// Bar k (1..24) spans L + round(W/24·(k−1)) to L + round(W/24·k).
int BarLeftX(const MeridianChartFrame &f, int k);
int BarRightX(const MeridianChartFrame &f, int k);
// The y of a threshold line d above (d > 0) or below (d < 0) the base line, unclamped.
int ThresholdY(const MeridianChartFrame &f, double d);

struct MeridianModel;

// Both need a body energy above 0; the scene is empty otherwise.
ChartScene MakeMeridianBarChart(const AnalysisResult &r, const MeridianModel &model, QSize area);
ChartScene MakeMeridianSlopeChart(const AnalysisResult &r, const MeridianModel &model, QSize area);
