#pragma once
// Which chart the analysis window's chart page shows, and how its buttons
// stand: the three group buttons choose ChartGroup (1 integrated charts,
// 2 meridian charts, 5 five elements), the two tool buttons the sub-chart
// ChartChoice[ChartGroup]. Both live in the context for the whole run.
#include "analysis/ChartScene.h"
#include "base/AnalysisResult.h"

#include <QSize>
#include <QString>
#include <array>

struct MeridianModel;

enum class ChartKind { None, EnergyBalance, Composition, MeridianBars, MeridianSlope, FiveElements };

// The chart page's controls for a selection.
struct ChartPageState {
  int groupButton = 0; // the pressed group button: 2, 3 or 6 (RzBitBtn2/3/6); 0 none
  bool tool4Visible = false, tool5Visible = false;
  QString tool4Hint, tool5Hint;
  int tool4Image = 0, tool5Image = 0;
  int pressedTool = 0;        // 4 or 5 (ToolButton4/5); 0 none
  bool statusChanged = false; // false: the status line keeps its text
  QString statusText;
  ChartKind chart = ChartKind::None;
};

ChartPageState SelectChart(int ChartGroup, const std::array<int, 7> &ChartChoice);

QString ChartTitle(ChartKind kind);
// "bar", "slope", "balance", "eci", "elements" (the command line's names).
ChartKind ChartKindFromName(const QString &name);

// The background picture of the energy balance chart, "sobkmg.msi" in the
// data folder's "Data" subfolder (either name in any case).
QString BalanceBackgroundFileName();
QString BalanceBackgroundPath(const QString &dataFolder);
// Reads and prepares the picture; a null image and the reason when it is
// missing or cannot be read.
QImage LoadBalanceBackground(const QString &dataFolder, QString *problem = nullptr);

// Everything a chart is drawn from.
struct ChartData {
  const AnalysisResult &result;
  const MeridianModel &model;
  bool MaleSubject = true;
  int ElementColumn = 1;
  QImage background; // prepared; may be null
};

// The scene of a chart at the given size; empty (but titled) when the
// analysis cannot be drawn (a body energy or a mean of 0).
ChartScene MakeChart(ChartKind kind, const ChartData &data, QSize area);
// Whether the record can be drawn at all (the charts divide by these).
bool ChartDrawable(const AnalysisResult &r);
