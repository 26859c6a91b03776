#pragma once
// A subject's measurements over time: every stored visit analysed as the
// analysis window would, the progress charts (body energy, the four ratios,
// the E.C.I. score, on a time axis spaced by real time) and a grid of the
// meridian grades by visit, and the same as CSV and JSON for other programs.
#include "analysis/ChartScene.h"
#include "base/AnalysisResult.h"
#include "base/Measurement.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSqlDatabase>
#include <QVector>
#include <functional>

class PrintJob;
class QPagedPaintDevice;
class QPainter;
struct MeasurementRecord;

struct ProgressVisit {
  qint64 MKEY = 0;
  double SoDate = 0; // day number; not given when IsDateGiven() is false
  bool HighPotential = false;
  SlotArray values{};
  bool analysed = false; // complete, so `result` holds its analysis
  AnalysisResult result;
  bool dated() const;
};

struct SubjectProgress {
  Subject subject;
  QVector<ProgressVisit> visits; // dated visits oldest first, then those without a date
  int undatedCount() const;
  int unfinishedCount() const; // visits that cannot be analysed
};

// "共 N 次测量", with how many visits have no date (not drawn) and how many
// cannot be analysed.
QString ProgressCountText(const SubjectProgress &p);

// Analyses each record with the subject's sex and birth date.
SubjectProgress MakeSubjectProgress(const Subject &subject, const QList<MeasurementRecord> &records,
                                    const MeridianArray &factors);
// The subject numbered custNo and all its measurements; false with a message
// when the subject does not exist or the database fails.
bool LoadSubjectProgress(QSqlDatabase db, const QString &custNo, const MeridianArray &factors, SubjectProgress *out,
                         QString *error);

// The normal band [low, high) of an index (1..5 as AnalysisIndex) for the sex:
// the values of grade 0 (the high/low ratio's band includes its upper end).
struct ValueBand {
  double low = 0, high = 0;
};
ValueBand IndexNormalBand(int index, bool MaleSubject);

// Dated visits placed by real time between left and left + width; one date
// alone stands in the middle.
struct ProgressTimeAxis {
  double first = 0, last = 0;
  int left = 0, width = 0;
  double x(double day) const;
  // Tick dates (day numbers) at a step of whole days, weeks, months or years.
  QVector<double> ticks(int maxTicks = 8) const;
};
ProgressTimeAxis MakeProgressTimeAxis(const SubjectProgress &p, int left, int width);

struct ProgressSceneOptions {
  bool withHeader = true; // the subject and the counts above the charts
  bool withGrid = true;   // the meridian grades by visit under them
  int selected = -1;      // a visit (index into visits) marked across the charts and the grid
};

// Where the parts of the progress page lie in an area; without the header
// the charts start at the top, without the grid they fill the height.
struct ProgressLayout {
  QRect header, energy, ratios, eci, grid;
};
ProgressLayout MakeProgressLayout(QSize area, const ProgressSceneOptions &options = {});

// The whole page: charts and grade grid.
ChartScene MakeProgressScene(const SubjectProgress &p, const MeridianModel &model, QSize area,
                             const ProgressSceneOptions &options);
ChartScene MakeProgressScene(const SubjectProgress &p, const MeridianModel &model, QSize area, bool withGrid = true);
// The visit at a point of the page: the drawn visit nearest in x within a few
// pixels over the charts, or the visit of a grid column; -1 elsewhere.
int ProgressVisitAt(const SubjectProgress &p, QSize area, QPoint at, const ProgressSceneOptions &options);

// The page painted on any painter; the painter's font is the base face.
void PaintProgressPage(QPainter &painter, const SubjectProgress &p, const MeridianModel &model, QSize area);
// The page printed as one report on a device set to 96 dots per inch (the
// page then has the pixel size of a screen and the fonts their size there):
// the print job shows its progress box, pump runs between the steps and an
// abort leaves the job unfinished. False when the device could not be opened.
bool RunProgressReport(PrintJob &job, QPagedPaintDevice &device, const SubjectProgress &p, const MeridianModel &model,
                       const std::function<void()> &pump, std::function<void()> abortHandler);
// The title of the printed page and its PDF.
QString ProgressReportTitle(const SubjectProgress &p);

// One header row and a row per visit, UTF-8 with a byte order mark.
QByteArray ProgressCsv(const SubjectProgress &p, const MeridianModel &model);
QByteArray ProgressJson(const SubjectProgress &p, const MeridianModel &model);
