/*
 * Prints the analysis report through ReportPrinter, which supplies the device and abort handler;
 * the callback runs RunAnalysisReport with the context's print job and processes pending clock
 * work between sections, returning the printer's outcome.
 */
#include "analysis/ui/PrintAnalysisReport.h"

#include "analysis/AnalysisReport.h"
#include "base/Clock.h"
#include "base/Context.h"

#include <QPagedPaintDevice>

ReportPrinter::Outcome PrintAnalysisReport(Context &ctx, ReportPrinter &printer,
                                           const AnalysisReportData &data, QWidget *parent) {
  return printer.print(parent, AnalysisReportTitle(data.subject),
                       [&](QPagedPaintDevice &device, std::function<void()> abortHandler) {
                         // Pending window messages run between sections, so "打印中断" is heard.
                         return RunAnalysisReport(
                             ctx.printJob, device, data, [&ctx] { ctx.clock().processPending(); },
                             std::move(abortHandler));
                       });
}
