// Differentiation and advice: the lists and their echo rows, the composed
// texts of every kind of entry, programme matching through the databases
// (ProFlg, the energy bound, the two ages, programmes of one name), the
// program buttons and the advice command.
#include "AdviceFixture.h"
#include "analysis/Advice.h"
#include "analysis/Analysis.h"
#include "analysis/IndexGrading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A normal result with the given point grades (slot, grade).
AnalysisResult graded(std::initializer_list<std::pair<int, int>> grades) {
  // Every field not set here keeps AnalysisResult's default; BodyEnergy 45 is the baseline that
  // programmeMatching raises.
  AnalysisResult r;
  r.BodyEnergy = 45;
  for (auto [slot, g] : grades)
    r.PointGrade[size_t(slot)] = g;
  return r;
}

QStringList texts(const QList<AdviceEntry> &l) {
  QStringList t;
  for (const AdviceEntry &e : l)
    t << e.text;
  return t;
}

QString field(const char *f, int key) {
  return TopicFieldText(f, key);
}

} // namespace

class TestAdvice : public QObject {
  Q_OBJECT
private slots:
  void listsAndEchoRows();
  void indexTexts_data();
  void indexTexts();
  void meridianTexts();
  void missingTopic();
  void programmeMatching();
  void programmeAges();
  void programButtons();
  void adviceCommand();
  void adviceCommandRejects_data();
  void adviceCommandRejects();
};

void TestAdvice::listsAndEchoRows() {
  // No abnormal meridian: the five index entries and an empty diet list.
  AnalysisResult r = graded({{1, 1}, {22, 1}});
  // With no abnormal meridian, only the five index entries appear, each prefixed by three spaces.
  QCOMPARE(texts(SingleMeridianList(r)), QStringList({"   身体能量状况", "   精神压力状态", "   肌肉骨骼系统",
                                                      "   机体新陈代谢", "   自律神经功能"}));
  QVERIFY(DietList(r).isEmpty());

  // LR with 1 and -1 is abnormal (neither excess nor deficient); ST both
  // above, LU both below; listed in table order.
  r = graded({{20, 1}, {14, -1}, {18, 2}, {24, 1}, {1, -1}, {7, -3}});
  // Points 20 and 14 (1 and -1) make meridian 8 mixed, 18 and 24 make 12 excess, and 1 and 7 make
  // 1 deficient. Meridian 2 has no graded point and stays normal.
  QCOMPARE(MeridianStateOf(r, 8), MeridianState::Mixed);
  QCOMPARE(MeridianStateOf(r, 12), MeridianState::Excess);
  QCOMPARE(MeridianStateOf(r, 1), MeridianState::Deficient);
  QCOMPARE(MeridianStateOf(r, 2), MeridianState::Normal);
  const QList<AdviceEntry> single = SingleMeridianList(r), diet = DietList(r);
  QCOMPARE(texts(single).mid(5), QStringList({"【肺经异常辨证】", "【肝经异常辨证】", "【胃经异常辨证】"}));
  QCOMPARE(texts(diet), QStringList({"【肺经异常食疗】", "【肝经异常食疗】", "【胃经异常食疗】"}));
  // Index entries carry keys 13 to 17. Each meridian entry carries its meridian number, e.g. LR at
  // row 6 has key 8; the diet entries use the same keys.
  QCOMPARE(single.at(0).key, 13);
  QCOMPARE(single.at(4).key, 17);
  QCOMPARE(single.at(6).key, 8);
  QCOMPARE(diet.at(2).key, 12);

  // Echo rows: a meridian entry and its diet entry five places earlier;
  // index entries have none.
  for (int row = 0; row < 5; ++row)
    QCOMPARE(DietRowOfSingleRow(row, diet.size()), -1);
  // Single row 5 + i echoes diet row i while i < diet.size(). Rows 0–4 and row 8 (past the three
  // diet rows) give -1.
  QCOMPARE(DietRowOfSingleRow(5, diet.size()), 0);
  QCOMPARE(DietRowOfSingleRow(7, diet.size()), 2);
  QCOMPARE(DietRowOfSingleRow(8, diet.size()), -1);
  // The inverse: diet row i maps to single row i + 5 when i is in range; -1 or a row past the end
  // gives -1.
  QCOMPARE(SingleRowOfDietRow(0, single.size()), 5);
  QCOMPARE(SingleRowOfDietRow(2, single.size()), 7);
  QCOMPARE(SingleRowOfDietRow(3, single.size()), -1);
  QCOMPARE(SingleRowOfDietRow(-1, single.size()), -1);
}

void TestAdvice::indexTexts_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("grade");
  QTest::addColumn<QString>("upper");
  // Each upper text starts with DtMA1. The second field, as these rows show, is DtMA2 at grade 0,
  // DtMH1 above 0 and DtML1 below 0.
  QTest::newRow("body energy normal") << 13 << 0 << field("DtMA1", 13) + "\n\n" + field("DtMA2", 13);
  QTest::newRow("upper/lower above") << 14 << 2 << field("DtMA1", 14) + "\n\n" + field("DtMH1", 14);
  QTest::newRow("yin/yang below") << 16 << -1 << field("DtMA1", 16) + "\n\n" + field("DtML1", 16);
  // Only the body-energy index (key 13) at -3 appends LowBodyEnergyAdvice; key 15 at -3 does not.
  QTest::newRow("body energy -3 adds the warning")
      << 13 << -3 << field("DtMA1", 13) + "\n\n" + field("DtML1", 13) + "\n\n" + LowBodyEnergyAdvice();
  QTest::newRow("left/right -3, no warning") << 15 << -3 << field("DtMA1", 15) + "\n\n" + field("DtML1", 15);
  QTest::newRow("high/low above") << 17 << 3 << field("DtMA1", 17) + "\n\n" + field("DtMH1", 17);
}

void TestAdvice::indexTexts() {
  QFETCH(int, key);
  QFETCH(int, grade);
  QFETCH(QString, upper);
  AdviceFolder f;
  f.open();
  AdviceSource source;
  QString err;
  QVERIFY2(source.load(f.working(), f.ctx.database().reference(), f.ctx.database().programme(), &err),
           qPrintable(err));
  AnalysisResult r = graded({});
  // IndexGrade is indexed by key - 12, so key 13 sets slot 1. The index entries sit at list rows
  // key - 13.
  r.IndexGrade[size_t(key - 12)] = grade;
  const AdviceEntry entry = SingleMeridianList(r).at(key - 13);
  const DifferentiationTexts t = SingleMeridianTexts(entry, r, source.topic(key));
  QCOMPARE(t.upper, upper);
  // No index row here fills the lower box.
  QVERIFY(t.lower.isEmpty());
}

void TestAdvice::meridianTexts() {
  AdviceFolder f;
  f.open();
  AdviceSource source;
  QString err;
  QVERIFY2(source.load(f.working(), f.ctx.database().reference(), f.ctx.database().programme(), &err),
           qPrintable(err));
  // LU deficient, PC mixed (1 and -1), ST excess.
  const AnalysisResult r = graded({{1, -1}, {7, -2}, {2, 1}, {8, -1}, {18, 3}, {24, 1}});
  const QList<AdviceEntry> single = SingleMeridianList(r), diet = DietList(r);
  // Five index entries plus three meridian entries.
  QCOMPARE(single.size(), 8);
  const QString general1 = field("DtMA1", 1) + QStringLiteral("\n第二行"); // stored CR LF

  DifferentiationTexts t = SingleMeridianTexts(single.at(5), r, source.topic(1));
  // Deficient: the header, DtMA2, the general DtMA1 with its CR LF read as "\n", then DtML1. The
  // lower box is DtML5, and the diet text is DtMA3 plus DtML4. Excess (topic 12 below) uses DtMH1,
  // DtMH5 and DtMH4 instead.
  QCOMPARE(t.upper, "【肺经异常辨证】\n\n" + field("DtMA2", 1) + "\n\n" + general1 + "\n\n" + field("DtML1", 1));
  QCOMPARE(t.lower, field("DtML5", 1));
  QCOMPARE(DietText(diet.at(0), r, source.topic(1)), field("DtMA3", 1) + "\n\n" + field("DtML4", 1));

  // Mixed: the general texts only, an empty Ryodoraku box.
  t = SingleMeridianTexts(single.at(6), r, source.topic(2));
  // A mixed entry ends with a single "\n" where a state-specific field would follow; its diet text
  // ends the same way.
  QCOMPARE(t.upper, "【心包经异常辨证】\n\n" + field("DtMA2", 2) + "\n\n" + field("DtMA1", 2) + "\n");
  QVERIFY(t.lower.isEmpty());
  QCOMPARE(DietText(diet.at(1), r, source.topic(2)), field("DtMA3", 2) + "\n");

  t = SingleMeridianTexts(single.at(7), r, source.topic(12));
  QVERIFY(t.upper.endsWith("\n\n" + field("DtMH1", 12)));
  QCOMPARE(t.lower, field("DtMH5", 12));
  QCOMPARE(DietText(diet.at(2), r, source.topic(12)), field("DtMA3", 12) + "\n\n" + field("DtMH4", 12));
}

void TestAdvice::missingTopic() {
  AdviceFolder f;
  f.open();
  AdviceSource source;
  QString err;
  QVERIFY(source.load(f.working(), f.ctx.database().reference(), f.ctx.database().programme(), &err));
  QVERIFY(!source.topic(kMissingTopic));
  QVERIFY(source.topic(17));
  // Points 15 and 21 make KI excess. Its entry lands at row 5 and carries key 9, the topic absent
  // from SOMTDB.
  const AnalysisResult r = graded({{15, 1}, {21, 1}}); // KI excess
  const AdviceEntry entry = SingleMeridianList(r).at(5);
  QCOMPARE(entry.key, kMissingTopic);
  const DifferentiationTexts t = SingleMeridianTexts(entry, r, source.topic(entry.key));
  QVERIFY(t.upper.isEmpty() && t.lower.isEmpty());
  // A null topic yields an empty diet text rather than an error.
  QVERIFY(DietText(DietList(r).at(0), r, nullptr).isEmpty());
}

void TestAdvice::programmeMatching() {
  AdviceFolder f;
  // A condition row at position 2 with ProFlg set. A programme that has this row and fails it is
  // dropped, even when another row matches.
  const QVariantMap flagged{{"ProCond", Digits({{2, '1'}})}, {"ProAnd", Digits({})}, {"ProFlg", true}};
  f.addProgrammes(DbFile::Working,
                  {
                      {"E1", "体能偏旺", {{{"ProCond", Digits({{1, '2'}})}, {"ProAnd", Digits({})}}}, {}},
                      // The first row matches, the flagged second one fails: rejected.
                      {"E2", "被否决", {{{"ProCond", Digits({{1, '2'}})}}, flagged}, {}},
                      // The same with the second row not flagged: listed.
                      {"E3", "未否决",
                       {{{"ProCond", Digits({{1, '2'}})}}, {{"ProCond", Digits({{2, '1'}})}, {"ProFlg", false}}},
                       {}},
                      {"E4", "体能45", {{{"ProCond", Digits({{1, '4'}})}, {"ProEng", 45.0}}}, {}},
                      {"E5", "无条件行", {}, {}},
                  });
  // Two multi-meridian programmes of one name keep their own keys.
  f.addProgrammes(DbFile::Programme, {
                                         {"M1", "同名", {{{"ProCond", Digits({{24, '1'}})}}}, {}},
                                         {"M2", "同名", {{{"ProCond", Digits({{24, '1'}})}}}, {}},
                                         {"M3", "女性", {{{"ProCond", Digits({{24, '2'}})}}}, {}},
                                     });
  f.open();
  AdviceSource source;
  QString err;
  QVERIFY2(source.load(f.working(), f.ctx.database().reference(), f.ctx.database().programme(), &err),
           qPrintable(err));
  // All five expert programmes load, including E5, which has no condition rows and is never listed
  // below.
  QCOMPARE(source.expertCatalogue().size(), 5);

  auto names = [](const QList<ProgrammeEntry> &l) {
    QStringList n;
    for (const ProgrammeEntry &e : l)
      n << e.ProName;
    return n;
  };
  AnalysisResult r = graded({});
  r.IndexGrade[1] = 1;
  r.BodyEnergy = 45.9;
  AdviceLists lists = source.lists(r, true, 0, 2026);
  QCOMPARE(names(lists.ExpertProgrammes), QStringList({"体能偏旺", "未否决", "体能45"}));
  QCOMPARE(names(lists.MultiMeridianProgrammes), QStringList({"同名", "同名"}));
  // Both are named 同名 but keep separate MKEYs. Looking up the second by its key returns its own
  // default description, "说明 M2".
  QVERIFY(lists.MultiMeridianProgrammes.at(0).MKEY != lists.MultiMeridianProgrammes.at(1).MKEY);
  QCOMPARE(ProgrammeDescription(*source.multiMeridianProgramme(lists.MultiMeridianProgrammes.at(1).MKEY)),
           QStringLiteral("说明 M2"));
  QCOMPARE(source.expertProgramme(lists.ExpertProgrammes.at(0).MKEY)->ProNo, QStringLiteral("E1"));

  r.BodyEnergy = 46.0;
  lists = source.lists(r, false, 0, 2026);
  QCOMPARE(names(lists.ExpertProgrammes), QStringList({"体能偏旺", "未否决"}));
  QCOMPARE(names(lists.MultiMeridianProgrammes), QStringList({"女性"}));
}

void TestAdvice::programmeAges() {
  AdviceFolder f;
  f.addProgrammes(DbFile::Working,
                  {{"A1", "青年", {{{"ProCond", Digits({{23, '3'}, {24, '1'}})}, {"ProAGL", 20.0}, {"ProAGH", 40.0}}}, {}},
                   {"A2", "长者", {{{"ProCond", Digits({{23, '1'}, {24, '1'}})}, {"ProAGL", 100.0}}}, {}}});
  f.open();
  AdviceSource source;
  QString err;
  QVERIFY(source.load(f.working(), f.ctx.database().reference(), f.ctx.database().programme(), &err));
  const AnalysisResult r = graded({});
  // The birth is a day number and 2026 is the present year passed to lists.
  auto names = [&](double birth) {
    QStringList n;
    for (const ProgrammeEntry &e : source.lists(r, true, birth, 2026).ExpertProgrammes)
      n << e.ProName;
    return n;
  };
  // The present year minus the birth year, not days / 365.
  QCOMPARE(names(ToDayNumber(QDate(1996, 12, 31))), QStringList({"青年"}));
  // 1996 gives age 30, inside A1's 20 to 40, though fewer than 30 × 365 days have passed. 1985
  // gives 41, above A1's ProAGH 40 and below A2's ProAGL 100, so nothing is listed.
  QCOMPARE(names(ToDayNumber(QDate(1985, 1, 1))), QStringList());
  // Born this year: age 0, every age condition is skipped.
  QCOMPARE(names(ToDayNumber(QDate(2026, 3, 1))), QStringList({"青年", "长者"}));
  // No birth date counts as born in 1899: 127.
  QCOMPARE(names(0), QStringList({"长者"}));
}

void TestAdvice::programButtons() {
  ProgrammeRecord p;
  // Each character of ProFn enables one button: in "1011", buttons 1, 3 and 4 are on and button 2
  // is off.
  p.ProFn = QStringLiteral("1011");
  p.ProPrg[1] = QStringLiteral("  viewer  ");
  p.ProParm[1] = QStringLiteral(" /tmp/a.pdf ");
  p.ProParm[3] = QStringLiteral("http://example.org/");
  QCOMPARE(ProgramButtonEnabled(p, 1), true);
  QCOMPARE(ProgramButtonEnabled(p, 2), false);
  QCOMPARE(ProgramButtonEnabled(p, 4), true);
  p.ProFn = QStringLiteral("1");
  QCOMPARE(ProgramButtonEnabled(p, 3), false); // a short ProFn: the rest unusable
  RecordingLauncher launcher;
  launcher.executables << QStringLiteral("viewer"); // a program the launcher finds
  // StartProgrammeProgram still records a call for button 3, which ProFn "1" disables, so it does
  // not check ProFn itself. Program and parameter are trimmed before launching.
  StartProgrammeProgram(launcher, p, 1);
  StartProgrammeProgram(launcher, p, 3);
  QCOMPARE(launcher.calls.size(), 2);
  QCOMPARE(launcher.calls.at(0).program, QStringLiteral("viewer"));
  QCOMPARE(launcher.calls.at(0).parameters, QStringLiteral("/tmp/a.pdf"));
  QVERIFY(launcher.calls.at(1).program.isEmpty()); // a document without a program
  QCOMPARE(launcher.calls.at(1).parameters, QStringLiteral("http://example.org/"));
  QCOMPARE(AdviceButtonCaption(2), QStringLiteral("禁  忌"));
  // An advice field left unset yields an empty text.
  QCOMPARE(AdviceButtonText(p, 5), QString());
}

namespace {
// The case A arguments with every option valid. The values are slots 1–24 written with
// QString::number and joined by commas; adviceCommandRejects changes one option at a time.
QStringList caseAArgs(const QString &dir) {
  QStringList values;
  const SlotArray v = CaseAValues();
  for (int k = 1; k <= 24; ++k)
    values << QString::number(v[size_t(k)]);
  return {"advice",       "--values", values.join(u','), "--sex",     "M", "--birth", "1990-01-01", "--date",
          "2025-01-01 10:00:00", "--today", "2026-06-01",   "--data-dir", dir};
}
} // namespace

void TestAdvice::adviceCommand() {
  AdviceFolder f;
  // Case A: yin/yang grade -1, point 22 (BL right) grade 1 only: no meridian entry.
  f.addProgrammes(DbFile::Working, {{"E1", "代谢偏快", {{{"ProCond", Digits({{4, '2'}})}}}, {}}});
  f.addProgrammes(DbFile::Programme, {{"M1", "男性", {{{"ProCond", Digits({{24, '1'}})}}}, {}}});
  QProcess p;
  // SOVA_CLI is a string-literal macro naming the command-line executable.
  p.start(QStringLiteral(SOVA_CLI), caseAArgs(f.dir.path()));
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.exitCode(), 0);
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  const QJsonArray single = o.value("SingleMeridianList").toArray();
  // Only the index entries, at rows 0–4 with keys 13–17, so row 3 has key 16.
  QCOMPARE(single.size(), 5);
  QCOMPARE(single.at(3).toObject().value("text").toString(), QStringLiteral("   机体新陈代谢"));
  QCOMPARE(single.at(3).toObject().value("key").toInt(), 16);
  QCOMPARE(single.at(3).toObject().value("upper").toString(), field("DtMA1", 16) + "\n\n" + field("DtML1", 16));
  QCOMPARE(single.at(0).toObject().value("upper").toString(), field("DtMA1", 13) + "\n\n" + field("DtMA2", 13));
  QCOMPARE(single.at(0).toObject().value("lower").toString(), QString());
  QVERIFY(o.value("DietList").toArray().isEmpty());
  const QJsonArray expert = o.value("ExpertProgrammes").toArray();
  QCOMPARE(expert.size(), 1);
  QCOMPARE(expert.at(0).toObject().value("ProName").toString(), QStringLiteral("代谢偏快"));
  QVERIFY(expert.at(0).toObject().value("MKEY").toInteger() > 0);
  // Expert programmes come out as objects with ProName and MKEY, while multi-meridian programmes
  // come out as a plain array of names.
  QCOMPARE(o.value("MultiMeridianProgrammes").toArray(), QJsonArray({"男性"}));
}

void TestAdvice::adviceCommandRejects_data() {
  // Each row replaces the value that follows an option, or appends the option and its value when
  // caseAArgs lacks it, as with --factors.
  QTest::addColumn<QStringList>("change"); // option, new value
  QTest::newRow("a value not a number") << QStringList{"--values", "abc"};
  QTest::newRow("a value of 0") << QStringList{"--values", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"};
  QTest::newRow("a negative value") << QStringList{"--values", "-1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"};
  QTest::newRow("23 values") << QStringList{"--values", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"};
  QTest::newRow("an impossible birth date") << QStringList{"--birth", "1990-02-30"};
  QTest::newRow("an impossible measurement date") << QStringList{"--date", "2025-13-01 10:00:00"};
  QTest::newRow("an impossible today") << QStringList{"--today", "yesterday"};
  QTest::newRow("a sex that is neither") << QStringList{"--sex", "X"};
  QTest::newRow("eleven factors") << QStringList{"--factors", "1,1,1,1,1,1,1,1,1,1,1"};
}

void TestAdvice::adviceCommandRejects() {
  QFETCH(QStringList, change);
  AdviceFolder f;
  QStringList args = caseAArgs(f.dir.path());
  const int at = int(args.indexOf(change.at(0)));
  if (at >= 0)
    args[at + 1] = change.at(1);
  else
    args << change;
  QProcess p;
  p.start(QStringLiteral(SOVA_CLI), args);
  QVERIFY(p.waitForFinished(30000));
  // Rejected input exits with code 2, writes nothing to standard output and writes a message to
  // standard error.
  QCOMPARE(p.exitCode(), 2);
  QVERIFY(p.readAllStandardOutput().isEmpty());
  QVERIFY(!p.readAllStandardError().isEmpty());
}

QTEST_MAIN(TestAdvice)
#include "test_advice.moc"
