/*
 * Keeps the comparison window's state over the shared Context. Construction rewrites the current
 * measurement's corrected values, FormShow fixes the base mean, and Pick copies a stored
 * measurement's mean, corrected values and identity into Context::Compared. base, compared and
 * panel only read what those steps stored, so base and panel(1) carry a mean of 0 until FormShow
 * has run.
 */
#include "analysis/Comparison.h"

#include "base/Context.h"
#include "records/RecordStore.h"

namespace {

// Corrected values by slot, walking the measuring positions as the
// measurement window does.
SlotArray correctedByPosition(const MeridianModel &model, const SlotArray &raw) {
  SlotArray out{};
  // Each position names a slot and a meridian, and the slot gets its raw value times that
  // meridian's factor, e.g. raw 40 with factor 1.25 gives 50. Positions out of range are skipped,
  // and slots no position names stay 0.
  for (int i = 1; i <= 24; ++i) {
    const int slot = model.PositionSlot[size_t(i)];
    const int meridian = model.PositionMeridian[size_t(i)];
    if (slot >= 1 && slot <= 24 && meridian >= 1 && meridian <= 12)
      out[size_t(slot)] = raw[size_t(slot)] * model.MeridianFactor[size_t(meridian)];
  }
  return out;
}

} // namespace

double MeanOfPoints(const SlotArray &values) {
  double sum = 0;
  for (int k = 1; k <= 24; ++k)
    sum += values[size_t(k)];
  // The divisor is fixed at 24, so zeros pull the mean down: twelve values of 10 and twelve of 0
  // give 5.
  return sum / 24.0;
}

Comparison::Comparison(Context &ctx) : m_ctx(ctx) {
  m_ctx.CurrentMeasurement.CorrectedValue = correctedByPosition(m_ctx.model, m_ctx.CurrentMeasurement.PointValue);
}

void Comparison::FormShow() {
  m_baseMean = MeanOfPoints(m_ctx.CurrentMeasurement.PointValue);
}

void Comparison::Pick(const MeasurementRecord &m, const SubjectRecord &subject) {
  ComparedMeasurement &c = m_ctx.Compared;
  c.ComparedMean = MeanOfPoints(m.SO);
  c.ComparedValue = correctedByPosition(m_ctx.model, m.SO);
  c.ComparedSubjectNo = subject.CustNo;
  c.ComparedName = subject.Name;
  c.ComparedHighPotential = m.SoVota;
  c.ComparedDate = m.SoDate;
  // Until a Pick, panel(2) returns whatever Context::Compared held, with shown false.
  m_chosen = true;
}

void Comparison::setCompareChartMode(int mode) {
  if (mode == kCompareBars || mode == kCompareCurve)
    m_mode = mode;
}

ComparisonSide Comparison::base() const {
  ComparisonSide s;
  s.custNo = m_ctx.CurrentSubject.CustNo;
  s.name = m_ctx.CurrentSubject.Name;
  s.mean = m_baseMean;
  s.highPotential = m_ctx.CurrentMeasurement.HighPotential;
  s.date = m_ctx.CurrentMeasurement.MeasurementDate;
  return s;
}

ComparisonSide Comparison::compared() const {
  const ComparedMeasurement &c = m_ctx.Compared;
  ComparisonSide s;
  s.custNo = c.ComparedSubjectNo;
  s.name = c.ComparedName;
  s.mean = c.ComparedMean;
  s.highPotential = c.ComparedHighPotential;
  s.date = c.ComparedDate;
  return s;
}

ComparisonPanelInput Comparison::panel(int n) const {
  ComparisonPanelInput p;
  if (n == 1) {
    p.mean = m_baseMean;
    p.values = m_ctx.CurrentMeasurement.CorrectedValue;
    p.shown = true;
  } else {
    p.mean = m_ctx.Compared.ComparedMean;
    p.values = m_ctx.Compared.ComparedValue;
    p.shown = m_chosen;
  }
  return p;
}
