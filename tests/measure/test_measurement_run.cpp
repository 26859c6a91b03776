// The measurement run against an instrument whose readings the test scripts.
#include "ScriptedInstrument.h"
#include "measure/MeasurementGrid.h"
#include "measure/MeasurementRun.h"
#include "shell/AppContext.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Launcher.h"
#include "base/Prompter.h"

#include <QtTest>
#include <functional>

namespace {
// Records every call the run makes on its view, in call order, so tests can check what was shown;
// the two hooks run while the run is still going, which is how a test acts in the middle of a
// measurement.
struct RecordingView : MeasurementView {
  QList<int> positions;
  QStringList cells, sampleCounts, remaining, statuses, averages;
  QList<QPair<QPoint, QPoint>> trace;
  int frames = 0;
  // Each hook is called after its text is recorded, so it already sees the newest entry as the
  // last element of cells or remaining.
  std::function<void()> onCell, onRemaining;
  void ShowPosition(int p) override { positions.append(p); }
  void DrawBalanceChart() override { ++frames; }
  void TraceLine(const QPoint &a, const QPoint &b) override { trace.append({a, b}); }
  void ShowSampleCount(const QString &t) override { sampleCounts.append(t); }
  void ShowRemainingTime(const QString &t) override {
    remaining.append(t);
    if (onRemaining)
      onRemaining();
  }
  void ShowStatus(const QString &t) override { statuses.append(t); }
  void ShowAverage(const QString &t) override { averages.append(t); }
  void WritePointCell(const QString &t) override {
    cells.append(t);
    if (onCell)
      onCell();
  }
};

// Members are built in declaration order, so the clock, prompter, launcher and view exist before
// ctx, inst and run are built from them.
struct Fixture {
  VirtualClock clock;
  ScriptedPrompter prompter;
  RecordingLauncher launcher;
  AppContext ctx{&clock, &prompter, &launcher};
  ScriptedInstrument inst{clock};
  RecordingView view;
  MeasurementRun run{ctx, inst, view};
  // Marks the system ready so runs may start, and sets sound mode 0, the silent mode, so only the
  // sound tests send sound commands.
  Fixture() {
    ctx.SystemReady = true;
    ctx.settings.SoundMode = 0;
  }
  // Stops the run once n point cells have been written; the hook fires after each stored point, so
  // with n = 2 the run ends with two points and no further point is stored.
  void stopAfterPoints(int n) {
    view.onCell = [this, n] {
      if (view.cells.size() >= n)
        run.RequestStop();
    };
  }
};
} // namespace

class TestMeasurementRun : public QObject {
  Q_OBJECT
private slots:
  // With the scripted defaults every touch reads 1000 counts, which at 20 counts per microamp is
  // 50 µA on all 24 slots, each with full stability.
  void wholeRunStoresEveryPointAndSendsThePhases() {
    Fixture f;
    f.run.RunMeasurement();
    const Measurement &m = f.ctx.CurrentMeasurement;
    for (int k = 1; k <= 24; ++k) {
      QCOMPARE(m.PointValue[k], 50.0);
      // The corrected value scales each raw value by the model factor of the slot's meridian.
      QCOMPARE(m.CorrectedValue[k], 50.0 * f.ctx.model.MeridianFactor[MeridianOfSlot(k)]);
      QCOMPARE(m.Stability[k], 100.0);
    }
    QCOMPARE(m.PointsTaken, 24);
    QVERIFY(m.HasData);
    QVERIFY(!m.HighPotential);
    // MeasurementDate is a day number and must convert back to the virtual clock's date.
    QCOMPARE(DateFromDayNumber(m.MeasurementDate), f.clock.now().date());
    QCOMPARE(f.view.positions.size(), 24);
    QCOMPARE(f.view.cells, QStringList(24, QStringLiteral(" 50")));
    QVERIFY(!f.run.isRunning());
    QVERIFY(!f.run.AwaitingProbe());

    // Four start-up commands, then the same nine per position, then X0000 to end; changing the
    // order of a phase inside a position breaks this comparison.
    QStringList expected{"X0000", "L0000", "I0000", "K0001"};
    for (int p = 1; p <= 24; ++p)
      expected << "F007F" << "C0000" << "D" << "C007F" << "F0000" << "D" << "F00FF" << "C0000" << "D";
    expected << "X0000";
    QCOMPARE(f.inst.compressed(), expected);
  }

  void sequenceFollowsTheOrderMode() {
    Fixture f;
    // Order mode 1 with factor mode 0 changes which slot each position fills.
    ApplyOrderAndFactorModes(f.ctx.model, 1, f.ctx.settings.CustomOrder, 0, f.ctx.settings.CustomFactor);
    // Touch 1 reads 200 + 20 = 220 counts, 11 µA; touch 2 reads 240 counts, 12 µA.
    f.inst.level = [&](qint64, int touch) { return 200 + 20 * touch; }; // a different value per position
    f.stopAfterPoints(2);
    f.run.RunMeasurement();
    // Position 2 of order mode 1 is the left LI point, slot 6.
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[1], 11.0);
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[6], 12.0);
    // Slot 2 keeps 0 because the run stopped after two points and neither position filled it.
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[2], 0.0);
  }

  void contactThreshold_data() {
    QTest::addColumn<QList<int>>("readings");
    QTest::addColumn<bool>("contact");
    // A reading of exactly the threshold, 20, never counts as contact, however long it lasts.
    QTest::newRow("20 counts never") << QList<int>{20, 20, 20, 20} << false;
    // After a first reading above 20 the mean of the next readings decides: 20 and 22 average 21
    // and 20 and 21 average 20.5, both above 20, so contact; 20 and 20 average exactly 20, so no
    // contact.
    QTest::newRow("21 then mean 21") << QList<int>{21, 20, 22} << true;
    QTest::newRow("21 then mean 20.5") << QList<int>{21, 20, 21} << true;
    QTest::newRow("21 then mean 20") << QList<int>{21, 20, 20} << false;
  }
  void contactThreshold() {
    QFETCH(QList<int>, readings);
    QFETCH(bool, contact);
    Fixture f;
    f.inst.touchDelayMs = 1'000'000; // the operator never touches: only the scripted readings count
    f.inst.forced = readings;
    // The stop at 2 s ends each case whether or not contact was found, so the run cannot wait for
    // ever.
    f.clock.callAfter(2000, nullptr, [&] { f.run.RequestStop(); });
    f.run.RunMeasurement();
    // At the default sensitivity the threshold is 20 counts, one microamp.
    QCOMPARE(f.run.ContactThreshold(), 20.0);
    // Contact shows as the sampling phase "C007F" before the stop.
    bool sampled = false;
    for (const auto &e : f.inst.log)
      sampled |= e.command == u"C007F" && e.t < 2000;
    QCOMPARE(sampled, contact);
    // Even when contact was found, the stop at 2 s comes before any point is stored.
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 0);
  }

  void tenReadingsOf1000AreFiftyMicroamps() {
    Fixture f;
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[1], 50.0);
    // The cell shows the value rounded to whole microamps, right-aligned in three characters.
    QCOMPARE(f.view.cells, QStringList{" 50"});
    // The sample count shown last before the point was stored.
    QCOMPARE(f.view.sampleCounts.at(f.view.sampleCounts.lastIndexOf(QStringLiteral("0")) - 1), QStringLiteral("10"));
  }

  void lowReadingsDuringSampling_data() {
    QTest::addColumn<int>("lowMs");
    QTest::addColumn<int>("attempts");
    // Touch 1 reads 5 counts from 1300 ms to 1300 + lowMs after the touch; 50 ms is one low
    // reading and sampling goes on, 100 ms is two and the sampling phase C007F starts a second
    // time.
    QTest::newRow("one low reading goes on") << 50 << 1;
    QTest::newRow("two low readings restart") << 100 << 2;
  }
  void lowReadingsDuringSampling() {
    QFETCH(int, lowMs);
    QFETCH(int, attempts);
    Fixture f;
    // On the first touch the probe slips off for lowMs, 1.2 s into sampling.
    f.inst.level = [lowMs](qint64 since, int touch) {
      return touch == 1 && since >= 1300 && since < 1300 + lowMs ? 5 : 1000;
    };
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    QCOMPARE(f.inst.count("C007F"), attempts);
    // Either way the stored point is 50 µA and only one point is counted.
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[1], 50.0);
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 1);
  }

  void stopWhileWaitingEndsAtOnce() {
    Fixture f;
    // The touch never comes, so the run is still waiting for contact when the stop arrives at 1 s.
    f.inst.touchDelayMs = 1'000'000;
    f.clock.callAfter(1000, nullptr, [&] { f.run.RequestStop(); });
    f.run.RunMeasurement();
    // Ending before 1300 ms shows the stop is answered within 300 ms rather than after a full
    // phase.
    QVERIFY(f.clock.virtualMs() < 1300);
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 0);
    QVERIFY(!f.ctx.CurrentMeasurement.HasData);
    // Even an early stop ends with X0000 as its last command.
    QCOMPARE(f.inst.log.last().command, QStringLiteral("X0000"));
  }

  void stopWhileSamplingStoresThatPoint() {
    Fixture f;
    // Position 1 starts waiting at 250 ms; the touch comes 300 ms later.
    f.clock.callAfter(1500, nullptr, [&] { f.run.RequestStop(); });
    f.run.RunMeasurement();
    const Measurement &m = f.ctx.CurrentMeasurement;
    QCOMPARE(m.PointValue[1], 50.0);
    QCOMPARE(m.PointsTaken, 1);
    for (int k = 2; k <= 24; ++k)
      QCOMPARE(m.PointValue[k], 0.0);
    // The probe is released before the run ends.
    QCOMPARE(f.inst.compressed().mid(f.inst.compressed().size() - 5),
             QStringList({"D", "F00FF", "C0000", "D", "X0000"}));
  }

  void clearingQuestion_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("是 clears") << true;
    QTest::newRow("否 keeps") << false;
  }
  void clearingQuestion() {
    QFETCH(bool, answer);
    Fixture f;
    Measurement &m = f.ctx.CurrentMeasurement;
    // A nonzero StoredKey makes the run ask; noQuestionWithoutStoredRow fills values but leaves
    // the key as the fixture made it and gets no question.
    m.StoredKey = 7;
    m.PointValue.fill(33);
    m.PointsTaken = 0;
    m.HasData = true;
    m.Note = QStringList{"note"};
    f.ctx.ChartGroup = 2;
    // The scripted answer goes to the one question the run asks before the first position.
    f.prompter.answer(answer);
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).type, 1);
    QCOMPARE(f.prompter.questions().at(0).text, QStringLiteral("您要先清除表格中的数据再开始检测吗？"));
    // The question's sound command S1 reaches the instrument before any start-up command.
    QCOMPARE(f.inst.log.first().command, QStringLiteral("S1")); // the question's signal comes first
    QCOMPARE(m.PointValue[1], 50.0);
    // Yes clears the table before measuring, so slot 2 becomes 0; no keeps the 33 and only slot 1
    // is overwritten.
    QCOMPARE(m.PointValue[2], answer ? 0.0 : 33.0);
    QCOMPARE(m.StoredKey, answer ? 0 : 7);
    QCOMPARE(m.Note.isEmpty(), answer);
    QCOMPARE(f.ctx.ChartGroup, 1); // reset by the stored point in either case
  }

  void noQuestionWithoutStoredRow() {
    Fixture f;
    f.ctx.CurrentMeasurement.PointValue.fill(33);
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    QVERIFY(f.prompter.questions().isEmpty());
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[2], 33.0);
  }

  void soundSignals_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("perPoint");
    QTest::addColumn<QList<int>>("lastPoint");
    QTest::newRow("silent") << 0 << QList<int>{} << QList<int>{};
    // Standard sound: five tones of code 4 and a closing 5 per position; the last position closes
    // with 6 instead.
    QTest::newRow("standard") << 1 << QList<int>{4, 4, 4, 4, 4, 5} << QList<int>{4, 4, 4, 4, 4, 6};
    // Single tone: 13 then 4 per position, with an extra 5 after the last.
    QTest::newRow("single tone") << 2 << QList<int>{13, 4} << QList<int>{13, 4, 5};
  }
  void soundSignals() {
    QFETCH(int, mode);
    QFETCH(QList<int>, perPoint);
    QFETCH(QList<int>, lastPoint);
    Fixture f;
    f.ctx.settings.SoundMode = mode;
    f.run.RunMeasurement();
    QList<int> expected;
    // Positions 1 to 23 share one pattern and position 24 has its own.
    for (int p = 1; p <= 23; ++p)
      expected += perPoint;
    expected += lastPoint;
    QCOMPARE(f.inst.sounds, expected);
    // With the standard sound the countdown beats at about 0, 625, 1250, 1875 and 2500 ms.
    if (mode == 1) {
      QList<qint64> beats;
      // t0 is set 50 ms after the first F0000 and is the zero of the countdown; only the first
      // five S4 commands after it are timed.
      qint64 t0 = -1;
      for (const auto &e : f.inst.log) {
        if (e.command == u"F0000" && t0 < 0)
          t0 = e.t + 50;
        if (t0 >= 0 && e.command == u"S4" && beats.size() < 5)
          beats.append(e.t - t0);
      }
      // Beats are 625 ms apart and may lag by up to 100 ms: a beat logged 1300 ms after t0 passes
      // the third check, which allows 1250 to 1350.
      const QList<qint64> nominal{0, 625, 1250, 1875, 2500};
      for (int i = 0; i < 5; ++i)
        QVERIFY2(beats[i] >= nominal[i] && beats[i] <= nominal[i] + 100, qPrintable(QString::number(beats[i])));
    }
  }

  void releaseTimeoutAsksExceptAtTheLastPosition() {
    Fixture f;
    f.inst.liftDelayMs = 1'000'000; // the operator never lifts the probe
    f.run.RunMeasurement();
    // Every position but the last asks once, 23 questions, each with its own S3 sound; without a
    // scripted answer the questions let the run go on to all 24 points.
    QCOMPARE(f.prompter.questions().size(), 23);
    for (const auto &q : f.prompter.questions()) {
      QCOMPARE(q.type, 3);
      QCOMPARE(q.text, QStringLiteral("测量时间过长！是否继续检测？"));
    }
    QCOMPARE(f.inst.count("S3"), 23);
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 24);
  }

  void releaseTimeoutAnsweredNoStops() {
    Fixture f;
    f.inst.liftDelayMs = 1'000'000;
    f.prompter.answer(false);
    f.run.RunMeasurement();
    // The no answer to the first question ends the run after one point, with X0000 still sent
    // last.
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 1);
    QCOMPARE(f.inst.log.last().command, QStringLiteral("X0000"));
  }

  void clickDuringSamplingMovesThePoint() {
    Fixture f;
    // Outside a run SelectPosition returns false and changes nothing.
    QVERIFY(!f.run.SelectPosition(5)); // no run: no effect
    // During sampling of position 1 the selection moves the point in progress to slot 5, so slot 1
    // stays 0 and the next shown position is 6.
    f.clock.callAfter(1500, nullptr, [&] { QVERIFY(f.run.SelectPosition(5)); });
    f.stopAfterPoints(2);
    f.run.RunMeasurement();
    const Measurement &m = f.ctx.CurrentMeasurement;
    QCOMPARE(m.PointValue[1], 0.0);
    QCOMPARE(m.PointValue[5], 50.0);
    QCOMPARE(m.PointValue[6], 50.0);
    QCOMPARE(f.view.positions, QList<int>({1, 5, 6}));
  }

  void emptyAveragingWindowMeasuresAgain() {
    Fixture f;
    // The reading that starts 600 ms before the end is answered only after
    // 700 ms: no reading falls into the last 500 ms.
    bool slowed = false;
    // When the remaining time first reads "  0.6", the next instrument transaction is made to take
    // 700 ms, so its reading lands after the last 500 ms have begun and that window holds no
    // reading.
    f.view.onRemaining = [&] {
      if (!slowed && f.view.remaining.last() == u"  0.6") {
        slowed = true;
        f.inst.nextTransactionMs = 700;
      }
    };
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    QVERIFY(slowed);
    // The empty window repeats the sampling phase once, and the repeat stores the normal 50 µA.
    QCOMPARE(f.inst.count("C007F"), 2);
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[1], 50.0);
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 1);
  }

  void offlineOrNotReadyDoesNotStart_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("ready");
    // Either condition alone blocks the start with the type 6 offline message and no command sent
    // at all.
    QTest::newRow("off-line") << false << true;
    QTest::newRow("not ready") << true << false;
  }
  void offlineOrNotReadyDoesNotStart() {
    QFETCH(bool, connected);
    QFETCH(bool, ready);
    Fixture f;
    f.inst.connected = connected;
    f.ctx.SystemReady = ready;
    f.run.RunMeasurement();
    QCOMPARE(f.prompter.questions().size(), 1);
    QCOMPARE(f.prompter.questions().at(0).type, 6);
    QCOMPARE(f.prompter.questions().at(0).text, QStringLiteral("S.O.V.A.已经脱机！请重新连接装置"));
    QVERIFY(f.inst.log.isEmpty());
  }

  // "Avg:" shows the mean of every stored point as soon as a point is stored,
  // the last one included.
  void averageFollowsEveryStoredPoint() {
    Fixture f;
    f.inst.level = [](qint64, int touch) { return touch == 24 ? 4000 : 1000; }; // 50 µA, the last 200 µA
    f.run.RunMeasurement();
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 24);
    // 23 points of 50 µA and one of 200 µA average 1350 / 24 = 56.25 µA.
    QCOMPARE(f.view.averages.last(), AverageText((23 * 50.0 + 200.0) / 24));
  }

  // Unplugged for a moment: the run waits for the instrument and goes on.
  void shortDropDoesNotEndTheRun() {
    Fixture f;
    // The instrument drops from 6 s to 9 s; the view shows the offline status line, the prompter
    // asks nothing, and all 24 points are still taken.
    f.clock.callAfter(6000, nullptr, [&] { f.inst.connected = false; });
    f.clock.callAfter(9000, nullptr, [&] { f.inst.connected = true; });
    f.run.RunMeasurement();
    QVERIFY(!f.run.isRunning());
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 24);
    QVERIFY(f.prompter.questions().isEmpty());
    QVERIFY(f.view.statuses.contains(QStringLiteral("S.O.V.A.已经脱机！请重新连接装置，或按「停止测量」结束")));
  }

  // Unplugged for good: the run waits until the operator stops it.
  void unpluggedRunWaitsForTheStop() {
    Fixture f;
    f.clock.callAfter(6000, nullptr, [&] { f.inst.connected = false; });
    // Disconnected from 6 s on, the run ends only with the stop at 60 s; the point taken before
    // the drop is kept.
    f.clock.callAfter(60000, nullptr, [&] { f.run.RequestStop(); });
    f.run.RunMeasurement();
    QVERIFY(!f.run.isRunning());
    QVERIFY(f.clock.virtualMs() >= 60000);
    QVERIFY(f.ctx.CurrentMeasurement.PointsTaken >= 1);
  }

  // The sound mode chosen from the menu during sampling applies to the next sound.
  void soundModeChangeTakesEffectAtOnce() {
    Fixture f;
    f.ctx.settings.SoundMode = 0;
    f.stopAfterPoints(1);
    // The third remaining-time update comes during sampling; switching to standard sound there
    // must still produce tone 4.
    f.view.onRemaining = [&] {
      if (f.view.remaining.size() == 3)
        f.ctx.settings.SoundMode = 1;
    };
    f.run.RunMeasurement();
    QVERIFY(!f.inst.sounds.isEmpty());
    QVERIFY(f.inst.sounds.contains(4));
  }

  void referencesForNewerAndOlderHardware_data() {
    QTest::addColumn<bool>("newer");
    QTest::addColumn<int>("referenceSet");
    QTest::addColumn<int>("fullScale");
    // Older hardware takes the full scale from the settings by ReferenceSet: 3000 gives 15 counts
    // per µA, so 1000 counts read 66.7 µA; 2500 gives 12.5 and 80 µA. Newer hardware uses the
    // instrument's own 5000: 25 counts per µA and 40 µA.
    QTest::newRow("older, set 0") << false << 0 << 3000;
    QTest::newRow("older, set 1") << false << 1 << 2500;
    QTest::newRow("newer") << true << 1 << 5000;
  }
  void referencesForNewerAndOlderHardware() {
    QFETCH(bool, newer);
    QFETCH(int, referenceSet);
    QFETCH(int, fullScale);
    Fixture f;
    f.inst.newer = newer;
    f.inst.standardReference = 5000;
    f.inst.highReference = 5200;
    f.ctx.settings.StdReference0 = 3000;
    f.ctx.settings.StdReference1 = 2500;
    f.ctx.settings.ReferenceSet = referenceSet;
    f.ctx.settings.AutoContact = 0;
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    QCOMPARE(f.ctx.NormalFullScale, fullScale);
    QCOMPARE(f.run.CountsPerMicroamp(), fullScale / 200.0);
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[1], 1000.0 / (fullScale / 200.0));
    // After the run ReferenceSet is back to 0 and AutoContact is 1, whatever they were set to
    // before.
    QCOMPARE(f.ctx.settings.ReferenceSet, 0);
    QCOMPARE(f.ctx.settings.AutoContact, 1);
  }

  void sensitivityChangeTakesEffectDuringTheRun() {
    Fixture f;
    f.inst.level = [](qint64, int) { return 60; }; // 3 µA
    // At 100 ms the sensitivity rises to 3.5, a threshold of 70 counts; 60-count readings stay
    // under it, so no point is taken before the stop at 8 s.
    f.clock.callAfter(100, nullptr, [&] {
      f.ctx.settings.Sensitivity = 3.5;
      f.run.SensitivityChanged();
    });
    f.clock.callAfter(8000, nullptr, [&] { f.run.RequestStop(); });
    f.run.RunMeasurement();
    QCOMPARE(f.run.ContactThreshold(), 70.0);
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 0);
  }

  void traceFollowsTheChartGeometry() {
    Fixture f;
    f.stopAfterPoints(1);
    f.run.RunMeasurement();
    // Chart 727 × 179: x-scale 695/2500, y-scale 164/600.
    QVERIFY(f.view.trace.size() > 10);
    const auto &first = f.view.trace.first();
    // The trace starts at the chart origin (32, 164); 50 ms at 695/2500 pixels per ms is about 14
    // pixels, so x = 46.
    QCOMPARE(first.first, QPoint(32, 164));
    QCOMPARE(first.second, QPoint(46, 150)); // e = 50 ms
    int lastX = 0;
    for (const auto &l : f.view.trace) {
      if (l.first == QPoint(32, 164))
        continue; // the rise of the first 300 ms
      // 82 is half of 164, the centre line for a steady contact.
      QCOMPARE(l.second.y(), 82); // a steady contact stays on the centre line
      QVERIFY(l.second.x() >= lastX);
      lastX = l.second.x();
    }
    // x past 700 means the trace has nearly crossed the chart, whose right edge is 32 + 695 = 727.
    QVERIFY(lastX > 700);
  }
};

// No widgets are built here, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestMeasurementRun)
#include "test_measurement_run.moc"
