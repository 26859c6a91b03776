#pragma once
// The page and line logic of the analysis report, shared by its text sections
// and its printed charts: the current line y, the line height, new pages with
// their label, the header margin, the report face and size, colour or grey,
// and the abort of the print job. Every text goes through here, so a test can
// read back what was printed where (setTracing).
#include "base/PrintUnits.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <functional>

class QPainter;
class QPainterPath;
class PrintJob;

// A text as printed: its page, top-left corner, colour and type.
struct ReportTextTrace {
  int page = 1;
  int x = 0, y = 0;
  QString text;
  QColor colour;
  qreal pointSize = 0;
  bool bold = false;
  QString family;
};

class ReportCanvas {
public:
  // newPage starts the next page of the device (QPagedPaintDevice::newPage);
  // job may be null (nothing can abort).
  ReportCanvas(QPainter &painter, const PrintArea &area, std::function<bool()> newPage,
               const PrintJob *job = nullptr);

  QPainter &painter() { return m_p; }
  const PrintArea &area() const { return m_area; }
  int mm(double x) const { return m_area.mm(x); }
  int PW() const { return m_area.PW(); }
  int PH() const { return m_area.PH(); }

  // Report options that the page logic needs.
  void setColour(bool colour) { m_colour = colour; }
  bool colour() const { return m_colour; }
  QColor PrintColour(const QColor &c) const { return ::PrintColour(c, m_colour); }
  void setSize(int points) { m_size = points; }
  int size() const { return m_size; }
  // Millimetres added at the top of every page after the first (0: none).
  void setPageMargin(double mmMargin) { m_margin = mmMargin; }
  double pageMargin() const { return m_margin; }

  bool aborted() const;
  // Fills a shape. Hatches are drawn as lines with the spacing they have on
  // screen (a hatch pattern is 8 device pixels, a fraction of a millimetre
  // on a printer), over the background when that is opaque.
  void fill(const QPainterPath &path, const QBrush &brush);

  // Fonts: the report face (sans serif) and the serif face of the big
  // numbers, at a size in points.
  static QFont reportFont(qreal points, bool bold = false);
  static QFont serifFont(qreal points, bool bold = false);
  void setFont(const QFont &font);
  void setReportFont(qreal points, bool bold = false) { setFont(reportFont(points, bold)); }
  void setTextColour(const QColor &c); // mapped through PrintColour
  // LH: mm(1) + the height of "X" in the report face at the report size.
  void computeLineHeight();

  // Texts at printer pixels, top-left (or right end, or centre) given.
  void text(int x, int y, const QString &s);
  void textRight(int right, int y, const QString &s);
  void textCentred(int x, int y, const QString &s);
  int textWidth(const QString &s) const;
  int textHeight() const;

  // y += LH; past PH − mm(20) a new page starts.
  void NewReportLine();
  // A printed chart needs mm(86) + 5 lines; otherwise a new page starts.
  void EnsureChartSpace();
  // Unless aborted: the text at (mm(20), y); then NewReportLine().
  void PrintReportLine(const QString &s);
  // y = mm(15) + mm(margin); unless aborted the device starts a page, the
  // font colour becomes black and the page label is printed.
  void newPage();
  // "第" + "%4d" of the page + " 页"
  static QString pageLabel(int page);

  int y = 0;
  int LH = 0;
  int page() const { return m_page; }

  void setTracing(bool on) { m_tracing = on; }
  const QList<ReportTextTrace> &trace() const { return m_trace; }
  // The y of each chart block at its start, with its page.
  struct Block {
    int page, y;
  };
  const QList<Block> &chartBlocks() const { return m_blocks; }
  void noteChartBlock() { m_blocks.append({m_page, y}); }

private:
  void record(int x, int y, const QString &s);

  QPainter &m_p;
  PrintArea m_area;
  std::function<bool()> m_newPage;
  const PrintJob *m_job;
  bool m_colour = true;
  int m_size = 10;
  double m_margin = 0;
  int m_page = 1;
  QColor m_textColour = Qt::black;
  bool m_tracing = false;
  QList<ReportTextTrace> m_trace;
  QList<Block> m_blocks;
};
