// The calibration run on the link against the simulator, in virtual time:
// the gain loop, contact and error handling, the older hardware's mean and
// what is stored.
#include "CalibrationFixture.h"
#include "base/SettingsFile.h"
#include "calib/CalibrationChart.h"

#include <QtTest>

using Hw = SimulatedInstrument::Hardware;
using Result = CalibrationRun::Result;

class TestCalibrationRun : public QObject {
  Q_OBJECT
private slots:
  void gainLoop_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("gains"); // the first gain commands
    QTest::addColumn<bool>("everyPass");    // a gain command on every pass
    QTest::addColumn<int>("result");
    // The reference is 3950; the readings do not follow the gain here.
    QTest::newRow("at the reference") << 3950 << QStringList{"G0014"} << false << int(Result::Pass);
    QTest::newRow("30 below") << 3920 << QStringList{"G0014", "G0019", "G001E", "G0023", "G0028"} << true
                              << int(Result::Pass);
    QTest::newRow("31 below") << 3919 << QStringList{"G0014", "G0019", "G001E"} << true << int(Result::Failure);
    QTest::newRow("far above") << 4095 << QStringList{"G0014", "G0000", "G0000"} << true
                               << int(Result::Failure);
  }
  void gainLoop() {
    QFETCH(int, level);
    QFETCH(QStringList, gains);
    QFETCH(bool, everyPass);
    QFETCH(int, result);
    CalibrationFixture f;
    f.sim.setGainSlope(0);
    f.presses({level});
    f.sim.clearTrace();
    f.run.RunCalibration();

    QCOMPARE(int(f.run.LastResult()), result);
    const QStringList sent = f.gainCommands();
    QCOMPARE(sent.mid(0, gains.size()), gains);
    if (everyPass) {
      // A gain command before each three-reading average: dozens in 1.6 s.
      QVERIFY2(sent.size() >= 24, qPrintable(QString::number(sent.size())));
      for (const QString &g : sent)
        QVERIFY(g.mid(3).toInt(nullptr, 16) >= 0 && g.mid(3).toInt(nullptr, 16) <= 255);
    } else {
      QCOMPARE(sent.size(), 1);
      QCOMPARE(f.run.Gain(), 20);
    }
    QCOMPARE(f.run.Attempts(), 1);
    const bool pass = result == int(Result::Pass);
    QStringList expected{"X0000", "N0000", "K0001", "L0000", "C0000", "F007F", "F007F", "C007F", "F0000", "C007F"};
    expected += sent;
    expected << "R0D00"
             << "R0E00"
             << "R0F00"
             << "R1000";
    expected << (pass ? QStringList{"F00FF", "C0000"} : QStringList{"C00FF", "F0000"}) << "X0000";
    const QStringList phases = f.phaseCommands();
    // Registers read at the start of the run, then the sequence.
    QCOMPARE(phases.mid(0, 4), QStringList({"R0D00", "R0E00", "R0F00", "R1000"}));
    QCOMPARE(phases.mid(4), expected);
    QCOMPARE(f.view.leds.last(), pass ? QStringLiteral("pass") : QStringLiteral("failure"));
    QCOMPARE(f.view.statuses.last(), QString()); // cleared at the end of the run
    QVERIFY(f.view.statuses.contains(pass ? CalibrationRun::PassText() : CalibrationRun::FailureText()));
    // A failed result still stores the date.
    QCOMPARE(f.ctx.settings.CalibrationDate, QLocale().toString(f.clock.now().date(), QLocale::ShortFormat));
    QVERIFY(!f.view.running);
  }

  void contactLostWhileConfirming() {
    CalibrationFixture f;
    QList<ProbeContact> contacts{
        ProbeContact{.level = 3950, .delayMs = 500, .holdMs = -1, .losses = {{900, 100}}},
        ProbeContact{.level = 3950, .delayMs = 500, .holdMs = -1}};
    f.sim.queueContacts(contacts);
    f.run.RunCalibration();
    QCOMPARE(f.run.Attempts(), 2);
    QCOMPARE(f.run.Errors(), 0);
    QVERIFY(f.prompter.questions().isEmpty()); // silently
    QCOMPARE(f.sim.commands().count(QStringLiteral("L0000")), 2);
    QCOMPARE(f.sim.commands().count(QStringLiteral("F0000")), 1); // measured once
    QCOMPARE(f.run.LastResult(), Result::Pass);
  }

  void errorSequenceRestoresTheCalibrationBytes() {
    CalibrationFixture f(Hw::Newer, 1);
    const int bytes[4] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i)
      f.sim.setRegister(0x0D + i, quint8(bytes[i]));
    // The first press slips off the grip 0.5 s into the measuring phase.
    QList<ProbeContact> contacts{
        ProbeContact{.level = 3950, .delayMs = 500, .holdMs = 2300},
        ProbeContact{.level = 3950, .delayMs = 500, .holdMs = -1}};
    f.sim.queueContacts(contacts);
    f.sim.clearTrace();
    f.run.RunCalibration();

    QCOMPARE(f.run.Errors(), 1);
    QCOMPARE(f.run.Attempts(), 2);
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).type, 5);
    QCOMPARE(f.prompter.questions().at(0).text, CalibrationRun::ErrorMessage());
    QVERIFY(f.view.statuses.contains(CalibrationRun::ErrorText()));
    const QStringList c = f.phaseCommands();
    const int error = int(c.indexOf(QStringLiteral("C00FF")));
    QVERIFY(error > 0);
    QCOMPARE(c.mid(error, 6), QStringList({"C00FF", "F00FF", "W0D11", "W0E22", "W0F33", "W1044"}));
    QCOMPARE(c.at(error + 6), QStringLiteral("L0000")); // the attempt again
    const QStringList s = f.sim.sounds();
    QVERIFY(s.join(u',').contains(QStringLiteral("S5662,S8960"))); // sound 3 before the writes
    QCOMPARE(f.run.CalibrationBytes(), (std::array<int, 4>{0x11, 0x22, 0x33, 0x44}));
    QCOMPARE(f.run.LastResult(), Result::Pass);
  }

  void firstPassIsNeverAnError() {
    // 1200 counts: contact (above 1000) but a sampling error (at most 1500).
    CalibrationFixture f;
    f.sim.setGainSlope(0);
    f.presses({1200});
    f.stopAtWait(2);
    f.sim.clearTrace();
    f.run.RunCalibration();
    QCOMPARE(f.run.Errors(), 1);
    QCOMPARE(f.run.LastResult(), Result::None);
    const QStringList c = f.sim.commands();
    const int sampling = int(c.indexOf(QStringLiteral("F0000")));
    const int error = int(c.indexOf(QStringLiteral("C00FF")));
    // Two passes: the first one's low average passes, the second one's is the error.
    QCOMPARE(c.mid(sampling + 2, error - sampling - 2),
             QStringList({"G0014", "D0000", "D0000", "D0000", "G00FF", "D0000", "D0000", "D0000"}));
  }

  void stopWhileWaitingForContact() {
    CalibrationFixture f;
    const QString date = f.ctx.settings.CalibrationDate = QStringLiteral("2020/1/1");
    f.stopAtWait(1, 2000);
    f.sim.clearTrace();
    f.run.RunCalibration();
    QCOMPARE(f.run.LastResult(), Result::None);
    QStringList c = f.phaseCommands();
    QCOMPARE(c, QStringList({"R0D00", "R0E00", "R0F00", "R1000", "X0000", "N0000", "K0001", "L0000", "C0000",
                             "F007F", "X0000"}));
    QCOMPARE(f.view.leds.last(), QStringLiteral("off"));
    QCOMPARE(f.view.ledColours.last(), CalibrationView::Light::Yellow);
    QCOMPARE(f.view.gridsDrawn, 2); // the attempt's and the stop's
    QCOMPARE(f.view.light, CalibrationView::Light::Off);
    QCOMPARE(f.view.lit, 0);
    QCOMPARE(f.ctx.settings.CalibrationDate, date);
    QVERIFY(!QFile::exists(f.ctx.settingsFilePath()));
  }

  void stopWhileMeasuringStillGivesAResult() {
    CalibrationFixture f;
    f.presses({3950});
    QObject::connect(&f.sim, &SimulatedInstrument::phaseChanged, &f.sim, [&](SimPhase p) {
      if (p == SimPhase::CalibrationSampling)
        f.clock.callAfter(500, &f.sim, [&] { f.run.RequestStop(); });
    });
    f.run.RunCalibration();
    QCOMPARE(f.run.LastResult(), Result::Pass);
    QVERIFY(f.run.ElapsedMs() > CalibrationRun::kSamplingMs); // sampled to the end
    QVERIFY(QFile::exists(f.ctx.settingsFilePath()));
    // The stop still pending ends the wait for the removal at once.
    QVERIFY(f.view.remaining.isEmpty() || f.view.remaining == QStringList{QString()});
    QCOMPARE(f.view.leds.last(), QStringLiteral("off"));
  }

  void stopWithoutInstrumentDoesNotSpin() {
    // Unplugged: readings are 0, the run waits for contact until stopped.
    CalibrationFixture f;
    f.sim.unplug();
    f.clock.advance(1);
    QVERIFY(!f.ctx.link().isConnected());
    f.clock.callAfter(3000, nullptr, [&] { f.run.RequestStop(); });
    f.run.RunCalibration();
    QVERIFY(f.clock.virtualMs() >= 3000 && f.clock.virtualMs() < 3200);
    QCOMPARE(f.view.leds.last(), QStringLiteral("off"));
  }

  void olderHardwareStoresTheMean_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("result");
    QTest::newRow("3000") << 3000 << int(Result::Pass);
    QTest::newRow("2800") << 2800 << int(Result::Pass);
    QTest::newRow("2799 is stored as a failure") << 2799 << int(Result::Failure);
  }
  void olderHardwareStoresTheMean() {
    QFETCH(int, level);
    QFETCH(int, result);
    CalibrationFixture f(Hw::Older);
    f.ctx.settings.StdReference0 = 4000;
    f.ctx.settings.HighReference0 = 3900;
    f.run.FormShow();
    QVERIFY(!f.view.newer);
    QCOMPARE(f.view.meters, 0);
    QCOMPARE(f.view.references.last(), QStringLiteral("4000"));
    f.presses({level});
    f.sim.clearTrace();
    f.run.RunCalibration();
    QCOMPARE(int(f.run.LastResult()), result);
    QVERIFY(f.gainCommands().isEmpty());
    QVERIFY(f.run.SampleCount() >= 20);
    QCOMPARE(f.ctx.settings.StdReference0, level);
    QCOMPARE(f.ctx.NormalFullScale, level);
    QCOMPARE(f.ctx.settings.HighReference0, 3900); // the high reference keeps its value
    QVERIFY(f.view.references.contains(QStringLiteral("4000:%1").arg(level)));
    // Written to the settings file, and read back as written.
    Settings back;
    QVERIFY(ReadSettings(back, f.ctx.settingsFilePath(), QLocale(), f.clock.now().date()).ok);
    QCOMPARE(back.StdReference0, level);
    QCOMPARE(back.CalibrationDate, f.ctx.settings.CalibrationDate);
  }

  void olderHardwareAveragesOnlyItsOwnSamples() {
    // The first attempt ends in an error (the probe slips off 3600 counts
    // while sampling), the second measures 3000; a second run in the same
    // window measures 3300. No run averages in another attempt's samples.
    CalibrationFixture f(Hw::Older);
    QList<ProbeContact> contacts{ProbeContact{.level = 3600, .delayMs = 500, .holdMs = 2300},
                                 ProbeContact{.level = 3000, .delayMs = 500, .holdMs = -1},
                                 ProbeContact{.level = 3300, .delayMs = 500, .holdMs = -1}};
    f.sim.queueContacts(contacts);
    f.run.RunCalibration();
    QCOMPARE(f.run.Errors(), 1);
    QCOMPARE(f.ctx.settings.StdReference0, 3000);
    QCOMPARE(f.run.SampleSum(), 3000LL * f.run.SampleCount());
    f.run.RunCalibration();
    QCOMPARE(f.run.Errors(), 0);
    QCOMPARE(f.ctx.settings.StdReference0, 3300);
    QVERIFY(f.view.references.contains(QStringLiteral("3000:3300"))); // the old reference, then the new
  }

  void soundSignals_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<QStringList>("sounds");
    QTest::newRow("silent") << 0 << QStringList{};
    // Contact, two confirmation steps, end of sampling, pass.
    QTest::newRow("single tone") << 2 << QStringList{"SD05D", "SD05D", "SD05D", "SA060", "S8863"};
  }
  void soundSignals() {
    QFETCH(int, setting);
    QFETCH(QStringList, sounds);
    CalibrationFixture f(Hw::Newer, setting);
    f.presses({3950});
    f.sim.clearTrace();
    f.run.RunCalibration();
    QCOMPARE(f.sim.sounds(), sounds);
  }

  void standardSoundTicksWhileReading() {
    CalibrationFixture f(Hw::Newer, 1);
    f.presses({3950});
    f.sim.clearTrace();
    f.run.RunCalibration();
    // Ticks at most every 300 ms over 1.6 s of sampling, after the three of contact.
    const QStringList s = f.sim.sounds();
    QCOMPARE(s.count(QStringLiteral("SD05D")), 3 + 1 + 5);
    QCOMPARE(s.mid(s.size() - 2), QStringList({"SA060", "S8863"}));
    QVERIFY(f.view.remaining.contains(QStringLiteral("5.0 Sec")));
  }

  void formShowOnNewerHardware() {
    CalibrationFixture f;
    f.ctx.settings.CalibrationDate = QStringLiteral("2025/3/4");
    f.sim.setRegister(0x0E, 0x33);
    f.sim.setRegister(0x10, 0x35);
    f.run.FormShow();
    QVERIFY(f.view.newer);
    QCOMPARE(f.run.CalibrationReference(), 3950);
    QCOMPARE(f.run.HighReference(), 4010);
    QCOMPARE(f.view.previous, QStringLiteral("51/53"));
    QCOMPARE(f.view.date, QStringLiteral("2025/3/4"));
    QCOMPARE(f.view.references.last(), QStringLiteral("3950"));
    QCOMPARE(f.view.leds.last(), QStringLiteral("off"));
    // Unreadable registers give their defaults.
    f.sim.setSilent(true);
    f.run.FormShow();
    QCOMPARE(f.run.CalibrationBytes(), CalibrationRun::kDefaultBytes);
    QCOMPARE(f.view.previous, QStringLiteral("29/29"));
  }

  void chartGeometry_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("d");
    QTest::addColumn<QPoint>("point");
    // 560 x 255: x = t * 520 / 1500 + 40, y = (300 - 10 d) * 240 / 600.
    QTest::newRow("start") << 0.0 << 0.0 << QPoint(40, 120);
    QTest::newRow("end of the axis, +30") << 1500.0 << 30.0 << QPoint(560, 0);
    QTest::newRow("-30") << 750.0 << -30.0 << QPoint(300, 240);
    QTest::newRow("below -30 at -30") << 750.0 << -80.0 << QPoint(300, 240);
    QTest::newRow("above +30 is not clamped") << 300.0 << 40.0 << QPoint(144, -40);
  }
  void chartGeometry() {
    QFETCH(double, t);
    QFETCH(double, d);
    QFETCH(QPoint, point);
    QCOMPARE(CalibrationPlotPoint(t, d, QSize(560, 255)), point);
  }

  void chartLabels() {
    QStringList texts;
    for (const ChartText &t : MakeCalibrationChartFrame(560, 255).texts)
      texts << t.text;
    QCOMPARE(texts, QStringList({"+30", "+20", "+10", " 200 uA", "-10", "-20", "-30", "0 Sec", "0.25", "0.50",
                                 "0.75", "1.00", "1.25", "1.50"}));
  }
};

QTEST_GUILESS_MAIN(TestCalibrationRun)
#include "test_calibration_run.moc"
