/*
 * Shared option parsers: plain finite decimal numbers, and ISO dates with an optional time, also
 * given as a day number through ToDayNumber. ParseIsoDate is built on ParseIsoDateTime, so the two
 * accept exactly the same texts.
 */
#include "cli/CliParse.h"

#include "base/DayNumber.h"

#include <QRegularExpression>

#include <cmath>

bool ParsePlainNumber(const QString &text, double *out) {
  static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = text.trimmed();
  if (!plain.match(t).hasMatch())
    return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  // "1e400" matches the pattern but overflows, so only finite values pass. A "-0" is stored as
  // plain 0.0.
  if (!ok || !std::isfinite(v))
    return false;
  *out = v == 0 ? 0.0 : v;
  return true;
}

bool ParseIsoDateTime(const QString &text, bool withTime, QDateTime *out) {
  const QString t = text.trimmed();
  const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid())
    return false;
  QTime time(0, 0);
  if (t.size() > 10) {
    // Without withTime any text after the date fails. With it, a space or 'T' must come first.
    if (!withTime || (t[10] != u' ' && t[10] != u'T'))
      return false;
    const QString rest = t.mid(11).trimmed();
    time = QTime::fromString(rest, QStringLiteral("hh:mm:ss"));
    if (!time.isValid())
      time = QTime::fromString(rest, QStringLiteral("hh:mm"));
    if (!time.isValid())
      return false;
  }
  *out = QDateTime(date, time);
  return true;
}

// Fails on the same inputs as ParseIsoDateTime and writes nothing then.
bool ParseIsoDate(const QString &text, bool withTime, double *dayNumber) {
  QDateTime dt;
  if (!ParseIsoDateTime(text, withTime, &dt))
    return false;
  *dayNumber = ToDayNumber(dt);
  return true;
}
