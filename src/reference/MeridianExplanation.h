#pragma once
// What the meridian explanation window shows for one meridian: its eight
// attributes, its illustration and its stored texts, read from SOMTDB of the
// reference database and deciphered (key 1).
#include "base/MeridianModel.h"

#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

struct ReferenceTopic;

struct MeridianExplanation {
  bool found = false;                // the record exists
  std::array<QString, 9> attributes; // [1..8]: DtEA1..DtEA5, DtPot1..DtPot3
  QString dataUpper, dataMiddle, dataLower;                 // "经络资料": DtMA1, DtMH1, DtML1
  QString ryodorakuUpper, ryodorakuLower;                   // "良导络资料": DtMH5, DtML5
  QString careUpper, careLower;                             // "养生资料": DtMA3, empty line, DtMH4; DtML4
  QImage picture;                                           // DtGpM; null when empty or unreadable
};

// The labels of the attribute lines, [1..8].
const std::array<QString, 9> &MeridianAttributeLabels();

// The twelve list entries: "%2d. " + channel + two blanks + name.
QStringList MeridianListEntries(const MeridianModel &model);

// A text that cannot be deciphered shows as empty; the others are still filled.
MeridianExplanation ExplanationFromTopic(const ReferenceTopic &topic);

// Meridian 1..12 (MKEY). A missing record gives empty texts with found false;
// a database error also sets *error.
MeridianExplanation ReadMeridianExplanation(QSqlDatabase reference, int meridian, QString *error = nullptr);
