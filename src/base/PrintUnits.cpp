/*
 * Converts millimetres to printer pixels and colours to grey for monochrome printing. Draws text
 * placed by its top-left corner. Prepares a PDF writer to stand in for the printer.
 */
#include "base/PrintUnits.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

int PrintMm(int dpi, double x) {
  // At 600 dpi, 10 mm is 6000 / 25.4 = 236.2, which rounds to 236 pixels.
  return int(std::nearbyint(dpi * x / 25.4));
}

QColor PrintColour(const QColor &c, bool colour) {
  if (colour)
    return c;
  // White averages 255 and is capped at 112; pure blue (0, 0, 255) averages 85 and stays 85.
  const int g = std::min((c.red() + c.green() + c.blue()) / 3, 112);
  return QColor(g, g, g);
}

PrintArea PrintArea::of(const QPaintDevice &device) {
  PrintArea a;
  a.dpi = device.logicalDpiX();
  a.width = device.width();
  a.height = device.height();
  return a;
}

void PrintText(QPainter &p, int x, int y, const QString &text) {
  if (text.isEmpty())
    return;
  // The background mode is switched only when it isn't already transparent, and it is restored
  // afterwards.
  const Qt::BGMode mode = p.backgroundMode();
  if (mode != Qt::TransparentMode)
    p.setBackgroundMode(Qt::TransparentMode);
  // drawText takes the baseline, so adding the ascent puts the top of the text at y.
  p.drawText(x, y + p.fontMetrics().ascent(), text);
  if (mode != Qt::TransparentMode)
    p.setBackgroundMode(mode);
}

int PrintTextWidth(const QPainter &p, const QString &text) {
  return p.fontMetrics().horizontalAdvance(text);
}

void PrintTextRight(QPainter &p, int right, int y, const QString &text) {
  PrintText(p, right - PrintTextWidth(p, text), y, text);
}

void PrintTextCentred(QPainter &p, int x, int y, const QString &text) {
  PrintText(p, x - PrintTextWidth(p, text) / 2, y, text);
}

void SetupReportPdf(QPdfWriter &pdf, const QString &title, const QPageLayout &layout) {
  constexpr double kEdgeMm = 5;
  const QMarginsF edge(kEdgeMm, kEdgeMm, kEdgeMm, kEdgeMm);
  // Only the page size and orientation come from the given layout; the margins are always the 5 mm
  // edge.
  if (layout.isValid())
    pdf.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), edge, QPageLayout::Millimeter));
  else
    pdf.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, edge, QPageLayout::Millimeter));
  pdf.setResolution(600);
  pdf.setTitle(title);
  pdf.setCreator(QStringLiteral("So-10"));
}
