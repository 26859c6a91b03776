/*
 * Implements the report's page and line logic. Every text goes through text(), which logs it to
 * the trace when tracing is on and draws it in the text colour without disturbing the line pen.
 * The cursor y advances by LH through NewReportLine and PrintReportLine, and crossing the bottom
 * limit calls newPage. newPage starts a device page through the callback, counts the page and
 * prints its label. computeLineHeight reads m_size, so it must run after setSize for LH to match
 * the report size. fill draws hatch brushes as its own lines, scaled from 96 dpi, instead of
 * leaving them to the painter.
 */
#include "analysis/ReportCanvas.h"

#include "base/Format.h"
#include "base/PrintJob.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ReportCanvas::ReportCanvas(QPainter &painter, const PrintArea &area, std::function<bool()> newPage,
                           const PrintJob *job)
    : m_p(painter), m_area(area), m_newPage(std::move(newPage)), m_job(job) {
  // The first page starts 10 mm down and gets no page margin; later pages start at mm(15) plus the
  // margin, set in newPage.
  y = mm(10);
}

bool ReportCanvas::aborted() const {
  return m_job && m_job->isAborted();
}

void ReportCanvas::fill(const QPainterPath &path, const QBrush &brush) {
  const Qt::BrushStyle style = brush.style();
  // HorPattern through DiagCrossPattern are the hatch styles of Qt::BrushStyle. Only those take
  // the line path; solid, dense, gradient and texture brushes go straight to fillPath.
  if (style < Qt::HorPattern || style > Qt::DiagCrossPattern) {
    m_p.fillPath(path, brush);
    return;
  }
  // save/restore undo the clip and pen changes, so later drawing is not clipped to this shape.
  m_p.save();
  if (m_p.backgroundMode() == Qt::OpaqueMode)
    m_p.fillPath(path, m_p.background());
  m_p.setClipPath(path, Qt::IntersectClip);
  m_p.setPen(QPen(brush.color(), std::max(1, m_area.dpi / 96)));
  // Example: at 600 dpi, step = 8*600/96 = 50 device pixels and the pen is 600/96 = 6 pixels wide
  // (integer division), the size an 8-pixel hatch has at 96 dpi.
  const double step = 8.0 * m_area.dpi / 96;
  const QRectF r = path.boundingRect();
  const bool hor = style == Qt::HorPattern || style == Qt::CrossPattern;
  const bool ver = style == Qt::VerPattern || style == Qt::CrossPattern;
  const bool fdiag = style == Qt::FDiagPattern || style == Qt::DiagCrossPattern; // "\\"
  const bool bdiag = style == Qt::BDiagPattern || style == Qt::DiagCrossPattern; // "////"
  const double h = r.height();
  // Lines start on multiples of step from the origin, so the hatches of neighbouring shapes line
  // up on one shared lattice.
  for (double y = std::floor(r.top() / step) * step; hor && y <= r.bottom(); y += step)
    m_p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  for (double x = std::floor(r.left() / step) * step; ver && x <= r.right(); x += step)
    m_p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  // Each diagonal spans the box height h across and down (45 degrees), so the start moves h to the
  // left and the end h to the right. Lines that begin outside the box still cover its corners.
  for (double x = std::floor((r.left() - h) / step) * step; (fdiag || bdiag) && x <= r.right() + h;
       x += step) {
    if (fdiag)
      m_p.drawLine(QPointF(x, r.top()), QPointF(x + h, r.bottom()));
    if (bdiag)
      m_p.drawLine(QPointF(x + h, r.top()), QPointF(x, r.bottom()));
  }
  m_p.restore();
}

QFont ReportCanvas::reportFont(qreal points, bool bold) {
  QFont f;
  // A sans-serif face for Latin text first; Chinese comes from a CJK face.
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
                 QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

QFont ReportCanvas::serifFont(qreal points, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                 QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif CJK SC"),
                 QStringLiteral("serif")});
  f.setStyleHint(QFont::Serif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

void ReportCanvas::setFont(const QFont &font) {
  m_p.setFont(font);
}

void ReportCanvas::setTextColour(const QColor &c) {
  m_textColour = PrintColour(c);
}

void ReportCanvas::computeLineHeight() {
  const QFont saved = m_p.font();
  // LH is measured in the plain report face at m_size, not in the current font, so a bold or large
  // heading does not change line spacing; the caller's font is put back afterwards.
  m_p.setFont(reportFont(m_size));
  LH = mm(1) + textHeight();
  m_p.setFont(saved);
}

int ReportCanvas::textWidth(const QString &s) const {
  return PrintTextWidth(m_p, s);
}

int ReportCanvas::textHeight() const {
  return m_p.fontMetrics().height();
}

void ReportCanvas::record(int x, int ty, const QString &s) {
  if (!m_tracing)
    return;
  const QFont &f = m_p.font();
  m_trace.append({m_page, x, ty, s, m_textColour, f.pointSizeF(), f.bold(), f.family()});
}

void ReportCanvas::text(int x, int ty, const QString &s) {
  record(x, ty, s);
  // Texts have a colour of their own, apart from the pen of the lines.
  const QPen pen = m_p.pen();
  m_p.setPen(m_textColour);
  PrintText(m_p, x, ty, s);
  m_p.setPen(pen);
}

void ReportCanvas::textRight(int right, int ty, const QString &s) {
  text(right - textWidth(s), ty, s);
}

void ReportCanvas::textCentred(int x, int ty, const QString &s) {
  text(x - textWidth(s) / 2, ty, s);
}

QString ReportCanvas::pageLabel(int page) {
  return QStringLiteral("第") + FormatNumber("%4d", page) + QStringLiteral(" 页");
}

void ReportCanvas::newPage() {
  // y is reset even when aborted, so callers keep a sane cursor; then nothing is drawn and the
  // page count stays. The callback's bool result is not used.
  y = mm(15) + mm(m_margin);
  if (aborted())
    return;
  if (m_newPage)
    m_newPage();
  ++m_page;
  setTextColour(Qt::black);
  // The label is right-aligned 30 pixels in from the page width and 40 pixels down, in black
  // whatever colour was set before.
  textRight(PW() - 30, 40, pageLabel(m_page));
}

void ReportCanvas::NewReportLine() {
  y += LH;
  // The break comes when the new line's top passes 20 mm above the page bottom, so the last line
  // still has room below it.
  if (y > PH() - mm(20))
    newPage();
}

void ReportCanvas::EnsureChartSpace() {
  // The bottom limit here is PH − mm(5), looser than the mm(20) of NewReportLine, because the
  // chart's needs already include its trailing lines.
  if (y + mm(86) + 5 * LH > PH() - mm(5))
    newPage();
}

void ReportCanvas::PrintReportLine(const QString &s) {
  // When aborted the text is skipped but y still advances; newPage then only resets y.
  if (!aborted())
    text(mm(20), y, s);
  NewReportLine();
}
