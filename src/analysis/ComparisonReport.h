#pragma once
// The comparison report: one page with a heading, the data of the base and the
// compared measurement and the two chart panels in millimetre units, always in
// colour. The page is laid out as a list of items (ComparisonChart) that tests
// check without painting; PrintComparisonReport paints it on any started
// QPainter (a printer, a PDF writer) with the print progress box.
#include "analysis/ComparisonChart.h"

#include <functional>

class Context;

struct ComparisonReportData {
  QString userData1, userData2; // the heading lines of the user settings
  double printedAt = 0;         // day number of "打印时间"
  ComparisonSide base, compared;
  ComparisonPanelInput panel1, panel2;
  bool chosen = false;
  int mode = kCompareBars;
};

// The report of the window's state: the settings' user data, now from the
// context's clock.
ComparisonReportData MakeComparisonReportData(const Context &ctx, const Comparison &comparison);

// Text sizes at the printer's resolution, measured by the caller.
struct ReportTextMeasure {
  std::function<int(const QString &text, int pointSize)> width;
  int xHeight = 0; // the height of "X" at 10 points
};

// Report sections, checked for an abort between them.
enum ComparisonReportSection { kReportHeading = 1, kReportBase, kReportCompared, kReportChart };

inline const QString kComparisonJobTitle = QStringLiteral("S.O.V.A 能量比对数据.");

// The page for a printable area pageWidth pixels wide at dpi pixels per inch.
ComparisonChart ComparisonReportLayout(const MeridianModel &model, const ComparisonReportData &data, int dpi,
                                       int pageWidth, const ReportTextMeasure &measure);
// The lowest point the page's items reach (texts by their height).
int ComparisonReportBottom(const ComparisonChart &page, int lineHeight);

// Paints the page on a painter whose job has started: the print progress box
// shows (ctx.printJob, abortHandler discards the printer's job) and after each
// section pending events run and an abort stops it. A page taller than the
// printable area is scaled down to fit. Returns false when aborted; the
// caller then does not end the job.
bool PrintComparisonReport(Context &ctx, QPainter &painter, const ComparisonReportData &data, int dpi,
                           std::function<void()> abortHandler = {});
