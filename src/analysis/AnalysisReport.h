#pragma once
// The printed analysis report: heading, subject data, measured data, up to
// five charts, body energy analysis, single-meridian differentiation,
// treatment record, diet advice and expert programmes, in that fixed order,
// on any paged device (a printer or a PDF file) in printer pixels.
//
//   AnalysisReportData data = ...;             // what the window shows
//   QPdfWriter pdf(path);
//   RunAnalysisReport(ctx.printJob, pdf, data, ...);
#include "analysis/ReportCanvas.h"
#include "base/AnalysisResult.h"
#include "base/Measurement.h"
#include "base/MeridianModel.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class PrintJob;

// The print options the report reads (those of the analysis window).
struct AnalysisReportOptions {
  bool detailed = false;            // "详细数据" (else concise)
  bool heading = true;              // "报表抬头"
  bool subjectData = true;          // "受测者资料"
  bool completeSubject = true;      // "完整" (else "简易")
  bool measuredData = true;         // "经络测量数据资料"
  bool compensated = true;          // "补偿後数据值"
  bool barChart = true;             // "经络虚实分析图-长条"
  bool slopeChart = false;          // "经络虚实分析图-斜率曲线"
  bool compositionChart = false;    // "能量组成指标分析图  - E.C.I."
  bool balanceChart = false;        // "能量平衡分析图"
  bool fiveElementChart = false;    // "五行分析图 (整合)"
  bool bodyEnergy = true;           // "身体能量状态分析"
  bool singleMeridian = false;      // "单经络能量辨证"
  bool ryodoraku = false;           // "良导络辨证"
  bool treatmentRecord = false;     // "处置记录"
  bool diet = false;                // "养生食疗建议"
  bool expertProgrammes = false;    // "专家疗程建议"
  bool colour = true;               // "彩色" (else "单色")
  bool smallType = false;           // "小型" (else "正常")
  bool headerMargin = false;        // "页首空间"
  bool marginFirstPageOnly = false; // "第一页" (else "每一页")
  double marginMm = 20;             // the header margin in millimetres
};

// The deciphered reference texts of one topic (meridian 1..12, index 13..17).
struct ReportTopic {
  QString DtMA1, DtMA2, DtMA3, DtMH1, DtML1, DtMH4, DtML4, DtMH5, DtML5;
};

struct ReportListEntry {
  int key = 0; // topic key
  QString text;
};

struct ReportProgramme {
  QString ProName, ProData;
};

// Everything the report prints, taken when printing starts.
struct AnalysisReportData {
  AnalysisResult result;
  MeridianModel model;
  SlotArray values{}; // the shown measurement, uncorrected
  double date = 0;    // its day number (0: none)
  bool HighPotential = false;
  Subject subject;
  QStringList notes; // treatment notes
  QString userName2, userData1, userData2;
  QDate today;
  QList<ReportListEntry> singleMeridian, diet;
  QHash<int, ReportTopic> topics;
  QList<ReportProgramme> expert;
  AnalysisReportOptions options;
};

// "SOVA Analysis Report_" + the trimmed subject number.
QString AnalysisReportTitle(const Subject &subject);
// The title of the heading when user name 2 is blank.
QString DefaultReportTitle();

// Lines of a text as a word-wrapping text box of the given width in screen
// pixels (96 per inch) breaks them, in the given face.
QStringList WrapReportText(const QString &text, const QFont &font, int screenWidth);
// The screen width a text breaks at on a page: the given one, or less where
// the printable area would not hold such a line right of mm(20).
int ReportWrapWidth(int screenWidth, const PrintArea &area);

// Paints the sections on a canvas whose painter is active on its device.
// pump runs pending window messages (the abort button) after each section.
class AnalysisReport {
public:
  explicit AnalysisReport(const AnalysisReportData &data) : d(data) {}
  void paint(ReportCanvas &c, const std::function<void()> &pump = {});

  // The sections, public for tests.
  void printHeading(ReportCanvas &c);
  void printSubjectData(ReportCanvas &c);
  void printMeasuredData(ReportCanvas &c);
  void printBodyEnergy(ReportCanvas &c);
  void printSingleMeridian(ReportCanvas &c);
  void printTreatment(ReportCanvas &c);
  void printDiet(ReportCanvas &c);
  void printExpert(ReportCanvas &c);

private:
  void printLines(ReportCanvas &c, const QStringList &lines, const QColor &colour);
  void printTextB(ReportCanvas &c, const QStringList &lines, bool trailingLine);
  QStringList wrap(const ReportCanvas &c, const QStringList &paragraphs, int width) const;
  QString ageText(double at) const;

  const AnalysisReportData &d;
};

// A whole print job: starts job (the progress box shows), paints every
// section with the canvas set up from the options, finishes the job and
// ends the painter unless the job was aborted. Returns false when the
// device could not be opened. pages (optional) receives the page count.
bool RunAnalysisReport(PrintJob &job, QPagedPaintDevice &device, const AnalysisReportData &data,
                       const std::function<void()> &pump, std::function<void()> abortHandler = {},
                       int *pages = nullptr);
