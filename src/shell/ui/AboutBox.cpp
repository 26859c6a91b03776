/*
 * Shows a modal version window with product texts, a fixed version block and three live values:
 * serial number, hardware string and measurement counter. The live values are read from the
 * context's link each time the window is shown, not when it is built. The web label is made
 * clickable through an event filter that launches the web address. Closing by any route goes
 * through done(), which fades the window out over half a second using the context's clock before
 * the dialog really closes.
 */
#include "shell/ui/AboutBox.h"

#include "link/Link.h"
#include "shell/AppContext.h"
#include "base/Branding.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "base/Launcher.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kFadeMs = 500;

QLabel *addLabel(QVBoxLayout *lay, const QString &text, const QString &style, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setStyleSheet(style);
  lay->addWidget(l);
  return l;
}
} // namespace

// Puts the count, formatted by FormatNumber with the given locale, between "[ " and " ]".
QString TAboutBox::CounterText(double count, const QLocale &locale) {
  return QStringLiteral("[ ") + FormatNumber("%8.0n", count, locale) + QStringLiteral(" ]");
}

TAboutBox::TAboutBox(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("关於版本"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setModal(true);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(22, 18, 22, 14);
  outer->setSpacing(4);

  addLabel(outer, Branding::ProductTitle(), QStringLiteral("font-size: 20px; font-weight: bold; color: #123c6e;"), this)
      ->setObjectName(QStringLiteral("ProductName"));
  addLabel(outer, Branding::Maker(), QStringLiteral("font-size: 13px; font-weight: bold;"), this)
      ->setObjectName(QStringLiteral("MakerName"));
  addLabel(outer, Branding::Notice(), QStringLiteral("color: #505860;"), this)->setObjectName(QStringLiteral("Notice"));

  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addSpacing(6);
  outer->addWidget(line);
  outer->addSpacing(6);

  addLabel(outer, QStringLiteral("SO-10 Ver: 6.5.0 cn"), QStringLiteral("font-weight: bold;"), this)
      ->setObjectName(QStringLiteral("Version"));
  addLabel(outer, QStringLiteral("简体字中文版"), QString(), this);
  addLabel(outer, QStringLiteral("For: Windows 7,Windows 10,Windows 11 "), QString(), this);
  outer->addSpacing(8);

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(3);
  // Adds one caption and value pair to the grid. The new value label is stored through the pointer
  // so showEvent can fill it later, and it gets the object name for lookup.
  auto row = [&](int r, const QString &caption, QLabel **value, const char *name) {
    grid->addWidget(new QLabel(caption, this), r, 0);
    *value = new QLabel(this);
    (*value)->setObjectName(QLatin1String(name));
    (*value)->setStyleSheet(QStringLiteral("font-family: monospace; color: #0b3d91;"));
    grid->addWidget(*value, r, 1);
  };
  row(0, QStringLiteral("Device SerialNo:"), &m_serial, "SerialNo");
  row(1, QStringLiteral("Hardware Version:"), &m_hardware, "HardwareVersion");
  row(2, QStringLiteral("Measurement Counter:"), &m_counter, "Counter");
  // Only the value column stretches, so the captions keep their natural width.
  grid->setColumnStretch(1, 1);
  outer->addLayout(grid);
  outer->addSpacing(8);

  addLabel(outer, Branding::Tel(), QString(), this)->setObjectName(QStringLiteral("Tel"));
  addLabel(outer, Branding::Fax(), QString(), this)->setObjectName(QStringLiteral("Fax"));
  m_web = addLabel(outer, Branding::Web(), QStringLiteral("color: #1060c0; text-decoration: underline;"), this);
  m_web->setObjectName(QStringLiteral("WebLabel"));
  m_web->setCursor(Qt::PointingHandCursor);
  // QLabel has no click signal, so eventFilter catches the mouse release on this label instead.
  m_web->installEventFilter(this);
  addLabel(outer, QStringLiteral("E-mail: ") + Branding::EMail(), QString(), this)
      ->setObjectName(QStringLiteral("EMail"));

  outer->addSpacing(10);
  m_ok = new QPushButton(QStringLiteral("确  定"), this);
  m_ok->setObjectName(QStringLiteral("OKButton"));
  m_ok->setMinimumSize(96, 30);
  m_ok->setDefault(true);
  outer->addWidget(m_ok, 0, Qt::AlignHCenter);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  // Fixes the size to the layout's hint, widened to at least 380 pixels; the height comes from the
  // hint alone.
  setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TAboutBox::showEvent(QShowEvent *event) {
  // done() leaves the opacity at 0.0, so it is reset here before the window can be seen again.
  setWindowOpacity(1.0);
  Link &link = m_ctx.link();
  m_serial->setText(link.info().SerialNumber);
  HidDevice *device = link.instrument();
  // With no instrument object, the hardware field is left empty instead of keeping an older value.
  m_hardware->setText(device ? device->indexedString(3).trimmed() : QString());
  m_counter->setText(CounterText(link.ReadMeasurementCounter(false), QLocale()));
  if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event) {
  // Consumes the release so the label does nothing else with the click.
  if (watched == m_web && event->type() == QEvent::MouseButtonRelease) {
    LaunchCustomFunction(m_ctx.launcher(), Branding::Web(), QString());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Replaces the normal close path so that OK, the close box and Escape all fade the window first.
void TAboutBox::done(int r) {
  // A close arriving while the fade loop runs is dropped, so the dialog finishes only once.
  if (m_fading)
    return;
  m_fading = true;
  // A hidden window is closed at once, without the fade.
  if (isVisible()) {
    Clock &clock = m_ctx.clock();
    const quint32 start = clock.tick();
    for (;;) {
      const quint32 spent = clock.elapsedSince(start);
      if (spent >= quint32(kFadeMs))
        break;
      // Opacity falls in a straight line with elapsed time; for example, after 250 of the 500 ms
      // it is 1 - 250/500 = 0.5.
      setWindowOpacity(1.0 - double(spent) / kFadeMs);
      clock.waitUntil({}, 15);
    }
    // Ensures the window ends fully transparent even if the loop left on a partial step.
    setWindowOpacity(0.0);
  }
  m_fading = false;
  QDialog::done(r);
}
