// The comparison window: what it shows before and after a measurement is
// picked (also one of another subject), the subject on screen found by its
// whole number, the chart modes, a fresh state for every window, printing to
// a PDF, and the measurement window's button that opens it.
#include "analysis/ComparisonChart.h"
#include "analysis/ui/TSoCmp.h"
#include "base/ui/ReportPrinter.h"
#include "measure/ScriptedInstrument.h"
#include "measure/ui/TSodec.h"
#include "records/ListsFixture.h"
#include "records/MeasurementQueryModel.h"
#include "records/SubjectList.h"
#include "records/ui/MeasurementListView.h"
#include "records/ui/SubjectListWidget.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// The base and most compared measurements use these values; slot 0 stays 0 and slots 1..24 hold
// the points. They sum to 551 + 466.5 = 1017.5, so their mean is 1017.5 / 24 = 42.396. That is the
// "42.4" read on opening and the value MeanOfPoints(kCaseA) must equal after a standard pick.
const SlotArray kCaseA{0,    42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                       35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};

// Finds a label by object name and returns its text; a missing label ends the whole run through
// qFatal rather than failing one check.
QString text(QWidget &w, const char *name) {
  auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
  if (!l)
    qFatal("no label %s", name);
  return l->text();
}

// Unlike text(), there is no check for a missing label, so the label must exist.
QColor textColour(QWidget &w, const char *name) {
  return w.findChild<QLabel *>(QString::fromLatin1(name))->palette().color(QPalette::WindowText);
}

// Four subjects: "12" and "123" share a prefix, "O'Neil" has an apostrophe and two measurements,
// and "Z9" has none; the context then holds the base measurement and subject "12".
struct Folder : ListsFolder {
  qint64 store(const QString &no, double date, const SlotArray &values, bool high) {
    MeasurementRecord m;
    m.CustNo = no;
    m.SoDate = date;
    m.SoVota = high;
    m.SO = values;
    QString err;
    // A key of zero or below means the append failed; the error is only logged, so a broken
    // fixture shows up later as wrong row counts.
    const qint64 key = AppendMeasurement(db(), m, &err);
    if (key <= 0)
      qWarning() << err;
    return key;
  }
  Folder() {
    addSubject(QStringLiteral("12"), QStringLiteral("王小明"));
    addSubject(QStringLiteral("123"), QStringLiteral("赵六"));
    addSubject(QStringLiteral("O'Neil"), QStringLiteral("欧尼"), 0, false);
    addSubject(QStringLiteral("Z9"), QStringLiteral("无测量"));
    SlotArray hands{};
    // Twelve slots at 180 and twelve at 20 average (12 × 180 + 12 × 20) / 24 = 100, the compared
    // mean expected when this measurement is picked; it is stored as high potential.
    for (int k = 1; k <= 24; ++k)
      hands[size_t(k)] = k <= 12 ? 180.0 : 20.0;
    store(QStringLiteral("12"), day(2026, 11, 2), kCaseA, false);
    store(QStringLiteral("123"), day(2026, 10, 2), kCaseA, false);
    store(QStringLiteral("O'Neil"), day(2025, 1, 5), kCaseA, false);
    store(QStringLiteral("O'Neil"), day(2026, 6, 7, 15, 30), hands, true); // newest first
    // The base lives only in the context and is not stored, so subject "12" still lists one
    // measurement.
    ctx.CurrentMeasurement.PointValue = kCaseA;
    ctx.CurrentMeasurement.MeasurementDate = day(2026, 12, 11, 9, 45);
    ctx.CurrentSubject.CustNo = QStringLiteral("12");
    ctx.CurrentSubject.Name = QStringLiteral("王小明");
  }
  // Turns a calendar date and time, 10:00 unless given, into the day number the records hold.
  static double day(int y, int m, int d, int h = 10, int min = 0) {
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(h, min)));
  }
};

// Locating through the subject list widget also reloads the measurement list for that subject, as
// the row counts after each call show.
void selectSubject(TSoCmp &w, const QString &no) {
  QVERIFY(w.subjectList()->list().locate(no));
}

} // namespace

class TestComparisonWindow : public QObject {
  Q_OBJECT

private slots:
  // Opened: the base data with its mean, panel 2 empty, the subject on screen
  // selected by its whole number even where a longer number comes first.
  void openingShowsTheBaseAndNothingCompared() {
    Folder f;
    f.ctx.SubjectSortCode = -1; // descending: "123" before "12"
    // A trailing blank on the number: the label shows it unchanged, yet the list must select "12"
    // and not the "123" sorted before it, so the lookup matches the whole number rather than a
    // prefix.
    f.ctx.CurrentSubject.CustNo = QStringLiteral("12 ");
    TSoCmp w(f.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("能量比对"));
    QCOMPARE(text(w, "StaticText1"), QStringLiteral("12 "));
    QCOMPARE(text(w, "StaticText2"), QStringLiteral("王小明"));
    // The mean of kCaseA at one decimal.
    QCOMPARE(text(w, "StaticText9"), QStringLiteral("42.4"));
    QCOMPARE(text(w, "StaticText10"), QStringLiteral("标准电位"));
    // Standard potential shows in green (0,128,0); a high-potential pick turns the compared mode
    // red.
    QCOMPARE(textColour(w, "StaticText10"), QColor(0, 128, 0));
    QCOMPARE(text(w, "StaticText11"), ShortDateText(f.ctx.CurrentMeasurement.MeasurementDate));
    QCOMPARE(text(w, "StaticText12"), LongTimeText(f.ctx.CurrentMeasurement.MeasurementDate));
    // The panel 2 labels for number, name, mean, mode, date and time stay empty until a pick.
    for (const char *name :
         {"StaticText16", "StaticText19", "StaticText21", "StaticText23", "StaticText25", "StaticText27"})
      QVERIFY2(text(w, name).isEmpty(), name);
    QCOMPARE(w.statusText(), QStringLiteral("请双击 [数据数据] 栏更改或加载欲比对数据"));
    QVERIFY(!w.comparison().ComparedChosen());
    QCOMPARE(w.comparison().CompareChartMode(), int(kCompareBars));
    QVERIFY(w.toolButton(5)->isChecked());
    QVERIFY(!w.toolButton(6)->isChecked());
    QVERIFY(!w.comparison().panel(2).shown);
    QCOMPARE(w.subjectList()->list().currentCustNo(), QStringLiteral("12"));
    // Only the measurement stored for "12"; the base in the context is not a row.
    QCOMPARE(w.measurementList()->query().rowCount(), 1);
    // Four subjects in all and one measurement for the selected one.
    QCOMPARE(w.subjectList()->countLabel()->text(), SubjectList::CombinedCountText(4, 1));
    // List 1 is the subject grid and list 2 the measurement list, as activeListFollowsTheFocus
    // shows.
    QCOMPARE(w.activeList(), 1);
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
    QCOMPARE(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->toolTip(), QStringLiteral("資料搜尋"));
    // The corrected values of the base were recomputed for the window.
    QCOMPARE(f.ctx.CurrentMeasurement.CorrectedValue[12], 55.0 * 0.8039);
    // k is the toolButton index; a null hint leaves the tool tip unchecked, as for the two chart
    // buttons.
    struct Caption {
      int k;
      const char *text, *hint;
    };
    for (const Caption &c : {Caption{5, "长条图", nullptr}, Caption{6, "曲线图", nullptr},
                             Caption{1, "列  印", "比对资料列印"}, Caption{2, "列印设定", "印表机与格式设定"},
                             Caption{3, "离  开", "离开能量比对"}}) {
      QCOMPARE(w.toolButton(c.k)->objectName(), QStringLiteral("ToolButton%1").arg(c.k));
      QCOMPARE(w.toolButton(c.k)->text(), QString::fromUtf8(c.text));
      if (c.hint)
        QCOMPARE(w.toolButton(c.k)->toolTip(), QString::fromUtf8(c.hint));
    }
  }

  // A measurement of another subject (with an apostrophe in its number) is
  // picked: its number and name are that subject's; its mode in red.
  void pickingAMeasurementOfAnotherSubject() {
    Folder f;
    TSoCmp w(f.ctx);
    w.show();
    // Waiting for exposure lets the later mouse and key events reach a visible, laid-out list.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The number is given in lowercase on purpose: "O'Neil" must be found all the same.
    selectSubject(w, QStringLiteral("o'neil"));
    QCOMPARE(w.measurementList()->query().rowCount(), 2);
    QCOMPARE(w.subjectList()->countLabel()->text(), SubjectList::CombinedCountText(4, 2));
    // Row 0 is the newest measurement, the 2026-06-07 one with the hands values.
    w.measurementList()->setCurrentIndex(w.measurementList()->model()->index(0, 0));
    w.PickCompared();
    QVERIFY(w.comparison().ComparedChosen());
    QCOMPARE(f.ctx.Compared.ComparedSubjectNo, QStringLiteral("O'Neil"));
    QCOMPARE(f.ctx.Compared.ComparedName, QStringLiteral("欧尼"));
    QCOMPARE(f.ctx.Compared.ComparedMean, 100.0);
    QVERIFY(f.ctx.Compared.ComparedHighPotential);
    QCOMPARE(f.ctx.Compared.ComparedDate, Folder::day(2026, 6, 7, 15, 30));
    QCOMPARE(text(w, "StaticText16"), QStringLiteral("O'Neil"));
    QCOMPARE(text(w, "StaticText19"), QStringLiteral("欧尼"));
    QCOMPARE(text(w, "StaticText21"), QStringLiteral("100.0"));
    QCOMPARE(text(w, "StaticText23"), QStringLiteral("高电位"));
    QCOMPARE(textColour(w, "StaticText23"), QColor(255, 0, 0));
    QCOMPARE(text(w, "StaticText25"), ShortDateText(Folder::day(2026, 6, 7, 15, 30)));
    QCOMPARE(text(w, "StaticText27"), LongTimeText(Folder::day(2026, 6, 7, 15, 30)));
    QVERIFY(w.comparison().panel(2).shown);
    // The older measurement, in standard mode.
    const QPoint row2 = w.measurementList()->visualRect(w.measurementList()->model()->index(1, 3)).center();
    QTest::mouseClick(w.measurementList()->viewport(), Qt::LeftButton, {}, row2);
    QTest::mouseDClick(w.measurementList()->viewport(), Qt::LeftButton, {}, row2);
    QCOMPARE(text(w, "StaticText23"), QStringLiteral("标准电位"));
    QCOMPARE(textColour(w, "StaticText23"), QColor(0, 128, 0));
    QCOMPARE(f.ctx.Compared.ComparedMean, MeanOfPoints(kCaseA));
    // Enter picks as well.
    w.measurementList()->setCurrentIndex(w.measurementList()->model()->index(0, 0));
    // Return on the list picks the current row, here row 0 again, so the mode goes back to high.
    QTest::keyClick(w.measurementList(), Qt::Key_Return);
    QCOMPARE(text(w, "StaticText23"), QStringLiteral("高电位"));
    // The base data stay.
    QCOMPARE(text(w, "StaticText1"), QStringLiteral("12"));
  }

  // A subject without measurements: a double click changes nothing.
  void emptyMeasurementListIgnoresThePick() {
    Folder f;
    TSoCmp w(f.ctx);
    // Z9 has no stored measurement, so there is no row to pick.
    selectSubject(w, QStringLiteral("Z9"));
    QCOMPARE(w.measurementList()->query().rowCount(), 0);
    w.PickCompared();
    QVERIFY(!w.comparison().ComparedChosen());
    QVERIFY(text(w, "StaticText16").isEmpty());
  }

  // Every window starts with nothing chosen and the bar chart; the picked
  // values stay in the shared state until the next pick.
  void stateStartsAfreshForEachWindow() {
    // One folder serves both windows, so the context, ctx.Compared included, outlives the first
    // window.
    Folder f;
    {
      // The inner scope destroys the first window before the second is built.
      TSoCmp w(f.ctx);
      selectSubject(w, QStringLiteral("O'Neil"));
      // No row is made current here; the pick still takes an O'Neil measurement, which
      // ctx.Compared keeps after the window is gone.
      w.PickCompared();
      // Button 6 switches to the curve chart and unchecks button 5, so the two act as an exclusive
      // pair.
      w.toolButton(6)->click();
      QCOMPARE(w.comparison().CompareChartMode(), int(kCompareCurve));
      QVERIFY(w.toolButton(6)->isChecked());
      QVERIFY(!w.toolButton(5)->isChecked());
      w.toolButton(6)->click(); // pressing the pressed one keeps it
      QVERIFY(w.toolButton(6)->isChecked());
      // Button 3 is the exit button.
      w.toolButton(3)->click();
    }
    // A new window resets the chosen flag, the chart mode and panel 2 even though ctx.Compared
    // kept the last pick.
    TSoCmp again(f.ctx);
    QVERIFY(!again.comparison().ComparedChosen());
    QCOMPARE(again.comparison().CompareChartMode(), int(kCompareBars));
    QVERIFY(text(again, "StaticText16").isEmpty());
    QCOMPARE(f.ctx.Compared.ComparedSubjectNo, QStringLiteral("O'Neil"));
    QVERIFY(!again.comparison().panel(2).shown);
  }

  // Entering a list marks its header as the active one.
  void activeListFollowsTheFocus() {
    Folder f;
    TSoCmp w(f.ctx);
    // The window must be shown for focus changes to happen at all.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.measurementList()->setFocus();
    // Focus moves through events, so QTRY_COMPARE polls until activeList follows.
    QTRY_COMPARE(w.activeList(), 2);
    // Only the active list's header carries the "activeList" property as true.
    QVERIFY(w.measurementList()->horizontalHeader()->property("activeList").toBool());
    QVERIFY(!w.subjectList()->grid()->horizontalHeader()->property("activeList").toBool());
    w.subjectList()->grid()->setFocus();
    QTRY_COMPARE(w.activeList(), 1);
  }

  // Printing on the printer chosen (here one that writes a PDF file), with
  // the progress box's job started and finished; an abort prints nothing.
  void printingToTheChosenPrinter() {
    Folder f;
    TSoCmp w(f.ctx);
    selectSubject(w, QStringLiteral("O'Neil"));
    w.PickCompared();
    QTemporaryDir out;
    const QString pdf = out.path() + QStringLiteral("/cmp.pdf");
    // Reporting a printer present sends the report to the PDF-format QPrinter set up below instead
    // of the no-printer path.
    w.reportPrinter().hasPrinter = [] { return true; };
    w.reportPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
    w.reportPrinter().printer().setOutputFileName(pdf);
    int started = 0, finished = 0;
    QString title;
    // The title is captured when the job starts.
    connect(&f.ctx.printJob, &PrintJob::started, this, [&] {
      ++started;
      title = f.ctx.printJob.title();
    });
    connect(&f.ctx.printJob, &PrintJob::finished, this, [&] { ++finished; });
    w.toolButton(1)->click();
    QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::Printed);
    QCOMPARE(started, 1);
    QCOMPARE(finished, 1);
    QCOMPARE(title, QStringLiteral("S.O.V.A 能量比对数据."));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5).startsWith("%PDF"));
    // After the job, the printer's document name is expected to be empty.
    QCOMPARE(w.reportPrinter().printer().docName(), QString());
    // Printing with a printer asks no question.
    QVERIFY(f.prompter.questions().isEmpty());

    // "打印中断" while it prints.
    auto abortOnStart = connect(&f.ctx.printJob, &PrintJob::started, this, [&] { f.ctx.printJob.abort(); });
    w.toolButton(1)->click();
    disconnect(abortOnStart);
    // finished is emitted for the aborted job as well, bringing it to 2.
    QCOMPARE(finished, 2);
    QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::Aborted);
  }

  // Without a printer the report is offered as a PDF file.
  void withoutAPrinterAPdfIsOffered() {
    Folder f;
    TSoCmp w(f.ctx);
    QTemporaryDir out;
    const QString pdf = out.path() + QStringLiteral("/report.pdf");
    int asked = 0;
    // Without a printer, the report offers a PDF through the prompter before any file is chosen.
    w.reportPrinter().hasPrinter = [] { return false; };
    w.reportPrinter().choosePdfFile = [&](QWidget *, const QString &) {
      ++asked;
      return pdf;
    };
    // The queued answer declines the offer.
    f.prompter.answer(false); // first: declined, nothing printed
    w.toolButton(1)->click();
    QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::Cancelled);
    QCOMPARE(f.prompter.questions().size(), 1);
    QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("PDF")));
    // Declining skips the file chooser, and no file is written.
    QCOMPARE(asked, 0);
    QVERIFY(!QFile::exists(pdf));
    w.toolButton(1)->click(); // then: yes
    QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::SavedPdf);
    // Accepting calls the file chooser once, and its path receives the PDF.
    QCOMPARE(asked, 1);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5).startsWith("%PDF"));
  }

  // The measurement window's "能量比对" opens this window.
  void measurementWindowOpensTheComparison() {
    Folder f;
    // With SystemReady set, the compare button is expected to be enabled.
    f.ctx.SystemReady = true;
    ScriptedInstrument inst(f.clock);
    TSodec m(f.ctx, nullptr, &inst);
    m.show();
    QString opened;
    // The comparison opens modally, so click() blocks in its event loop. This zero-delay timer,
    // queued before the click, runs inside that loop, records the title and closes the window with
    // button 3. Any other modal widget is closed so the test cannot hang.
    QTimer::singleShot(0, [&] {
      QWidget *modal = QApplication::activeModalWidget();
      if (auto *cmp = qobject_cast<TSoCmp *>(modal)) {
        opened = cmp->windowTitle();
        cmp->toolButton(3)->click();
      } else if (modal) {
        modal->close();
      }
    });
    QVERIFY(m.toolButton(TSodec::CompareButton)->isEnabled());
    m.toolButton(TSodec::CompareButton)->click();
    QCOMPARE(opened, QStringLiteral("能量比对"));
  }
};

// QTEST_MAIN builds the QApplication the widgets need.
QTEST_MAIN(TestComparisonWindow)
#include "test_comparison_window.moc"
