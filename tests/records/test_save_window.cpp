/*
 * Drives the measurement save window through its buttons, subject list and prompts against a
 * ListsFolder fixture, then checks the SoData and SoCust rows that result. Each test adds subjects
 * through the fixture, puts a sample measurement into the shared context, and opens a TSosave on
 * that context. Results are read back through the window's accessors, the context's
 * CurrentMeasurement.StoredKey and CurrentSubject, and direct SQL counts. Prompts go to the
 * fixture's scripted prompter. Its answer has to be queued before the action that asks, and its
 * recorded questions show what was asked and with which type.
 */
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "measure/SaveMeasurement.h"
#include "measure/ui/TSodec.h"
#include "measure/ui/TSosave.h"
#include "records/ListsFixture.h"
#include "records/SubjectEditing.h"
#include "records/SubjectList.h"
#include "records/ui/SubjectListWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Fills points 1 to 24 and leaves index 0 alone. For example, point 1 gets value 20.25 and
// stability 90.1, and point 24 gets 26.0 and 92.4. HasData marks the measurement as something to
// store.
Measurement sample(double date, int points = 24) {
  Measurement m;
  m.MeasurementDate = date;
  for (int k = 1; k <= points; ++k) {
    m.PointValue[size_t(k)] = 20.0 + k / 4.0;
    m.Stability[size_t(k)] = 90.0 + k / 10.0;
  }
  m.HasData = true;
  return m;
}

// The confirmation text expected whenever storing is offered by a double-click or after adding a
// subject. The save-button path in savingTwiceGivesTwoRows raises no prompt at all.
const QString kQuestion = QStringLiteral("您要将检测资料存于这个受测者资料中吗？");

} // namespace

class TestSaveWindow : public QObject {
  Q_OBJECT

private slots:
  // Two windows opened in turn on the same context each store a new row. The keys differ, both
  // rows carry identical values, and the subject's PRESOA becomes the measurement date.
  void savingTwiceGivesTwoRows() {
    ListsFolder f;
    f.addSubject(QStringLiteral("S1"), QStringLiteral("冯"), ToDayNumber(QDate(1975, 4, 1)), false);
    f.addSubject(QStringLiteral("S2"), QStringLiteral("陈"));
    const double when = ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 30)));
    f.ctx.CurrentMeasurement = sample(when);
    // The subject on screen, loaded earlier; the sex button has since made her a man.
    f.ctx.CurrentSubject.CustNo = QStringLiteral("s1 ");
    f.ctx.CurrentSubject.Name = QStringLiteral("冯");
    f.ctx.CurrentSubject.BirthDate = ToDayNumber(QDate(1975, 4, 1));
    f.ctx.CurrentSubject.MaleSubject = true;
    // Collects the StoredKey that each save leaves in the context, one per pass of the loop.
    int keys[2] = {0, 0};
    for (int &key : keys) {
      TSosave w(f.ctx);
      QCOMPARE(w.windowTitle(), QStringLiteral("经络能量资料储存"));
      QCOMPARE(w.statusText(),
               QStringLiteral("请至查询窗口点选受测者数据，或新增一笔受测者基本数据以供储存。"));
      QVERIFY(w.saveButton()->isEnabled());
      // Shown as S1 although the context holds lower-case "s1 " with a trailing blank, so the
      // lookup ignores both case and the blank.
      QCOMPARE(w.shownCustNo(), QStringLiteral("S1"));
      QCOMPARE(w.shownName(), QStringLiteral("冯"));
      QCOMPARE(w.shownSex(), QStringLiteral("男性")); // the sex on screen is kept
      QCOMPARE(w.shownBirth(), ShortDateText(ToDayNumber(QDate(1975, 4, 1))));
      w.saveButton()->click();
      QCOMPARE(w.result(), int(QDialog::Accepted));
      // Read right after each save, because the next pass overwrites StoredKey; the first value
      // survives only in keys[0].
      key = f.ctx.CurrentMeasurement.StoredKey;
    }
    QVERIFY(keys[0] > 0 && keys[1] > 0 && keys[0] != keys[1]);
    // The context ends with the stored spelling of the number but keeps the on-screen name and
    // sex, not the female flag addSubject wrote.
    QCOMPARE(f.ctx.CurrentSubject.CustNo, QStringLiteral("S1"));
    QCOMPARE(f.ctx.CurrentSubject.Name, QStringLiteral("冯"));
    QVERIFY(f.ctx.CurrentSubject.MaleSubject);
    const QList<MeasurementRecord> rows = MeasurementsOf(f.db(), QStringLiteral("S1"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].SO, rows[1].SO);
    QCOMPARE(rows[0].STD, rows[1].STD);
    QCOMPARE(rows[0].SoDate, when);
    QCOMPARE(FindSubject(f.db(), QStringLiteral("S1"))->PRESOA, when);
    QVERIFY(f.prompter.questions().isEmpty());
  }

  // A measurement already loaded (StoredKey 1) is inserted as another row rather than updated. Its
  // 2024 date does not pull PRESOA back from the 2026 measurement already stored.
  void olderMeasurementLeavesLaterPresoa() {
    ListsFolder f;
    f.addSubject(QStringLiteral("P1"));
    const double later = ToDayNumber(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    f.addMeasurement(QStringLiteral("P1"), later);
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2024, 5, 1), QTime(8, 0))));
    f.ctx.CurrentMeasurement.StoredKey = 1; // loaded from the database: stored again as a new row
    f.ctx.CurrentSubject.CustNo = QStringLiteral("P1");
    QString err;
    QVERIFY2(SaveMeasurement(f.ctx, f.ctx.CurrentSubject, &err), qPrintable(err));
    QVERIFY(f.ctx.CurrentMeasurement.StoredKey > 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 2);
    QCOMPARE(FindSubject(f.db(), QStringLiteral("P1"))->PRESOA, later);
  }

  // With point 17 zeroed, STD holds 24 five-character fields, 120 in all. Point 17 therefore
  // starts at offset 16*5 = 80 and reads "  0.0", while point 1 gives " 90.1" from sample. The two
  // note lines are joined by a newline in MEMO1 and split back by toMeasurement, and HighPotential
  // is stored as SoVota.
  void missingPointAndTwoLineNote() {
    ListsFolder f;
    f.addSubject(QStringLiteral("T1"));
    Measurement m = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))), 24);
    m.PointValue[17] = 0;
    m.Stability[17] = 0;
    m.HighPotential = true;
    m.Note = QStringList{QStringLiteral("第一行"), QStringLiteral("second line")};
    f.ctx.CurrentMeasurement = m;
    QString err;
    Subject t;
    t.CustNo = QStringLiteral("T1");
    QVERIFY2(SaveMeasurement(f.ctx, t, &err), qPrintable(err));
    const std::optional<MeasurementRecord> r = FindMeasurement(f.db(), f.ctx.CurrentMeasurement.StoredKey);
    QVERIFY(r);
    QCOMPARE(r->SO[17], 0.0);
    QCOMPARE(r->SO[18], m.PointValue[18]);
    QCOMPARE(r->STD.size(), 120);
    QCOMPARE(r->STD.mid(16 * 5, 5), QStringLiteral("  0.0"));
    QCOMPARE(r->STD.mid(0, 5), QStringLiteral(" 90.1"));
    QCOMPARE(r->MEMO1, QStringLiteral("第一行\nsecond line"));
    QCOMPARE(r->toMeasurement().Note, m.Note);
    QVERIFY(r->SoVota);
  }

  // The context names a subject absent from the database, so there is no save target. The fields
  // stay empty except sex, which comes from the context. The first SaveClick stores nothing and
  // raises no prompt, since the single prompt counted later comes from the deleted-subject save.
  void deletedSubjectLeavesSaveDisabled() {
    ListsFolder f;
    f.addSubject(QStringLiteral("D1"), QStringLiteral("褚"));
    f.addSubject(QStringLiteral("D2"), QStringLiteral("卫"));
    f.ctx.CurrentSubject.CustNo = QStringLiteral("GONE");
    f.ctx.CurrentSubject.MaleSubject = false;
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))));
    TSosave w(f.ctx);
    QVERIFY(!w.saveButton()->isEnabled());
    QCOMPARE(w.shownCustNo(), QString());
    QCOMPARE(w.shownName(), QString());
    QCOMPARE(w.shownSex(), QStringLiteral("女性"));
    QVERIFY(w.SaveTarget().CustNo.isEmpty());
    w.SaveClick(); // nothing to store under
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);

    // Choosing a subject enables it; a search that moves the row chooses too.
    w.subjectList()->list().setCurrentRow(1);
    QVERIFY(w.saveButton()->isEnabled());
    QCOMPARE(w.shownCustNo(), QStringLiteral("D2"));
    // A search differing in case moves the row, and that alone changes the target from D2 to D1.
    QVERIFY(w.subjectList()->list().SearchSubject(QStringLiteral("d1")));
    QCOMPARE(w.shownName(), QStringLiteral("褚"));
    QCOMPARE(w.SaveTarget().CustNo, QStringLiteral("D1"));

    // The chosen subject deleted by now: the error is shown, the window stays.
    QString err;
    // D1 is deleted while the window is open. SaveClick must then raise one type 5 prompt, leave
    // the dialog unaccepted and write no row.
    QVERIFY(DeleteSubject(f.db(), QStringLiteral("D1"), &err));
    w.SaveClick();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).type, 5);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);
  }

  // Double-click and rowActivated share one path. With no row chosen it prompts and stores
  // nothing; with a row chosen it asks kQuestion and stores only on a yes.
  void doubleClick() {
    ListsFolder f;
    f.addSubject(QStringLiteral("C1"));
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))));
    TSosave w(f.ctx);
    // No subject chosen: asks to choose or add one; nothing stored under an empty number.
    w.ListDoubleClick();
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).type, 5);
    QVERIFY(f.prompter.questions().at(0).text.contains(QStringLiteral("新增")));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);

    w.subjectList()->list().setCurrentRow(0);
    // Queues the answer the prompter will give to the next question; here it declines the store.
    f.prompter.answer(false);
    w.ListDoubleClick();
    QCOMPARE(f.prompter.questions().last().type, 1);
    QCOMPARE(f.prompter.questions().last().text, kQuestion);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);
    QCOMPARE(w.result(), int(QDialog::Rejected));

    f.prompter.answer(true);
    // Emitting the list's rowActivated signal takes the same route as ListDoubleClick. With a yes
    // queued, it stores under C1 and accepts the dialog.
    emit w.subjectList()->rowActivated(0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustNo = 'C1'")), 1);
    QCOMPARE(w.result(), int(QDialog::Accepted));
  }

  // The rows cover three cases: the editor adds a subject and the store is confirmed, the subject
  // is added but the store declined, and the editor closes without adding.
  void addSubjectOnTheSpot_data() {
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("answer");
    QTest::newRow("added, stored") << true << true;
    QTest::newRow("added, not stored") << true << false;
    QTest::newRow("none added") << false << true;
  }
  void addSubjectOnTheSpot() {
    QFETCH(bool, added);
    QFETCH(bool, answer);
    ListsFolder f;
    f.addSubject(QStringLiteral("A1"));
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))));
    TSosave w(f.ctx);
    // Replaces the subject editor. It either returns an empty number, as a cancelled editor would,
    // or inserts B7 directly into the working database and returns its number for the window to
    // select.
    w.setEditorRunner([added](Context &c, QWidget *) {
      if (!added)
        return QString();
      SubjectRecord s;
      s.CustNo = QStringLiteral("B7");
      s.Name = QStringLiteral("蒋");
      return SaveNewSubject(c.database().working(), s).custNo;
    });
    f.prompter.answer(answer);
    w.addButton()->click();
    // With nothing added, no question is asked and the window keeps no target.
    if (!added) {
      QVERIFY(f.prompter.questions().isEmpty());
      QVERIFY(!w.saveButton()->isEnabled());
      QVERIFY(w.SaveTarget().CustNo.isEmpty());
      return;
    }
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).text, kQuestion);
    QCOMPARE(w.shownCustNo(), QStringLiteral("B7"));
    QCOMPARE(w.SaveTarget().CustNo, QStringLiteral("B7"));
    // Declining leaves the window open, with the list reloaded to two rows and B7 current.
    if (!answer) { // still open, on the new subject
      QCOMPARE(w.subjectList()->list().currentCustNo(), QStringLiteral("B7"));
      QCOMPARE(w.subjectList()->list().model().rowCount(), 2);
    }
    QVERIFY(w.saveButton()->isEnabled());
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustNo = 'B7'")), answer ? 1 : 0);
    QCOMPARE(w.result(), int(answer ? QDialog::Accepted : QDialog::Rejected));
  }

  // TSodec builds its save window through the registered factory, and OpenSave runs it modally.
  // The zero-delay timer therefore fires inside that modal loop, finds the TSosave as the active
  // modal widget and clicks save, which lets OpenSave return.
  void openedFromTheMeasurementWindow() {
    ListsFolder f;
    f.addSubject(QStringLiteral("M1"), QStringLiteral("韩"));
    f.ctx.CurrentSubject.CustNo = QStringLiteral("M1");
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))));
    TSodec measure(f.ctx);
    measure.setWindowFactory(TSodec::Save, [](Context &c, QWidget *p) -> std::unique_ptr<QDialog> {
      return std::make_unique<TSosave>(c, p);
    });
    measure.show();
    QVERIFY(QTest::qWaitForWindowExposed(&measure));
    QString opened;
    QTimer::singleShot(0, this, [&] {
      auto *save = qobject_cast<TSosave *>(QApplication::activeModalWidget());
      if (!save)
        return;
      opened = save->windowTitle();
      save->saveButton()->click();
    });
    measure.OpenSave();
    QCOMPARE(opened, QStringLiteral("经络能量资料储存"));
    QVERIFY(f.ctx.CurrentMeasurement.StoredKey > 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustNo = 'M1'")), 1);
  }

  void soundBeforeEachQuestion() {
    // The instrument signals before the question and before the warning.
    ListsFolder f;
    SimulatedInstrument sim(f.clock);
    sim.plugInto(f.ctx);
    QVERIFY(f.ctx.link().isConnected());
    f.addSubject(QStringLiteral("C1"));
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))));
    // Records how many instrument sounds the simulator has traced each time a prompt is raised. It
    // declines every question, so nothing is stored.
    struct Recorder : Prompter {
      SimulatedInstrument *sim;
      QList<qsizetype> soundsAtAsk;
      bool ask(int, const QString &) override {
        soundsAtAsk << sim->sounds().size();
        return false;
      }
    } recorder;
    recorder.sim = &sim;
    f.ctx.setPrompter(&recorder);
    TSosave w(f.ctx);
    // Drops the sounds made while connecting and opening, so the counts start from the prompts'
    // own.
    sim.clearTrace();
    w.ListDoubleClick(); // no subject: a warning
    w.subjectList()->list().setCurrentRow(0);
    w.ListDoubleClick(); // the question
    QCOMPARE(recorder.soundsAtAsk.size(), 2);
    // There is at least one sound before the warning and more by the time of the question, so each
    // prompt was preceded by its own sound.
    QVERIFY(recorder.soundsAtAsk[0] >= 1);
    QVERIFY(recorder.soundsAtAsk[1] > recorder.soundsAtAsk[0]);
    // Puts the fixture's prompter back so the context holds no pointer to recorder once it goes
    // out of scope.
    f.ctx.setPrompter(&f.prompter);
  }

  // Exit with a subject on screen stores nothing and leaves StoredKey at 0. The save target number
  // is left as a single blank.
  void exitStoresNothing() {
    ListsFolder f;
    f.addSubject(QStringLiteral("E1"));
    f.ctx.CurrentSubject.CustNo = QStringLiteral("E1");
    f.ctx.CurrentMeasurement = sample(ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0))));
    TSosave w(f.ctx);
    w.exitButton()->click();
    QCOMPARE(w.SaveTarget().CustNo, QStringLiteral(" "));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);
    QCOMPARE(f.ctx.CurrentMeasurement.StoredKey, 0);
  }
};

QTEST_MAIN(TestSaveWindow)
#include "test_save_window.moc"
