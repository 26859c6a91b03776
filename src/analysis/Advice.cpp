/*
 * Decides which advice entries apply to an analysed measurement and composes their texts. Each
 * meridian gets a state from its left and right point grades, and the single-meridian and diet
 * lists both walk meridians 1..12 in the same order; that shared order is what makes the row
 * mappings a fixed offset of kIndexEntries. Texts are taken from reference topic fields with line
 * breaks normalised to "\n". ProgrammeCatalogue reads programmes and their conditions once and
 * filters them per result. AdviceSource owns the topic hash and both catalogues; load() must run
 * before lists(), topic() or the programme lookups return anything.
 */
#include "analysis/Advice.h"

#include "analysis/IndexGrading.h"
#include "analysis/ProgrammeMatch.h"
#include "base/DayNumber.h"
#include "base/Launcher.h"
#include "base/MeridianModel.h"

#include <QStringList>

namespace {

const char *const kIndexEntryTexts[kIndexEntries] = {
    "   身体能量状况", "   精神压力状态", "   肌肉骨骼系统", "   机体新陈代谢", "   自律神经功能",
};

// Table order LU PC HT SI TE LI SP LR KI BL GB ST.
const char *const kMeridianShortNames[13] = {
    "", "肺经", "心包经", "心经", "小肠经", "三焦经", "大肠经", "脾经", "肝经", "肾经", "膀胱经", "胆经", "胃经",
};

// m must be 1..12; slot 0 of the name table is empty.
QString singleMeridianEntryText(int m) {
  return QStringLiteral("【%1异常辨证】").arg(QString::fromUtf8(kMeridianShortNames[m]));
}

QString dietEntryText(int m) {
  return QStringLiteral("【%1异常食疗】").arg(QString::fromUtf8(kMeridianShortNames[m]));
}

// CRLF is replaced first and any lone CR after that, so "a\r\nb" becomes one line break, not two.
QString normalizedLines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

} // namespace

// For example, grades +2 and −1 give Mixed, and 0 and +3 give Normal.
MeridianState MeridianStateOf(const AnalysisResult &r, int meridian) {
  const int gl = r.PointGrade[size_t(SlotOf(Side::Left, meridian))];
  const int gr = r.PointGrade[size_t(SlotOf(Side::Right, meridian))];
  if (gl == 0 || gr == 0)
    return MeridianState::Normal;
  if (gl > 0 && gr > 0)
    return MeridianState::Excess;
  if (gl < 0 && gr < 0)
    return MeridianState::Deficient;
  return MeridianState::Mixed;
}

// Capacity is the five index entries plus at most twelve meridians.
QList<AdviceEntry> SingleMeridianList(const AnalysisResult &r) {
  QList<AdviceEntry> list;
  list.reserve(kIndexEntries + 12);
  for (int i = 0; i < kIndexEntries; ++i)
    list.append({QString::fromUtf8(kIndexEntryTexts[i]), kFirstIndexTopic + i});
  for (int m = 1; m <= 12; ++m)
    if (IsAbnormal(MeridianStateOf(r, m)))
      list.append({singleMeridianEntryText(m), m});
  return list;
}

QList<AdviceEntry> DietList(const AnalysisResult &r) {
  QList<AdviceEntry> list;
  for (int m = 1; m <= 12; ++m)
    if (IsAbnormal(MeridianStateOf(r, m)))
      list.append({dietEntryText(m), m});
  return list;
}

// For example, single row 6 with 3 diet rows gives row 1. Single row 2, an index entry, gives −3
// and so returns −1.
int DietRowOfSingleRow(int singleRow, int dietCount) {
  const int row = singleRow - kIndexEntries;
  return row >= 0 && row < dietCount ? row : -1;
}

// For example, diet row 0 maps to single row 5; a negative diet row returns −1.
int SingleRowOfDietRow(int dietRow, int singleCount) {
  const int row = dietRow + kIndexEntries;
  return dietRow >= 0 && row < singleCount ? row : -1;
}

QString TopicText(const ReferenceTopic &topic, const QString &field) {
  return normalizedLines(topic.text(field));
}

DifferentiationTexts SingleMeridianTexts(const AdviceEntry &entry, const AnalysisResult &r,
                                         const ReferenceTopic *topic) {
  DifferentiationTexts t;
  if (!topic)
    return t;
  auto field = [&](const char *name) { return TopicText(*topic, QString::fromLatin1(name)); };
  QStringList upper;
  if (entry.isIndex()) {
    // Keys 13..17 map to indices 1..5. The upper text is DtMA1, a blank line, then DtMA2 for grade
    // 0, DtMH1 above 0 or DtML1 below 0.
    const int index = entry.key - kFirstIndexTopic + 1;
    const int g = r.IndexGrade[size_t(index)];
    upper << field("DtMA1") << QString() << field(g == 0 ? "DtMA2" : g > 0 ? "DtMH1" : "DtML1");
    if (index == kIndexBodyEnergy && g == -3)
      upper << QString() << LowBodyEnergyAdvice();
  } else {
    // Caption, DtMA2 and DtMA1 are separated by blank lines. For Mixed the trailing empty item
    // leaves the text ending in "\n" and the lower text empty.
    upper << entry.text << QString() << field("DtMA2") << QString() << field("DtMA1") << QString();
    switch (MeridianStateOf(r, entry.key)) {
    case MeridianState::Excess:
      upper << field("DtMH1");
      t.lower = field("DtMH5");
      break;
    case MeridianState::Deficient:
      upper << field("DtML1");
      t.lower = field("DtML5");
      break;
    default: break;
    }
  }
  t.upper = upper.join(u'\n');
  return t;
}

QString DietText(const AdviceEntry &entry, const AnalysisResult &r, const ReferenceTopic *topic) {
  if (!topic)
    return QString();
  QStringList lines{TopicText(*topic, QStringLiteral("DtMA3")), QString()};
  switch (MeridianStateOf(r, entry.key)) {
  case MeridianState::Excess: lines << TopicText(*topic, QStringLiteral("DtMH4")); break;
  case MeridianState::Deficient: lines << TopicText(*topic, QStringLiteral("DtML4")); break;
  default: break;
  }
  return lines.join(u'\n');
}

// Loading is all or nothing. A failure is detected by a non-empty error string, and a failed
// condition read clears everything already appended.
bool ProgrammeCatalogue::load(QSqlDatabase db, QString *error) {
  m_programmes.clear();
  QString err;
  const QList<ProgrammeRecord> records = ReadProgrammes(db, &err);
  if (!err.isEmpty()) {
    if (error)
      *error = err;
    return false;
  }
  m_programmes.reserve(records.size());
  for (const ProgrammeRecord &p : records) {
    Programme entry{p, ReadProgrammeConditions(db, p.ProNo, &err)};
    if (!err.isEmpty()) {
      m_programmes.clear();
      if (error)
        *error = err;
      return false;
    }
    m_programmes.append(std::move(entry));
  }
  return true;
}

QList<ProgrammeEntry> ProgrammeCatalogue::matching(const AnalysisResult &r, int age, bool MaleSubject) const {
  QList<ProgrammeEntry> list;
  for (const Programme &p : m_programmes)
    if (ProgrammeMatches(p.conditions, r, age, MaleSubject))
      list.append({p.record.MKEY, p.record.ProName});
  return list;
}

// This is a linear scan returning the first match. The pointer stays valid only until the next
// load() or clear().
const ProgrammeRecord *ProgrammeCatalogue::find(qint64 mkey) const {
  for (const Programme &p : m_programmes)
    if (p.record.MKEY == mkey)
      return &p.record;
  return nullptr;
}

// Topics 1..17 are read one by one. A topic that is absent without an error is skipped, and the
// first error stops the topic loop. The two catalogues load regardless, and all messages are
// joined with "\n".
bool AdviceSource::load(QSqlDatabase working, QSqlDatabase reference, QSqlDatabase programme,
                        QString *error) {
  QStringList problems;
  QString err;
  m_topics.clear();
  for (int key = 1; key < kFirstIndexTopic + kIndexEntries; ++key) {
    err.clear();
    if (std::optional<ReferenceTopic> t = ReadReferenceTopic(reference, key, &err))
      m_topics.insert(key, std::move(*t));
    else if (!err.isEmpty()) {
      problems << err;
      break;
    }
  }
  err.clear();
  if (!m_expert.load(working, &err))
    problems << err;
  err.clear();
  if (!m_multi.load(programme, &err))
    problems << err;
  if (error)
    *error = problems.join(u'\n');
  return problems.isEmpty();
}

AdviceLists AdviceSource::lists(const AnalysisResult &r, bool MaleSubject, double BirthDate,
                                int presentYear) const {
  const int age = ProgrammeAge(presentYear, BirthDate);
  return {SingleMeridianList(r), DietList(r), m_expert.matching(r, age, MaleSubject),
          m_multi.matching(r, age, MaleSubject)};
}

const ReferenceTopic *AdviceSource::topic(int key) const {
  auto it = m_topics.constFind(key);
  return it == m_topics.constEnd() ? nullptr : &it.value();
}

// Captions exist for n 1..5; any other n gives an empty string.
QString AdviceButtonCaption(int n) {
  static const char *const captions[6] = {"", "营养素", "禁  忌", "药  膳", "花草茶", "按  摩"};
  return n >= 1 && n <= 5 ? QString::fromUtf8(captions[n]) : QString();
}

QString AdviceButtonText(const ProgrammeRecord &p, int n) {
  return n >= 1 && n <= 5 ? normalizedLines(p.ProHel[size_t(n)]) : QString();
}

QString ProgrammeDescription(const ProgrammeRecord &p) {
  return normalizedLines(p.ProData);
}

// Character n − 1 of ProFn decides, so "0101" enables buttons 2 and 4. A shorter ProFn leaves the
// higher buttons disabled.
bool ProgramButtonEnabled(const ProgrammeRecord &p, int n) {
  return n >= 1 && n <= 4 && n <= p.ProFn.size() && p.ProFn.at(n - 1) == u'1';
}

// An n outside 1..4 starts nothing.
void StartProgrammeProgram(Launcher &launcher, const ProgrammeRecord &p, int n) {
  if (n < 1 || n > 4)
    return;
  LaunchCustomFunction(launcher, p.ProPrg[size_t(n)], p.ProParm[size_t(n)]);
}
