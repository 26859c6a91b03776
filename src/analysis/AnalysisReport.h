#pragma once
// The printed analysis report: heading, subject data, measured data, up to
// five charts, body energy analysis, single-meridian differentiation,
// treatment record, diet advice and expert programmes, in that fixed order,
// on any paged device (a printer or a PDF file) in printer pixels.
//
//   AnalysisReportData data = ...;             // what the window shows
//   QPdfWriter pdf(path);
//   RunAnalysisReport(ctx.printJob, pdf, data, ...);
#include "analysis/PrintOptions.h"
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
  PrintOptions options;
};

class AdviceSource;
struct AdviceLists;
class AnalysisSession;
class Context;

// The entries of the advice lists with the texts the report prints of them.
void FillReportAdvice(AnalysisReportData &data, const AdviceSource &advice, const AdviceLists &lists);
// What "打  印" prints of the analysis window's measurement: the session's
// shown measurement, analysis and advice, the context's subject, settings
// and tables, the options and notes as the window's controls hold them.
AnalysisReportData AnalysisReportDataOf(const Context &ctx, const AnalysisSession &session,
                                        const PrintOptions &options, const QString &notes);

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
