/*
 * Shows a small non-modal tool window while a print job runs. The window opens on the job's
 * started signal and hides on its finished signal. Its single button aborts the job and hides the
 * window at once. Each time it opens, it centres itself on its screen.
 */
#include "shell/ui/AbortBox.h"

#include "base/PrintJob.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAbortBox::TAbortBox(PrintJob &job, QWidget *parent) : QDialog(parent), m_job(job) {
  setObjectName(QStringLiteral("AbortBox"));
  setWindowTitle(QStringLiteral("打印"));
  // Title and customize hints without a close-button hint leave no close box, so the window can
  // only go away through the button or the job's finished signal.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setModal(false);

  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(24, 20, 24, 16);
  lay->setSpacing(16);
  auto *text = new QLabel(QStringLiteral("分析资料打印中...."), this);
  text->setObjectName(QStringLiteral("Label1"));
  text->setAlignment(Qt::AlignCenter);
  lay->addWidget(text);
  m_button = new QPushButton(QStringLiteral("打印中断"), this);
  m_button->setObjectName(QStringLiteral("Button1"));
  m_button->setMinimumSize(110, 30);
  lay->addWidget(m_button, 0, Qt::AlignHCenter);
  setFixedSize(280, 120);

  connect(m_button, &QPushButton::clicked, this, [this] {
    m_job.abort();
    hide();
  });
  connect(&m_job, &PrintJob::started, this, [this] { show(); });
  connect(&m_job, &PrintJob::finished, this, [this] { hide(); });
}

void TAbortBox::showEvent(QShowEvent *event) {
  // screen() can be null before the window is placed, so the primary screen stands in. On a
  // 1920x1040 available area, the centre (959,519) minus the 280x120 rect centre (139,59) moves
  // the window to (820,460).
  if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}
