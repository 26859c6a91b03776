/*
 * Tests the manual entry dialog TSomnu and the text check behind it. CheckEntryText and
 * IsEntryCharacter are called directly; the grid is driven by real key clicks in the three modes
 * OnScreen, ChangeStored and AddStored. Each test builds its own Folder: fresh databases in a
 * temporary directory, a virtual clock fixed at 2026-12-11 10:20:30, and a ScriptedPrompter that
 * records every question and gives the scripted answer. OnScreen results land in
 * ctx.CurrentMeasurement, while the two stored modes write to the working database and the
 * subject's PRESOA.
 */
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Prompter.h"
#include "measure/ManualEntry.h"
#include "measure/ui/TSomnu.h"
#include "records/Database.h"
#include "records/RecordStore.h"
#include "records/StabilityText.h"
#include "shell/AppContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// A failure to create or open any of the three databases aborts the run with qFatal, since no test
// here can work without them. dataFolder keeps the trailing slash.
struct Folder {
  QTemporaryDir dir;
  VirtualClock clock;
  ScriptedPrompter prompter;
  AppContext ctx{&clock, &prompter};
  Folder() {
    clock.setNow(QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)));
    QString err;
    const QString p = dir.path() + u'/';
    if (!CreateDatabaseFile(p + QLatin1String(DbFile::Working), DatabaseKind::Working, &err) ||
        !CreateDatabaseFile(p + QLatin1String(DbFile::Reference), DatabaseKind::Reference, &err) ||
        !CreateDatabaseFile(p + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err) ||
        !ctx.database().open(dir.path(), &err))
      qFatal("data folder: %s", qPrintable(err));
    ctx.dataFolder = p;
  }
  // This is the working database connection that the record helpers below read and write.
  QSqlDatabase db() const { return ctx.database().working(); }
};

// Types into the cell as an operator does: the first key opens the editor.
void type(TSomnu &w, int row, int column, const QString &text, bool enter = true) {
  // The cell is selected and the grid focused first. Each later key goes to whatever widget has
  // the focus, so after the first key opens the editor the rest go into it.
  w.grid()->setCurrentCell(row, column);
  w.grid()->setFocus();
  for (QChar c : text)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.grid(), c.toLatin1());
  // With enter false the editor stays open, so a test can end the edit with an arrow, Escape or a
  // focus change instead.
  if (enter)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.grid(), Qt::Key_Return);
  // This lets queued commit handling run before the caller checks the cells.
  QCoreApplication::processEvents();
}

// Key clicks need an active window; a failed QVERIFY returns only from this helper.
void showActive(TSomnu &w) {
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestManualEntry : public QObject {
  Q_OBJECT

private slots:
  // Values above 200 are clamped to 200.0, while 0.09 and below, negatives and blanks give Empty.
  // Shown text has one decimal and is right-aligned to five characters, e.g. "12" gives " 12.0"
  // and "12.34" gives " 12.3". Full-width digits and point are read as ASCII. NotANumber keeps the
  // typed text.
  void checkEntryText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::newRow("above 200") << "250" << int(EntryCheck::Value) << "200.0" << 200.0;
    QTest::newRow("at most 0.09") << "0.05" << int(EntryCheck::Empty) << "" << 0.0;
    QTest::newRow("exactly 0.09") << "0.09" << int(EntryCheck::Empty) << "" << 0.0;
    QTest::newRow("0.1 kept") << "0.1" << int(EntryCheck::Value) << "  0.1" << 0.1;
    QTest::newRow("whole number") << "12" << int(EntryCheck::Value) << " 12.0" << 12.0;
    QTest::newRow("two decimals") << "12.34" << int(EntryCheck::Value) << " 12.3" << 12.3;
    QTest::newRow("negative") << "-5" << int(EntryCheck::Empty) << "" << 0.0;
    QTest::newRow("empty") << "  " << int(EntryCheck::Empty) << "" << 0.0;
    QTest::newRow("point alone") << "." << int(EntryCheck::NotANumber) << "." << 0.0;
    QTest::newRow("minus alone") << "-" << int(EntryCheck::NotANumber) << "-" << 0.0;
    QTest::newRow("two points") << "1.2.3" << int(EntryCheck::NotANumber) << "1.2.3" << 0.0;
    QTest::newRow("full width") << "１２．５" << int(EntryCheck::Value) << " 12.5" << 12.5;
  }
  void checkEntryText() {
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(QString, shown);
    QFETCH(double, value);
    const EntryCheck c = CheckEntryText(typed);
    QCOMPARE(int(c.result), result);
    QCOMPARE(c.text, shown);
    QCOMPARE(c.value, value);
  }

  // Accepted: ASCII and full-width digits, point and minus. Refused: letters, plus, comma, a
  // non-Latin digit, a superscript, a fraction and a space.
  void entryCharacters() {
    for (QChar c : QStringLiteral("0123456789.-０９．－"))
      QVERIFY2(IsEntryCharacter(c), qPrintable(QString(c)));
    for (QChar c : QStringLiteral("a e+,٣²½ "))
      QVERIFY2(!IsEntryCharacter(c), qPrintable(QString(c)));
  }

  // After Enter a value moves one column right, an Empty result stays put, the end of row 1
  // (column 12) wraps to row 2 column 1, and the end of row 2 stays. Letters are dropped, so
  // "a1x2" becomes 12.
  void typingAndEnter_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");
    QTest::newRow("250 becomes 200.0 and moves on") << 1 << 1 << "250" << "200.0" << 1 << 2;
    QTest::newRow("0.05 empties and stays") << 1 << 1 << "0.05" << "" << 1 << 1;
    QTest::newRow("12 after a blank") << 1 << 5 << "12" << " 12.0" << 1 << 6;
    QTest::newRow("letters ignored") << 1 << 3 << "a1x2" << " 12.0" << 1 << 4;
    QTest::newRow("end of row 1 to row 2") << 1 << 12 << "7" << "  7.0" << 2 << 1;
    QTest::newRow("end of row 2 stays") << 2 << 12 << "8.25" << "  8.3" << 2 << 12;
  }
  void typingAndEnter() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    Folder f;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    showActive(w);
    type(w, row, column, typed);
    QTRY_COMPARE(w.cellText(row, column), shown);
    QTRY_COMPARE(w.grid()->currentRow(), toRow);
    QCOMPARE(w.grid()->currentColumn(), toColumn);
    // The clear button is enabled only while a cell holds text; valid input never asks a question.
    QCOMPARE(w.clearButton()->isEnabled(), !shown.isEmpty());
    QVERIFY(f.prompter.questions().isEmpty());
  }

  // An arrow key checks the text being typed and moves on: it is neither lost
  // nor replaced by the cell's former value.
  void arrowKeysCheckTheTypedText() {
    Folder f;
    // PositionSlot maps a grid position to its PointValue slot; the prefilled 63.3 must not come
    // back once 12 has been typed over it.
    f.ctx.CurrentMeasurement.PointValue[size_t(f.ctx.model.PositionSlot[3])] = 63.3;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    showActive(w);
    type(w, 1, 3, QStringLiteral("12"), false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTRY_COMPARE(w.grid()->currentRow(), 2);
    QCOMPARE(w.grid()->currentColumn(), 3);
    QCOMPARE(w.cellText(1, 3), QStringLiteral(" 12.0"));
    type(w, 2, 3, QStringLiteral("250"), false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_COMPARE(w.grid()->currentRow(), 1);
    QCOMPARE(w.cellText(2, 3), QStringLiteral("200.0"));
    // Saving stores the checked 12.0 in the slot for position 3, the cell at row 1, column 3.
    w.SaveClick();
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[size_t(f.ctx.model.PositionSlot[3])], 12.0);
  }

  // Leaving the grid while a cell is being typed checks it too.
  void leavingTheGridWhileTyping() {
    Folder f;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    showActive(w);
    type(w, 1, 4, QStringLiteral("250"), false);
    w.noteBox()->setFocus();
    QTRY_COMPARE(w.cellText(1, 4), QStringLiteral("200.0"));
    QVERIFY(w.clearButton()->isEnabled());
    // "-" alone is not a number: leaving the grid asks one question and keeps the text.
    type(w, 1, 5, QStringLiteral("-"), false);
    w.noteBox()->setFocus();
    QTRY_COMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(w.cellText(1, 5), QStringLiteral("-"));
  }

  // Esc undoes the cell being typed, never the whole entry.
  void escapeKeepsTheEntry() {
    Folder f;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    showActive(w);
    type(w, 1, 1, QStringLiteral("12"));
    type(w, 1, 2, QStringLiteral("34"), false);
    // The first Escape drops the unfinished "34". The second must not close the dialog, and the
    // committed 12.0 stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(w.cellText(1, 1), QStringLiteral(" 12.0"));
    QCOMPARE(w.cellText(1, 2), QString());
  }

  // The meridian names and the side column are fixed: the arrows stop at them.
  void arrowsStayOffTheFixedCells() {
    Folder f;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    showActive(w);
    // The current cell starts at row 1, column 1; Up and Left leave it there because row 0 and
    // column 0 are fixed.
    QCOMPARE(w.grid()->currentRow(), 1);
    QCOMPARE(w.grid()->currentColumn(), 1);
    QTest::keyClick(w.grid(), Qt::Key_Up);
    QTest::keyClick(w.grid(), Qt::Key_Left);
    QCOMPARE(w.grid()->currentRow(), 1);
    QCOMPARE(w.grid()->currentColumn(), 1);
    QTest::keyClick(w.grid(), Qt::Key_Down);
    QCOMPARE(w.grid()->currentRow(), 2);
  }

  // A text that is not a number is named once, kept, and stops storing.
  void notANumber() {
    Folder f;
    f.ctx.CurrentMeasurement.PointValue[1] = 33;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    showActive(w);
    type(w, 1, 2, QStringLiteral("1.2.3"));
    QTRY_COMPARE(f.prompter.questions().size(), 1);
    // This is the meridian of position 2, and its name is built into the expected message.
    const int m = f.ctx.model.PositionMeridian[2];
    // Question type 5 is the one used for an invalid value; the clearing confirmation below uses
    // type 1.
    QCOMPARE(f.prompter.questions().at(0).type, 5);
    QCOMPARE(f.prompter.questions().at(0).text,
             QStringLiteral("左侧 %1 的输入值「1.2.3」不是数值。\n请输入 0.1 - 200.0 的数值。")
                 .arg(f.ctx.model.MeridianTable[size_t(m)].Name));
    QCOMPARE(w.cellText(1, 2), QStringLiteral("1.2.3"));
    // The grid losing the focus checks all cells without asking again.
    w.noteBox()->setFocus();
    QTest::qWait(20);
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(w.cellText(1, 2), QStringLiteral("1.2.3"));
    // Storing waits until it is corrected.
    w.SaveClick();
    // Saving asks a second time, keeps the dialog open, stores nothing and moves the current cell
    // back to the bad column 2.
    QCOMPARE(f.prompter.questions().size(), 2);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[size_t(f.ctx.model.PositionSlot[2])], 0.0);
    QCOMPARE(w.grid()->currentColumn(), 2);
    type(w, 1, 2, QStringLiteral("44"));
    QTRY_COMPARE(w.cellText(1, 2), QStringLiteral(" 44.0"));
    w.SaveClick();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[size_t(f.ctx.model.PositionSlot[2])], 44.0);
    // After the correction the save goes through without any further question.
    QCOMPARE(f.prompter.questions().size(), 2);
  }

  // The subject number contains an apostrophe. The older measurement is dated 2025-03-01; the one
  // being changed has SoDate 0, a stability text and a note. Both have SO[k] = k.
  void changeStoredMeasurement() {
    Folder f;
    SubjectRecord s;
    s.CustNo = QStringLiteral("M'1");
    QString err;
    QVERIFY(InsertSubject(f.db(), s, &err));
    MeasurementRecord older, undated;
    older.CustNo = undated.CustNo = s.CustNo;
    older.SoDate = ToDayNumber(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    for (int k = 1; k <= 24; ++k)
      older.SO[size_t(k)] = undated.SO[size_t(k)] = k;
    SlotArray stability{};
    stability.fill(95);
    undated.STD = BuildStabilityText(stability);
    undated.MEMO1 = QStringLiteral("旧");
    const qint64 olderKey = AppendMeasurement(f.db(), older, &err);
    const qint64 key = AppendMeasurement(f.db(), undated, &err);
    QVERIFY(key > 0);

    TSomnu w(f.ctx, ManualEntry::ChangeStored, key, s.CustNo);
    QCOMPARE(w.windowTitle(), QStringLiteral("经络能量数据修改"));
    QCOMPARE(w.valuesCaption(), QStringLiteral("经络能量修改值"));
    QCOMPARE(w.statusText(),
             QStringLiteral("修改原有数据。请输入 0.1 - 200.0 的数值，不在这个范围内将视为无效的输入值。"));
    // A zero SoDate opens with the date box unticked and both pickers disabled, showing the
    // clock's day.
    QVERIFY(!w.dateBox()->isChecked()); // SoDate 0: no date
    QVERIFY(!w.datePicker()->isEnabled() && !w.timePicker()->isEnabled());
    QCOMPARE(w.datePicker()->date(), QDate(2026, 12, 11));
    QCOMPARE(w.noteBox()->toPlainText(), QStringLiteral("旧"));
    const GridCell first = CellOfPosition(1);
    QCOMPARE(w.cellText(first.row, first.column),
             QStringLiteral("%1.0").arg(f.ctx.model.PositionSlot[1]).rightJustified(3));
    QVERIFY(w.clearButton()->isEnabled());

    // A date later than the other measurement: PRESOA follows it.
    w.dateBox()->setChecked(true);
    // Ticking the date box enables both pickers.
    QVERIFY(w.datePicker()->isEnabled() && w.timePicker()->isEnabled());
    w.datePicker()->setDate(QDate(2026, 2, 3));
    w.timePicker()->setTime(QTime(14, 5, 6));
    // This high-potential setting is stored as SoVota.
    w.SetHighPotential(true);
    w.noteBox()->setPlainText(QStringLiteral("新\n二"));
    showActive(w);
    type(w, first.row, first.column, QStringLiteral("99.5"));
    w.SaveClick();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // FindMeasurement returns an optional; it is dereferenced without a check, so a missing record
    // would crash the test.
    const std::optional<MeasurementRecord> r = FindMeasurement(f.db(), key);
    QCOMPARE(r->SoDate, ToDayNumber(QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6))));
    QVERIFY(r->SoVota);
    QCOMPARE(r->MEMO1, QStringLiteral("新\n二"));
    QCOMPARE(r->SO[size_t(f.ctx.model.PositionSlot[1])], 99.5);
    // The dialog never rewrites the stability text.
    QCOMPARE(r->STD, undated.STD); // stays
    QCOMPARE(r->CustNo, s.CustNo);
    // PRESOA takes the new 2026-02-03 date because it is later than the other measurement's
    // 2025-03-01.
    QCOMPARE(FindSubject(f.db(), s.CustNo)->PRESOA, r->SoDate);
    // Changing one measurement leaves the older one in place.
    QVERIFY(FindMeasurement(f.db(), olderKey));
  }

  void addForSubject() {
    Folder f;
    SubjectRecord s;
    s.CustNo = QStringLiteral("N1");
    QString err;
    QVERIFY(InsertSubject(f.db(), s, &err));
    QWidget opener; // centred on the screen, not over its opener
    opener.setGeometry(0, 0, 200, 100);
    opener.show();
    // The subject is passed as "n1" but was stored as "N1"; the record below carries "N1", so the
    // subject's own spelling is kept.
    TSomnu w(f.ctx, ManualEntry::AddStored, 0, QStringLiteral("n1"), &opener);
    QCOMPARE(w.windowTitle(), QStringLiteral("经络能量数据输入"));
    QCOMPARE(w.valuesCaption(), QStringLiteral("经络能量新增输入值"));
    QVERIFY(w.statusText().startsWith(QStringLiteral("输入经络能量数据。")));
    QVERIFY(w.dateBox()->isChecked());
    // A new entry starts ticked, with the pickers showing the clock's now.
    QCOMPARE(QDateTime(w.datePicker()->date(), w.timePicker()->time()), f.clock.now());
    QVERIFY(!w.clearButton()->isEnabled());
    QVERIFY(!w.highPotential());
    showActive(w);
    // The dialog's centre must lie within 12 pixels (Manhattan distance) of the screen's
    // available-area centre.
    QVERIFY((w.geometry().center() - w.screen()->availableGeometry().center()).manhattanLength() < 12);
    type(w, 1, 1, QStringLiteral("10"));
    type(w, 1, 2, QStringLiteral("20"));
    w.SaveClick();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(w.storedKey() > 0);
    const std::optional<MeasurementRecord> r = FindMeasurement(f.db(), w.storedKey());
    QCOMPARE(r->CustNo, QStringLiteral("N1"));
    QCOMPARE(r->SoDate, ToDayNumber(f.clock.now()));
    // A new record gets no stability text.
    QVERIFY(r->STD.isEmpty());
    QCOMPARE(r->SO[size_t(f.ctx.model.PositionSlot[1])], 10.0);
    QCOMPARE(r->SO[size_t(f.ctx.model.PositionSlot[2])], 20.0);
    QCOMPARE(FindSubject(f.db(), QStringLiteral("N1"))->PRESOA, r->SoDate);
  }

  // OnScreen reads from and writes to CurrentMeasurement. Saving with the date box unticked keeps
  // MeasurementDate 0, leaves stability, corrected values and the stored key alone, and resets
  // AnalysisPage to 0.
  void measurementOnScreen() {
    Folder f;
    Measurement &m = f.ctx.CurrentMeasurement;
    for (int k = 1; k <= 24; ++k) {
      m.PointValue[size_t(k)] = 50.4;
      m.Stability[size_t(k)] = 97;
      m.CorrectedValue[size_t(k)] = 60;
    }
    m.MeasurementDate = 0; // no date yet: the pickers show now, ticked
    m.StoredKey = 12;
    m.Note = QStringList{QStringLiteral("甲")};
    f.ctx.AnalysisPage = 3;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    QVERIFY(w.dateBox()->isChecked());
    QCOMPARE(w.datePicker()->date(), QDate(2026, 12, 11));
    QCOMPARE(w.cellText(1, 1), QStringLiteral("50.4"));
    QCOMPARE(w.noteBox()->toPlainText(), QStringLiteral("甲"));
    w.dateBox()->setChecked(false);
    w.SaveClick();
    QCOMPARE(m.MeasurementDate, 0.0);
    QCOMPARE(m.Stability[1], 97.0);
    QCOMPARE(m.CorrectedValue[1], 60.0);
    QCOMPARE(m.StoredKey, 12);
    QCOMPARE(m.PointValue[1], 50.4);
    QCOMPARE(f.ctx.AnalysisPage, 0);
  }

  // The date-time comes from the pickers' values, not from a date text: a
  // locale with a two-digit year keeps the century.
  void dateNeverThroughText() {
    // The old locale is restored before the comparison, so a failing check does not leave it set
    // for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // short date M/d/yy
    Folder f;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    w.datePicker()->setDate(QDate(1931, 7, 8));
    w.timePicker()->setTime(QTime(23, 59, 58));
    w.SaveClick();
    QLocale::setDefault(before);
    QCOMPARE(FromDayNumber(f.ctx.CurrentMeasurement.MeasurementDate),
             QDateTime(QDate(1931, 7, 8), QTime(23, 59, 58)));
  }

  // Answering no keeps everything. Answering yes empties all 24 cells, disables the clear button,
  // turns high potential off, ticks the date box with both pickers enabled, and returns the
  // current cell to row 1, column 1.
  void clearing() {
    Folder f;
    f.ctx.CurrentMeasurement.PointValue[3] = 7;
    f.ctx.CurrentMeasurement.HighPotential = true;
    TSomnu w(f.ctx, ManualEntry::OnScreen);
    QVERIFY(w.highPotential());
    w.dateBox()->setChecked(false);
    f.prompter.answer(false);
    w.ClearClick();
    QCOMPARE(f.prompter.questions().at(0).type, 1);
    QCOMPARE(f.prompter.questions().at(0).text, QStringLiteral("确定要清除窗口表格中的经络能量数据吗?"));
    QVERIFY(w.clearButton()->isEnabled());
    f.prompter.answer(true);
    w.ClearClick();
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 12; ++c)
        QVERIFY(w.cellText(r, c).isEmpty());
    QVERIFY(!w.clearButton()->isEnabled());
    QVERIFY(!w.highPotential());
    QVERIFY(w.dateBox()->isChecked() && w.datePicker()->isEnabled() && w.timePicker()->isEnabled());
    QCOMPARE(w.grid()->currentRow(), 1);
    QCOMPARE(w.grid()->currentColumn(), 1);
    w.ExitClick();
    // Exiting after clearing writes nothing back, so slot 3 still holds 7.
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[3], 7.0); // "放弃" stores nothing
  }
};

// The dialog tests need a full QApplication for widgets and window activation.
QTEST_MAIN(TestManualEntry)
#include "test_manual_entry.moc"
