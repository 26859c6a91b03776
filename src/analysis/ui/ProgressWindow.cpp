/*
 * Shows one subject's visits in a modal dialog: a tool bar with print, setup and exit buttons and
 * a count label, and a vertical splitter with the progress chart above and the meridian grade
 * table plus the chosen visit's details below. The chosen visit, m_selected, is the shared state:
 * chart clicks, grid cell changes and selectMeasurement all go through selectVisit, which moves
 * the grid column, fills the details and repaints the chart. m_filling stops the grid's
 * currentCellChanged from calling back into selectVisit while the code moves or fills the grid
 * itself. The chart paints MakeProgressScene without its header and grid, since the tool bar and
 * the table show those, while printing lays out the whole page landscape at 96 dots per inch.
 */
#include "analysis/ui/ProgressWindow.h"

#include "analysis/IndexGrading.h"
#include "base/Clock.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "base/MeridianModel.h"
#include "base/ui/Icons.h"
#include "records/Database.h"
#include "records/ui/TSoread.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

struct ButtonDef {
  const char *caption, *hint;
  ToolGlyph glyph;
};
// Indexed by Button value minus one: PrintButton 1 takes the first entry.
const ButtonDef kButtons[] = {
    {"打  印", "打印历次趋势", ToolGlyph::Print},
    {"打印设定", "印表机与格式设定", ToolGlyph::Settings},
    {"离  开", "离开历次趋势", ToolGlyph::Exit},
};

// Background of the grade cells of a visit that cannot be analysed; those cells also have no text.
const QColor kUnanalysed(220, 220, 220);

// The chosen visit's cells keep their grade colour, framed in navy.
class GradeCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem o = option;
    const bool chosen = o.state & QStyle::State_Selected;
    // Selection and focus flags are cleared before the base paint, so the cell keeps its grade
    // background instead of the selection highlight.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, o, index);
    if (!chosen)
      return;
    painter->save();
    painter->setPen(QPen(QColor(0, 0, 128), 2));
    // Inset one pixel each side so the 2-pixel pen is not cut by the neighbouring cells; the side
    // lines on every cell plus the top line on the first row and bottom line on the last make one
    // frame around the whole column.
    const QRect r = option.rect.adjusted(1, 0, -1, 0);
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->drawLine(r.topRight(), r.bottomRight());
    if (index.row() == 0)
      painter->drawLine(r.topLeft(), r.topRight());
    if (index.row() == index.model()->rowCount() - 1)
      painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
};

} // namespace

// The charts as the engine lays them out at the widget's size; a click picks
// the visit under it.
class ProgressChart : public QWidget {
public:
  // Holds references to the window and the model, which must outlive the widget; the window
  // creates it and the splitter owns it.
  ProgressChart(ProgressWindow &window, const MeridianModel &model) : m_window(window), m_model(model) {
    setObjectName(QStringLiteral("ProgressChart"));
    setAccessibleName(QStringLiteral("历次趋势图"));
    setMinimumSize(640, 360);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scene is rebuilt from the window's data on every paint, so a new selection only needs
    // update().
    PaintChartScene(painter, MakeProgressScene(m_window.progress(), m_model, size(), m_window.chartOptions()));
  }
  bool event(QEvent *e) override {
    if (e->type() != QEvent::ToolTip)
      return QWidget::event(e);
    auto *help = static_cast<QHelpEvent *>(e);
    const int visit = ProgressVisitAt(m_window.progress(), size(), help->pos(), m_window.chartOptions());
    if (visit >= 0)
      QToolTip::showText(help->globalPos(), m_window.visitSummary(visit), this);
    else
      QToolTip::hideText();
    // Tool tip events are always consumed here: over a visit its summary shows, elsewhere any open
    // tip is hidden.
    return true;
  }
  void mousePressEvent(QMouseEvent *e) override {
    // Only the left button picks; a press away from any visit (-1) leaves the selection as it was.
    if (e->button() != Qt::LeftButton)
      return;
    const int visit = ProgressVisitAt(m_window.progress(), size(), e->position().toPoint(), m_window.chartOptions());
    if (visit >= 0)
      m_window.selectVisit(visit);
  }

private:
  ProgressWindow &m_window;
  const MeridianModel &m_model;
};

ProgressWindow::ProgressWindow(Context &ctx, SubjectProgress progress, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_progress(std::move(progress)) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(QStringLiteral("历次趋势 - %1 %2").arg(m_progress.subject.CustNo, m_progress.subject.Name));
  setModal(true);
  buildUi();
  // buildUi must come first since fillGrid writes into m_grid, and selection comes after the grid
  // has its columns.
  fillGrid();
  // The latest dated visit first (the visits without a date come last).
  int latest = -1;
  // latest becomes 0 on the first pass, then only dated visits move it; dated visits come first,
  // so with [dated, dated, dated, undated] it ends at 2, with no dated visits at 0, and with no
  // visits at all at -1.
  for (int i = 0; i < m_progress.visits.size(); ++i)
    if (m_progress.visits[i].dated() || latest < 0)
      latest = i;
  // selectVisit accepts -1, which leaves the details empty.
  selectVisit(latest);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::buildUi() {
  resize(1180, 860);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->setSpacing(2);

  auto *barLayout = NewToolBarRow(this);
  QWidget *bar = barLayout->parentWidget();
  barLayout->setSpacing(2);
  // k runs 1 to 3 as the Button values, so the buttons are named ToolButton1 to ToolButton3 and
  // m_buttons[0] stays unused.
  for (int k = PrintButton; k <= ExitButton; ++k) {
    const ButtonDef &d = kButtons[k - 1];
    auto *b = NewToolButton(bar, QStringLiteral("ToolButton%1").arg(k), QString::fromUtf8(d.caption),
                            QString::fromUtf8(d.hint), ToolIcon(d.glyph));
    b->setMinimumWidth(84);
    barLayout->addWidget(b);
    m_buttons[std::size_t(k)] = b;
  }
  // Subject and counts beside the buttons.
  m_count = new QLabel(bar);
  m_count->setObjectName(QStringLiteral("CountLabel"));
  m_count->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; padding-left: 16px; }"));
  m_count->setText(QStringLiteral("编号: %1   姓名: %2   %3")
                       .arg(m_progress.subject.CustNo, m_progress.subject.Name, ProgressCountText(m_progress)));
  barLayout->addWidget(m_count, 1);
  layout->addWidget(bar);
  connect(m_buttons[PrintButton], &QToolButton::clicked, this, &ProgressWindow::PrintClick);
  connect(m_buttons[SetupButton], &QToolButton::clicked, this, &ProgressWindow::SetupClick);
  connect(m_buttons[ExitButton], &QToolButton::clicked, this, &QDialog::close);

  m_chart = new ProgressChart(*this, m_ctx.model);

  // Twelve rows, one meridian each in measuring order; fillGrid adds one column per visit, and the
  // table gets its parent when added to the layout.
  m_grid = new QTableWidget(12, 0);
  m_grid->setObjectName(QStringLiteral("MeridianGrid"));
  m_grid->setAccessibleName(QStringLiteral("历次经络等级"));
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A column is a visit, so whole columns are selected, one at a time.
  m_grid->setSelectionBehavior(QAbstractItemView::SelectColumns);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->verticalHeader()->setDefaultSectionSize(20);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->horizontalHeader()->setDefaultSectionSize(78);
  m_grid->horizontalHeader()->setHighlightSections(true);
  m_grid->setItemDelegate(new GradeCellDelegate(m_grid));
  connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int column) {
    // Changes caused by fillGrid or selectVisit are ignored through m_filling; column is -1 when
    // the current cell is cleared.
    if (!m_filling && column >= 0)
      selectVisit(column);
  });

  // The chosen visit beside the grid.
  auto *details = new QGridLayout;
  details->setVerticalSpacing(3);
  details->setHorizontalSpacing(8);
  int row = 0;
  // Adds a right-aligned caption and a selectable value label on the current row, moves to the
  // next row and returns the value label; it captures row and details by reference, so it is only
  // usable inside buildUi.
  auto field = [&](const QString &caption, const char *name) {
    auto *c = new QLabel(caption);
    c->setStyleSheet(QStringLiteral("color: #103080;"));
    auto *v = new QLabel;
    v->setObjectName(QLatin1String(name));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addWidget(c, row, 0, Qt::AlignRight);
    details->addWidget(v, row, 1);
    ++row;
    return v;
  };
  m_date = field(QStringLiteral("测量日期:"), "VisitDate");
  m_mode = field(QStringLiteral("测量方式:"), "VisitMode");
  m_state = new QLabel;
  m_state->setObjectName(QStringLiteral("VisitState"));
  m_state->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
  // The red unfinished-visit line spans both columns and takes its own row.
  details->addWidget(m_state, row++, 0, 1, 2);
  for (int i = 1; i <= 5; ++i)
    m_indices[std::size_t(i)] = field(IndexCaption(i), QStringLiteral("VisitIndex%1").arg(i).toLatin1().constData());
  m_eci = field(QStringLiteral("E.C.I.:"), "VisitEci");
  m_balance = field(BalanceCaption(1) + u':', "VisitBalance");
  details->setRowStretch(row, 1);
  details->setColumnStretch(1, 1);
  auto *detailBox = new QGroupBox(QStringLiteral("本次测量"));
  detailBox->setObjectName(QStringLiteral("VisitDetails"));
  detailBox->setLayout(details);
  detailBox->setFixedWidth(300);

  auto *lower = new QWidget;
  auto *lowerLayout = new QHBoxLayout(lower);
  lowerLayout->setContentsMargins(4, 0, 4, 0);
  lowerLayout->addWidget(m_grid, 1);
  lowerLayout->addWidget(detailBox);
  // Twelve 20-pixel rows plus room for the header and a scroll bar, so every meridian stays
  // visible.
  lower->setMinimumHeight(12 * 20 + 60);

  auto *split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("ProgressSplitter"));
  split->addWidget(m_chart);
  split->addWidget(lower);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setChildrenCollapsible(false);
  layout->addWidget(split, 1);
}

void ProgressWindow::fillGrid() {
  // Changing the column count or items can move the current cell; m_filling keeps that from
  // changing the selection.
  m_filling = true;
  const MeridianModel &model = m_ctx.model;
  const int n = int(m_progress.visits.size());
  m_grid->setColumnCount(n);
  QStringList rows;
  for (int i = 1; i <= 12; ++i)
    rows << model.MeridianTable[std::size_t(model.MeasuringOrder[std::size_t(i)])].Name;
  m_grid->setVerticalHeaderLabels(rows);
  for (int c = 0; c < n; ++c) {
    const ProgressVisit &v = m_progress.visits[c];
    auto *head = new QTableWidgetItem(v.dated() ? DateFromDayNumber(v.SoDate).toString(QStringLiteral("yyyy-MM-dd"))
                                                : QStringLiteral("无日期"));
    head->setToolTip(v.dated() ? ShortDateText(v.SoDate) + u' ' + LongTimeText(v.SoDate) : QStringLiteral("无日期"));
    m_grid->setHorizontalHeaderItem(c, head);
    for (int i = 1; i <= 12; ++i) {
      const int m = model.MeasuringOrder[std::size_t(i)];
      const int g = v.result.MeridianGrade[std::size_t(m)];
      // An unanalysed visit gets a blank grey cell; its result is read but not shown.
      auto *item = new QTableWidgetItem(v.analysed ? QString::number(g) : QString());
      item->setTextAlignment(Qt::AlignCenter);
      item->setBackground(v.analysed ? GradeColour(model, g) : kUnanalysed);
      item->setForeground(Qt::black);
      m_grid->setItem(i - 1, c, item);
    }
  }
  m_filling = false;
}

ProgressSceneOptions ProgressWindow::chartOptions() const {
  ProgressSceneOptions o;
  o.withHeader = false; // the tool bar says it
  o.withGrid = false;   // the grid is the table under the charts
  // The chart marks the same visit as the details and the grid.
  o.selected = m_selected;
  return o;
}

void ProgressWindow::selectVisit(int index) {
  // Values below -1 or past the last visit are ignored; -1 clears the details but leaves the grid
  // column where it is.
  if (index < -1 || index >= m_progress.visits.size())
    return;
  m_selected = index;
  // The grid moves only when it is not already the source of the change and shows another column;
  // it keeps its current row, or row 0 when there is none.
  if (!m_filling && index >= 0 && m_grid->currentColumn() != index) {
    m_filling = true;
    m_grid->setCurrentCell(qMax(0, m_grid->currentRow()), index);
    m_grid->scrollToItem(m_grid->item(qMax(0, m_grid->currentRow()), index));
    m_filling = false;
  }
  showDetails();
  m_chart->update();
}

QString ProgressWindow::visitSummary(int index) const {
  // at() requires a valid index; an unanalysed visit gives only its date line.
  const ProgressVisit &v = m_progress.visits.at(index);
  QStringList lines{v.dated() ? ShortDateText(v.SoDate) + u' ' + LongTimeText(v.SoDate) : QStringLiteral("无日期")};
  if (v.analysed) {
    for (int i = 1; i <= 5; ++i)
      lines << IndexCaption(i) + u' ' + FormatIndexValue(v.result, i).trimmed();
    lines << QStringLiteral("E.C.I.: ") + FormatBalance(v.result.MeridianBalance).trimmed();
  }
  return lines.join(u'\n');
}

bool ProgressWindow::selectMeasurement(qint64 mkey) {
  // The first visit with that key wins; an unknown key leaves the selection unchanged.
  for (int i = 0; i < m_progress.visits.size(); ++i)
    if (m_progress.visits[i].MKEY == mkey) {
      selectVisit(i);
      return true;
    }
  return false;
}

void ProgressWindow::showDetails() {
  const ProgressVisit *v = m_selected >= 0 ? &m_progress.visits[m_selected] : nullptr;
  m_date->setText(!v ? QString() : v->dated() ? ShortDateText(v->SoDate) + u' ' + LongTimeText(v->SoDate)
                                              : QStringLiteral("无日期 (未画入图中)"));
  m_mode->setText(!v ? QString() : v->HighPotential ? QStringLiteral("高电位") : QStringLiteral("标准电位"));
  // Red for high potential and green otherwise, also when no visit is chosen and the text is
  // empty.
  m_mode->setStyleSheet(v && v->HighPotential ? QStringLiteral("color: #ff0000; font-weight: bold;")
                                              : QStringLiteral("color: #008000; font-weight: bold;"));
  const bool analysed = v && v->analysed;
  m_state->setText(v && !analysed ? QStringLiteral("未完成的测量,无法分析") : QString());
  m_state->setVisible(v && !analysed);
  for (int i = 1; i <= 5; ++i) {
    QLabel *l = m_indices[std::size_t(i)];
    if (!analysed) {
      l->clear();
      continue;
    }
    const int g = v->result.IndexGrade[std::size_t(i)];
    // Value and grade in one label, its background the grade's colour, e.g. grade 0 shows "(等级 0)"
    // on grade 0's colour.
    l->setText(QStringLiteral("%1   (等级 %2)").arg(FormatIndexValue(v->result, i).trimmed()).arg(g));
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; padding: 1px 4px; }")
                         .arg(GradeColour(m_ctx.model, g).name()));
  }
  m_eci->setText(analysed ? FormatBalance(v->result.MeridianBalance).trimmed() : QString());
  m_balance->setText(analysed ? FormatBalance(v->result.OverallBalance).trimmed() : QString());
}

void ProgressWindow::PrintClick() {
  m_lastOutcome = m_printer.print(
      this, ProgressReportTitle(m_progress), [this](QPagedPaintDevice &device, std::function<void()> abortHandler) {
        // The page is laid out in screen pixels, across the sheet; the
        // printer keeps its set-up for the other reports.
        auto *printer = dynamic_cast<QPrinter *>(&device);
        // The orientation and printer resolution are remembered first so they can be restored
        // after the run; a PDF writer is not restored.
        const QPageLayout::Orientation orientation = device.pageLayout().orientation();
        const int dpi = printer ? printer->resolution() : 0;
        if (printer)
          printer->setResolution(96);
        else if (auto *pdf = dynamic_cast<QPdfWriter *>(&device))
          pdf->setResolution(96);
        device.setPageOrientation(QPageLayout::Landscape);
        // The result says whether the device could be opened; the print outcome lands in
        // m_lastOutcome.
        const bool started = RunProgressReport(m_ctx.printJob, device, m_progress, m_ctx.model,
                                               [this] { m_ctx.clock().processPending(); }, std::move(abortHandler));
        if (printer) {
          printer->setResolution(dpi);
          printer->setPageOrientation(orientation);
        }
        return started;
      });
}

void ProgressWindow::SetupClick() {
  m_printer.setup(this);
}

void OpenProgressWindow(Context &ctx, const QString &custNo, qint64 mkey, QWidget *parent) {
  SubjectProgress progress;
  QString error;
  // A failed load plays sound 3, shows the error in message box 5 and opens nothing.
  if (!LoadSubjectProgress(ctx.database().working(), custNo, ctx.model.MeridianFactor, &progress, &error)) {
    ctx.sound(3);
    ctx.ShowMessageBox(5, error);
    return;
  }
  // The window lives on the stack: exec blocks until it closes and the window is destroyed on
  // return.
  ProgressWindow window(ctx, std::move(progress), parent);
  // A key of 0 or less, or one not found, keeps the latest dated visit chosen in the constructor.
  if (mkey > 0)
    window.selectMeasurement(mkey);
  window.exec();
}

void UseProgressWindow(TSoread &browser) {
  // The browser gets a plain function pointer, so it can open the window without knowing this
  // layer.
  browser.setProgressRunner(&OpenProgressWindow);
}
