#pragma once
// The comparison of the measurement on screen (the base data) with one stored
// measurement the user picks (the compared data). Nothing is computed between
// the two: each is drawn against its own mean and thresholds. The compared
// data live in Context::Compared for the whole run; whether one has been
// picked in this window and the chart mode start afresh with every window.
#include "base/Measurement.h"

#include <QString>

class Context;
struct MeasurementRecord;
struct SubjectRecord;

// What a chart panel draws: its mean e and the corrected values by slot; the
// mean, the reference lines and the values only when shown.
struct ComparisonPanelInput {
  double mean = 0;
  SlotArray values{};
  bool shown = false;
};

// One side of the comparison as the window's blocks and the report show it.
struct ComparisonSide {
  QString custNo, name;
  double mean = 0;
  bool highPotential = false;
  double date = 0; // day number; 0 when none
};

enum CompareChartModeValue { kCompareBars = 1, kCompareCurve = 2 };

class Comparison {
public:
  // The window is created: the corrected values of the measurement on screen
  // are recomputed with the factors in force, the chart mode is bars and no
  // compared measurement is chosen.
  explicit Comparison(Context &ctx);

  // The window is shown: E1, the mean of the 24 raw values on screen.
  void FormShow();

  // A measurement of the list is picked; subject is the subject list's row
  // (its number and name are shown, whoever the measurement's CustNo names).
  void Pick(const MeasurementRecord &m, const SubjectRecord &subject);

  bool ComparedChosen() const { return m_chosen; }
  int CompareChartMode() const { return m_mode; }
  // 1 bars, 2 curve; other values are ignored.
  void setCompareChartMode(int mode);

  ComparisonSide base() const;
  ComparisonSide compared() const;
  double baseMean() const { return m_baseMean; }
  ComparisonPanelInput panel(int n) const; // 1 base, 2 compared

private:
  Context &m_ctx;
  double m_baseMean = 0;
  bool m_chosen = false;
  int m_mode = kCompareBars;
};

// The mean of the 24 raw values, zeros included.
double MeanOfPoints(const SlotArray &values);
