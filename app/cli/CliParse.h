#pragma once
// Reading the options the commands share: plain numbers, comma-separated lists
// of them, and dates with an optional time.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

// Plain decimal numbers only: no "inf", "nan" or hexadecimal.
bool ParsePlainNumber(const QString &text, double *out);

// n comma-separated numbers into out[1..n], each above 0 (positive) or at least
// 0; the problem, naming the item as `what`, or an empty text.
template <std::size_t N>
QString ParseNumberList(const QString &text, int n, const char *what, bool positive, std::array<double, N> &out) {
  const QStringList items = text.split(u',');
  if (items.size() != n)
    return QStringLiteral("expected %1 %2s, got %3").arg(n).arg(QLatin1String(what)).arg(items.size());
  for (int i = 1; i <= n; ++i) {
    double v = 0;
    const QString &item = items.at(i - 1);
    if (!ParsePlainNumber(item, &v))
      return QStringLiteral("%1 %2 '%3' is not a number").arg(QLatin1String(what)).arg(i).arg(item.trimmed());
    if (positive ? v <= 0 : v < 0)
      return QStringLiteral("%1 %2 '%3' is %4")
          .arg(QLatin1String(what))
          .arg(i)
          .arg(item.trimmed(), positive ? QStringLiteral("0 or less") : QStringLiteral("negative"));
    out[std::size_t(i)] = v;
  }
  return QString();
}

// "YYYY-MM-DD", and when withTime also followed by " hh:mm[:ss]" (or 'T'
// between them); the time is 00:00 when not given.
bool ParseIsoDateTime(const QString &text, bool withTime, QDateTime *out);
// The same as a day number.
bool ParseIsoDate(const QString &text, bool withTime, double *dayNumber);
