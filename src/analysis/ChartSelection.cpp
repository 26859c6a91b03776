/*
 * Turns the chart page's group and sub-chart choice into the state of its buttons, hints, status
 * line and the chart to draw. It also names the charts for titles and the command line, loads the
 * energy balance background, and hands drawing to the builder for the chosen kind. SelectChart
 * only reads its arguments and returns a ChartPageState for the window to apply. MakeChart checks
 * ChartDrawable first, so a builder is called only for a record whose body energy and means are
 * all positive; otherwise the scene carries just the title.
 */
#include "analysis/ChartSelection.h"

#include "analysis/CompositionChart.h"
#include "analysis/EnergyBalanceChart.h"
#include "analysis/FiveElementChart.h"
#include "analysis/MeridianCharts.h"
#include "base/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

ChartPageState SelectChart(int ChartGroup, const std::array<int, 7> &ChartChoice) {
  ChartPageState s;
  // Only groups 1 to 6 read ChartChoice, whose index 0 is unused. Any other group gets choice 0
  // and no chart. Groups 3, 4 and 6 fall to default and leave every field at its default.
  const int choice = ChartGroup >= 1 && ChartGroup <= 6 ? ChartChoice[std::size_t(ChartGroup)] : 0;
  switch (ChartGroup) {
  case 1:
    s.groupButton = 2;
    s.tool4Visible = s.tool5Visible = true;
    s.tool4Hint = QStringLiteral("能量平衡分析图");
    s.tool4Image = 6;
    s.tool5Hint = QStringLiteral("能量组成分析图 - E.C.I.");
    s.tool5Image = 7;
    if (choice == 1 || choice == 2) {
      s.chart = choice == 1 ? ChartKind::EnergyBalance : ChartKind::Composition;
      s.statusChanged = true;
      s.statusText = choice == 1 ? QStringLiteral("五大辨证系数的平衡状态分析") : QStringLiteral("身体能量评分系统");
    }
    break;
  case 2:
    s.groupButton = 3;
    s.tool4Visible = s.tool5Visible = true;
    s.tool4Hint = QStringLiteral("经络虚实分析图-长条");
    s.tool4Image = 10;
    s.tool5Hint = QStringLiteral("经络虚实分析图-斜率曲线");
    s.tool5Image = 11;
    if (choice == 1 || choice == 2) {
      s.chart = choice == 1 ? ChartKind::MeridianBars : ChartKind::MeridianSlope;
      s.statusChanged = true;
      s.statusText = QStringLiteral("【平均体能】为基准中线的数据,每一受测者均不相同");
    }
    break;
  // Group 5 leaves tool4Visible and tool5Visible false, and only choice 1 picks a chart.
  case 5:
    s.groupButton = 6;
    s.tool4Hint = QStringLiteral("五行分析图 - 整合");
    s.tool4Image = 21;
    if (choice == 1) {
      s.chart = ChartKind::FiveElements;
      s.statusChanged = true;
      s.statusText = QStringLiteral("本图为比较十二经络之五行能量状态");
    }
    break;
  default:
    break;
  }
  // A tool button is pressed only when a chart was picked. For example, group 2 with choice 2
  // gives MeridianSlope and pressedTool 5.
  if (s.chart != ChartKind::None)
    s.pressedTool = choice == 1 ? 4 : 5;
  return s;
}

QString ChartTitle(ChartKind kind) {
  switch (kind) {
  case ChartKind::EnergyBalance:
    return QStringLiteral("能量平衡分析图");
  case ChartKind::Composition:
    return QStringLiteral("能量组成分析图 - E.C.I.");
  case ChartKind::MeridianBars:
    return QStringLiteral("经络虚实分析图-长条");
  case ChartKind::MeridianSlope:
    return QStringLiteral("经络虚实分析图-斜率曲线");
  case ChartKind::FiveElements:
    return QStringLiteral("五行分析图 - 整合");
  case ChartKind::None:
    break;
  }
  return QString();
}

ChartKind ChartKindFromName(const QString &name) {
  // Names match exactly, case included, so "Bar" gives None.
  if (name == u"bar")
    return ChartKind::MeridianBars;
  if (name == u"slope")
    return ChartKind::MeridianSlope;
  if (name == u"balance")
    return ChartKind::EnergyBalance;
  if (name == u"eci")
    return ChartKind::Composition;
  if (name == u"elements")
    return ChartKind::FiveElements;
  return ChartKind::None;
}

QString BalanceBackgroundFileName() { return QStringLiteral("sobkmg.msi"); }

QString BalanceBackgroundPath(const QString &dataFolder) {
  // The folder and then the file are each looked up with FindFileNoCase, so the path matches
  // however the names are cased on disk.
  return FindFileNoCase(FindFileNoCase(dataFolder, QStringLiteral("Data")), BalanceBackgroundFileName());
}

QImage LoadBalanceBackground(const QString &dataFolder, QString *problem) {
  const QString path = BalanceBackgroundPath(dataFolder);
  // A missing file and an unreadable one give different reasons. problem may be null, in which
  // case only the null image reports the failure.
  if (!QFileInfo::exists(path)) {
    if (problem)
      *problem = QStringLiteral("找不到能量平衡图的背景图片 %1").arg(QDir::toNativeSeparators(path));
    return QImage();
  }
  // The picture is a bitmap whatever its name says.
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    if (problem)
      *problem = QStringLiteral("能量平衡图的背景图片 %1 无法读取").arg(QDir::toNativeSeparators(path));
    return QImage();
  }
  return TransparentBackground(image);
}

bool ChartDrawable(const AnalysisResult &r) {
  // Every value must be strictly positive; one zero or negative value makes the record undrawable.
  return r.BodyEnergy > 0 && r.LowerMean > 0 && r.RightMean > 0 && r.YangMean > 0 && r.MinGroupMean > 0;
}

ChartScene MakeChart(ChartKind kind, const ChartData &d, QSize area) {
  // Checking before the switch keeps a zero divisor away from every builder.
  if (!ChartDrawable(d.result)) {
    ChartScene empty;
    empty.title = ChartTitle(kind);
    return empty;
  }
  switch (kind) {
  case ChartKind::EnergyBalance:
    return MakeEnergyBalanceChart(d.result, d.model, d.MaleSubject, d.background, area);
  case ChartKind::Composition:
    return MakeCompositionChart(d.result, d.model, area);
  case ChartKind::MeridianBars:
    return MakeMeridianBarChart(d.result, d.model, area);
  case ChartKind::MeridianSlope:
    return MakeMeridianSlopeChart(d.result, d.model, area);
  case ChartKind::FiveElements:
    return MakeFiveElementChart(d.result, d.model, d.ElementColumn, area);
  case ChartKind::None:
    break;
  }
  return ChartScene();
}
