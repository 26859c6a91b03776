#pragma once
// TSoDgcF: the digital calibration window. Shows the calibration run: the
// chart of the readings' deviation from 200 uA, the LED display, the status
// and progress lights, the remaining time, the calibration bytes before and
// after (newer hardware) or two meters (older hardware), and the sound menu.
#include "calib/CalibrationView.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

class CalibrationRun;
class Context;
class QLabel;
class QProgressBar;
class QToolButton;
class RunLamp;

// The chart's paint box: grid and trace are drawn into an image that painting
// copies to the screen, so the trace survives repaints.
class CalibrationChartBox : public QWidget {
  Q_OBJECT
public:
  explicit CalibrationChartBox(QSize size, QWidget *parent = nullptr);
  void drawGrid();
  void drawTrace(const QPoint &from, const QPoint &to);
  const QImage &image() const { return m_image; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QImage m_image;
};

// A dial from 0 to 3000 with a needle (older hardware).
class CalibrationMeter : public QWidget {
  Q_OBJECT
public:
  explicit CalibrationMeter(const QString &caption, QWidget *parent = nullptr);
  void setValue(int value);
  int value() const { return m_value; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QString m_caption;
  int m_value = 0;
};

class TSoDgcF : public QDialog, private CalibrationView {
  Q_OBJECT
public:
  enum Button { StartButton = 1, StopButton, SoundButton, ExitButton };

  explicit TSoDgcF(Context &ctx, QWidget *parent = nullptr);
  ~TSoDgcF() override;

  QToolButton *toolButton(int k) const { return m_buttons.at(k); }
  CalibrationRun &run() const { return *m_run; }
  const QImage &chartImage() const;

  // Button handlers (public so tests and the tool bar share them).
  void StartCalibration();
  void StopCalibration();
  void SetCalibrationSound(int setting);

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void reject() override;

private:
  // CalibrationView
  QSize chartSize() const override;
  void ShowHardware(bool newer) override;
  void ShowCalibrationDate(const QString &text) override;
  void ShowReference(const QString &text) override;
  void ShowLed(const QString &text, Light colour) override;
  void ShowStatus(const QString &text) override;
  void ShowRemainingTime(const QString &text) override;
  void ShowProgress(int percent) override;
  void SetStatusLight(Light light, bool blinking) override;
  void SetProgressLights(int lit, bool blinking) override;
  void ShowPrevious(const QString &crg, const QString &mrg) override;
  void ShowCurrent(const QString &crg, const QString &mrg) override;
  void ShowMeters(int value) override;
  void DrawChartGrid() override;
  void TraceLine(const QPoint &from, const QPoint &to) override;
  void RunStarted() override;
  void RunEnded() override;

  void buildUi();
  void blink(quint64 generation);
  void applyLights();
  void showLights();

  Context &m_ctx;
  std::unique_ptr<CalibrationRun> m_run;
  std::array<QToolButton *, 5> m_buttons{};
  QLabel *m_date = nullptr, *m_reference = nullptr, *m_led = nullptr, *m_remaining = nullptr,
         *m_status = nullptr;
  QLabel *m_previousCrg = nullptr, *m_previousMrg = nullptr, *m_currentCrg = nullptr, *m_currentMrg = nullptr;
  QWidget *m_registerPanel = nullptr, *m_meterPanel = nullptr;
  std::array<CalibrationMeter *, 2> m_meters{};
  CalibrationChartBox *m_chart = nullptr;
  QProgressBar *m_progress = nullptr;
  RunLamp *m_statusLight = nullptr;
  std::array<RunLamp *, 4> m_progressLights{};

  Light m_light = Light::Off;
  bool m_lightBlinks = false;
  int m_lit = 0;
  bool m_litBlinks = false;
  bool m_blinking = false;
  bool m_blinkOn = true;
  quint64 m_blinkGeneration = 0;
  bool m_closeAfterRun = false;
};
