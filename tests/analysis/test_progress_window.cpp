// The progress window: opened from the record browser's and the analysis
// window's "历次趋势", the grid of grades by visit with the grade colours,
// choosing a visit in the grid and in the charts, the count of visits
// without a date, printing one landscape page, and a subject with one visit.
#include "analysis/IndexGrading.h"
#include "analysis/VisitProgress.h"
#include "analysis/ui/ProgressWindow.h"
#include "analysis/ui/TSoany.h"
#include "base/MeridianModel.h"
#include "base/ui/ReportPrinter.h"
#include "records/ListsFixture.h"
#include "records/SubjectList.h"
#include "records/ui/MeasurementListView.h"
#include "records/ui/SubjectListWidget.h"
#include "records/ui/TSoread.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

SlotArray values(double level, int tilt = 0) {
  SlotArray v{};
  for (int k = 1; k <= 24; ++k)
    v[std::size_t(k)] = level + ((k * 7 + tilt) % 11) * 2.5 - 12;
  return v;
}

double day(int y, int m, int d) {
  return ToDayNumber(QDateTime(QDate(y, m, d), QTime(9, 30)));
}

// "P'1" with five visits: three dated and analysed (the second in high
// potential, on screen), an unfinished one and one without a date; "P2" with
// one visit; "P3" with none.
struct Folder : ListsFolder {
  Folder() {
    addSubject(QStringLiteral("P'1"), QStringLiteral("王小明"), ToDayNumber(QDate(1970, 3, 1)));
    addSubject(QStringLiteral("P2"), QStringLiteral("李四"), ToDayNumber(QDate(1985, 8, 8)), false);
    addSubject(QStringLiteral("P3"), QStringLiteral("赵六"));
    store(QStringLiteral("P'1"), day(2026, 3, 1), values(25), false);
    shownKey = store(QStringLiteral("P'1"), day(2026, 3, 4), values(35, 3), true);
    store(QStringLiteral("P'1"), 0, values(40, 5), false);
    SlotArray unfinished = values(45);
    unfinished[7] = 0;
    store(QStringLiteral("P'1"), day(2026, 4, 10), unfinished, false);
    store(QStringLiteral("P'1"), day(2026, 6, 1), values(55, 1), false);
    store(QStringLiteral("P2"), day(2026, 5, 5), values(42), false);
    ctx.CurrentSubject.CustNo = QStringLiteral("P'1");
    // On screen: the second visit, as loaded from the records.
    ctx.CurrentMeasurement.PointValue = values(35, 3);
    ctx.CurrentMeasurement.MeasurementDate = day(2026, 3, 4);
    ctx.CurrentMeasurement.HighPotential = true;
    ctx.CurrentMeasurement.StoredKey = int(shownKey);
  }
  qint64 shownKey = 0;
  qint64 store(const QString &no, double date, const SlotArray &so, bool high) {
    MeasurementRecord m;
    m.CustNo = no;
    m.SoDate = date;
    m.SoVota = high;
    m.SO = so;
    QString err;
    const qint64 key = AppendMeasurement(db(), m, &err);
    if (key <= 0)
      qWarning() << err;
    return key;
  }
  SubjectProgress load(const QString &no) {
    SubjectProgress p;
    QString err;
    if (!LoadSubjectProgress(db(), no, ctx.model.MeridianFactor, &p, &err))
      qWarning() << err;
    return p;
  }
};

QLabel *label(QWidget &w, const char *name) {
  auto *l = w.findChild<QLabel *>(QLatin1String(name));
  if (!l)
    qFatal("no label %s", name);
  return l;
}

// Runs check on the modal window that opens next, then closes it.
template <typename Check> void onNextModal(Check check, bool *seen) {
  QTimer::singleShot(0, [check, seen] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *w = qobject_cast<ProgressWindow *>(modal)) {
      *seen = true;
      check(*w);
      w->close();
    } else if (modal) {
      modal->close();
    }
  });
}

} // namespace

class TestProgressWindow : public QObject {
  Q_OBJECT
private slots:
  void browserButtonOpensTheProgress();
  void analysisWindowButtonOpensTheProgress();
  void gridOfGradesByVisit();
  void choosingAVisit();
  void printingOnePage();
  void oneVisit();
};

// The browser's button follows the chosen subject and hands its number to
// the hook; the program's hook opens the window on that subject.
void TestProgressWindow::browserButtonOpensTheProgress() {
  Folder f;
  TSoread w(f.ctx);
  QVERIFY(w.progressButton()->isHidden()); // no hook, no button
  QStringList opened;
  qint64 openedKey = -1;
  w.setProgressRunner([&](Context &, const QString &no, qint64 mkey, QWidget *parent) {
    QCOMPARE(parent, &w);
    opened << no;
    openedKey = mkey;
  });
  QVERIFY(!w.progressButton()->isHidden());
  QCOMPARE(w.progressButton()->text(), QStringLiteral("历次趋势"));
  QVERIFY(w.subjectList()->list().locate(QStringLiteral("P'1")));
  QVERIFY(w.progressButton()->isEnabled());
  w.progressButton()->click();
  QCOMPARE(opened, QStringList{QStringLiteral("P'1")});
  QCOMPARE(openedKey, w.measurementList()->currentKey());
  QVERIFY(w.subjectList()->list().locate(QStringLiteral("P3"))); // no measurements
  QVERIFY(!w.progressButton()->isEnabled());
  w.ProgressClick();
  QCOMPARE(opened.size(), 1);

  UseProgressWindow(w);
  QVERIFY(w.subjectList()->list().locate(QStringLiteral("P2")));
  bool seen = false;
  onNextModal(
      [](ProgressWindow &p) {
        QCOMPARE(p.progress().subject.CustNo, QStringLiteral("P2"));
        QCOMPARE(p.progress().visits.size(), 1);
      },
      &seen);
  w.progressButton()->click();
  QVERIFY(seen);

  // A subject gone meanwhile: told, nothing opens.
  f.prompter.clear();
  seen = false;
  onNextModal([](ProgressWindow &) {}, &seen);
  OpenProgressWindow(f.ctx, QStringLiteral("GONE"), 0, &w);
  QCoreApplication::processEvents();
  QVERIFY(!seen);
  QCOMPARE(f.prompter.questions().size(), 1);
  QVERIFY(f.prompter.questions()[0].text.contains(QStringLiteral("GONE")));
}

// The analysis window's button beside its history opens the subject on screen.
void TestProgressWindow::analysisWindowButtonOpensTheProgress() {
  Folder f;
  TSoany w(f.ctx);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  auto *button = w.findChild<QPushButton *>(QStringLiteral("ProgressButton"));
  QVERIFY(button);
  QCOMPARE(button->text(), QStringLiteral("历次趋势"));
  QVERIFY(button->isEnabled());
  bool seen = false;
  onNextModal(
      [&f](ProgressWindow &p) {
        QCOMPARE(p.progress().subject.CustNo, QStringLiteral("P'1"));
        QCOMPARE(p.progress().visits.size(), 5);
        QCOMPARE(p.progress().visits[p.selectedVisit()].MKEY, f.shownKey); // the measurement analysed
        QCOMPARE(p.windowTitle(), QStringLiteral("历次趋势 - P'1 王小明"));
      },
      &seen);
  button->click();
  QVERIFY(seen);

  // A subject not in the database: nothing to show, the button is off.
  f.ctx.CurrentSubject.CustNo = QStringLiteral("NONE");
  TSoany other(f.ctx);
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  QVERIFY(!other.findChild<QPushButton *>(QStringLiteral("ProgressButton"))->isEnabled());
}

// One column a visit in date order, the visit without a date last; one row a
// meridian in measuring order; the grade number on the grade colour, an
// unfinished visit grey and empty.
void TestProgressWindow::gridOfGradesByVisit() {
  Folder f;
  const SubjectProgress p = f.load(QStringLiteral("P'1"));
  ProgressWindow w(f.ctx, p);
  QTableWidget *g = w.meridianGrid();
  QCOMPARE(g->columnCount(), 5);
  QCOMPARE(g->rowCount(), 12);
  const QStringList heads{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-04"), QStringLiteral("2026-04-10"),
                          QStringLiteral("2026-06-01"), QStringLiteral("无日期")};
  const MeridianModel &model = f.ctx.model;
  QSet<int> grades;
  for (int c = 0; c < 5; ++c) {
    QCOMPARE(g->horizontalHeaderItem(c)->text(), heads[c]);
    QCOMPARE(p.visits[c].analysed, c != 2);
    for (int r = 0; r < 12 && c == 2; ++r) {
      QCOMPARE(g->item(r, c)->text(), QString());
      QCOMPARE(g->item(r, c)->background().color(), QColor(220, 220, 220));
    }
    for (int r = 0; r < 12 && c != 2; ++r) {
      const int m = model.MeasuringOrder[std::size_t(r + 1)];
      const int grade = p.visits[c].result.MeridianGrade[std::size_t(m)];
      grades << grade;
      QCOMPARE(g->verticalHeaderItem(r)->text(), model.MeridianTable[std::size_t(m)].Name);
      QCOMPARE(g->item(r, c)->text(), QString::number(grade));
      QCOMPARE(g->item(r, c)->background().color(), GradeColour(model, grade));
    }
  }
  QVERIFY2(grades.size() >= 3, "the fixture shows several grades");
  QCOMPARE(w.countLabel()->text(),
           QStringLiteral("编号: P'1   姓名: 王小明   共 5 次测量   1 次没有日期,未画入图中   1 次未完成,无法分析"));
}

// A grid column or a point in the charts chooses a visit; its date, mode and
// indices show beside the grid. The visit without a date is in the grid only.
void TestProgressWindow::choosingAVisit() {
  Folder f;
  const SubjectProgress p = f.load(QStringLiteral("P'1"));
  ProgressWindow w(f.ctx, p);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.selectedVisit(), 3); // the latest dated visit
  QCOMPARE(label(w, "VisitDate")->text(), ShortDateText(day(2026, 6, 1)) + u' ' + LongTimeText(day(2026, 6, 1)));

  QTableWidget *g = w.meridianGrid();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(3, 1)).center());
  QCOMPARE(w.selectedVisit(), 1);
  const AnalysisResult &r = p.visits[1].result;
  QCOMPARE(label(w, "VisitDate")->text(), ShortDateText(day(2026, 3, 4)) + u' ' + LongTimeText(day(2026, 3, 4)));
  QCOMPARE(label(w, "VisitMode")->text(), QStringLiteral("高电位"));
  for (int i = 1; i <= 5; ++i)
    QCOMPARE(label(w, QStringLiteral("VisitIndex%1").arg(i).toLatin1().constData())->text(),
             QStringLiteral("%1   (等级 %2)").arg(FormatIndexValue(r, i).trimmed()).arg(r.IndexGrade[std::size_t(i)]));
  QCOMPARE(label(w, "VisitEci")->text(), FormatBalance(r.MeridianBalance).trimmed());
  QVERIFY(label(w, "VisitState")->isHidden());
  // The charts' tool tip says the same.
  const QStringList tip = w.visitSummary(1).split(u'\n');
  QCOMPARE(tip.size(), 7);
  QCOMPARE(tip[1], IndexCaption(1) + u' ' + FormatIndexValue(r, 1).trimmed());

  g->setCurrentCell(0, 2); // unfinished: no indices
  QCOMPARE(w.selectedVisit(), 2);
  QCOMPARE(label(w, "VisitState")->text(), QStringLiteral("未完成的测量,无法分析"));
  QVERIFY(!label(w, "VisitState")->isHidden());
  QCOMPARE(label(w, "VisitIndex1")->text(), QString());
  QCOMPARE(label(w, "VisitEci")->text(), QString());

  g->setCurrentCell(0, 4);
  QCOMPARE(w.selectedVisit(), 4);
  QCOMPARE(label(w, "VisitDate")->text(), QStringLiteral("无日期 (未画入图中)"));
  QCOMPARE(label(w, "VisitMode")->text(), QStringLiteral("标准电位"));

  // A click on the first point of the charts, where the engine puts it.
  QWidget *chart = w.chart();
  const ProgressSceneOptions o = w.chartOptions();
  const ProgressLayout l = MakeProgressLayout(chart->size(), o);
  const ProgressTimeAxis axis = MakeProgressTimeAxis(p, l.energy.left() + 8, l.energy.width() - 16);
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(ChartRound(axis.x(day(2026, 3, 1))) + 2, l.ratios.center().y()));
  QCOMPARE(w.selectedVisit(), 0);
  QCOMPARE(g->currentColumn(), 0);
  QCOMPARE(label(w, "VisitDate")->text(), ShortDateText(day(2026, 3, 1)) + u' ' + LongTimeText(day(2026, 3, 1)));
  // Between points nothing changes.
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(ChartRound(axis.x(day(2026, 4, 15))), l.energy.center().y()));
  QCOMPARE(w.selectedVisit(), 0);
  // The chosen visit is marked in the charts.
  bool marked = false;
  for (const ChartItem &i : MakeProgressScene(p, f.ctx.model, chart->size(), w.chartOptions()).items)
    marked = marked || (i.kind == ChartItem::Rect && i.box.center().x() == ChartRound(axis.x(day(2026, 3, 1))) &&
                        i.box.width() == 11);
  QVERIFY(marked);
}

// "打  印" prints the page once on the chosen printer (here a PDF file), as a
// landscape sheet, with the progress box's job, which can stop it; without a
// printer a PDF.
void TestProgressWindow::printingOnePage() {
  Folder f;
  ProgressWindow w(f.ctx, f.load(QStringLiteral("P'1")));
  QTemporaryDir out;
  const QString pdf = out.path() + QStringLiteral("/progress.pdf");
  w.reportPrinter().hasPrinter = [] { return true; };
  w.reportPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
  w.reportPrinter().printer().setOutputFileName(pdf);
  int started = 0, finished = 0;
  QString title;
  connect(&f.ctx.printJob, &PrintJob::started, this, [&] {
    ++started;
    title = f.ctx.printJob.title();
  });
  connect(&f.ctx.printJob, &PrintJob::finished, this, [&] { ++finished; });
  w.toolButton(ProgressWindow::PrintButton)->click();
  QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::Printed);
  QCOMPARE(started, 1);
  QCOMPARE(finished, 1);
  QCOMPARE(title, QStringLiteral("历次趋势 P'1"));
  QFile file(pdf);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QVERIFY(bytes.startsWith("%PDF"));
  QCOMPARE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 1);
  QVERIFY(bytes.contains("/MediaBox [0 0 841.89") || bytes.contains("/MediaBox [0 0 842")); // A4 across
  // The printer keeps its own set-up for the other reports.
  QCOMPARE(w.reportPrinter().printer().pageLayout().orientation(), QPageLayout::Portrait);
  QCOMPARE(w.reportPrinter().printer().resolution(), QPrinter(QPrinter::HighResolution).resolution());

  // "打印中断" while it prints: nothing is printed.
  auto abortOnStart = connect(&f.ctx.printJob, &PrintJob::started, this, [&] { f.ctx.printJob.abort(); });
  w.toolButton(ProgressWindow::PrintButton)->click();
  disconnect(abortOnStart);
  QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::Aborted);
  QCOMPARE(finished, 2);

  const QString saved = out.path() + QStringLiteral("/saved.pdf");
  w.reportPrinter().hasPrinter = [] { return false; };
  w.reportPrinter().choosePdfFile = [&](QWidget *, const QString &) { return saved; };
  f.prompter.answer(true);
  w.toolButton(ProgressWindow::PrintButton)->click();
  QCOMPARE(w.lastPrintOutcome(), ReportPrinter::Outcome::SavedPdf);
  QFile second(saved);
  QVERIFY(second.open(QIODevice::ReadOnly));
  QVERIFY(second.read(5).startsWith("%PDF"));
}

// One visit: one column, chosen, drawn in the middle of the time axis.
void TestProgressWindow::oneVisit() {
  Folder f;
  const SubjectProgress p = f.load(QStringLiteral("P2"));
  ProgressWindow w(f.ctx, p);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.meridianGrid()->columnCount(), 1);
  QCOMPARE(w.selectedVisit(), 0);
  QCOMPARE(w.countLabel()->text(), QStringLiteral("编号: P2   姓名: 李四   共 1 次测量"));
  QCOMPARE(label(w, "VisitMode")->text(), QStringLiteral("标准电位"));
  QVERIFY(!label(w, "VisitIndex1")->text().isEmpty());
  const ProgressLayout l = MakeProgressLayout(w.chart()->size(), w.chartOptions());
  QTest::mouseClick(w.chart(), Qt::LeftButton, {}, QPoint(l.energy.center().x(), l.energy.center().y()));
  QCOMPARE(w.selectedVisit(), 0);
  const QImage shot = w.chart()->grab().toImage();
  QVERIFY(!shot.isNull());
}

QTEST_MAIN(TestProgressWindow)
#include "test_progress_window.moc"
