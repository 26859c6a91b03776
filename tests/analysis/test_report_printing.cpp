// "打  印" of the analysis window: the options and notes as the controls hold
// them, the print progress box's job, a PDF offered where there is no printer,
// and the abort.
#include "AdviceFixture.h"
#include "analysis/AnalysisReport.h"
#include "analysis/ui/PrintAnalysisReport.h"
#include "analysis/ui/TSoany.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

struct PrintFixture : AdviceFolder {
  PrintFixture() {
    open();
    addSubject(QStringLiteral("A'1"), ToDayNumber(QDate(1990, 1, 10)), true, QStringLiteral("王小明"));
    const qint64 key = addMeasurement(QStringLiteral("A'1"), QDateTime(QDate(2025, 1, 1), QTime(9, 0)),
                                      CaseAValues(), QStringLiteral("旧记录"));
    ctx.CurrentMeasurement = FindMeasurement(working(), key)->toMeasurement();
    ctx.CurrentSubject = FindSubject(working(), QStringLiteral("A'1"))->toSubject();
  }
};

// What "打  印" does, with its outcome.
ReportPrinter::Outcome PrintAnalysisReportOutcome(TSoany &w, Context &ctx) {
  return PrintAnalysisReport(ctx, w.reportPrinter(),
                             AnalysisReportDataOf(ctx, w.session(), w.printOptions(), w.notesText()), &w);
}

QString pdfText(const QString &path) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportPrinting : public QObject {
  Q_OBJECT
private slots:
  void noPrinterOffersPdf();
  void declinedOrAborted();
};

void TestReportPrinting::noPrinterOffersPdf() {
  PrintFixture f;
  TSoany w(f.ctx);
  w.show();
  const QString path = f.dir.filePath(QStringLiteral("report.pdf"));
  QString suggested;
  w.reportPrinter().hasPrinter = [] { return false; };
  w.reportPrinter().choosePdfFile = [&](QWidget *, const QString &s) {
    suggested = s;
    return path;
  };
  // Options taken from the controls when printing starts, notes from the memo.
  w.findChild<QCheckBox *>(QStringLiteral("CheckBox4"))->setChecked(true);       // single-meridian
  w.findChild<QCheckBox *>(QStringLiteral("CheckBox10"))->setChecked(true);      // treatment record
  w.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->setChecked(true); // detailed
  w.findChild<QPlainTextEdit *>(QStringLiteral("Memo4"))->setPlainText(QStringLiteral("今天的新记录"));
  QSignalSpy started(&f.ctx.printJob, &PrintJob::started), finished(&f.ctx.printJob, &PrintJob::finished);
  f.prompter.answer(true);
  w.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();

  QCOMPARE(f.prompter.questions().size(), 1);
  QCOMPARE(f.prompter.questions().first().type, 2);
  QVERIFY(f.prompter.questions().first().text.contains(QStringLiteral("PDF")));
  QVERIFY(suggested.endsWith(QStringLiteral("SOVA Analysis Report_A'1.pdf")));
  QCOMPARE(started.size(), 1);
  QCOMPARE(finished.size(), 1);
  QVERIFY(!f.ctx.printJob.isActive());
  QVERIFY(QFileInfo(path).size() > 1000);
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    QSKIP("pdftotext is not installed");
  const QString text = pdfText(path);
  QVERIFY(text.contains(QStringLiteral("王小明")));
  QVERIFY(text.contains(QStringLiteral("今天的新记录")));
  QVERIFY(!text.contains(QStringLiteral("旧记录")));
  QVERIFY(text.contains(TopicFieldText("DtMA1", 13))); // detailed differentiation
  QVERIFY(text.contains(QStringLiteral("阳盛于阴,机体代谢稍快")));
}

void TestReportPrinting::declinedOrAborted() {
  PrintFixture f;
  TSoany w(f.ctx);
  w.show();
  const QString path = f.dir.filePath(QStringLiteral("report.pdf"));
  int asked = 0;
  w.reportPrinter().hasPrinter = [] { return false; };
  w.reportPrinter().choosePdfFile = [&](QWidget *, const QString &) {
    ++asked;
    return path;
  };
  // "否": nothing is written, no file is asked for.
  f.prompter.answer(false);
  QCOMPARE(PrintAnalysisReportOutcome(w, f.ctx), ReportPrinter::Outcome::Cancelled);
  QCOMPARE(asked, 0);
  QVERIFY(!QFile::exists(path));

  // "打印中断" as soon as the job starts: the job ends unfinished and the
  // partial file is removed.
  connect(&f.ctx.printJob, &PrintJob::started, &f.ctx.printJob, [&] { f.ctx.printJob.abort(); });
  f.prompter.answer(true);
  QCOMPARE(PrintAnalysisReportOutcome(w, f.ctx), ReportPrinter::Outcome::Aborted);
  QCOMPARE(asked, 1);
  QVERIFY(!QFile::exists(path));
  QVERIFY(!f.ctx.printJob.isActive());
}

QTEST_MAIN(TestReportPrinting)
#include "test_report_printing.moc"
