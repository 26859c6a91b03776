/*
 * Tests reading and writing the 78-line settings file, where each line holds one value text
 * enciphered as hex digit pairs and ended by CR LF. SettingsLineTexts turns Settings into the
 * plain line texts, and SettingsFromLineTexts turns them back using per-line rules for empty,
 * unreadable or out-of-range values. ReadSettings and WriteSettings add the file and the cipher,
 * report replaced corrupt lines, and give error texts naming the path. init() gives each test
 * function a fresh temporary folder. Failed writes are forced by a folder in the target's place or
 * by a file size limit, and must leave the old file and no temporary file behind. The last test
 * runs the same operations through AppContext, which also applies order and factor modes to its
 * meridian model and reports problems through a prompter.
 */
#include "shell/AppContext.h"
#include "base/Branding.h"
#include "base/Cipher.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "base/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/resource.h>

namespace {
// Number and date texts use the C locale, so results do not depend on the machine's locale.
const QLocale kC = QLocale::c();
// A fixed day, so the default calibration date is known.
const QDate kToday(2026, 12, 11);

// Writes plain value texts as a settings file, each line enciphered.
void writePlainLines(const QString &path, const QStringList &texts) {
  // Lets tests store chosen texts, invalid ones included, in the file format. A failed open
  // records a failure and returns from this helper only.
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  for (const QString &t : texts)
    f.write(EncipherText(t, kSettingsKey).toLatin1() + "\r\n");
}

// The 78 plain texts of the default settings; tests change single entries of this list.
QStringList defaultTexts() {
  Settings s;
  SetDefaultSettings(s, kC, kToday);
  return SettingsLineTexts(s, kC);
}

// Reads into fresh Settings; the result is copied out only when a pointer is given.
Settings readBack(const QString &path, const QLocale &locale = kC, SettingsReadResult *result = nullptr) {
  Settings s;
  const SettingsReadResult r = ReadSettings(s, path, locale, kToday);
  if (result)
    *result = r;
  return s;
}

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  // A missing or unreadable file gives empty bytes.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes every file write beyond a few bytes fail as a full disk would; unlike
// permissions this holds for root too.
class FileSizeLimit {
public:
  // Lowers only the soft limit and keeps the hard one. SIGXFSZ is ignored, so a write past the
  // limit fails with an error instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = m_old;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  // Restores both the limit and the handler, so the limit lasts exactly as long as the object.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

private:
  rlimit m_old{};
  void (*m_oldHandler)(int);
};
} // namespace

class TestSettingsFile : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_folder;
  // Valid only after init() has made the folder.
  QString folder() const { return m_folder->path(); }
  QString path() const { return folder() + u'/' + SettingsFileName(); }

private slots:
  // QtTest calls init() before every test function; replacing the pointer deletes the previous
  // folder, so each test starts empty.
  void init() { m_folder = std::make_unique<QTemporaryDir>(); }

  void defaultsWriteAndReadBack() {
    Settings s;
    SetDefaultSettings(s, kC, kToday);
    QCOMPARE(s.PrintOptions, QStringLiteral("011100000000000000000000000000100000201111"));
    QCOMPARE(s.CalibrationDate, kC.toString(kToday, QLocale::ShortFormat));
    QCOMPARE(s.UserName1, Branding::ProductTitle());
    QVERIFY(s.UserName2.contains(Branding::Product()));
    QCOMPARE(s.UserData1, Branding::Maker());
    QCOMPARE(s.FunctionVisibility, QStringLiteral("111000"));
    QCOMPARE(s.FunctionCaption[6], QStringLiteral("功能6"));
    QVERIFY(s.FunctionHint[1].contains(Branding::Maker()));
    QCOMPARE(s.FunctionProgram[2], QStringLiteral("wmplayer.exe"));
    QCOMPARE(s.FunctionParameter[1], Branding::Web());
    QCOMPARE(s.CustomOrder[12], 12);

    const QStringList texts = SettingsLineTexts(s, kC);
    QCOMPARE(texts.size(), 78);
    // A whole-number double is written without decimals.
    QCOMPARE(texts[5], QStringLiteral("1")); // sensitivity 1.0 written "1"
    QCOMPARE(texts[12], QStringLiteral("1"));
    QCOMPARE(texts[15], QStringLiteral("0"));
    QCOMPARE(texts[52 - 1], QStringLiteral("0"));
    QCOMPARE(texts[64 - 1], QStringLiteral("12"));
    QCOMPARE(texts[77], QStringLiteral("1"));

    QVERIFY(WriteSettings(s, path(), kC).ok);
    const QByteArray bytes = fileBytes(path());
    // Exactly 78 CR LF pairs, with one after the last line, so no unterminated text trails.
    QCOMPARE(bytes.count("\r\n"), 78);
    QVERIFY(bytes.endsWith("\r\n"));
    // Splitting at LF leaves each line's CR at its end, which chopped(1) removes before the hex
    // check.
    const QList<QByteArray> lines = bytes.split('\n');
    for (int n = 1; n <= 78; ++n) {
      const QByteArray line = lines[n - 1].chopped(1);
      // Each line must be whole pairs of uppercase hex digits.
      QVERIFY2(
          QRegularExpression(QStringLiteral("^([0-9A-F]{2})*$")).match(QString::fromLatin1(line)).hasMatch(),
          line);
      QCOMPARE(DecipherText(QString::fromLatin1(line), 5).value_or(QStringLiteral("?bad")), texts[n - 1]);
    }
    SettingsReadResult r;
    const Settings back = readBack(path(), kC, &r);
    QVERIFY(r.ok);
    // A clean file replaces no line.
    QVERIFY(r.replacedLines.isEmpty());
    QCOMPARE(SettingsLineTexts(back, kC), texts);
  }

  // Reading rules, one changed line of an otherwise default file each.
  void readingRules_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reads"); // the value as written back
    QTest::newRow("reference below 2000") << 1 << "1500"
                                          << "4000";
    QTest::newRow("reference 2000 stays") << 1 << "2000"
                                          << "2000";
    QTest::newRow("reference 1999") << 3 << "1999"
                                    << "4000";
    QTest::newRow("reference not a number") << 4 << "40x0"
                                            << "4000";
    QTest::newRow("reference with blanks") << 2 << " 3500 "
                                           << "3500";
    // A print options line that is empty or all blanks reads as the default pattern; any other
    // text is kept.
    QTest::newRow("print options empty") << 5 << ""
                                         << "011100000000000000000000000000100000201111";
    QTest::newRow("print options blank") << 5 << "    "
                                         << "011100000000000000000000000000100000201111";
    QTest::newRow("print options kept") << 5 << "111100000000000000000000000000100000201110"
                                        << "111100000000000000000000000000100000201110";
    QTest::newRow("sensitivity") << 6 << "1.25"
                                 << "1.25";
    // An unreadable sensitivity falls back to 1.0, written back as "1".
    QTest::newRow("sensitivity not a number") << 6 << "abc"
                                              << "1";
    // An empty or blank calibration date reads as today's short date.
    QTest::newRow("calibration date empty") << 7 << " " << kC.toString(kToday, QLocale::ShortFormat);
    QTest::newRow("user name empty") << 8 << "" << Branding::ProductTitle();
    QTest::newRow("user name Chinese") << 8 << "北京中医诊所"
                                       << "北京中医诊所";
    QTest::newRow("kept 12 empty") << 12 << ""
                                   << "11000";
    QTest::newRow("flag only for 1") << 13 << "yes"
                                     << "0";
    QTest::newRow("flag 1") << 14 << "1"
                            << "1";
    QTest::newRow("kept 16 not a number") << 16 << "-"
                                          << "0";
    QTest::newRow("picture style") << 18 << "3"
                                   << "3";
    QTest::newRow("sound not a number") << 19 << ""
                                        << "1";
    QTest::newRow("chart sampling") << 25 << ""
                                    << "2000";
    QTest::newRow("chart averaging") << 26 << "x"
                                     << "500";
    // An empty visibility line hides all six functions, unlike the "111000" default.
    QTest::newRow("visibility empty hides all") << 27 << ""
                                                << "000000";
    // Captions and programs keep their text exactly as read, blanks and empty included.
    QTest::newRow("caption as read") << 28 << "  "
                                     << "  ";
    QTest::newRow("program as read") << 45 << ""
                                     << "";
    QTest::newRow("custom order position") << 60 << "?"
                                           << "8";
    QTest::newRow("custom factor 0.95") << 70 << "0.95"
                                        << "0.95";
    QTest::newRow("custom factor not a number") << 77 << ""
                                                << "1";
    QTest::newRow("balance display") << 78 << ""
                                     << "1";
  }
  void readingRules() {
    QFETCH(int, line);
    QFETCH(QString, stored);
    QFETCH(QString, reads);
    QStringList texts = defaultTexts();
    // line is 1-based and the list 0-based.
    texts[line - 1] = stored;
    writePlainLines(path(), texts);
    // The read value is compared after being written back to text, so parsing and formatting rules
    // are checked together.
    QCOMPARE(SettingsLineTexts(readBack(path()), kC).at(line - 1), reads);
  }

  void shortFileTakesTheRules() {
    QStringList texts = defaultTexts().mid(0, 26);
    texts[0] = QStringLiteral("3100");
    writePlainLines(path(), texts);
    const Settings s = readBack(path());
    QCOMPARE(s.StdReference0, 3100);
    QCOMPARE(s.ChartSpanAveraging, 500);
    // Missing lines read like empty ones: visibility 000000, empty function texts, modes 0, table
    // order, factors of 1.0 and balance display 1.
    QCOMPARE(s.FunctionVisibility, QStringLiteral("000000"));
    for (int k = 1; k <= 6; ++k) {
      QVERIFY(s.FunctionCaption[k].isEmpty());
      QVERIFY(s.FunctionHint[k].isEmpty());
      QVERIFY(s.FunctionProgram[k].isEmpty());
      QVERIFY(s.FunctionParameter[k].isEmpty());
    }
    QCOMPARE(s.OrderMode, 0);
    QCOMPARE(s.FactorMode, 0);
    for (int i = 1; i <= 12; ++i) {
      QCOMPARE(s.CustomOrder[i], i);
      QCOMPARE(s.CustomFactor[i], 1.0);
    }
    QCOMPARE(s.BalanceDisplay, 1);
  }

  void twoWritesDifferAndReadBackEqual() {
    Settings s;
    SetDefaultSettings(s, kC, kToday);
    s.UserName1 = QStringLiteral("仁心诊所");
    s.CustomFactor[3] = 0.95;
    const QString second = folder() + QStringLiteral("/second.ini");
    QVERIFY(WriteSettings(s, path(), kC).ok);
    QVERIFY(WriteSettings(s, second, kC).ok);
    // Enciphering the same settings twice gives different bytes, yet both files read back the same
    // values.
    QVERIFY(fileBytes(path()) != fileBytes(second));
    const Settings a = readBack(path()), b = readBack(second);
    QCOMPARE(SettingsLineTexts(a, kC), SettingsLineTexts(s, kC));
    QCOMPARE(SettingsLineTexts(b, kC), SettingsLineTexts(s, kC));
    QCOMPARE(a.CustomFactor[3], 0.95);
  }

  void localeDecimalSeparator() {
    const QLocale german(QLocale::German, QLocale::Germany);
    Settings s;
    SetDefaultSettings(s, german, kToday);
    s.Sensitivity = 1.5;
    s.CustomFactor[1] = 0.8541;
    const QStringList texts = SettingsLineTexts(s, german);
    QCOMPARE(texts[5], QStringLiteral("1,5"));
    QCOMPARE(texts[65], QStringLiteral("0,8541"));
    QVERIFY(WriteSettings(s, path(), german).ok);
    // Reading with the same locale parses the comma back.
    const Settings back = readBack(path(), german);
    QCOMPARE(back.Sensitivity, 1.5);
    QCOMPARE(back.CustomFactor[1], 0.8541);
  }

  // Values that no menu offers read as their defaults, like unreadable numbers.
  void valuesOutOfRangeReadAsDefaults_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("picture style 7") << 18 << "7" << "1";
    QTest::newRow("picture style 3") << 18 << "3" << "3";
    QTest::newRow("sound mode 5") << 19 << "5" << "1";
    QTest::newRow("sound mode 0") << 19 << "0" << "0";
    QTest::newRow("calibration sound -1") << 20 << "-1" << "1";
    QTest::newRow("balance display 3") << 78 << "3" << "1";
    QTest::newRow("balance display 2") << 78 << "2" << "2";
    QTest::newRow("sensitivity 9") << 6 << "9" << "1";
    // A sensitivity of 0 is rejected, while 0.1 is kept.
    QTest::newRow("sensitivity 0") << 6 << "0" << "1";
    QTest::newRow("sensitivity 0.1") << 6 << "0.1" << "0.1";
    QTest::newRow("chart span -5") << 25 << "-5" << "2000";
  }
  void valuesOutOfRangeReadAsDefaults() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Settings s;
    SetDefaultSettings(s, QLocale::c(), QDate(2026, 1, 5));
    QStringList texts = SettingsLineTexts(s, QLocale::c());
    texts[line - 1] = text;
    Settings read;
    // Parses the texts directly, without file or cipher, so only the value rules are tested.
    SettingsFromLineTexts(read, texts, QLocale::c(), QDate(2026, 1, 5));
    QCOMPARE(SettingsLineTexts(read, QLocale::c())[line - 1], expected);
  }

  void corruptLinesAreReplacedAndTheRestIsRead() {
    QStringList texts = defaultTexts();
    texts[77] = QStringLiteral("2");
    texts[8 - 1] = QStringLiteral("仁心诊所");
    writePlainLines(path(), texts);
    QByteArray bytes = fileBytes(path());
    QList<QByteArray> lines = bytes.split('\n');
    // The appended CR restores the line end that split('\n') left on each line; "12XZ34" holds
    // letters that are not hex digits.
    lines[40 - 1] = "12XZ34\r";
    lines[1 - 1] = "1F\r"; // a seed without a byte
    bytes = lines.join('\n');
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    SettingsReadResult r;
    const Settings s = readBack(path(), kC, &r);
    QVERIFY(r.ok);
    // Both corrupt lines are reported by 1-based number, 1 before 40, and the read still counts as
    // ok.
    QCOMPARE(r.replacedLines, QList<int>({1, 40}));
    // Replaced lines take their defaults: reference 4000, and an empty program for function 1.
    QCOMPARE(s.StdReference0, 4000);
    QCOMPARE(s.FunctionProgram[1], QString());
    QCOMPARE(s.UserName1, QStringLiteral("仁心诊所"));
    QCOMPARE(s.BalanceDisplay, 2);
  }

  void linesWithLfOnlyOrBlanksAroundRead() {
    QStringList texts = defaultTexts();
    texts[0] = QStringLiteral("2600");
    // Two leading blanks, lowercase hex, a trailing blank and LF-only line ends must all be
    // accepted.
    QByteArray bytes;
    for (const QString &t : texts)
      bytes += "  " + EncipherText(t, 5).toLower().toLatin1() + " \n";
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    SettingsReadResult r;
    const Settings s = readBack(path(), kC, &r);
    QVERIFY(r.replacedLines.isEmpty());
    QCOMPARE(s.StdReference0, 2600);
    QCOMPARE(SettingsLineTexts(s, kC), texts);
  }

  void unreadableFileGivesDefaults() {
    // A folder with the settings file's name makes the file unreadable.
    QVERIFY(QDir(folder()).mkdir(SettingsFileName()));
    Settings s;
    // A value that is not a default is set first, to show that a failed read resets everything to
    // defaults rather than keeping old values.
    s.StdReference0 = 2345;
    const SettingsReadResult r = ReadSettings(s, path(), kC, kToday);
    QVERIFY(!r.ok);
    // The error names the path with native separators.
    QVERIFY(r.error.contains(QDir::toNativeSeparators(path())));
    QCOMPARE(SettingsLineTexts(s, kC), defaultTexts());
  }

  void failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("disk full") << false;
    QTest::newRow("a folder in the way") << true;
  }
  void failedWriteKeepsTheOldFile() {
    QFETCH(bool, targetIsFolder);
    Settings old;
    SetDefaultSettings(old, kC, kToday);
    old.UserName1 = QStringLiteral("旧的名称");
    QString target = path();
    if (targetIsFolder) {
      target = folder() + QStringLiteral("/folder.ini");
      // A non-empty folder stands where the file should go.
      QVERIFY(QDir(folder()).mkpath(QStringLiteral("folder.ini/inside")));
    } else {
      QVERIFY(WriteSettings(old, target, kC).ok);
    }
    // Empty in the folder case, since a folder does not open as a file.
    const QByteArray before = fileBytes(target);

    Settings changed = old;
    changed.UserName1 = QStringLiteral("新的名称");
    SettingsWriteResult w;
    {
      // The limit exists only in this block, so the checks below can read files again. The 78 line
      // ends alone take 156 bytes, more than the 100 allowed.
      std::optional<FileSizeLimit> limit;
      if (!targetIsFolder)
        limit.emplace(100);
      w = WriteSettings(changed, target, kC);
    }
    QVERIFY(!w.ok);
    QVERIFY2(w.error.contains(QDir::toNativeSeparators(target)), qPrintable(w.error));
    // The target must be unchanged byte for byte.
    QCOMPARE(fileBytes(target), before);
    if (targetIsFolder) {
      QVERIFY(QFileInfo(target).isDir());
    } else {
      QCOMPARE(readBack(target).UserName1, QStringLiteral("旧的名称"));
    }
    // No temporary file is left beside it.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
             targetIsFolder ? QStringList() : QStringList{SettingsFileName()});
  }

  // The context's operations: modes applied after each read and write, and
  // the user told about problems.
  void contextAppliesModesAndReports() {
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // The prompter records every question put to the user, so warnings can be counted and read.
    AppContext ctx(&clock, &prompter, &launcher);
    // dataFolder ends with a slash; the settings file path is built from it.
    ctx.dataFolder = folder() + u'/';
    QCOMPARE(ctx.settings.PrintOptions, QStringLiteral("011100000000000000000000000000100000201111"));

    // With no file present, loading sets defaults, writes them and asks nothing.
    QVERIFY(ctx.LoadSettings()); // absent: defaults, written
    QVERIFY(QFileInfo::exists(path()));
    QVERIFY(prompter.questions().isEmpty());
    // Factor mode 0 after loading gives the built-in factors.
    QCOMPARE(ctx.model.MeridianFactor[1], kBuiltinMeridianFactor[1]);

    ctx.settings.OrderMode = 1;
    ctx.settings.FactorMode = 2;
    ctx.settings.CustomFactor[5] = 0.95;
    // Writing also applies the modes: order mode 1 puts meridian 6 second, and factor mode 2 takes
    // the custom factor.
    QVERIFY(ctx.WriteSettings());
    QCOMPARE(ctx.model.MeasuringOrder[2], 6);
    QCOMPARE(ctx.model.MeridianFactor[5], 0.95);

    // Clearing the settings and applying modes returns the model to table order, so the values
    // checked after loading can only come from the file.
    ctx.settings = Settings();
    ctx.applySettingsModes();
    QCOMPARE(ctx.model.MeasuringOrder[2], 2);
    QVERIFY(ctx.LoadSettings()); // present: read
    QCOMPARE(ctx.settings.CustomFactor[5], 0.95);
    // Position 14 measuring slot 18 shows that order mode 1 was read back.
    QCOMPARE(ctx.model.PositionSlot[14], 18);
    QCOMPARE(ctx.model.MeridianFactor[5], 0.95);
    QVERIFY(prompter.questions().isEmpty());

    // A corrupt line: told once, naming the line.
    QByteArray bytes = fileBytes(path());
    QList<QByteArray> lines = bytes.split('\n');
    lines[52 - 1] = "not hex\r";
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n'));
    f.close();
    QVERIFY(ctx.ReadSettings());
    QCOMPARE(ctx.settings.OrderMode, 0);
    QCOMPARE(ctx.model.MeasuringOrder[2], 2);
    QCOMPARE(prompter.questions().size(), 1);
    // The single warning names the line number.
    QVERIFY(prompter.questions()[0].text.contains(QStringLiteral("第 52 行")));
    QCOMPARE(ctx.settings.FactorMode, 2);
    // ...the damaged file kept aside, a repaired one written: no second warning,
    // and a temporary file of an interrupted write is cleared away.
    const QStringList aside = QDir(folder()).entryList({SettingsFileName() + QStringLiteral(".damaged-*")});
    QCOMPARE(aside.size(), 1);
    // The warning also names the copy kept aside.
    QVERIFY(prompter.questions()[0].text.contains(aside.first()));
    QFile leftover(path() + QStringLiteral(".a1B2c3"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    prompter.clear();
    // The repaired file reads without a warning, and the read removes the stray file named like an
    // unfinished write.
    QVERIFY(ctx.ReadSettings());
    QVERIFY(prompter.questions().isEmpty());
    QCOMPARE(ctx.settings.FactorMode, 2);
    QVERIFY(!leftover.exists());

    // A failed write: told with the path, memory unchanged.
    prompter.clear();
    QFile::remove(path());
    // A folder in the file's place makes the write fail.
    QVERIFY(QDir(folder()).mkpath(SettingsFileName() + QStringLiteral("/x")));
    ctx.settings.UserName1 = QStringLiteral("未存");
    QVERIFY(!ctx.WriteSettings());
    // The failed write leaves the settings in memory as they were.
    QCOMPARE(ctx.settings.UserName1, QStringLiteral("未存"));
    QCOMPARE(prompter.questions().size(), 1);
    // The warning names the path with native separators.
    QVERIFY(prompter.questions()[0].text.contains(QDir::toNativeSeparators(path())));
  }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
