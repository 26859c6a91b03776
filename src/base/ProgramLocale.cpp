/*
 * Sets a zh_CN default locale only when the system locale's language is C, and returns whether it
 * did so.
 */
#include "base/ProgramLocale.h"

#include <QLocale>

bool UseChineseLocaleUnlessConfigured() {
  const QLocale system = QLocale::system();
  if (system.language() != QLocale::C)
    return false;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  return true;
}
