// Every command of both programs answers --help with its usage and exit 0,
// and starts nothing: no window, no instrument, no data folder.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Code −1 stands for a program that did not finish in time.
struct Result {
  int code = -1;
  QString out, err;
};

// Runs a program with HOME and XDG_DATA_HOME inside the temporary folder, SOVA_DATA_DIR removed
// and the offscreen platform, so nothing touches the real user's files or needs a display.
Result run(const QString &program, const QStringList &args, const QString &home) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
  env.remove(QStringLiteral("SOVA_DATA_DIR"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(program, args);
  // After 30 seconds the process is killed and a default Result with code −1 is returned.
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Both paths come from the build folder given at compile time.
const QString kCli = QStringLiteral(SOVA_BINARY_DIR "/app/sova-cli");
const QString kProgram = QStringLiteral(SOVA_BINARY_DIR "/app/sova");

} // namespace

class TestCommandHelp : public QObject {
  Q_OBJECT
private slots:
  void everyCliCommandHasHelp() {
    QTemporaryDir home;
    const Result list = run(kCli, {QStringLiteral("--help")}, home.path());
    QCOMPARE(list.code, 0);
    // A command line in the help is two spaces, a lowercase name that may contain hyphens, then a
    // space; the name is captured.
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z-]*) "), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = line.globalMatch(list.out); it.hasNext();)
      names << it.next().captured(1);
    QVERIFY(names.contains(QStringLiteral("db-check")));
    // Each command listed once (merged command tables have doubled entries before).
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString &name : names) {
      // Both the long and the short flag must print the usage and exit 0.
      for (const QString &flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Result r = run(kCli, {name, flag}, home.path());
        QVERIFY2(r.code == 0, qPrintable(name + u' ' + flag + QStringLiteral(": exit ") + QString::number(r.code) +
                                          u' ' + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("usage")), qPrintable(name + QStringLiteral(": ") + r.out));
      }
    }
    // A subcommand's help too.
    QCOMPARE(run(kCli, {QStringLiteral("settings"), QStringLiteral("show"), QStringLiteral("--help")}, home.path()).code,
             0);
    // Asking for help must not create the program's data folder under the temporary XDG_DATA_HOME.
    QVERIFY(!QDir(home.path() + QStringLiteral("/share/kelvor")).exists());
  }

  void programHelpAndVersionStartNothing_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("printed");
    QTest::newRow("help") << "--help" << "usage: sova";
    QTest::newRow("version") << "--version" << "6.5.0";
  }
  void programHelpAndVersionStartNothing() {
    QFETCH(QString, flag);
    QFETCH(QString, printed);
    QTemporaryDir home;
    const Result r = run(kProgram, {flag}, home.path());
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(printed));
    QVERIFY(!QDir(home.path() + QStringLiteral("/share/kelvor")).exists());
  }
};

QTEST_GUILESS_MAIN(TestCommandHelp)
#include "test_command_help.moc"
