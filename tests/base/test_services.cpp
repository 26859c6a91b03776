/*
 * Tests the small base services: locale set-up, the virtual and real clocks, printf-style number
 * formatting and locale-aware decimal parsing, day numbers, GBK conversion, drive-letter
 * resolution, data folder lookup and the branding texts. Both clocks start just below the 32-bit
 * wrap, so elapsed times must come out right across it. Launcher behaviour is checked through a
 * RecordingLauncher's file lists and recorded calls.
 */
#include "base/Branding.h"
#include "base/Clock.h"
#include "base/DataFolder.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/Gbk.h"
#include "base/Launcher.h"
#include "base/ProgramLocale.h"

#include <QTemporaryDir>
#include <QtTest>

class TestServices : public QObject {
  Q_OBJECT
private slots:
  // Without a configured locale (the tests run under C.UTF-8) dates take the
  // Chinese short format; the locale is restored afterwards.
  void chineseFormatsWithoutAConfiguredLocale() {
    const QLocale before;
    // The check needs the C system locale; the true result below means the Chinese default was
    // set.
    QCOMPARE(QLocale::system().language(), QLocale::C);
    QVERIFY(UseChineseLocaleUnlessConfigured());
    QCOMPARE(QLocale().toString(QDate(2026, 12, 11), QLocale::ShortFormat), QStringLiteral("2026/12/11"));
    QLocale::setDefault(before);
  }

  void virtualClockJumpsToScheduledActions() {
    // With 256 ticks left before the 32-bit counter wraps, 350 elapsed ticks end at 94, which the
    // last check relies on.
    VirtualClock clock(0xFFFFFF00u); // wraps during the test
    int fired = 0;
    clock.callAfter(50, nullptr, [&] { ++fired; });
    const quint32 start = clock.tick();
    // The virtual wait jumps straight to the scheduled action, so exactly 50 ticks pass rather
    // than the full 100.
    QVERIFY(clock.waitUntil([&] { return fired == 1; }, 100));
    QCOMPARE(clock.elapsedSince(start), 50u);
    // A wait across the wrap still lasts its full time.
    QVERIFY(!clock.waitUntil([] { return false; }, 300));
    // The failed wait advanced its whole 300 ticks, for 50 + 300 in all.
    QCOMPARE(clock.elapsedSince(start), 350u);
    QVERIFY(clock.tick() < start); // the counter did wrap
  }

  void virtualClockDropsActionsOfDestroyedContext() {
    VirtualClock clock;
    int fired = 0;
    auto *ctx = new QObject;
    // The action is tied to ctx; deleting ctx before the action is due drops it, so advancing past
    // that time fires nothing.
    clock.callAfter(10, ctx, [&] { ++fired; });
    delete ctx;
    clock.advance(20);
    QCOMPARE(fired, 0);
  }

  void realClockWaitEndsOnConditionOrTimeout() {
    // Starts 16 ms before the counter wraps, so the real waits below cross the wrap.
    RealClock clock(0xFFFFFFF0u);
    bool flag = false;
    clock.callAfter(5, nullptr, [&] { flag = true; });
    // The 2000 ms only bounds the wait, which ends as soon as the 5 ms action sets the flag.
    QVERIFY(clock.waitUntil([&] { return flag; }, 2000));
    const quint32 t0 = clock.tick();
    QVERIFY(!clock.waitUntil([] { return false; }, 30));
    // A timed-out wait lasts at least its full time. Only a lower bound is checked because real
    // time can run over.
    QVERIFY(clock.elapsedSince(t0) >= 30u);
  }

  void numberFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5.1f") << "%5.1f" << 52.04 << " 52.0";
    QTest::newRow("5.1f wide") << "%5.1f" << 101.25 << "101.3";
    // Halves round up: 49.5 gives 50, and 2.25, exact in binary, gives 2.3.
    QTest::newRow("3.0f half up") << "%3.0f" << 49.5 << " 50";
    QTest::newRow("3.1f") << "%3.1f" << 2.25 << "2.3";
    // The d and n conversions also take a double, and n adds thousands separators. No width cuts a
    // longer result, so 1234567 fills nine characters in a width of 8.
    QTest::newRow("6.0d") << "%6.0d" << 1234.0 << "  1234";
    QTest::newRow("4d") << "%4d" << 7.0 << "   7";
    QTest::newRow("8.0n small") << "%8.0n" << 12.0 << "      12";
    QTest::newRow("8.0n grouped") << "%8.0n" << 1234567.0 << "1,234,567";
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("negative zero") << "%5.1f" << -0.01 << "  0.0";
  }
  void numberFormats() {
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumber(format.toLatin1().constData(), value, QLocale(QLocale::English, QLocale::UnitedStates)),
             expected);
  }

  void decimalSeparatorFollowsLocale() {
    const QLocale de(QLocale::German, QLocale::Germany);
    // 3.25 rounds half up to 3.3, written with the German comma.
    QCOMPARE(FormatNumber("%5.1f", 3.25, de), QStringLiteral("  3,3"));
    QCOMPARE(FormatGeneral(0.95, de), QStringLiteral("0,95"));
    // FormatGeneral drops trailing zeros, and the separator with them.
    QCOMPARE(FormatGeneral(1.0, de), QStringLiteral("1"));
    double v = 0;
    QVERIFY(ParseDecimal(QStringLiteral("0,95"), &v, de));
    QCOMPARE(v, 0.95);
    // Under a comma locale a dot is accepted too; only the return value is checked here.
    QVERIFY(ParseDecimal(QStringLiteral("0.95"), &v, de));
    QVERIFY(!ParseDecimal(QStringLiteral("abc"), &v, de));
  }

  void dayNumbers() {
    // A date gives a whole day count, and the fraction is the time of day: 9:30:15 is 34215 of
    // 86400 seconds, 0.396006944….
    QCOMPARE(ToDayNumber(QDate(1975, 4, 12)), 27496.0);
    const QDateTime t(QDate(2003, 5, 20), QTime(9, 30, 15));
    QVERIFY(qAbs(ToDayNumber(t) - 37761.396006944444) < 1e-9);
    QCOMPARE(FromDayNumber(37761.396006944444), t);
    // 0.34375 of a day is 8.25 hours, which is 8:15.
    QCOMPARE(FromDayNumber(38625.34375), QDateTime(QDate(2005, 9, 30), QTime(8, 15)));
    // Both 0 and the whole number 4000 count as no date given, while 4000.5 counts as one.
    QVERIFY(!IsDateGiven(0));
    QVERIFY(!IsDateGiven(4000));
    QVERIFY(IsDateGiven(4000.5));
    // 730 days read as exactly 2.0 years.
    QCOMPARE(AgeInYears(0, 730), 2.0);
  }

  void gbkRoundTrip() {
    const QString s = QStringLiteral("经络能量 LU9 ABC");
    const QByteArray g = ToGbk(s);
    // Each Chinese character takes two bytes and each ASCII character one: 4 × 2 + 8 = 16.
    QCOMPARE(g.size(), 4 * 2 + 1 + 3 + 1 + 3);
    QCOMPARE(FromGbk(g), s);
    // The emoji becomes a single '?' although it is two UTF-16 units.
    QCOMPARE(ToGbk(QStringLiteral("😀x")), QByteArray("?x")); // unmappable
  }

  void driveLetterSearch() {
    RecordingLauncher l;
    l.existingFiles << QStringLiteral("E:\\Tools\\viewer.exe");
    l.executables << QStringLiteral("E:\\Tools\\viewer.exe") << QStringLiteral("/usr/bin/winword.exe");
    // Only the drive letter changes; the rest of the path must match a listed existing file.
    QCOMPARE(ResolveDriveLetter(QStringLiteral("X:\\Tools\\viewer.exe"), l), QStringLiteral("E:\\Tools\\viewer.exe"));
    QCOMPARE(ResolveDriveLetter(QStringLiteral("X:\\none.exe"), l), QString());
    // A path without a drive letter comes back unchanged, even though it is in neither list.
    QCOMPARE(ResolveDriveLetter(QStringLiteral("/usr/bin/true"), l), QStringLiteral("/usr/bin/true"));

    // The blanks around the program text are trimmed before its drive letter is resolved.
    LaunchCustomFunction(l, QStringLiteral(" X:\\Tools\\viewer.exe "), QStringLiteral("doc.txt"));
    LaunchCustomFunction(l, QString(), QStringLiteral("winword.exe"));
    LaunchCustomFunction(l, QStringLiteral("Z:\\missing.exe"), QString()); // launches nothing
    // The missing program adds no call, so only the calls from the two lines above remain.
    QCOMPARE(l.calls.size(), 2);
    QCOMPARE(l.calls[0].program, QStringLiteral("E:\\Tools\\viewer.exe"));
    QCOMPARE(l.calls[0].parameters, QStringLiteral("doc.txt"));
    // An empty program with a program name as the parameter starts that program.
    QCOMPARE(l.calls[1].program, QStringLiteral("/usr/bin/winword.exe"));
    QCOMPARE(l.calls[1].parameters, QString());
  }

  void dataFolderResolution() {
    QTemporaryDir tmp;
    const QString explicitDir = tmp.path() + QStringLiteral("/given");
    qputenv("SOVA_DATA_DIR", QFile::encodeName(tmp.path() + QStringLiteral("/env")));
    // The --data-dir argument wins over SOVA_DATA_DIR. The folder is created if absent and comes
    // back with a trailing slash.
    QCOMPARE(ResolveDataFolder({QStringLiteral("sova"), QStringLiteral("--data-dir"), explicitDir}), explicitDir + u'/');
    QVERIFY(QFileInfo(explicitDir).isDir());
    // Without the argument, the environment variable is used, again with a trailing slash.
    QCOMPARE(ResolveDataFolder({QStringLiteral("sova")}), tmp.path() + QStringLiteral("/env/"));
    qunsetenv("SOVA_DATA_DIR");
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.path()));
    // With neither set, the folder lies under XDG_DATA_HOME; an empty argument list also works.
    QCOMPARE(ResolveDataFolder({}), tmp.path() + QStringLiteral("/kelvor/sova/"));

    QFile f(tmp.path() + QStringLiteral("/Sova6.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The lookup ignores case and returns the name as it is on disk.
    QCOMPARE(FindFileNoCase(tmp.path(), QStringLiteral("sova6.mdb")), tmp.path() + QStringLiteral("/Sova6.mdb"));
    QVERIFY(!FileExistsNoCase(tmp.path(), QStringLiteral("sova.mdb")));
  }

  void brandingDeciphers() {
    // Every deciphered text must be non-empty and free of '?', and a failing text is printed as
    // the message.
    const QStringList texts = Branding::PlainTexts();
    for (const QString &t : texts)
      QVERIFY2(!t.isEmpty() && !t.contains(u'?'), qPrintable(t));
    QCOMPARE(Branding::Product(), QStringLiteral("S.O.V.A."));
    // The branding file has 13 lines.
    QCOMPARE(Branding::BrandingFileLines().size(), 13);
  }
};

QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
