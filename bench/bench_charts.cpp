// Painting each analysis chart at 1000 × 700 into a QImage, scene and all, as
// a repaint of the analysis window's paint area does (goal: under 5 ms a
// chart, so that resizing stays smooth). The energy balance chart is measured
// with its background picture read from a data folder, as on every repaint.
#include "analysis/Analysis.h"
#include "analysis/ChartSelection.h"
#include "analysis/VisitProgress.h"
#include "base/DayNumber.h"
#include "records/RecordStore.h"
#include "base/MeridianModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const double kCaseA[24] = {42.0, 45.5, 38.0, 50.0, 47.5, 52.0, 40.5, 44.0, 36.0, 51.5, 49.0, 55.0,
                           35.0, 30.5, 33.0, 48.0, 41.0, 44.5, 36.5, 28.0, 34.0, 50.5, 39.5, 46.0};

QString g_dataFolder;

void BM_PaintChart(benchmark::State &state) {
  const ChartKind kind = ChartKind(state.range(0));
  const MeridianModel model;
  SlotArray v{};
  for (int k = 1; k <= 24; ++k)
    v[std::size_t(k)] = kCaseA[k - 1];
  AnalysisResult r;
  ComputeAnalysisAtAge(v, true, 35.0, model.MeridianFactor, r);
  const QSize size(1000, 700);
  QImage image(size, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    ChartData data{r, model, true, 1, QImage()};
    if (kind == ChartKind::EnergyBalance)
      data.background = LoadBalanceBackground(g_dataFolder);
    QPainter p(&image);
    PaintChartScene(p, MakeChart(kind, data, size));
  }
  state.SetLabel(ChartTitle(kind).toStdString());
}
BENCHMARK(BM_PaintChart)
    ->Arg(int(ChartKind::MeridianBars))
    ->Arg(int(ChartKind::MeridianSlope))
    ->Arg(int(ChartKind::EnergyBalance))
    ->Arg(int(ChartKind::Composition))
    ->Arg(int(ChartKind::FiveElements))
    ->Unit(benchmark::kMillisecond);

// The progress charts of a subject with 300 visits at 1200 × 800 (goal: under 10 ms).
void BM_PaintProgress(benchmark::State &state) {
  QList<MeasurementRecord> records;
  const double day0 = ToDayNumber(QDate(2020, 1, 6));
  for (int i = 0; i < 300; ++i) {
    MeasurementRecord m;
    m.MKEY = i + 1;
    m.SoDate = day0 + i * 3.5;
    for (int k = 1; k <= 24; ++k)
      m.SO[std::size_t(k)] = 20 + (i % 50) + (k % 7) * 2.5;
    records << m;
  }
  Subject s;
  s.CustNo = QStringLiteral("B-300");
  const MeridianModel model;
  const SubjectProgress p = MakeSubjectProgress(s, records, model.MeridianFactor);
  const QSize size(1200, 800);
  QImage image(size, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChartScene(painter, MakeProgressScene(p, model, size));
  }
}
BENCHMARK(BM_PaintProgress)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // A background picture of the delivered size in a data folder of its own.
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("Data"));
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    p.setBrush(QColor(235, 240, 250));
    p.drawEllipse(picture.rect().adjusted(20, 20, -20, -20));
  }
  picture.save(dir.filePath(QStringLiteral("Data/sobkmg.msi")), "BMP");
  g_dataFolder = dir.path() + u'/';
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
