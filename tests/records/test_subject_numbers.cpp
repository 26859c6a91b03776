// Subject numbers compared one way everywhere, and a measurement never saved
// under a subject the operator did not choose.
#include "base/SubjectNumber.h"
#include "measure/ui/TSosave.h"
#include "records/ListsFixture.h"
#include "records/SubjectEditing.h"
#include "records/SubjectKeys.h"
#include "records/SubjectList.h"
#include "records/ui/SubjectListWidget.h"
#include "records/ui/TSoREdit.h"

#include <QLineEdit>
#include <QSqlError>
#include <QToolButton>

namespace {

// Fills points 1 to 24 with values 31 to 54 and marks the data present, dated 2026-12-11 09:00.
Measurement sample() {
  Measurement m;
  m.MeasurementDate = ToDayNumber(QDateTime(QDate(2026, 12, 11), QTime(9, 0)));
  for (int k = 1; k <= 24; ++k)
    m.PointValue[size_t(k)] = 30 + k;
  m.HasData = true;
  return m;
}

// Makes every insert into SoData on this connection fail, as a full disk would.
void refuseMeasurements(QSqlDatabase db) {
  QSqlQuery q(db);
  QVERIFY(q.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON SoData "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
}

// Runs one statement; on failure it reports the driver's error text together with the SQL.
void exec(QSqlDatabase db, const QString &sql) {
  QSqlQuery q(db);
  QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + u' ' + sql));
}

} // namespace

class TestSubjectNumbers : public QObject {
  Q_OBJECT

private slots:
  // A failed save never moves the save target to another subject.
  void failedSaveKeepsTarget_data() {
    // Descending order puts A10 in row 0. A window that fell back to the first row would therefore
    // choose A10 instead of A1, and the check would catch it.
    QTest::addColumn<bool>("subjectGone");
    QTest::addColumn<int>("sortCode");
    QTest::newRow("refused, subject still there") << false << 1;
    QTest::newRow("refused, descending: A10 first") << false << -1;
    QTest::newRow("subject deleted meanwhile") << true << 1;
    QTest::newRow("subject deleted, descending: A10 first") << true << -1;
  }
  void failedSaveKeepsTarget() {
    QFETCH(bool, subjectGone);
    QFETCH(int, sortCode);
    ListsFolder f;
    f.addSubject(QStringLiteral("A0"), QStringLiteral("甲"));
    f.addSubject(QStringLiteral("A1"), QStringLiteral("乙"));
    f.addSubject(QStringLiteral("A10"), QStringLiteral("丙"));
    f.ctx.SubjectSortCode = sortCode;
    f.ctx.CurrentSubject.CustNo = QStringLiteral("A1");
    f.ctx.CurrentMeasurement = sample();
    TSosave w(f.ctx);
    QCOMPARE(w.SaveTarget().CustNo, QStringLiteral("A1"));
    QString err;
    // Either the subject disappears or every SoData insert is refused; both make SaveClick fail.
    if (subjectGone)
      QVERIFY(DeleteSubject(f.db(), QStringLiteral("A1"), &err));
    else
      refuseMeasurements(f.db());
    w.SaveClick();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).type, 5);
    // After a refusal the target stays A1 and save stays enabled. After a deletion the target
    // clears and save is disabled.
    const QString expected = subjectGone ? QString() : QStringLiteral("A1");
    QCOMPARE(w.SaveTarget().CustNo, expected);
    QCOMPARE(w.shownCustNo(), expected);
    QCOMPARE(w.saveButton()->isEnabled(), !subjectGone);
    // A header click that reopens the list does not choose one either.
    w.subjectList()->list().SortSubjectList(1);
    QCOMPARE(w.SaveTarget().CustNo, expected);
    QCOMPARE(w.saveButton()->isEnabled(), !subjectGone);
    // The second attempt stores nothing. With the subject gone it raises no further prompt, since
    // only the refused case expects a second one.
    w.SaveClick();
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData")), 0);
    if (!subjectGone) // the second attempt failed the same way and said so
      QCOMPARE(f.prompter.questions().size(), 2);
  }

  // Letters outside A-Z compare without case too, wherever numbers meet.
  void foldedNumbersAreOne_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // Each pair differs by width, accent, sharp s against ss, or case plus surrounding blanks, yet
    // must count as the same number.
    QTest::newRow("full-width") << u"Ａ1"_qs << u"ａ1"_qs;
    QTest::newRow("accented") << u"É1"_qs << u"é1"_qs;
    QTest::newRow("sharp s") << u"STRASSE"_qs << u"straße"_qs;
    QTest::newRow("apostrophe and blanks") << u"O'Neil"_qs << u" o'neil "_qs;
  }
  void foldedNumbersAreOne() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    ListsFolder f;
    f.addSubject(stored, QStringLiteral("林"));
    f.addMeasurement(stored, ToDayNumber(QDate(2026, 1, 2)));

    // The editor's duplicate check, adding and changing.
    for (int mode : {2, 1}) {
      f.prompter.clear();
      if (mode == 1)
        f.addSubject(QStringLiteral("Z9"), QStringLiteral("许"));
      TSoREdit e(f.ctx, mode, mode == 1 ? QStringLiteral("Z9") : QString());
      e.field(QStringLiteral("CustNo"))->setText(typed);
      e.SaveClick();
      QCOMPARE(f.prompter.questions().size(), 1);
      QVERIFY(f.prompter.questions().at(0).text.contains(QStringLiteral("[ 林 ]")));
      QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoCust")), mode == 2 ? 1 : 2);
    }
    QString err;
    SubjectRecord s;
    s.CustNo = typed;
    // InsertSubject refuses the duplicate as well, not only the editor.
    QVERIFY(!InsertSubject(f.db(), s, &err));

    // Lookups, the lists, and the save window.
    QCOMPARE(FindSubject(f.db(), typed)->CustNo, stored);
    QCOMPARE(MeasurementsOf(f.db(), typed).size(), 1);
    QCOMPARE(CountMeasurements(f.db(), typed), 1);
    SubjectList list(f.ctx);
    list.OpenSubjectList();
    QVERIFY(list.locate(typed));
    QCOMPARE(list.currentCustNo(), stored);
    f.ctx.CurrentSubject.CustNo = typed;
    f.ctx.CurrentMeasurement = sample();
    f.prompter.clear();
    TSosave w(f.ctx);
    // The window resolves the typed spelling to the stored one.
    QCOMPARE(w.SaveTarget().CustNo, stored);
    QVERIFY(w.saveButton()->isEnabled());
    w.SaveClick();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Stored under the subject's own spelling, found under any.
    QCOMPARE(MeasurementsOf(f.db(), typed).size(), 2);
    // BINARY collation counts only exact spellings. Both the fixture's measurement and the new one
    // carry the stored spelling.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoData WHERE CustNo = ? COLLATE BINARY"), {stored}),
             2);
  }

  // Another connection holds an exclusive lock, and busy_timeout 0 makes the read fail at once.
  // The list must report the error rather than show up empty.
  void lockedDatabaseIsNotAnEmptyList() {
    ListsFolder f;
    f.addSubject(QStringLiteral("L1"));
    exec(f.db(), QStringLiteral("PRAGMA busy_timeout = 0"));
    const QString other = QStringLiteral("locker");
    {
      QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
      lock.setDatabaseName(f.db().databaseName());
      QVERIFY(lock.open());
      exec(lock, QStringLiteral("BEGIN EXCLUSIVE"));
      SubjectListWidget w(f.ctx);
      w.open();
      QVERIFY(!w.list().lastError().isEmpty());
      // Waits, because the prompt may arrive after open has returned.
      QTRY_COMPARE(f.prompter.questions().size(), 1);
      QCOMPARE(f.prompter.questions().at(0).type, 5);
      QVERIFY(f.prompter.questions().at(0).text.startsWith(QStringLiteral("受测者资料无法读取")));
      QVERIFY2(f.prompter.questions().at(0).text.contains(QStringLiteral("locked")), qPrintable(f.prompter.questions().at(0).text));
      exec(lock, QStringLiteral("ROLLBACK"));
      lock.close();
      // Readable again: the list shows its row, and nothing more is said.
      w.open();
      QCOMPARE(w.list().model().rowCount(), 1);
      // Gives any delayed prompt time to appear, so the unchanged count shows nothing new was
      // said.
      QTest::qWait(20);
      QCOMPARE(f.prompter.questions().size(), 1);
    }
    // Removed only after the block, once no QSqlDatabase object for that connection is still
    // alive.
    QSqlDatabase::removeDatabase(other);
  }

  // The editor boxes accept 50 characters for Name and 100 for Addr, so the extra character is
  // dropped.
  void longNameAndAddressUnchanged() {
    ListsFolder f;
    const QString name = QString(50, QChar(u'名'));
    const QString addr = QString(100, QChar(u'址'));
    TSoREdit add(f.ctx, 2);
    add.field(QStringLiteral("CustNo"))->setText(QStringLiteral("N50"));
    add.field(QStringLiteral("Name"))->setText(name + QStringLiteral("多"));  // one too many: refused by the box
    add.field(QStringLiteral("Addr"))->setText(addr + QStringLiteral("多"));
    add.SaveClick();
    QCOMPARE(FindSubject(f.db(), QStringLiteral("N50"))->Name, name);
    QCOMPARE(FindSubject(f.db(), QStringLiteral("N50"))->Addr, addr);
    // A converted row longer still is shown and written back whole.
    const QString longer = QString(60, QChar(u'长'));
    // Tel and Name are written directly in SQL at 40 and 60 characters, longer than the editor
    // allows. An unrelated edit must write both back unchanged.
    exec(f.db(), QStringLiteral("UPDATE SoCust SET Tel = '%1' WHERE CustNo = 'N50'").arg(QString(40, u'7')));
    QSqlQuery q(f.db());
    q.prepare(QStringLiteral("UPDATE SoCust SET Name = ? WHERE CustNo = 'N50'"));
    q.addBindValue(longer);
    QVERIFY(q.exec());
    TSoREdit change(f.ctx, 1, QStringLiteral("N50"));
    QCOMPARE(change.field(QStringLiteral("Name"))->text(), longer);
    QCOMPARE(change.field(QStringLiteral("Addr"))->text(), addr);
    change.field(QStringLiteral("EMail"))->setText(QStringLiteral("n@example.org"));
    change.SaveClick();
    const std::optional<SubjectRecord> s = FindSubject(f.db(), QStringLiteral("N50"));
    QCOMPARE(s->Name, longer);
    QCOMPARE(s->Addr, addr);
    QCOMPARE(s->Tel, QString(40, u'7'));
    QCOMPARE(s->EMail, QStringLiteral("n@example.org"));
  }

  // A working database of the earlier form, holding numbers that are one.
  void existingDatabaseBroughtToNewForm() {
    // Creates the three database files, then removes CustKey and its indexes from the working file
    // so it has the earlier form.
    QTemporaryDir dir;
    const QString p = dir.path() + u'/';
    QString err;
    QVERIFY(CreateDatabaseFile(p + QLatin1String(DbFile::Working), DatabaseKind::Working, &err));
    QVERIFY(CreateDatabaseFile(p + QLatin1String(DbFile::Reference), DatabaseKind::Reference, &err));
    QVERIFY(CreateDatabaseFile(p + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err));
    {
      QSqlDatabase old = OpenDatabaseFile(p + QLatin1String(DbFile::Working), OpenMode::ReadWrite,
                                          QStringLiteral("old-form"), &err);
      QVERIFY(old.isValid());
      for (const char *sql : {"DROP INDEX SoCustKey", "DROP INDEX SoDataKeyDate",
                              "ALTER TABLE SoCust DROP COLUMN CustKey", "ALTER TABLE SoData DROP COLUMN CustKey"})
        exec(old, QString::fromLatin1(sql));
      const struct {
        const char16_t *no, *name;
      } subjects[] = {{u"A1", u"甲"}, {u"ａ1", u"乙"}, {u"a1", u"丙"}, {u"Ａ1", u"丁"}, {u"B2 ", u"戊"}};
      // A1, ａ1, a1 and Ａ1 fold to only two numbers, and "B2 " has a trailing blank.
      for (const auto &s : subjects) {
        QSqlQuery q(old);
        q.prepare(QStringLiteral("INSERT INTO SoCust (CustNo, Name) VALUES (?, ?)"));
        q.addBindValue(QString::fromUtf16(s.no));
        q.addBindValue(QString::fromUtf16(s.name));
        QVERIFY(q.exec());
      }
      const struct {
        const char16_t *no;
        int day;
      } data[] = {{u"A1", 1}, {u"a1", 2}, {u"a1", 3}, {u"ａ1", 4}, {u"Ａ1", 5}, {u"a1 ", 6}, {u"B2", 7}};
      // Measurements are spelled several ways, including a1 with a trailing blank. Each should end
      // up under the subject its spelling folds to.
      for (const auto &d : data) {
        QSqlQuery q(old);
        q.prepare(QStringLiteral("INSERT INTO SoData (CustNo, SoDate) VALUES (?, ?)"));
        q.addBindValue(QString::fromUtf16(d.no));
        q.addBindValue(ToDayNumber(QDate(2026, 1, d.day)));
        QVERIFY(q.exec());
      }
    }
    CloseDatabaseConnection(QStringLiteral("old-form"));

    VirtualClock clock;
    ScriptedPrompter prompter;
    AppContext ctx(&clock, &prompter);
    // Opening converts the file to the new form and reports each renamed subject in openNotice.
    QVERIFY2(ctx.database().open(dir.path(), &err), qPrintable(err));
    QSqlDatabase db = ctx.database().working();
    // A1 keeps its number; a1 becomes a1~2 with its three measurements
    // (" a1 " among them); the full-width pair likewise.
    const QString notice = ctx.database().openNotice();
    QVERIFY(notice.contains(QStringLiteral("[ 丙 ] a1  →  a1~2")));
    QVERIFY(notice.contains(u"[ 丁 ] Ａ1  →  Ａ1~2"_qs));
    QCOMPARE(notice.count(u'→'), 2);
    // In these rows the later-inserted spelling gets ~2. So a1~2 takes days 2, 3 and 6, A1 keeps
    // day 1, ａ1 keeps day 4 and Ａ1~2 takes day 5. B2's row is found under b2.
    QCOMPARE(MeasurementsOf(db, QStringLiteral("A1")).size(), 1);
    QCOMPARE(MeasurementsOf(db, QStringLiteral("a1~2")).size(), 3);
    QCOMPARE(MeasurementsOf(db, u"ａ1"_qs).size(), 1);
    QCOMPARE(MeasurementsOf(db, u"Ａ1~2"_qs).size(), 1);
    QCOMPARE(MeasurementsOf(db, QStringLiteral("b2")).size(), 1);
    // A1~2 folds to a1~2, so the lookup finds 丙. PRESOA is each subject's latest measurement date.
    QCOMPARE(FindSubject(db, QStringLiteral("A1~2"))->Name, QStringLiteral("丙"));
    QCOMPARE(FindSubject(db, QStringLiteral("a1~2"))->PRESOA, ToDayNumber(QDate(2026, 1, 6)));
    QCOMPARE(FindSubject(db, QStringLiteral("A1"))->PRESOA, ToDayNumber(QDate(2026, 1, 1)));
    // After conversion, every row in both tables has CustKey filled in.
    QSqlQuery nulls(db);
    QVERIFY(nulls.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM SoCust WHERE CustKey IS NULL) + "
                                      "(SELECT COUNT(*) FROM SoData WHERE CustKey IS NULL)")));
    QVERIFY(nulls.next());
    QCOMPARE(nulls.value(0).toInt(), 0);
    // Once in the new form, opening again changes nothing.
    ctx.database().close();
    QVERIFY(ctx.database().open(dir.path(), &err));
    QVERIFY(ctx.database().openNotice().isEmpty());
  }
};

QTEST_MAIN(TestSubjectNumbers)
#include "test_subject_numbers.moc"
