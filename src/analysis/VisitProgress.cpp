/*
 * Builds a subject's visit history from measurement records, analysing each visit. The history
 * then feeds a trend chart scene, hit-tests on that scene, a one-page print, and CSV or JSON
 * export. MakeSubjectProgress fixes the visit order, and every later function indexes p.visits in
 * that order, so options.selected and the index from ProgressVisitAt name the same visit.
 * MakeProgressLayout serves both drawing and hit-testing, so both see the same boxes. The time
 * axis spans only dated, analysed visits, while the grid and the exports include every visit.
 */
#include "analysis/VisitProgress.h"

#include "analysis/Analysis.h"
#include "analysis/IndexGrading.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/MeridianModel.h"
#include "base/PrintJob.h"
#include "records/RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

bool ProgressVisit::dated() const { return IsDateGiven(SoDate); }

int SubjectProgress::undatedCount() const {
  return int(std::count_if(visits.begin(), visits.end(), [](const ProgressVisit &v) { return !v.dated(); }));
}

int SubjectProgress::unfinishedCount() const {
  return int(std::count_if(visits.begin(), visits.end(), [](const ProgressVisit &v) { return !v.analysed; }));
}

QString ProgressCountText(const SubjectProgress &p) {
  // Undated and unfinished counts are appended only when non-zero.
  QString text = QStringLiteral("共 %1 次测量").arg(p.visits.size());
  if (const int undated = p.undatedCount())
    text += QStringLiteral("   %1 次没有日期,未画入图中").arg(undated);
  if (const int unfinished = p.unfinishedCount())
    text += QStringLiteral("   %1 次未完成,无法分析").arg(unfinished);
  return text;
}

SubjectProgress MakeSubjectProgress(const Subject &subject, const QList<MeasurementRecord> &records,
                                    const MeridianArray &factors) {
  SubjectProgress p;
  p.subject = subject;
  p.visits.reserve(records.size());
  for (const MeasurementRecord &m : records) {
    ProgressVisit v;
    v.MKEY = m.MKEY;
    v.SoDate = m.SoDate;
    v.HighPotential = m.SoVota;
    v.values = m.SO;
    // A visit counts as analysed only when all 24 readings are positive and ComputeAnalysis
    // returns Ok. With any zero or negative reading, ComputeAnalysis is not called at all.
    bool complete = true;
    for (int k = 1; k <= 24; ++k)
      complete = complete && v.values[std::size_t(k)] > 0;
    v.analysed = complete && ComputeAnalysis(v.values, subject.MaleSubject, subject.BirthDate, v.SoDate, factors,
                                             v.result) == AnalysisStatus::Ok;
    p.visits.append(v);
  }
  // Dated visits come first by ascending SoDate, then undated ones by MKEY; stable_sort keeps
  // record order for equal dates.
  std::stable_sort(p.visits.begin(), p.visits.end(), [](const ProgressVisit &a, const ProgressVisit &b) {
    if (a.dated() != b.dated())
      return a.dated();
    return a.dated() ? a.SoDate < b.SoDate : a.MKEY < b.MKEY;
  });
  return p;
}

bool LoadSubjectProgress(QSqlDatabase db, const QString &custNo, const MeridianArray &factors, SubjectProgress *out,
                         QString *error) {
  QString err;
  const std::optional<SubjectRecord> s = FindSubject(db, custNo, &err);
  // A missing subject with no error text gets a message naming custNo; a lookup error is passed
  // through unchanged. error must not be null.
  if (!s) {
    *error = err.isEmpty() ? QStringLiteral("编号为 \"%1\" 的受测者不存在").arg(custNo) : err;
    return false;
  }
  const QList<MeasurementRecord> records = MeasurementsOf(db, s->CustNo, &err);
  // An empty list with no error is accepted and gives a history with no visits.
  if (!err.isEmpty()) {
    *error = err;
    return false;
  }
  *out = MakeSubjectProgress(s->toSubject(), records, factors);
  return true;
}

// Bands differ by sex only for body energy and the upper/lower ratio. Any other index gets a
// default-constructed band, which drawSeries shades only if its high exceeds its low.
ValueBand IndexNormalBand(int index, bool MaleSubject) {
  switch (index) {
  case kIndexBodyEnergy:
    return MaleSubject ? ValueBand{30, 65} : ValueBand{28, 62};
  case kIndexUpperLower:
    return MaleSubject ? ValueBand{0.88, 1.2} : ValueBand{0.78, 1.1};
  case kIndexLeftRight:
    return {0.88, 1.15};
  case kIndexYinYang:
    return {0.82, 1.25};
  case kIndexHighLow:
    return {1.0, 1.5};
  default:
    return {};
  }
}

double ProgressTimeAxis::x(double day) const {
  // With one date or none (last <= first), every point sits at the middle of the axis.
  if (last <= first)
    return left + width / 2.0;
  return left + (day - first) / (last - first) * width;
}

QVector<double> ProgressTimeAxis::ticks(int maxTicks) const {
  QVector<double> out;
  const double span = last - first;
  if (span <= 0) {
    out << first;
    return out;
  }
  // Candidate steps in days: day, two days, week, fortnight, mean month (365.25/12), quarter, half
  // year, one, two, five and ten years. The first step giving at most maxTicks intervals wins.
  // Example: a span of 100 days with maxTicks 6 rejects 14 (7.1 intervals) and takes 30.4375
  // (3.3).
  const double steps[] = {1, 2, 7, 14, 30.4375, 91.3125, 182.625, 365.25, 730.5, 1826.25, 3652.5};
  double step = steps[std::size(steps) - 1];
  for (double s : steps)
    if (span / s <= maxTicks) {
      step = s;
      break;
    }
  // Ticks are multiples of the step in day numbers, not calendar month starts. The 1e-9 tolerance
  // keeps a tick that lands exactly on last.
  for (double t = std::ceil(first / step) * step; t <= last + 1e-9; t += step)
    out << t;
  return out;
}

ProgressTimeAxis MakeProgressTimeAxis(const SubjectProgress &p, int left, int width) {
  ProgressTimeAxis a;
  a.left = left;
  a.width = width;
  bool any = false;
  for (const ProgressVisit &v : p.visits) {
    if (!v.dated() || !v.analysed)
      continue;
    // With no dated, analysed visit, first and last keep their defaults and x() falls back to the
    // centre.
    a.first = any ? std::min(a.first, v.SoDate) : v.SoDate;
    a.last = any ? std::max(a.last, v.SoDate) : v.SoDate;
    any = true;
  }
  return a;
}

ProgressLayout MakeProgressLayout(QSize area, const ProgressSceneOptions &options) {
  const int W = area.width(), H = area.height();
  // Fixed pixel margins: 90 on the left for the value labels and series name, 20 on the right.
  const int left = 90, right = W - 20, top = options.withHeader ? 40 : 10;
  const int plotH = H - top - 10;
  ProgressLayout l;
  l.header = options.withHeader ? QRect(0, 0, W, top) : QRect();
  // Shares of the height: energy, ratios, E.C.I.; the grid has the rest.
  const double share[3] = {options.withGrid ? 0.2 : 0.3, options.withGrid ? 0.34 : 0.46,
                           options.withGrid ? 0.14 : 0.24};
  const int e = ChartRound(plotH * share[0]), r = ChartRound(plotH * share[1]), c = ChartRound(plotH * share[2]);
  // Each box loses 24 pixels at its foot, the gap that keeps its lowest value label and the next
  // box apart. Below E.C.I. that gap holds the date ticks, and the grid starts 14 pixels further
  // down for its column dates.
  l.energy = QRect(QPoint(left, top), QPoint(right, top + e - 24));
  l.ratios = QRect(QPoint(left, top + e), QPoint(right, top + e + r - 24));
  l.eci = QRect(QPoint(left, top + e + r), QPoint(right, top + e + r + c - 24));
  if (options.withGrid)
    l.grid = QRect(QPoint(left, top + e + r + c + 14), QPoint(right, H - 10));
  return l;
}

namespace {

// Indexed by the ratio index constants; only the entries the ratio loop reaches are filled.
const QColor kRatioColours[6] = {{}, {}, {0, 0, 200}, {0, 140, 0}, {180, 0, 160}, {200, 100, 0}};
const char *const kRatioNames[6] = {"", "", "上/下", "左/右", "阴/阳", "高/低"};

const QColor kChartMark{255, 225, 120, 150}; // the chosen visit

// Only dated, analysed visits have a place on the time axis.
bool drawn(const ProgressVisit &v) { return v.dated() && v.analysed; }

// The grid's columns: one a visit, across the grid's width.
double gridColumnWidth(const SubjectProgress &p, const QRect &grid) {
  // Columns cover every visit, undated and unanalysed ones included, unlike the time axis.
  return p.visits.isEmpty() ? 0 : double(grid.width()) / double(p.visits.size());
}

// One series over the time axis in a box, with its normal band shaded and its
// value scale from low to high.
void drawSeries(ChartScene &sc, const SubjectProgress &p, const ProgressTimeAxis &axis, const QRect &box,
                double low, double high, const ValueBand &band, const QColor &colour, const QString &label,
                const char *format, const std::function<double(const ProgressVisit &)> &value,
                const std::function<QColor(const ProgressVisit &)> &pointColour, int markX) {
  const auto y = [&](double v) {
    // Values are clamped to the scale, so outliers sit on the box edge; high must exceed low.
    const double t = (std::clamp(v, low, high) - low) / (high - low);
    return ChartRound(box.bottom() - t * box.height());
  };
  sc.rect(box.left(), box.top(), box.right(), box.bottom(), {kChartGrey, 1}, Qt::white);
  if (band.high > band.low) {
    QColor shade = colour;
    shade.setAlpha(40);
    sc.rect(box.left() + 1, y(band.high), box.right() - 1, y(band.low), {shade, 1, Qt::NoPen}, shade);
  }
  if (markX >= 0)
    sc.rect(markX - 5, box.top() + 1, markX + 5, box.bottom() - 1, {kChartMark, 1, Qt::NoPen}, kChartMark);
  for (double v : {low, (low + high) / 2, high}) {
    sc.line(box.left() - 4, y(v), box.left(), y(v), {Qt::black, 1});
    // The end labels stay inside the box's height so stacked boxes keep apart.
    const int top = v == high ? y(v) - 2 : v == low ? y(v) - 12 : y(v) - 7;
    sc.text(box.left() - 6, top, FormatNumber(format, v), Qt::black, -1);
  }
  sc.text(box.left() - 84, box.top() + box.height() / 2 - 7, label, colour);
  QPoint previous;
  bool havePrevious = false;
  for (const ProgressVisit &v : p.visits) {
    if (!v.dated() || !v.analysed)
      continue;
    // Points are joined in list order, which is date order because dated visits were sorted by
    // SoDate.
    const QPoint at(ChartRound(axis.x(v.SoDate)), y(value(v)));
    if (havePrevious)
      sc.line(previous.x(), previous.y(), at.x(), at.y(), {colour, 2});
    previous = at;
    havePrevious = true;
  }
  // Where the points crowd, small squares: as readable, and far cheaper to paint.
  const bool crowded = p.visits.size() * 8 > box.width();
  for (const ProgressVisit &v : p.visits) {
    if (!v.dated() || !v.analysed)
      continue;
    const QPoint at(ChartRound(axis.x(v.SoDate)), y(value(v)));
    const QColor fill = pointColour(v);
    if (crowded)
      sc.rect(at.x() - 2, at.y() - 2, at.x() + 2, at.y() + 2, {fill, 1, Qt::NoPen}, fill);
    else
      sc.ellipse(QRect(at - QPoint(3, 3), at + QPoint(3, 3)), {Qt::black, 1}, fill);
  }
}

} // namespace

ChartScene MakeProgressScene(const SubjectProgress &p, const MeridianModel &model, QSize area, bool withGrid) {
  ProgressSceneOptions options;
  options.withGrid = withGrid;
  return MakeProgressScene(p, model, area, options);
}

ChartScene MakeProgressScene(const SubjectProgress &p, const MeridianModel &model, QSize area,
                             const ProgressSceneOptions &options) {
  ChartScene sc;
  sc.title = QStringLiteral("历次趋势");
  const ProgressLayout l = MakeProgressLayout(area, options);
  const bool male = p.subject.MaleSubject;
  const ProgressTimeAxis axis = MakeProgressTimeAxis(p, l.energy.left() + 8, l.energy.width() - 16);
  const ProgressVisit *selected =
      options.selected >= 0 && options.selected < p.visits.size() ? &p.visits[options.selected] : nullptr;

  if (options.withHeader)
    sc.text(10, 10,
            QStringLiteral("历次趋势   编号: %1   姓名: %2   ").arg(p.subject.CustNo, p.subject.Name) +
                ProgressCountText(p),
            kChartNavy, 0, ChartFont{10, true});
  // The chosen visit: a band behind its points in every chart.
  const int markX = selected && drawn(*selected) ? ChartRound(axis.x(selected->SoDate)) : -1;

  // Body energy, graded by the colours of the grades.
  double top = 100;
  for (const ProgressVisit &v : p.visits)
    if (v.analysed)
      top = std::max(top, std::ceil(v.result.BodyEnergy / 20) * 20);
  drawSeries(sc, p, axis, l.energy, 0, top, IndexNormalBand(kIndexBodyEnergy, male), kChartGreen,
             QStringLiteral("身体能量"), "%3.0f", [](const ProgressVisit &v) { return v.result.BodyEnergy; },
             [&](const ProgressVisit &v) { return GradeColour(model, v.result.IndexGrade[kIndexBodyEnergy]); }, markX);

  // The four ratios, each in a strip of its own with its band.
  const int strip = l.ratios.height() / 4;
  for (int index = kIndexUpperLower; index <= kIndexHighLow; ++index) {
    const int t = l.ratios.top() + (index - kIndexUpperLower) * strip;
    const QRect box(QPoint(l.ratios.left(), t), QPoint(l.ratios.right(), t + strip - 10));
    // High/low uses the scale 1.0 to 3.0; the other ratios use 0.5 to 1.5.
    const double low = index == kIndexHighLow ? 1.0 : 0.5, high = index == kIndexHighLow ? 3.0 : 1.5;
    drawSeries(sc, p, axis, box, low, high, IndexNormalBand(index, male), kRatioColours[index],
               QString::fromUtf8(kRatioNames[index]), "%3.1f",
               [index](const ProgressVisit &v) { return IndexValue(v.result, index); },
               [&, index](const ProgressVisit &v) { return GradeColour(model, v.result.IndexGrade[std::size_t(index)]); },
               markX);
  }

  // The E.C.I. score (mean of the point balance scores), 1.0 to 10.0, good from 8.
  drawSeries(sc, p, axis, l.eci, 1, 10, ValueBand{8, 10}, kChartBlue, QStringLiteral("E.C.I."), "%3.1f",
             [](const ProgressVisit &v) { return v.result.MeridianBalance; },
             [&](const ProgressVisit &v) {
               const double s = v.result.MeridianBalance;
               // Point colours: 8 and above normal, 7 to below 8 mild, under 7 strong.
               return s >= 8 ? model.GradeColourNormal : s >= 7 ? model.GradeColourMild : model.GradeColourStrong;
             },
             markX);

  // Dates under the E.C.I. chart.
  for (double t : axis.ticks()) {
    const int x = ChartRound(axis.x(t));
    sc.line(x, l.eci.bottom(), x, l.eci.bottom() + 4, {Qt::black, 1});
    sc.text(x, l.eci.bottom() + 5, DateFromDayNumber(t).toString(QStringLiteral("yyyy-MM-dd")), Qt::black, -0.5);
  }

  // Without visits the grid would have no columns, so the scene ends here.
  if (!options.withGrid || p.visits.isEmpty())
    return sc;
  // The meridian grades by visit, in measuring order.
  const int rows = 12, n = int(p.visits.size());
  const double cw = gridColumnWidth(p, l.grid), rh = double(l.grid.height()) / rows;
  for (int i = 1; i <= rows; ++i) {
    // Row i shows meridian MeasuringOrder[i], so the rows follow measuring order, not table order.
    const int m = model.MeasuringOrder[std::size_t(i)];
    const int y1 = l.grid.top() + ChartRound(rh * (i - 1)), y2 = l.grid.top() + ChartRound(rh * i);
    sc.text(l.grid.left() - 6, (y1 + y2) / 2 - 7, model.MeridianTable[std::size_t(m)].Name, kChartGreen, -1);
    for (int c = 0; c < n; ++c) {
      const ProgressVisit &v = p.visits[c];
      const int x1 = l.grid.left() + ChartRound(cw * c), x2 = l.grid.left() + ChartRound(cw * (c + 1));
      // Unanalysed visits get a light grey cell and no grade digit.
      const int g = v.analysed ? v.result.MeridianGrade[std::size_t(m)] : 0;
      const QColor fill = v.analysed ? GradeColour(model, g) : QColor(220, 220, 220);
      // Cells get grey borders only when columns are at least 6 pixels wide. Grade digits need 16
      // by 12 pixels.
      sc.rect(x1, y1, x2, y2, cw >= 6 ? ChartPen{QColor(160, 160, 160), 1} : ChartPen{fill, 1, Qt::NoPen}, fill);
      if (v.analysed && cw >= 16 && rh >= 12)
        sc.text((x1 + x2) / 2.0, (y1 + y2) / 2 - 7, QString::number(g), Qt::black, -0.5);
    }
  }
  // Column dates need 64 pixels per column; undated visits get a placeholder text instead.
  if (cw >= 64)
    for (int c = 0; c < n; ++c)
      sc.text(l.grid.left() + cw * (c + 0.5), l.grid.top() - 14,
              p.visits[c].dated() ? DateFromDayNumber(p.visits[c].SoDate).toString(QStringLiteral("yyyy-MM-dd"))
                                  : QStringLiteral("无日期"),
              kChartNavy, -0.5);
  if (selected) {
    const int c = options.selected;
    // The chosen column gets a 2-pixel navy outline, even for a visit missing from the charts.
    sc.rect(l.grid.left() + ChartRound(cw * c), l.grid.top(), l.grid.left() + ChartRound(cw * (c + 1)),
            l.grid.bottom(), {kChartNavy, 2});
  }
  return sc;
}

int ProgressVisitAt(const SubjectProgress &p, QSize area, QPoint at, const ProgressSceneOptions &options) {
  const ProgressLayout l = MakeProgressLayout(area, options);
  if (options.withGrid && l.grid.contains(at)) {
    const double cw = gridColumnWidth(p, l.grid);
    // The column comes from the x offset over the column width. It is clamped to the last visit so
    // a click on the grid's right edge does not run past the list.
    return cw > 0 ? std::min(int((at.x() - l.grid.left()) / cw), int(p.visits.size()) - 1) : -1;
  }
  // Over the charts and their date ticks, within reach of a point.
  if (at.y() < l.energy.top() || at.y() > l.eci.bottom() + 20 || at.x() < l.energy.left() - 8 ||
      at.x() > l.energy.right() + 8)
    return -1;
  const ProgressTimeAxis axis = MakeProgressTimeAxis(p, l.energy.left() + 8, l.energy.width() - 16);
  int best = -1;
  // Picks the drawn visit nearest in x within 8 pixels, ignoring y. With <=, a later visit at the
  // same distance wins.
  double bestDistance = 8;
  for (int i = 0; i < p.visits.size(); ++i) {
    if (!drawn(p.visits[i]))
      continue;
    const double d = std::abs(axis.x(p.visits[i].SoDate) - at.x());
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void PaintProgressPage(QPainter &painter, const SubjectProgress &p, const MeridianModel &model, QSize area) {
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The application font at 8 points is the base font for the scene's texts.
  QFont font = QGuiApplication::font();
  font.setPointSizeF(8);
  painter.setFont(font);
  PaintChartScene(painter, MakeProgressScene(p, model, area));
}

QString ProgressReportTitle(const SubjectProgress &p) {
  return QStringLiteral("历次趋势 %1").arg(p.subject.CustNo);
}

bool RunProgressReport(PrintJob &job, QPagedPaintDevice &device, const SubjectProgress &p, const MeridianModel &model,
                       const std::function<void()> &pump, std::function<void()> abortHandler) {
  QPainter painter;
  // Returns false only when the painter cannot begin on the device; an aborted job still returns
  // true.
  if (!painter.begin(&device))
    return false;
  job.start(ProgressReportTitle(p), std::move(abortHandler));
  // pump runs after the job starts and again after painting, so the caller can process events and
  // an abort can arrive.
  if (pump)
    pump();
  if (!job.isAborted()) {
    PaintProgressPage(painter, p, model, QSize(device.width(), device.height()));
    if (pump)
      pump();
  }
  const bool aborted = job.isAborted();
  job.finish();
  if (!aborted)
    painter.end();
  return true;
}

namespace {

// JSON keys of indices 1 to 5; entry 0 is not used.
const char *const kIndexKeys[6] = {"", "BodyEnergy", "UpperLower", "LeftRight", "YinYang", "HighLow"};

QString dateText(double day) {
  // An undated visit gives an empty string.
  return IsDateGiven(day) ? FromDayNumber(day).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }

QString csvField(const QString &s) {
  // Fields holding a comma, a quote or a newline are wrapped in quotes with inner quotes doubled:
  // a"b becomes "a""b".
  if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n'))
    return s;
  QString q = s;
  q.replace(u'"', QLatin1String("\"\""));
  return u'"' + q + u'"';
}

} // namespace

// Writes one row per visit in list order, with CRLF line ends. Only the subject's number and name
// pass through csvField. Analysis columns are left empty for unanalysed visits, so every row has
// the same column count.
QByteArray ProgressCsv(const SubjectProgress &p, const MeridianModel &model) {
  QStringList header{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("MKEY"), QStringLiteral("日期"),
                     QStringLiteral("测量方式")};
  for (int k = 1; k <= 24; ++k)
    header << QStringLiteral("So%1").arg(k);
  header << QStringLiteral("身体能量") << QStringLiteral("上下比") << QStringLiteral("左右比") << QStringLiteral("阴阳比")
         << QStringLiteral("高低比");
  header << QStringLiteral("身体能量等级") << QStringLiteral("上下比等级") << QStringLiteral("左右比等级")
         << QStringLiteral("阴阳比等级") << QStringLiteral("高低比等级");
  header << QStringLiteral("整体平衡指标") << QStringLiteral("经络平衡指标");
  for (int m = 1; m <= 12; ++m)
    header << model.MeridianTable[std::size_t(m)].Code;
  QString out = header.join(u',') + QStringLiteral("\r\n");
  for (const ProgressVisit &v : p.visits) {
    QStringList row{csvField(p.subject.CustNo), csvField(p.subject.Name), QString::number(v.MKEY), dateText(v.SoDate),
                    v.HighPotential ? QStringLiteral("高电位") : QStringLiteral("标准电位")};
    for (int k = 1; k <= 24; ++k)
      row << number(v.values[std::size_t(k)], 1);
    for (int i = 1; i <= 5; ++i)
      row << (v.analysed ? number(IndexValue(v.result, i), i == 1 ? 1 : 2) : QString());
    for (int i = 1; i <= 5; ++i)
      row << (v.analysed ? QString::number(v.result.IndexGrade[std::size_t(i)]) : QString());
    row << (v.analysed ? number(v.result.OverallBalance, 1) : QString())
        << (v.analysed ? number(v.result.MeridianBalance, 2) : QString());
    for (int m = 1; m <= 12; ++m)
      row << (v.analysed ? QString::number(v.result.MeridianGrade[std::size_t(m)]) : QString());
    out += row.join(u',') + QStringLiteral("\r\n");
  }
  // The output is prefixed with the UTF-8 byte order mark.
  return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray ProgressJson(const SubjectProgress &p, const MeridianModel &model) {
  QJsonArray visits;
  for (const ProgressVisit &v : p.visits) {
    QJsonObject o;
    o.insert(QStringLiteral("MKEY"), double(v.MKEY));
    // Undated visits get a JSON null date rather than an empty string.
    o.insert(QStringLiteral("date"), v.dated() ? QJsonValue(dateText(v.SoDate)) : QJsonValue());
    o.insert(QStringLiteral("mode"), v.HighPotential ? QStringLiteral("high") : QStringLiteral("standard"));
    QJsonArray values;
    for (int k = 1; k <= 24; ++k)
      values.append(v.values[std::size_t(k)]);
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("analysed"), v.analysed);
    // The index values, grades and balances appear only for analysed visits; readers must check
    // analysed first.
    if (v.analysed) {
      for (int i = 1; i <= 5; ++i)
        o.insert(QString::fromLatin1(kIndexKeys[i]), IndexValue(v.result, i));
      QJsonArray grades, meridians;
      for (int i = 1; i <= 5; ++i)
        grades.append(v.result.IndexGrade[std::size_t(i)]);
      o.insert(QStringLiteral("IndexGrade"), grades);
      QJsonObject byCode;
      for (int m = 1; m <= 12; ++m)
        byCode.insert(model.MeridianTable[std::size_t(m)].Code, v.result.MeridianGrade[std::size_t(m)]);
      o.insert(QStringLiteral("MeridianGrade"), byCode);
      o.insert(QStringLiteral("OverallBalance"), v.result.OverallBalance);
      o.insert(QStringLiteral("MeridianBalance"), v.result.MeridianBalance);
    }
    visits.append(o);
  }
  QJsonObject root;
  root.insert(QStringLiteral("CustNo"), p.subject.CustNo);
  root.insert(QStringLiteral("Name"), p.subject.Name);
  root.insert(QStringLiteral("Sex"), p.subject.MaleSubject ? QStringLiteral("M") : QStringLiteral("F"));
  // The birth date is an ISO date, or null when none is given.
  root.insert(QStringLiteral("BirthDate"),
              IsDateGiven(p.subject.BirthDate) ? QJsonValue(DateFromDayNumber(p.subject.BirthDate).toString(Qt::ISODate))
                                               : QJsonValue());
  // Only the undated count is written; an unfinished visit shows as analysed false.
  root.insert(QStringLiteral("undated"), p.undatedCount());
  root.insert(QStringLiteral("visits"), visits);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
