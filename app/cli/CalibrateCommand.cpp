// sova-cli calibrate: one calibration run against the instrument simulator in
// virtual time, printed as one JSON object.
//
//   calibrate --simulate [--older-hardware] [--seed N] [--gain-error PERCENT]
//             [--max-attempts N] [--trace]
//
// The simulator's demo operator presses the probe to the grip at every wait
// for contact; the instrument carries the given gain error (or one drawn from
// the seed, within +-10 %). The error message is answered at once; after
// --max-attempts attempts (default 3) without a result the run is stopped.
#include "base/Clock.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "calib/CalibrationRun.h"
#include "calib/CalibrationView.h"
#include "cli/Commands.h"
#include "link/DemoOperator.h"
#include "link/Link.h"
#include "link/SimulatedInstrument.h"
#include "shell/AppContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <random>

namespace {

const char kUsage[] =
    "usage: sova-cli calibrate --simulate [--older-hardware] [--seed N] [--gain-error PERCENT]\n"
    "                          [--max-attempts N] [--trace]\n";

// Without a contact for this long, an attempt is given up (an instrument
// whose error keeps the grip below the contact level).
constexpr int kContactTimeoutMs = 30000;

QJsonArray bytesJson(const std::array<int, 4> &b) {
  QJsonArray out;
  for (int v : b)
    out.append(v);
  return out;
}

// Every transaction as the simulator saw it: the command and its reply.
QJsonArray traceJson(const SimulatedInstrument &sim, qint64 startMs) {
  QJsonArray out;
  const auto &trace = sim.trace();
  for (qsizetype i = 0; i < trace.size(); ++i) {
    if (trace[i].kind != SimulatedInstrument::TraceEntry::Command)
      continue;
    QString reply;
    for (qsizetype j = i + 1; j < trace.size() && trace[j].kind != SimulatedInstrument::TraceEntry::Command; ++j)
      if (trace[j].kind == SimulatedInstrument::TraceEntry::Reply) {
        reply = trace[j].text;
        break;
      }
    out.append(QJsonObject{
        {"t", double(trace[i].ms - startMs)}, {"command", trace[i].text.left(5)}, {"reply", reply}});
  }
  return out;
}

} // namespace

int CalibrateCommand(const QStringList &args) {
  bool simulate = false, older = false, withTrace = false, haveSeed = false, haveError = false;
  quint32 seed = 0;
  double gainError = 0;
  int maxAttempts = 3;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    QString v;
    auto value = [&] {
      if (i + 1 >= args.size())
        return false;
      v = args.at(++i);
      return true;
    };
    bool ok = false;
    if (a == u"--simulate")
      simulate = true;
    else if (a == u"--older-hardware")
      older = true;
    else if (a == u"--trace")
      withTrace = true;
    else if (a == u"--seed") {
      if (!value() || (seed = v.toUInt(&ok), !ok))
        return CliUsageError(QStringLiteral("--seed needs a whole number from 0 to 4294967295"));
      haveSeed = true;
    } else if (a == u"--gain-error") {
      if (!value() || (gainError = v.toDouble(&ok), !ok) || !std::isfinite(gainError) || gainError < -90 ||
          gainError > 100)
        return CliUsageError(QStringLiteral("--gain-error needs a percentage from -90 to 100"));
      haveError = true;
    } else if (a == u"--max-attempts") {
      if (!value() || (maxAttempts = v.toInt(&ok), !ok) || maxAttempts < 1 || maxAttempts > 100)
        return CliUsageError(QStringLiteral("--max-attempts needs a whole number from 1 to 100"));
    } else if (a == u"--help" || a == u"-h") {
      CliPrint(QString::fromLatin1(kUsage));
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return CliUsageError(QStringLiteral("unknown option '%1'").arg(a));
    }
  }
  if (!simulate)
    return CliUsageError(QStringLiteral("calibrate runs only against the simulator: give --simulate"));

  if (!haveSeed)
    seed = QRandomGenerator::global()->generate();
  if (!haveError) {
    std::mt19937 r(seed ^ 0x5EED0CA1u);
    gainError = std::round(std::uniform_real_distribution<double>(-10, 10)(r) * 10) / 10;
  }

  // The settings file a calibration writes goes to a folder of its own.
  QTemporaryDir dataDir;
  if (!dataDir.isValid()) {
    std::fprintf(stderr, "sova-cli: no temporary folder for the settings file\n");
    return 1;
  }
  VirtualClock clock(0, QDateTime::currentDateTime());
  ScriptedPrompter prompter(true);
  RecordingLauncher launcher;
  AppContext ctx(&clock, &prompter, &launcher);
  ctx.dataFolder = dataDir.path() + u'/';
  ctx.SystemReady = true;

  SimulatedInstrument sim(clock, older ? SimulatedInstrument::Hardware::Older : SimulatedInstrument::Hardware::Newer);
  sim.setGainError(gainError);
  sim.setOperator(std::make_unique<DemoOperator>(seed));
  sim.plugInto(ctx);
  if (!ctx.link().isConnected()) {
    std::fprintf(stderr, "sova-cli: the simulated instrument did not connect\n");
    return 1;
  }

  CalibrationView view;
  CalibrationRun run(ctx, view);
  run.FormShow();

  // Each wait for contact is an attempt: the one after the last allowed is
  // stopped at once, and one without contact for too long is stopped too.
  int waits = 0;
  bool limitHit = false;
  QObject::connect(&sim, &SimulatedInstrument::phaseChanged, &sim, [&](SimPhase phase) {
    if (phase != SimPhase::CalibrationWaiting)
      return;
    const int wait = ++waits;
    if (wait > maxAttempts) {
      limitHit = true;
      clock.callAfter(0, &sim, [&] { run.RequestStop(); });
      return;
    }
    clock.callAfter(kContactTimeoutMs, &sim, [&, wait] {
      if (waits == wait && run.phase() == CalibrationRun::Phase::WaitingForContact)
        run.RequestStop();
    });
  });

  sim.clearTrace();
  const qint64 startMs = clock.virtualMs();
  run.RunCalibration();

  QString result = QStringLiteral("error");
  if (run.LastResult() == CalibrationRun::Result::Pass)
    result = QStringLiteral("pass");
  else if (run.LastResult() == CalibrationRun::Result::Failure)
    result = QStringLiteral("failure");
  const bool newer = run.NewerHardware();
  QJsonObject out{{"Result", result},
                  {"Reference", run.CalibrationReference()},
                  {"Gain", newer && run.LastGainSent() >= 0 ? QJsonValue(run.LastGainSent()) : QJsonValue()},
                  {"Attempts", run.Attempts() - (limitHit ? 1 : 0)},
                  {"GainError", gainError}};
  if (newer) {
    std::array<int, 4> after{};
    for (int i = 0; i < 4; ++i)
      after[i] = sim.reg(0x0D + i);
    out.insert(QStringLiteral("CalibrationBytes"),
               QJsonObject{{"Before", bytesJson(run.CalibrationBytes())}, {"After", bytesJson(after)}});
  } else {
    out.insert(QStringLiteral("CalibrationBytes"), QJsonValue());
  }
  if (withTrace)
    out.insert(QStringLiteral("Trace"), traceJson(sim, startMs));
  CliPrint(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)) + u'\n');
  return 0;
}
