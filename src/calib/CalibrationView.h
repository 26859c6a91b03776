#pragma once
// What a calibration run shows while it runs. The calibration window
// implements it; headless runs (tests, sova-cli) use the empty defaults.
#include <QPoint>
#include <QSize>
#include <QString>

class CalibrationView {
public:
  enum class Light { Off, Green, Red, Yellow };
  virtual ~CalibrationView() = default;

  virtual QSize chartSize() const { return QSize(560, 255); }

  // Newer hardware shows the "Previous"/"Current" panel, older the two meters.
  virtual void ShowHardware(bool /*newer*/) {}
  virtual void ShowCalibrationDate(const QString & /*text*/) {}
  virtual void ShowReference(const QString & /*text*/) {} // after "SDV-L:"
  virtual void ShowLed(const QString & /*text*/, Light /*colour*/) {}
  virtual void ShowStatus(const QString & /*text*/) {}
  virtual void ShowRemainingTime(const QString & /*text*/) {}
  virtual void ShowProgress(int /*percent*/) {}
  virtual void SetStatusLight(Light, bool /*blinking*/) {}
  // The four progress lights: the last `lit` of them are on (4 all, 0 none).
  virtual void SetProgressLights(int /*lit*/, bool /*blinking*/) {}
  // Registers 0E and 10 under "Previous" and "Current"; an empty text clears.
  virtual void ShowPrevious(const QString & /*crg*/, const QString & /*mrg*/) {}
  virtual void ShowCurrent(const QString & /*crg*/, const QString & /*mrg*/) {}
  virtual void ShowMeters(int /*value*/) {} // older hardware, 0..3000
  virtual void DrawChartGrid() {}          // the empty chart; the trace so far is lost
  virtual void TraceLine(const QPoint & /*from*/, const QPoint & /*to*/) {}
  // "开始校准" and "离  开" off, "停止校准" on; and back.
  virtual void RunStarted() {}
  virtual void RunEnded() {}
};
