#pragma once
// The chart page of the analysis window: the group buttons "整合分析图",
// "经络分析图" and "五行分析图", the two sub-chart tool buttons, the low energy
// lamp with its blinking warning, the chart title and the paint area, which
// draws the chosen chart from the context's analysis on every paint.
#include "analysis/ChartSelection.h"

#include <QWidget>
#include <array>

class Context;
class QLabel;
class QToolButton;
class QPushButton;

class AnalysisChartPage : public QWidget {
  Q_OBJECT
public:
  explicit AnalysisChartPage(Context &ctx, QWidget *parent = nullptr);

  // Brings the buttons into line with ChartGroup and ChartChoice and redraws;
  // the window calls it whenever it shows a measurement.
  void DrawSelectedChart();

  ChartKind shownChart() const { return m_state.chart; }
  QString statusText() const { return m_status; }
  QWidget *paintArea() const { return m_paintBox; }
  QLabel *titleLabel() const { return m_title; }
  int elementColumn() const { return m_elementColumn; }
  // The scene as the paint area draws it now (for tests and tools).
  ChartScene currentScene();

signals:
  // Before a chart button does anything: the window hides its history grid.
  void chartButtonClicked();
  void paintAreaClicked();
  // The one-line explanation of the chart, for the window's status bar;
  // told while the page is in view, and again each time it comes into view.
  void statusTextChanged(const QString &text);

protected:
  void showEvent(QShowEvent *event) override;

private:
  friend class ChartPaintBox;
  void groupClicked(int group);
  void choiceClicked(int choice);
  void applyState();
  void paintChart(QPainter &painter);
  void setStatus(const QString &text);
  void blink();
  void setBlinkColour(bool on);

  Context &m_ctx;
  ChartPageState m_state;
  int m_elementColumn = 1;
  QString m_status;
  bool m_backgroundReported = false;
  bool m_blinking = false, m_blinkOn = true;
  std::array<QPushButton *, 3> m_groupButtons{}; // RzBitBtn2, RzBitBtn3, RzBitBtn6
  std::array<QToolButton *, 4> m_toolButtons{};  // ToolButton4..7
  QWidget *m_led = nullptr;                      // ALed2
  QLabel *m_lowEnergy = nullptr;                 // RzLabel2
  QLabel *m_title = nullptr;                     // StaticText92
  QWidget *m_paintBox = nullptr;                 // PaintBox1
};
