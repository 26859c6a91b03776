// Export and import (replace) through the transfer database with a working
// database of 20,000 subjects and 500,000 measurements, in rows per second,
// beside a plain SQLite copy of the same tables (ATTACH and INSERT ... SELECT
// in one transaction) on the same files in the same run.
#include "WorkingDbGenerator.h"

#include "records/Database.h"
#include "records/TransferEngine.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kSubjects = 20000;
constexpr int kMeasurements = 500000;

const char kSubjectColumns[] = "CustNo, Name, Sex, DBirth, Addr, Tel, Tel2, Tel3, EMail, BType, Height, Weight, "
                               "Memo, CustCat, CustFG, PrtFG, PRESOA";
const char kMeasurementColumns[] =
    "CustNo, SoDate, SoVota, MEMO1, MEMO2, AutoKey, SO1, SO2, SO3, SO4, SO5, SO6, SO7, SO8, SO9, SO10, SO11, SO12, "
    "SO13, SO14, SO15, SO16, SO17, SO18, SO19, SO20, SO21, SO22, SO23, SO24, PrtFG, STD";

// A data folder with the big working database and its template, and a
// transfer file exported from it once.
struct Fixture {
  QTemporaryDir dir;
  QString folder, medium;
  QSqlDatabase db;
  bool ready = false;

  Fixture() {
    folder = dir.path() + QStringLiteral("/data/");
    medium = dir.path() + QStringLiteral("/medium/");
    QDir().mkpath(folder);
    QDir().mkpath(medium);
    QString err;
    const DatabaseKind kind = DatabaseKind::Working;
    ready = PrepareBenchDataFolder(QStringLiteral(SOVA_BENCH_DATA_DIR), folder, kSubjects, kMeasurements, &err) &&
            CreateTemplateDatabase(folder, &err) &&
            (db = OpenDatabaseFile(folder + QLatin1String(DbFile::Working), OpenMode::ReadWrite,
                                   QStringLiteral("bench-transfer"), &err, &kind))
                .isValid() &&
            TransferEngine(db, folder).Export(medium, options()).ok;
    if (!ready)
      std::fprintf(stderr, "%s\n", qPrintable(err));
  }
  static TransferOptions options(bool replace = false) {
    TransferOptions o;
    o.programmes = o.subjects = true;
    o.replace = replace;
    return o;
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

qint64 Rows(const TransferResult &r) {
  return r.SoPro.copied + r.SoPrDt.copied + r.SoCust.copied + r.SoData.copied;
}

void BM_Export(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no data folder");
  qint64 rows = 0;
  for (auto _ : state) {
    const TransferResult r = TransferEngine(f.db, f.folder).Export(f.medium, Fixture::options());
    if (!r.ok)
      return state.SkipWithError(qPrintable(r.message));
    rows += Rows(r);
  }
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Import with replace into the working database (which then holds the same
// rows again, so every iteration does the same work).
void BM_ImportReplace(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no data folder");
  qint64 rows = 0;
  for (auto _ : state) {
    const TransferResult r = TransferEngine(f.db, f.folder).Import(f.medium, Fixture::options(true));
    if (!r.ok)
      return state.SkipWithError(qPrintable(r.message));
    rows += Rows(r);
  }
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportReplace)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

bool Exec(QSqlDatabase db, const QString &sql) {
  QSqlQuery q(db);
  if (q.exec(sql))
    return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
  return false;
}

// The same copies as plain SQL: the subjects and measurements of one file
// into the emptied tables of another, in one transaction.
qint64 PlainCopy(QSqlDatabase target, const QString &source, bool sorted) {
  if (!Exec(target, QStringLiteral("ATTACH DATABASE '%1' AS src").arg(source)))
    return -1;
  const QString cust = QLatin1String(kSubjectColumns), data = QLatin1String(kMeasurementColumns);
  const bool ok = Exec(target, QStringLiteral("BEGIN")) && Exec(target, QStringLiteral("DELETE FROM main.SoCust")) &&
                  Exec(target, QStringLiteral("DELETE FROM main.SoData")) &&
                  Exec(target, QStringLiteral("INSERT INTO main.SoCust (%1) SELECT %1 FROM src.SoCust%2")
                                   .arg(cust, sorted ? QStringLiteral(" ORDER BY CustNo") : QString())) &&
                  Exec(target, QStringLiteral("INSERT INTO main.SoData (%1) SELECT %1 FROM src.SoData").arg(data)) &&
                  Exec(target, QStringLiteral("COMMIT"));
  Exec(target, QStringLiteral("DETACH DATABASE src"));
  return ok ? kSubjects + kMeasurements : -1;
}

// Plain copy in the export's direction: working database into a fresh
// template copy.
void BM_PlainCopyExport(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no data folder");
  qint64 rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString target = f.dir.path() + QStringLiteral("/plain.mdb");
    QFile::remove(target);
    QFile::copy(f.folder + QLatin1String(DbFile::Template), target);
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString err;
    QSqlDatabase db = OpenDatabaseFile(target, OpenMode::ReadWrite, QStringLiteral("bench-plain"), &err);
    state.ResumeTiming();
    const qint64 n = PlainCopy(db, f.folder + QLatin1String(DbFile::Working), true);
    db = QSqlDatabase();
    CloseDatabaseConnection(QStringLiteral("bench-plain"));
    if (n < 0)
      return state.SkipWithError("plain copy failed");
    rows += n;
  }
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopyExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Plain copy in the import's direction: the transfer file over the working
// database's tables.
void BM_PlainCopyImport(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no data folder");
  qint64 rows = 0;
  for (auto _ : state) {
    const qint64 n = PlainCopy(f.db, f.medium + QLatin1String(DbFile::Transfer), false);
    if (n < 0)
      return state.SkipWithError("plain copy failed");
    rows += n;
  }
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopyImport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
