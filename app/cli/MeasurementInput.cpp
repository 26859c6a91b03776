/*
 * Turns a command's measurement options into a MeasurementInput: either 24 point values with sex,
 * birth date, measuring date, mode and subject text, or only a key to a stored measurement.
 * TakeOption removes each option it consumes from args, so after TakeMeasurementInput only the
 * other arguments remain for the caller. When a key was given, LoadStoredMeasurement then uses the
 * mkey set here to fill the measurement and its subject from the working database.
 */
#include "cli/MeasurementInput.h"
#include "cli/CliParse.h"

#include "base/DayNumber.h"
#include "records/Database.h"
#include "records/RecordStore.h"

#include <QDateTime>

#include <cmath>

// Takes only the first occurrence, as '--name value' or '--name=value', and later repeats stay in
// args. A name that is the last argument is removed and sets *missing, but still returns true. For
// example, [--sex, F, x] leaves [x] with the value F.
bool TakeOption(QStringList &args, const QString &name, QString *value, bool *missing) {
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    if (a == name) {
      if (i + 1 >= args.size()) {
        *missing = true;
        args.removeAt(i);
        return true;
      }
      *value = args.at(i + 1);
      args.remove(i, 2);
      return true;
    }
    if (a.startsWith(name + QLatin1Char('='))) {
      *value = a.mid(name.size() + 1);
      args.removeAt(i);
      return true;
    }
  }
  return false;
}

namespace {

// Needs exactly 24 comma-separated numbers, stored at slots 1 to 24. Empty items, NaN, infinities
// and values of zero or below are rejected. Returns an empty string on success.
QString parseValues(const QString &text, SlotArray &values) {
  const QStringList items = text.split(QLatin1Char(','));
  if (items.size() != 24)
    return QStringLiteral("--values: expected 24 values, got %1").arg(items.size());
  for (int k = 1; k <= 24; ++k) {
    const QString item = items.at(k - 1).trimmed();
    bool ok = false;
    const double v = item.toDouble(&ok);
    if (!ok || !std::isfinite(v))
      return QStringLiteral("--values: value %1 '%2' is not a number").arg(k).arg(item);
    if (v <= 0)
      return QStringLiteral("--values: value %1 is %2: the measurement is unfinished").arg(k).arg(item);
    values[k] = v;
  }
  return QString();
}


} // namespace

QString TakeMeasurementInput(QStringList &args, MeasurementInput &out, const QDateTime &now) {
  bool missing = false;
  QString values, sex, birth, date, mode, mkey;
  // Every option is taken before any is checked, so a missing value anywhere is reported before
  // any other problem.
  const bool hasValues = TakeOption(args, QStringLiteral("--values"), &values, &missing);
  const bool hasSex = TakeOption(args, QStringLiteral("--sex"), &sex, &missing);
  const bool hasBirth = TakeOption(args, QStringLiteral("--birth"), &birth, &missing);
  const bool hasDate = TakeOption(args, QStringLiteral("--date"), &date, &missing);
  const bool hasMode = TakeOption(args, QStringLiteral("--mode"), &mode, &missing);
  const bool hasMkey = TakeOption(args, QStringLiteral("--mkey"), &mkey, &missing);
  QString *texts[] = {&out.subject.Name, &out.subject.CustNo, &out.subject.Addr, &out.subject.Tel};
  const char *names[] = {"--name", "--number", "--address", "--tel"};
  bool anySubjectText = false;
  for (int i = 0; i < 4; ++i)
    anySubjectText |= TakeOption(args, QLatin1String(names[i]), texts[i], &missing);
  if (missing)
    return QStringLiteral("an option lacks its value");

  // --mkey excludes every other measurement option, and its value must be a positive whole number.
  if (hasMkey) {
    if (hasValues || hasSex || hasBirth || hasDate || hasMode || anySubjectText)
      return QStringLiteral(
          "--mkey takes the stored measurement and its subject: no other measurement options");
    bool ok = false;
    out.mkey = mkey.trimmed().toLongLong(&ok);
    if (!ok || out.mkey <= 0)
      return QStringLiteral("--mkey '%1' is not a measurement key").arg(mkey);
    return QString();
  }
  if (!hasValues)
    return QStringLiteral("give --values or --mkey");
  if (const QString problem = parseValues(values, out.measurement.PointValue); !problem.isEmpty())
    return problem;
  if (!hasSex)
    return QStringLiteral("--sex M|F is required with --values");
  const QString s = sex.trimmed().toUpper();
  if (s != u"M" && s != u"F")
    return QStringLiteral("--sex '%1' is not M or F").arg(sex);
  out.subject.MaleSubject = s == u"M";
  if (hasBirth) {
    const QDate d = QDate::fromString(birth.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
      return QStringLiteral("--birth '%1' is not a date (YYYY-MM-DD)").arg(birth);
    out.subject.BirthDate = ToDayNumber(d);
  }
  // The date defaults to now, and --date replaces it only when it parses.
  out.measurement.MeasurementDate = ToDayNumber(now);
  if (hasDate && !ParseIsoDate(date, true, &out.measurement.MeasurementDate))
    return QStringLiteral("--date '%1' is not a date and time (YYYY-MM-DD hh:mm:ss)").arg(date);
  if (hasMode) {
    if (mode == u"standard")
      out.measurement.HighPotential = false;
    else if (mode == u"high")
      out.measurement.HighPotential = true;
    else
      return QStringLiteral("--mode '%1' is not standard or high").arg(mode);
  }
  // HasData is set only after every check passes. On an error return, out may already be partly
  // filled.
  out.measurement.HasData = true;
  return QString();
}

// An empty error from FindMeasurement means there is simply no row with that key.
QString LoadStoredMeasurement(Database &db, MeasurementInput &in) {
  QString error;
  const std::optional<MeasurementRecord> m = FindMeasurement(db.working(), in.mkey, &error);
  if (!m)
    return error.isEmpty() ? QStringLiteral("no measurement has the key %1").arg(in.mkey) : error;
  // Every point must be above zero, the same rule parseValues applies to typed values.
  for (int k = 1; k <= 24; ++k)
    if (!(m->SO[k] > 0))
      return QStringLiteral("measurement %1 is unfinished (point %2 is not measured)").arg(in.mkey).arg(k);
  in.measurement = m->toMeasurement();
  const std::optional<SubjectRecord> s = FindSubject(db.working(), m->CustNo, &error);
  // Without a subject record, only the measurement's CustNo is copied into the subject.
  if (s)
    in.subject = s->toSubject();
  else
    in.subject.CustNo = m->CustNo;
  return QString();
}
