/*
 * Tests the record browser window on a fixture folder of subjects and measurements: the lists and
 * counts it shows, which tool buttons are enabled while each list is active, loading a measurement
 * into the shared context with or without a confirmation question, deleting subjects and
 * measurements, and editing through injected manual entry and subject editor runners. Each test
 * builds its own fixture, opens a TSoread on the fixture's context, drives it through button
 * clicks or its slot methods, then checks the widgets and the database through SQL counts and
 * lookups. Before an action, the fixture's prompter is given the answer to return, and afterwards
 * its recorded questions are checked. A subject's PRESOA is checked to follow its latest
 * measurement date after every change.
 */
#include "link/SimulatedInstrument.h"
#include "measure/ui/TSomnu.h"
#include "records/CalculatedFields.h"
#include "records/ListsFixture.h"
#include "records/MeasurementQueryModel.h"
#include "records/StabilityText.h"
#include "records/SubjectEditing.h"
#include "records/SubjectList.h"
#include "records/ui/MeasurementListView.h"
#include "records/ui/SubjectListWidget.h"
#include "records/ui/TSoread.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Day number of the date at hour h, 9 by default, so fixtures and expected values share one time
// of day; day(2025, 8, 1) is 1 August 2025 at 09:00.
double day(int y, int m, int d, int h = 9) {
  return ToDayNumber(QDateTime(QDate(y, m, d), QTime(h, 0)));
}

// Two subjects: "O'1" (an apostrophe) with three measurements, "P2" with one.
struct Browsing : ListsFolder {
  // Keys returned by addMeasurement, named by date order rather than by the order of insertion.
  qint64 oldest = 0, middle = 0, newest = 0, other = 0;
  Browsing() {
    addSubject(QStringLiteral("O'1"), QStringLiteral("欧阳"), ToDayNumber(QDate(1970, 1, 1)), false);
    addSubject(QStringLiteral("P2"), QStringLiteral("潘"));
    // Inserted out of date order (oldest, newest, middle), so a list sorted newest first differs
    // from key order.
    oldest = addMeasurement(QStringLiteral("O'1"), day(2025, 1, 1));
    newest = addMeasurement(QStringLiteral("O'1"), day(2026, 3, 1));
    middle = addMeasurement(QStringLiteral("O'1"), day(2025, 8, 1));
    other = addMeasurement(QStringLiteral("P2"), day(2026, 1, 1));
    // Set in lower case; showing() expects "O'1" selected, so the browser finds the subject
    // without regard to case.
    ctx.CurrentSubject.CustNo = QStringLiteral("o'1");
  }
  // Dereferences FindSubject's result, so the subject must exist.
  double presoa(const QString &no) const { return FindSubject(db(), no)->PRESOA; }
  // Writes PRESOA straight to the table with bound values, so "O'1" needs no quoting; tests plant
  // a wrong value and expect the browser to put the right one back.
  void setPresoa(const QString &no, double v) {
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE SoCust SET PRESOA = ? WHERE CustNo = ?"));
    q.addBindValue(v);
    q.addBindValue(no);
    QVERIFY(q.exec());
  }
};

// Manual entry as the operator uses it in the browser, without its own loop.
TSoread::ManualEntryRunner entryThat(std::function<void(TSomnu &)> act) {
  // Builds the entry window with the browser's arguments and applies act in place of running its
  // loop; the key it stored comes back, or 0 when nothing was stored.
  return [act](Context &c, int mode, qint64 mkey, const QString &no, QWidget *p) -> qint64 {
    TSomnu w(c, mode, mkey, no, p);
    act(w);
    return w.stored() ? w.storedKey() : 0;
  };
}

} // namespace

class TestRecordBrowser : public QObject {
  Q_OBJECT

private slots:
  void showing() {
    Browsing f;
    TSoread b(f.ctx);
    QCOMPARE(b.windowTitle(), QStringLiteral("经络能量资料处理"));
    // The subject on screen (any case) with its measurements, newest first.
    QCOMPARE(b.subjectList()->list().currentCustNo(), QStringLiteral("O'1"));
    // Three measurements of "O'1", and the newest one (2026-03-01) is current.
    QCOMPARE(b.measurementList()->query().rowCount(), 3);
    QCOMPARE(b.measurementList()->currentKey(), f.newest);
    QCOMPARE(b.countText(), SubjectList::CombinedCountText(2, 3));
    QCOMPARE(b.subjectList()->countLabel()->text(), QStringLiteral("     2  -  [ 3 ]"));
    QVERIFY(b.detailGrid()->isHidden());
    QVERIFY(b.notePanel()->isHidden());
    // The subject list is active: its buttons work, the measurement ones not.
    QVERIFY(b.subjectListActive());
    // Indexed by k - 1, so LoadButton is 1; with the subject list active, Load and the measurement
    // buttons are off.
    const bool subjectOn[] = {false, true, true, true, false, false, false, true, true, true};
    for (int k = TSoread::LoadButton; k <= TSoread::ExitButton; ++k)
      QVERIFY2(b.toolButton(k)->isEnabled() == subjectOn[k - 1], qPrintable(b.toolButton(k)->text()));
    // Entering the measurement list swaps which buttons are enabled.
    b.EnterMeasurementList();
    const bool measureOn[] = {true, false, false, false, true, true, true, true, true, true};
    for (int k = TSoread::LoadButton; k <= TSoread::ExitButton; ++k)
      QVERIFY2(b.toolButton(k)->isEnabled() == measureOn[k - 1], qPrintable(b.toolButton(k)->text()));
    // Another subject lists its own measurements and the counts follow.
    b.subjectList()->list().setCurrentRow(1);
    QCOMPARE(b.measurementList()->query().rowCount(), 1);
    QCOMPARE(b.countText(), SubjectList::CombinedCountText(2, 1));
  }

  void load_data() {
    QTest::addColumn<bool>("confirm");  // LoadNeedsConfirmation (opened from the main window)
    QTest::addColumn<bool>("button");   // "载入资料" rather than a double click
    QTest::addColumn<bool>("answer");
    // Only a double click with confirmation asks; the Load button and the measurement window's
    // path load without asking.
    QTest::newRow("double click, confirmed") << true << false << true;
    QTest::newRow("double click, declined") << true << false << false;
    QTest::newRow("load button asks nothing") << true << true << false;
    QTest::newRow("from the measurement window") << false << false << false;
  }
  void load() {
    QFETCH(bool, confirm);
    QFETCH(bool, button);
    QFETCH(bool, answer);
    Browsing f;
    SlotArray st{};
    // Slots 1 to 24 get 90.1 to 92.4; slot 24 is 90 + 24 / 10 = 92.4, checked below.
    for (int k = 1; k <= 24; ++k)
      st[size_t(k)] = 90 + k / 10.0;
    QSqlQuery q(f.db());
    // SoVota = 1 comes back as HighPotential, and the two-line MEMO1 as two Note entries.
    q.prepare(QStringLiteral("UPDATE SoData SET STD = ?, MEMO1 = ?, SoVota = 1 WHERE MKEY = ?"));
    q.addBindValue(BuildStabilityText(st));
    q.addBindValue(QStringLiteral("一\n二"));
    q.addBindValue(f.middle);
    QVERIFY(q.exec());
    f.ctx.LoadNeedsConfirmation = confirm;
    // Set to 4 so the load can be seen to reset it to 0.
    f.ctx.AnalysisPage = 4;
    TSoread b(f.ctx);
    b.EnterMeasurementList();
    // Selects the middle measurement by finding its row through its key.
    b.measurementList()->setCurrentIndex(
        b.measurementList()->model()->index(b.measurementList()->query().findKey(f.middle), 0));
    f.prompter.answer(answer);
    button ? b.toolButton(TSoread::LoadButton)->click() : b.LoadMeasurement();
    // Asked only with confirmation on and a double click (LoadMeasurement); answer is consumed
    // only then.
    const bool asked = confirm && !button;
    QCOMPARE(f.prompter.questions().size(), asked ? 1 : 0);
    if (asked) {
      QCOMPARE(f.prompter.questions().at(0).type, 1);
      QCOMPARE(f.prompter.questions().at(0).text, QStringLiteral("确定要要加载这一笔记录吗？"));
    }
    const bool loaded = !asked || answer;
    QCOMPARE(b.result(), int(loaded ? QDialog::Accepted : QDialog::Rejected));
    // The flag stays set only when the question was declined; a load clears it.
    QCOMPARE(f.ctx.LoadNeedsConfirmation, confirm && !loaded);
    if (!loaded) {
      QCOMPARE(f.ctx.CurrentMeasurement.StoredKey, 0);
      return;
    }
    // Loading fills the current measurement and the current subject from the stored rows.
    const Measurement &m = f.ctx.CurrentMeasurement;
    QCOMPARE(qint64(m.StoredKey), f.middle);
    QCOMPARE(m.MeasurementDate, day(2025, 8, 1));
    QVERIFY(m.HighPotential);
    QCOMPARE(m.Note, QStringList({QStringLiteral("一"), QStringLiteral("二")}));
    QCOMPARE(m.PointValue[24], 34.0);
    QCOMPARE(m.Stability[24], 92.4);
    QCOMPARE(m.PointsTaken, 0);
    // The subject number now has its stored case, not the lower case set by the fixture.
    QCOMPARE(f.ctx.CurrentSubject.CustNo, QStringLiteral("O'1"));
    QCOMPARE(f.ctx.CurrentSubject.Name, QStringLiteral("欧阳"));
    QVERIFY(!f.ctx.CurrentSubject.MaleSubject);
    QCOMPARE(f.ctx.CurrentSubject.BirthDate, ToDayNumber(QDate(1970, 1, 1)));
    QCOMPARE(f.ctx.AnalysisPage, 0);
  }

  // A subject with no measurements: Load is disabled, and neither LoadMeasurement nor LoadClick
  // asks anything or accepts the dialog.
  void loadFromEmptyListDoesNothing() {
    ListsFolder f;
    f.addSubject(QStringLiteral("E1"));
    TSoread b(f.ctx);
    b.EnterMeasurementList();
    QVERIFY(!b.toolButton(TSoread::LoadButton)->isEnabled());
    b.LoadMeasurement();
    b.LoadClick();
    QVERIFY(f.prompter.questions().isEmpty());
    QCOMPARE(b.result(), int(QDialog::Rejected));
  }

  void openedFromTheMainWindowAsks() {
    ListsFolder f;
    SimulatedInstrument sim(f.clock);
    sim.plugInto(f.ctx);
    TSoForm main(f.ctx);
    // Cleared first, so the flag seen inside the factory must come from OpenModal.
    f.ctx.LoadNeedsConfirmation = false;
    bool flag = false;
    // With true, the main window sets LoadNeedsConfirmation before calling the factory; the
    // factory returns no dialog.
    main.OpenModal(
        [&](AppContext &c, QWidget *) {
          flag = c.LoadNeedsConfirmation;
          return std::unique_ptr<QDialog>();
        },
        true);
    QVERIFY(flag);
  }

  // Deleting a subject takes its measurements, in one step, whatever its number.
  void deleteSubject_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("deleted") << false;
    QTest::newRow("refused half-way: both kept") << true;
  }
  void deleteSubject() {
    QFETCH(bool, refused);
    Browsing f;
    if (refused) {
      QSqlQuery t(f.db());
      // The trigger aborts every delete on SoCust, so the subject's deletion fails after its
      // measurements could have gone; both tables must be left whole.
      QVERIFY(t.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON SoCust "
                                    "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")));
    }
    TSoread b(f.ctx);
    // The first click is declined: the question is asked and all four measurements remain.
    f.prompter.answer(false);
    b.toolButton(TSoread::DeleteSubjectButton)->click();
    QCOMPARE(f.prompter.questions().at(0).type, 2);
    QCOMPARE(f.prompter.questions().at(0).text, QStringLiteral("确定要删除本受测者的所有数据吗? (包括所有检测数据)"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 4);
    f.prompter.answer(true);
    b.DeleteSubjectClick();
    if (refused) {
      // Declined question, accepted question, then an error message of type 5.
      QCOMPARE(f.prompter.questions().size(), 3);
      QCOMPARE(f.prompter.questions().at(2).type, 5);
      QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), 2);
      QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 4);
      QCOMPARE(b.subjectList()->list().currentCustNo(), QStringLiteral("O'1"));
      return;
    }
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), 1);
    // Nothing orphaned: every measurement left belongs to a subject.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustKey NOT IN (SELECT CustKey FROM SoCust)")),
             0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 1);
    // The following subject is selected with its list.
    QCOMPARE(b.subjectList()->list().currentCustNo(), QStringLiteral("P2"));
    QCOMPARE(b.measurementList()->query().rowCount(), 1);
    QCOMPARE(b.countText(), SubjectList::CombinedCountText(1, 1));
    // The last one goes too; the list is empty and its buttons follow.
    b.DeleteSubjectClick();
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);
    QVERIFY(!b.toolButton(TSoread::ChangeSubjectButton)->isEnabled());
    QVERIFY(!b.toolButton(TSoread::DeleteSubjectButton)->isEnabled());
    QVERIFY(b.toolButton(TSoread::AddSubjectButton)->isEnabled());
  }

  // A stored measurement moved back in time: PRESOA follows the latest.
  void changeMeasurementDate() {
    Browsing f;
    TSoread b(f.ctx);
    b.EnterMeasurementList();
    // The newest, 2026-03-01, is current; the runner moves it to 2024-06-01.
    QCOMPARE(b.measurementList()->currentKey(), f.newest);
    b.setManualEntryRunner(entryThat([](TSomnu &w) {
      // Mode 1 is a change of a stored measurement.
      QCOMPARE(w.EntryMode(), 1);
      w.datePicker()->setDate(QDate(2024, 6, 1));
      w.SaveClick();
    }));
    b.toolButton(TSoread::ChangeMeasurementButton)->click();
    // With the newest moved back, the latest is now the middle one, 2025-08-01.
    QCOMPARE(f.presoa(QStringLiteral("O'1")), day(2025, 8, 1));
    // Only the date was changed, so the stored time stays 09:00.
    QCOMPARE(FindMeasurement(f.db(), f.newest)->SoDate, day(2024, 6, 1, 9));
    // Still selected, now last in the list.
    QCOMPARE(b.measurementList()->currentKey(), f.newest);
    // Row 2 is the last of three: the moved measurement is now the oldest.
    QCOMPARE(b.measurementList()->currentRowIndex(), 2);
    QVERIFY(!b.subjectListActive());
    // The subject list's PRESOA_C column shows the new latest date as list text.
    QCOMPARE(b.subjectList()->list().model().value(b.subjectList()->list().currentRow(), QStringLiteral("PRESOA_C"),
                                                   Qt::DisplayRole),
             ListDateTimeText(day(2025, 8, 1)));
  }

  // Through the real manual entry window, opened modally by the browser.
  void addMeasurementByHand() {
    Browsing f;
    TSoread b(f.ctx);
    // Installs the real manual entry window; the timer below fills it once its modal loop is
    // running.
    UseManualEntry(b);
    b.subjectList()->list().setCurrentRow(1); // P2
    b.EnterMeasurementList();
    QString title;
    QTimer::singleShot(0, this, [&] {
      auto *w = qobject_cast<TSomnu *>(QApplication::activeModalWidget());
      if (!w)
        return;
      title = w->windowTitle();
      // Cell (1, 1) is position 1, whose slot is checked for 77 below.
      w->grid()->item(1, 1)->setText(QStringLiteral("77"));
      w->datePicker()->setDate(QDate(2026, 12, 1));
      w->timePicker()->setTime(QTime(8, 30));
      w->SaveClick();
    });
    b.toolButton(TSoread::AddMeasurementButton)->click();
    QCOMPARE(title, QStringLiteral("经络能量数据输入"));
    QCOMPARE(b.measurementList()->query().rowCount(), 2);
    const qint64 key = b.measurementList()->currentKey();
    // A new measurement gets a key above every existing one.
    QVERIFY(key > f.other);
    QCOMPARE(b.measurementList()->currentRowIndex(), 0); // the newest
    const std::optional<MeasurementRecord> r = FindMeasurement(f.db(), key);
    QCOMPARE(r->CustNo, QStringLiteral("P2"));
    QCOMPARE(r->SO[size_t(f.ctx.model.PositionSlot[1])], 77.0);
    // PRESOA takes both the date and the time entered, 08:30 rather than 09:00.
    QCOMPARE(f.presoa(QStringLiteral("P2")), ToDayNumber(QDateTime(QDate(2026, 12, 1), QTime(8, 30))));
    QCOMPARE(b.countText(), SubjectList::CombinedCountText(2, 2));
  }

  // PRESOA is the latest measurement's date also after "否" and "放弃".
  void presoaAfterNoAndAbandon() {
    Browsing f;
    TSoread b(f.ctx);
    b.EnterMeasurementList();
    // A wrong PRESOA is planted; declining the delete still resets it to the newest date.
    f.setPresoa(QStringLiteral("O'1"), 1);
    b.measurementList()->setCurrentIndex(b.measurementList()->model()->index(1, 0));
    QCOMPARE(b.measurementList()->currentKey(), f.middle);
    f.prompter.answer(false);
    b.toolButton(TSoread::DeleteMeasurementButton)->click();
    QCOMPARE(f.prompter.questions().at(0).text, QStringLiteral("确定要删除这笔经络能量数据吗?"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 4);
    QCOMPARE(f.presoa(QStringLiteral("O'1")), day(2026, 3, 1));
    QCOMPARE(b.measurementList()->currentKey(), f.middle); // "否" keeps the selection
    b.measurementList()->setCurrentIndex(b.measurementList()->model()->index(0, 0));

    f.setPresoa(QStringLiteral("O'1"), 2);
    // Leaving the entry window without saving stores nothing, and the runner returns 0.
    b.setManualEntryRunner(entryThat([](TSomnu &w) { w.ExitClick(); }));
    b.AddMeasurementClick();
    QCOMPARE(f.presoa(QStringLiteral("O'1")), day(2026, 3, 1));

    // Deleting the newest, then all: the date steps back, then becomes 0.
    f.prompter.setDefault(true);
    b.DeleteMeasurementClick();
    QCOMPARE(f.presoa(QStringLiteral("O'1")), day(2025, 8, 1));
    // Deleting the middle, then the oldest, leaves "O'1" with none, so PRESOA becomes 0.
    b.DeleteMeasurementClick();
    b.DeleteMeasurementClick();
    QCOMPARE(f.presoa(QStringLiteral("O'1")), 0.0);
    QCOMPARE(b.measurementList()->query().rowCount(), 0);
    QVERIFY(!b.toolButton(TSoread::LoadButton)->isEnabled());
    QVERIFY(b.toolButton(TSoread::AddMeasurementButton)->isEnabled());
    // The one remaining measurement belongs to "P2".
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 1);
  }

  void valuesAndNotes() {
    Browsing f;
    QSqlQuery q(f.db());
    // The apostrophe in "O'1" is doubled inside the SQL literal.
    QVERIFY(q.exec(QStringLiteral("UPDATE SoCust SET Memo = '过敏' WHERE CustNo = 'O''1'")));
    // SO5 = 0 shows an empty cell and 12.34 shows one decimal, 12.3; other slots keep the
    // fixture's 10 + slot.
    q.prepare(QStringLiteral("UPDATE SoData SET MEMO1 = '复诊', SO5 = 0, SO6 = 12.34 WHERE MKEY = ?"));
    q.addBindValue(f.newest);
    QVERIFY(q.exec());
    TSoread b(f.ctx);
    b.toolButton(TSoread::DetailButton)->click();
    QVERIFY(!b.detailGrid()->isHidden());
    QTableWidget *g = b.detailGrid();
    for (int p = 1; p <= 24; ++p) {
      const GridCell cell = CellOfPosition(p);
      const int slot = f.ctx.model.PositionSlot[size_t(p)];
      const QString expected = slot == 5 ? QString() : slot == 6 ? QStringLiteral("12.3") : QStringLiteral("%1.0").arg(10 + slot);
      QCOMPARE(g->item(cell.row, cell.column)->text(), expected);
    }
    // Row 0 is the header: column 1 names the meridian measured first.
    QCOMPARE(g->item(0, 1)->text(), f.ctx.model.MeridianTable[size_t(f.ctx.model.MeasuringOrder[1])].Name);
    QCOMPARE(g->item(1, 0)->text(), QStringLiteral("左  侧"));
    // The detail grid's column width is 75 alone and 57 while the note panel is shown, and is 75
    // again once both are hidden.
    QCOMPARE(g->columnWidth(1), 75);
    // Another measurement: the grid follows.
    b.measurementList()->setCurrentIndex(b.measurementList()->model()->index(1, 0));
    QCOMPARE(g->item(CellOfPosition(1).row, CellOfPosition(1).column)->text(),
             QStringLiteral("%1.0").arg(10 + f.ctx.model.PositionSlot[1]));
    b.toolButton(TSoread::MemoButton)->click();
    QVERIFY(!b.notePanel()->isHidden());
    QCOMPARE(g->columnWidth(1), 57);
    QCOMPARE(b.subjectMemo()->toPlainText(), QStringLiteral("过敏"));
    b.measurementList()->setCurrentIndex(b.measurementList()->model()->index(0, 0));
    QCOMPARE(b.measurementMemo()->toPlainText(), QStringLiteral("复诊"));
    b.toolButton(TSoread::MemoButton)->click();
    b.toolButton(TSoread::DetailButton)->click();
    QVERIFY(b.notePanel()->isHidden() && b.detailGrid()->isHidden());
    QCOMPARE(g->columnWidth(1), 75);
  }

  void subjectsAddedAndChanged() {
    Browsing f;
    TSoread b(f.ctx);
    // The editor stub saves "N3" in mode 2 (add) and otherwise renames the given row to "P2-new";
    // an empty string means nothing was saved.
    b.setEditorRunner([](Context &c, int mode, const QString &row, QWidget *) {
      SubjectRecord s;
      s.CustNo = mode == 2 ? QStringLiteral("N3") : QStringLiteral("P2-new");
      s.Name = QStringLiteral("新");
      const SubjectEditOutcome out = mode == 2 ? SaveNewSubject(c.database().working(), s)
                                               : SaveChangedSubject(c.database().working(), row, s);
      return out.result == SubjectEditOutcome::Saved ? out.custNo : QString();
    });
    b.AddSubjectClick();
    QCOMPARE(b.subjectList()->list().currentCustNo(), QStringLiteral("N3"));
    QCOMPARE(b.measurementList()->query().rowCount(), 0);
    QCOMPARE(b.countText(), SubjectList::CombinedCountText(3, 0));
    b.subjectList()->list().locate(QStringLiteral("P2"));
    b.ChangeSubjectClick();
    QCOMPARE(b.subjectList()->list().currentCustNo(), QStringLiteral("P2-new"));
    // The measurement of "P2" follows the subject under its new number.
    QCOMPARE(b.measurementList()->query().rowCount(), 1); // its measurement moved along
    QVERIFY(b.subjectListActive());
  }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestRecordBrowser)
#include "test_record_browser.moc"
