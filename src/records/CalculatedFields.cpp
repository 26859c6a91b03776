/*
 * Each function turns stored values into the text shown in a calculated list column, or maps a
 * subject-list column number to the field it sorts and searches by; none keeps state.
 */
#include "records/CalculatedFields.h"

#include "base/DayNumber.h"
#include "base/Format.h"

#include <cmath>

QString ListSexText(bool male) {
  return male ? QStringLiteral("男") : QStringLiteral("女");
}

QString ListAgeText(double birth, double at) {
  if (!IsDateGiven(birth))
    return QString();
  // IsDateGiven filters unset birth dates first, so a subject without one shows an empty age
  // rather than a number.
  return FormatNumber("%3.1f", AgeInYears(birth, at));
}

QString ListDateTimeText(double dayNumber) {
  if (!IsDateGiven(dayNumber))
    return QString();
  return ShortDateText(dayNumber) + u' ' + LongTimeText(dayNumber);
}

QString ListVotaText(bool highPotential) {
  return highPotential ? QStringLiteral("HI") : QStringLiteral("NRM");
}

QString ListAverageText(const SlotArray &values) {
  double sum = 0;
  // Slots 1 to 24 are summed and index 0 is left out; zero slots still count in the divisor of 24.
  for (int k = 1; k <= 24; ++k)
    sum += values[size_t(k)];
  return FormatNumber("%3.1f", sum / 24.0);
}

QString PointListText(double value) {
  const double r = RoundHalfAway(value, 1);
  if (r == 0.0)
    return QString();
  // The sign is dropped before formatting and put back at the end, so trimming sees only digits:
  // -0.5 becomes "0.5", then ".5", then "-.5", and 12.0 loses its decimal point and 0 to give
  // "12".
  QString s = FormatFixed(std::fabs(r), 1);
  const QString zeroDecimal = QLocale().decimalPoint() + u'0';
  if (s.endsWith(zeroDecimal))
    s.chop(zeroDecimal.size());
  if (s.startsWith(u'0'))
    s.remove(0, 1);
  return r < 0 ? u'-' + s : s;
}

QString SubjectSortField(int column) {
  // Men first in ascending order, as the Windows edition's files sorted (their
  // yes/no true is -1): an expression, so stored values stay as they are.
  static const char *const fields[] = {"CustNo", "CustNo", "Name", "(Sex = 0)", "DBirth", "DBirth",
                                       "Presoa", "Tel",    "Addr", "email", "Tel2",   "Tel3"};
  // Index 0 of fields is never read: any column outside 1..11 after taking the absolute value
  // falls back to 1.
  column = std::abs(column);
  if (column < 1 || column > 11)
    column = 1;
  return QLatin1String(fields[column]);
}

bool SubjectSortSearchable(int column) {
  column = std::abs(column);
  return column == 1 || column == 2 || column == 4 || (column >= 7 && column <= 11);
}

QString SubjectSearchField(int column) {
  return std::abs(column) == 2 ? QStringLiteral("NAME") : SubjectSortField(column);
}
