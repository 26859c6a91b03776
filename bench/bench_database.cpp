// The lists and the save on a working database of 20,000 subjects and
// 500,000 measurements (generated once into the build tree, then copied).
#include "WorkingDbGenerator.h"

#include "records/Database.h"
#include "records/DatabaseHealth.h"
#include "records/MeasurementQueryModel.h"
#include "records/RecordStore.h"
#include "records/SubjectQueryModel.h"
#include "base/DayNumber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// kMeasurements / kSubjects = 25 is the row count BM_MeasurementListOfSubject expects for every
// subject, so that check holds only if the generated measurements are spread evenly.
constexpr int kSubjects = 20000;
constexpr int kMeasurements = 500000;

// Built once through fixture() and shared by every benchmark here; ready is false if the data
// folder cannot be prepared or the database does not open, and each benchmark then skips.
struct Fixture {
  QTemporaryDir dir;
  Database db;
  bool ready = false;

  Fixture() {
    QString err;
    const QString folder = dir.path() + u'/';
    if (!PrepareBenchDataFolder(QStringLiteral(SOVA_BENCH_DATA_DIR), folder, kSubjects, kMeasurements, &err)) {
      std::fprintf(stderr, "%s\n", qPrintable(err));
      return;
    }
    ready = db.open(folder, &err);
    if (!ready)
      std::fprintf(stderr, "%s\n", qPrintable(err));
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// bounded(kSubjects) gives 0 to 19,999, padded with zeros to five digits: 42 becomes "S00042".
QString randomSubject() {
  return QStringLiteral("S%1").arg(QRandomGenerator::global()->bounded(kSubjects), 5, 10, QLatin1Char('0'));
}

// What a list shows on opening: the count and the first screen of rows.
void readScreen(const PagedQueryModel &m, int rows) {
  // Stops at rowCount as well, so asking for more rows than a list holds reads only the rows it
  // has.
  for (int r = 0; r < rows && r < m.rowCount(); ++r)
    for (int c = 0; c < m.columnCount(); ++c)
      benchmark::DoNotOptimize(m.data(m.index(r, c)));
}

// Each iteration opens a new model in the order given by the argument, reads the first 30 rows and
// expects every subject, 20,000, to be counted.
void BM_OpenSortedSubjectList(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  for (auto _ : state) {
    SubjectQueryModel m;
    m.openSorted(f.db.working(), int(state.range(0)));
    readScreen(m, 30);
    if (m.rowCount() != kSubjects)
      state.SkipWithError("wrong count");
  }
}
// By number, number descending, name, birthday, latest measurement, e-mail.
BENCHMARK(BM_OpenSortedSubjectList)
    ->Arg(1)
    ->Arg(-1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(-6)
    ->Arg(9)
    ->Unit(benchmark::kMillisecond);

// Opened once; each iteration refreshes, reads row 0, then column 1 of the last 30 rows, 19,970 to
// 19,999.
void BM_ScrollSubjectListToEnd(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  SubjectQueryModel m;
  m.openSorted(f.db.working(), int(state.range(0)));
  for (auto _ : state) {
    m.refresh();
    readScreen(m, 1); // first screen, then jump to the last one
    for (int r = kSubjects - 30; r < kSubjects; ++r)
      benchmark::DoNotOptimize(m.data(m.index(r, 1)));
  }
}
BENCHMARK(BM_ScrollSubjectListToEnd)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A random subject each iteration, every row read; the count must equal 500,000 / 20,000 = 25.
void BM_MeasurementListOfSubject(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  for (auto _ : state) {
    MeasurementQueryModel m;
    m.openForSubject(f.db.working(), randomSubject(), 25000);
    readScreen(m, m.rowCount());
    if (m.rowCount() != kMeasurements / kSubjects)
      state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_MeasurementListOfSubject)->Unit(benchmark::kMillisecond);

// Argument 1 searches the number column with the first five characters of a random id, e.g.
// "S0004" for S00040 to S00049; argument 2 searches the name column with one fixed text.
void BM_PrefixSearch(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  SubjectQueryModel m;
  const int column = int(state.range(0));
  m.openSorted(f.db.working(), column);
  for (auto _ : state) {
    const QString text = column == 2 ? QStringLiteral("周芳") : randomSubject().left(5);
    const int row = m.findRow(column == 2 ? QStringLiteral("NAME") : QStringLiteral("CustNo"), text);
    benchmark::DoNotOptimize(m.data(m.index(row, 1)));
    if (row < 0)
      state.SkipWithError("not found");
  }
}
BENCHMARK(BM_PrefixSearch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Values 41 to 64 on a random subject, dated now; each iteration adds a row, so the benchmarks
// registered after this one run on more than 500,000 measurements.
void BM_AppendMeasurement(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  MeasurementRecord r;
  for (int k = 1; k <= 24; ++k)
    r.SO[size_t(k)] = 40 + k;
  QString err;
  for (auto _ : state) {
    r.CustNo = randomSubject();
    r.SoDate = ToDayNumber(QDateTime::currentDateTime());
    if (!AppendMeasurement(f.db.working(), r, &err))
      state.SkipWithError(qPrintable(err));
  }
}
BENCHMARK(BM_AppendMeasurement)->Unit(benchmark::kMillisecond);

// A second Database on the same folder; each one is destroyed at the end of its iteration, so
// every iteration opens its connections anew.
void BM_OpenSharedConnections(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  for (auto _ : state) {
    Database other;
    QString err;
    if (!other.open(f.db.dataFolder(), &err))
      state.SkipWithError(qPrintable(err));
  }
}
BENCHMARK(BM_OpenSharedConnections)->Unit(benchmark::kMillisecond);

// The check every start makes of the working database (goal: under 0.3 s).
void BM_StartupQuickCheck(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  for (auto _ : state) {
    QString problem;
    // On failure, the problem text filled in by the check becomes the skip message.
    QSqlDatabase working = f.db.working();
    if (!CheckDatabaseIntegrity(working, &problem))
      state.SkipWithError(qPrintable(problem));
  }
}
BENCHMARK(BM_StartupQuickCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// The day's backup: the consistent copy, its full check and the rename.
void BM_DailyBackup(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready)
    return state.SkipWithError("no database");
  // Created once, so all three backups go to the same folder with the same date.
  QTemporaryDir out;
  for (auto _ : state) {
    const BackupResult r = BackupWorkingDatabase(f.db.working(), out.path(), QDate(2026, 3, 14), true);
    if (!r.ok)
      state.SkipWithError(qPrintable(r.error));
  }
}
BENCHMARK(BM_DailyBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// QCoreApplication must exist before the first benchmark, since QSqlDatabase needs an application
// instance to load its drivers.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
