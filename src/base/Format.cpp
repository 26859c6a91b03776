/*
 * Rounds half away from zero and formats numbers with the locale's separators. A small printf-like
 * parser handles one number per format text. The parsers read integers and decimals, accepting the
 * locale's separator or a point.
 */
#include "base/Format.h"

#include <cmath>
#include <cstring>

double RoundHalfAway(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // A tiny nudge keeps values such as 2.25 (stored as 2.2499999...) rounding
  // the way their decimal text reads.
  const double r = std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9));
  // Example: 2.25 to 1 decimal scales to about 22.4999999, the nudge lifts it past 22.5, and it
  // rounds to 23, giving 2.3.
  return r / scale;
}

QString FormatFixed(double value, int decimals, const QLocale &locale) {
  QLocale l = locale;
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  double r = RoundHalfAway(value, decimals);
  // Example: -0.04 to 1 decimal rounds to -0.0, which compares equal to 0.0 and is replaced by
  // +0.0.
  if (r == 0.0)
    r = 0.0; // no "-0.0"
  return l.toString(r, 'f', decimals);
}

QString FormatGeneral(double value, const QLocale &locale) {
  QLocale l = locale;
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(value, 'g', 15);
}

QString FormatNumber(const char *format, double value, const QLocale &locale) {
  // Text before '%' is kept as a prefix; a format without '%' is returned unchanged and the value
  // is ignored.
  const char *p = std::strchr(format, '%');
  if (!p)
    return QString::fromLatin1(format);
  QString prefix = QString::fromUtf8(format, int(p - format));
  ++p;
  bool left = false;
  if (*p == '-') {
    left = true;
    ++p;
  }
  int width = 0;
  while (*p >= '0' && *p <= '9')
    width = width * 10 + (*p++ - '0');
  int precision = -1;
  if (*p == '.') {
    ++p;
    precision = 0;
    while (*p >= '0' && *p <= '9')
      precision = precision * 10 + (*p++ - '0');
  }
  // A missing conversion letter means 'f', and any letter other than 'd' or 'n' also falls to the
  // 'f' branch.
  const char conv = *p ? *p++ : 'f';
  // Everything after the conversion letter is appended as it stands.
  QString suffix = QString::fromUtf8(p);

  QString body;
  switch (conv) {
  case 'd': {
    // Example: "%4d" with 7.5 rounds to 8 and pads to "   8"; a precision of 0, as in "%6.0d",
    // adds no zeros.
    const long long v = std::llround(RoundHalfAway(value, 0));
    body = QString::number(v);
    if (precision > 0 && body.size() < precision) // Delphi pads digits with zeros
      body = QString(precision - body.size(), u'0') + body;
    break;
  }
  case 'n': {
    QLocale l = locale;
    // Unlike 'f', group separators are kept: "%8.0n" with 12345 in an English locale gives "
    // 12,345".
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    const int dec = precision < 0 ? 2 : precision;
    double r = RoundHalfAway(value, dec);
    if (r == 0.0)
      r = 0.0;
    body = l.toString(r, 'f', dec);
    break;
  }
  default: // 'f'
    body = FormatFixed(value, precision < 0 ? 2 : precision, locale);
    break;
  }
  // Width pads with blanks, on the right when '-' was given; a longer body is never cut.
  if (body.size() < width)
    body = left ? body + QString(width - body.size(), u' ') : QString(width - body.size(), u' ') + body;
  return prefix + body + suffix;
}

bool ParseInteger(const QString &text, int *out) {
  bool ok = false;
  // Surrounding blanks are trimmed; out is written only on success and may be null.
  const int v = text.trimmed().toInt(&ok);
  if (ok && out)
    *out = v;
  return ok;
}

bool ParseDecimal(const QString &text, double *out, const QLocale &locale) {
  const QString t = text.trimmed();
  bool ok = false;
  double v = locale.toDouble(t, &ok);
  if (!ok)
    v = QLocale::c().toDouble(t, &ok);
  // Infinite or NaN results count as failure.
  if (ok && !std::isfinite(v))
    ok = false;
  if (ok && out)
    *out = v;
  return ok;
}
