// The instrument's operations: probe, registers, identity, counter, sounds.
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"

#include <QtTest>

// The fixture builds the simulator without plugging it in; connect() plugs it in and clears the
// trace, so commands() holds only what the test itself sends.
class TestInstrumentCommands : public QObject {
  Q_OBJECT
  struct Fixture {
    explicit Fixture(SimulatedInstrument::Hardware hw = SimulatedInstrument::Hardware::Newer)
        : sim(clock, hw) {}
    VirtualClock clock;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // ctx is declared after clock, prompter and launcher, and members are initialised in
    // declaration order, so all three exist before ctx takes their addresses.
    AppContext ctx{&clock, &prompter, &launcher};
    SimulatedInstrument sim;
    Link &link() { return ctx.link(); }
    void connect() {
      sim.plugInto(ctx);
      sim.clearTrace();
    }
  };

private slots:
  void probeReading() {
    Fixture f;
    f.connect();
    // An untouched probe reads 0.
    QCOMPARE(f.link().ReadProbe(), 0); // nobody touches it
    f.sim.touch(0xABC);
    // The reply carries the reading as hex after D: 0xABC reads as 2748.
    QCOMPARE(f.link().ReadProbe(), 2748);
    QCOMPARE(f.sim.replies().last(), QStringLiteral("D0ABC"));
    // Each ReadProbe sends D0000 once.
    QCOMPARE(f.sim.commands(), QStringList({"D0000", "D0000"}));
  }

  void probeFaultBalloon() {
    Fixture f;
    f.connect();
    f.sim.touch(500);
    f.sim.setFault(true);
    // With a fault the reading is 1 whatever level is touched, and one 10-second error balloon
    // appears.
    QCOMPARE(f.link().ReadProbe(), 1);
    QCOMPARE(f.ctx.tray.balloonCount, 1);
    QVERIFY(f.ctx.tray.balloonVisible);
    QCOMPARE(f.ctx.tray.balloonIcon, TrayState::Error);
    QCOMPARE(f.ctx.tray.balloonMs, 10000);
    QVERIFY(f.ctx.tray.balloonText.endsWith(QStringLiteral(" 检测棒异常！请检查..")));
    QVERIFY(f.ctx.tray.balloonTitle.endsWith(QStringLiteral(" Information")));
    QVERIFY(f.link().probeFaultShown());
    f.sim.setFault(false);
    // Clearing the fault restores the touched level and hides the balloon without adding a second
    // one.
    QCOMPARE(f.link().ReadProbe(), 500);
    QVERIFY(!f.ctx.tray.balloonVisible);
    QVERIFY(!f.link().probeFaultShown());
    QCOMPARE(f.ctx.tray.balloonCount, 1);
  }

  void registers() {
    Fixture f;
    f.connect();
    // Register reads return the value as hex text; 0x64 is 100.
    QCOMPARE(f.link().ReadRegister(0x0E), QStringLiteral("64"));
    f.link().WriteRegister(0x0D, 30);
    // Writes carry register and value as two hex digits each, so 30 goes out as 1E.
    QCOMPARE(f.sim.commands(), QStringList({"R0E00", "W0D1E"}));
    QCOMPARE(f.sim.reg(0x0D), quint8(30));
    // RegisterValue parses hex text and falls back to the given default when the text is not hex
    // or is empty.
    QCOMPARE(Link::RegisterValue(QStringLiteral("1D"), 29), 0x1D);
    QCOMPARE(Link::RegisterValue(QStringLiteral("x"), 29), 29);
    QCOMPARE(Link::RegisterValue(QString(), 30), 30);
  }

  void counter() {
    Fixture f;
    f.sim.setRegister(0x06, 0x00);
    f.sim.setRegister(0x07, 0x01);
    f.sim.setRegister(0x08, 0xFF);
    f.connect();
    // Registers 06, 07 and 08 hold the counter high byte first: 00 01 FF is 511.
    QCOMPARE(f.link().ReadMeasurementCounter(false), 511);
    QCOMPARE(f.link().info().MeasurementCount, 511);
    QCOMPARE(f.sim.commands(), QStringList({"R0600", "R0700", "R0800"}));
    f.sim.clearTrace();
    // With true, the counter is read, incremented to 512 (00 02 00), written back byte by byte,
    // and the new value is returned.
    QCOMPARE(f.link().ReadMeasurementCounter(true), 512);
    QCOMPARE(f.sim.commands(), QStringList({"R0600", "R0700", "R0800", "W0600", "W0702", "W0800"}));
    QCOMPARE(f.sim.counter(), 512);
  }

  void counterUnreadableIsNotOverwritten() {
    Fixture f;
    f.sim.setCounter(70000);
    f.connect();
    // 70000 is 01 11 70 across the three registers; the injected replies stand in for the
    // simulator's own answers in order.
    f.sim.injectReplyText(QStringLiteral("R0601"));
    f.sim.injectReply("R0"); // the middle byte's reply is cut short
    f.sim.injectReplyText(QStringLiteral("R0870"));
    f.link().ReadMeasurementCounter(true);
    QCOMPARE(f.sim.commands(), QStringList({"R0600", "R0700", "R0800"}));
    // With one byte unreadable, no write follows and the stored counter keeps 70000.
    QCOMPARE(f.sim.counter(), 70000);
  }

  void identity_data() {
    QTest::addColumn<QString>("string3");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("high");
    QTest::addColumn<QStringList>("commands");
    const QStringList serial{"R0000", "R0100", "R0200", "R0300", "R0400", "R0500"};
    // Newer hardware reads four more registers after the six serial registers and ends with
    // references 3950 and 4010.
    QTest::newRow("newer") << "SOVA6-20051706-A02" << true << 3950 << 4010
                           << serial + QStringList{"R0B00", "R0C00", "R0900", "R0A00"};
    QTest::newRow("newer, trailing blanks") << "SOVA6-20051706-A02   " << true << 3950 << 4010
                                            << serial + QStringList{"R0B00", "R0C00", "R0900", "R0A00"};
    // Older hardware and an empty string read only the serial registers and keep 4060 for both
    // references.
    QTest::newRow("older: no reference reads") << "SOVA5-20040312-A01" << false << 4060 << 4060 << serial;
    QTest::newRow("empty string") << "" << false << 4060 << 4060 << serial;
  }
  void identity() {
    QFETCH(QString, string3);
    QFETCH(bool, newer);
    QFETCH(int, standard);
    QFETCH(int, high);
    QFETCH(QStringList, commands);
    Fixture f;
    f.sim.setIndexedString3(string3);
    f.sim.plugInto(f.ctx);
    const InstrumentInfo &info = f.link().info();
    // The version is stored trimmed, so trailing blanks do not change the hardware detection.
    QCOMPARE(info.HardwareVersion, string3.trimmed());
    QCOMPARE(info.NewerHardware, newer);
    QCOMPARE(info.SerialNumber, QStringLiteral("5A0611230047"));
    QCOMPARE(info.StandardReference, standard);
    QCOMPARE(info.HighReference, high);
    QCOMPARE(f.sim.commands(), commands);
  }

  void unreadableReferenceIsTheDefault() {
    Fixture f;
    f.sim.plugInto(f.ctx);
    f.sim.clearTrace();
    // Registers 00..05 answer; 0B answers with garbage, 0C normally.
    for (int i = 0; i < 6; ++i)
      f.sim.injectReplyText(QStringLiteral("R0%1AA").arg(i));
    // The reply for 0B is cut short, so StandardReference keeps its default of 4060, while
    // HighReference still comes from the normal reply for 0C.
    f.sim.injectReply("R0B");
    f.link().ReadInstrumentInfo();
    // Each of the six AA bytes gives two characters of the serial number.
    QCOMPARE(f.link().info().SerialNumber, QStringLiteral("AAAAAAAAAAAA"));
    QCOMPARE(f.link().info().StandardReference, 4060);
    QCOMPARE(f.link().info().HighReference, 4010);
  }

  void informationSurvivesDisconnection() {
    Fixture f;
    f.sim.plugInto(f.ctx);
    f.sim.unplug();
    // One virtual millisecond lets the link notice the unplug.
    f.clock.advance(1);
    QVERIFY(!f.link().isConnected());
    // Information read while connected survives the disconnection.
    QCOMPARE(f.link().info().StandardReference, 3950);
    QCOMPARE(f.link().info().SerialNumber, QStringLiteral("5A0611230047"));
  }

  void sounds_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("commands");
    // Numbers 0, 14 and -1 send nothing; the others send one or two S commands, and 7 and 9 send
    // the same one.
    QTest::newRow("0") << 0 << QStringList();
    QTest::newRow("1") << 1 << QStringList{"S8863"};
    QTest::newRow("2") << 2 << QStringList{"S885E", "S8862"};
    QTest::newRow("3") << 3 << QStringList{"S5662", "S8960"};
    QTest::newRow("4") << 4 << QStringList{"SB660"};
    QTest::newRow("5") << 5 << QStringList{"S6862"};
    QTest::newRow("6") << 6 << QStringList{"S6864", "S4F62"};
    QTest::newRow("7") << 7 << QStringList{"SD05D"};
    QTest::newRow("8") << 8 << QStringList{"SA060"};
    QTest::newRow("9") << 9 << QStringList{"SD05D"};
    QTest::newRow("10") << 10 << QStringList{"SAB5D"};
    QTest::newRow("11") << 11 << QStringList{"S905D"};
    QTest::newRow("12") << 12 << QStringList{"S685D"};
    QTest::newRow("13") << 13 << QStringList{"SC040"};
    QTest::newRow("14") << 14 << QStringList();
    QTest::newRow("-1") << -1 << QStringList();
  }
  void sounds() {
    QFETCH(int, n);
    QFETCH(QStringList, commands);
    Fixture f;
    f.connect();
    f.link().Sound(n);
    QCOMPARE(f.sim.sounds(), commands);
    // Every command that Sound sends is a sound command; nothing else goes out.
    QCOMPARE(f.sim.commands(), commands);
  }

  void idle() {
    Fixture f;
    f.connect();
    f.link().SendIdle();
    // SendIdle sends X0000 and nothing else.
    QCOMPARE(f.sim.commands(), QStringList{"X0000"});
  }
};

QTEST_GUILESS_MAIN(TestInstrumentCommands)
#include "test_instrument_commands.moc"
