#pragma once
// The calibration window's chart: 1.5 s across, the deviation from 200 uA
// (+-30 uA) up and down. The frame is a list of lines and texts in the same
// form as the measurement's balance chart, painted by the same painter.
#include "measure/BalanceChart.h"

#include <QPoint>
#include <QSize>

constexpr int kCalibrationChartSpanMs = 1500;

BalanceChartFrame MakeCalibrationChartFrame(int width, int height);
// Where the trace point of elapsed ms and deviation (uA from 200) lies; a
// deviation below -30 is drawn at -30.
QPoint CalibrationPlotPoint(double elapsedMs, double deviation, QSize size);
