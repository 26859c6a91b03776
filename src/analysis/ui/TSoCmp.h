#pragma once
// TSoCmp: the comparison window. The measurement on screen (the base data)
// beside one stored measurement picked from any subject's history, drawn as
// two excess/deficiency panels, each against its own mean; printed as the
// comparison report.
#include "analysis/Comparison.h"
#include "base/ui/ReportPrinter.h"

#include <QDialog>
#include <memory>

class Context;
class MeasurementListView;
class QLabel;
class QStatusBar;
class QTableView;
class QToolButton;
class SubjectListWidget;

// PaintBox1: draws the chart from the window's comparison on every paint.
class ComparisonChartBox : public QWidget {
  Q_OBJECT
public:
  ComparisonChartBox(Context &ctx, const Comparison &comparison, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  Context &m_ctx;
  const Comparison &m_comparison;
};

class TSoCmp : public QDialog {
  Q_OBJECT
public:
  explicit TSoCmp(Context &ctx, QWidget *parent = nullptr);
  ~TSoCmp() override;

  const Comparison &comparison() const { return m_comparison; }
  QToolButton *toolButton(int k) const; // 1, 2, 3, 5, 6
  SubjectListWidget *subjectList() const { return m_subjects; }
  MeasurementListView *measurementList() const { return m_measurements; }
  QWidget *chartBox() const;
  ReportPrinter &reportPrinter() const { return *m_printer; }
  QString statusText() const;
  // The list whose header shows as active: 1 subjects, 2 measurements.
  int activeList() const { return m_activeList; }
  // How the last "列  印" ended.
  ReportPrinter::Outcome lastPrintOutcome() const { return m_lastOutcome; }

  // Handlers (public so tests and the controls share them).
  void PickCompared();          // DBAdvGrid2 double click
  void SetChartMode(int mode);  // ToolButton5 / ToolButton6
  void PrintComparisonReport(); // ToolButton1
  void PrinterSetup();          // ToolButton2

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void done(int r) override;

private:
  void buildUi();
  void FormShow();
  void subjectChanged(int row);
  void showCounts();
  void showBase();
  void showCompared();
  void setActiveList(int list);
  void redrawChart();

  Context &m_ctx;
  Comparison m_comparison;
  std::unique_ptr<ReportPrinter> m_printer;
  SubjectListWidget *m_subjects = nullptr;
  MeasurementListView *m_measurements = nullptr;
  ComparisonChartBox *m_chart = nullptr;
  QToolButton *m_barsButton = nullptr, *m_curveButton = nullptr, *m_printButton = nullptr,
              *m_setupButton = nullptr, *m_exitButton = nullptr;
  QLabel *m_base[6] = {};     // number, name, energy, potential, date, time
  QLabel *m_compared[6] = {}; // the same for the compared data
  QStatusBar *m_status = nullptr;
  int m_activeList = 0;
  ReportPrinter::Outcome m_lastOutcome = ReportPrinter::Outcome::Cancelled;
};
