/*
 * Checks the subject list model and its widget: sort order kept in the context's SubjectSortCode,
 * prefix and date searching, which columns allow a search, column headers, widths and colours, and
 * the measurement list for one subject. Tests fill a ListsFolder fixture, open a SubjectList or
 * SubjectListWidget on its context, and read rows back through the model by column name.
 * SubjectSortCode holds the sort column as its magnitude and the direction as its sign, and a list
 * opened later starts in that order.
 */
#include "records/ListColumnModel.h"
#include "records/ListsFixture.h"
#include "records/MeasurementQueryModel.h"
#include "records/SubjectList.h"
#include "records/ui/MeasurementListView.h"
#include "records/ui/SubjectListWidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

class TestSubjectLists : public QObject {
  Q_OBJECT

  static QStringList numbers(const SubjectList &l) {
    // Collects the CustNo of each row in model order, which is the order the list currently shows.
    QStringList out;
    for (int r = 0; r < l.model().rowCount(); ++r)
      out << l.model().value(r, QStringLiteral("CustNo")).toString();
    return out;
  }

private slots:
  // Trace: opening sorts ascending by number (code 1). Sorting column 1 again flips the code to -1
  // and back to 1, with B2 staying current throughout. Sorting 1 then 2 gives -1 then -2, because
  // a new column keeps the direction, and a second list opened on the context then sorts by Name
  // descending.
  void sortTwiceReversesAndNextWindowFollows() {
    ListsFolder f;
    f.addSubject(QStringLiteral("B2"), QStringLiteral("甲"));
    f.addSubject(QStringLiteral("A1"), QStringLiteral("丙"));
    f.addSubject(QStringLiteral("C3"), QStringLiteral("乙"));
    SubjectList first(f.ctx);
    QVERIFY(first.OpenSubjectList());
    QCOMPARE(f.ctx.SubjectSortCode, 1);
    QCOMPARE(numbers(first), QStringList({"A1", "B2", "C3"}));
    QVERIFY(first.locate(QStringLiteral("b2")));

    first.SortSubjectList(1);
    QCOMPARE(f.ctx.SubjectSortCode, -1);
    QCOMPARE(numbers(first), QStringList({"C3", "B2", "A1"}));
    QCOMPARE(first.currentCustNo(), QStringLiteral("B2")); // the same subject stays selected
    first.SortSubjectList(1);
    QCOMPARE(f.ctx.SubjectSortCode, 1);
    QCOMPARE(numbers(first), QStringList({"A1", "B2", "C3"}));

    // Another column keeps the direction; the next window opens in that order.
    first.SortSubjectList(1);
    first.SortSubjectList(2);
    QCOMPARE(f.ctx.SubjectSortCode, -2);
    SubjectList next(f.ctx);
    next.OpenSubjectList();
    QVERIFY(next.model().statement().contains(QLatin1String("Name DESC")));
    QCOMPARE(numbers(next).size(), 3);
    QCOMPARE(next.model().value(0, QStringLiteral("Name")).toString(),
             first.model().value(0, QStringLiteral("Name")).toString());
    QVERIFY(next.descending());

    // 0 counts as descending by number; header column 0 as column 1.
    f.ctx.SubjectSortCode = 0;
    // A code of 0 opens as -1. Header column 0 counts as column 1, so sorting it flips -1 to 1.
    next.OpenSubjectList();
    QCOMPARE(f.ctx.SubjectSortCode, -1);
    next.SortSubjectList(0);
    QCOMPARE(f.ctx.SubjectSortCode, 1);
  }

  // For each header column, whether its values can be searched and whether an example of the date
  // format is shown.
  void searchAvailability_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("searchable");
    QTest::addColumn<bool>("example");
    QTest::newRow("number") << 1 << true << false;
    QTest::newRow("name") << 2 << true << false;
    QTest::newRow("sex") << 3 << false << false;
    QTest::newRow("birthday") << 4 << true << true;
    QTest::newRow("age") << 5 << false << false;
    QTest::newRow("latest") << 6 << false << false;
    QTest::newRow("tel") << 7 << true << false;
    QTest::newRow("fax") << 11 << true << false;
  }
  void searchAvailability() {
    QFETCH(int, column);
    QFETCH(bool, searchable);
    QFETCH(bool, example);
    ListsFolder f;
    f.addSubject(QStringLiteral("A1"));
    SubjectListWidget w(f.ctx);
    w.resize(900, 300);
    w.open();
    QVERIFY(w.searchBox()->isEnabled());
    QCOMPARE(w.statusImage()->property("searchImage").toInt(), 1);
    QVERIFY(!w.searchButton()->isEnabled()); // no text yet
    // Emits the header's click signal directly, as a click on that column would. This re-sorts the
    // list and updates the search controls.
    w.grid()->horizontalHeader()->sectionClicked(column);
    QCOMPARE(std::abs(f.ctx.SubjectSortCode), column);
    QCOMPARE(w.searchBox()->isEnabled(), searchable);
    QCOMPARE(w.statusImage()->property("searchImage").toInt(), searchable ? 1 : 0);
    // Columns that cannot be searched grey the box with the base colour 192,192,192.
    QCOMPARE(w.searchBox()->palette().color(QPalette::Base) == QColor(192, 192, 192), !searchable);
    QCOMPARE(w.exampleLabel()->isVisibleTo(&w), example);
    // The example date is 5000 days before 2026-12-11, written in the locale's short format.
    if (example)
      QCOMPARE(w.exampleLabel()->text(),
               QStringLiteral("范例：") +
                   QLocale().toString(QDate(2026, 12, 11).addDays(-5000), QLocale::ShortFormat));
    QCOMPARE(w.grid()->horizontalHeader()->sortIndicatorSection(), column);
    if (searchable) {
      QTest::keyClicks(w.searchBox(), QStringLiteral("x"));
      QVERIFY(w.searchButton()->isEnabled());
    }
  }

  // Ascending, the numbers sort as text without case, so A10 precedes A2. The search takes the
  // first row in list order whose number starts with the text, ignoring case and blanks around it.
  // So "a" finds A10 at row 0, and in descending order (C'1, B1, a3, A2, A10) "A" finds a3 at row
  // 2.
  void prefixSearchInListOrder() {
    ListsFolder f;
    for (const char *no : {"B1", "a3", "A10", "A2", "C'1"})
      f.addSubject(QString::fromLatin1(no));
    SubjectListWidget w(f.ctx);
    w.open();
    SubjectList &l = w.list();
    QCOMPARE(numbers(l), QStringList({"A10", "A2", "a3", "B1", "C'1"}));
    QTest::keyClicks(w.searchBox(), QStringLiteral("a"));
    w.search();
    QCOMPARE(l.currentCustNo(), QStringLiteral("A10"));
    QCOMPARE(l.searchImage(), int(SubjectList::SearchFound));
    QCOMPARE(w.grid()->currentIndex().row(), 0);
    QVERIFY(l.SearchSubject(QStringLiteral(" c' ")));
    QCOMPARE(l.currentCustNo(), QStringLiteral("C'1"));

    l.SortSubjectList(1); // descending: the first match in that order
    QVERIFY(l.SearchSubject(QStringLiteral("A")));
    QCOMPARE(l.currentCustNo(), QStringLiteral("a3"));
    QCOMPARE(l.currentRow(), 2);

    // A failed search reports SearchNotFound and keeps the current row. Typing new text resets the
    // image to SearchReady.
    QVERIFY(!l.SearchSubject(QStringLiteral("Z")));
    QCOMPARE(l.searchImage(), int(SubjectList::SearchNotFound));
    QCOMPARE(l.currentCustNo(), QStringLiteral("a3")); // not found keeps the row
    l.SearchTextChanged(QStringLiteral("Z2"));
    QCOMPARE(l.searchImage(), int(SubjectList::SearchReady));
    // "%" and "_" are plain characters in a search.
    QVERIFY(!l.SearchSubject(QStringLiteral("%")));
  }

  // Text that is not a date, or a date no subject was born on, must fail the search.
  void dateSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    const double birth = ToDayNumber(QDate(1980, 5, 17));
    QTest::newRow("valid date") << ShortDateText(birth) << "P2";
    QTest::newRow("iso date") << "1980-05-17"
                              << "P2";
    QTest::newRow("not a date") << "1980-13-45"
                                << "";
    QTest::newRow("words") << "yesterday"
                           << "";
    QTest::newRow("nobody's birthday") << "2001-01-01"
                                       << "";
  }
  void dateSearch() {
    QFETCH(QString, text);
    QFETCH(QString, found);
    ListsFolder f;
    f.addSubject(QStringLiteral("P1"), QStringLiteral("甲"), ToDayNumber(QDate(1970, 1, 2)));
    f.addSubject(QStringLiteral("P2"), QStringLiteral("乙"), ToDayNumber(QDate(1980, 5, 17)));
    f.addSubject(QStringLiteral("P3"), QStringLiteral("丙"), 0);
    SubjectList l(f.ctx);
    l.OpenSubjectList();
    // Sorting by column 4 makes the search read its text as a birth date. P3 has day number 0,
    // meaning no birth date.
    l.SortSubjectList(4);
    l.setCurrentRow(0);
    // The row current before the search, which is expected back when nothing is found.
    const QString before = l.currentCustNo();
    QCOMPARE(l.SearchSubject(text), !found.isEmpty());
    QCOMPARE(l.searchImage(), int(found.isEmpty() ? SubjectList::SearchNotFound : SubjectList::SearchFound));
    QCOMPARE(l.currentCustNo(), found.isEmpty() ? before : found);
  }

  // Ascending by sex lists men first, with the stored values left as they are
  // (-1 is how the Windows edition's files hold a man).
  void sexColumnListsMenFirst() {
    ListsFolder f;
    f.addSubject(QStringLiteral("W1"), QStringLiteral("甲"), 0, false);
    f.addSubject(QStringLiteral("M1"), QStringLiteral("乙"), 0, true);
    f.addSubject(QStringLiteral("W2"), QStringLiteral("丙"), 0, false);
    QSqlQuery q(f.db());
    // Writes -1 straight into Sex for M1, to check that the sort treats it as a man and leaves the
    // value untouched.
    QVERIFY(q.exec(QStringLiteral("UPDATE SoCust SET Sex = -1 WHERE CustNo = 'M1'")));
    f.addSubject(QStringLiteral("M2"), QStringLiteral("丁"), 0, true);
    SubjectList l(f.ctx);
    l.OpenSubjectList();
    l.SortSubjectList(3);
    QCOMPARE(f.ctx.SubjectSortCode, 3);
    // Ascending puts both men first, whichever stored form each uses. Descending puts the women
    // first, W2 before W1.
    QCOMPARE(numbers(l).mid(0, 2).join(u','), QStringLiteral("M1,M2"));
    l.SortSubjectList(3);
    QCOMPARE(numbers(l).mid(0, 2).join(u','), QStringLiteral("W2,W1"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SoCust WHERE Sex = -1")), 1);
  }

  // Column widths are minimums: a 15-character number and a long date format
  // widen their columns instead of being cut off.
  void columnsWidenToTheirContent() {
    // US English gives a longer short-date form. The default is set back to C at the end so later
    // tests are not affected.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ListsFolder f;
    const QString longNo = QStringLiteral("WWWWWWWWWWWWWWW");
    f.addSubject(longNo, QStringLiteral("甲"), ToDayNumber(QDate(1970, 12, 22)));
    f.addSubject(QStringLiteral("A1"));
    SubjectListWidget w(f.ctx);
    w.open();
    const QFontMetrics fm(w.grid()->font());
    // Every cell's text must fit within its column, as measured with the grid's font.
    for (int c = 0; c < w.grid()->model()->columnCount(); ++c)
      for (int r = 0; r < w.grid()->model()->rowCount(); ++r) {
        const QString text = w.grid()->model()->index(r, c).data().toString();
        QVERIFY2(w.grid()->columnWidth(c) >= fm.horizontalAdvance(text),
                 qPrintable(QStringLiteral("column %1 cuts '%2'").arg(c).arg(text)));
      }
    QLocale::setDefault(QLocale::c());
  }

  void twoDigitYears() {
    // Two-digit years are read in the century nearest to today, not as 19yy.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate today(2026, 12, 11);
    // With today in 2026, "13" reads as 2013 and "52" as 1952, and a four-digit year is kept as
    // written. "14/3/13" fails because there is no month 14 in the US month-first form.
    QCOMPARE(SubjectList::ParseShortDate(QStringLiteral("3/14/13"), today), QDate(2013, 3, 14));
    QCOMPARE(SubjectList::ParseShortDate(QStringLiteral("3/14/52"), today), QDate(1952, 3, 14));
    QCOMPARE(SubjectList::ParseShortDate(QStringLiteral("3/14/1913"), today), QDate(1913, 3, 14));
    QVERIFY(!SubjectList::ParseShortDate(QStringLiteral("14/3/13"), today).isValid());
    QLocale::setDefault(QLocale::c());
  }

  // Checks the twelve subject headers and their minimum widths. Sex is green for a man, red for a
  // woman and centred. Column 0 holds a 1-based index, age has one decimal, cells are blank when
  // there is no birth date, and the count label is padded to six characters.
  void columnsAndColours() {
    ListsFolder f;
    f.addSubject(QStringLiteral("M1"), QStringLiteral("男"), 0, true);
    f.addSubject(QStringLiteral("M2"), QStringLiteral("女"), ToDayNumber(QDate(1986, 12, 11)), false);
    SubjectListWidget w(f.ctx);
    w.open();
    auto *m = w.grid()->model();
    QCOMPARE(m->columnCount(), 12);
    const QStringList headers{"Index",        "编号", "姓名", "性别",   "生日",     "年龄",
                              "最近测量时间", "电话", "地址", "e-mail", "移动电话", "传真"};
    const QList<int> widths{64, 99, 171, 39, 71, 42, 157, 214, 399, 396, 204, 204};
    for (int c = 0; c < 12; ++c) {
      QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers.at(c));
      QVERIFY(w.grid()->columnWidth(c) >= widths.at(c)); // minimums, widened to the content
    }
    QCOMPARE(w.grid()->columnWidth(1), widths.at(1)); // short numbers leave the width as it is
    QCOMPARE(m->data(m->index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(m->data(m->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m->data(m->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(m->data(m->index(1, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QCOMPARE(m->data(m->index(1, 0)).toString(), QStringLiteral("2"));
    // M2 was born 1986-12-11, forty years before the 2026-12-11 the example label also uses, so
    // the age reads 40.0.
    QCOMPARE(m->data(m->index(1, 5)).toString(), QStringLiteral("40.0"));
    QCOMPARE(m->data(m->index(0, 4)).toString(), QString()); // no birth date: no date, no age
    QCOMPARE(m->data(m->index(0, 5)).toString(), QString());
    QCOMPARE(w.countLabel()->text(), QStringLiteral("     2"));
    // The total is padded to six characters, followed by the second count in brackets.
    QCOMPARE(SubjectList::CombinedCountText(20000, 7), QStringLiteral(" 20000  -  [ 7 ]"));

    // Gives M2 two measurements: an ordinary one in January and an SoVota one in June, which is
    // newer and so lists first.
    f.addMeasurement(QStringLiteral("M2"), ToDayNumber(QDateTime(QDate(2026, 1, 5), QTime(9, 0))));
    MeasurementRecord hi;
    hi.CustNo = QStringLiteral("M2");
    hi.SoDate = ToDayNumber(QDateTime(QDate(2026, 6, 5), QTime(9, 0)));
    hi.SoVota = true;
    QString err;
    QVERIFY(AppendMeasurement(f.db(), hi, &err) > 0);
    MeasurementListView v;
    QVERIFY(v.openForSubject(f.db(), QStringLiteral("M2"), ToDayNumber(QDate(1986, 12, 11))));
    auto *mm = v.model();
    // The measurement list has 30 columns. Columns 6, 11, 18 and 23 have navy bold headers, while
    // column 12 stays black.
    QCOMPARE(mm->columnCount(), 30);
    QCOMPARE(mm->headerData(6, Qt::Horizontal).toString(), QStringLiteral("左-肺经"));
    QCOMPARE(mm->headerData(29, Qt::Horizontal).toString(), QStringLiteral("胃经"));
    for (int c : {6, 11, 18, 23}) {
      QCOMPARE(mm->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
      QVERIFY(mm->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }
    QCOMPARE(mm->headerData(12, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // Newest first: the HI one.
    QCOMPARE(mm->data(mm->index(0, 5)).toString(), QStringLiteral("HI"));
    // The SoVota row shows HI in red, and the ordinary row is marked in green.
    QCOMPARE(mm->data(mm->index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(mm->data(mm->index(1, 5), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(mm->data(mm->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(mm->data(mm->index(1, 3), Qt::FontRole).value<QFont>().bold());
    QCOMPARE(mm->data(mm->index(1, 6)).toString(), QStringLiteral("11"));
    // The view's current key matches the MKEY of the query's first row.
    QCOMPARE(v.currentKey(), v.query().value(0, QStringLiteral("MKEY")).toLongLong());
  }
};

QTEST_MAIN(TestSubjectLists)
#include "test_subject_lists.moc"
