#pragma once
// Differentiation and advice: which single-meridian, diet, expert and
// multi-meridian entries apply to an analysed measurement, and the texts each
// entry shows. Texts come from the reference topics (SOMTDB, deciphered with
// key 1) and from the programme tables of the working database (expert
// programmes) and of the programme database (multi-meridian programmes).
// Lines of every composed text are separated by "\n".
#include "base/AnalysisResult.h"
#include "records/ProgrammeStore.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class Launcher;

// Topic keys of SOMTDB: 1..12 the meridians, 13..17 the five indices.
inline constexpr int kFirstIndexTopic = 13;
// The five index entries always lead the single-meridian list; diet entry j
// belongs to single-meridian entry j + kIndexEntries.
inline constexpr int kIndexEntries = 5;

// Both points of a meridian graded: Normal when either grade is 0, Mixed when
// one is above and one below 0 (abnormal, but neither excess nor deficient).
enum class MeridianState { Normal, Excess, Deficient, Mixed };
MeridianState MeridianStateOf(const AnalysisResult &r, int meridian);
inline bool IsAbnormal(MeridianState s) { return s != MeridianState::Normal; }

struct AdviceEntry {
  QString text;
  int key = 0; // topic key
  bool isIndex() const { return key >= kFirstIndexTopic; }
};

struct ProgrammeEntry {
  qint64 MKEY = 0; // the programme's own key: two programmes may share a name
  QString ProName;
};

struct AdviceLists {
  QList<AdviceEntry> SingleMeridianList;
  QList<AdviceEntry> DietList;
  QList<ProgrammeEntry> ExpertProgrammes;
  QList<ProgrammeEntry> MultiMeridianProgrammes;
};

// The five index entries, then one per abnormal meridian (LU, PC, ... ST).
QList<AdviceEntry> SingleMeridianList(const AnalysisResult &r);
// One per abnormal meridian, in the same order.
QList<AdviceEntry> DietList(const AnalysisResult &r);
// The entry of the other list that choosing an entry chooses too (without
// choosing back); -1 when there is none.
int DietRowOfSingleRow(int singleRow, int dietCount);
int SingleRowOfDietRow(int dietRow, int singleCount);

struct DifferentiationTexts {
  QString upper; // "详细说明"
  QString lower; // "良导络辨证"
};
// The texts of a single-meridian entry; empty when its topic is missing.
DifferentiationTexts SingleMeridianTexts(const AdviceEntry &entry, const AnalysisResult &r,
                                         const ReferenceTopic *topic);
// The text of a diet entry ("食物疗法表列"); empty when its topic is missing.
QString DietText(const AdviceEntry &entry, const AnalysisResult &r, const ReferenceTopic *topic);

// A deciphered SOMTDB text with its line breaks as "\n".
QString TopicText(const ReferenceTopic &topic, const QString &field);

// The programmes of one database with their conditions, read once.
class ProgrammeCatalogue {
public:
  bool load(QSqlDatabase db, QString *error);
  void clear() { m_programmes.clear(); }
  // Matching programmes in catalogue order; age is the programme age.
  QList<ProgrammeEntry> matching(const AnalysisResult &r, int age, bool MaleSubject) const;
  const ProgrammeRecord *find(qint64 mkey) const;
  int size() const { return int(m_programmes.size()); }

private:
  struct Programme {
    ProgrammeRecord record;
    QList<ProgrammeCondition> conditions;
  };
  QList<Programme> m_programmes;
};

// What the advice pages need from the three databases, read when the analysis
// window opens and consulted for every measurement it shows.
class AdviceSource {
public:
  // Reads the reference topics and both catalogues. A database that cannot
  // be read leaves its part empty and the message in *error.
  bool load(QSqlDatabase working, QSqlDatabase reference, QSqlDatabase programme, QString *error);

  // The four lists for an analysed measurement; presentYear is the calendar
  // year of today (programme age = presentYear − birth year, 1899 without a
  // birth date).
  AdviceLists lists(const AnalysisResult &r, bool MaleSubject, double BirthDate, int presentYear) const;

  const ReferenceTopic *topic(int key) const;
  const ProgrammeRecord *expertProgramme(qint64 mkey) const { return m_expert.find(mkey); }
  const ProgrammeRecord *multiMeridianProgramme(qint64 mkey) const { return m_multi.find(mkey); }
  const ProgrammeCatalogue &expertCatalogue() const { return m_expert; }
  const ProgrammeCatalogue &multiMeridianCatalogue() const { return m_multi; }

private:
  QHash<int, ReferenceTopic> m_topics;
  ProgrammeCatalogue m_expert, m_multi;
};

// The five advice buttons of a multi-meridian programme ("营养素", "禁  忌",
// "药  膳", "花草茶", "按  摩") and the field each shows (ProHel1..5).
QString AdviceButtonCaption(int n); // 1..5
QString AdviceButtonText(const ProgrammeRecord &p, int n);
// A programme's description (ProData) with its line breaks as "\n".
QString ProgrammeDescription(const ProgrammeRecord &p);

// Program button n (1..4) of an expert programme: usable when character n of
// ProFn is "1"; starts ProPrg n with ProParm n as the custom functions do.
bool ProgramButtonEnabled(const ProgrammeRecord &p, int n);
void StartProgrammeProgram(Launcher &launcher, const ProgrammeRecord &p, int n);
