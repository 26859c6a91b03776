#pragma once
// When two subject numbers are the same number: the one place that decides it
// for merging and collisions is base/SubjectNumber.h.
#include "base/SubjectNumber.h"

#include <QString>

inline QString SubjectNumberMatchKey(const QString &custNo) {
  return SubjectNumberKey(custNo);
}
