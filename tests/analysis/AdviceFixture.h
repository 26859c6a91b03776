/*
 * Builds a temporary data folder for the advice tests. The constructor creates the working,
 * reference and programme database files, fills the reference table SOMTDB with enciphered topic
 * texts, and points an AppContext at the folder; that context has a virtual clock, a scripted
 * prompter and a recording launcher. Programmes must be written with addProgrammes before open(),
 * because addProgrammes opens the file through its own named connection and closes it again.
 * Subjects and measurements go in through working() after open(). Digits and CaseAValues build the
 * 24-position condition strings and the 24-slot measurement arrays that the tests feed in.
 */
#pragma once
// A data folder for the advice and the analysis window: reference topics whose
// texts name their field and key ("DtMA1 #13"; topic 9 is missing), expert
// programmes in the working database and multi-meridian programmes in the
// programme database, opened through a context with a virtual clock.
#include "base/Cipher.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Launcher.h"
#include "base/Prompter.h"
#include "records/Database.h"
#include "records/DbTransaction.h"
#include "records/RecordStore.h"
#include "shell/AppContext.h"

#include <QTemporaryDir>
#include <QtTest>

// The nine topic columns of SOMTDB. fillReference writes each of them for every key, so a test can
// predict any stored text with TopicFieldText.
inline const char *const kTopicFields[] = {"DtMA1", "DtMA2", "DtMA3", "DtMH1", "DtMH4",
                                           "DtMH5", "DtML1", "DtML4", "DtML5"};
// fillReference skips this key, so a topic lookup for it finds no row.
inline constexpr int kMissingTopic = 9;

// The text a topic field holds in this folder.
inline QString TopicFieldText(const char *field, int key) {
  // For example, ("DtML1", 4) gives "DtML1 #4".
  return QStringLiteral("%1 #%2").arg(QLatin1String(field)).arg(key);
}

// Conditions: 24 digits with the given ones set.
inline QString Digits(std::initializer_list<std::pair<int, char>> at) {
  // Positions are 1-based: Digits({{2, '1'}}) gives a '0', then a '1', then 22 more zeros. A
  // position outside 1..24 is not checked.
  QString s(24, u'0');
  for (auto [n, d] : at)
    s[n - 1] = QLatin1Char(d);
  return s;
}

// One programme for addProgrammes: a SoPro row plus its SoPrDt condition rows.
struct FixtureProgramme {
  QString ProNo, ProName;
  QList<QVariantMap> rows; // SoPrDt fields besides ProNo
  QVariantMap extra;       // further SoPro fields
};

struct AdviceFolder {
  QTemporaryDir dir;
  VirtualClock clock;
  ScriptedPrompter prompter;
  RecordingLauncher launcher;
  AppContext ctx{&clock, &prompter, &launcher};

  AdviceFolder() {
    // A fixed present time, so time-dependent code sees the same "now" on every run.
    clock.setNow(QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
    QString err;
    const QString p = dir.path() + u'/';
    // Any failure aborts the whole test run with qFatal, because no test can work without all
    // three files.
    if (!CreateDatabaseFile(p + QLatin1String(DbFile::Working), DatabaseKind::Working, &err) ||
        !CreateDatabaseFile(p + QLatin1String(DbFile::Reference), DatabaseKind::Reference, &err) ||
        !CreateDatabaseFile(p + QLatin1String(DbFile::Programme), DatabaseKind::Programme, &err))
      qFatal("data folder: %s", qPrintable(err));
    // The reference file is filled while the context does not hold it open; the context opens the
    // folder only in open().
    fillReference(p + QLatin1String(DbFile::Reference));
    ctx.dataFolder = p;
    ctx.SetDefaultSettings();
    ctx.applySettingsModes();
  }
  // The context's database is closed here, in the destructor body, before the members are
  // destroyed and QTemporaryDir removes the folder.
  ~AdviceFolder() { ctx.database().close(); }

  void open() {
    QString err;
    if (!ctx.database().open(dir.path(), &err))
      qFatal("open: %s", qPrintable(err));
  }
  QSqlDatabase working() const { return ctx.database().working(); }

  void fillReference(const QString &path) {
    QString err;
    QSqlDatabase db = OpenDatabaseFile(path, OpenMode::ReadWrite, QStringLiteral("fixture-ref"), &err);
    // Keys 1 to 17 with kMissingTopic skipped, so 16 rows.
    for (int key = 1; key <= 17; ++key) {
      if (key == kMissingTopic)
        continue;
      QVariantMap row{{QStringLiteral("MKEY"), key}};
      for (const char *f : kTopicFields) {
        QString text = TopicFieldText(f, key);
        // Only key 1's DtMA1 gets a second line joined with CR LF. This lets meridianTexts check
        // that the break is read back as "\n".
        if (key == 1 && QLatin1String(f) == QLatin1String("DtMA1"))
          text += QStringLiteral("\r\n第二行"); // stored line breaks come out as "\n"
        // The text is stored through EncipherText with argument 1. The tests compare against the
        // plain TopicFieldText, so the reading side has to reverse it.
        row.insert(QLatin1String(f), EncipherText(text, 1));
      }
      if (!InsertRow(db, QStringLiteral("SOMTDB"), row, &err))
        qFatal("SOMTDB: %s", qPrintable(err));
    }
    // The copied handle is dropped first, so the named connection is no longer in use when it is
    // removed.
    db = QSqlDatabase();
    CloseDatabaseConnection(QStringLiteral("fixture-ref"));
  }

  // Writes programmes into the working (expert) or programme database file.
  // Call before open().
  void addProgrammes(const char *file, const QList<FixtureProgramme> &programmes) {
    QString err;
    QSqlDatabase db = OpenDatabaseFile(dir.path() + u'/' + QLatin1String(file), OpenMode::ReadWrite,
                                       QStringLiteral("fixture-pro"), &err);
    for (const FixtureProgramme &p : programmes) {
      // extra is applied first. ProNo and ProName then overwrite any same keys in it. ProData and
      // ProHel1..5 are filled only when extra lacks them, e.g. ProData "说明 E1" and ProHel2 "E1
      // 建议2".
      QVariantMap pro = p.extra;
      pro.insert(QStringLiteral("ProNo"), p.ProNo);
      pro.insert(QStringLiteral("ProName"), p.ProName);
      if (!pro.contains(QStringLiteral("ProData")))
        pro.insert(QStringLiteral("ProData"), QStringLiteral("说明 ") + p.ProNo);
      for (int n = 1; n <= 5; ++n)
        if (!pro.contains(QStringLiteral("ProHel%1").arg(n)))
          pro.insert(QStringLiteral("ProHel%1").arg(n), QStringLiteral("%1 建议%2").arg(p.ProNo).arg(n));
      if (!InsertRow(db, QStringLiteral("SoPro"), pro, &err))
        qFatal("SoPro: %s", qPrintable(err));
      // Each row is taken by value, so ProNo can be added without changing the caller's list.
      for (QVariantMap row : p.rows) {
        row.insert(QStringLiteral("ProNo"), p.ProNo);
        if (!InsertRow(db, QStringLiteral("SoPrDt"), row, &err))
          qFatal("SoPrDt: %s", qPrintable(err));
      }
    }
    db = QSqlDatabase();
    CloseDatabaseConnection(QStringLiteral("fixture-pro"));
  }

  void addSubject(const QString &no, double birth = 0, bool male = true, const QString &name = QStringLiteral("王小明")) {
    SubjectRecord s;
    s.CustNo = no;
    s.Name = name;
    s.DBirth = birth;
    s.Sex = male;
    s.Tel = QStringLiteral("02-1234567");
    QString err;
    // QVERIFY2 in this void helper records the failure and returns from the helper only. The
    // calling test goes on running.
    QVERIFY2(InsertSubject(working(), s, &err), qPrintable(err));
  }
  qint64 addMeasurement(const QString &no, const QDateTime &when, const SlotArray &values,
                        const QString &memo = QString(), bool high = false) {
    MeasurementRecord m;
    m.CustNo = no;
    m.SoDate = ToDayNumber(when);
    m.SO = values;
    m.MEMO1 = memo;
    m.SoVota = high;
    QString err;
    // A key of 0 or below means the append failed. The error is only logged and the key is still
    // returned, so the caller must check it.
    const qint64 key = AppendMeasurement(working(), m, &err);
    if (key <= 0)
      qWarning() << err;
    return key;
  }
  QString memoOf(qint64 key) const {
    const auto m = FindMeasurement(working(), key);
    return m ? m->MEMO1 : QStringLiteral("<none>");
  }
};

// Worked case A: male, 35 at the measurement, built-in factors.
inline SlotArray CaseAValues() {
  const double v[24] = {42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                        35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};
  SlotArray a{};
  // Filled from index 1, so v[0] lands in slot 1 and slot 0 keeps its value-initialised zero.
  for (int k = 1; k <= 24; ++k)
    a[size_t(k)] = v[k - 1];
  return a;
}
