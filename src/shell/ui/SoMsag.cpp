/*
 * Implements the system's modal message box, used by MessagePrompter. Message types 1 to 6 choose
 * the caption, one of three icons, and either Yes/No or OK buttons; ask() sets the message, runs
 * the box modally and returns whether Yes or OK was pressed. While shown, a timer repaints the box
 * every 100 ms. Every close goes through done(), which fades the box out over 300 ms when a clock
 * is given and then hides the icons and buttons.
 */
#include "shell/ui/SoMsag.h"

#include "base/Clock.h"
#include "shell/ui/DialogIcons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFadeMs = 300;
// Any type outside 1..6 is treated as 6, an information box with only OK.
int clampType(int type) { return type >= 1 && type <= 6 ? type : 6; }
} // namespace

// Types 1 and 4 share the question caption, 2 and 5 the attention caption, and 3, 6 and any
// clamped value the important-information caption.
QString TSoMsag::Caption(int type) {
  switch (clampType(type)) {
  case 1:
  case 4: return QStringLiteral("询问信息");
  case 2:
  case 5: return QStringLiteral("注意");
  default: return QStringLiteral("重要信息");
  }
}

TSoMsag::TSoMsag(Clock *clock, QWidget *parent) : QDialog(parent), m_clock(clock) {
  setObjectName(QStringLiteral("SoMsag"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  setModal(true);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(18, 18, 18, 14);
  outer->setSpacing(14);
  auto *row = new QHBoxLayout;
  row->setSpacing(16);
  // All three icons are built once and hidden; setMessage shows only the one the type needs.
  const DialogIcon kinds[3] = {DialogIcon::Question, DialogIcon::Warning, DialogIcon::Information};
  const char *names[3] = {"Image1", "Image2", "Image3"};
  auto *iconBox = new QVBoxLayout;
  for (int i = 0; i < 3; ++i) {
    m_icons[i] = new QLabel(this);
    m_icons[i]->setObjectName(QString::fromLatin1(names[i]));
    m_icons[i]->setPixmap(DialogIconPixmap(kinds[i], 48));
    m_icons[i]->setFixedSize(48, 48);
    m_icons[i]->hide();
    iconBox->addWidget(m_icons[i]);
  }
  iconBox->addStretch();
  row->addLayout(iconBox);

  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("Memo1"));
  m_text->setReadOnly(true);
  m_text->setFrameShape(QFrame::NoFrame);
  m_text->setFocusPolicy(Qt::NoFocus);
  m_text->setTextInteractionFlags(Qt::NoTextInteraction);
  m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = m_text->palette();
  // Giving the text area the window colour makes it read as plain box text rather than an edit
  // field.
  pal.setColor(QPalette::Base, palette().color(QPalette::Window));
  m_text->setPalette(pal);
  QFont tf = m_text->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.1);
  m_text->setFont(tf);
  row->addWidget(m_text, 1);
  outer->addLayout(row, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  m_yes = new QPushButton(QStringLiteral("是"), this);
  m_yes->setObjectName(QStringLiteral("YesButton"));
  m_no = new QPushButton(QStringLiteral("否"), this);
  m_no->setObjectName(QStringLiteral("NoButton"));
  m_ok = new QPushButton(QStringLiteral("确  定"), this);
  m_ok->setObjectName(QStringLiteral("OkButton"));
  for (QPushButton *b : {m_yes, m_no, m_ok}) {
    b->setMinimumSize(96, 30);
    b->hide();
    buttons->addWidget(b);
  }
  buttons->addStretch();
  outer->addLayout(buttons);

  connect(m_yes, &QPushButton::clicked, this, [this] {
    // Yes and OK both return true; No returns false.
    m_result = true;
    done(Accepted);
  });
  connect(m_ok, &QPushButton::clicked, this, [this] {
    m_result = true;
    done(Accepted);
  });
  connect(m_no, &QPushButton::clicked, this, [this] {
    m_result = false;
    done(Rejected);
  });

  // The box keeps repainting while it is up, so a text changed behind it or a
  // window dragged over it never leaves it stale.
  m_repaint = new QTimer(this);
  m_repaint->setInterval(100);
  // qOverload selects the argument-less update() from QWidget's overloads.
  connect(m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));

  setFixedSize(440, 190);
}

void TSoMsag::setMessage(int type, const QString &text) {
  m_type = clampType(type);
  // Resetting the result here makes the close box or Escape, which bypass the buttons, return
  // false.
  m_result = false;
  m_text->setPlainText(text);
  setWindowTitle(Caption(m_type));
  // The icon repeats every three types; for example, type 5 gives (5 - 1) % 3 = 1, the warning
  // icon.
  const int icon = (m_type - 1) % 3; // 0 question, 1 warning, 2 information
  for (int i = 0; i < 3; ++i)
    m_icons[i]->setVisible(i == icon);
  // Types 1 to 3 ask Yes/No; types 4 to 6 only inform, with OK.
  const bool asks = m_type <= 3;
  m_yes->setVisible(asks);
  m_no->setVisible(asks);
  m_ok->setVisible(!asks);
  QPushButton *first = asks ? m_yes : m_ok;
  m_yes->setDefault(asks);
  m_ok->setDefault(!asks);
  first->setFocus();
}

bool TSoMsag::ask(int type, const QString &text) {
  setMessage(type, text);
  exec();
  return m_result;
}

void TSoMsag::showEvent(QShowEvent *event) {
  // A previous done() left the opacity at 0.0, so it is restored before the box is seen again.
  setWindowOpacity(1.0);
  if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  m_repaint->start();
  QDialog::showEvent(event);
  (m_type <= 3 ? m_yes : m_ok)->setFocus();
}

void TSoMsag::done(int r) {
  if (m_fading)
    return; // a second click or close while the box fades out
  m_fading = true;
  // The repaint timer stops before the fade so its updates do not run during the fade steps.
  m_repaint->stop();
  // Without a clock, or when the box is already hidden, it closes at once without fading.
  if (m_clock && isVisible()) {
    const quint32 start = m_clock->tick();
    for (;;) {
      const quint32 spent = m_clock->elapsedSince(start);
      if (spent >= quint32(kFadeMs))
        break;
      // For example, after 150 of the 300 ms the opacity is 1 - 150/300 = 0.5.
      setWindowOpacity(1.0 - double(spent) / kFadeMs);
      m_clock->waitUntil({}, 15);
    }
  }
  setWindowOpacity(0.0);
  for (QLabel *i : m_icons)
    i->hide();
  m_yes->hide();
  m_no->hide();
  m_ok->hide();
  // The flag is cleared before QDialog::done so the box can be closed again after a later ask().
  m_fading = false;
  QDialog::done(r);
}
