#pragma once
// Taking a stored measurement as the measurement on screen (the record
// browser's "载入资料").
#include "records/RecordStore.h"

class Context;

// CurrentSubject = the subject, CurrentMeasurement = the measurement (date,
// mode, note, values, stabilities from STD, key; no points taken; corrected
// values from the meridian factors), and the analysis view starts afresh.
void LoadStoredMeasurement(Context &ctx, const SubjectRecord &subject, const MeasurementRecord &measurement);
