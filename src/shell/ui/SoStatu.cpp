/*
 * Provides the frameless start-up status window and its round indicator lamps. RunCheck builds the
 * window, runs it modally and returns the context's SystemReady flag. The window owns a
 * StartupCheck that reports through its setters: lamp colours and states, row label, progress,
 * device fields and status text. The check starts once, queued after the first show or activation.
 * While the window is up, an orange square lamp blinks through the context clock. When the
 * instrument is ready, the window closes by itself, fading first on success; otherwise an exit
 * button appears that marks the system not ready and rejects.
 */
#include "shell/ui/SoStatu.h"

#include "shell/AppContext.h"
#include "base/Branding.h"
#include "base/Clock.h"
#include "shell/StartupCheck.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
constexpr int kBlinkMs = 250;
constexpr int kFadeMs = 400;
const QColor kOrange(255, 140, 0);

// Red and Yellow have their own shades; any other colour value is drawn green.
QColor colourOf(StartupView::Colour c) {
  switch (c) {
  case StartupView::Colour::Red: return QColor(230, 40, 40);
  case StartupView::Colour::Yellow: return QColor(250, 210, 30);
  default: return QColor(40, 220, 70);
  }
}
} // namespace

StatusLamp::StatusLamp(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

void StatusLamp::setColour(const QColor &c) {
  m_colour = c;
  update();
}

void StatusLamp::setOn(bool on) {
  m_on = on;
  update();
}

// An off lamp keeps its colour but much darker, with a weaker highlight. The gradient centre is
// shifted up and left to suggest a lit dome.
void StatusLamp::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  const QColor c = m_on ? m_colour : m_colour.darker(330);
  QRadialGradient g(r.left() + r.width() * 0.35, r.top() + r.height() * 0.3, r.width() * 0.7);
  g.setColorAt(0, m_on ? c.lighter(170) : c.lighter(130));
  g.setColorAt(1, c);
  p.setBrush(g);
  p.setPen(QPen(QColor(20, 20, 20), 1.2));
  // The lamp's shape depends on its object name: the blink lamp is a square and the others are
  // circles.
  if (objectName() == QLatin1String("BlinkLamp"))
    p.drawRect(r);
  else
    p.drawEllipse(r);
}

TSoStatu::TSoStatu(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("SoStatu"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setModal(true);
  setFixedSize(500, 350);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(36, 40, 48));
  pal.setColor(QPalette::WindowText, QColor(225, 230, 238));
  setPalette(pal);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The picture: product title, the model display and the orange activity light.
  auto *banner = new QWidget(this);
  banner->setObjectName(QStringLiteral("Image1"));
  banner->setAutoFillBackground(true);
  banner->setFixedHeight(92);
  QPalette bp = banner->palette();
  QLinearGradient bg(0, 0, 500, 92);
  bg.setColorAt(0, QColor(16, 58, 112));
  bg.setColorAt(1, QColor(6, 22, 46));
  bp.setBrush(QPalette::Window, bg);
  banner->setPalette(bp);
  auto *bl = new QHBoxLayout(banner);
  bl->setContentsMargins(18, 10, 18, 10);
  auto *titles = new QVBoxLayout;
  auto *title = new QLabel(Branding::Product(), banner);
  title->setStyleSheet(QStringLiteral("color: #f4f8ff; font-size: 26px; font-weight: bold;"));
  auto *subtitle = new QLabel(Branding::ProductTitle(), banner);
  subtitle->setStyleSheet(QStringLiteral("color: #9fc4ee; font-size: 14px;"));
  titles->addWidget(title);
  titles->addWidget(subtitle);
  bl->addLayout(titles, 1);
  auto *model = new QLabel(QStringLiteral("So-10"), banner);
  model->setObjectName(QStringLiteral("ModelDisplay"));
  model->setAlignment(Qt::AlignCenter);
  model->setFixedSize(132, 50);
  model->setStyleSheet(QStringLiteral("background: #050805; color: #38ff5a; border: 2px solid #30363e;"
                                      "font-family: monospace; font-size: 30px; font-weight: bold;"));
  bl->addWidget(model);
  outer->addWidget(banner);

  auto *body = new QWidget(this);
  auto *grid = new QGridLayout(body);
  grid->setContentsMargins(18, 12, 18, 6);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(7);

  m_rowLabel = new QLabel(QStringLiteral("USB Status:"), body);
  m_rowLabel->setObjectName(QStringLiteral("Label1"));
  grid->addWidget(m_rowLabel, 0, 0);
  auto *lampRow = new QHBoxLayout;
  lampRow->setSpacing(7);
  // Lamps are stored at indexes 1 to 7 to match the check's numbering; index 0 is never set.
  for (int k = 1; k <= 7; ++k) {
    m_lamps[k] = new StatusLamp(body);
    m_lamps[k]->setObjectName(QStringLiteral("Lamp%1").arg(k));
    lampRow->addWidget(m_lamps[k]);
  }
  lampRow->addStretch();
  m_blink = new StatusLamp(body);
  m_blink->setObjectName(QStringLiteral("BlinkLamp"));
  m_blink->setFixedSize(14, 14);
  m_blink->setColour(kOrange);
  lampRow->addWidget(m_blink);
  grid->addLayout(lampRow, 0, 1);

  m_progress = new QProgressBar(body);
  m_progress->setObjectName(QStringLiteral("ProgressBar1"));
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  m_progress->setFixedHeight(14);
  grid->addWidget(m_progress, 1, 0, 1, 2);

  const char *labels[3] = {"Device Mdl:", "Serial Num:", "Hardware Ver:"};
  for (int i = 0; i < 3; ++i) {
    auto *l = new QLabel(QString::fromLatin1(labels[i]), body);
    grid->addWidget(l, 2 + i, 0);
    m_fields[i] = new QLineEdit(body);
    m_fields[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    m_fields[i]->setReadOnly(true);
    m_fields[i]->setFocusPolicy(Qt::NoFocus);
    m_fields[i]->setStyleSheet(QStringLiteral("background: #14181e; color: #ffd86a; border: 1px solid #4a5260;"
                                              "font-family: monospace;"));
    grid->addWidget(m_fields[i], 2 + i, 1);
  }
  grid->setColumnStretch(1, 1);
  outer->addWidget(body, 1);

  auto *foot = new QHBoxLayout;
  foot->setContentsMargins(18, 0, 18, 6);
  auto *maker = new QLabel(Branding::Maker(), this);
  maker->setObjectName(QStringLiteral("MakerLabel"));
  maker->setStyleSheet(QStringLiteral("color: #8a96a8; font-size: 11px;"));
  foot->addWidget(maker, 1);
  m_exit = new QPushButton(QStringLiteral("离  开"), this);
  m_exit->setObjectName(QStringLiteral("BitBtn1"));
  m_exit->setToolTip(QStringLiteral("离开S.O.V.A.系统运行"));
  m_exit->setMinimumSize(96, 28);
  // Hidden until runCheck finds the instrument not ready.
  m_exit->hide();
  foot->addWidget(m_exit);
  outer->addLayout(foot);

  auto *bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  bar->setFixedHeight(24);
  bar->setStyleSheet(QStringLiteral("QStatusBar { background: #d8dde4; color: #101418; padding-left: 6px; }"));
  m_status = new QLabel(bar);
  m_status->setObjectName(QStringLiteral("StatusText"));
  bar->addWidget(m_status, 1);
  outer->addWidget(bar);

  // Clearing SystemReady before rejecting makes RunCheck return false.
  connect(m_exit, &QPushButton::clicked, this, [this] {
    m_ctx.SystemReady = false;
    reject();
  });

  // Built last, after every widget it can update through the setters exists.
  m_check = std::make_unique<StartupCheck>(m_ctx, *this);
}

TSoStatu::~TSoStatu() = default;

bool TSoStatu::RunCheck(AppContext &ctx, QWidget *parent) {
  TSoStatu window(ctx, parent);
  window.exec();
  // The result is the context flag, not exec()'s return code.
  return ctx.SystemReady;
}

void TSoStatu::showEvent(QShowEvent *event) {
  // Centred on the parent's frame; without a parent, the window stays where it was placed.
  if (QWidget *p = parentWidget())
    move(p->frameGeometry().center() - rect().center());
  setWindowOpacity(1.0);
  QDialog::showEvent(event);
  // The flag starts the blink chain only once per showing, so repeated show events do not start
  // parallel timers.
  if (!m_blinking) {
    m_blinking = true;
    blink();
  }
}

bool TSoStatu::event(QEvent *e) {
  const bool r = QDialog::event(e);
  // The base handler runs first, then runCheck is queued so it starts from the event loop once the
  // window is up. Show and activation can both queue it, and m_started in runCheck drops the extra
  // call.
  if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !m_started)
    QMetaObject::invokeMethod(this, &TSoStatu::runCheck, Qt::QueuedConnection);
  return r;
}

void TSoStatu::blink() {
  if (!m_blinking)
    return;
  m_blink->setOn(!m_blink->isOn());
  // Each pass schedules the next one 250 ms later; clearing m_blinking in done() ends the chain at
  // the next pass.
  m_ctx.clock().callAfter(kBlinkMs, this, [this] { blink(); });
}

void TSoStatu::runCheck() {
  if (m_started)
    return;
  m_started = true;
  // Run() executes inside this queued call, so the window stays up while it runs.
  m_check->Run();
  m_finished = true;
  if (m_check->instrumentState() == StartupCheck::Instrument::Ready) {
    // The database part closes the window whatever its outcome; its failures
    // have been told in the message box already.
    if (m_ctx.SystemReady)
      fadeOut();
    // SystemReady decides whether exec() reports Accepted or Rejected.
    done(m_ctx.SystemReady ? Accepted : Rejected);
    return;
  }
  // When the instrument is not ready, the window stays open and the exit button becomes the way
  // out.
  m_exit->show();
  m_exit->setFocus();
}

void TSoStatu::fadeOut() {
  // A hidden window has nothing to fade, and the opacity is left unchanged.
  if (!isVisible())
    return;
  Clock &clock = m_ctx.clock();
  const quint32 start = clock.tick();
  for (;;) {
    const quint32 spent = clock.elapsedSince(start);
    if (spent >= quint32(kFadeMs))
      break;
    // Opacity falls linearly; for example, after 100 of the 400 ms it is (400 - 100) / 400 = 0.75.
    setWindowOpacity(double(kFadeMs - int(spent)) / kFadeMs);
    clock.waitUntil({}, 15);
  }
  setWindowOpacity(0.0);
}

void TSoStatu::done(int r) {
  // Reentry guard: a second close requested while this one is in progress is dropped.
  if (m_closing)
    return;
  m_closing = true;
  m_progress->setEnabled(false);
  // Stops the blink chain and leaves the lamp dark before the window goes away.
  m_blinking = false;
  m_blink->setOn(false);
  QDialog::done(r);
  m_closing = false;
}

void TSoStatu::setLightColour(int k, Colour colour) {
  // Indexes outside 1..7 are ignored.
  if (k >= 1 && k <= 7)
    m_lamps[k]->setColour(colourOf(colour));
}

void TSoStatu::setLightOn(int k, bool on) {
  if (k >= 1 && k <= 7)
    m_lamps[k]->setOn(on);
}

void TSoStatu::setRowLabel(const QString &text) { m_rowLabel->setText(text); }

// Out-of-range values are clamped; for example, 150 shows as 100 and -5 as 0.
void TSoStatu::setProgress(int percent) { m_progress->setValue(qBound(0, percent, 100)); }

void TSoStatu::setFields(const QString &model, const QString &serial, const QString &hardware) {
  m_fields[0]->setText(model);
  m_fields[1]->setText(serial);
  m_fields[2]->setText(hardware);
}

void TSoStatu::setStatusText(const QString &text) { m_status->setText(text); }

QString TSoStatu::statusText() const { return m_status->text(); }
QString TSoStatu::rowLabel() const { return m_rowLabel->text(); }
