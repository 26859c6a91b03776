/*
 * Converts PrintOptions to and from the 42-character settings line, and maps the header margin to
 * the print page's display text and stepper. Parsing and formatting walk the same position table,
 * so each flag is read from and written to one character. Positions outside the table are written
 * as '0' and ignored on reading.
 */
#include "analysis/PrintOptions.h"

#include "base/Format.h"

#include <algorithm>
#include <array>
#include <cmath>

const char kDefaultPrintOptionsText[] = "011100000000000000000000000000100000201111";

namespace {

struct FlagPosition {
  int position;
  bool PrintOptions::*flag;
};

// A member pointer per position lets one loop serve both directions. A new flag needs only an
// entry here and a member in the struct.
constexpr std::array<FlagPosition, 21> kFlags{{
    {1, &PrintOptions::detailed},
    {2, &PrintOptions::measuredData},
    {3, &PrintOptions::barChart},
    {4, &PrintOptions::bodyEnergy},
    {5, &PrintOptions::singleMeridian},
    {6, &PrintOptions::diet},
    {7, &PrintOptions::expertProgrammes},
    {8, &PrintOptions::slopeChart},
    {11, &PrintOptions::treatmentRecord},
    {15, &PrintOptions::ryodoraku},
    {19, &PrintOptions::balanceChart},
    {26, &PrintOptions::compositionChart},
    {28, &PrintOptions::fiveElementChart},
    {31, &PrintOptions::colour},
    {32, &PrintOptions::smallType},
    {33, &PrintOptions::headerMargin},
    {34, &PrintOptions::marginFirstPageOnly},
    {39, &PrintOptions::heading},
    {40, &PrintOptions::subjectData},
    {41, &PrintOptions::compensated},
    {42, &PrintOptions::completeSubject},
}};

constexpr int kUnitPosition = 35;
constexpr int kMarginPosition = 36; // 36..38
constexpr double kDefaultMarginMm = 20;

// The digit at a 1-based position, the default's where the line is too short
// or holds something else.
QChar digitAt(const QString &text, int position) {
  // position is 1-based and must lie within 1..42, because the fallback indexes the default text.
  if (position <= text.size()) {
    const QChar c = text.at(position - 1);
    if (c >= u'0' && c <= u'9')
      return c;
  }
  return QLatin1Char(kDefaultPrintOptionsText[position - 1]);
}

} // namespace

PrintOptions ParsePrintOptions(const QString &text) {
  PrintOptions o;
  for (const FlagPosition &f : kFlags)
    o.*f.flag = digitAt(text, f.position) == u'1';
  o.marginUnit = digitAt(text, kUnitPosition) == u'1' ? MarginUnit::Inches : MarginUnit::Centimetres;
  int margin = 0;
  // The margin is read only when the line reaches position 38 and its three characters parse to a
  // non-negative integer. Otherwise it falls back to 20 mm.
  if (text.size() >= kMarginPosition + 2 && ParseInteger(text.mid(kMarginPosition - 1, 3), &margin) &&
      margin >= 0)
    o.marginMm = margin;
  else
    o.marginMm = kDefaultMarginMm;
  return o;
}

QString FormatPrintOptions(const PrintOptions &o) {
  QString s(kPrintOptionsLength, u'0');
  for (const FlagPosition &f : kFlags)
    if (o.*f.flag)
      s[f.position - 1] = u'1';
  if (o.marginUnit == MarginUnit::Inches)
    s[kUnitPosition - 1] = u'1';
  // Three places hold up to 999 mm; the stepper never goes past 102.
  const QString margin = FormatNumber("%3.0f", std::clamp(o.marginMm, 0.0, 999.0), QLocale::c());
  s.replace(kMarginPosition - 1, 3, margin.right(3));
  return s;
}

QString MarginDisplayText(double marginMm, MarginUnit unit) {
  // Uses 25.4 mm per inch and 10 mm per centimetre, so 20 mm shows "2.0" in centimetres or "0.8"
  // in inches.
  const double shown = unit == MarginUnit::Inches ? marginMm / 25.4 : marginMm / 10;
  return FormatNumber("%3.1f", shown);
}

int MarginStepperMaximum(MarginUnit unit) {
  return unit == MarginUnit::Inches ? 40 : 102;
}

int MarginStepperPosition(double marginMm, MarginUnit unit) {
  // In inches the stepper counts tenths of an inch (2.54 mm each). 20 mm gives 7.87, rounded to 8,
  // and MarginFromStepper(8) returns 20.32, so a round trip can shift the stored margin.
  const double p = unit == MarginUnit::Inches ? marginMm / 2.54 : marginMm;
  return int(std::nearbyint(std::clamp(p, 0.0, double(MarginStepperMaximum(unit)))));
}

double MarginFromStepper(int position, MarginUnit unit) {
  return unit == MarginUnit::Inches ? position * 2.54 : double(position);
}
