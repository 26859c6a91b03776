// Opening the analysis window the moment "能量分析" is pressed: a subject with
// 100 measurements in the working database of 20,000 subjects and 500,000
// measurements, with the delivered reference texts and programmes, every page
// filled (history, first page, advice lists and texts, expert programme).
// Goal: under 100 ms.
#include "WorkingDbGenerator.h"

#include "analysis/ui/TSoany.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "base/Prompter.h"
#include "records/Database.h"
#include "records/RecordStore.h"
#include "reference/DeliveredData.h"
#include "shell/AppContext.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The generated database's size; at 500,000 over 20,000 a subject averages 25 measurements, so the
// fixture below pads kSubject's list up to 100.
constexpr int kSubjects = 20000;
constexpr int kMeasurements = 500000;
const QString kSubject = QStringLiteral("S00042");

// Built once through fixture(), so generating the data, copying the delivered files and padding
// the measurements all happen outside the timed loop; ready stays false whenever a step returns
// early.
struct Fixture {
  QTemporaryDir dir;
  VirtualClock clock;
  ScriptedPrompter prompter;
  // ctx is given the addresses of clock and prompter, so those members must stay declared before
  // it, since members are initialised in declaration order.
  AppContext ctx{&clock, &prompter};
  bool ready = false;

  Fixture() {
    QString err;
    const QString folder = dir.path() + u'/';
    if (!PrepareBenchDataFolder(QStringLiteral(SOVA_BENCH_DATA_DIR), folder, kSubjects, kMeasurements, &err)) {
      std::fprintf(stderr, "%s\n", qPrintable(err));
      return;
    }
    // The delivered texts and programmes, the programmes also as expert ones.
    const QString delivered = DeliveredDataDir();
    // Each file is replaced by the delivered copy; when there is none, the file stays absent and
    // only a message is printed. Setting owner read and write lets a copy of a read-only delivered
    // file still be opened for writing.
    for (const char *name : {DbFile::Reference, DbFile::Programme}) {
      QFile::remove(folder + QLatin1String(name));
      if (delivered.isEmpty() || !QFile::copy(delivered + u'/' + QLatin1String(name), folder + QLatin1String(name)))
        std::fprintf(stderr, "no delivered %s: the advice stays empty\n", name);
      QFile(folder + QLatin1String(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // A fixed virtual time, so whatever the window derives from the present is the same in every
    // run.
    clock.setNow(QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
    ctx.dataFolder = folder;
    ctx.SetDefaultSettings();
    ctx.applySettingsModes();
    if (!ctx.database().open(folder, &err)) {
      std::fprintf(stderr, "%s\n", qPrintable(err));
      return;
    }
    // The programme tables are appended to the working database's SoPro and SoPrDt through a
    // temporarily attached file, which supplies the expert programme page.
    QSqlDatabase db = ctx.database().working();
    QSqlQuery q(db);
    q.exec(QStringLiteral("ATTACH DATABASE '%1' AS p").arg(folder + QLatin1String(DbFile::Programme)));
    q.exec(QStringLiteral("INSERT INTO SoPro SELECT * FROM p.SoPro"));
    q.exec(QStringLiteral("INSERT INTO SoPrDt SELECT * FROM p.SoPrDt"));
    q.exec(QStringLiteral("DETACH DATABASE p"));
    // Up to 100 measurements for the subject.
    QList<MeasurementRecord> rows = MeasurementsOf(db, kSubject, &err);
    // With no rows, the padding loop's i % rows.size() would divide by zero, so the fixture stops
    // here, not ready.
    if (rows.isEmpty()) {
      std::fprintf(stderr, "no measurements of %s\n", qPrintable(kSubject));
      return;
    }
    // The appends run in one transaction. With 25 existing rows, i runs from 25 to 99; i = 25
    // copies row 0 with SoDate lowered by 7 × 26 = 182 and memo number 25.
    q.exec(QStringLiteral("BEGIN"));
    for (int i = int(rows.size()); i < 100; ++i) {
      MeasurementRecord m = rows.at(i % rows.size());
      m.SoDate -= 7 * (i + 1);
      m.MEMO1 = QStringLiteral("复诊 %1").arg(i);
      AppendMeasurement(db, m, &err);
    }
    q.exec(QStringLiteral("COMMIT"));
    // Re-read, so the current measurement is the middle row (50 of 100); a count other than 100,
    // including more, leaves the fixture not ready.
    rows = MeasurementsOf(db, kSubject, &err);
    ctx.CurrentSubject = FindSubject(db, kSubject)->toSubject();
    ctx.CurrentMeasurement = rows.at(rows.size() / 2).toMeasurement();
    ready = rows.size() == 100;
    if (!ready)
      std::fprintf(stderr, "%lld measurements\n", qlonglong(rows.size()));
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// Each iteration builds a new window and shows it; reading the expert programme count keeps that
// work from being optimised away.
void BM_OpenAnalysisWindow(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready) {
    state.SkipWithError("no database");
    return;
  }
  for (auto _ : state) {
    TSoany w(f.ctx);
    w.FormShow();
    benchmark::DoNotOptimize(w.session().lists().ExpertProgrammes.size());
  }
}
BENCHMARK(BM_OpenAnalysisWindow)->Unit(benchmark::kMillisecond);

} // namespace

// The offscreen platform is chosen only when none is set, and it must be set before QApplication
// is constructed.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
