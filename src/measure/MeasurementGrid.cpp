/*
 * Texts and summary figures for the measurement grid, all taken from a Measurement's slots 1 to
 * 24, where 0 means not measured.
 */
#include "measure/MeasurementGrid.h"

#include "base/DayNumber.h"
#include "base/Format.h"

QString GridCellText(double value) { return value == 0.0 ? QString() : FormatNumber("%3.0f", value); }

// Writes Average as a side effect: with only 40 and 60 measured it stores and returns 50.
double UpdateAverage(Measurement &m) {
  double sum = 0;
  int count = 0;
  for (int k = 1; k <= 24; ++k) {
    if (m.PointValue[k] != 0.0) {
      sum += m.PointValue[k];
      ++count;
    }
  }
  m.Average = count > 0 ? sum / count : 0.0;
  return m.Average;
}

QString AverageText(double average) { return average > 0 ? FormatNumber("%3.1f", average) : QString(); }

QString AgeText(double birthDate, double at) {
  if (!IsDateGiven(birthDate) || !IsDateGiven(at))
    return QString();
  return FormatNumber("%3.1f", AgeInYears(birthDate, at));
}

bool HasAllPoints(const Measurement &m) {
  for (int k = 1; k <= 24; ++k)
    if (m.PointValue[k] == 0.0)
      return false;
  return true;
}

bool HasAnyPoint(const Measurement &m) {
  for (int k = 1; k <= 24; ++k)
    if (m.PointValue[k] != 0.0)
      return true;
  return false;
}

// CorrectedValue is emptied along with PointValue and Stability.
void ClearMeasurementValues(Measurement &m) {
  m.StoredKey = 0;
  m.PointsTaken = 0;
  m.Note.clear();
  m.PointValue.fill(0);
  m.CorrectedValue.fill(0);
  m.Stability.fill(0);
  m.Average = 0;
  m.MeasurementDate = 0;
  m.HasData = false;
}
