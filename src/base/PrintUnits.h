#pragma once
// What the printed reports share: millimetres in printer pixels, the colour
// or grey of monochrome printing, and texts placed by their top-left corner
// (the way the reports give every text position).
#include <QColor>
#include <QString>

class QPageLayout;
class QPainter;
class QPaintDevice;
class QPdfWriter;

// Printer pixels for x millimetres at dpi pixels per inch, rounded to the
// nearest integer (halves to even); the same for both directions.
int PrintMm(int dpi, double x);

// The colour to print: c itself when printing in colour; otherwise the grey
// (g, g, g) with g = (red + green + blue) div 3, but no lighter than 112, so
// white and light colours print as the same mid grey.
QColor PrintColour(const QColor &c, bool colour);

// The printable area of a page.
struct PrintArea {
  int dpi = 600;             // horizontal resolution (LOGPIXELSX)
  int width = 0, height = 0; // printer pixels
  // Reports lay out on at most 8 inches of width.
  int PW() const { return width < 8 * dpi ? width : 8 * dpi; }
  int PH() const { return height; }
  int mm(double x) const { return PrintMm(dpi, x); }
  static PrintArea of(const QPaintDevice &device);
};

// Text with its top-left corner at (x, y), with a transparent background
// whatever the painter's background mode.
void PrintText(QPainter &p, int x, int y, const QString &text);
// Text that ends at x (right-aligned), top at y.
void PrintTextRight(QPainter &p, int right, int y, const QString &text);
// Text centred on x, top at y.
void PrintTextCentred(QPainter &p, int x, int y, const QString &text);
// Width of a text in the painter's font on its device.
int PrintTextWidth(const QPainter &p, const QString &text);

// A PDF file in place of a printer: the given page layout (A4 when it is not
// valid) at 600 dpi with a printer's usual unprintable edge, the title as
// its document title.
void SetupReportPdf(QPdfWriter &pdf, const QString &title, const QPageLayout &layout);
