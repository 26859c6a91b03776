/*
 * Implements CalibrationView as the calibration dialog and owns the CalibrationRun that reports to
 * it. The toolbar's start button runs the whole calibration inside its click handler; the stop
 * button only asks the run to stop. The chart draws into an image, so the trace persists across
 * repaints. Newer or older hardware selects either the register panel or the two meters, which
 * share one place. The status and progress lights share one blink rhythm driven by the clock's
 * delayed calls, and a close during a run is deferred until the run has ended.
 */
#include "calib/ui/TSoDgcF.h"

#include "base/Clock.h"
#include "base/Context.h"
#include "base/ui/Icons.h"
#include "calib/CalibrationChart.h"
#include "calib/CalibrationRun.h"
#include "measure/ui/TSodec.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
struct ButtonSpec {
  const char *caption, *hint;
};
// Entry 0 is left empty, so buildUi's loop over 1 to 4 can use the button's index directly.
const ButtonSpec kButtons[5] = {
    {"", ""},
    {"开始校准", "开始仪器校准功能"},
    {"停止校准", "停止仪器校准功能"},
    {"音  效", "校准音效设定"},
    {"离  开", "离开仪器校准功能"},
};
// Indexed by the sound setting 0, 1 and 2; the leading spaces are trimmed for the tooltip.
const char *const kSoundTexts[3] = {"  静音", "标准音", "  单音"}; // by setting

// The same 560x255 that CalibrationView reports by default, so the window and headless runs plot
// on the same scale.
const QSize kChartSize(560, 255);

QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &geometry, const char *name = nullptr) {
  auto *l = new QLabel(text, parent);
  l->setGeometry(geometry);
  if (name)
    l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The font size changes with the text: ShowLed uses 24 px for texts over 6 characters and 30 px
// otherwise.
QString ledStyle(const QColor &colour, int pixelSize) {
  return QStringLiteral("QLabel { background: #050a05; color: %1; border: 2px inset #556; "
                        "font-family: 'DejaVu Sans Mono', monospace; font-weight: bold; "
                        "font-size: %2px; padding-right: 8px; }")
      .arg(colour.name())
      .arg(pixelSize);
}

// The dim shade is a blinking light's dark phase; Off is always grey.
QColor lightColour(CalibrationView::Light l, bool dim = false) {
  switch (l) {
  case CalibrationView::Light::Green: return dim ? QColor(20, 70, 20) : QColor(40, 255, 60);
  case CalibrationView::Light::Red: return dim ? QColor(80, 20, 20) : QColor(235, 30, 30);
  case CalibrationView::Light::Yellow: return dim ? QColor(90, 80, 10) : QColor(255, 214, 0);
  case CalibrationView::Light::Off: break;
  }
  return QColor(60, 60, 60);
}
} // namespace

// ---------------------------------------------------------------------------

CalibrationChartBox::CalibrationChartBox(QSize size, QWidget *parent)
    : QWidget(parent), m_image(size, QImage::Format_RGB32) {
  setFixedSize(size);
  drawGrid();
}

// Repainting the frame over the whole image erases the trace drawn so far.
void CalibrationChartBox::drawGrid() {
  QPainter p(&m_image);
  PaintBalanceChartFrame(p, m_image.width(), m_image.height(),
                         MakeCalibrationChartFrame(m_image.width(), m_image.height()));
  update();
}

// Lines go into the image rather than onto the widget, so they survive until the next drawGrid.
void CalibrationChartBox::drawTrace(const QPoint &from, const QPoint &to) {
  QPainter p(&m_image);
  p.setPen(BalanceTracePen());
  p.drawLine(from, to);
  update();
}

void CalibrationChartBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.drawImage(0, 0, m_image);
}

CalibrationMeter::CalibrationMeter(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption) {
  setFixedSize(98, 96);
}

// Values are clamped to the 0 to 3000 scale, and an unchanged value does not trigger a repaint.
void CalibrationMeter::setValue(int value) {
  value = qBound(0, value, 3000);
  if (value == m_value)
    return;
  m_value = value;
  update();
}

void CalibrationMeter::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 100), 1.5));
  p.setBrush(QColor(250, 248, 236));
  p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 6, 6);
  // The scale: 100 degrees of arc around a pivot near the bottom edge.
  const QPointF pivot(width() / 2.0, height() - 12.0);
  const double radius = std::min(width() / 2.0 - 5, height() - 30.0);
  auto at = [&](double share, double r) {
    // Share 0 points to 140 degrees (upper left) and share 1 to 40 degrees (upper right); on this
    // 98x96 widget the radius comes to 44.
    const double a = qDegreesToRadians(140.0 - 100.0 * share);
    return QPointF(pivot.x() + r * std::cos(a), pivot.y() - r * std::sin(a));
  };
  QFont f = p.font();
  f.setPixelSize(8);
  p.setFont(f);
  // Thirty-one ticks, one per 100; 0, 1000, 2000 and 3000 are long and numbered. From 2800 up they
  // are red, the same value as CalibrationRun::kOlderMinimum.
  for (int i = 0; i <= 30; ++i) {
    const double share = i / 30.0;
    const bool major = i % 10 == 0;
    p.setPen(QPen(i >= 28 ? QColor(200, 30, 30) : QColor(40, 40, 40), major ? 1.4 : 0.7));
    p.drawLine(at(share, radius), at(share, radius - (major ? 7 : 4)));
    if (major) {
      const QPointF t = at(share, radius + 8);
      p.drawText(QRectF(t.x() - 14, t.y() - 6, 28, 10), Qt::AlignCenter, QString::number(i * 100));
    }
  }
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(60, 60, 90));
  p.drawText(QRectF(0, pivot.y() - radius * 0.62, width(), 12), Qt::AlignCenter, m_caption);
  p.setPen(QPen(QColor(200, 20, 20), 1.8));
  p.drawLine(pivot, at(m_value / 3000.0, radius - 3));
  p.setBrush(QColor(40, 40, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(pivot, 3.5, 3.5);
}

// ---------------------------------------------------------------------------

TSoDgcF::TSoDgcF(Context &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("SoDgcF"));
  setWindowTitle(QStringLiteral("DCS 数位校准"));
  setWindowFlag(Qt::Tool);
  setFixedSize(800, 560);
  // The run keeps a reference to this window as its view, so the run's lifetime is bounded by the
  // window's.
  m_run = std::make_unique<CalibrationRun>(ctx, static_cast<CalibrationView &>(*this));
  buildUi();
  // Called after buildUi because it sets the sound button's icon and tooltip.
  SetCalibrationSound(m_ctx.settings.CalibrationSound);
}

TSoDgcF::~TSoDgcF() = default;

const QImage &TSoDgcF::chartImage() const {
  return m_chart->image();
}

void TSoDgcF::buildUi() {
  auto *bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setGeometry(0, 0, 800, 86);
  for (int k = 1; k <= 4; ++k) {
    auto *b = NewToolButton(bar, QStringLiteral("ToolButton%1").arg(k), QString::fromUtf8(kButtons[k].caption),
                            QString::fromUtf8(kButtons[k].hint), QIcon(), QSize(55, 52));
    // The exit button sits 24 pixels further right than the spacing alone would place it.
    b->setGeometry(6 + (k - 1) * 82 + (k == ExitButton ? 24 : 0), 2, 80, 82);
    m_buttons[k] = b;
  }
  m_buttons[StartButton]->setIcon(ToolIcon(ToolGlyph::Calibrate));
  m_buttons[StopButton]->setIcon(ToolIcon(ToolGlyph::Stop));
  m_buttons[ExitButton]->setIcon(ToolIcon(ToolGlyph::Exit));
  m_buttons[SoundButton]->setPopupMode(QToolButton::InstantPopup);
  auto *soundMenu = new QMenu(m_buttons[SoundButton]);
  soundMenu->setObjectName(QStringLiteral("SoundMenu"));
  // The menu lists standard, single tone, then silent; each entry passes its setting to
  // SetCalibrationSound.
  for (int setting : {1, 2, 0})
    soundMenu->addAction(SoundModeIcon(setting), QString::fromUtf8(kSoundTexts[setting]), this,
                         [this, setting] { SetCalibrationSound(setting); });
  m_buttons[SoundButton]->setMenu(soundMenu);
  connect(m_buttons[StartButton], &QToolButton::clicked, this, &TSoDgcF::StartCalibration);
  connect(m_buttons[StopButton], &QToolButton::clicked, this, &TSoDgcF::StopCalibration);
  connect(m_buttons[ExitButton], &QToolButton::clicked, this, &QDialog::close);

  // Heading: what is calibrated, the last date and the reference.
  auto *head = new QFrame(this);
  head->setObjectName(QStringLiteral("HeadPanel"));
  head->setFrameShape(QFrame::StyledPanel);
  head->setGeometry(6, 90, 788, 44);
  auto *caption = makeLabel(head, QStringLiteral("标准电位校准"), QRect(10, 6, 130, 32), "CaptionLabel");
  caption->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #103080;"));
  auto *mode = makeLabel(head, QString(), QRect(142, 9, 64, 26), "ModeLabel");
  mode->setPixmap(ModePicture(false, QSize(64, 26)));
  mode->setToolTip(QStringLiteral("NRM"));
  mode->setAccessibleName(QStringLiteral("NRM"));
  makeLabel(head, QStringLiteral("前次校准日期:"), QRect(236, 12, 96, 22));
  m_date = makeLabel(head, QString(), QRect(332, 10, 130, 26), "DateLabel");
  m_date->setStyleSheet(QStringLiteral("QLabel { background: #fbfbf4; border: 1px solid #bbb; padding-left: 4px; "
                                       "color: #0030a0; font-weight: bold; }"));
  makeLabel(head, QStringLiteral("SDV-L:"), QRect(492, 12, 50, 22));
  m_reference = makeLabel(head, QString(), QRect(542, 7, 150, 30), "ReferenceDisplay");
  m_reference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_reference->setStyleSheet(ledStyle(QColor(54, 255, 90), 18));

  // The chart with the progress bar under it.
  auto *chartGroup = new QGroupBox(QStringLiteral("校准曲线"), this);
  chartGroup->setObjectName(QStringLiteral("ChartGroup"));
  chartGroup->setGeometry(6, 138, 572, 310);
  m_chart = new CalibrationChartBox(kChartSize, chartGroup);
  m_chart->setObjectName(QStringLiteral("PaintBox1"));
  m_chart->move(6, 20);
  m_progress = new QProgressBar(chartGroup);
  m_progress->setObjectName(QStringLiteral("ProgressBar1"));
  m_progress->setGeometry(6, 282, 560, 18);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setFormat(QStringLiteral("%p%"));
  m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #778; background: #10141a; "
                                           "color: #e0e8ff; text-align: center; } "
                                           "QProgressBar::chunk { background: #3c9cff; }"));

  // The LED display, the lights and the remaining time.
  auto *live = new QFrame(this);
  live->setObjectName(QStringLiteral("LivePanel"));
  live->setFrameShape(QFrame::StyledPanel);
  live->setGeometry(584, 138, 210, 170);
  m_led = makeLabel(live, QStringLiteral("off"), QRect(8, 8, 194, 56), "LedDisplay");
  m_led->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_led->setStyleSheet(ledStyle(lightColour(Light::Yellow), 30));
  makeLabel(live, QStringLiteral("状态"), QRect(10, 76, 40, 22));
  m_statusLight = new RunLamp(live);
  m_statusLight->setObjectName(QStringLiteral("StatusLight"));
  m_statusLight->move(50, 78);
  makeLabel(live, QStringLiteral("进度"), QRect(10, 104, 40, 22));
  for (int i = 0; i < 4; ++i) {
    m_progressLights[i] = new RunLamp(live);
    m_progressLights[i]->setObjectName(QStringLiteral("ProgressLight%1").arg(i + 1));
    m_progressLights[i]->move(50 + i * 30, 106);
  }
  m_remaining = makeLabel(live, QString(), QRect(8, 134, 194, 28), "RemainingTime");
  m_remaining->setAlignment(Qt::AlignCenter);
  m_remaining->setStyleSheet(QStringLiteral("QLabel { background: #301000; color: #ffb030; font-weight: bold; "
                                            "font-size: 17px; border: 2px inset #556; }"));

  // Newer hardware: registers 0E and 10 before and after.
  m_registerPanel = new QGroupBox(QStringLiteral("校准参数"), this);
  m_registerPanel->setObjectName(QStringLiteral("RegisterPanel"));
  m_registerPanel->setGeometry(584, 312, 210, 136);
  makeLabel(m_registerPanel, QStringLiteral("Previous"), QRect(72, 24, 64, 20))->setAlignment(Qt::AlignCenter);
  makeLabel(m_registerPanel, QStringLiteral("Current"), QRect(138, 24, 64, 20))->setAlignment(Qt::AlignCenter);
  makeLabel(m_registerPanel, QStringLiteral("CRG-L:"), QRect(10, 52, 60, 26));
  makeLabel(m_registerPanel, QStringLiteral("MRG-L:"), QRect(10, 90, 60, 26));
  m_previousCrg = makeLabel(m_registerPanel, QString(), QRect(72, 50, 62, 30), "PreviousCrg");
  m_currentCrg = makeLabel(m_registerPanel, QString(), QRect(138, 50, 62, 30), "CurrentCrg");
  m_previousMrg = makeLabel(m_registerPanel, QString(), QRect(72, 88, 62, 30), "PreviousMrg");
  m_currentMrg = makeLabel(m_registerPanel, QString(), QRect(138, 88, 62, 30), "CurrentMrg");
  for (QLabel *l : {m_previousCrg, m_currentCrg, m_previousMrg, m_currentMrg}) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(ledStyle(QColor(54, 255, 90), 17));
  }

  // Older hardware: two meters in the panel's place.
  m_meterPanel = new QGroupBox(QStringLiteral("校准指示"), this);
  m_meterPanel->setObjectName(QStringLiteral("MeterGroup"));
  m_meterPanel->setGeometry(584, 312, 210, 136);
  for (int i = 0; i < 2; ++i) {
    m_meters[i] = new CalibrationMeter(i == 0 ? QStringLiteral("SDV") : QStringLiteral("Time"), m_meterPanel);
    m_meters[i]->setObjectName(QStringLiteral("Meter%1").arg(i + 1));
    m_meters[i]->move(5 + i * 102, 28);
  }
  // Hidden until FormShow reports older hardware through ShowHardware.
  m_meterPanel->hide();

  // The status text.
  m_status = makeLabel(this, QString(), QRect(6, 452, 788, 100), "StatusText");
  m_status->setWordWrap(true);
  m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_status->setStyleSheet(QStringLiteral("QLabel { background: #f4f7fc; border: 1px solid #aab; padding: 6px; "
                                         "color: #102060; font-size: 16px; font-weight: bold; }"));
}

// --- showing ----------------------------------------------------------------

void TSoDgcF::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // Spontaneous show events, such as restoring a minimised window, do not reload the window.
  if (e->spontaneous())
    return;
  m_buttons[StopButton]->setEnabled(false);
  // Reading the calibration bytes waits for the instrument: done once the
  // window's own event loop runs, so a close meanwhile ends it properly.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A run already in progress has loaded its own values, so FormShow is skipped.
        if (!m_run->isRunning())
          m_run->FormShow();
      },
      Qt::QueuedConnection);
}

QSize TSoDgcF::chartSize() const {
  return m_chart->size();
}

void TSoDgcF::ShowHardware(bool newer) {
  m_registerPanel->setVisible(newer);
  m_meterPanel->setVisible(!newer);
}

void TSoDgcF::ShowCalibrationDate(const QString &text) {
  m_date->setText(text);
}

void TSoDgcF::ShowReference(const QString &text) {
  m_reference->setText(text);
}

void TSoDgcF::ShowLed(const QString &text, Light colour) {
  m_led->setText(text.trimmed());
  // The length is measured before trimming, e.g. "200 uA" (6 characters) gets 30 px and "failure"
  // (7 characters) gets 24 px.
  m_led->setStyleSheet(ledStyle(lightColour(colour), text.size() > 6 ? 24 : 30));
}

void TSoDgcF::ShowStatus(const QString &text) {
  m_status->setText(text);
}

void TSoDgcF::ShowRemainingTime(const QString &text) {
  m_remaining->setText(text);
}

void TSoDgcF::ShowProgress(int percent) {
  m_progress->setValue(qBound(0, percent, 100));
}

void TSoDgcF::ShowPrevious(const QString &crg, const QString &mrg) {
  m_previousCrg->setText(crg);
  m_previousMrg->setText(mrg);
}

void TSoDgcF::ShowCurrent(const QString &crg, const QString &mrg) {
  m_currentCrg->setText(crg);
  m_currentMrg->setText(mrg);
}

void TSoDgcF::ShowMeters(int value) {
  for (CalibrationMeter *m : m_meters)
    if (m)
      m->setValue(value);
}

void TSoDgcF::DrawChartGrid() {
  m_chart->drawGrid();
}

void TSoDgcF::TraceLine(const QPoint &from, const QPoint &to) {
  m_chart->drawTrace(from, to);
}

// --- lights -------------------------------------------------------------------

void TSoDgcF::SetStatusLight(Light light, bool blinking) {
  m_light = light;
  m_lightBlinks = blinking;
  applyLights();
}

void TSoDgcF::SetProgressLights(int lit, bool blinking) {
  m_lit = qBound(0, lit, 4);
  m_litBlinks = blinking;
  applyLights();
}

void TSoDgcF::applyLights() {
  // One rhythm for every light that blinks; it runs while any does.
  const bool anyBlinks = (m_lightBlinks && m_light != Light::Off) || (m_litBlinks && m_lit > 0);
  if (anyBlinks != m_blinking) {
    m_blinking = anyBlinks;
    // Bumping the generation makes the pending callback of the old blink chain return without
    // effect, and each start begins in the bright phase.
    ++m_blinkGeneration;
    m_blinkOn = true;
    if (anyBlinks)
      blink(m_blinkGeneration);
  }
  showLights();
}

void TSoDgcF::showLights() {
  m_statusLight->setColour(lightColour(m_light, m_lightBlinks && !m_blinkOn));
  for (int i = 0; i < 4; ++i) {
    // The last lit lights are on, e.g. lit 3 turns on lights 1 to 3 and leaves light 0 off.
    const bool on = i >= 4 - m_lit;
    m_progressLights[i]->setColour(on ? lightColour(Light::Yellow, m_litBlinks && !m_blinkOn)
                                      : lightColour(Light::Off));
  }
}

// Toggles every 250 ms and schedules the next toggle; the chain stops at the first callback whose
// generation no longer matches.
void TSoDgcF::blink(quint64 generation) {
  m_ctx.clock().callAfter(250, this, [this, generation] {
    if (generation != m_blinkGeneration)
      return;
    m_blinkOn = !m_blinkOn;
    showLights();
    blink(generation);
  });
}

// --- the run ---------------------------------------------------------------------

void TSoDgcF::StartCalibration() {
  // Returns only when the whole run has ended; until then the clock serves this window's events
  // from inside it.
  m_run->RunCalibration();
}

void TSoDgcF::StopCalibration() {
  m_run->RequestStop();
}

void TSoDgcF::SetCalibrationSound(int setting) {
  m_run->SetCalibrationSound(setting);
  // The value is read back from the settings after the run has range-checked it, so it is always a
  // valid index into kSoundTexts.
  const int s = m_ctx.settings.CalibrationSound;
  m_buttons[SoundButton]->setIcon(SoundModeIcon(s));
  m_buttons[SoundButton]->setToolTip(QString::fromUtf8(kButtons[SoundButton].hint) + QStringLiteral(": ") +
                                     QString::fromUtf8(kSoundTexts[s]).trimmed());
}

void TSoDgcF::RunStarted() {
  m_buttons[StartButton]->setEnabled(false);
  m_buttons[ExitButton]->setEnabled(false);
  m_buttons[StopButton]->setEnabled(true);
}

void TSoDgcF::RunEnded() {
  m_buttons[StartButton]->setEnabled(true);
  m_buttons[ExitButton]->setEnabled(true);
  m_buttons[StopButton]->setEnabled(false);
  if (m_closeAfterRun) {
    m_closeAfterRun = false;
    // Queued, so the close happens after RunCalibration has returned and its frames have left the
    // stack.
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
  }
}

// --- closing ------------------------------------------------------------------------

void TSoDgcF::reject() {
  // Escape goes through close(), so a close during a run is deferred like any other.
  close();
}

void TSoDgcF::closeEvent(QCloseEvent *e) {
  if (m_run->isRunning()) {
    // The run lives on this window's stack: it ends first, then the window closes.
    m_closeAfterRun = true;
    m_run->RequestStop();
    e->ignore();
    return;
  }
  // Settings are saved once the window is really closing, after any run has ended.
  m_ctx.WriteSettings();
  e->accept();
  QDialog::done(QDialog::Accepted);
}
