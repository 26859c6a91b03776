/*
 * Writes and reads the 24 stability values as fixed five-character pieces. Index 0 of the slot
 * array is never written, and ParseStabilityText leaves it zero.
 */
#include "records/StabilityText.h"

#include "base/Format.h"

QString BuildStabilityText(const SlotArray &stability) {
  QString s;
  s.reserve(120);
  for (int k = 1; k <= 24; ++k)
    s += FormatNumber("%5.1f", stability[size_t(k)], QLocale::c());
  return s;
}

SlotArray ParseStabilityText(const QString &text) {
  SlotArray v{};
  for (int k = 1; k <= 24; ++k) {
    QString piece = text.mid(5 * (k - 1), 5).trimmed();
    piece.replace(u',', u'.');
    bool ok = false;
    const double d = piece.toDouble(&ok);
    v[size_t(k)] = ok ? d : 0.0;
  }
  return v;
}
