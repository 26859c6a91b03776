/*
 * Makes a stored subject and measurement the current ones, recomputing every corrected value and
 * the average before the analysis view is reset.
 */
#include "records/LoadStored.h"

#include "base/Context.h"

void LoadStoredMeasurement(Context &ctx, const SubjectRecord &subject, const MeasurementRecord &measurement) {
  ctx.CurrentSubject = subject.toSubject();
  Measurement m = measurement.toMeasurement();
  double sum = 0;
  int taken = 0;
  for (int k = 1; k <= 24; ++k) {
    const double v = m.PointValue[size_t(k)];
    m.CorrectedValue[size_t(k)] = CorrectedValue(ctx.model, k, v);
    // Zero counts as no reading: values 10, 0 and 20 average to 15.
    if (v != 0.0) {
      sum += v;
      ++taken;
    }
  }
  m.HasData = taken > 0;
  m.Average = taken > 0 ? sum / taken : 0.0;
  ctx.CurrentMeasurement = m;
  ctx.ResetAnalysisView();
}
