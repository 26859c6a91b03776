/*
 * Builds the fixed frame of the balance chart as plain lists of coloured lines and anchored texts,
 * then paints such a frame, so layout and drawing stay apart. MakeBalanceChartFrame works in a
 * plot area of W = width − 32 by H = height − 15. That leaves a 32-pixel left margin for the scale
 * labels and a 15-pixel strip below for the time labels. PaintBalanceChartFrame clears to black,
 * draws every line in list order and then every text, so labels lie over the grid. BalanceTracePen
 * gives the pen for the live trace drawn over it.
 */
#include "measure/BalanceChart.h"

#include "base/Format.h"
#include "base/Settings.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

// Rounds to the nearest integer under the current rounding mode; in the default mode a tie goes to
// even, so 2.5 gives 2.
int NearestInt(double x) { return int(std::nearbyint(x)); }

// The custom span counts only when ChartSpanCustom is set and sampling plus averaging is positive;
// with 0 and 0 the chart falls back to kDefaultChartSpan.
int BalanceChartSpan(const Settings &settings) {
  if (settings.ChartSpanCustom != 0) {
    const int span = settings.ChartSpanSampling + settings.ChartSpanAveraging;
    if (span > 0) // a file with nonsense timings keeps the chart drawable
      return span;
  }
  return kDefaultChartSpan;
}

BalanceChartFrame MakeBalanceChartFrame(int width, int height, int spanMs, bool runActive) {
  BalanceChartFrame f;
  // For example, width 432 and height 315 give a plot area of W = 400 by H = 300.
  const int W = width - 32;
  const int H = height - 15;
  const QColor green(26, 204, 0), olive(128, 128, 0);

  // Twenty-four dotted verticals split the plot into 25 columns; with W = 400 the first sits at x
  // = 48. The 5th and 20th are olive instead of green.
  for (int i = 1; i <= 24; ++i) {
    const int x = 32 + NearestInt(i * W / 25.0);
    f.lines.append({QLine(x, 3, x, H - 3), (i == 5 || i == 20) ? olive : green, 1, Qt::DotLine});
  }
  // Five dotted horizontals split the height into six bands; with H = 300 they fall at y = 50,
  // 100, …, 250.
  for (int i = 1; i <= 5; ++i) {
    const int y = NearestInt(i * H / 6.0);
    f.lines.append({QLine(35, y, W + 29, y), green, 1, Qt::DotLine});
  }

  // The solid centre axes cross at half of W and half of H; with W = 400 and H = 300 that is x =
  // 232, y = 150.
  const int xc = 32 + NearestInt(12.5 * W / 25.0);
  const int yc = NearestInt(3 * H / 6.0);
  f.lines.append({QLine(xc, 0, xc, H), green, 1, Qt::SolidLine});
  f.lines.append({QLine(32, yc, W + 31, yc), green, 1, Qt::SolidLine});
  // The 125 small ticks along the horizontal axis run 2 pixels above and below it, and the last
  // one lands on the right frame edge at 32 + W.
  for (int i = 1; i <= 125; ++i) {
    const int x = 32 + NearestInt(i * W / 125.0);
    f.lines.append({QLine(x, yc - 2, x, yc + 2), green, 1, Qt::SolidLine});
  }
  // The 30 vertical-scale ticks start 2 pixels left of the centre axis and are 4 pixels wide, so
  // they straddle it.
  const int xt = 30 + NearestInt(62.5 * W / 125.0);
  for (int i = 1; i <= 30; ++i) {
    const int y = NearestInt(i * H / 30.0);
    f.lines.append({QLine(xt, y, xt + 4, y), green, 1, Qt::SolidLine});
  }

  // The 3-pixel frame is appended last among the lines, so it covers the ends of the grid lines.
  const QColor frameColour(194, 206, 255);
  f.lines.append({QLine(32, 0, W + 31, 0), frameColour, 3, Qt::SolidLine});
  f.lines.append({QLine(W + 31, 0, W + 31, H - 1), frameColour, 3, Qt::SolidLine});
  f.lines.append({QLine(W + 31, H - 1, 32, H - 1), frameColour, 3, Qt::SolidLine});
  f.lines.append({QLine(32, H - 1, 32, 0), frameColour, 3, Qt::SolidLine});

  // Each label point is its text's top-left corner. The rows follow the 30 tick steps of H, some
  // nudged up a pixel to sit centred on their grid line.
  f.texts.append({QPoint(0, 0), QStringLiteral("  +30")});
  f.texts.append({QPoint(0, NearestInt(4 * H / 30.0) - 1), QStringLiteral("  +20")});
  f.texts.append({QPoint(0, NearestInt(9 * H / 30.0)), QStringLiteral("  +10")});
  f.texts.append({QPoint(0, NearestInt(14 * H / 30.0)), QStringLiteral(" 0 uA")});
  f.texts.append({QPoint(0, NearestInt(19 * H / 30.0) - 1), QStringLiteral("  -10")});
  f.texts.append({QPoint(0, NearestInt(24 * H / 30.0) - 1), QStringLiteral("  -20")});
  f.texts.append({QPoint(0, H - 9), QStringLiteral("  -30")});
  f.texts.append({QPoint(29, H + 3), QStringLiteral("0 Sec")});

  // The right-hand span label is anchored by its right edge 4 pixels in from the widget edge and
  // shows the span in seconds.
  if (runActive && spanMs > 0) {
    // A few pixels in from the edge, so the last figure does not touch the frame.
    f.texts.append({QPoint(width - 4, H + 3), FormatNumber("%5.1f", spanMs / 1000.0), ChartText::Right});
    int intervals;
    double step;
    // The label step depends on the span: 8000 ms gives 8 intervals of 1.0 s, labelled 1.0 to 7.0
    // at x = 32 + d·(W / 8). The integer division W / intervals can leave the last label slightly
    // left of its exact place.
    if (spanMs <= 5900) {
      intervals = spanMs / 500;
      step = 0.5;
    } else if (spanMs <= 10900) {
      intervals = spanMs / 1000;
      step = 1.0;
    } else {
      intervals = spanMs / 2000;
      step = 2.0;
    }
    // A span under 500 ms gives 0 intervals; this guard skips the labels rather than dividing by
    // zero.
    if (intervals > 0)
      for (int d = 1; d <= intervals - 1; ++d)
        f.texts.append({QPoint(32 + d * (W / intervals), H + 3), FormatNumber("%5.1f", d * step), ChartText::Centre});
  }
  return f;
}

void PaintBalanceChartFrame(QPainter &p, int width, int height, const BalanceChartFrame &frame) {
  p.save();
  p.fillRect(0, 0, width, height, Qt::black);
  for (const ChartLine &l : frame.lines) {
    QPen pen(l.colour, l.width, l.style);
    // A flat cap ends each line at its coordinates instead of half a pen width past them. This
    // matters for the 3-pixel frame corners.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(l.line);
  }
  QFont font = p.font();
  font.setPointSize(8);
  p.setFont(font);
  p.setPen(QColor(0, 128, 0));
  const QFontMetrics fm(font);
  // A text's point is its top-left corner, so the baseline handed to drawText is that y plus the
  // ascent. Right anchoring shifts the text left by its full width and Centre anchoring by half.
  for (const ChartText &t : frame.texts) {
    const int w = fm.horizontalAdvance(t.text);
    int x = t.at.x();
    if (t.anchor == ChartText::Right)
      x -= w;
    else if (t.anchor == ChartText::Centre)
      x -= w / 2;
    p.drawText(QPoint(x, t.at.y() + fm.ascent()), t.text);
  }
  // Restoring leaves the caller's pen and font as they were before this call.
  p.restore();
}

// Pen for the live trace: orange, 2 pixels, dotted.
QPen BalanceTracePen() {
  QPen pen(QColor(255, 81, 0), 2, Qt::DotLine);
  return pen;
}
