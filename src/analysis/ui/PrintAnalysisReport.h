#pragma once
// "打  印" of the analysis window: the report on the printer chosen with
// "打印设定", with the print progress box; a PDF file where there is no
// printer or the printer fails.
#include "base/ui/ReportPrinter.h"

class Context;
class QWidget;
struct AnalysisReportData;

ReportPrinter::Outcome PrintAnalysisReport(Context &ctx, ReportPrinter &printer,
                                           const AnalysisReportData &data, QWidget *parent);
