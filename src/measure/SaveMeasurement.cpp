/*
 * Stores the current measurement as a new row under the target subject's trimmed number and, on
 * success, records the row's key in the measurement.
 */
#include "measure/SaveMeasurement.h"

#include "records/Database.h"
#include "records/RecordStore.h"
#include "base/Context.h"

bool SaveMeasurement(Context &ctx, const Subject &target, QString *error) {
  const QString no = target.CustNo.trimmed();
  if (no.isEmpty()) {
    if (error)
      *error = QStringLiteral("请先点选或新增一位受测者，再储存检测资料。");
    return false;
  }
  ctx.CurrentSubject = target;
  const MeasurementRecord row = MeasurementRecord::fromMeasurement(ctx.CurrentMeasurement, no);
  const qint64 key = AppendMeasurement(ctx.database().working(), row, error);
  // AppendMeasurement signals failure with a key of zero or below, and StoredKey then keeps its
  // earlier value.
  if (key <= 0)
    return false;
  ctx.CurrentMeasurement.StoredKey = int(key);
  return true;
}
