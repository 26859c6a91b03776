// The analysis report with every section and all five charts, written to a
// PDF file at 600 dpi (goal: under 0.5 s, so "打  印" answers at once).
#include "analysis/Analysis.h"
#include "analysis/AnalysisReport.h"
#include "base/DayNumber.h"
#include "base/PrintJob.h"
#include "base/PrintUnits.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

// Builds one report with every section switched on. The 24 point values fill slots 1..24 of
// d.values, and the analysis is computed before printing so that the charts and grades have data
// to draw.
AnalysisReportData fullReport() {
  AnalysisReportData d;
  const double v[] = {42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                      35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};
  for (int k = 1; k <= 24; ++k)
    d.values[k] = v[k - 1];
  d.subject.CustNo = QStringLiteral("A-001");
  d.subject.Name = QStringLiteral("王小明");
  d.subject.BirthDate = ToDayNumber(QDate(1990, 3, 1));
  // The measurement date is 35 × 365 days after birth, so AnalysisAge gives (measured − birth) /
  // 365 = 35 whenever both day numbers are positive. For a male subject that selects a reference
  // energy of 63.
  d.date = d.subject.BirthDate + 35 * 365;
  d.today = QDate(2026, 12, 12);
  d.userName2 = QStringLiteral("经络能量分析报告");
  ComputeAnalysis(d.values, true, d.subject.BirthDate, d.date, d.model.MeridianFactor, d.result);
  // Five index entries and four meridians, each with texts of a realistic length.
  const QString paragraph = QStringLiteral("经络气血运行状况说明，").repeated(40);
  // These are the index keys 13..17 first, then four meridians. This is the order
  // SingleMeridianList produces. The diet list below holds the same four meridians, so diet entry
  // j lines up with single entry j + 5.
  for (int k : {13, 14, 15, 16, 17, 1, 4, 8, 12})
    d.singleMeridian.append(ReportListEntry{k, QStringLiteral("【辨证】")});
  for (int k : {1, 4, 8, 12})
    d.diet.append(ReportListEntry{k, QStringLiteral("【食疗】")});
  // Topics 1..17 get every text field set to the same 40-fold paragraph, so each section lays out
  // long wrapped text.
  for (int k = 1; k <= 17; ++k) {
    ReportTopic t;
    t.DtMA1 = t.DtMA2 = t.DtMA3 = t.DtMH1 = t.DtML1 = t.DtMH4 = t.DtML4 = t.DtMH5 = t.DtML5 = paragraph;
    d.topics.insert(k, t);
  }
  d.notes = QStringList{QStringLiteral("症状与处置记录。").repeated(30), QString(), QStringLiteral("复诊")};
  for (int i = 0; i < 3; ++i)
    d.expert.append(ReportProgramme{QStringLiteral("专家疗程"), paragraph});
  PrintOptions &o = d.options;
  // With every option on, all sections and the five charts print.
  o.detailed = o.slopeChart = o.compositionChart = o.balanceChart = o.fiveElementChart = true;
  o.singleMeridian = o.ryodoraku = o.treatmentRecord = o.diet = o.expertProgrammes = true;
  return d;
}

// Each iteration renders into a fresh in-memory buffer, so the time covers layout and PDF writing
// but no file I/O. The report data is built once, outside the timed loop.
void BM_FullReportToPdf(benchmark::State &state) {
  const AnalysisReportData d = fullReport();
  int pages = 0;
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    SetupReportPdf(pdf, AnalysisReportTitle(d.subject), QPageLayout());
    PrintJob job;
    RunAnalysisReport(job, pdf, d, {}, {}, &pages);
    // Using the byte count keeps the rendering from being treated as unused work.
    benchmark::DoNotOptimize(bytes.size());
  }
  // This holds the page count from the last iteration.
  state.counters["pages"] = pages;
}
BENCHMARK(BM_FullReportToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // The offscreen platform is set only when none is chosen, so the benchmark runs without a
  // display. The QGuiApplication must exist before any QPdfWriter is made.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
