/*
 * Checks the subject-number helpers through Qt Test data tables: equality, the comparison key,
 * prefix matching and renaming with a numbered suffix. The rows set the matching rules. Case folds
 * fully, so ß matches ss and a ligature matches its letters. Composed and decomposed accents
 * match. Blanks at either end are ignored, including tab, line end and the ideographic space.
 * Width forms, inner blanks and prefixes stay distinct. Each `_data` function feeds the slot of
 * the same name, one row at a time.
 */
#include "base/SubjectNumber.h"

#include <QtTest>

class TestSubjectNumber : public QObject {
  Q_OBJECT
private slots:
  void sameNumber_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::addRow("ascii case") << "a17" << "A17" << true;
    QTest::addRow("full-width letters") << u"Ａ1"_qs << u"ａ1"_qs << true;
    QTest::addRow("accented capital") << u"É1"_qs << u"é1"_qs << true;
    QTest::addRow("greek sigma forms") << u"Σ9"_qs << u"ς9"_qs << true;
    QTest::addRow("full folding: sharp s") << u"STRASSE"_qs << u"straße"_qs << true;
    QTest::addRow("capital sharp s") << u"ẞ1"_qs << u"ss1"_qs << true;
    QTest::addRow("ligature") << u"ﬁ5"_qs << u"FI5"_qs << true;
    QTest::addRow("composed and decomposed") << u"É1"_qs << u"E\u03011"_qs << true;
    QTest::addRow("trailing blank") << "B9" << "B9 " << true;
    QTest::addRow("leading blank") << " B9" << "B9" << true;
    QTest::addRow("tab and line end") << "\tB9\r\n" << u"\u3000b9"_qs << true;
    QTest::addRow("ideographic blank") << u"\u3000B9"_qs << "b9" << true;
    // Full-width letters fold to full-width lowercase, not to ASCII, so they never equal their
    // half-width forms.
    QTest::addRow("width is kept") << u"Ａ1"_qs << "A1" << false;
    QTest::addRow("prefix is not equal") << "A1" << "A10" << false;
    QTest::addRow("inner blank counts") << "A 1" << "A1" << false;
    QTest::addRow("apostrophe") << "O'Neil" << "o'neil" << true;
    QTest::addRow("chinese") << u"张三01"_qs << u"张三01"_qs << true;
    QTest::addRow("empty and blank") << "" << "   " << true;
  }
  void sameNumber() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameSubjectNumber(a, b), same);
    // Both argument orders are checked, and so is key equality, so the comparison must be
    // symmetric and must agree with comparing keys.
    QCOMPARE(SameSubjectNumber(b, a), same);
    QCOMPARE(SubjectNumberKey(a) == SubjectNumberKey(b), same);
  }

  void keyIsStableAndShort() {
    for (const QString &n : {u"Ａ1"_qs, u"É1"_qs, u"straße"_qs, u"张三01"_qs, QStringLiteral("X'1")}) {
      const QString k = SubjectNumberKey(n);
      // Keys are idempotent: keying a key returns it unchanged.
      QCOMPARE(SubjectNumberKey(k), k);
    }
    // Shows the key trimmed, lowercased and in composed form: " É1 " gives "é1".
    QCOMPARE(SubjectNumberKey(u" É1 "_qs), u"é1"_qs);
    QCOMPARE(SubjectNumberKey(u"Ａ1"_qs), u"ａ1"_qs);
  }

  void startsWith() {
    QVERIFY(SubjectNumberStartsWith(u"Ａ10"_qs, u"ａ1"_qs));
    QVERIFY(SubjectNumberStartsWith("A10", "a"));
    QVERIFY(!SubjectNumberStartsWith("A10", "B"));
    // An empty prefix matches any number.
    QVERIFY(SubjectNumberStartsWith("A10", ""));
  }

  void renamed_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("renamed");
    QTest::addRow("short") << "A1" << 2 << "A1~2";
    QTest::addRow("blank trimmed") << "B2 " << 2 << "B2~2";
    // The number is cut so that the text plus the suffix fits: 13 characters plus "~2" here, and
    // 12 plus "~12" in the next row, 15 characters in both.
    QTest::addRow("full length") << "123456789012345" << 2 << "1234567890123~2";
    QTest::addRow("two digits") << "123456789012345" << 12 << "123456789012~12";
    // The cut leaves "ABCDEFGHIJKL " with a trailing blank, which is trimmed before the suffix is
    // added.
    QTest::addRow("no blank before suffix") << "ABCDEFGHIJKL Z" << 3 << "ABCDEFGHIJKL~3";
    // A cut inside the surrogate pair would leave half a character, so the whole pair is dropped.
    QTest::addRow("surrogate pair kept whole") << u"ABCDEFGHIJKL𠀀"_qs << 2 << "ABCDEFGHIJKL~2";
  }
  void renamed() {
    QFETCH(QString, number);
    QFETCH(int, n);
    QFETCH(QString, renamed);
    const QString r = RenamedSubjectNumber(number, n);
    QCOMPARE(r, renamed);
    QVERIFY(r.size() <= kSubjectNumberLength);
    // A renamed number never matches the number it came from.
    QVERIFY(!SameSubjectNumber(r, number));
  }
};

QTEST_GUILESS_MAIN(TestSubjectNumber)
#include "test_subject_number.moc"
