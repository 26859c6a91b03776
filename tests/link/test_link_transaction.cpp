// Connecting, disconnecting and the command transaction, against the simulator in virtual time.
#include "link/Link.h"
#include "link/SimulatedController.h"
#include "link/SimulatedInstrument.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"

#include <QSignalSpy>
#include <QtTest>

// Each slot builds its own Fixture, so no link, clock or tray state carries from one test to the
// next.
class TestLinkTransaction : public QObject {
  Q_OBJECT
  struct Fixture {
    // startTick seeds the virtual clock's 32-bit tick counter; the wrap-around rows pass values
    // just below 0xFFFFFFFF.
    explicit Fixture(quint32 startTick = 1000) : clock(startTick) {}
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // Members are initialised in declaration order, so the clock and both fakes exist before the
    // context takes their addresses.
    AppContext ctx{&clock, &prompter, &launcher};
    SimulatedInstrument sim{clock};
    Link &link() { return ctx.link(); }
    // QVERIFY here returns only from this helper, not from the calling test; clearing the trace
    // afterwards leaves only the commands the test itself sends.
    void connect() {
      sim.plugInto(ctx);
      QVERIFY(link().isConnected());
      sim.clearTrace();
    }
  };

private slots:
  // With FirstActivation left as constructed, connecting raises connectedChanged once and updates
  // the tray image and hint, but posts no balloon.
  void connectingBeforeTheFirstActivationShowsNoBalloon() {
    Fixture f;
    QSignalSpy changed(&f.link(), &Link::connectedChanged);
    f.sim.plugInto(f.ctx);
    QVERIFY(f.link().isConnected());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.ctx.tray.image, 14);
    QVERIFY(f.ctx.tray.hint.endsWith(QStringLiteral(" is on-line.")));
    QCOMPARE(f.ctx.tray.balloonCount, 0);
    // The connection reads the identity and, on newer hardware, both references.
    QCOMPARE(f.sim.commands(), QStringList({"R0000", "R0100", "R0200", "R0300", "R0400", "R0500", "R0B00",
                                            "R0C00", "R0900", "R0A00"}));
  }

  // Once FirstActivation is cleared, removal and arrival each post a balloon of their own, with an
  // error icon for the removal and an information icon for the arrival.
  void removalAndArrivalAfterTheFirstActivation() {
    Fixture f;
    f.connect();
    f.ctx.FirstActivation = false;
    QSignalSpy changed(&f.link(), &Link::connectedChanged);

    f.sim.unplug();
    // One virtual millisecond lets the pending device-change handling run before the state is
    // checked.
    f.clock.advance(1);
    QVERIFY(!f.link().isConnected());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toBool(), false);
    QCOMPARE(f.ctx.tray.image, 15);
    QVERIFY(f.ctx.tray.hint.endsWith(QStringLiteral(" is off-line !!")));
    QCOMPARE(f.ctx.tray.balloonIcon, TrayState::Error);
    QVERIFY(f.ctx.tray.balloonText.endsWith(QStringLiteral(" 已中断联机！")));
    QVERIFY(f.ctx.tray.balloonTitle.endsWith(QStringLiteral(" Information")));
    QCOMPARE(f.ctx.tray.balloonMs, 10000);

    f.sim.plugIn();
    f.clock.advance(1);
    QVERIFY(f.link().isConnected());
    QCOMPARE(f.ctx.tray.image, 14);
    QCOMPARE(f.ctx.tray.balloonIcon, TrayState::Information);
    QVERIFY(f.ctx.tray.balloonText.endsWith(QStringLiteral(" 已联机")));
    // Two balloons in total: one for the removal and one for the arrival.
    QCOMPARE(f.ctx.tray.balloonCount, 2);
  }

  // A second device that arrives while one is held is ignored: the link keeps the first, posts
  // nothing and leaves the second untaken, and the second one's removal does not disconnect.
  void aSecondDeviceChangesNothing() {
    Fixture f;
    f.connect();
    f.ctx.FirstActivation = false;
    HidDevice *first = f.link().instrument();
    SimulatedInstrument second(f.clock);
    second.plugIn(f.sim.controller());
    f.clock.advance(1);
    QCOMPARE(f.link().instrument(), first);
    QCOMPARE(f.ctx.tray.balloonCount, 0);
    QVERIFY(!second.isTaken());
    second.unplug();
    f.clock.advance(1);
    QVERIFY(f.link().isConnected());
    f.link().SendIdle();
    // The idle command reaches only the first device, and the second device's trace stays empty.
    QCOMPARE(f.sim.commands(), QStringList{"X0000"});
    QVERIFY(second.commands().isEmpty());
  }

  // With no instrument, SendCommand fails at once, sets no reply and spends no virtual time.
  void noInstrumentSendsNothing() {
    Fixture f;
    QVERIFY(!f.link().SendCommand(QStringLiteral("X0000")));
    QVERIFY(f.link().lastReply().isEmpty());
    QVERIFY(!f.link().replyReady());
    QCOMPARE(f.clock.virtualMs(), 0);
  }

  // z0000 is how many Z0000 rejections the simulator answers before it accepts. Three rejections
  // use up all three attempts, so the call fails with an empty reply.
  void rejections_data() {
    QTest::addColumn<int>("z0000");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("attempts");
    QTest::newRow("accepted at once") << 0 << true << 1;
    QTest::newRow("accepted at the third attempt") << 2 << true << 3;
    QTest::newRow("Z0000 three times") << 3 << false << 3;
  }
  void rejections() {
    QFETCH(int, z0000);
    QFETCH(bool, result);
    QFETCH(int, attempts);
    Fixture f;
    f.connect();
    f.sim.replyZ0000(z0000);
    const qint64 t0 = f.clock.virtualMs();
    QCOMPARE(f.link().SendCommand(QStringLiteral("L0000")), result);
    QCOMPARE(f.link().replyReady(), result);
    // An accepted reply echoes the command, here L0000.
    QCOMPARE(f.link().lastReply(), result ? QStringLiteral("L0000") : QString());
    QCOMPARE(f.sim.commands().size(), attempts);
    // A rejection is retried at once, not after the rest of the 100 ms.
    QVERIFY(f.clock.virtualMs() - t0 < 100);
  }

  // A status reply other than Z0000 is not retried and comes back as the reply text.
  void statusReplyPassesThrough() {
    Fixture f;
    f.connect();
    f.sim.injectReplyText(QStringLiteral("Z0001"));
    QVERIFY(f.link().SendCommand(QStringLiteral("D0000")));
    QCOMPARE(f.link().lastReply(), QStringLiteral("Z0001"));
  }

  // Each row pairs a declared report length with the exact report bytes expected on the wire. For
  // 65 the report is spaces, with a zero first byte and the same five bytes as the 9-byte row at
  // offsets 1 to 5.
  void reportFollowsTheDeclaredLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("9") << 9 << QByteArray::fromHex("00453C333A35202020");
    QByteArray long65(65, ' ');
    long65[0] = 0;
    long65.replace(1, 5, QByteArray::fromHex("453C333A35"));
    QTest::newRow("65, sent whole") << 65 << long65;
  }
  // A broken or hostile device with the instrument's IDs that declares longer
  // reports than the instrument has is refused, with one notice.
  void overlongReportsAreRefused_data() {
    // Each row exceeds 65 on at least one side; the last row uses INT_MAX on both.
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::newRow("80 in") << 80 << 65;
    QTest::newRow("80 out") << 65 << 80;
    QTest::newRow("saturated") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
  }
  // The device is refused with exactly one error balloon whose text names the report length, and
  // it stays refused and unannounced when the device list is checked again.
  void overlongReportsAreRefused() {
    QFETCH(int, input);
    QFETCH(int, output);
    Fixture f;
    f.ctx.FirstActivation = false;
    f.sim.setReportLengths(input, output);
    f.sim.plugInto(f.ctx);
    QVERIFY(!f.link().isConnected());
    QCOMPARE(f.ctx.tray.balloonCount, 1);
    QCOMPARE(f.ctx.tray.balloonIcon, TrayState::Error);
    QVERIFY(f.ctx.tray.balloonText.contains(QStringLiteral("报告长度")));
    f.link().InstallDeviceChangeHandler(); // checks the devices again: no second notice
    QVERIFY(!f.link().isConnected());
    QCOMPARE(f.ctx.tray.balloonCount, 1);
  }

  void reportFollowsTheDeclaredLength() {
    QFETCH(int, length);
    QFETCH(QByteArray, report);
    Fixture f;
    // The lengths are set before connecting, so the link sees them when it opens the device.
    f.sim.setReportLengths(length, length);
    f.connect();
    f.link().SendCommand(QStringLiteral("D0000"));
    QCOMPARE(f.sim.lastReport(), report);
    QVERIFY(f.link().replyReady());
  }

  // Starting ticks near 0xFFFFFFFF make the unsigned tick counter wrap during the silent waits;
  // the measured time must not change.
  void silenceWaitsHundredMillisecondsPerAttempt_data() {
    QTest::addColumn<quint32>("startTick");
    QTest::newRow("plain") << quint32(1000);
    QTest::newRow("tick wraps inside the first wait") << quint32(0xFFFFFFFFu - 40);
    QTest::newRow("tick wraps inside the last wait") << quint32(0xFFFFFFFFu - 250);
  }
  // A silent device gets three attempts that each wait the full 100 ms: 3 × 100 = 300 virtual ms
  // and three commands written.
  void silenceWaitsHundredMillisecondsPerAttempt() {
    QFETCH(quint32, startTick);
    Fixture f(startTick);
    f.connect();
    f.sim.setSilent(true);
    const qint64 t0 = f.clock.virtualMs();
    QVERIFY(!f.link().SendCommand(QStringLiteral("X0000")));
    QCOMPARE(f.clock.virtualMs() - t0, 300);
    QCOMPARE(f.sim.commands().size(), 3);
    QVERIFY(f.link().lastReply().isEmpty());
  }

  // With two failed writes the third attempt succeeds, and at least 200 ms pass, so each failed
  // write costs at least 100 ms. Three failures use up every attempt.
  void failedWritesFlushPauseAndRetry() {
    Fixture f;
    f.connect();
    f.sim.failWrites(2);
    const qint64 t0 = f.clock.virtualMs();
    QVERIFY(f.link().SendCommand(QStringLiteral("K0001")));
    QCOMPARE(f.link().lastReply(), QStringLiteral("K0001"));
    QVERIFY(f.clock.virtualMs() - t0 >= 200);
    f.sim.failWrites(3);
    QVERIFY(!f.link().SendCommand(QStringLiteral("K0001")));
    QVERIFY(f.link().lastReply().isEmpty());
  }

  // The device is removed 30 ms into the first wait. The transaction ends there with no further
  // attempt, well before 100 ms; the link is off-line, the removal balloon is shown, and a later
  // probe read gives 0.
  void removalDuringTheWaitEndsTheTransaction() {
    Fixture f;
    f.connect();
    f.ctx.FirstActivation = false;
    f.sim.unplugDuringNextWait(30);
    const qint64 t0 = f.clock.virtualMs();
    QVERIFY(!f.link().SendCommand(QStringLiteral("D0000")));
    QVERIFY(!f.link().isConnected());
    QCOMPARE(f.sim.commands().size(), 1); // no further attempt
    QVERIFY(f.clock.virtualMs() - t0 < 100);
    QVERIFY(f.ctx.tray.balloonText.endsWith(QStringLiteral(" 已中断联机！")));
    QCOMPARE(f.link().ReadProbe(), 0);
  }

  // The reply D0123 carries the touched value 0x123 back to the outer call.
  void nestedSendCommandIsRefused() {
    Fixture f;
    f.connect();
    f.sim.touch(0x123);
    bool nestedResult = true;
    QString nestedReply = QStringLiteral("untouched");
    // An event handler that runs inside the outer wait (latency 10 ms).
    f.clock.callAfter(5, &f.ctx, [&] {
      nestedResult = f.link().SendCommand(QStringLiteral("S8863"));
      nestedReply = f.link().lastReply();
    });
    QVERIFY(f.link().SendCommand(QStringLiteral("D0000")));
    QVERIFY(!nestedResult);
    QVERIFY(nestedReply.isEmpty());
    QCOMPARE(f.link().lastReply(), QStringLiteral("D0123"));
    QCOMPARE(f.sim.commands(), QStringList{"D0000"});
  }

  // Three unusable payloads: non-ASCII bytes, an empty report, and blanks only.
  void malformedRepliesReadAsNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("garbage") << QByteArray("\x01\xfe\x80", 3);
    QTest::newRow("empty report") << QByteArray();
    QTest::newRow("blanks") << QByteArray("        ");
  }
  void malformedRepliesReadAsNothing() {
    QFETCH(QByteArray, data);
    Fixture f;
    f.connect();
    f.sim.touch(2000);
    f.sim.injectReply(data);
    // An injected reply replaces only one transaction's reply, so the second read returns the
    // touched value 2000.
    QCOMPARE(f.link().ReadProbe(), 0);
    QCOMPARE(f.link().ReadProbe(), 2000); // the next reply is sound again
  }

  // Reinstalling the handler releases the device and takes it again at once: still connected, and
  // no balloon.
  void reinstallingReleasesAndReconnects() {
    Fixture f;
    f.connect();
    f.link().InstallDeviceChangeHandler();
    QVERIFY(f.link().isConnected());
    QVERIFY(f.sim.isTaken());
    QCOMPARE(f.ctx.tray.balloonCount, 0);
  }
};

// The tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestLinkTransaction)
#include "test_link_transaction.moc"
