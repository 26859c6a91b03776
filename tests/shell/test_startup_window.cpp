// The start-up status window with the instrument simulator on a temporary data
// folder: the three instrument states, the self-test, the timing of the lights
// and fields, and the main window's first activation.
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "records/Database.h"
#include "records/DbSchema.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "shell/StartupCheck.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SoStatu.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// Expected lamp colours: the "no instrument" row expects red and the "empty hardware string" row
// expects yellow.
const QColor kRed(230, 40, 40), kYellow(250, 210, 30), kGreen(40, 220, 70);

// Bundles a temporary data folder, a virtual clock, a scripted prompter and a recording launcher
// into one AppContext. The context is declared after those three members, so they are constructed
// before it and destroyed after it.
struct Fixture {
  QTemporaryDir dir;
  VirtualClock clock;
  ScriptedPrompter prompter;
  RecordingLauncher launcher;
  AppContext ctx{&clock, &prompter, &launcher};
  std::unique_ptr<SimulatedInstrument> sim;

  // The default string3 is a well-formed hardware string; passing an empty QString gives the
  // "empty hardware string" case.
  explicit Fixture(bool instrument, const QString &string3 = QStringLiteral("SOVA6-20051706-A02")) {
    // The trailing slash lets file names be appended directly, as the DbFile constants are.
    ctx.dataFolder = dir.path() + u'/';
    QString err;
    CreateTemplateDatabase(dir.path(), &err);
    CreateDatabaseFile(ctx.dataFolder + QLatin1String(DbFile::Reference), DatabaseKind::Reference, &err);
    CreateDatabaseFile(ctx.dataFolder + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err);
    if (instrument) {
      sim = std::make_unique<SimulatedInstrument>(clock);
      sim->setIndexedString3(string3);
      sim->setSerial(0x0012A4C3F701ULL);
      sim->plugInto(ctx);
      // Clearing the trace after plugging in means commands() later holds only what the status
      // window sent.
      sim->clearTrace();
    }
  }
  // The destructor body runs before the members are destroyed, so the database is closed before
  // dir deletes the folder.
  ~Fixture() { ctx.database().close(); }
};

// Does nothing unless SOVA_SCREENSHOT_DIR is set, so normal runs write no images.
void saveShot(QWidget *w, const QString &name) {
  const QString dir = qEnvironmentVariable("SOVA_SCREENSHOT_DIR");
  if (!dir.isEmpty())
    w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Returns the three status fields in order: model, serial and hardware string. The serial
// 0x0012A4C3F701 shows as the twelve hex digits "0012A4C3F701".
QStringList fields(const TSoStatu &w) { return {w.field(0)->text(), w.field(1)->text(), w.field(2)->text()}; }
} // namespace

class TestStartupWindow : public QObject {
  Q_OBJECT

private slots:
  // Both rows build the fixture with an empty string3, so the row with an instrument reports an
  // empty hardware string.
  void failedChecksWaitForTheExitButton_data() {
    QTest::addColumn<bool>("instrument");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("no instrument")
        << false << kRed << "S.O.V.A.并未启动！请检查电源是否开启，USB联机是否正常。"
        << QStringList({"None!", "None!", "None!"});
    QTest::newRow("empty hardware string")
        << true << kYellow << "USB界面异常！请检查S.O.V.A.的USB联机"
        << QStringList({StartupCheck::ModelText(), "0012A4C3F701", "USB Status Error!"});
  }
  void failedChecksWaitForTheExitButton() {
    QFETCH(bool, instrument);
    QFETCH(QColor, colour);
    QFETCH(QString, message);
    QFETCH(QStringList, fields);
    Fixture f(instrument, QString());
    TSoStatu w(f.ctx);
    w.show();
    // On failure, runCheck returns with the window still shown, waiting for the exit button.
    w.runCheck();

    QVERIFY(!f.ctx.SystemReady);
    QVERIFY(w.isVisible());
    QCOMPARE(w.statusText(), message);
    QCOMPARE(::fields(w), fields);
    // Lamps are numbered 1 to 7, and each one is lit in the failure colour.
    for (int k = 1; k <= 7; ++k) {
      QCOMPARE(w.lamp(k)->colour(), colour);
      QVERIFY(w.lamp(k)->isOn());
    }
    // The bar still ends at 100 even when the check fails.
    QCOMPARE(w.progressBar()->value(), 100);
    QVERIFY(w.exitButton()->isVisible());
    QCOMPARE(w.exitButton()->text(), QStringLiteral("离  开"));
    QCOMPARE(w.exitButton()->toolTip(), QStringLiteral("离开S.O.V.A.系统运行"));
    // Nothing is sent to an instrument that failed, and the files stay untouched.
    if (f.sim)
      QVERIFY(f.sim->commands().isEmpty());
    // Sova6.mdb is created only by a successful check, as the ready test confirms.
    QVERIFY(!QFile::exists(f.ctx.dataFolder + QStringLiteral("Sova6.mdb")));
    QVERIFY(f.prompter.questions().isEmpty());
    saveShot(&w, instrument ? QStringLiteral("status_no_hardware_string") : QStringLiteral("status_failed"));

    // Clicking exit rejects the dialog and leaves the system not ready.
    QTest::mouseClick(w.exitButton(), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!f.ctx.SystemReady);
    QVERIFY(!w.progressBar()->isEnabled());
  }

  void readyInstrumentRunsTheSelfTestOnceAndPreparesTheDatabase() {
    Fixture f(true);
    TSoStatu w(f.ctx);
    w.show();
    // What the window shows during the animation (1.5 s, bar = ms / 15).
    struct Seen {
      // The value of the progress bar at the moment of the snapshot.
      int bar;
      // Indexed by lamp number 1 to 7; lit[0] is never set.
      bool lit[8];
      QStringList fields;
    };
    QList<Seen> seen;
    const qint64 start = f.clock.virtualMs();
    for (int ms : {250, 650, 1300}) {
      // These callbacks run on the virtual clock while runCheck animates. They capture w and seen
      // by reference, and both outlive the check.
      f.clock.callAfter(ms, &w, [&] {
        Seen s{w.progressBar()->value(), {}, ::fields(w)};
        for (int k = 1; k <= 7; ++k)
          s.lit[k] = w.lamp(k)->isOn();
        seen.append(s);
        if (seen.size() == 3)
          saveShot(&w, QStringLiteral("status_running"));
      });
    }
    w.runCheck();

    QVERIFY(f.ctx.SystemReady);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Exactly these four commands, each sent once, make up the self-test.
    QCOMPARE(f.sim->commands(), QStringList({"A007F", "C007F", "F00FF", "X0000"}));
    // The 400 ms beyond kAnimationMs covers the fade-out.
    QVERIFY(f.clock.virtualMs() - start >= StartupCheck::kAnimationMs + 400); // animation and fade-out
    QVERIFY(f.prompter.questions().isEmpty());
    QCOMPARE(::fields(w), QStringList({StartupCheck::ModelText(), "0012A4C3F701", "SOVA6-20051706-A02"}));
    QVERIFY(f.ctx.database().isOpen());
    QVERIFY(QFile::exists(f.ctx.dataFolder + QStringLiteral("Sova6.mdb")));

    QCOMPARE(seen.size(), 3);
    // At 250 ms (bar 16): lights 1 and 2, fields not yet written.
    QVERIFY(seen[0].bar >= 13 && seen[0].bar <= 26);
    QVERIFY(seen[0].lit[1] && seen[0].lit[2] && !seen[0].lit[3]);
    QCOMPARE(seen[0].fields, QStringList({"", "", ""}));
    // At 650 ms (bar 43): four lights, fields written.
    QVERIFY(seen[1].lit[4] && !seen[1].lit[5]);
    QCOMPARE(seen[1].fields[2], QStringLiteral("SOVA6-20051706-A02"));
    // At 1300 ms (bar 86): all seven, green.
    for (int k = 1; k <= 7; ++k)
      QVERIFY(seen[2].lit[k]);
    QCOMPARE(w.statusText(), QStringLiteral("Done."));
    QVERIFY(!w.progressBar()->isEnabled());
    saveShot(&w, QStringLiteral("status_ready"));
  }

  // Removing the template SoSpa_60.mdb makes the check stop with a prompt and close the window,
  // without offering the exit button.
  void missingTemplateClosesTheWindowNotReady() {
    Fixture f(true);
    QFile::remove(f.ctx.dataFolder + QStringLiteral("SoSpa_60.mdb"));
    TSoStatu w(f.ctx);
    w.show();
    w.runCheck();
    QVERIFY(!f.ctx.SystemReady);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.exitButton()->isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // Only the first question is checked: type 6 with the reinstall message.
    QVERIFY(f.prompter.questions().size() >= 1);
    QCOMPARE(f.prompter.questions()[0].type, 6);
    QCOMPARE(f.prompter.questions()[0].text,
             QStringLiteral("您没有完全安装 S.O.V.A.，数据库不存在！请重新安装S.O.V.A."));
  }

  void firstActivationOfTheMainWindowRunsTheCheck_data() {
    QTest::addColumn<bool>("instrument");
    QTest::newRow("ready") << true;
    QTest::newRow("no instrument") << false;
  }
  void firstActivationOfTheMainWindowRunsTheCheck() {
    QFETCH(bool, instrument);
    Fixture f(instrument);
    TSoForm main(f.ctx);
    // FirstActivate uses this function to run the status check.
    main.setStartupCheck(&TSoStatu::RunCheck);
    main.show();
    // Presses "离  开" once the failed check offers it.
    QTimer presser;
    // Polls every 5 ms for the modal status window while FirstActivate is still running, and
    // presses exit once it is visible.
    QObject::connect(&presser, &QTimer::timeout, [] {
      if (auto *w = qobject_cast<TSoStatu *>(QApplication::activeModalWidget()))
        if (w->exitButton()->isVisible())
          w->exitButton()->click();
    });
    presser.start(5);
    main.FirstActivate();
    QCOMPARE(f.ctx.SystemReady, instrument);
    // Tool button 1 is enabled only when the system is ready.
    QCOMPARE(main.toolButton(1)->isEnabled(), instrument);
    if (!instrument)
      QTRY_VERIFY(!main.isVisible());
  }
};

// QTEST_MAIN creates the QApplication that the widgets and the modal window need.
QTEST_MAIN(TestStartupWindow)
#include "test_startup_window.moc"
