/*
 * Builds a printable snapshot of one analysis and paints it as a paged report.
 * AnalysisReportDataOf copies the result, shown values, subject, settings and today's date from
 * the context and session, and FillReportAdvice adds the advice lists with their topic texts, so
 * painting reads only AnalysisReportData. RunAnalysisReport opens a painter on the device, starts
 * the print job and has AnalysisReport::paint run the enabled sections in a fixed order on one
 * ReportCanvas. The sections share the canvas's vertical position c.y, font and colours; each sets
 * what it needs and leaves c.y below what it drew.
 */
#include "analysis/AnalysisReport.h"

#include "analysis/Advice.h"
#include "analysis/AnalysisSession.h"
#include "analysis/IndexGrading.h"
#include "analysis/PrintedCharts.h"
#include "base/Branding.h"
#include "base/Clock.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/PrintJob.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 128, 0), kMaroon(128, 0, 0);
const QColor kEciValue(233, 122, 22);

// Widths of the window's hidden text boxes that break the long texts.
constexpr int kAdviceWidth = 700, kProgrammeWidth = 600, kNotesWidth = 600;
// The notes box keeps its own 8-point face whatever the report size.
constexpr int kNotesPoints = 8;

// Normalises CRLF and lone CR to LF, drops one final break and splits on LF. "a\r\n\r\nb\n" gives
// ["a", "", "b"]; "" or a lone "\n" gives an empty list.
QStringList paragraphsOf(const QString &text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.endsWith(QLatin1Char('\n')))
    t.chop(1); // a text box shows no line after a final line break
  return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// A text box's lines: Lines.Add of each part (an empty part is an empty line).
void add(QStringList &lines, const QString &text) {
  // An empty or break-only text still adds one empty line, so every part takes up at least a line.
  const QStringList p = paragraphsOf(text);
  if (p.isEmpty())
    lines << QString();
  else
    lines << p;
}

} // namespace

// The four collections are cleared first, so calling this again on the same data replaces the
// advice rather than appending to it.
void FillReportAdvice(AnalysisReportData &d, const AdviceSource &advice, const AdviceLists &lists) {
  d.singleMeridian.clear();
  d.diet.clear();
  d.topics.clear();
  d.expert.clear();
  auto take = [&](QList<ReportListEntry> &list, const AdviceEntry &e) {
    list.append(ReportListEntry{e.key, e.text});
    // A key shared by both lists loads its nine topic texts only once; the entry itself is still
    // listed in each.
    if (d.topics.contains(e.key))
      return;
    const ReferenceTopic *t = advice.topic(e.key);
    if (!t)
      return; // a topic without its record prints no texts
    ReportTopic r;
    const std::pair<QString *, const char *> fields[] = {
        {&r.DtMA1, "DtMA1"}, {&r.DtMA2, "DtMA2"}, {&r.DtMA3, "DtMA3"},
        {&r.DtMH1, "DtMH1"}, {&r.DtML1, "DtML1"}, {&r.DtMH4, "DtMH4"},
        {&r.DtML4, "DtML4"}, {&r.DtMH5, "DtMH5"}, {&r.DtML5, "DtML5"}};
    for (const auto &[text, name] : fields)
      *text = TopicText(*t, QLatin1String(name));
    d.topics.insert(e.key, r);
  };
  for (const AdviceEntry &e : lists.SingleMeridianList)
    take(d.singleMeridian, e);
  for (const AdviceEntry &e : lists.DietList)
    take(d.diet, e);
  for (const ProgrammeEntry &e : lists.ExpertProgrammes) {
    const ProgrammeRecord *p = advice.expertProgramme(e.MKEY);
    // When the programme record is missing, the list's own name is kept and the description stays
    // empty.
    d.expert.append(ReportProgramme{p ? p->ProName : e.ProName, p ? ProgrammeDescription(*p) : QString()});
  }
}

AnalysisReportData AnalysisReportDataOf(const Context &ctx, const AnalysisSession &session,
                                        const PrintOptions &options, const QString &notes) {
  AnalysisReportData d;
  d.result = session.result();
  d.model = ctx.model;
  d.values = session.shownValues();
  d.date = session.shownDate();
  d.HighPotential = session.shownHighPotential();
  d.subject = ctx.CurrentSubject;
  d.notes = notes.isEmpty() ? QStringList() : paragraphsOf(notes);
  d.userName2 = ctx.settings.UserName2;
  d.userData1 = ctx.settings.UserData1;
  d.userData2 = ctx.settings.UserData2;
  d.today = ctx.clock().now().date();
  d.options = options;
  FillReportAdvice(d, session.advice(), session.lists());
  return d;
}

// Used as the print job's name; surrounding blanks of the customer number are trimmed.
QString AnalysisReportTitle(const Subject &subject) {
  return QStringLiteral("SOVA Analysis Report_") + subject.CustNo.trimmed();
}

QString DefaultReportTitle() {
  return QStringLiteral("S.O.V.A. ") + Branding::Suffix() + QStringLiteral(" 报表");
}

QStringList WrapReportText(const QString &text, const QFont &font, int screenWidth) {
  // A 96-dpi image stands for the screen the text boxes measure on.
  static const QImage screen = [] {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
  }();
  QStringList out;
  for (const QString &para : paragraphsOf(text)) {
    if (para.isEmpty()) {
      out << QString();
      continue;
    }
    QTextLayout layout(para, font, &screen);
    QTextOption option;
    // Breaks at spaces where possible and inside a word only when the word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
      QTextLine line = layout.createLine();
      if (!line.isValid())
        break;
      // The width must be set before textStart and textLength are read, because it decides where
      // this line ends.
      line.setLineWidth(screenWidth);
      QString s = para.mid(line.textStart(), line.textLength());
      // Spaces a break leaves at the end of a line are dropped, so right-aligned or measured
      // output gains no trailing blanks.
      while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
      out << s;
    }
    layout.endLayout();
  }
  return out;
}

int ReportWrapWidth(int screenWidth, const PrintArea &area) {
  // The screen widths were made for Letter paper; on a narrower printable
  // area the lines would run off the page, so they break before its right
  // margin (10 mm) instead.
  const double room = (area.PW() - area.mm(20) - area.mm(10)) * 96.0 / area.dpi;
  return std::min(screenWidth, int(room));
}

QStringList AnalysisReport::wrap(const ReportCanvas &c, const QStringList &paragraphs, int width) const {
  const QFont font = ReportCanvas::reportFont(c.size());
  const int w = ReportWrapWidth(width, c.area());
  QStringList out;
  for (const QString &p : paragraphs)
    out << (p.isEmpty() ? QStringList{QString()} : WrapReportText(p, font, w));
  return out;
}

QString AnalysisReport::ageText(double at) const {
  // A date not given (the birth date, or the measurement's) gives no age.
  if (d.subject.BirthDate <= 0 || !IsDateGiven(at))
    return QStringLiteral("N.A.");
  // Uses 365-day years with one decimal: 7300 days between birth and measurement prints "20.0".
  return FormatNumber("%3.1f", (at - d.subject.BirthDate) / 365.0);
}

void AnalysisReport::paint(ReportCanvas &c, const std::function<void()> &pump) {
  const PrintOptions &o = d.options;
  c.setSize(o.smallType ? 8 : 10);
  c.setColour(o.colour);
  c.setReportFont(c.size());
  // With the margin for the first page only, no page margin is set here; printHeading adds the
  // margin to c.y on the first page instead.
  c.setPageMargin(o.headerMargin && !o.marginFirstPageOnly ? o.marginMm : 0);
  c.computeLineHeight();

  struct Section {
    bool on;
    std::function<void()> print;
  };
  const Section sections[] = {
      {true, [&] { printHeading(c); }},
      {o.subjectData, [&] { printSubjectData(c); }},
      {o.measuredData, [&] { printMeasuredData(c); }},
      {o.barChart, [&] { PrintBarChart(c, d.result, d.model); }},
      {o.slopeChart, [&] { PrintSlopeChart(c, d.result, d.model); }},
      {o.compositionChart, [&] { PrintCompositionChart(c, d.result, d.model); }},
      {o.balanceChart, [&] { PrintBalanceChart(c, d.result, d.model, d.subject.MaleSubject); }},
      {o.fiveElementChart, [&] { PrintFiveElementChart(c, d.result, d.model); }},
      {o.bodyEnergy, [&] { printBodyEnergy(c); }},
      {o.singleMeridian, [&] { printSingleMeridian(c); }},
      {o.treatmentRecord, [&] { printTreatment(c); }},
      {o.diet, [&] { printDiet(c); }},
      {o.expertProgrammes, [&] { printExpert(c); }},
  };
  for (const Section &s : sections) {
    // After an abort no later section starts; the heading runs first, so other sections start
    // below it.
    if (!s.on || c.aborted())
      continue;
    s.print();
    if (pump)
      pump();
  }
}

void AnalysisReport::printHeading(ReportCanvas &c) {
  if (c.aborted())
    return;
  const PrintOptions &o = d.options;
  QPainter &p = c.painter();
  p.setBrush(Qt::NoBrush);
  c.setReportFont(c.size());
  c.setTextColour(Qt::black);
  // Date and page number sit at a fixed top position, independent of c.y.
  c.textRight(c.PW() - 30, 40,
              QLocale().toString(d.today, QLocale::ShortFormat) + QStringLiteral(" Printed.  第") +
                  FormatNumber("%4d", c.page()) + QStringLiteral(" 页"));
  if (o.headerMargin)
    c.y += c.mm(o.marginMm);
  if (o.heading) {
    const QString name2 = d.userName2.trimmed();
    c.setReportFont(c.size() + 4);
    // Emptiness is tested on the trimmed name, but the name is printed as stored.
    c.textCentred(c.PW() / 2, c.y, name2.isEmpty() ? DefaultReportTitle() : d.userName2);
    c.y += c.mm(4) + c.LH;
    c.setReportFont(c.size() + 2);
    c.setTextColour(kBlue);
    c.textCentred(c.PW() / 2, c.y, d.userData1);
    c.y += c.LH;
    c.textCentred(c.PW() / 2, c.y, d.userData2);
    c.y += c.LH;
  }
  c.setReportFont(c.size());
  c.setTextColour(Qt::black);
  QString when = QStringLiteral("测量日期: ");
  if (IsDateGiven(d.date))
    when += ShortDateText(d.date) + QStringLiteral(" : ") + LongTimeText(d.date);
  c.textRight(c.PW() - c.mm(10), c.y, when);
  c.setTextColour(kRed);
  c.text(c.mm(20), c.y, Branding::Product() + QStringLiteral(" Version: 6"));
  c.y += c.LH;
  p.setPen(QPen(c.PrintColour(Qt::black), c.mm(1) / 5, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(c.mm(10), c.y, c.PW() - c.mm(2), c.y);
  // Adds one unit when the line height is odd, on top of the 3 mm gap.
  c.y += c.mm(3) + c.LH % 2;
}

void AnalysisReport::printSubjectData(ReportCanvas &c) {
  const Subject &s = d.subject;
  c.painter().setBrush(Qt::NoBrush);
  c.setReportFont(c.size());
  c.setTextColour(Qt::black);
  auto sex = [&](int x) {
    c.text(x, c.y, QStringLiteral("性别:"));
    c.setTextColour(s.MaleSubject ? kGreen : kRed);
    c.text(x + c.textWidth(QStringLiteral("性别: ")), c.y,
           s.MaleSubject ? QStringLiteral("男 性") : QStringLiteral("女 性"));
    c.setTextColour(Qt::black);
  };
  const QString ageAtMeasurement = QStringLiteral("受测时年龄:  ") + ageText(d.date);
  if (d.options.completeSubject) {
    c.text(c.mm(20), c.y, QStringLiteral("编号:  ") + s.CustNo);
    c.text(c.mm(70), c.y, QStringLiteral("姓名:  ") + s.Name);
    sex(c.mm(115));
    QString birth = QStringLiteral("生日:  ");
    // This age is measured up to today, unlike the age at measurement printed below.
    if (s.BirthDate > 0)
      birth += ShortDateText(s.BirthDate) + QStringLiteral(" (") +
               FormatNumber("%3.1f", (ToDayNumber(d.today) - s.BirthDate) / 365.0) + QStringLiteral(")");
    else
      birth += QStringLiteral("N.A.");
    c.text(c.mm(160), c.y, birth);
    c.y += c.LH;
    c.text(c.mm(20), c.y, QStringLiteral("地址:  ") + s.Addr);
    c.text(c.mm(115), c.y, QStringLiteral("电话:  ") + s.Tel);
    c.text(c.mm(160), c.y, ageAtMeasurement);
  } else {
    c.text(c.mm(20), c.y, QStringLiteral("编号:  ") + s.CustNo);
    sex(c.mm(70));
    c.text(c.mm(115), c.y, ageAtMeasurement);
  }
  c.y += c.mm(3) + c.LH;
}

void AnalysisReport::printMeasuredData(ReportCanvas &c) {
  QPainter &p = c.painter();
  const bool cmp = d.options.compensated;
  const int LH = c.LH;
  p.setBrush(Qt::NoBrush);
  c.setReportFont(c.size());
  c.setTextColour(Qt::black);
  c.text(c.mm(20), c.y, QStringLiteral("测量方式:"));
  const int after = c.mm(20) + c.textWidth(QStringLiteral("测量方式: "));
  if (d.HighPotential) {
    c.setTextColour(kRed);
    c.text(after, c.y, QStringLiteral("高电位量测值 (扩大测量法)"));
  } else {
    c.setTextColour(kGreen);
    c.text(after, c.y, QStringLiteral("标准电位测值 (一般测量法)"));
  }
  c.setTextColour(Qt::black);
  c.text(c.mm(173), c.y, QStringLiteral("单位: uA"));
  c.y += LH;

  const int y = c.y;
  const QColor black = c.PrintColour(Qt::black);
  p.setPen(QPen(black, c.mm(0.3)));
  // The frame covers only the header band of meridian names, from 1 mm below y down to 1.6 line
  // heights.
  p.drawRect(QRect(QPoint(c.mm(28), y + c.mm(1)), QPoint(c.mm(188), y + int(std::nearbyint(1.6 * LH)))));
  const int cw = c.mm(160) / 12;
  auto colX = [&](int i) { return c.mm(28) + cw * (i - 1); };
  auto centred = [&](int i, int ty, const QString &s) {
    c.text(colX(i) + std::max(0, (cw - c.textWidth(s)) / 2), ty, s);
  };
  for (int i = 1; i <= 12; ++i) {
    // The line before column 7 is drawn thicker, separating the first six columns from the last
    // six.
    p.setPen(QPen(black, i == 7 ? c.mm(0.4) : c.mm(0.2)));
    p.drawLine(colX(i), y + c.mm(1), colX(i), y + int(std::nearbyint(1.6 * LH)));
    c.setTextColour(kBlue);
    centred(i, y + LH / 2, d.model.MeridianTable[d.model.MeasuringOrder[i]].Name);
  }
  c.setTextColour(kGreen);
  c.text(c.mm(20), int(std::nearbyint(y + (cmp ? 2.5 : 2) * LH)), QStringLiteral("左侧"));
  c.text(c.mm(20), int(std::nearbyint(y + (cmp ? 5.5 : 4) * LH)), QStringLiteral("右侧"));
  p.setPen(QPen(black, 1));
  const int sep = int(std::nearbyint(y + (cmp ? 4.5 : 3.5) * LH));
  p.drawLine(c.mm(28), sep, c.mm(188), sep);

  // The rows without compensation are: names at half a line, left values at 2, separator at 3.5
  // and right values at 4. With compensation, bracketed corrected values add rows at 3 and 6,
  // pushing the separator to 4.5 and the right values to 5.
  const int rightRow = y + (cmp ? 5 : 4) * LH;
  for (int i = 1; i <= 12; ++i) {
    const SlotPair pair = d.model.OrderPairs[i];
    c.setTextColour(Qt::black);
    centred(i, y + 2 * LH, FormatNumber("%5.1f", d.values[pair.left]).trimmed());
    centred(i, rightRow, FormatNumber("%5.1f", d.values[pair.right]).trimmed());
    if (cmp) {
      c.setTextColour(kMaroon);
      auto bracketed = [](double v) {
        return QStringLiteral("[") + FormatNumber("%5.1f", v).trimmed() + QStringLiteral("]");
      };
      centred(i, y + 3 * LH, bracketed(d.result.CorrectedValue[pair.left]));
      centred(i, y + 6 * LH, bracketed(d.result.CorrectedValue[pair.right]));
    }
  }
  const int tagX = c.mm(28) + 12 * cw;
  c.setTextColour(kGreen);
  c.text(tagX, y + 2 * LH, QStringLiteral("org."));
  c.text(tagX, rightRow, QStringLiteral("org."));
  if (cmp) {
    c.setTextColour(kRed);
    c.text(tagX, y + 3 * LH, QStringLiteral("cmp."));
    c.text(tagX, y + 6 * LH, QStringLiteral("cmp."));
  }
  c.setTextColour(Qt::black);
  // c.y moves below the last row printed: 4 line heights, or 6 with compensated values.
  c.y = y + c.mm(3) + (cmp ? 6 : 4) * LH;
}

void AnalysisReport::printBodyEnergy(ReportCanvas &c) {
  const AnalysisResult &r = d.result;
  QPainter &p = c.painter();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c.PrintColour(Qt::black)));
  c.setTextColour(Qt::black);
  c.NewReportLine();
  c.setReportFont(c.size());
  c.textRight(c.mm(40), c.y, QStringLiteral("能量组成(E.C.I.):"));
  c.setFont(ReportCanvas::serifFont(c.size() + 2, true));
  c.setTextColour(kEciValue);
  c.text(c.mm(79), c.y, FormatNumber("%5.1f", r.OverallBalance));
  c.setReportFont(c.size());
  c.NewReportLine();
  const bool male = d.subject.MaleSubject;
  // Body energy has no means text, since its value is not a ratio of two means.
  for (int index = kIndexBodyEnergy; index <= kIndexHighLow; ++index) {
    c.setTextColour(Qt::black);
    c.textRight(c.mm(40), c.y, IndexCaption(index));
    c.setTextColour(kBlue);
    if (index != kIndexBodyEnergy)
      c.text(c.mm(42), c.y, IndexMeansText(r, index));
    c.text(c.mm(89), c.y, NormalRangeLabel(index, male));
    // A ratio whose divisor is 0 (a custom factor of 0) has no value.
    const double divisor = index == kIndexUpperLower  ? r.LowerMean
                           : index == kIndexLeftRight ? r.RightMean
                           : index == kIndexYinYang   ? r.YangMean
                           : index == kIndexHighLow   ? r.MinGroupMean
                                                      : 1;
    const int grade = r.IndexGrade[index];
    c.setTextColour(IndexBarColour(index, grade));
    c.text(c.mm(79), c.y, divisor != 0 ? FormatIndexValue(r, index) : QStringLiteral("无法计算"));
    c.setTextColour(Qt::black);
    c.text(c.mm(109), c.y, r.IndexText[index]);
    c.NewReportLine();
  }
}

void AnalysisReport::printLines(ReportCanvas &c, const QStringList &lines, const QColor &colour) {
  c.setTextColour(colour);
  for (const QString &line : lines)
    c.PrintReportLine(line);
}

void AnalysisReport::printTextB(ReportCanvas &c, const QStringList &lines, bool trailingLine) {
  c.setTextColour(kRed);
  c.PrintReportLine(lines.value(0));
  c.NewReportLine();
  printLines(c, lines.mid(1), Qt::black);
  if (trailingLine)
    c.NewReportLine();
}

void AnalysisReport::printSingleMeridian(ReportCanvas &c) {
  const AnalysisResult &r = d.result;
  const bool detailed = d.options.detailed;
  c.setReportFont(c.size());
  c.NewReportLine();
  c.setTextColour(kBlue);
  c.PrintReportLine(QStringLiteral("经络能量辨证  **本资料仅供学术研究参考**"));
  c.NewReportLine();
  int n = 0;
  for (const ReportListEntry &entry : d.singleMeridian) {
    const ReportTopic topic = d.topics.value(entry.key);
    c.setTextColour(kBlue);
    c.PrintReportLine(QStringLiteral("[ ") + QString::number(++n) + QStringLiteral(" ]") + entry.text);
    c.NewReportLine();
    QStringList a, b;
    // Keys 13..17 are the five indices, graded by IndexGrade[key - 12], so key 13 reads index 1;
    // keys 1..12 are meridians graded by their left and right points.
    const bool index = entry.key >= 13 && entry.key <= 17;
    if (index) {
      const int g = r.IndexGrade[entry.key - 12];
      if (detailed)
        add(a, topic.DtMA1);
      add(b, g == 0 ? topic.DtMA2 : g > 0 ? topic.DtMH1 : topic.DtML1);
      // Only a grade of -3 for index 1 appends the extra low-energy advice after a blank line.
      if (entry.key == 13 && g == -3) {
        a << QString();
        add(a, LowBodyEnergyAdvice());
      }
    } else if (entry.key >= 1 && entry.key <= 12) {
      if (detailed) {
        add(a, topic.DtMA2);
        a << QString();
        add(a, topic.DtMA1);
        a << QString();
      }
      const int gl = r.PointGrade[SlotOf(Side::Left, entry.key)];
      const int gr = r.PointGrade[SlotOf(Side::Right, entry.key)];
      const bool excess = gl > 0 && gr > 0, deficient = gl < 0 && gr < 0;
      // Excess or deficiency text prints only when both sides agree; one side above and one below
      // prints nothing in b.
      if (excess || deficient) {
        add(b, excess ? topic.DtMH1 : topic.DtML1);
        if (d.options.ryodoraku) {
          b << QString();
          add(b, excess ? topic.DtMH5 : topic.DtML5);
        }
      }
    }
    // After an abort the entry headers still go through the canvas calls, but no texts are wrapped
    // or printed.
    if (c.aborted())
      continue;
    const QStringList linesA = wrap(c, a, kAdviceWidth);
    printLines(c, linesA, Qt::black);
    if (!linesA.isEmpty())
      c.NewReportLine();
    // A trailing blank line follows meridian entries, and index entries only in detailed mode.
    printTextB(c, wrap(c, b, kAdviceWidth), !index || detailed);
  }
}

void AnalysisReport::printTreatment(ReportCanvas &c) {
  c.setReportFont(c.size());
  c.NewReportLine();
  c.setTextColour(kBlue);
  c.PrintReportLine(QStringLiteral("症状描述与处置"));
  c.NewReportLine();
  if (c.aborted())
    return;
  // The notes box breaks its lines in its own face; they print in the report's.
  const QFont notesFont = ReportCanvas::reportFont(kNotesPoints);
  QStringList lines;
  for (const QString &note : d.notes)
    lines << (note.isEmpty() ? QStringList{QString()}
                             : WrapReportText(note, notesFont, ReportWrapWidth(kNotesWidth, c.area())));
  printLines(c, lines, Qt::black);
  if (!lines.isEmpty())
    c.NewReportLine();
}

void AnalysisReport::printDiet(ReportCanvas &c) {
  const AnalysisResult &r = d.result;
  c.setReportFont(c.size());
  c.NewReportLine();
  c.setTextColour(kBlue);
  c.PrintReportLine(QStringLiteral("养生食疗建议"));
  c.NewReportLine();
  int n = 0;
  for (const ReportListEntry &entry : d.diet) {
    const ReportTopic topic = d.topics.value(entry.key);
    c.setTextColour(kBlue);
    c.PrintReportLine(QStringLiteral("[ ") + QString::number(++n) + QStringLiteral(" ]") + entry.text);
    c.NewReportLine();
    QStringList a, b;
    add(a, topic.DtMA3);
    // Only detailed reports add the diet excess or deficiency text, and only for meridians whose
    // two sides agree.
    if (d.options.detailed && entry.key >= 1 && entry.key <= 12) {
      const int gl = r.PointGrade[SlotOf(Side::Left, entry.key)];
      const int gr = r.PointGrade[SlotOf(Side::Right, entry.key)];
      if (gl > 0 && gr > 0)
        add(b, topic.DtMH4);
      else if (gl < 0 && gr < 0)
        add(b, topic.DtML4);
    }
    if (c.aborted())
      continue;
    printLines(c, wrap(c, a, kAdviceWidth), Qt::black);
    c.NewReportLine();
    if (!b.isEmpty())
      printTextB(c, wrap(c, b, kAdviceWidth), true);
  }
}

void AnalysisReport::printExpert(ReportCanvas &c) {
  c.setReportFont(c.size());
  c.NewReportLine();
  c.setTextColour(kBlue);
  c.PrintReportLine(QStringLiteral("专家疗程建议"));
  c.NewReportLine();
  int n = 0;
  for (const ReportProgramme &programme : d.expert) {
    c.setTextColour(kRed);
    c.PrintReportLine(QStringLiteral("[ ") + QString::number(++n) + QStringLiteral(" ]") +
                      programme.ProName.trimmed());
    c.NewReportLine();
    // Programme names always print; their descriptions print only in detailed reports.
    if (d.options.detailed && !c.aborted()) {
      QStringList a;
      add(a, programme.ProData);
      printLines(c, wrap(c, a, kProgrammeWidth), Qt::black);
      c.NewReportLine();
    }
  }
}

bool RunAnalysisReport(PrintJob &job, QPagedPaintDevice &device, const AnalysisReportData &data,
                       const std::function<void()> &pump, std::function<void()> abortHandler, int *pages) {
  QPainter painter;
  // Fails only when the painter cannot start on the device; an aborted job still returns true.
  if (!painter.begin(&device))
    return false;
  job.start(AnalysisReportTitle(data.subject), std::move(abortHandler));
  if (pump)
    pump();
  ReportCanvas canvas(
      painter, PrintArea::of(device), [&device] { return device.newPage(); }, &job);
  // The canvas asks the device for a new page through the lambda whenever its content needs one.
  AnalysisReport(data).paint(canvas, pump);
  const bool aborted = job.isAborted();
  job.finish();
  // The page count is reported whether or not the job was aborted.
  if (pages)
    *pages = canvas.page();
  if (!aborted)
    painter.end();
  return true;
}
