#pragma once
// The illustration of a meridian's course (field DtGpM of the reference
// table): a standing figure, front or back as the meridian runs, with the
// course on both sides of the body, its first and last points and the
// measured source point marked, beside a legend panel.
#include "base/MeridianModel.h"

#include <QImage>
#include <QSize>

inline constexpr QSize kMeridianIllustrationSize(560, 600);

QImage DrawMeridianIllustration(const MeridianModel &model, int meridian);

// The legend strip under the illustration: the meridian clock, the twelve
// two-hour periods of the day with the meridian whose flow peaks in each, the
// given meridian (1..12, or 0 for none) marked in its element's colour.
inline constexpr int kMeridianClockStripHeight = 78;
QImage DrawMeridianClockStrip(const MeridianModel &model, int meridian, int width);
// The meridian of period i (0 = 子, 23 to 1 o'clock, ... 11 = 亥).
int MeridianOfClockPeriod(int period);
