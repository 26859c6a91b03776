// Calibration against the simulator's own errors with its demo operator: the
// gain loop converges, and a measurement afterwards reads true.
#include "CalibrationFixture.h"
#include "link/DemoOperator.h"
#include "measure/LinkInstrument.h"
#include "measure/MeasurementRun.h"

#include <QtTest>

using Hw = SimulatedInstrument::Hardware;

class TestCalibrationSim : public QObject {
  Q_OBJECT
private slots:
  void calibratesAwayTheGainError_data() {
    QTest::addColumn<bool>("newer");
    QTest::addColumn<double>("gainError");
    for (double e : {-20.0, -10.0, 0.0, 10.0, 20.0})
      QTest::addRow("newer %+g %%", e) << true << e;
    for (double e : {-20.0, -10.0, 0.0, 10.0, 15.0})
      QTest::addRow("older %+g %%", e) << false << e;
  }
  void calibratesAwayTheGainError() {
    QFETCH(bool, newer);
    QFETCH(double, gainError);
    CalibrationFixture f(newer ? Hw::Newer : Hw::Older, 1);
    f.sim.setGainError(gainError);
    f.sim.setOperator(std::make_unique<DemoOperator>(quint32(100 + gainError)));
    f.run.RunCalibration();
    QCOMPARE(f.run.LastResult(), CalibrationRun::Result::Pass);
    QCOMPARE(f.run.Attempts(), 1);
    if (newer) {
      QCOMPARE(f.sim.gain(), f.run.LastGainSent()); // the last gain stays in the instrument
      QCOMPARE(f.run.CurrentBytes()[1], f.run.LastGainSent());
    } else {
      const double expected = SimulatedInstrument::kOlderFullScale * (1 + gainError / 100);
      QVERIFY(qAbs(f.ctx.settings.StdReference0 - expected) <= 3);
    }

    // A measurement afterwards: every current of 10 uA and more within 1 %.
    f.sim.clearTrace();
    const auto instrument = MakeLinkInstrument(f.ctx.link());
    MeasurementView view;
    MeasurementRun run(f.ctx, *instrument, view);
    run.RunMeasurement();
    QCOMPARE(f.ctx.CurrentMeasurement.PointsTaken, 24);
    // The operator's touches, in the order of the measuring sequence.
    QList<int> levels;
    for (const auto &e : f.sim.trace())
      if (e.kind == SimulatedInstrument::TraceEntry::Probe && e.text.startsWith(u"touch "))
        levels << e.text.mid(6).toInt();
    QCOMPARE(levels.size(), 24);
    const double countsPerMicroamp = f.sim.countsAt200uA() / 200.0;
    int checked = 0;
    for (int p = 1; p <= 24; ++p) {
      const double truth = levels[p - 1] / countsPerMicroamp;
      const double read = f.ctx.CurrentMeasurement.PointValue[f.ctx.model.PositionSlot[p]];
      if (truth < 10)
        continue;
      ++checked;
      QVERIFY2(qAbs(read - truth) <= truth * 0.01,
               qPrintable(QStringLiteral("position %1: %2 uA read for %3").arg(p).arg(read).arg(truth)));
    }
    QVERIFY(checked >= 20);
  }

  void withoutCalibrationTheErrorShows() {
    // The same instrument uncalibrated reads its error: what the test above removes.
    CalibrationFixture f;
    f.sim.setGainError(10);
    f.sim.queueContacts({ProbeContact{.level = 1000, .holdMs = -1}});
    const auto instrument = MakeLinkInstrument(f.ctx.link());
    MeasurementView view;
    MeasurementRun run(f.ctx, *instrument, view);
    f.clock.callAfter(4000, nullptr, [&] { run.RequestStop(); });
    run.RunMeasurement();
    QCOMPARE(f.ctx.CurrentMeasurement.PointValue[f.ctx.model.PositionSlot[1]], 1100 / (3950 / 200.0));
  }
};

QTEST_GUILESS_MAIN(TestCalibrationSim)
#include "test_calibration_sim.moc"
