#include "shell/ui/MessagePrompter.h"

#include "shell/ui/SoMsag.h"

#include <QApplication>

QWidget *MessagePrompter::owner() const {
  // The box belongs to the window in front of the user: a box owned by the main
  // window would make the window manager raise the main window over the
  // modal window that asked (the save window, the subject editor).
  if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
    return modal;
  if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
    return active;
  return m_parent;
}

bool MessagePrompter::ask(int type, const QString &text) {
  TSoMsag box(m_clock, owner());
  return box.ask(type, text);
}
