/*
 * Drives one digital calibration against the instrument link, reporting every step through a
 * CalibrationView. RunCalibration repeats attempt() until one completes or is stopped. Each
 * attempt waits for probe contact, confirms it over three 600 ms steps, samples for about 1.6 s
 * and then shows the result and waits for the probe to be removed. On newer hardware measure()
 * steers a gain byte toward the instrument's reference and can restore registers 0D to 10 on
 * error. On older hardware the mean of the samples becomes the stored reference. Every loop lets
 * the clock process pending events, so RequestStop and the view's buttons take effect mid-run, and
 * m_running guards against a nested start.
 */
#include "calib/CalibrationRun.h"

#include "base/Clock.h"
#include "base/Context.h"
#include "base/Format.h"
#include "calib/CalibrationChart.h"
#include "link/Link.h"
#include "link/Protocol.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>

CalibrationRun::CalibrationRun(Context &ctx, CalibrationView &view) : m_ctx(ctx), m_view(view) {}

QString CalibrationRun::WaitingText() {
  return QStringLiteral("请将探测棒的棉花端接触金属握把后，系统即开始自动校准");
}
QString CalibrationRun::BusyText() {
  return QStringLiteral("系统正在执行校准中，请勿将探测棒分开！");
}
QString CalibrationRun::ErrorText() {
  return QStringLiteral("校准错误！");
}
QString CalibrationRun::ErrorMessage() {
  return QStringLiteral("自动校准系统发现错误的校准方式！\r\n请重新校准一次");
}
QString CalibrationRun::PassText() {
  return QStringLiteral("您已正确完成系统的自动校准，现在可以将探测棒移开");
}
QString CalibrationRun::FailureText() {
  return QStringLiteral("检测棒的导电度过低，您需要重新校准！校准前请检查：1. 检测棒的导电棉湿润度、2. "
                        "食盐水浓度、3. 导电棉安装方式。");
}

void CalibrationRun::SetCalibrationSound(int setting) {
  // An out-of-range setting falls back to 1, the standard sound, so later code can index the three
  // sound texts by it.
  m_ctx.settings.CalibrationSound = setting >= 0 && setting <= 2 ? setting : 1;
}

// --- instrument -----------------------------------------------------------------

void CalibrationRun::send(const char *command) {
  m_ctx.link().SendCommand(QString::fromLatin1(command));
}

int CalibrationRun::readProbe() {
  Link &link = m_ctx.link();
  if (!link.isConnected()) {
    // Without an instrument every reading returns at once as 0; the run keeps
    // waiting for contact until it is stopped, without spinning.
    m_ctx.clock().sleep(50);
    return 0;
  }
  return link.ReadProbe();
}

// Integer division truncates, e.g. readings 3000, 3001 and 3001 give 3000. With sound setting 1 a
// tick plays here at most once per 300 ms of sampling.
int CalibrationRun::readAverage3() {
  const int a = readProbe();
  const int b = readProbe();
  const int c = readProbe();
  if (m_ctx.settings.CalibrationSound == 1 && m_ctx.clock().elapsedSince(m_lastTick) >= kTickIntervalMs)
    tick();
  return (a + b + c) / 3;
}

// Setting 0 silences these sounds. tick() plays sound 7 without this check, so its callers test
// for setting 1 themselves.
void CalibrationRun::sound(int n) {
  const int setting = m_ctx.settings.CalibrationSound;
  if (setting == 1 || setting == 2)
    m_ctx.sound(n);
}

void CalibrationRun::tick() {
  m_ctx.sound(7);
  m_lastTick = m_ctx.clock().tick();
}

// Registers 0x0D to 0x10 in order; each unreadable one takes its entry from kDefaultBytes.
std::array<int, 4> CalibrationRun::readBytes() {
  std::array<int, 4> b{};
  for (int i = 0; i < 4; ++i)
    b[i] = m_ctx.link().ReadRegisterValue(0x0D + i, kDefaultBytes[i]);
  return b;
}

// Scales a raw reading so that one equal to the reference shows as 200 uA, e.g. reference 4000 and
// raw 3000 give "150 uA". The max keeps a zero or negative reference from dividing by zero.
QString CalibrationRun::microamps(double raw) const {
  return FormatNumber("%3.0f", raw / std::max(1, m_reference) * 200) + QStringLiteral(" uA");
}

// --- showing the window -----------------------------------------------------------

void CalibrationRun::FormShow() {
  // Set first so that RunCalibration calls this only if the window has not done so yet.
  m_shown = true;
  const InstrumentInfo &info = m_ctx.link().info();
  const Settings &s = m_ctx.settings;
  m_newer = info.NewerHardware;
  m_view.ShowHardware(m_newer);
  if (m_newer) {
    m_reference = info.StandardReference;
    m_highReference = info.HighReference;
    m_bytes = readBytes();
    m_view.ShowPrevious(QString::number(m_bytes[1]), QString::number(m_bytes[3]));
  } else {
    m_reference = s.StdReference0;
    m_highReference = s.HighReference0;
    m_view.ShowMeters(0);
  }
  m_view.ShowCalibrationDate(s.CalibrationDate);
  m_view.ShowReference(QString::number(m_reference));
  m_view.ShowLed(QStringLiteral("off"), CalibrationView::Light::Yellow);
}

// --- the run -------------------------------------------------------------------------

void CalibrationRun::RunCalibration() {
  // The clock serves events during a run, so a second start request could arrive while one is
  // running; it is ignored.
  if (m_running)
    return;
  if (!m_shown)
    FormShow();
  m_running = true;
  m_stopRequested = false;
  m_result = Result::None;
  m_attempts = m_errors = 0;
  m_lastGainSent = -1;
  m_view.RunStarted();
  if (m_newer) {
    m_bytes = readBytes();
    m_view.ShowPrevious(QString::number(m_bytes[1]), QString::number(m_bytes[3]));
    m_view.ShowCurrent(QString(), QString());
  }
  m_view.ShowCalibrationDate(m_ctx.settings.CalibrationDate);
  m_view.ShowReference(QString::number(m_reference));

  // Commands are sent in this order before the first attempt, and X0000 again after the last one,
  // whatever way the run ended.
  send("X0000");
  send("N0000");
  send("K0001");
  // A lost contact and an error both give Restart, so one run can take many attempts; Attempts()
  // and Errors() count them.
  AttemptEnd end;
  do
    end = attempt();
  while (end == AttemptEnd::Restart);

  send("X0000");
  // Only a stopped run clears its chart and shows "off"; a completed run leaves its trace and its
  // pass or failure text on display.
  if (end == AttemptEnd::Stopped) {
    m_view.DrawChartGrid();
    m_view.ShowLed(QStringLiteral("off"), CalibrationView::Light::Yellow);
  }
  m_view.SetStatusLight(CalibrationView::Light::Off, false);
  m_view.SetProgressLights(0, false);
  m_view.ShowStatus(QString());
  m_view.ShowRemainingTime(QString());
  m_view.ShowProgress(0);
  m_phase = Phase::Idle;
  m_running = false;
  m_view.RunEnded();
}

CalibrationRun::AttemptEnd CalibrationRun::attempt() {
  ++m_attempts;
  send("L0000");
  m_view.DrawChartGrid();
  // A stop that arrived between attempts is discarded here, so it does not end the new attempt.
  m_stopRequested = false;
  m_withinTolerance = true;
  send("C0000");
  send("F007F");
  m_view.SetStatusLight(CalibrationView::Light::Green, true);
  m_view.ShowProgress(0);
  m_view.SetProgressLights(4, true);
  m_view.ShowStatus(WaitingText());

  waitForContact();

  m_view.SetStatusLight(CalibrationView::Light::Green, false);
  m_view.SetProgressLights(4, false);
  m_view.ShowStatus(BusyText());
  // When waitForContact returned because of a stop, confirmContact is skipped and the check below
  // ends the attempt as Stopped.
  if (!m_stopRequested && !confirmContact())
    return AttemptEnd::Restart; // contact lost: silently from the start
  m_view.SetProgressLights(0, false);
  if (m_stopRequested)
    return AttemptEnd::Stopped;

  if (!measure())
    return AttemptEnd::Restart;
  showResult();
  return waitForRemoval() ? AttemptEnd::Completed : AttemptEnd::Stopped;
}

bool CalibrationRun::waitForContact() {
  m_phase = Phase::WaitingForContact;
  Clock &clock = m_ctx.clock();
  // Older hardware: the meters sweep between 3000 and 0 meanwhile.
  int meter = 3000, meterStep = -200;
  quint32 meterAt = clock.tick();
  for (;;) {
    clock.processPending();
    if (m_stopRequested)
      return false;
    if (!m_newer && clock.elapsedSince(meterAt) >= 50) {
      meterAt = clock.tick();
      meter += meterStep;
      if (meter <= 0 || meter >= 3000)
        meterStep = -meterStep;
      m_view.ShowMeters(meter);
    }
    const int r = readProbe();
    m_view.ShowLed(microamps(r), CalibrationView::Light::Green);
    if (r > kContactLevel)
      return true;
  }
}

bool CalibrationRun::confirmContact() {
  m_phase = Phase::Confirming;
  Clock &clock = m_ctx.clock();
  if (!m_newer)
    m_view.ShowMeters(2800);
  send("F007F");
  send("C007F");
  m_view.SetProgressLights(3, false);
  sound(7);
  m_lastTick = clock.tick();
  const quint32 t0 = clock.tick();
  int steps = 0;
  // Each pass averages two readings; a mean of 1000 or less at any point means the probe left the
  // grip. The lights drop from 3 to 2, 1 and 0 at 600, 1200 and 1800 ms. Ticks play at 0, 600 and
  // 1200 ms, and contact is confirmed at 1800 ms.
  for (;;) {
    clock.processPending();
    if (m_stopRequested)
      return true; // the caller ends the run
    const int a = readProbe();
    const int b = readProbe();
    const double mean = (a + b) / 2.0;
    m_view.ShowLed(microamps(mean), CalibrationView::Light::Green);
    if (mean <= kContactLevel)
      return false;
    const quint32 elapsed = clock.elapsedSince(t0);
    // A while rather than an if, so a slow pass still counts every step boundary it crossed, e.g.
    // elapsed 1300 ms moves steps from 0 to 2 at once.
    while (steps < 3 && elapsed >= quint32((steps + 1) * kConfirmStepMs)) {
      ++steps;
      m_view.SetProgressLights(3 - steps, false);
      if (steps <= 2) {
        sound(7);
        m_lastTick = clock.tick();
      }
    }
    if (steps >= 3)
      return true;
  }
}

bool CalibrationRun::measure() {
  m_phase = Phase::Measuring;
  Clock &clock = m_ctx.clock();
  const QSize chart = m_view.chartSize();
  if (m_ctx.settings.CalibrationSound == 1)
    tick();
  m_view.SetStatusLight(CalibrationView::Light::Red, false);
  send("F0000");
  send("C007F");
  // Resets the trace's starting pen to the left end of the centre line for the new attempt.
  m_pen = CalibrationPlotPoint(0, 0, chart);
  m_elapsedMs = 0;
  // Each measuring phase averages its own samples: an earlier attempt's (or
  // run's) readings must not enter the new reference.
  m_sampleSum = 0;
  m_sampleCount = 0;
  if (m_newer) {
    // Each measuring phase starts the gain at kStartGain and sends it before the first reading.
    m_gain = kStartGain;
    m_sendGain = true;
  }
  const quint32 t0 = clock.tick();
  bool first = true;
  // Runs while elapsed is at most 1600 ms, so the last sample is the first one taken after 1600
  // ms.
  do {
    if (m_newer && m_sendGain) {
      m_ctx.link().SendCommand(QStringLiteral("G00") + LinkProtocol::ByteHex(m_gain));
      m_lastGainSent = m_gain;
      m_sendGain = false;
    }
    const int n = readAverage3();
    m_elapsedMs = int(clock.elapsedSince(t0));
    // The first sample may be low without error; any later average of 1500 or less triggers the
    // error sequence, and the attempt starts again.
    if (!first && n <= kErrorLevel) {
      errorSequence();
      return false;
    }
    first = false;
    m_lastSample = n;
    m_view.ShowReference(QStringLiteral("%1:%2").arg(m_reference).arg(n));

    double deviation;
    if (m_newer) {
      // On newer hardware the deviation is measured against the fixed reference, e.g. reference
      // 4000 and n 4100 give +5 uA.
      deviation = double(n) / std::max(1, m_reference) * 200 - 200;
      m_view.ShowLed(microamps(n), CalibrationView::Light::Green);
    } else {
      m_sampleSum += n;
      ++m_sampleCount;
      const double mean = double(m_sampleSum) / m_sampleCount;
      // On older hardware the deviation is measured against the running mean, e.g. samples 3000
      // then 3300 give a mean of 3150 and a deviation of about +9.5 uA.
      deviation = n / mean * 200 - 200;
      m_view.ShowLed(FormatNumber("%3.0f", n / mean * 200) + QStringLiteral(" uA"),
                     CalibrationView::Light::Green);
      // The meters show elapsed time scaled so 1500 ms reaches 3000; CalibrationMeter clamps
      // anything beyond.
      m_view.ShowMeters(int(m_elapsedMs * 3000LL / kCalibrationChartSpanMs));
    }
    m_view.ShowProgress(std::min(100, int(m_elapsedMs * 100LL / kCalibrationChartSpanMs)));
    const QPoint p = CalibrationPlotPoint(m_elapsedMs, deviation, chart);
    m_view.TraceLine(m_pen, p);
    m_pen = p;

    if (m_newer) {
      const int d = m_reference - n; // > 0: the readings are too low
      // The gain moves by a sixth of the miss, rounded, e.g. reference 4000 and n 3940 give d =
      // 60, so the gain rises from 20 to 30. It is resent before the next reading only when the
      // miss exceeds 4 counts, and stays within 0 to 255.
      const int step = NearestInt(std::abs(d) / 6.0);
      m_sendGain = std::abs(d) > 4;
      m_gain = std::clamp(d > 0 ? m_gain + step : m_gain - step, 0, 255);
    }
  } while (m_elapsedMs <= kSamplingMs);
  return true;
}

void CalibrationRun::errorSequence() {
  ++m_errors;
  m_view.SetStatusLight(CalibrationView::Light::Yellow, false);
  sound(3);
  send("C00FF");
  send("F00FF");
  // Writes back the register values read when the run started or the window was shown, undoing on
  // the instrument whatever the gain steering changed.
  if (m_newer)
    for (int i = 0; i < 4; ++i)
      m_ctx.link().WriteRegister(0x0D + i, m_bytes[i]);
  m_view.ShowStatus(ErrorText());
  m_ctx.ShowMessageBox(5, ErrorMessage());
}

void CalibrationRun::showResult() {
  Settings &s = m_ctx.settings;
  sound(8);
  m_view.ShowProgress(100);
  // The date is stored in the current locale's short format.
  const QString today = QLocale().toString(m_ctx.clock().now().date(), QLocale::ShortFormat);
  if (m_newer) {
    // Newer hardware passes when the last sample is within 30 counts of the reference, e.g. 4025
    // against 4000 passes and 3960 fails.
    m_withinTolerance = std::abs(m_lastSample - m_reference) <= kTolerance;
  } else {
    // Older hardware passes when the rounded mean reaches 2800. A mean of 2790 fails, yet still
    // replaces the stored reference.
    const int r = NearestInt(double(m_sampleSum) / std::max(1, m_sampleCount));
    m_withinTolerance = r >= kOlderMinimum;
    m_view.ShowReference(QStringLiteral("%1:%2").arg(m_reference).arg(r));
    // Stored even when out of tolerance. Line 2 keeps its value: nothing here
    // measures the high potential.
    s.StdReference0 = r;
    m_ctx.NormalFullScale = r;
    m_reference = r;
  }
  m_result = m_withinTolerance ? Result::Pass : Result::Failure;
  const CalibrationView::Light colour = m_withinTolerance ? CalibrationView::Light::Green : CalibrationView::Light::Red;
  m_view.SetStatusLight(colour, false);
  m_view.ShowLed(m_withinTolerance ? QStringLiteral("pass") : QStringLiteral("failure"), colour);
  s.CalibrationDate = today;
  m_view.ShowCalibrationDate(today);
  if (m_newer) {
    m_currentBytes = readBytes();
    m_view.ShowCurrent(QString::number(m_currentBytes[1]), QString::number(m_currentBytes[3]));
    m_view.ShowReference(QStringLiteral("%1:%2").arg(m_reference).arg(m_lastSample));
  }
  // The date, and on older hardware the new reference, are saved whether the run passed or failed.
  m_ctx.WriteSettings();
  if (m_withinTolerance) {
    sound(1);
    m_view.ShowStatus(PassText());
    send("F00FF");
    send("C0000");
  } else {
    sound(3);
    m_view.ShowStatus(FailureText());
    send("C00FF");
    send("F0000");
  }
}

bool CalibrationRun::waitForRemoval() {
  m_phase = Phase::WaitingForRemoval;
  Clock &clock = m_ctx.clock();
  const quint32 t0 = clock.tick();
  for (;;) {
    clock.processPending();
    if (m_stopRequested)
      return false;
    const quint32 elapsed = clock.elapsedSince(t0);
    if (elapsed >= quint32(kRemovalMs))
      return true;
    // The countdown shows the remaining time in seconds, e.g. 1200 ms elapsed shows "3.8 Sec". The
    // wait ends at 5 s or as soon as a reading falls to 1000 or less; both count as completed.
    m_view.ShowRemainingTime(FormatNumber("%1.1f", (kRemovalMs - int(elapsed)) / 1000.0) + QStringLiteral(" Sec"));
    if (readProbe() <= kContactLevel)
      return true;
  }
}
