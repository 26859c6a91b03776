#pragma once
// TSoany: the analysis window. Shows the analysis of one measurement of the
// current subject on seven pages (indices and values, charts, meridian
// analysis, health advice, expert programmes, treatment record, print
// options), lets the user switch to another stored measurement through the
// history and keeps the treatment notes. AnalysisSession does the work.
#include "analysis/AnalysisSession.h"
#include "base/ui/ReportPrinter.h"

#include <QDialog>
#include <array>

class AnalysisChartPage;
class Context;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

// A horizontal bar in `parts` parts, filled to `fill` with a gradient from the
// grade colour to white.
class GradeBar : public QWidget {
  Q_OBJECT
public:
  explicit GradeBar(QWidget *parent = nullptr);
  void setBar(const QColor &colour, int parts, int fill);
  QColor colour() const { return m_colour; }
  int parts() const { return m_parts; }
  int fill() const { return m_fill; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QColor m_colour;
  int m_parts = 20, m_fill = 0;
};

// A round lamp (the low body energy lamp beside the first index row).
class IndexLamp : public QWidget {
  Q_OBJECT
public:
  explicit IndexLamp(QWidget *parent = nullptr);
  void setLit(bool lit);
  bool isLit() const { return m_lit; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  bool m_lit = false;
};

class TSoany : public QDialog {
  Q_OBJECT
public:
  enum Page { BodyPage, ChartPage, MeridianPage, HealthPage, ExpertPage, NotesPage, PrintPage, PageCount };

  explicit TSoany(Context &ctx, QWidget *parent = nullptr);
  ~TSoany() override;


  AnalysisSession &session() { return m_session; }
  const AnalysisSession &session() const { return m_session; }
  QTabWidget *pages() const { return m_pages; }
  // The charts on page "分析图表" (its history grid and "载入分析记录" are this
  // window's).
  AnalysisChartPage *chartPage() const { return m_chartPage; }

  // The print options as the controls show them now.
  PrintOptions printOptions() const;
  void setPrintOptions(const PrintOptions &options);
  double headerMargin() const { return m_marginMm; }
  // The treatment notes as the memo holds them.
  QString notesText() const;
  // Rows of the lists as shown (for the report and for tests).
  int singleMeridianRow() const;
  int dietRow() const;
  int expertRow() const;
  int multiMeridianRow() const;
  bool adviceFromMultiMeridianList() const { return m_multiAdviceShown; }

  // Handlers, public so tests drive them as the user would.
  void FormShow();
  void DBAdvGrid1SelectionChanged(int row);
  void PageControl1Change(int index);
  void ComboBox2Change(int index);
  void SingleMeridianClick(int row);
  void DietClick(int row);
  void ExpertClick(int row);
  void MultiMeridianClick(int row);
  void AdviceButtonClick(int n);  // 1..5
  void ProgramButtonClick(int n); // 1..4
  void PasteClick(int page);      // MeridianPage, HealthPage or ExpertPage
  void SelectAllClick(int page);
  void MarginStepperChanged(int position);
  void MarginUnitChanged(int unit);
  void RzBitBtn1Click();
  void BitBtn2Click(); // "打  印": the report (PrintAnalysisReport)
  void BitBtn3Click(); // "打印设定": the printer set-up dialog
  void ProgressClick(); // "历次趋势": the subject's measurements over time (ProgressWindow)
  ReportPrinter &reportPrinter() { return m_printer; }

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void reject() override;

private:
  void buildUi();
  QWidget *buildBodyPage();
  QWidget *buildChartPage();
  QWidget *buildMeridianPage();
  QWidget *buildHealthPage();
  QWidget *buildExpertPage();
  QWidget *buildNotesPage();
  QWidget *buildPrintPage();
  void showMeasurement();
  void fillFirstPage();
  void fillSubject();
  void fillIndexRows();
  void fillBalanceDisplay();
  void fillPointBalanceGrid();
  void fillValuesGrid();
  void fillHistory();
  void fillLists();
  void showSingleMeridianTexts(int row);
  void showDietText(int row);
  void showExpertProgramme(int row);
  void clearAdviceState();
  void setAdviceButtons(bool enabled, int pressed);
  void setHistoryCursor(int row);
  void markHistorySelection(bool unfinished);
  void setNotesText(const QString &text);
  void updatePasteButtons();
  void updateDependentControls();
  void showMargin();
  void setStatusHint(int page);
  void placeMultiMeridianList(int page);
  void FormClose();

  Context &m_ctx;
  AnalysisSession m_session;
  ReportPrinter m_printer{m_ctx}; // "打  印" and "打印设定"
  bool m_shown = false, m_closed = false;
  bool m_filling = false;  // programmatic changes: no handler effects
  bool m_multiAdviceShown = false;
  const ProgrammeRecord *m_multiProgramme = nullptr;
  double m_marginMm = 20;
  int m_historyRow = -1;

  QTabWidget *m_pages = nullptr; // PageControl1
  QLabel *m_hint = nullptr, *m_notice = nullptr;

  // First page.
  QLabel *m_custNo = nullptr, *m_name = nullptr, *m_birth = nullptr, *m_tel = nullptr, *m_age = nullptr,
         *m_sex = nullptr, *m_mode = nullptr, *m_highNote = nullptr;
  std::array<GradeBar *, 6> m_bars{};
  std::array<QLabel *, 6> m_means{}, m_values{}, m_ranges{}, m_sentences{};
  IndexLamp *m_lamp = nullptr; // ALed1
  QComboBox *m_balanceChoice = nullptr; // ComboBox2
  QLabel *m_balanceCaption = nullptr, *m_balanceValue = nullptr;
  QTableWidget *m_history = nullptr;  // DBAdvGrid1
  QTableWidget *m_history2 = nullptr; // DBAdvGrid2
  QPushButton *m_progress = nullptr;  // "历次趋势" under the history
  QLabel *m_unfinished = nullptr;
  QTableWidget *m_balanceGrid = nullptr;
  QTableWidget *m_valuesGrid = nullptr;
  QLabel *m_avg = nullptr, *m_date = nullptr, *m_time = nullptr, *m_measureAge = nullptr;

  // Chart page.
  QWidget *m_chartHost = nullptr;
  AnalysisChartPage *m_chartPage = nullptr;
  QPushButton *m_loadHistory = nullptr; // RzBitBtn1

  // Advice pages.
  QListWidget *m_single = nullptr, *m_diet = nullptr, *m_expert = nullptr, *m_multi = nullptr; // ListBox4
  QWidget *m_multiBox = nullptr;
  std::array<QWidget *, PageCount> m_multiSlots{};
  QPlainTextEdit *m_upper = nullptr, *m_lower = nullptr, *m_dietText = nullptr, *m_description = nullptr;
  std::array<QToolButton *, 6> m_adviceButtons{}; // [1..5]
  std::array<QPushButton *, 5> m_programButtons{}; // [1..4]
  QLabel *m_picture = nullptr, *m_pictureMode = nullptr;
  QWidget *m_pictureFrame = nullptr;
  std::array<QPushButton *, PageCount> m_paste{}, m_selectAll{};
  QPlainTextEdit *m_notes = nullptr; // Memo4

  // Print page.
  QRadioButton *m_detailed = nullptr, *m_concise = nullptr, *m_colour = nullptr, *m_mono = nullptr,
               *m_small = nullptr, *m_normal = nullptr, *m_firstPage = nullptr, *m_everyPage = nullptr,
               *m_complete = nullptr, *m_simple = nullptr;
  QCheckBox *m_measured = nullptr, *m_bar = nullptr, *m_bodyEnergy = nullptr, *m_singleOption = nullptr,
            *m_dietOption = nullptr, *m_expertOption = nullptr, *m_slope = nullptr, *m_record = nullptr,
            *m_ryodoraku = nullptr, *m_balanceChart = nullptr, *m_eci = nullptr, *m_elements = nullptr,
            *m_margin = nullptr, *m_heading = nullptr, *m_subjectData = nullptr, *m_compensated = nullptr;
  QComboBox *m_unit = nullptr;   // ComboBox1
  QSpinBox *m_stepper = nullptr; // UpDown1
  QLabel *m_marginDisplay = nullptr;
};
