#pragma once
// The digital calibration: the operator presses the wet probe to the metal
// hand grip, the run waits for contact, confirms it for 1.8 s and samples the
// probe for 1.6 s. Newer instruments keep their own reference, and the run
// steers the instrument's gain byte until the readings meet it; on older ones
// the mean reading becomes the standard reference of the settings file.
//
// It runs inside the caller's handler; every wait goes through the clock, so
// the stop button and instrument events are served while it runs.
#include "calib/CalibrationView.h"

#include <QString>
#include <array>

class Context;

class CalibrationRun {
public:
  enum class Result { None, Pass, Failure };
  enum class Phase { Idle, WaitingForContact, Confirming, Measuring, WaitingForRemoval };

  static constexpr int kContactLevel = 1000; // a reading above it is contact
  static constexpr int kErrorLevel = 1500;   // a sample at or below it is an error
  static constexpr int kConfirmStepMs = 600; // one progress light goes out per step
  static constexpr int kConfirmMs = 1800;
  static constexpr int kSamplingMs = 1600;
  static constexpr int kRemovalMs = 5000;
  static constexpr int kStartGain = 20;
  static constexpr int kTolerance = 30;        // counts, newer hardware
  static constexpr int kOlderMinimum = 2800;   // lowest acceptable reference, older hardware
  static constexpr int kTickIntervalMs = 300;  // between the reading ticks of sound setting 1
  static constexpr std::array<int, 4> kDefaultBytes{30, 29, 30, 29}; // 0D..10 when unreadable

  CalibrationRun(Context &ctx, CalibrationView &view);

  // Showing the window: the hardware's panel, references, the calibration
  // bytes under "Previous", the date and "off".
  void FormShow();
  // "开始校准": one run, until a result has been shown and the probe removed,
  // or until a stop while waiting, confirming or waiting for the removal.
  void RunCalibration();
  void RequestStop() { m_stopRequested = true; }
  // The sound menu: 1 standard, 2 single tone, 0 silent.
  void SetCalibrationSound(int setting);

  bool isRunning() const { return m_running; }
  bool StopRequested() const { return m_stopRequested; }
  Phase phase() const { return m_phase; }
  bool NewerHardware() const { return m_newer; }
  int CalibrationReference() const { return m_reference; }
  int HighReference() const { return m_highReference; }
  int Gain() const { return m_gain; }
  int LastGainSent() const { return m_lastGainSent; } // -1: none this run
  const std::array<int, 4> &CalibrationBytes() const { return m_bytes; }
  const std::array<int, 4> &CurrentBytes() const { return m_currentBytes; }
  int SampleCount() const { return m_sampleCount; }
  qint64 SampleSum() const { return m_sampleSum; }
  int ElapsedMs() const { return m_elapsedMs; }
  int LastSample() const { return m_lastSample; }
  int Attempts() const { return m_attempts; } // attempts of the last run
  int Errors() const { return m_errors; }     // of them, ended in the error sequence
  Result LastResult() const { return m_result; }

  static QString WaitingText();
  static QString BusyText();
  static QString ErrorText();
  static QString ErrorMessage();
  static QString PassText();
  static QString FailureText();

private:
  enum class AttemptEnd { Restart, Completed, Stopped };
  AttemptEnd attempt();
  bool waitForContact();
  bool confirmContact(); // false: contact lost
  bool measure();        // false: error sequence, the attempt starts again
  void showResult();
  bool waitForRemoval(); // false: stopped
  void errorSequence();
  int readProbe();
  int readAverage3();
  void send(const char *command);
  void sound(int n);
  void tick(); // sound 7, remembering when
  std::array<int, 4> readBytes();
  QString microamps(double raw) const;

  Context &m_ctx;
  CalibrationView &m_view;

  bool m_shown = false;
  bool m_running = false;
  bool m_stopRequested = false;
  Phase m_phase = Phase::Idle;
  bool m_newer = false;
  int m_reference = 4000;
  int m_highReference = 4000;
  int m_gain = kStartGain;
  bool m_sendGain = false;
  int m_lastGainSent = -1;
  std::array<int, 4> m_bytes = kDefaultBytes;
  std::array<int, 4> m_currentBytes = kDefaultBytes;
  int m_sampleCount = 0;
  qint64 m_sampleSum = 0;
  int m_elapsedMs = 0;
  int m_lastSample = 0;
  int m_attempts = 0, m_errors = 0;
  Result m_result = Result::None;
  bool m_withinTolerance = false;
  quint32 m_lastTick = 0;
  QPoint m_pen;
};
