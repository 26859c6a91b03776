// The print options line: reading (default, short and damaged lines, the
// margin's blanks), writing, and the header margin's two units.
#include "analysis/PrintOptions.h"

#include <QtTest>

// Each data-driven slot takes its rows from the _data slot of the same name.
class TestPrintOptions : public QObject {
  Q_OBJECT
private slots:
  void defaults();
  void reading_data();
  void reading();
  void roundTrip();
  void margin_data();
  void margin();
};

// Parsing the built-in default text must give a default-constructed PrintOptions, with eight flags
// on and four off.
void TestPrintOptions::defaults() {
  const PrintOptions d = ParsePrintOptions(QString::fromLatin1(kDefaultPrintOptionsText));
  QCOMPARE(d, PrintOptions());
  QVERIFY(d.measuredData && d.barChart && d.bodyEnergy && d.colour && d.heading && d.subjectData &&
          d.compensated && d.completeSubject);
  QVERIFY(!d.detailed && !d.singleMeridian && !d.headerMargin && !d.smallType);
  // A 20 mm margin, shown in centimetres.
  QCOMPARE(d.marginMm, 20.0);
  QCOMPARE(d.marginUnit, MarginUnit::Centimetres);
  // Written back, the margin is "%3.0f": a blank, then 20.
  QCOMPARE(FormatPrintOptions(d), QStringLiteral("01110000000000000000000000000010000 201111"));
  // Parsing the written line gives the same options back.
  QCOMPARE(ParsePrintOptions(FormatPrintOptions(d)), d);
}

namespace {
// A line from its parts: positions 1..35, the margin 36..38, 39..42.
QString line(const char *flags, const char *margin, const char *tail) {
  return QString::fromLatin1(flags) + QString::fromLatin1(margin) + QString::fromLatin1(tail);
}
// The 35 flag characters of the default line.
const char kDefaultFlags[] = "01110000000000000000000000000010000";
} // namespace

void TestPrintOptions::reading_data() {
  QTest::addColumn<QString>("text");
  // Each row compares the written-back line, so parsing is judged through FormatPrintOptions.
  QTest::addColumn<QString>("expected"); // as written back
  const QString def = line(kDefaultFlags, " 20", "1111");
  QTest::newRow("empty") << QString() << def;
  // "1000" keeps its four flags and takes positions 5 onward, the margin and the tail from the
  // default.
  QTest::newRow("short: the rest from the default")
      << QStringLiteral("1000") << line("10000000000000000000000000000010000", " 20", "1111");
  // The result is the default line, so the 'x' line reads as the default, and "020" writes back as
  // " 20".
  QTest::newRow("letters where digits belong") << line("x1110000000000000000000000000010000", "020", "1111")
                                               << def;
  // 17 positions come back as 1 and all the others as 0; the margin of 51 survives.
  QTest::newRow("every flag on: unused positions stay 0")
      << line("11111111111111111111111111111111111", " 51", "1111")
      << line("11111111001000100010000001010011111", " 51", "1111");
  QTest::newRow("margin not a number") << line(kDefaultFlags, "abc", "1111") << def;
  // A one-character margin with no tail falls back to the default " 20" and "1111".
  QTest::newRow("margin cut off") << line(kDefaultFlags, "0", "") << def;
  // A margin padded with two blanks reads as 9 and writes back unchanged.
  QTest::newRow("margin with blanks, inches")
      << line("01110000000000000000000000000010101", "  9", "0000")
      << line("01110000000000000000000000000010101", "  9", "0000");
  QTest::newRow("longer line: the rest is ignored") << line(kDefaultFlags, "020", "1111999") << def;
}

void TestPrintOptions::reading() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  const QString written = FormatPrintOptions(ParsePrintOptions(text));
  QCOMPARE(written, expected);
  // Every written line has the fixed length; the default line is 35 + 3 + 4 = 42 characters.
  QCOMPARE(written.size(), kPrintOptionsLength);
}

void TestPrintOptions::roundTrip() {
  PrintOptions o;
  o.detailed = true;
  o.ryodoraku = true;
  o.fiveElementChart = true;
  o.colour = false;
  o.headerMargin = true;
  o.marginFirstPageOnly = true;
  o.marginUnit = MarginUnit::Inches;
  o.marginMm = 102;
  o.completeSubject = false;
  const QString s = FormatPrintOptions(o);
  // With "%3.0f", 102 fills the three margin positions with no leading blank.
  QCOMPARE(s, QStringLiteral("111100000000001000000000000100001111021110"));
  QCOMPARE(ParsePrintOptions(s), o);
}

void TestPrintOptions::margin_data() {
  QTest::addColumn<int>("unit");
  QTest::addColumn<double>("mm");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("maximum");
  // In centimetres the stepper counts millimetres, up to 102; 20 mm shows as 2.0 cm.
  QTest::newRow("cm, 20 mm") << 0 << 20.0 << "2.0" << 20 << 102;
  // In inches it counts tenths: 20 / 25.4 = 0.787 shows as 0.8 and rounds to step 8, up to 40.
  QTest::newRow("inch, 20 mm") << 1 << 20.0 << "0.8" << 8 << 40;
  // 22.86 mm is exactly 0.9 × 25.4, so it lands on step 9.
  QTest::newRow("inch, one step up") << 1 << 22.86 << "0.9" << 9 << 40;
  QTest::newRow("cm, 0") << 0 << 0.0 << "0.0" << 0 << 102;
}

void TestPrintOptions::margin() {
  QFETCH(int, unit);
  QFETCH(double, mm);
  QFETCH(QString, shown);
  QFETCH(int, position);
  QFETCH(int, maximum);
  const MarginUnit u = MarginUnit(unit);
  // The expected text goes through QLocale, so the decimal separator follows the current locale.
  QCOMPARE(MarginDisplayText(mm, u), QLocale().toString(shown.toDouble(), 'f', 1));
  QCOMPARE(MarginStepperPosition(mm, u), position);
  QCOMPARE(MarginStepperMaximum(u), maximum);
  // Step 9 maps back to 0.9 × 25.4 = 22.86 mm; in centimetres the step is the millimetre value
  // itself.
  if (u == MarginUnit::Inches)
    QCOMPARE(MarginFromStepper(9, u), 22.86);
  else
    QCOMPARE(MarginFromStepper(position, u), double(position));
}

// Runs without a QApplication, since none of these checks uses a widget.
QTEST_APPLESS_MAIN(TestPrintOptions)
#include "test_print_options.moc"
