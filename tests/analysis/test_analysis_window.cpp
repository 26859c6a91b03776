// The analysis window: the opening sequence on a subject with three stored
// measurements, choosing an unfinished one, the notes (to the shown key, for
// an unsaved measurement), the advice lists and their echoes, the expert and
// multi-meridian programmes, the print options and their dependent controls,
// and the measurement counter after the window closes.
#include "AdviceFixture.h"
#include "analysis/IndexGrading.h"
#include "analysis/ui/AnalysisChartPage.h"
#include "analysis/ui/TSoany.h"
#include "base/SettingsFile.h"
#include "link/SimulatedInstrument.h"
#include "measure/ui/TSodec.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

template <typename T> T *child(QWidget &w, const QString &name) {
  T *c = w.findChild<T *>(name);
  if (!c)
    qFatal("no child %s", qPrintable(name));
  return c;
}

SlotArray flat(double v) {
  SlotArray a{};
  for (int k = 1; k <= 24; ++k)
    a[size_t(k)] = v;
  return a;
}

QByteArray picture() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// A subject ("O'Brien-1", an apostrophe in the number) with three measurements:
// worked case A (2025-01-01), an unfinished one (2025-02-01) and a flat one
// (2025-03-01), and the window's current measurement set to one of them.
struct WindowFixture : AdviceFolder {
  const QString number = QStringLiteral("O'Brien-1");
  qint64 caseA = 0, unfinished = 0, flatKey = 0;

  WindowFixture() {
    addProgrammes(DbFile::Working,
                  {{"E1", "代谢调理",
                    {{{"ProCond", Digits({{4, '2'}})}}},
                    {{"ProFn", "1010"}, {"ProPrg1", " viewer "}, {"ProParm1", " guide.pdf "},
                     {"ProScrp1", "说明文件"}, {"ProScal", true}, {"ProPict", picture()}}}});
    addProgrammes(DbFile::Programme, {{"M1", "同名", {{{"ProCond", Digits({{24, '1'}})}}}, {}},
                                      {"M2", "同名", {{{"ProCond", Digits({{24, '1'}})}}}, {}}});
    open();
    addSubject(number, ToDayNumber(QDate(1990, 1, 10)), true); // 35.0 at case A
    addSubject(QStringLiteral("OTHER"));
    caseA = addMeasurement(number, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), CaseAValues(), "第一次");
    SlotArray part = flat(40);
    part[7] = 0;
    unfinished = addMeasurement(number, QDateTime(QDate(2025, 2, 1), QTime(9, 30)), part);
    flatKey = addMeasurement(number, QDateTime(QDate(2025, 3, 1), QTime(9, 30)), flat(45), "第三次\n两行");
    addMeasurement(QStringLiteral("OTHER"), QDateTime(QDate(2025, 4, 1), QTime(9, 30)), flat(30));
    ctx.CurrentSubject = FindSubject(working(), number)->toSubject();
    showStored(caseA);
  }

  void showStored(qint64 key) {
    ctx.CurrentMeasurement = FindMeasurement(working(), key)->toMeasurement();
  }
};

QStringList column(QTableWidget *t, int c) {
  QStringList l;
  for (int r = 0; r < t->rowCount(); ++r)
    l << t->item(r, c)->text();
  return l;
}

QStringList items(QListWidget *l) {
  QStringList t;
  for (int i = 0; i < l->count(); ++i)
    t << l->item(i)->text();
  return t;
}

} // namespace

class TestAnalysisWindow : public QObject {
  Q_OBJECT
private slots:
  void opening();
  void choosingMeasurements();
  void notesGoToTheShownKey();
  void notesOfAnUnsavedMeasurement();
  void notesThatCannotBeStored();
  void withoutSubject();
  void adviceListsEcho();
  void programmes();
  void printOptions();
  void printOptionsFromAShortLine();
  void pageAndStatusLine();
  void counterAfterClosing_data();
  void counterAfterClosing();
};

void TestAnalysisWindow::opening() {
  WindowFixture f;
  TSoany w(f.ctx);
  w.show();
  QCOMPARE(w.windowTitle(), QStringLiteral("资料分析"));

  // History: newest first, the shown key located, "*" on the unfinished one.
  auto *history = child<QTableWidget>(w, "DBAdvGrid1");
  QCOMPARE(column(history, 0), QStringList({"1", "*2", "3"}));
  QCOMPARE(history->currentRow(), 2);
  QCOMPARE(column(history, 1).at(2), ShortDateText(ToDayNumber(QDate(2025, 1, 1))));
  QVERIFY(history->isEnabled());
  QVERIFY(child<QPushButton>(w, "RzBitBtn1")->isEnabled());

  // First page of worked case A.
  const AnalysisResult &r = f.ctx.AnalysisResult;
  QCOMPARE(r.IndexGrade[4], -1);
  QCOMPARE(w.session().shownKey(), f.caseA);
  const QList<QLabel *> labels = w.findChildren<QLabel *>();
  auto shows = [&](const QString &text) {
    for (QLabel *l : labels)
      if (l->text() == text)
        return true;
    return false;
  };
  for (int i = 1; i <= 5; ++i)
    QVERIFY2(shows(IndexSentence(i, r.IndexGrade[size_t(i)])), qPrintable(IndexSentence(i, r.IndexGrade[size_t(i)])));
  QVERIFY(shows(QStringLiteral("42.4")));           // Avg: and the body energy row
  QVERIFY2(shows(QStringLiteral("78.6")), qPrintable(QString::number(r.OverallBalance))); // E.C.I. by default
  QVERIFY(shows(QStringLiteral("整体平衡指标")));
  QVERIFY(shows(QStringLiteral("标准电位(正常)")));
  QVERIFY(shows(QStringLiteral("35.0")));           // age at the measurement
  QVERIFY(shows(QStringLiteral("O'Brien-1")));
  QVERIFY(!child<IndexLamp>(w, "ALed1")->isVisible());
  auto *bar = child<GradeBar>(w, "IndexBar1");
  QCOMPARE(bar->parts(), 150);
  QCOMPARE(bar->fill(), 42);
  QCOMPARE(child<GradeBar>(w, "IndexBar4")->colour(), QColor(251, 214, 4));

  auto *balance = child<QTableWidget>(w, "AdvStringGrid2");
  QCOMPARE(balance->item(0, 0)->text(), QStringLiteral("肺经"));
  QCOMPARE(balance->item(0, 1)->text(), QStringLiteral("9.4")); // point 1
  QCOMPARE(balance->item(0, 2)->text(), QStringLiteral("9.3")); // point 7
  QCOMPARE(balance->item(1, 1)->text(), QStringLiteral("[10.0]"));
  QCOMPARE(balance->item(1, 1)->foreground().color(), QColor(0, 0, 255));
  QCOMPARE(balance->item(12, 0)->text(), QStringLiteral("平均"));
  auto *values = child<QTableWidget>(w, "AdvStringGrid1");
  QCOMPARE(values->item(0, 1)->text(), QStringLiteral("肺经"));
  QCOMPARE(values->item(1, 1)->text(), QStringLiteral("42.0"));
  QCOMPARE(values->item(2, 12)->text(), QStringLiteral("46.0"));
  QCOMPARE(values->item(2, 10)->foreground().color(), QColor(128, 128, 0)); // point 22, grade 1

  // Advice: the five index entries, no meridian; the first entry chosen.
  auto *single = child<QListWidget>(w, "ListBox1");
  QCOMPARE(single->count(), 5);
  QCOMPARE(single->currentRow(), 0);
  QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(),
           TopicFieldText("DtMA1", 13) + "\n\n" + TopicFieldText("DtMA2", 13));
  QCOMPARE(child<QListWidget>(w, "ListBox2")->count(), 0);
  QCOMPARE(items(child<QListWidget>(w, "ListBox3")), QStringList({"代谢调理"}));
  QCOMPARE(items(child<QListWidget>(w, "ListBox4")), QStringList({"同名", "同名"}));
  QCOMPARE(child<QPlainTextEdit>(w, "Memo4")->toPlainText(), QStringLiteral("第一次"));
  w.close();
}

void TestAnalysisWindow::choosingMeasurements() {
  WindowFixture f;
  TSoany w(f.ctx);
  w.show();
  auto *history = child<QTableWidget>(w, "DBAdvGrid1");
  auto *values = child<QTableWidget>(w, "AdvStringGrid1");
  const double energy = f.ctx.AnalysisResult.BodyEnergy;

  // The unfinished one: red selection and "Unfinished", nothing else changes.
  history->setCurrentCell(1, 0);
  QCOMPARE(w.session().shownKey(), f.caseA);
  QCOMPARE(f.ctx.AnalysisResult.BodyEnergy, energy);
  QCOMPARE(values->item(1, 1)->text(), QStringLiteral("42.0"));
  QLabel *unfinished = nullptr;
  for (QLabel *l : w.findChildren<QLabel *>())
    if (l->text() == u"Unfinished")
      unfinished = l;
  QVERIFY(unfinished && unfinished->isVisible());
  QVERIFY(history->styleSheet().contains(u"#ff0000"));

  // A complete one: analysed and shown, its notes in the memo.
  history->setCurrentCell(0, 0);
  QCOMPARE(w.session().shownKey(), f.flatKey);
  QCOMPARE(f.ctx.AnalysisResult.BodyEnergy, 45.0);
  QVERIFY(!unfinished->isVisible());
  QVERIFY(history->styleSheet().contains(u"#0000ff"));
  QCOMPARE(values->item(1, 1)->text(), QStringLiteral("45.0"));
  QCOMPARE(child<QPlainTextEdit>(w, "Memo4")->toPlainText(), QStringLiteral("第三次\n两行"));
  // The chart page's grid shares the cursor.
  QCOMPARE(child<QTableWidget>(w, "DBAdvGrid2")->currentRow(), 0);
  w.close();
  // The measurement on screen is not replaced by the one chosen.
  QCOMPARE(f.ctx.CurrentMeasurement.StoredKey, int(f.caseA));
}

void TestAnalysisWindow::notesGoToTheShownKey() {
  WindowFixture f;
  TSoany w(f.ctx);
  w.show();
  auto *history = child<QTableWidget>(w, "DBAdvGrid1");
  auto *memo = child<QPlainTextEdit>(w, "Memo4");
  // Typed for case A, then the cursor moves to the unfinished row: the notes
  // go to case A (the shown key), not to the row under the cursor.
  memo->setPlainText(QStringLiteral("针灸三次"));
  history->setCurrentCell(1, 0);
  QCOMPARE(f.memoOf(f.caseA), QStringLiteral("针灸三次"));
  QCOMPARE(f.memoOf(f.unfinished), QString());
  // The current measurement is case A: its notes follow.
  QCOMPARE(f.ctx.CurrentMeasurement.Note, QStringList({"针灸三次"}));

  // Typed again while the unfinished row is under the cursor, then another
  // measurement is chosen: still case A's.
  memo->appendPlainText(QStringLiteral("复诊"));
  history->setCurrentCell(0, 0);
  QCOMPARE(f.memoOf(f.caseA), QStringLiteral("针灸三次\n复诊"));
  QCOMPARE(f.memoOf(f.unfinished), QString());

  // Notes of the flat one, saved when the window closes; choosing case A
  // again in between shows its stored notes.
  memo->setPlainText(QStringLiteral("第三次已改"));
  history->setCurrentCell(2, 0);
  QCOMPARE(memo->toPlainText(), QStringLiteral("针灸三次\n复诊"));
  history->setCurrentCell(0, 0);
  memo->setPlainText(QStringLiteral("最后"));
  w.close();
  QCOMPARE(f.memoOf(f.flatKey), QStringLiteral("最后"));
  QCOMPARE(f.ctx.CurrentMeasurement.Note, QStringList({"针灸三次", "复诊"}));
}

void TestAnalysisWindow::notesOfAnUnsavedMeasurement() {
  WindowFixture f;
  f.ctx.CurrentMeasurement.StoredKey = 0; // taken, not saved yet
  f.ctx.CurrentMeasurement.Note = {QStringLiteral("旧")};
  const int rowsBefore = int(MeasurementsOf(f.working(), f.number).size());
  QString memosBefore;
  for (const MeasurementRecord &m : MeasurementsOf(f.working(), f.number))
    memosBefore += m.MEMO1 + u'|';
  {
    TSoany w(f.ctx);
    w.show();
    QCOMPARE(child<QTableWidget>(w, "DBAdvGrid1")->currentRow(), -1);
    QCOMPARE(child<QPlainTextEdit>(w, "Memo4")->toPlainText(), QStringLiteral("旧"));
    child<QPlainTextEdit>(w, "Memo4")->setPlainText(QStringLiteral("未储存\n第二行"));
    w.close();
  }
  QCOMPARE(f.ctx.CurrentMeasurement.Note, QStringList({"未储存", "第二行"}));
  QString memosAfter;
  for (const MeasurementRecord &m : MeasurementsOf(f.working(), f.number))
    memosAfter += m.MEMO1 + u'|';
  QCOMPARE(memosAfter, memosBefore);
  QCOMPARE(int(MeasurementsOf(f.working(), f.number).size()), rowsBefore);
}

void TestAnalysisWindow::notesThatCannotBeStored() {
  WindowFixture f;
  TSoany w(f.ctx);
  w.show();
  auto *history = child<QTableWidget>(w, "DBAdvGrid1");
  QString err;
  QVERIFY(DeleteMeasurement(f.working(), f.caseA, &err)); // gone meanwhile
  child<QPlainTextEdit>(w, "Memo4")->setPlainText(QStringLiteral("不可遗失"));
  f.prompter.clear();
  history->setCurrentCell(0, 0);
  // Told in Chinese; the window stays on the measurement the notes belong to.
  QCOMPARE(f.prompter.questions().size(), 1);
  QVERIFY(f.prompter.questions().at(0).text.startsWith(QStringLiteral("处置记录未能储存")));
  QCOMPARE(history->currentRow(), 2);
  QCOMPARE(w.session().shownKey(), f.caseA);
  QCOMPARE(w.notesText(), QStringLiteral("不可遗失"));
  QVERIFY(w.session().notesChanged());
  w.close();
  // Closing tries again and says so again; the current notes keep the text.
  QCOMPARE(f.prompter.questions().size(), 2);
  QCOMPARE(f.ctx.CurrentMeasurement.Note, QStringList({"不可遗失"}));
}

void TestAnalysisWindow::withoutSubject() {
  WindowFixture f;
  f.ctx.CurrentSubject = Subject();
  f.ctx.CurrentMeasurement.StoredKey = 0;
  TSoany w(f.ctx);
  w.show();
  auto *history = child<QTableWidget>(w, "DBAdvGrid1");
  QCOMPARE(history->rowCount(), 0);
  QVERIFY(!history->isEnabled());
  QVERIFY(!child<QPushButton>(w, "RzBitBtn1")->isEnabled());
  QCOMPARE(child<QListWidget>(w, "ListBox1")->count(), 5); // the analysis is still shown
  w.close();
}

void TestAnalysisWindow::adviceListsEcho() {
  WindowFixture f;
  // LU deficient, ST excess, PC 1 and -1.
  SlotArray v = flat(40);
  v[1] = v[7] = 25;   // LU both low
  v[18] = v[24] = 60; // ST both high
  v[2] = 50;          // PC left high
  v[8] = 28;          // PC right low
  f.ctx.CurrentMeasurement.PointValue = v;
  f.ctx.CurrentMeasurement.StoredKey = 0;
  TSoany w(f.ctx);
  w.show();
  auto *single = child<QListWidget>(w, "ListBox1");
  auto *diet = child<QListWidget>(w, "ListBox2");
  auto *upper = child<QPlainTextEdit>(w, "Memo1");
  auto *lower = child<QPlainTextEdit>(w, "Memo2");
  auto *dietText = child<QPlainTextEdit>(w, "Memo3");
  const QStringList singles = items(single);
  QVERIFY2(singles.size() >= 7, qPrintable(singles.join(u',')));
  QCOMPARE(items(diet).size(), singles.size() - 5);

  // Opening: the first entry of each list, without echoing each other.
  QCOMPARE(single->currentRow(), 0);
  QCOMPARE(diet->currentRow(), 0);
  QVERIFY(upper->toPlainText().startsWith(TopicFieldText("DtMA1", 13)));
  QVERIFY(dietText->toPlainText().startsWith(TopicFieldText("DtMA3", 1)));

  // A meridian entry chooses its diet entry.
  w.SingleMeridianClick(singles.size() - 1);
  QCOMPARE(diet->currentRow(), diet->count() - 1);
  QVERIFY(upper->toPlainText().startsWith(QStringLiteral("【胃经异常辨证】")));
  QCOMPARE(lower->toPlainText(), TopicFieldText("DtMH5", 12));
  QCOMPARE(dietText->toPlainText(), TopicFieldText("DtMA3", 12) + "\n\n" + TopicFieldText("DtMH4", 12));
  // A diet entry chooses its meridian entry.
  w.DietClick(0);
  QCOMPARE(single->currentRow(), 5);
  QVERIFY(upper->toPlainText().startsWith(QStringLiteral("【肺经异常辨证】")));
  QCOMPARE(lower->toPlainText(), TopicFieldText("DtML5", 1));
  // An index entry leaves the diet list alone.
  w.SingleMeridianClick(2);
  QCOMPARE(diet->currentRow(), 0);
  QVERIFY(lower->toPlainText().isEmpty());

  // Select all and paste into the notes.
  auto *paste = child<QPushButton>(w, "BitBtn7");
  QVERIFY(!paste->isEnabled());
  w.SelectAllClick(TSoany::MeridianPage);
  QVERIFY(paste->isEnabled());
  child<QPlainTextEdit>(w, "Memo4")->setPlainText(QStringLiteral("记录"));
  w.PasteClick(TSoany::MeridianPage);
  QVERIFY(!paste->isEnabled());
  QCOMPARE(w.notesText(), QStringLiteral("记录\n\n") + upper->toPlainText());
  QVERIFY(w.session().notesChanged());
  w.close();
  QCOMPARE(f.ctx.CurrentMeasurement.Note.first(), QStringLiteral("记录"));
}

void TestAnalysisWindow::programmes() {
  WindowFixture f;
  TSoany w(f.ctx);
  w.show();
  // Expert programme of case A (yin/yang below 0): its description, picture
  // label and program buttons by ProFn.
  QCOMPARE(child<QPlainTextEdit>(w, "Memo5")->toPlainText(), QStringLiteral("说明 E1"));
  QCOMPARE(child<QLabel>(w, "PictureScaleLabel")->text(), QStringLiteral("Scale"));
  auto *picture = child<QLabel>(w, "DBImage1");
  QCOMPARE(picture->pixmap().size(), QSize(40, 30));
  QVERIFY(!picture->hasScaledContents()); // at its own scale
  auto *b1 = child<QPushButton>(w, "ProgramButton1");
  QVERIFY(b1->isEnabled());
  QVERIFY(!child<QPushButton>(w, "ProgramButton2")->isEnabled());
  QCOMPARE(b1->toolTip(), QStringLiteral("说明文件"));
  f.launcher.executables << QStringLiteral("viewer"); // a program the launcher finds
  b1->click();
  QCOMPARE(f.launcher.calls.size(), 1);
  QCOMPARE(f.launcher.calls.at(0).program, QStringLiteral("viewer"));
  QCOMPARE(f.launcher.calls.at(0).parameters, QStringLiteral("guide.pdf"));

  // Multi-meridian programmes of one name show their own texts.
  auto *multi = child<QListWidget>(w, "ListBox4");
  auto *dietText = child<QPlainTextEdit>(w, "Memo3");
  w.MultiMeridianClick(1);
  QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QStringLiteral("说明 M2"));
  QCOMPARE(dietText->toPlainText(), QStringLiteral("M2 建议1"));
  QVERIFY(child<QPlainTextEdit>(w, "Memo2")->toPlainText().isEmpty());
  QCOMPARE(child<QListWidget>(w, "ListBox1")->currentRow(), -1);
  auto *button3 = child<QToolButton>(w, "AdviceButton3");
  QVERIFY(button3->isEnabled());
  QVERIFY(child<QToolButton>(w, "AdviceButton1")->isChecked());
  button3->click();
  QCOMPARE(dietText->toPlainText(), QStringLiteral("M2 建议3"));
  QVERIFY(button3->isChecked() && !child<QToolButton>(w, "AdviceButton1")->isChecked());
  w.MultiMeridianClick(0);
  QCOMPARE(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), QStringLiteral("说明 M1"));
  QCOMPARE(multi->currentRow(), 0);
  // They stay enabled across pages only while multi-meridian advice is shown.
  w.pages()->setCurrentIndex(TSoany::ExpertPage);
  w.pages()->setCurrentIndex(TSoany::HealthPage);
  QVERIFY(button3->isEnabled());
  w.SingleMeridianClick(1);
  QVERIFY(!button3->isEnabled());
  QCOMPARE(multi->currentRow(), -1);
  w.pages()->setCurrentIndex(TSoany::MeridianPage);
  QVERIFY(!button3->isEnabled());

  // No expert programme matches the flat measurement: empty description, no
  // picture, and no program button left from the previous programme.
  child<QTableWidget>(w, "DBAdvGrid1")->setCurrentCell(0, 0);
  QCOMPARE(child<QListWidget>(w, "ListBox3")->count(), 0);
  QVERIFY(child<QPlainTextEdit>(w, "Memo5")->toPlainText().isEmpty());
  QVERIFY(!b1->isEnabled());
  b1->click();
  QCOMPARE(f.launcher.calls.size(), 1);
  w.close();
}

void TestAnalysisWindow::printOptions() {
  WindowFixture f;
  {
    TSoany w(f.ctx);
    w.show();
    QCOMPARE(w.printOptions(), PrintOptions()); // the default line
    // Dependent controls.
    auto *single = child<QCheckBox>(w, "CheckBox4");
    auto *ryodoraku = child<QCheckBox>(w, "CheckBox14");
    QVERIFY(!ryodoraku->isEnabled());
    single->setChecked(true);
    QVERIFY(ryodoraku->isEnabled());
    auto *measured = child<QCheckBox>(w, "CheckBox1");
    measured->setChecked(false);
    QVERIFY(!child<QCheckBox>(w, "CheckBox33")->isEnabled());
    child<QCheckBox>(w, "CheckBox32")->setChecked(false);
    QVERIFY(!child<QRadioButton>(w, "RadioButton8")->isEnabled());
    QVERIFY(!child<QRadioButton>(w, "RadioButton9")->isEnabled());
    auto *margin = child<QCheckBox>(w, "CheckBox30");
    auto *stepper = child<QSpinBox>(w, "UpDown1");
    auto *unit = child<QComboBox>(w, "ComboBox1");
    QVERIFY(!stepper->isEnabled() && !unit->isEnabled() && !child<QRadioButton>(w, "RadioButton3")->isEnabled());
    margin->setChecked(true);
    QVERIFY(stepper->isEnabled() && unit->isEnabled() && child<QRadioButton>(w, "RadioButton4")->isEnabled());

    // The margin in inches: 20 mm shows 0.8 at position 8; one step up is 22.86 mm.
    auto *display = child<QLabel>(w, "MarginDisplay");
    QCOMPARE(display->text(), QLocale().toString(2.0, 'f', 1));
    QCOMPARE(stepper->value(), 20);
    unit->setCurrentIndex(1);
    QCOMPARE(display->text(), QLocale().toString(0.8, 'f', 1));
    QCOMPARE(stepper->value(), 8);
    QCOMPARE(stepper->maximum(), 40);
    stepper->stepUp();
    QCOMPARE(w.headerMargin(), 22.86);
    QCOMPARE(display->text(), QLocale().toString(0.9, 'f', 1));
    child<QComboBox>(w, "ComboBox2")->setCurrentIndex(2);
    w.close();
  }
  // Written with the margin as "%3.0f".
  QCOMPARE(f.ctx.settings.PrintOptions,
           QStringLiteral("00111" "0000000000000000000000000" "10101" " 23" "1011"));
  QCOMPARE(f.ctx.settings.BalanceDisplay, 2);
  Settings s;
  QVERIFY(ReadSettings(s, f.ctx.settingsFilePath()).ok);
  QCOMPARE(s.PrintOptions, f.ctx.settings.PrintOptions);
}

void TestAnalysisWindow::printOptionsFromAShortLine() {
  WindowFixture f;
  f.ctx.settings.PrintOptions = QStringLiteral("1x0");
  f.ctx.settings.BalanceDisplay = 0;
  TSoany w(f.ctx);
  w.show();
  PrintOptions expected;
  expected.detailed = true;
  expected.barChart = false;
  QCOMPARE(w.printOptions(), expected);
  bool balanceShown = false;
  for (QLabel *l : w.findChildren<QLabel *>())
    balanceShown = balanceShown || (l->isVisible() && l->text() == u"整体平衡指标");
  QVERIFY(!balanceShown);
  w.close();
  QCOMPARE(f.ctx.settings.PrintOptions,
           QStringLiteral("1101" "00000000000000000000000000" "10000" " 20" "1111"));
}

void TestAnalysisWindow::pageAndStatusLine() {
  WindowFixture f;
  f.ctx.AnalysisPage = 3;
  {
    TSoany w(f.ctx);
    w.show();
    QCOMPARE(w.pages()->currentIndex(), 3);
    auto *multi = child<QListWidget>(w, "ListBox4");
    QVERIFY(multi->isVisible());
    const QStatusBar *bar = w.findChild<QStatusBar *>();
    QStringList texts;
    for (QLabel *l : bar->findChildren<QLabel *>())
      texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("本功能所有数据仅供研究参考，身体不适仍应洽询专业医师。")));
    QVERIFY(texts.contains(QStringLiteral("请至【食疗项目】中点选需要详细说明的食疗数据。")));
    w.pages()->setCurrentIndex(0);
    QVERIFY(!multi->isVisible());
    texts.clear();
    for (QLabel *l : bar->findChildren<QLabel *>())
      texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("【性别】会影响部份辨证,请留意其正确性。")));
    w.pages()->setCurrentIndex(2);
    QVERIFY(multi->isVisible());
    // "载入分析记录" shows the chart page's grid; a page change hides it.
    w.pages()->setCurrentIndex(1);
    auto *grid2 = child<QTableWidget>(w, "DBAdvGrid2");
    QVERIFY(!grid2->isVisible());
    child<QPushButton>(w, "RzBitBtn1")->click();
    QVERIFY(grid2->isVisible());
    // A chart button hides it first.
    QVERIFY(w.chartPage() && w.chartPage()->isVisible());
    child<QPushButton>(w, "RzBitBtn3")->click();
    QVERIFY(!grid2->isVisible());
    QCOMPARE(f.ctx.ChartGroup, 2);
    child<QPushButton>(w, "RzBitBtn1")->click();
    QVERIFY(grid2->isVisible());
    w.pages()->setCurrentIndex(5);
    QVERIFY(!grid2->isVisible());
    w.close();
  }
  QCOMPARE(f.ctx.AnalysisPage, 5);
}

void TestAnalysisWindow::counterAfterClosing_data() {
  QTest::addColumn<int>("pointsTaken");
  QTest::addColumn<int>("increments");
  QTest::newRow("11 points") << 11 << 0;
  QTest::newRow("24 points") << 24 << 1;
}

void TestAnalysisWindow::counterAfterClosing() {
  QFETCH(int, pointsTaken);
  QFETCH(int, increments);
  WindowFixture f;
  SimulatedInstrument sim(f.clock);
  sim.setCounter(700);
  sim.plugInto(f.ctx);
  f.ctx.SystemReady = true;
  f.ctx.settings.SoundMode = 0;
  f.ctx.CurrentMeasurement.PointsTaken = pointsTaken;
  TSodec measure(f.ctx);
  int whileOpen = -1;
  bool measureHidden = false;
  measure.setWindowFactory(TSodec::Analysis, [&](Context &c, QWidget *p) -> std::unique_ptr<QDialog> {
    auto w = std::make_unique<TSoany>(c, p);
    TSoany *raw = w.get();
    QTimer::singleShot(0, raw, [&, raw] {
      whileOpen = sim.counter();
      measureHidden = !measure.windowHandle() || !measure.windowHandle()->isVisible();
      raw->close();
    });
    return w;
  });
  measure.show();
  measure.toolButton(TSodec::AnalysisButton)->click();
  QCOMPARE(whileOpen, 700); // not while the analysis is open
  QVERIFY(measureHidden);
  QCOMPARE(sim.counter(), 700 + increments);
  QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, increments ? 0 : pointsTaken);
  QVERIFY(measure.isVisible());
}

QTEST_MAIN(TestAnalysisWindow)
#include "test_analysis_window.moc"
