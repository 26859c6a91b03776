#pragma once
// The five-element chart: wood, fire (sovereign and ministerial), earth,
// metal and water as sectors whose radius shows the element's value against
// the body energy, with the body energy ring and the two cycles as arrows.
#include "analysis/ChartScene.h"
#include "base/AnalysisResult.h"

#include <QSize>

struct MeridianModel;

// Display element j = 1..6: its label, row of the element table, sector and label angle.
struct FiveElementSector {
  const char *label;
  int row;
  double from, to, labelAngle;
};
const FiveElementSector &FiveElementSectorOf(int j);

RoundChartFrame MakeFiveElementFrame(QSize area);
// Radius fraction of an element value q against the body energy E: (E + q)/(3E).
double FiveElementRadius(double bodyEnergy, double q);
// The seven corners of cycle arrow n (1..5): inner arrows across the centre,
// rim arrows on the element boundaries.
QPolygon FiveElementInnerArrow(const RoundChartFrame &f, int n);
QPolygon FiveElementRimArrow(const RoundChartFrame &f, int n);

// elementColumn 1..3: the element as a whole, its yin organ, its yang organ.
ChartScene MakeFiveElementChart(const AnalysisResult &r, const MeridianModel &model, int elementColumn, QSize area);
