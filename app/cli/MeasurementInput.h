#pragma once
// The measurement a command works on, from its arguments: typed values with
// the subject's data, or a stored measurement of the data folder's working
// database with its subject and notes.
//
//   --values v1,...,v24 --sex M|F [--birth YYYY-MM-DD] [--date "YYYY-MM-DD hh:mm:ss"]
//   [--mode standard|high] [--name TEXT] [--number TEXT] [--address TEXT] [--tel TEXT]
//   | --mkey N
#include "base/Measurement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;

struct MeasurementInput {
  Measurement measurement; // values, date, mode, notes
  Subject subject;
  qint64 mkey = 0; // the stored measurement's key, 0 for typed values
};

// Takes the options above (and their values) out of args. Returns an empty
// text or the problem (for an error message); a stored measurement is read
// from db, which must be open when --mkey is given. now is the default date.
QString TakeMeasurementInput(QStringList &args, MeasurementInput &out, const QDateTime &now);
// Reads --mkey N from an open database (after TakeMeasurementInput saw it).
QString LoadStoredMeasurement(Database &db, MeasurementInput &in);
// Takes "--name VALUE" or "--name=VALUE" out of args; false when absent. A
// missing value gives an empty text and sets *missing.
bool TakeOption(QStringList &args, const QString &name, QString *value, bool *missing);
