// The main window with an instrument connected: connection at creation, exit question.
#include "link/Link.h"
#include "link/SimulatedController.h"
#include "link/SimulatedInstrument.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "shell/ui/MainWindow.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Every fixture uses a fresh temporary data folder and plugs in the simulator before any window
// exists.
class TestLinkMainWindow : public QObject {
  Q_OBJECT
  struct Fixture {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    AppContext ctx{&clock, &prompter, &launcher};
    SimulatedInstrument sim{clock};
    Fixture() {
      ctx.dataFolder = dir.path() + u'/';
      sim.plugInto(ctx, false); // plugged in before the program starts
    }
  };

private slots:
  void creatingTheWindowConnectsWithoutBalloon() {
    Fixture f;
    TSoForm w(f.ctx);
    QVERIFY(f.ctx.link().isConnected());
    QCOMPARE(f.ctx.tray.image, 14);
    QCOMPARE(f.ctx.tray.balloonCount, 0);
    QVERIFY(f.ctx.link().info().NewerHardware);
    // Creating the window starts by reading register 00 of the identity.
    QCOMPARE(f.sim.commands().first(), QStringLiteral("R0000"));
  }

  void decliningTheExitQuestionKeepsRunning() {
    Fixture f;
    TSoForm w(f.ctx);
    // The check always passes, so FirstActivate readies the window.
    w.setStartupCheck([](AppContext &, QWidget *) { return true; });
    w.show();
    w.FirstActivate();
    // The trace is cleared so only the commands sent while closing remain.
    f.sim.clearTrace();
    f.prompter.answer(false);
    // After a declined question, close() returns false, the window stays visible and all twelve
    // buttons stay enabled.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    for (int k = 1; k <= 12; ++k)
      QVERIFY(w.toolButton(k)->isEnabled());
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions()[0].type, 2);
    QCOMPARE(f.prompter.questions()[0].text, QStringLiteral("您确定要结束本系统吗?"));
    // The question comes with S885E and S8862, the same pair that Sound(2) sends.
    QCOMPARE(f.sim.commands(), QStringList({"S885E", "S8862"}));
  }

  void agreeingSendsTheWarningSoundThenIdle() {
    Fixture f;
    TSoForm w(f.ctx);
    w.setStartupCheck([](AppContext &, QWidget *) { return true; });
    w.show();
    w.FirstActivate();
    f.sim.clearTrace();
    f.prompter.answer(true);
    QVERIFY(w.close());
    // Agreeing adds X0000 after the sound and leaves the buttons disabled.
    QCOMPARE(f.sim.commands(), QStringList({"S885E", "S8862", "X0000"}));
    QVERIFY(!w.toolButton(1)->isEnabled());
  }

  // A failed start-up check ends the program: no question that could keep a
  // program without a database running, but the instrument still goes idle.
  void failedCheckEndsWithoutTheQuestion() {
    Fixture f;
    TSoForm w(f.ctx);
    w.setStartupCheck([](AppContext &, QWidget *) { return false; });
    w.show();
    f.sim.clearTrace();
    // A queued refusal shows that no question is asked, because any answer to one would keep the
    // program running.
    f.prompter.answer(false); // would keep it running if asked
    w.FirstActivate();
    // QTRY_VERIFY keeps processing events until the window hides.
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(f.prompter.questions().isEmpty());
    // Only X0000 goes out; no warning sound is played.
    QCOMPARE(f.sim.commands(), QStringList({"X0000"}));
    for (int k = 1; k <= 12; ++k)
      QVERIFY(!w.toolButton(k)->isEnabled());
  }

  // Without a window manager nothing activates the window; the check runs
  // shortly after it shows, once.
  void checkRunsWithoutActivation() {
    Fixture f;
    TSoForm w(f.ctx);
    int runs = 0;
    w.setStartupCheck([&runs](AppContext &, QWidget *) {
      ++runs;
      return true;
    });
    w.show();
    // Sleeping 2000 ms on the virtual clock gives the check time to fire after the show, and it
    // fires once.
    f.clock.sleep(2000);
    QCOMPARE(runs, 1);
    QVERIFY(f.ctx.SystemReady);
    QVERIFY(w.toolButton(1)->isEnabled());
    w.FirstActivate(); // a late activation changes nothing
    QCOMPARE(runs, 1);
  }

  void instrumentPluggedInLaterShowsTheBalloon() {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    AppContext ctx(&clock, &prompter, &launcher);
    ctx.dataFolder = dir.path() + u'/';
    SimulatedInstrument sim(clock);
    // The controller is attached without plugging in, so FirstActivate finds no instrument.
    ctx.link().setController(&sim.controller());
    TSoForm w(ctx);
    w.setStartupCheck([](AppContext &, QWidget *) { return true; });
    w.FirstActivate();
    QVERIFY(!ctx.link().isConnected());
    sim.plugIn();
    // One virtual millisecond lets the link see the new device, connect and show a single balloon.
    clock.advance(1);
    QVERIFY(ctx.link().isConnected());
    QCOMPARE(ctx.tray.balloonCount, 1);
    QVERIFY(ctx.tray.balloonText.endsWith(QStringLiteral(" 已联机")));
  }
};

QTEST_MAIN(TestLinkMainWindow)
#include "test_link_main_window.moc"
