// The printed analysis report: page and line logic, sections, options, abort,
// the printed charts' geometry, and the PDF's text.
#include "analysis/Analysis.h"
#include "analysis/AnalysisReport.h"
#include "analysis/PrintedCharts.h"
#include "analysis/ReportCanvas.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/PrintJob.h"
#include "base/PrintUnits.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Worked case A. Slot 0 stays 0 and slots 1 to 24 hold the readings. They sum to 1017.5, so the
// mean is 1017.5 / 24 ≈ 42.4, the " 42.4" that sectionsInOrder finds in the body-energy column.
const SlotArray kCaseA = {0,    42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                          35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};

// Every text field gets a distinct label followed by the key, so a test can tell from the trace
// which field of which topic was printed. For example, "偏旺-1" is DtMH1 of key 1.
ReportTopic topic(int key) {
  ReportTopic t;
  const QString k = QString::number(key);
  t.DtMA1 = QStringLiteral("总论一-") + k;
  t.DtMA2 = QStringLiteral("总论二-") + k;
  t.DtMA3 = QStringLiteral("食疗总论-") + k;
  t.DtMH1 = QStringLiteral("偏旺-") + k;
  t.DtML1 = QStringLiteral("偏虚-") + k;
  t.DtMH4 = QStringLiteral("偏旺食疗-") + k;
  t.DtML4 = QStringLiteral("偏虚食疗-") + k;
  t.DtMH5 = QStringLiteral("良导络旺-") + k;
  t.DtML5 = QStringLiteral("良导络虚-") + k;
  return t;
}

// Builds case A's report data and runs ComputeAnalysis into d.result. Tests then change single
// options or result fields to reach other branches of the report.
AnalysisReportData caseA() {
  AnalysisReportData d;
  d.values = kCaseA;
  d.subject.CustNo = QStringLiteral("A-001 ");
  d.subject.Name = QStringLiteral("王小明");
  d.subject.MaleSubject = true;
  d.subject.BirthDate = ToDayNumber(QDate(1990, 3, 1));
  d.subject.Addr = QStringLiteral("台北市");
  d.subject.Tel = QStringLiteral("02-1234");
  d.date = d.subject.BirthDate + 35 * 365; // exactly 35.0 years: reference energy 63
  d.today = QDate(2026, 12, 12);
  d.userName2 = QStringLiteral("测试诊所报表");
  d.userData1 = QStringLiteral("用户资料一");
  d.userData2 = QStringLiteral("用户资料二");
  // The status is discarded; only d.result is read. Some tests overwrite parts of it afterwards,
  // such as MinGroupMean or the grades.
  [[maybe_unused]] const AnalysisStatus s =
      ComputeAnalysis(d.values, true, d.subject.BirthDate, d.date, d.model.MeridianFactor, d.result);
  // entries[k - 13] maps key 13 to the first string and key 17 to the fifth, giving the five index
  // entries.
  const char *entries[] = {"   身体能量状况", "   精神压力状态", "   肌肉骨骼系统", "   机体新陈代谢",
                           "   自律神经功能"};
  for (int k = 13; k <= 17; ++k)
    d.singleMeridian.append({k, QString::fromUtf8(entries[k - 13])});
  // Keys 1 to 17 cover both the meridian keys that adviceTexts uses (1 and 2) and the index keys
  // 13 to 17.
  for (int k = 1; k <= 17; ++k)
    d.topics.insert(k, topic(k));
  // The empty middle note checks that a blank line does not cut off the record. adviceTexts still
  // finds the third line.
  d.notes = QStringList{QStringLiteral("第一行记录"), QString(), QStringLiteral("第三行记录")};
  // Name and description are padded with spaces. sectionsInOrder expects the name printed trimmed,
  // as "[ 1 ]疗程甲".
  d.expert.append({QStringLiteral(" 疗程甲 "), QStringLiteral("疗程说明甲")});
  return d;
}

// Switches on every section and all five charts, so one render passes through all of
// AnalysisReport's paths. defaultOptions covers the default set instead.
void allSections(PrintOptions &o) {
  o.detailed = o.heading = o.subjectData = o.completeSubject = o.measuredData = o.compensated = true;
  o.barChart = o.slopeChart = o.compositionChart = o.balanceChart = o.fiveElementChart = true;
  o.bodyEnergy = o.singleMeridian = o.ryodoraku = o.treatmentRecord = o.diet = o.expertProgrammes = true;
}

// Everything one render leaves behind: the traced texts in drawing order, the chart blocks with
// their page and y, the last page number, the line height, the print area and the PDF bytes.
struct Rendered {
  QList<ReportTextTrace> trace;
  QList<ReportCanvas::Block> blocks;
  int pages = 0;
  int LH = 0;
  PrintArea area;
  QByteArray pdf;

  // Exact matches only, returning every occurrence, so size() counts how often a text was printed.
  QList<ReportTextTrace> find(const QString &text) const {
    QList<ReportTextTrace> out;
    for (const ReportTextTrace &t : trace)
      if (t.text == text)
        out << t;
    return out;
  }
  // Substring match that returns the first index, or -1 if none. Order checks compare these
  // indices.
  int indexOf(const QString &text) const {
    for (int i = 0; i < trace.size(); ++i)
      if (trace[i].text.contains(text))
        return i;
    return -1;
  }
};

// Renders on a 600-dpi A4 PDF in memory; pump runs between sections.
Rendered render(const AnalysisReportData &d, PrintJob *job = nullptr,
                const std::function<void()> &pump = {}) {
  // The PDF is written into out.pdf through a QBuffer, so nothing touches the disk; pdfHasRealText
  // writes the file itself.
  Rendered out;
  QBuffer buffer(&out.pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  // The PDF is named with AnalysisReportTitle(d.subject), the same title abortStopsEverything
  // checks.
  SetupReportPdf(pdf, AnalysisReportTitle(d.subject), QPageLayout());
  QPainter painter(&pdf);
  // The area takes its resolution and page size from the writer. Every mm() used in the checks
  // converts through it.
  out.area = PrintArea::of(pdf);
  ReportCanvas canvas(
      painter, out.area, [&pdf] { return pdf.newPage(); }, job);
  // With tracing on, every text drawn is recorded with its page, position, colour and point size,
  // and all assertions read these records.
  canvas.setTracing(true);
  AnalysisReport(d).paint(canvas, pump);
  // Ending the painter completes the PDF before the results are copied out.
  painter.end();
  out.trace = canvas.trace();
  out.blocks = canvas.chartBlocks();
  // After painting, page() is the number of the last page, which is the page count.
  out.pages = canvas.page();
  out.LH = canvas.LH;
  return out;
}

} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows for the slot
// of the same name.
class TestAnalysisReport : public QObject {
  Q_OBJECT
private slots:
  void printUnits_data();
  void printUnits();
  void newLineStartsPageWithLabel();
  void chartSpace();
  void headerMargin_data();
  void headerMargin();
  void smallTypeAndMonochrome();
  void sectionsInOrder();
  void defaultOptions();
  void subjectWithoutDates();
  void defaultTitleForBlankUserName();
  void uncomputableRatio();
  void adviceTexts();
  void abortStopsEverything();
  void wrapping();
  void meridianChartGeometry();
  void roundChartGeometry();
  void balanceChartGeometry();
  void pdfHasRealText();
};

// Rows for PrintColour. In monochrome, the light grade colours and white all come out as grey 112
// and navy as grey 42. In colour, the input passes through unchanged.
void TestAnalysisReport::printUnits_data() {
  QTest::addColumn<QColor>("in");
  QTest::addColumn<bool>("colour");
  QTest::addColumn<QColor>("out");
  QTest::newRow("normal grade") << QColor(145, 255, 113) << false << QColor(112, 112, 112);
  QTest::newRow("strong grade") << QColor(255, 70, 70) << false << QColor(112, 112, 112);
  QTest::newRow("white") << QColor(255, 255, 255) << false << QColor(112, 112, 112);
  QTest::newRow("navy") << QColor(0, 0, 128) << false << QColor(42, 42, 42);
  QTest::newRow("colour") << QColor(0, 0, 128) << true << QColor(0, 0, 128);
}

void TestAnalysisReport::printUnits() {
  QFETCH(QColor, in);
  QFETCH(bool, colour);
  QFETCH(QColor, out);
  QCOMPARE(PrintColour(in, colour), out);
  // PrintMm(dpi, mm) converts millimetres to device pixels as mm / 25.4 × dpi. One inch at 600 dpi
  // is exactly 600, and the next two checks cover how fractional results are rounded.
  QCOMPARE(PrintMm(600, 25.4), 600);
  QCOMPARE(PrintMm(600, 1), 24);  // 23.6
  QCOMPARE(PrintMm(300, 0.3), 4); // 3.54
  // Built from 300 dpi, 3000 and 4000 pixels. 3000 pixels is 10 inches, but PW() caps the width at
  // 8 × 300 = 2400.
  PrintArea wide{300, 3000, 4000};
  QCOMPARE(wide.PW(), 2400); // at most 8 inches
}

// NewReportLine moves y down by LH. When the new y would pass PH − 20 mm, it starts a new page,
// restarts y at 15 mm and prints the page label.
void TestAnalysisReport::newLineStartsPageWithLabel() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  SetupReportPdf(pdf, QString(), QPageLayout());
  QPainter painter(&pdf);
  int newPages = 0;
  ReportCanvas c(painter, PrintArea::of(pdf), [&] {
    ++newPages;
    return pdf.newPage();
  });
  c.setTracing(true);
  c.setReportFont(10);
  c.computeLineHeight();
  QVERIFY(c.LH > c.mm(1));
  // A line may end exactly on this limit and still stay on the current page.
  const int limit = c.PH() - c.mm(20);
  c.y = limit - c.LH; // the next line lands exactly on the limit: same page
  c.NewReportLine();
  QCOMPARE(newPages, 0);
  QCOMPARE(c.y, limit);
  c.NewReportLine(); // past it
  QCOMPARE(newPages, 1);
  QCOMPARE(c.page(), 2);
  // The new page restarts at 15 mm, below the 10 mm where the first page's title stands.
  QCOMPARE(c.y, c.mm(15));
  // The page label is the only text traced, because line breaks draw nothing themselves.
  QCOMPARE(c.trace().size(), 1);
  const ReportTextTrace label = c.trace().first();
  QCOMPARE(label.text, QStringLiteral("第   2 页"));
  QCOMPARE(label.page, 2);
  // The label stands at y = 40 pixels and is right-aligned so that it ends 30 pixels before the
  // printable width.
  QCOMPARE(label.y, 40);
  QCOMPARE(label.x + c.textWidth(label.text), c.PW() - 30);
  QCOMPARE(label.colour, QColor(Qt::black));
  painter.end();
}

// EnsureChartSpace keeps the current page when a block of 86 mm plus five lines still ends at PH −
// 5 mm or above. One pixel lower, it starts a new page at 15 mm.
void TestAnalysisReport::chartSpace() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  SetupReportPdf(pdf, QString(), QPageLayout());
  QPainter painter(&pdf);
  ReportCanvas c(painter, PrintArea::of(pdf), [&] { return pdf.newPage(); });
  c.setReportFont(10);
  c.computeLineHeight();
  // The lowest y at which such a block ends exactly on PH − 5 mm.
  const int fits = c.PH() - c.mm(5) - c.mm(86) - 5 * c.LH;
  c.y = fits;
  c.EnsureChartSpace();
  QCOMPARE(c.page(), 1);
  QCOMPARE(c.y, fits);
  c.y = fits + 1;
  c.EnsureChartSpace();
  QCOMPARE(c.page(), 2);
  QCOMPARE(c.y, c.mm(15));
  painter.end();

  // In a whole report every chart block starts where its 86 mm + 5 lines fit.
  AnalysisReportData d = caseA();
  allSections(d.options);
  const Rendered r = render(d);
  // One block for each of the five chart options that allSections turns on.
  QCOMPARE(r.blocks.size(), 5);
  for (const ReportCanvas::Block &b : r.blocks)
    QVERIFY(b.y + r.area.mm(86) + 5 * r.LH <= r.area.PH() - r.area.mm(5));
  // Five 90 mm charts cannot share one A4 page: some moved to a new page.
  QVERIFY(r.blocks.last().page > r.blocks.first().page);
  // Each chart title is drawn once, so a chart moved to a new page is not drawn twice.
  QCOMPARE(r.find(QStringLiteral("经络虚实分析图 - 长条")).size(), 1);
  QCOMPARE(r.find(QStringLiteral("五行分析图 - 整合")).size(), 1);
}

void TestAnalysisReport::headerMargin_data() {
  QTest::addColumn<bool>("everyPage");
  QTest::newRow("first page") << false;
  QTest::newRow("every page") << true;
}

// With headerMargin set, marginMm is added at the top of a page. The title moves from 10 mm to 10
// + 20 mm. On later pages, the 15 mm restart gains the 20 mm only when marginFirstPageOnly is
// false.
void TestAnalysisReport::headerMargin() {
  QFETCH(bool, everyPage);
  AnalysisReportData d = caseA();
  allSections(d.options);
  d.options.headerMargin = true;
  d.options.marginFirstPageOnly = !everyPage;
  d.options.marginMm = 20;
  const Rendered r = render(d);
  const PrintArea &a = r.area;
  // The title on the first page is always moved down by the margin.
  const QList<ReportTextTrace> title = r.find(d.userName2);
  QCOMPARE(title.size(), 1);
  QCOMPARE(title.first().y, a.mm(10) + a.mm(20));
  // The first chart block on page 2 starts where that page starts.
  QVERIFY(r.pages >= 2);
  // Takes the first block found on page 2. It stays -1 if there is none, which the next check
  // rejects.
  int firstOnPage2 = -1;
  for (const ReportCanvas::Block &b : r.blocks)
    if (b.page == 2) {
      firstOnPage2 = b.y;
      break;
    }
  QVERIFY(firstOnPage2 > 0);
  QCOMPARE(firstOnPage2, a.mm(15) + (everyPage ? a.mm(20) : 0));

  // Without the margin the title stands at mm(10).
  d.options.headerMargin = false;
  // Renders the same data a second time; the area a from the first render still applies because
  // the page setup is the same.
  QCOMPARE(render(d).find(d.userName2).first().y, a.mm(10));
}

// smallType lowers the report font from 10 to 8 points, so LH shrinks. Turning colour off sends
// every colour through PrintColour to a grey.
void TestAnalysisReport::smallTypeAndMonochrome() {
  AnalysisReportData d = caseA();
  allSections(d.options);
  const Rendered normal = render(d);
  d.options.smallType = true;
  d.options.colour = false;
  const Rendered small = render(d);
  QVERIFY(small.LH < normal.LH);
  const ReportTextTrace caption = small.find(QStringLiteral("身体能量:")).first();
  QCOMPARE(caption.pointSize, 8.0);
  QCOMPARE(normal.find(QStringLiteral("身体能量:")).first().pointSize, 10.0);
  QCOMPARE(small.find(d.userName2).first().pointSize, 12.0); // the title at size + 4
  // Every text prints in a grey no lighter than 112.
  for (const ReportTextTrace &t : small.trace) {
    // Equal red, green and blue proves a grey. The bound of 112 is PrintColour's lightest
    // monochrome output, as printUnits shows.
    QCOMPARE(t.colour.red(), t.colour.green());
    QCOMPARE(t.colour.green(), t.colour.blue());
    QVERIFY2(t.colour.red() <= 112, qPrintable(t.text));
  }
  // In colour the same texts keep their colours.
  QCOMPARE(normal.find(QStringLiteral("org.")).first().colour, QColor(0, 128, 0));
  QCOMPARE(small.find(QStringLiteral("org.")).first().colour, QColor(42, 42, 42));
}

// Each listed text must be found at a later trace index than the one before it, which pins the
// order of the sections. Because indexOf matches substrings, a prefix is enough.
void TestAnalysisReport::sectionsInOrder() {
  AnalysisReportData d = caseA();
  allSections(d.options);
  const Rendered r = render(d);
  const QStringList order = {d.userName2,
                             QStringLiteral("编号:  A-001 "),
                             QStringLiteral("测量方式:"),
                             QStringLiteral("经络虚实分析图 - 长条"),
                             QStringLiteral("经络虚实分析图 - 斜率曲线"),
                             QStringLiteral("能量组成分析图 - E.C.I."),
                             QStringLiteral("能量平衡分析图"),
                             QStringLiteral("五行分析图 - 整合"),
                             QStringLiteral("能量组成(E.C.I.):"),
                             QStringLiteral("经络能量辨证  **本资料仅供学术研究参考**"),
                             QStringLiteral("症状描述与处置"),
                             QStringLiteral("养生食疗建议"),
                             QStringLiteral("专家疗程建议"),
                             QStringLiteral("[ 1 ]疗程甲")};
  int last = -1;
  for (const QString &s : order) {
    const int i = r.indexOf(s);
    QVERIFY2(i > last, qPrintable(s));
    last = i;
  }
  // Body energy analysis of worked case A: the values, ranges and sentences.
  auto value = [&](const QString &text) {
    for (const ReportTextTrace &t : r.find(text))
      if (t.x == r.area.mm(79))
        return t;
    return ReportTextTrace();
  };
  QCOMPARE(value(QStringLiteral(" 42.4")).colour, QColor(0, 128, 0));   // grade 0
  QCOMPARE(value(QStringLiteral(" 0.79")).colour, QColor(251, 214, 4)); // yin/yang grade -1
  // The reference range is printed exactly once.
  QCOMPARE(r.find(QStringLiteral("(30 - 64)")).size(), 1);
  QCOMPARE(r.find(QStringLiteral(" 78.6")).first().colour, QColor(233, 122, 22));
  // IndexText 1 to 5 are the sentences that ComputeAnalysis stored in d.result, and each must be
  // printed exactly once.
  for (int i = 1; i <= 5; ++i)
    QCOMPARE(r.find(d.result.IndexText[i]).size(), 1);
  // Measured data with compensated values: raw and bracketed corrected values.
  QCOMPARE(r.find(QStringLiteral("42.0")).size(), 1);
  QCOMPARE(r.find(QStringLiteral("[35.9]")).size(), 1); // 42.0 × 0.8541
  QCOMPARE(r.find(QStringLiteral("cmp.")).size(), 2);
  // The heading: the print date and page, and the measurement's date.
  QCOMPARE(r.indexOf(QStringLiteral(" Printed.  第   1 页")), 0);
  QVERIFY(r.indexOf(QStringLiteral("测量日期: ") + ShortDateText(d.date)) > 0);
  QCOMPARE(r.find(QStringLiteral("受测时年龄:  35.0")).size(), 1);
  // Later pages carry their label.
  QCOMPARE(r.find(QStringLiteral("第   2 页")).size(), 1);
}

// The default options print only the bar chart, the E.C.I. line and compensated values. They print
// neither the meridian advice nor the expert programmes.
void TestAnalysisReport::defaultOptions() {
  AnalysisReportData d = caseA(); // the default options
  const Rendered r = render(d);
  QCOMPARE(r.blocks.size(), 1); // only the bar chart
  QVERIFY(r.indexOf(QStringLiteral("能量组成(E.C.I.):")) > 0);
  QCOMPARE(r.indexOf(QStringLiteral("经络能量辨证")), -1);
  QCOMPARE(r.indexOf(QStringLiteral("专家疗程建议")), -1);
  QCOMPARE(r.find(QStringLiteral("cmp.")).size(), 2);

  // Simple subject data and no compensated values.
  d.options.completeSubject = false;
  d.options.compensated = false;
  const Rendered s = render(d);
  // With completeSubject off, the subject block has no name field. With compensated off, both
  // labelled rows read "org." instead of "cmp.".
  QCOMPARE(s.indexOf(QStringLiteral("姓名:")), -1);
  QCOMPARE(s.find(QStringLiteral("cmp.")).size(), 0);
  QCOMPARE(s.find(QStringLiteral("org.")).size(), 2);
}

// A day number of 0 means no date. Both birth date and age print N.A., and the measurement date
// label is printed with nothing after it.
void TestAnalysisReport::subjectWithoutDates() {
  AnalysisReportData d = caseA();
  d.subject.BirthDate = 0;
  d.date = 0;
  const Rendered r = render(d);
  QCOMPARE(r.find(QStringLiteral("生日:  N.A.")).size(), 1);
  QCOMPARE(r.find(QStringLiteral("受测时年龄:  N.A.")).size(), 1);
  QCOMPARE(r.find(QStringLiteral("测量日期: ")).size(), 1); // no 1899-12-30
  // A birth date but no measurement date: no age at the measurement either.
  d.subject.BirthDate = ToDayNumber(QDate(1990, 3, 1));
  // The age needs both dates, so restoring only the birth date still gives N.A.
  QCOMPARE(render(d).find(QStringLiteral("受测时年龄:  N.A.")).size(), 1);
}

// A user name made only of spaces counts as blank, so DefaultReportTitle() is printed. With
// heading off, neither the title nor the user data are printed.
void TestAnalysisReport::defaultTitleForBlankUserName() {
  AnalysisReportData d = caseA();
  d.userName2 = QStringLiteral("   ");
  QCOMPARE(render(d).find(DefaultReportTitle()).size(), 1);
  d.options.heading = false;
  const Rendered r = render(d);
  QCOMPARE(r.find(DefaultReportTitle()).size(), 0);
  QCOMPARE(r.find(d.userData1).size(), 0);
}

// With a smallest group mean of 0, the high/low ratio cannot be divided out, so 无法计算 is printed
// once in its place.
void TestAnalysisReport::uncomputableRatio() {
  AnalysisReportData d = caseA();
  d.result.MinGroupMean = 0;
  const Rendered r = render(d);
  QCOMPARE(r.find(QStringLiteral("无法计算")).size(), 1);
}

// One index entry and two meridian entries, with forced grades. Index 1 at -3 brings the
// low-energy warning and the red "偏虚-13". LU graded 2 and 1 reads as excess. PC graded 1 and -1 is
// mixed.
void TestAnalysisReport::adviceTexts() {
  AnalysisReportData d = caseA();
  allSections(d.options);
  d.singleMeridian.clear();
  d.singleMeridian.append({13, QStringLiteral("   身体能量状况")});
  d.singleMeridian.append({1, QStringLiteral("【肺经异常辨证】")});
  d.singleMeridian.append({2, QStringLiteral("【心包经异常辨证】")});
  d.diet.append({1, QStringLiteral("【肺经异常食疗】")});
  d.result.IndexGrade[1] = -3;
  d.result.PointGrade[SlotOf(Side::Left, 1)] = 2; // LU excess
  d.result.PointGrade[SlotOf(Side::Right, 1)] = 1;
  d.result.PointGrade[SlotOf(Side::Left, 2)] = 1; // PC mixed
  d.result.PointGrade[SlotOf(Side::Right, 2)] = -1;
  const Rendered r = render(d);
  auto colourOf = [&](const QString &s) { return r.find(s).value(0).colour; };
  // Meridian entries are numbered by their place in the list, so LU, the second entry, prints as
  // "[ 2 ]", in blue.
  QCOMPARE(colourOf(QStringLiteral("[ 2 ]【肺经异常辨证】")), QColor(0, 0, 255));
  QCOMPARE(colourOf(QStringLiteral("总论一-13")), QColor(Qt::black));
  QCOMPARE(colourOf(QStringLiteral("偏虚-13")), QColor(255, 0, 0)); // text B's first line
  QCOMPARE(r.find(QStringLiteral("【您的体能过度低落，请特别留意身体机能及经络的异常状态】")).size(), 1);
  QCOMPARE(colourOf(QStringLiteral("偏旺-1")), QColor(255, 0, 0));
  QCOMPARE(colourOf(QStringLiteral("良导络旺-1")), QColor(Qt::black));
  // Mixed PC prints neither its excess text nor its deficiency text, only its general text
  // "总论二-2".
  QCOMPARE(r.find(QStringLiteral("偏旺-2")).size() + r.find(QStringLiteral("偏虚-2")).size(), 0);
  QCOMPARE(r.find(QStringLiteral("总论二-2")).size(), 1);
  QCOMPARE(colourOf(QStringLiteral("偏旺食疗-1")), QColor(255, 0, 0));
  QCOMPARE(r.find(QStringLiteral("疗程说明甲")).size(), 1);
  QCOMPARE(r.find(QStringLiteral("第三行记录")).size(), 1);

  // Concise: no general texts, no programme descriptions, no diet text B.
  d.options.detailed = false;
  d.options.ryodoraku = false;
  const Rendered c = render(d);
  QCOMPARE(c.find(QStringLiteral("总论一-13")).size(), 0);
  QCOMPARE(c.find(QStringLiteral("总论二-2")).size(), 0);
  QCOMPARE(c.find(QStringLiteral("良导络旺-1")).size(), 0);
  QCOMPARE(c.find(QStringLiteral("偏旺-1")).size(), 1);
  QCOMPARE(c.find(QStringLiteral("偏旺食疗-1")).size(), 0);
  QCOMPARE(c.find(QStringLiteral("疗程说明甲")).size(), 0);
}

// The pump runs between sections. Aborting in its third call must stop the whole report: the
// handler given to start() runs, the pump is never called again, only one page is printed and no
// chart block exists.
void TestAnalysisReport::abortStopsEverything() {
  AnalysisReportData d = caseA();
  allSections(d.options);
  PrintJob job;
  bool handlerRan = false;
  job.start(AnalysisReportTitle(d.subject), [&] { handlerRan = true; });
  int sections = 0;
  // "打印中断" pressed while the measured data prints (after the third section).
  const Rendered r = render(d, &job, [&] {
    if (++sections == 3)
      job.abort();
  });
  QVERIFY(handlerRan);
  QCOMPARE(sections, 3);
  QCOMPARE(r.pages, 1);
  QVERIFY(r.indexOf(QStringLiteral("测量方式:")) > 0);
  QCOMPARE(r.indexOf(QStringLiteral("经络虚实分析图")), -1);
  QCOMPARE(r.indexOf(QStringLiteral("能量组成(E.C.I.):")), -1);
  QVERIFY(r.blocks.isEmpty());
  // The job title is a fixed prefix plus the customer number with its trailing space trimmed.
  QCOMPARE(AnalysisReportTitle(d.subject), QStringLiteral("SOVA Analysis Report_A-001"));

  // An abort in the middle of a long text prints no further line or page.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  QPainter painter(&pdf);
  PrintJob job2;
  job2.start(QString());
  int newPages = 0;
  // A bare canvas on a job of its own. After the abort, 200 further lines, enough to fill more
  // than a page, add neither a trace entry nor a page.
  ReportCanvas c(
      painter, PrintArea::of(pdf),
      [&] {
        ++newPages;
        return pdf.newPage();
      },
      &job2);
  c.setTracing(true);
  c.setReportFont(10);
  c.computeLineHeight();
  c.PrintReportLine(QStringLiteral("一"));
  job2.abort();
  for (int i = 0; i < 200; ++i)
    c.PrintReportLine(QStringLiteral("二"));
  QCOMPARE(c.trace().size(), 1);
  QCOMPARE(newPages, 0);
  painter.end();
}

// WrapReportText splits by width. The 240 CJK characters need at least four lines, the "\n\n"
// survives as one empty line, and joining the wrapped lines gives back every character.
void TestAnalysisReport::wrapping() {
  const QFont font = ReportCanvas::reportFont(10);
  QString longText;
  for (int i = 0; i < 60; ++i)
    longText += QStringLiteral("经络能量");
  const QStringList lines = WrapReportText(longText + QStringLiteral("\n\nEnd"), font, 700);
  QVERIFY(lines.size() >= 4);
  QCOMPARE(lines.last(), QStringLiteral("End"));
  QCOMPARE(lines.at(lines.size() - 2), QString()); // the empty line stays
  QCOMPARE(lines.mid(0, lines.size() - 2).join(QString()), longText);
  // Widths are measured at 3780 dots per metre, about 96 dpi. This is the same resolution that the
  // 25.4 / 96 conversion below assumes.
  QImage screen(1, 1, QImage::Format_ARGB32);
  screen.setDotsPerMeterX(3780);
  screen.setDotsPerMeterY(3780);
  const QFontMetrics fm(font, &screen);
  for (const QString &l : lines)
    QVERIFY(fm.horizontalAdvance(l) <= 700);
  // 700-pixel lines (185 mm) from 20 mm would run off the printable area:
  // they break before its right margin; 600-pixel lines fit and keep their width.
  const PrintArea a4{600, PrintMm(600, 200), PrintMm(600, 287)}, wide{600, 12 * 600, 10 * 600};
  QVERIFY(ReportWrapWidth(700, a4) < 700);
  // The line's right end, 20 mm plus the width in mm, must stay inside the 10 mm right margin,
  // allowing half a millimetre for rounding.
  QVERIFY(20 + ReportWrapWidth(700, a4) * 25.4 / 96 <= 200 - 10 + 0.5);
  // The result agrees with (203.2 − 20 − 10) mm at 96 dpi, which is 654.6, cut to whole pixels.
  QCOMPARE(ReportWrapWidth(700, wide), 654); // the report's 8 inches at most
  QCOMPARE(ReportWrapWidth(600, a4), 600);
  // Words are not split while they fit.
  const QStringList words = WrapReportText(QStringLiteral("alpha beta gamma"), font, 60);
  for (const QString &w : words)
    QVERIFY(!w.contains(QLatin1Char(' ')) || w == QStringLiteral("alpha beta"));
}

// At 600 dpi the frame starts 30 mm in, is 150 mm wide and is 90 mm high. Y0 is CH / 2 = 1063, the
// line for zero deviation from the body energy of 42.0.
void TestAnalysisReport::meridianChartGeometry() {
  const PrintedMeridianFrame f = PrintedMeridianFrameAt(600, 1000, 42.0);
  QCOMPARE(f.x0, 709);  // mm(30)
  QCOMPARE(f.CW, 3543); // mm(150)
  QCOMPARE(f.CH, 2126); // mm(90)
  QCOMPARE(f.Y0, 1063);
  QCOMPARE(f.barY(0), f.Y0);
  QCOMPARE(f.barY(42.0), 5);         // a deviation equal to the body energy is held at 5 pixels
  QCOMPARE(f.slopeY(42.0), f.mm(2)); // the slope chart holds it at mm(2)
  QCOMPARE(f.barY(-42.0), 2 * f.Y0); // a value of 0 reaches the bottom
  QCOMPARE(f.barY(-50.0), f.CH - f.mm(1));
  QCOMPARE(f.barLeft(1), f.x0);
  QCOMPARE(f.barRight(24), f.x0 + f.CW);
  QCOMPARE(f.cx(1), f.x0 + 148); // round(CW/24)
  // A positive grade puts the head 2.5 mm right of the column, and a negative grade puts it 2.5 mm
  // left. In both cases the head sits 2.5 mm below the frame's top of 1000, and the shaft lies on
  // the opposite side of the column.
  const PrintedArrow right = PrintedSideArrow(f, 1, 2), left = PrintedSideArrow(f, 1, -1);
  QCOMPARE(right.head.at(0), QPoint(f.cx(1) + f.mm(2.5), 1000 + f.mm(2.5)));
  QCOMPARE(left.head.at(0), QPoint(f.cx(1) - f.mm(2.5), 1000 + f.mm(2.5)));
  QVERIFY(right.shaft.right() < f.cx(1) && left.shaft.left() > f.cx(1));
}

void TestAnalysisReport::roundChartGeometry() {
  const MeridianModel model;
  // Monochrome composition sectors: three kinds of grey hatches.
  QCOMPARE(PrintedCompositionBrush(8.0, false).style(), Qt::DiagCrossPattern);
  QCOMPARE(PrintedCompositionBrush(7.5, false).style(), Qt::BDiagPattern);
  QCOMPARE(PrintedCompositionBrush(6.9, false).style(), Qt::FDiagPattern);
  QCOMPARE(PrintedCompositionBrush(6.9, false).color(), QColor(112, 112, 112));
  QCOMPARE(PrintedCompositionBrush(8.0, true), QBrush(QColor(145, 255, 113)));
  QCOMPARE(PrintedElementBrush(model, -2, false).style(), Qt::FDiagPattern);
  QCOMPARE(PrintedElementBrush(model, 1, true), QBrush(model.GradeColourMild));
  // Element values: the body energy reaches the 2/3 ring, 0 the hub.
  QCOMPARE(ElementRadiusFraction(40, 40), 2.0 / 3);
  QCOMPARE(ElementRadiusFraction(0, 40), 1.0 / 3);
  const PrintedRoundFrame f = PrintedFiveElementFrame(600, 0);
  QCOMPARE(f.at(90, 1), QPointF(f.cx, f.cy - f.ry)); // 90° is straight up
  QVERIFY(f.at(180, 1).x() > f.cx);                  // 180° to the right
  // The rim arrow n = 1 stands at 54°, three quarters out.
  const QPolygon rim = PrintedRimArrow(f, 600, 1);
  QCOMPARE(rim.size(), 7);
  const QPointF tip = rim.at(0) - QPointF(f.cx, f.cy);
  // The tip lies 3/4 of rx out along its direction and 3.3 mm across it, so its distance from the
  // centre is the hypotenuse of the two, within 2 pixels.
  QVERIFY(std::abs(std::hypot(tip.x(), tip.y()) - std::hypot(3 * f.rx / 4, PrintMm(600, 3.3))) < 2);
  QCOMPARE(PrintedInnerArrow(f, 600, 3).size(), 7);
  const PrintedRoundFrame e = PrintedCompositionFrame(600, 0);
  // The composition frame spans from 10 mm to 90 mm below the top of 0.
  QCOMPARE(int(e.y1), PrintMm(600, 10));
  QCOMPARE(int(e.y2), PrintMm(600, 90));
}

// The marker is placed from the left/right, upper/lower and yin/yang ratios. Equal means give
// ratios of 1.0 and put the marker at the middle of the frame, margin m plus half of fw and fh.
void TestAnalysisReport::balanceChartGeometry() {
  const PrintedBalanceFrame f = PrintedBalanceFrameAt(600, 0);
  AnalysisResult r;
  r.LeftMean = r.RightMean = r.UpperMean = r.LowerMean = 40;
  r.YinMean = r.YangMean = 40;
  // Ratios of exactly 1.0 sit on the axis crossing.
  QCOMPARE(f.marker(r), QPoint(int(std::nearbyint(f.m + f.fw / 2.0)), int(std::nearbyint(f.m + f.fh / 2.0))));
  r.LeftMean = 8; // 0.2, below the scale: kept 5 pixels inside
  QCOMPARE(f.marker(r).x(), int(f.Wp - 5));
  r.MaxGroupMean = 60;
  r.MinGroupMean = 40; // 1.5: the upper edge of the normal band
  QCOMPARE(f.highLowY(r), int(std::nearbyint(f.yOfHighLow(1.5))));

  // The vertical axis prints no 0.9 (and no 1.0): only the horizontal axis
  // and the yin/yang scale do.
  AnalysisReportData d = caseA();
  d.options.barChart = false;
  d.options.balanceChart = true;
  const Rendered out = render(d);
  // FormatNumber uses the report's own format, so the search matches the printed text exactly.
  const QString dot9 = FormatNumber("%1.1f", 0.9);
  QCOMPARE(out.find(dot9).size(), 2);
  QCOMPARE(out.find(FormatNumber("%1.1f", 1.0)).size(), 2); // yin/yang scale and the autonomic bar
}

// The PDF must carry extractable text. pdftotext converts it to UTF-8 on stdout, and the subject's
// name and the five index sentences must all be found. The test is skipped where pdftotext is not
// installed.
void TestAnalysisReport::pdfHasRealText() {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty())
    QSKIP("pdftotext is not installed");
  AnalysisReportData d = caseA();
  allSections(d.options);
  const Rendered r = render(d);
  // The temporary directory and the report file inside it are removed when the test ends.
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("report.pdf")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(r.pdf);
  f.close();
  QProcess p;
  p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), f.fileName(), QStringLiteral("-")});
  // Waits up to 30 seconds, so a converter that hangs fails the test instead of blocking it.
  QVERIFY(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  QVERIFY(text.contains(d.subject.Name));
  for (int i = 1; i <= 5; ++i)
    QVERIFY2(text.contains(d.result.IndexText[i]), qPrintable(d.result.IndexText[i]));
}

// QTEST_MAIN provides main(), which runs each private slot. The .moc include supplies the
// meta-object code for Q_OBJECT.
QTEST_MAIN(TestAnalysisReport)
#include "test_analysis_report.moc"
