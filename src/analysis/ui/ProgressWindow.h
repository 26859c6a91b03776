#pragma once
// ProgressWindow ("历次趋势"): the course of one subject over every stored
// visit. The progress charts (body energy, the four ratios, the E.C.I. score,
// on a time axis spaced by real time), the meridian grades by visit as a
// grid, and beside it the date, mode and indices of the visit chosen in the
// grid or in the charts; the page prints on one sheet. VisitProgress loads,
// analyses and lays out; this window only shows it.
#include "analysis/VisitProgress.h"
#include "base/ui/ReportPrinter.h"

#include <QDialog>
#include <array>

class Context;
class QLabel;
class QTableWidget;
class QToolButton;
class TSoread;

class ProgressWindow : public QDialog {
  Q_OBJECT
public:
  enum Button { PrintButton = 1, SetupButton, ExitButton };

  ProgressWindow(Context &ctx, SubjectProgress progress, QWidget *parent = nullptr);
  ~ProgressWindow() override;

  const SubjectProgress &progress() const { return m_progress; }
  QToolButton *toolButton(int k) const { return m_buttons.at(std::size_t(k)); }
  QWidget *chart() const { return m_chart; }
  QTableWidget *meridianGrid() const { return m_grid; }
  QLabel *countLabel() const { return m_count; }
  // The visit whose details show (index into progress().visits), -1 none.
  int selectedVisit() const { return m_selected; }
  void selectVisit(int index);
  // Chooses the visit of a stored measurement; false when it is not listed.
  bool selectMeasurement(qint64 mkey);
  // A visit's date and indices in a few lines (the charts' tool tip).
  QString visitSummary(int index) const;
  // The chart's options as painted now (for hit tests and tests).
  ProgressSceneOptions chartOptions() const;

  void PrintClick(); // "打  印": one page on the chosen printer, else a PDF
  void SetupClick(); // "打印设定"
  ReportPrinter &reportPrinter() { return m_printer; }
  ReportPrinter::Outcome lastPrintOutcome() const { return m_lastOutcome; }

private:
  void buildUi();
  void fillGrid();
  void showDetails();

  Context &m_ctx;
  SubjectProgress m_progress;
  ReportPrinter m_printer{m_ctx};
  ReportPrinter::Outcome m_lastOutcome = ReportPrinter::Outcome::Cancelled;
  int m_selected = -1;
  bool m_filling = false;
  std::array<QToolButton *, 4> m_buttons{};
  QLabel *m_count = nullptr;
  QWidget *m_chart = nullptr;
  QTableWidget *m_grid = nullptr;
  QLabel *m_date = nullptr, *m_mode = nullptr, *m_state = nullptr;
  std::array<QLabel *, 6> m_indices{}; // [1..5]
  QLabel *m_eci = nullptr, *m_balance = nullptr;
};

// Loads the subject numbered custNo with all its measurements and opens the
// window over parent with the measurement mkey chosen (else the latest); a
// subject that cannot be read is told, nothing opens.
void OpenProgressWindow(Context &ctx, const QString &custNo, qint64 mkey, QWidget *parent);
// Gives the record browser its "历次趋势" (the browser lives below this layer).
void UseProgressWindow(TSoread &browser);
