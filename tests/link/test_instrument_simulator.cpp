// The simulator's probe model and operators, driven as the measuring and calibrating code drives them.
#include "link/DemoOperator.h"
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"

#include <QtTest>

// Every fixture plugs in the simulator (newer hardware by default) and clears the trace, so each
// test starts connected with an empty command list.
class TestInstrumentSimulator : public QObject {
  Q_OBJECT
  struct Fixture {
    explicit Fixture(SimulatedInstrument::Hardware hw = SimulatedInstrument::Hardware::Newer)
        : sim(clock, hw) {
      sim.plugInto(ctx);
      sim.clearTrace();
    }
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    AppContext ctx{&clock, &prompter, &launcher};
    SimulatedInstrument sim;
    Link &link() { return ctx.link(); }
    void send(std::initializer_list<const char *> commands) {
      for (const char *c : commands)
        link().SendCommand(QString::fromLatin1(c));
    }
    // Reads until the reading is above (or, with above false, at most) threshold; returns the
    // virtual milliseconds it took, or -1 after limitMs.
    qint64 readUntil(bool above, int threshold, int limitMs = 10000) {
      // The loop ends only because each ReadProbe lets the virtual clock move on; elapsed time
      // counts from the first read.
      const qint64 t0 = clock.virtualMs();
      while (clock.virtualMs() - t0 < limitMs) {
        const int r = link().ReadProbe();
        if (above ? r > threshold : r <= threshold)
          return clock.virtualMs() - t0;
      }
      return -1;
    }
  };

private slots:
  void scriptedContactFollowsTheWaitingPhase() {
    Fixture f;
    // One queued contact at level 1200 with noise 10 touches 500 ms into the waiting phase and
    // holds for 3000 ms.
    f.sim.queueContacts({ProbeContact{.level = 1200, .noise = 10, .delayMs = 500, .holdMs = 3000}});
    QCOMPARE(f.link().ReadProbe(), 0);
    // The contact does not touch before F007F then C0000 put the simulator into the waiting phase.
    f.send({"F007F", "C0000"});
    QCOMPARE(f.sim.phase(), SimPhase::WaitingForTouch);
    const qint64 touchedAfter = f.readUntil(true, 20);
    // The touch arrives after the 500 ms delay, give or take the time each read takes.
    QVERIFY(touchedAfter >= 480 && touchedAfter <= 540);
    for (int i = 0; i < 50; ++i) {
      const int r = f.link().ReadProbe();
      // Noise 10 keeps every reading within 1200 ± 10.
      QVERIFY2(r >= 1190 && r <= 1210, qPrintable(QString::number(r)));
    }
    // C007F then F0000 switch the simulator to the reading phase.
    f.send({"C007F", "F0000"});
    QCOMPARE(f.sim.phase(), SimPhase::Reading);
    const qint64 liftedAfter = f.readUntil(false, 20);
    // The lift comes between 2000 and 3100 ms into the reading phase, in line with the 3000 ms
    // hold.
    QVERIFY(liftedAfter > 2000 && liftedAfter < 3100);
  }

  void contactLossAndHoldUntilTaken() {
    Fixture f;
    f.sim.queueContacts({ProbeContact{
        .level = 800, .delayMs = 100, .holdMs = -1, .liftDelayMs = 400, .losses = {{1000, 60}}}});
    f.send({"F007F", "C0000"});
    f.readUntil(true, 20);
    const qint64 lost = f.readUntil(false, 20);
    QVERIFY(lost >= 900 && lost <= 1100);
    QVERIFY(f.readUntil(true, 20) <= 80);
    // Held until the point is taken, then lifted after the lift delay.
    QCOMPARE(f.readUntil(false, 20, 5000), -1);
    // F00FF then C0000 mark the point as taken, which starts the 400 ms lift delay.
    f.send({"F00FF", "C0000"});
    const qint64 lifted = f.readUntil(false, 20);
    QVERIFY(lifted >= 380 && lifted <= 440);
  }

  void scriptedProbeFault() {
    Fixture f;
    f.sim.queueContacts(
        {ProbeContact{.level = 900, .delayMs = 0, .holdMs = 2000, .faultAtMs = 500, .faultForMs = 100}});
    f.send({"F007F", "C0000"});
    f.readUntil(true, 20);
    QCOMPARE(f.readUntil(false, 1, 2000) >= 480, true); // the fault reads as 1
    QVERIFY(f.link().probeFaultShown());
    QVERIFY(f.ctx.tray.balloonVisible);
    // Within 200 ms of the fault the reading rises above 1 again, which clears the fault flag and
    // hides the balloon.
    QVERIFY(f.readUntil(true, 1, 200) >= 0);
    QVERIFY(!f.link().probeFaultShown());
    QVERIFY(!f.ctx.tray.balloonVisible);
  }

  void readingFollowsTheGainAndTheGainError() {
    Fixture f;
    f.sim.setReferences(4000, 4000);
    // With both references at 4000, a touch of 4000 reads 4000 at the factory gain.
    f.send({"X0000", "N0000", "K0001", "L0000"});
    f.sim.touch(4000);
    QCOMPARE(f.sim.gain(), SimulatedInstrument::kNominalGain); // as calibrated at the factory
    QCOMPARE(f.link().ReadProbe(), 4000);
    // 0x69 is 105, five steps above the factory gain, and each step adds gainSlope counts at this
    // level.
    f.link().SendCommand(QStringLiteral("G0069")); // 105
    QCOMPARE(f.link().ReadProbe(), 4000 + 5 * f.sim.gainSlope());
    QCOMPARE(f.link().ReadRegister(0x0E), QStringLiteral("69"));
    // Registers 0E and 10 both report the new gain.
    QCOMPARE(f.link().ReadRegister(0x10), QStringLiteral("69"));
    // The gain stays in effect for a measurement, and scales every level.
    f.send({"X0000", "L0000", "I0000", "K0001"});
    f.sim.touch(1000);
    // Level 1000 is a quarter of 4000, so the gain adds a quarter as much (integer division).
    QCOMPARE(f.link().ReadProbe(), 1000 + 5 * f.sim.gainSlope() / 4);
    // Writing the register back restores the gain.
    f.link().WriteRegister(0x0E, SimulatedInstrument::kNominalGain);
    QCOMPARE(f.link().ReadProbe(), 1000);
    f.sim.setGainError(-10);
    // A gain error of -10 reads 10 % low: 1000 gives 900.
    QCOMPARE(f.link().ReadProbe(), 900);
  }

  void olderHardwareHasNoGain() {
    Fixture f(SimulatedInstrument::Hardware::Older);
    QVERIFY(!f.link().info().NewerHardware);
    QCOMPARE(f.sim.countsAt200uA(), SimulatedInstrument::kOlderFullScale);
    f.send({"X0000", "N0000", "K0001", "L0000"});
    f.sim.touch(3000);
    f.link().SendCommand(QStringLiteral("G0030"));
    // The G command leaves the older hardware's reading unchanged, while a gain error of 15 still
    // scales it: 3000 reads 3450.
    QCOMPARE(f.link().ReadProbe(), 3000);
    f.sim.setGainError(15);
    QCOMPARE(f.link().ReadProbe(), 3450);
  }

  void unknownCommandsAreRefused() {
    Fixture f;
    QVERIFY(!f.link().SendCommand(QStringLiteral("Q0000")));
    QVERIFY(!f.link().SendCommand(QStringLiteral("D00")));
    // Two refused commands leave six Z0000 replies, three for each command.
    QCOMPARE(f.sim.replies(), QStringList({"Z0000", "Z0000", "Z0000", "Z0000", "Z0000", "Z0000"}));
  }

  void demoOperatorMeasuresEveryPoint() {
    Fixture f;
    auto demo = std::make_unique<DemoOperator>(7);
    const auto profile = demo->profile();
    f.sim.setOperator(std::move(demo));
    // Counts per µA: the standard reference is the reading at 200 µA, so 3950 gives 19.75.
    const double cpu = f.link().info().StandardReference / 200.0;
    f.send({"X0000", "L0000", "I0000", "K0001"});
    for (int position = 1; position <= 24; ++position) {
      f.send({"F007F", "C0000"});
      QVERIFY(f.readUntil(true, cpu, 5000) >= 0);
      f.send({"C007F", "F0000"});
      double sum = 0;
      int n = 0;
      const qint64 t0 = f.clock.virtualMs();
      while (f.clock.virtualMs() - t0 < 2500) {
        const int r = f.link().ReadProbe();
        // Every read during the 2500 ms reading must stay above one µA's worth of counts.
        QVERIFY2(r > cpu, "the operator held the probe through the reading");
        sum += r;
        ++n;
      }
      // The mean count divided by counts per µA gives µA, which must lie within 5 % plus 0.5 of
      // the profile value.
      const double ua = sum / n / cpu;
      QVERIFY(qAbs(ua - profile[position]) <= profile[position] * 0.05 + 0.5);
      QVERIFY(ua >= 8 && ua <= 180);
      f.send({"F00FF", "C0000"});
      const qint64 lifted = f.readUntil(false, cpu, 5000);
      QVERIFY(lifted >= 0 && lifted < 1500);
    }
    f.link().SendIdle();
  }

  void demoOperatorsDiffer() {
    DemoOperator a(1), b(2);
    QVERIFY(a.profile() != b.profile());
  }

  void demoOperatorPressesTheGrip() {
    Fixture f;
    f.sim.setOperator(std::make_unique<DemoOperator>(3));
    f.send({"X0000", "N0000", "K0001", "L0000", "C0000", "F007F"});
    // The operator pushes the reading above 1000 within 5000 ms.
    QVERIFY(f.readUntil(true, 1000, 5000) >= 0);
    f.send({"F007F", "C007F", "F0000", "C007F"});
    // The grip passes 200 uA: the standard reference, as the instrument reads it.
    QVERIFY(qAbs(f.link().ReadProbe() - 3950) <= 3);
    f.send({"F00FF", "C0000"});
    // After F00FF then C0000, the operator lets go within 3000 ms.
    QVERIFY(f.readUntil(false, 1000, 3000) >= 0);
  }

  void realTimeRepliesArrive() {
    // The demo's path: replies timed by the simulator's own thread and posted to this one.
    RealClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    AppContext ctx(&clock, &prompter, &launcher);
    SimulatedInstrument sim(clock);
    sim.setLatency(1);
    sim.plugInto(ctx);
    QVERIFY(ctx.link().isConnected());
    QCOMPARE(ctx.link().info().SerialNumber, QStringLiteral("5A0611230047"));
    sim.touch(0x321);
    // Twenty reads in a row each get 0x321, so each read receives its own reply and not another
    // read's.
    for (int i = 0; i < 20; ++i)
      QCOMPARE(ctx.link().ReadProbe(), 0x321);
  }
};

QTEST_GUILESS_MAIN(TestInstrumentSimulator)
#include "test_instrument_simulator.moc"
