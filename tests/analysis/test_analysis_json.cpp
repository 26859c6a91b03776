/*
 * Checks the JSON text written for an analysis result against Qt's JSON parser. Every field must
 * appear, in the order of the record, with values that read back exactly. Slot arrays are written
 * without their unused slot 0, so compareArray and compareGrades match JSON index i − 1 with array
 * index i. Case A gives a real result, and an edited index sentence checks that quotes,
 * backslashes and control characters survive the round trip.
 */
#include "analysis/Analysis.h"
#include "analysis/AnalysisJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Case A in slots 1 to 24, with slot 0 left at zero.
SlotArray caseA() {
  const double v[24] = {42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                        35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};
  SlotArray a{};
  for (int i = 0; i < 24; ++i)
    a[i + 1] = v[i];
  return a;
}

// The JSON array holds N − 1 values, since slot 0 of the record is left out, and each one must
// equal its slot exactly.
template <std::size_t N> void compareArray(const QJsonValue &json, const std::array<double, N> &a) {
  const QJsonArray arr = json.toArray();
  QCOMPARE(arr.size(), qsizetype(N - 1));
  for (std::size_t i = 1; i < N; ++i)
    QCOMPARE(arr[qsizetype(i - 1)].toDouble(), a[i]); // exact: the text reads back to the same double
}

// The same check for grade arrays, read back as integers.
template <std::size_t N> void compareGrades(const QJsonValue &json, const std::array<int, N> &a) {
  const QJsonArray arr = json.toArray();
  QCOMPARE(arr.size(), qsizetype(N - 1));
  for (std::size_t i = 1; i < N; ++i)
    QCOMPARE(arr[qsizetype(i - 1)].toInt(), a[i]);
}

} // namespace

class TestAnalysisJson : public QObject {
  Q_OBJECT
private slots:
  void objectHasEveryField() {
    AnalysisResult r;
    QCOMPARE(ComputeAnalysisAtAge(caseA(), true, 35, kBuiltinMeridianFactor, r), AnalysisStatus::Ok);
    const QByteArray json = AnalysisResultToJson(r);
    std::string appended = "x";
    // Appending to a non-empty string must add exactly the bytes that AnalysisResultToJson
    // returns.
    AppendAnalysisJson(appended, r);
    QCOMPARE(QByteArray::fromStdString(appended), "x" + json);
    // AnalysisJsonMaxSize must give an upper bound on the text length for this result.
    QVERIFY(json.size() <= qsizetype(AnalysisJsonMaxSize(r)));
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QStringList keys = {"BodyEnergy",
                              "LowEnergy",
                              "CorrectedValue",
                              "Deviation",
                              "ThresholdUnit",
                              "StrongExcess",
                              "Excess",
                              "Deficiency",
                              "StrongDeficiency",
                              "SideDifference",
                              "StrongSideDifference",
                              "GroupMean",
                              "YinMean",
                              "YangMean",
                              "UpperMean",
                              "LowerMean",
                              "LeftMean",
                              "RightMean",
                              "MinGroupMean",
                              "MaxGroupMean",
                              "PairMean",
                              "ElementValue",
                              "PointGrade",
                              "MeridianGrade",
                              "SideGrade",
                              "PairGrade",
                              "PairDiffGrade",
                              "ElementGrade",
                              "IndexGrade",
                              "IndexText",
                              "OverallBalance",
                              "PointBalance",
                              "MeridianBalance",
                              "LeftBalanceMean",
                              "RightBalanceMean"};
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    // QJsonObject::keys returns the keys sorted, so comparing with the sorted list proves that
    // nothing is missing and nothing extra is present.
    QCOMPARE(o.keys(), sortedKeys);
    // Written in the order of the record.
    qsizetype last = -1;
    for (const QString &k : keys) {
      // The leading quote and trailing colon keep a key such as Excess from matching inside
      // StrongExcess.
      const qsizetype at = json.indexOf("\"" + k.toUtf8() + "\":");
      QVERIFY2(at > last, qPrintable(k));
      last = at;
    }

    QCOMPARE(o["BodyEnergy"].toDouble(), r.BodyEnergy);
    QCOMPARE(o["LowEnergy"].toBool(), false);
    QCOMPARE(o["ThresholdUnit"].toDouble(), r.ThresholdUnit);
    QCOMPARE(o["StrongSideDifference"].toDouble(), r.StrongSideDifference);
    QCOMPARE(o["MinGroupMean"].toDouble(), r.MinGroupMean);
    QCOMPARE(o["OverallBalance"].toDouble(), r.OverallBalance);
    QCOMPARE(o["RightBalanceMean"].toDouble(), r.RightBalanceMean);
    compareArray(o["CorrectedValue"], r.CorrectedValue);
    compareArray(o["Deviation"], r.Deviation);
    compareArray(o["GroupMean"], r.GroupMean);
    compareArray(o["PairMean"], r.PairMean);
    compareArray(o["PointBalance"], r.PointBalance);
    compareGrades(o["PointGrade"], r.PointGrade);
    compareGrades(o["PairDiffGrade"], r.PairDiffGrade);
    compareGrades(o["IndexGrade"], r.IndexGrade);
    // Element tables are written as 7 rows of 3, again without slot 0 in either dimension.
    const QJsonArray rows = o["ElementValue"].toArray(), gradeRows = o["ElementGrade"].toArray();
    QCOMPARE(rows.size(), 7);
    QCOMPARE(gradeRows.size(), 7);
    for (int row = 1; row <= 7; ++row) {
      QCOMPARE(rows[row - 1].toArray().size(), 3);
      for (int c = 1; c <= 3; ++c) {
        QCOMPARE(rows[row - 1].toArray()[c - 1].toDouble(), r.ElementValue[row][c]);
        QCOMPARE(gradeRows[row - 1].toArray()[c - 1].toInt(), r.ElementGrade[row][c]);
      }
    }
    const QJsonArray texts = o["IndexText"].toArray();
    QCOMPARE(texts.size(), 5);
    for (int i = 1; i <= 5; ++i)
      QCOMPARE(texts[i - 1].toString(), r.IndexText[i]);
    // Sentences are written as raw UTF-8 rather than as escapes, and numbers in shortest form, for
    // example 10 rather than 10.0.
    QVERIFY(json.contains("\"IndexText\":[\"体能及元气状态正常\","));
    QVERIFY(json.contains("\"PointBalance\":[9.4,10,10,9.7,"));
  }

  void textsAreEscaped() {
    AnalysisResult r;
    ComputeAnalysisAtAge(caseA(), false, 40, kBuiltinMeridianFactor, r);
    // Quote, backslash, newline and tab all need escaping in JSON, and parsing must give the same
    // text back.
    r.IndexText[2] = QStringLiteral("a \"quoted\" \\ back\nline\t说明");
    const QJsonObject o = QJsonDocument::fromJson(AnalysisResultToJson(r)).object();
    QCOMPARE(o["IndexText"].toArray()[1].toString(), r.IndexText[2]);
    // The neighbouring sentence must be left untouched by the escaping.
    QCOMPARE(o["IndexText"].toArray()[0].toString(), r.IndexText[1]);
  }
};

QTEST_GUILESS_MAIN(TestAnalysisJson)
#include "test_analysis_json.moc"
