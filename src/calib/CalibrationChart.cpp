/*
 * Builds the calibration chart's frame as plain lists of coloured lines and placed texts: a dotted
 * grid, two solid centre axes with tick marks, a two-pixel border and the deviation and time
 * labels. CalibrationPlotPoint maps a sample to pixels on the same scale, so the trace drawn over
 * the frame lines up with its grid. Both use a 40-pixel left margin for labels and keep 15 pixels
 * at the bottom for the time axis.
 */
#include "calib/CalibrationChart.h"

#include "base/Format.h"

#include <algorithm>

BalanceChartFrame MakeCalibrationChartFrame(int width, int height) {
  BalanceChartFrame f;
  const int left = 40;
  const double W = width - left; // the plot spans 1.5 s across W pixels...
  const double H = height - 15;  // ...and 60 uA down H pixels
  const int right = width - 1, bottom = int(H);
  const QColor green(26, 204, 0), olive(128, 128, 0);
  // Shares of the plot area become pixels, e.g. on a 560x255 chart W is 520 and H is 240, so
  // xAt(0.5) is 300 and yAt(1/6) is 40.
  auto xAt = [&](double share) { return left + NearestInt(share * W); };
  auto yAt = [&](double share) { return NearestInt(share * H); };

  // Eighteen columns of 1.5/18 s each; every third one, at the 0.25 s labels, is olive. Column 9
  // and row 3 below are the centre, which gets a solid axis instead.
  for (int i = 1; i <= 17; ++i)
    if (i != 9)
      f.lines.append({QLine(xAt(i / 18.0), 2, xAt(i / 18.0), bottom - 2), i % 3 == 0 ? olive : green, 1,
                      Qt::DotLine});
  for (int i = 1; i <= 5; ++i)
    if (i != 3)
      f.lines.append({QLine(left + 2, yAt(i / 6.0), right - 2, yAt(i / 6.0)), green, 1, Qt::DotLine});

  const int xc = xAt(0.5), yc = yAt(0.5);
  f.lines.append({QLine(xc, 0, xc, bottom), green, 1, Qt::SolidLine});
  f.lines.append({QLine(left, yc, right, yc), green, 1, Qt::SolidLine});
  // A small tick every 1/100 of the span (15 ms) across the centre line, and one every 1/30 of the
  // height (2 uA) along the centre column.
  for (int i = 1; i <= 100; ++i)
    f.lines.append({QLine(xAt(i / 100.0), yc - 2, xAt(i / 100.0), yc + 2), green, 1, Qt::SolidLine});
  for (int i = 1; i <= 30; ++i)
    f.lines.append({QLine(xc - 2, yAt(i / 30.0), xc + 2, yAt(i / 30.0)), green, 1, Qt::SolidLine});

  const QColor frameColour(194, 206, 255);
  f.lines.append({QLine(left, 0, right, 0), frameColour, 2, Qt::SolidLine});
  f.lines.append({QLine(right, 0, right, bottom), frameColour, 2, Qt::SolidLine});
  f.lines.append({QLine(right, bottom, left, bottom), frameColour, 2, Qt::SolidLine});
  f.lines.append({QLine(left, bottom, left, 0), frameColour, 2, Qt::SolidLine});

  // Deviation labels left of the plot, each centred on its grid line; the
  // centre's label is wider than the margin and sits just above its line.
  const char *const labels[7] = {"+30", "+20", "+10", " 200 uA", "-10", "-20", "-30"};
  for (int i = 0; i <= 6; ++i) {
    if (i == 3) {
      f.texts.append({QPoint(left + 1, yc - 14), QString::fromLatin1(labels[i])});
      continue;
    }
    // Each label is 12 pixels high, so the clamp keeps the "+30" label (line at 0) and the "-30"
    // label (line at bottom) inside the image.
    const int top = std::clamp(yAt(i / 6.0) - 6, 0, bottom - 12);
    f.texts.append({QPoint(left - 4, top), QString::fromLatin1(labels[i]), ChartText::Right});
  }
  // Time labels every 0.25 s; the total at the right end.
  f.texts.append({QPoint(left, bottom + 2), QStringLiteral("0 Sec")});
  const double spanSec = kCalibrationChartSpanMs / 1000.0;
  // Time label k sits at share k/6 of 1.5 s, which is k*0.25 s; k runs to 5 because the right end
  // gets the total.
  for (int k = 1; k <= 5; ++k)
    f.texts.append({QPoint(xAt(k / 6.0), bottom + 2), FormatNumber("%2.2f", k * 0.25), ChartText::Centre});
  f.texts.append({QPoint(width - 3, bottom + 2), FormatNumber("%2.2f", spanSec), ChartText::Right});
  return f;
}

QPoint CalibrationPlotPoint(double elapsedMs, double deviation, QSize size) {
  // Only the lower bound is clamped. y follows (300 - 10d)/600 of the height: d = +30 gives 0, d =
  // 0 the middle, d = -30 the bottom; e.g. d = +10 on a 255-high chart gives 200*240/600 = 80, the
  // "+10" grid line.
  const double d = std::max(deviation, -30.0);
  return QPoint(NearestInt(elapsedMs * (size.width() - 40) / kCalibrationChartSpanMs + 40),
                NearestInt((300 - 10 * d) * (size.height() - 15) / 600.0));
}
