#include "base/ui/HiddenWhile.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

void RunWhileHidden(QWidget *window, const std::function<void()> &step) {
  // Hidden through its native window: hiding the dialog itself would end its
  // own modal loop.
  QWindow *native = window->windowHandle();
  // Shown again where it was: re-mapped, the window would be placed by its
  // client area and come back lower by the height of its title bar.
  const QPoint at = window->pos();
  if (native)
    native->hide();
  step();
  if (native) {
    native->show();
    QTimer::singleShot(0, window, [window, at] { window->move(at); });
  }
}
