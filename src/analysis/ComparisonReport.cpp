/*
 * Lays out and prints the one-page comparison report. MakeComparisonReportData snapshots settings,
 * the clock and the Comparison into plain data. ComparisonReportLayout places texts down a running
 * y, tags every item with its section, and appends both print panels. PrintComparisonReport
 * measures text on the printer, lays out the page, shrinks it to fit, and paints it section by
 * section, checking for an abort between sections.
 */
#include "analysis/ComparisonReport.h"

#include "base/Clock.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/PrintUnits.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

using Item = ComparisonChartItem;

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

struct PageBuilder {
  ComparisonChart &out;
  int section = 0;

  Item &text(int x, int y, const QString &t, const QColor &c, int pointSize = 10, bool centred = false) {
    Item i;
    i.kind = Item::Text;
    i.role = Item::Heading;
    i.section = section;
    i.at = QPoint(x, y);
    i.text = t;
    i.colour = c;
    i.pointSize = pointSize;
    i.centred = centred;
    out.append(i);
    return out.last();
  }
};

} // namespace

ComparisonReportData MakeComparisonReportData(const Context &ctx, const Comparison &comparison) {
  ComparisonReportData d;
  d.userData1 = ctx.settings.UserData1;
  d.userData2 = ctx.settings.UserData2;
  d.printedAt = ToDayNumber(ctx.clock().now());
  d.base = comparison.base();
  d.compared = comparison.compared();
  d.panel1 = comparison.panel(1);
  d.panel2 = comparison.panel(2);
  d.chosen = comparison.ComparedChosen();
  d.mode = comparison.CompareChartMode();
  return d;
}

ComparisonChart ComparisonReportLayout(const MeridianModel &model, const ComparisonReportData &data, int dpi,
                                       int pageWidth, const ReportTextMeasure &measure) {
  auto mm = [dpi](double x) { return PrintMm(dpi, x); };
  // The page is capped at eight inches, e.g. 2400 at 300 dpi, so centred texts stay within that
  // width on wider paper.
  const int PW = std::min(pageWidth, 8 * dpi);
  // One line step is the font height plus 1 mm.
  const int LH = mm(1) + measure.xHeight;
  ComparisonChart out;
  PageBuilder b{out};
  int y = mm(10);

  // Heading.
  b.section = kReportHeading;
  b.text(PW / 2, y, QStringLiteral("S.O.V.A. 能量比对分析报表"), kBlack, 14, true);
  y += mm(4) + LH;
  b.text(PW / 2, y, data.userData1, kBlue, 12, true);
  y += LH;
  b.text(PW / 2, y, data.userData2, kBlue, 12, true);
  y += mm(3) + LH;
  b.text(mm(10), y,
         QStringLiteral("打印时间: ") + ShortDateText(data.printedAt) + QStringLiteral(", ") +
             LongTimeText(data.printedAt),
         kBlack);
  y += LH;
  {
    Item rule;
    rule.kind = Item::Line;
    rule.role = Item::Rule;
    rule.section = kReportHeading;
    rule.line = QLine(mm(3), y, PW - mm(2), y);
    rule.colour = kBlack;
    rule.penWidth = mm(0.4);
    out.append(rule);
  }
  y += LH;

  // The two lines of one measurement's data.
  auto sideLines = [&](const ComparisonSide &side) {
    b.text(mm(10), y, QStringLiteral("编号:  ") + side.custNo, kBlack);
    b.text(mm(60), y, QStringLiteral("姓名:  ") + side.name, kBlack);
    b.text(mm(115), y, QStringLiteral("体能:  ") + FormatNumber("%3.1f", side.mean), kBlack);
    const QString potential = QStringLiteral("测量电位:  ");
    b.text(mm(160), y, potential, kBlack);
    // The potential value starts right after its label measured at 10 points: red for high, green
    // for standard.
    b.text(mm(160) + measure.width(potential, 10),
           y, side.highPotential ? QStringLiteral("高电位") : QStringLiteral("标准电位"),
           side.highPotential ? kRed : kGreen);
    y += LH;
    b.text(mm(10), y, QStringLiteral("测量日期:  ") + ShortDateText(side.date), kBlack);
    b.text(mm(115), y, QStringLiteral("测量时间:  ") + LongTimeText(side.date), kBlack);
  };

  b.section = kReportBase;
  b.text(mm(10), y, QStringLiteral("1. 原始资料"), kBlue);
  y += mm(3) + LH;
  sideLines(data.base);

  // Without a chosen measurement the compared block is omitted and y is not advanced, so the chart
  // follows the base block directly.
  if (data.chosen) {
    b.section = kReportCompared;
    y += mm(6) + LH;
    b.text(mm(10), y, QStringLiteral("2. 比对数据"), kBlue);
    y += mm(3) + LH;
    sideLines(data.compared);
  }

  // The chart block.
  y += mm(10) + LH;
  const int x0 = mm(30), Y0 = y + LH, CW = mm(150);
  ComparisonPanelInput second = data.panel2;
  // Panel 2 is drawn only when a measurement was chosen, whatever panel2.shown holds.
  second.shown = data.chosen;
  for (const ComparisonChart &panel : {PrintComparisonPanel(model, 1, dpi, x0, Y0, CW, data.panel1, data.mode),
                                       PrintComparisonPanel(model, 2, dpi, x0, Y0, CW, second, data.mode)})
    for (ComparisonChartItem item : panel) {
      // The panel builder leaves pointSize 0, so chart texts are set to 10 points here.
      item.section = kReportChart;
      if (item.kind == Item::Text)
        item.pointSize = 10;
      out.append(item);
    }
  return out;
}

// A text reaches its top plus one line height; a line or rectangle reaches its lower corner. An
// empty page gives 0.
int ComparisonReportBottom(const ComparisonChart &page, int lineHeight) {
  int bottom = 0;
  for (const ComparisonChartItem &item : page) {
    if (item.kind == Item::Text)
      bottom = std::max(bottom, item.at.y() + lineHeight);
    else
      bottom = std::max({bottom, item.line.y1(), item.line.y2()});
  }
  return bottom;
}

bool PrintComparisonReport(Context &ctx, QPainter &painter, const ComparisonReportData &data, int dpi,
                           std::function<void()> abortHandler) {
  ctx.printJob.start(kComparisonJobTitle, std::move(abortHandler));
  // Pending work on the clock is processed before layout and again after each section, and the
  // abort state is checked between sections.
  ctx.clock().processPending();

  QPaintDevice *device = painter.device();
  QFont font = painter.font();
  font.setPointSize(10);
  painter.setFont(font);
  ReportTextMeasure measure;
  measure.width = [&font, device](const QString &text, int pointSize) {
    QFont f = font;
    f.setPointSize(pointSize);
    return QFontMetrics(f, device).horizontalAdvance(text);
  };
  // xHeight holds the 10-point font's full height.
  measure.xHeight = QFontMetrics(font, device).height();
  const ComparisonChart page = ComparisonReportLayout(ctx.model, data, dpi, device->width(), measure);

  painter.save();
  painter.setBackgroundMode(Qt::TransparentMode);
  // One page whatever the paper: a page taller than the printable area is
  // scaled down to fit it.
  const int lineHeight = PrintMm(dpi, 1) + measure.xHeight;
  const int bottom = ComparisonReportBottom(page, lineHeight);
  // For example, a layout ending at 4000 on a 3300-pixel page is scaled by 0.825 both ways,
  // keeping proportions.
  if (bottom > device->height() && bottom > 0) {
    const double f = double(device->height()) / bottom;
    painter.scale(f, f);
  }
  // Sections are painted in order. An abort stops before the next section, leaving the page partly
  // drawn.
  for (int section = kReportHeading; section <= kReportChart; ++section) {
    if (ctx.printJob.isAborted())
      break;
    for (const ComparisonChartItem &item : page)
      if (item.section == section)
        PaintComparisonItem(painter, item);
    ctx.clock().processPending();
  }
  // Restoring the painter undoes the scaling and the background mode.
  painter.restore();

  // The abort state is read before finish, and the result is false when the job was aborted.
  const bool aborted = ctx.printJob.isAborted();
  ctx.printJob.finish();
  return !aborted;
}
