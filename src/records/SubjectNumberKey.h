#pragma once
// When two subject numbers are the same number: the one place that decides it
// for merging and collisions. For now as the working database compares them
// (its CustNo columns compare without regard to ASCII letter case).
#include <QString>

inline QString SubjectNumberMatchKey(const QString &custNo) {
  QString key = custNo;
  for (QChar &c : key)
    if (c >= u'A' && c <= u'Z')
      c = QChar(c.unicode() + (u'a' - u'A'));
  return key;
}
