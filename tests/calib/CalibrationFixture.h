/*
 * Builds a calibration test bed that drives a real calibration run against the instrument
 * simulator on a virtual clock. The fixture owns a temporary data folder, the clock, a scripted
 * prompter, a recording launcher and the app context built on them. It also owns the simulator and
 * a recording view. Construction points the context at the folder, sets the simulator references
 * to 3950 and 4010, plugs the simulator in and shows the form. Helpers queue probe presses,
 * schedule a stop, and filter the simulator's command log for the checks.
 */
#pragma once
// A calibration run on the link against the instrument simulator, in virtual
// time, with a view that records what the window would show.
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "calib/CalibrationRun.h"
#include "calib/CalibrationView.h"
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "shell/AppContext.h"

#include <QStringList>
#include <QTemporaryDir>

// Text calls are appended to lists, so tests can check their order and last value. Numbers and
// lights keep only the latest value, and grids and trace lines are only counted. `meters` starts
// at -1 so a test can tell it was never shown.
struct RecordingCalibrationView : CalibrationView {
  QStringList leds, statuses, references, remaining;
  QList<Light> ledColours;
  Light light = Light::Off;
  bool lightBlinking = false;
  int lit = 0, progress = 0, gridsDrawn = 0, traceLines = 0, meters = -1;
  QString previous, current, date;
  bool newer = false, running = false;
  void ShowHardware(bool n) override { newer = n; }
  void ShowCalibrationDate(const QString &t) override { date = t; }
  void ShowReference(const QString &t) override { references << t; }
  void ShowLed(const QString &t, Light c) override {
    leds << t;
    ledColours << c;
  }
  void ShowStatus(const QString &t) override { statuses << t; }
  void ShowRemainingTime(const QString &t) override { remaining << t; }
  void ShowProgress(int p) override { progress = p; }
  void SetStatusLight(Light l, bool blinking) override {
    light = l;
    lightBlinking = blinking;
  }
  void SetProgressLights(int n, bool) override { lit = n; }
  // Both values are joined with a slash, for example "51/53".
  void ShowPrevious(const QString &a, const QString &b) override { previous = a + u'/' + b; }
  void ShowCurrent(const QString &a, const QString &b) override { current = a + u'/' + b; }
  void ShowMeters(int v) override { meters = v; }
  void DrawChartGrid() override { ++gridsDrawn; }
  void TraceLine(const QPoint &, const QPoint &) override { ++traceLines; }
  void RunStarted() override { running = true; }
  void RunEnded() override { running = false; }
};

struct CalibrationFixture {
  QTemporaryDir dir;
  VirtualClock clock;
  ScriptedPrompter prompter{true};
  RecordingLauncher launcher;
  // Members are constructed in declaration order. `ctx` takes the addresses of the three members
  // above, and `run` takes `ctx` and `view`, so each must stay declared after what it uses.
  AppContext ctx{&clock, &prompter, &launcher};
  SimulatedInstrument sim;
  RecordingCalibrationView view;
  CalibrationRun run{ctx, view};

  explicit CalibrationFixture(SimulatedInstrument::Hardware hw = SimulatedInstrument::Hardware::Newer,
                              int sound = 0)
      : sim(clock, hw) {
    ctx.dataFolder = dir.path() + u'/';
    ctx.SystemReady = true;
    ctx.settings.CalibrationSound = sound;
    sim.setReferences(3950, 4010);
    // The simulator is plugged in before `FormShow`, so the form reads the simulator's registers
    // and references at once.
    sim.plugInto(ctx);
    run.FormShow();
  }
  // One press of the grip per waiting phase, held until the result, lifted 300 ms later.
  void presses(std::initializer_list<int> levels) {
    QList<ProbeContact> list;
    for (int level : levels)
      list.append(ProbeContact{.level = level, .delayMs = 500, .holdMs = -1, .liftDelayMs = 300});
    sim.queueContacts(list);
  }
  // The run is stopped ms after its n-th wait for contact began.
  void stopAtWait(int n, int ms = 1000) {
    // `waits` lives in the lambda's own mutable copy. On the n-th waiting phase, one stop is
    // scheduled ms later in virtual time. The connection stays in place, so later waits go on
    // counting without scheduling more stops.
    QObject::connect(&sim, &SimulatedInstrument::phaseChanged, &sim, [this, n, ms, waits = 0](SimPhase p) mutable {
      if (p == SimPhase::CalibrationWaiting && ++waits == n)
        clock.callAfter(ms, &sim, [this] { run.RequestStop(); });
    });
  }
  // Commands without the probe readings and the sound signals.
  QStringList phaseCommands() const {
    QStringList out;
    for (const QString &c : sim.commands())
      if (c != u"D0000" && !c.startsWith(u'S'))
        out << c;
    return out;
  }
  // Only the gain commands, in the order they were sent.
  QStringList gainCommands() const {
    QStringList out;
    for (const QString &c : sim.commands())
      if (c.startsWith(u'G'))
        out << c;
    return out;
  }
};
