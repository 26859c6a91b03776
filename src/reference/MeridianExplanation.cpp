/*
 * Turns a reference topic into the fields the meridian explanation window shows, and supplies the
 * attribute labels and the twelve list entries. ReadMeridianExplanation fetches the topic by
 * meridian number and passes it to ExplanationFromTopic. When no topic comes back, it returns a
 * default explanation whose found is false.
 */
#include "reference/MeridianExplanation.h"

#include "records/ProgrammeStore.h"

const std::array<QString, 9> &MeridianAttributeLabels() {
  // Slot 0 is empty so that the label indices match MeridianExplanation::attributes[1..8].
  static const std::array<QString, 9> labels = {
      QString(),
      QStringLiteral("表里属性:"),
      QStringLiteral("表里经络:"),
      QStringLiteral("天干属性:"),
      QStringLiteral("五行属性:"),
      QStringLiteral("子午流注:"),
      QStringLiteral("测 定 点:"),
      QStringLiteral("抑 制 点:"),
      QStringLiteral("兴 奋 点:"),
  };
  return labels;
}

QStringList MeridianListEntries(const MeridianModel &model) {
  QStringList entries;
  // MeridianTable is used at indices 1..12. For example, m = 3 gives " 3. " followed by the
  // channel, two blanks and the name.
  for (int m = 1; m <= 12; ++m) {
    const MeridianRecord &r = model.MeridianTable[m];
    entries << QString::asprintf("%2d. ", m) + r.Channel + QStringLiteral("  ") + r.Name;
  }
  return entries;
}

MeridianExplanation ExplanationFromTopic(const ReferenceTopic &topic) {
  // Slot 0 is never read, because the loop below starts at 1.
  static const char *const kAttributeFields[9] = {nullptr, "DtEA1",  "DtEA2",  "DtEA3", "DtEA4",
                                                  "DtEA5", "DtPot1", "DtPot2", "DtPot3"};
  const auto text = [&topic](const char *field) { return topic.text(QLatin1String(field)); };
  MeridianExplanation e;
  e.found = true;
  for (int i = 1; i <= 8; ++i)
    e.attributes[i] = text(kAttributeFields[i]);
  e.dataUpper = text("DtMA1");
  e.dataMiddle = text("DtMH1");
  e.dataLower = text("DtML1");
  e.ryodorakuUpper = text("DtMH5");
  e.ryodorakuLower = text("DtML5");
  // Joins DtMA3 and DtMH4 with one empty line between them.
  e.careUpper = text("DtMA3") + QStringLiteral("\n\n") + text("DtMH4");
  e.careLower = text("DtML4");
  // An empty DtGpM leaves the picture null, and QImage::fromData also gives a null image for bytes
  // it cannot read.
  if (!topic.DtGpM.isEmpty())
    e.picture = QImage::fromData(topic.DtGpM);
  return e;
}

MeridianExplanation ReadMeridianExplanation(QSqlDatabase reference, int meridian, QString *error) {
  const std::optional<ReferenceTopic> topic = ReadReferenceTopic(reference, meridian, error);
  return topic ? ExplanationFromTopic(*topic) : MeridianExplanation();
}
