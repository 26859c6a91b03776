#pragma once
// The energy composition chart (E.C.I.): the twelve meridians' balance
// scores as sectors of a clock face, the overall balance index in the hub
// and a table of the 24 point scores with their means.
#include "analysis/ChartScene.h"
#include "base/AnalysisResult.h"

#include <QSize>

struct MeridianModel;

RoundChartFrame MakeCompositionFrame(QSize area);
// Sector of entry i (1..12) of the measuring order: from 30(i−1) + 90° to 30(i−1) + 120°.
double CompositionSectorFrom(int i);
// Radius fraction of a meridian score v (1.0..10.0): (v + 4)/14.
double CompositionRadius(double v);
// Sector colour of a meridian score: normal from 8, mild from 7, strong below.
QColor CompositionSectorColour(const MeridianModel &model, double v);
// Text colour of a score in the table: green from 8, olive from 7, red below.
QColor CompositionScoreColour(double v);

// The table's left edge X0, top Y0 and width TW; column c is centred at X0 + TW/7·c.
struct CompositionTable {
  int X0 = 0, Y0 = 0, TW = 0;
  double column(double c) const { return X0 + TW / 7.0 * c; }
};
CompositionTable MakeCompositionTable(QSize area);

ChartScene MakeCompositionChart(const AnalysisResult &r, const MeridianModel &model, QSize area);
