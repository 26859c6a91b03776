/*
 * Shows the base measurement held by a Comparison next to one stored measurement picked from any
 * subject's history, and paints both as a chart. The constructor builds the widgets, then FormShow
 * loads the base side, clears the compared side and opens the subject list on the current subject.
 * Changing subject reloads the measurement list; a double click or Enter on a measurement passes
 * that record and its subject to Comparison::Pick. The compared fields are then refilled and the
 * chart repainted. ComparisonChartBox keeps references to the context and the dialog's Comparison
 * and reads them on every paint. Closing the dialog closes the subject list and the measurement
 * query.
 */
#include "analysis/ui/TSoCmp.h"

#include "analysis/ComparisonChart.h"
#include "analysis/ComparisonReport.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/ui/Icons.h"
#include "base/PrintUnits.h"
#include "records/Database.h"
#include "records/MeasurementQueryModel.h"
#include "records/RecordStore.h"
#include "records/SubjectList.h"
#include "records/ui/ListHeader.h"
#include "records/ui/MeasurementListView.h"
#include "records/ui/SubjectListWidget.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Text colour for the standard-potential state; showPotential uses red for the high state.
const QColor kModeGreen(0, 128, 0);

// Paints the curve button's icon on a 64x64 transparent pixmap: a vertical axis at x 8, a
// horizontal axis at y 32, a dotted blue polyline through the five points, and an 8x8 red square
// centred on each point, so the point at (14, 36) gets a square from (10, 32) to (18, 40).
QIcon curveIcon() {
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 3));
  p.drawLine(QPointF(8, 6), QPointF(8, 58));
  p.drawLine(QPointF(8, 32), QPointF(60, 32));
  QPainterPath path;
  const QPointF pts[] = {{14, 36}, {24, 18}, {34, 40}, {44, 24}, {54, 46}};
  path.moveTo(pts[0]);
  for (const QPointF &pt : pts)
    path.lineTo(pt);
  p.setPen(QPen(QColor(40, 90, 200), 3, Qt::DotLine));
  p.drawPath(path);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(255, 70, 70));
  for (const QPointF &pt : pts)
    p.drawRect(QRectF(pt.x() - 4, pt.y() - 4, 8, 8));
  return QIcon(pm);
}

// Sets both the text and the WindowText palette colour, so one flag switches the label between the
// high wording in red and the standard wording in green.
void showPotential(QLabel *label, bool high) {
  label->setText(high ? QStringLiteral("高电位") : QStringLiteral("标准电位"));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, high ? QColor(255, 0, 0) : kModeGreen);
  label->setPalette(pal);
}

// Fills the six labels in the order m_base and m_compared keep: number, name, mean, potential,
// date, time. The mean goes through "%3.1f", so 42.26 shows as "42.3". Date and time are both
// taken from side.date.
void showSide(QLabel *const fields[6], const ComparisonSide &side) {
  fields[0]->setText(side.custNo);
  fields[1]->setText(side.name);
  fields[2]->setText(FormatNumber("%3.1f", side.mean));
  showPotential(fields[3], side.highPotential);
  fields[4]->setText(ShortDateText(side.date));
  fields[5]->setText(LongTimeText(side.date));
}

} // namespace

// Holds references rather than copies, so the chart always paints whatever the dialog's Comparison
// holds at paint time.
ComparisonChartBox::ComparisonChartBox(Context &ctx, const Comparison &comparison, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_comparison(comparison) {
  setObjectName(QStringLiteral("PaintBox1"));
  // The chart's texts in the window's small face, so the labels left of the
  // axis fit their margin.
  QFont f = font();
  // Setting the widget font here makes every text the chart paints with this painter use 8 points.
  f.setPointSize(8);
  setFont(f);
  setMinimumSize(480, 420);
  // Qt does not clear the background before painting, so paintEvent must keep filling the whole
  // rect itself, or old pixels would show through.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The screen chart is rebuilt from the current width and height, both panels and the chart mode on
// each paint, so a resize, a new pick or a mode change only needs update().
void ComparisonChartBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  PaintComparisonChart(p, ScreenComparisonChart(m_ctx.model, width(), height(), m_comparison.panel(1),
                                                m_comparison.panel(2), m_comparison.CompareChartMode()));
}

// The members are initialised in declaration order: context, then the Comparison built from it,
// then the printer. buildUi has to come before FormShow, because FormShow writes to the labels,
// the status bar and the lists that buildUi creates.
TSoCmp::TSoCmp(Context &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_comparison(ctx), m_printer(std::make_unique<ReportPrinter>(ctx)) {
  setObjectName(QStringLiteral("SoCmp"));
  setWindowTitle(QStringLiteral("能量比对"));
  setModal(true);
  buildUi();
  FormShow();
}

TSoCmp::~TSoCmp() = default;

// Maps the numbers used in the tool buttons' object names to the buttons; 4 and any other value
// give nullptr.
QToolButton *TSoCmp::toolButton(int k) const {
  switch (k) {
  case 1: return m_printButton;
  case 2: return m_setupButton;
  case 3: return m_exitButton;
  case 5: return m_barsButton;
  case 6: return m_curveButton;
  default: return nullptr;
  }
}

QWidget *TSoCmp::chartBox() const {
  return m_chart;
}

// Gives whatever message the status bar currently shows, for example the hint that FormShow sets.
QString TSoCmp::statusText() const {
  return m_status->currentMessage();
}

void TSoCmp::buildUi() {
  resize(1200, 780);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  // Tool bar.
  auto *barLayout = NewToolBarRow(this);
  // The buttons are parented to the widget that owns the row layout, and that widget is what goes
  // into the dialog's layout.
  QWidget *bar = barLayout->parentWidget();
  barLayout->setSpacing(2);
  // Each call makes a button named after k, with a 40x40 icon and a minimum width of 76, and
  // appends it to the row. The order of the calls therefore fixes the left-to-right order: bars,
  // curve, print, setup, exit.
  auto button = [&](int k, const QString &text, const QString &hint, const QIcon &icon) {
    auto *b = NewToolButton(bar, QStringLiteral("ToolButton%1").arg(k), text, hint, icon, QSize(40, 40));
    b->setMinimumWidth(76);
    barLayout->addWidget(b);
    return b;
  };
  m_barsButton = button(5, QStringLiteral("长条图"), QStringLiteral("长条图"), ToolIcon(ToolGlyph::Analyse));
  m_curveButton = button(6, QStringLiteral("曲线图"), QStringLiteral("曲线图"), curveIcon());
  // Only the two chart buttons are checkable, so they can show which chart mode is active;
  // SetChartMode sets their checked state.
  m_barsButton->setCheckable(true);
  m_curveButton->setCheckable(true);
  m_printButton = button(1, QStringLiteral("列  印"), QStringLiteral("比对资料列印"), ToolIcon(ToolGlyph::Print));
  m_setupButton =
      button(2, QStringLiteral("列印设定"), QStringLiteral("印表机与格式设定"), ToolIcon(ToolGlyph::Settings));
  m_exitButton = button(3, QStringLiteral("离  开"), QStringLiteral("离开能量比对"), ToolIcon(ToolGlyph::Exit));
  // The trailing stretch keeps the buttons packed to the left.
  barLayout->addStretch(1);
  layout->addWidget(bar);

  // The subject list; its search row goes above the two columns.
  m_subjects = new SubjectListWidget(m_ctx, this);
  m_subjects->setSearchHint(QStringLiteral("資料搜尋"));
  m_subjects->setCountShown(true);
  m_subjects->searchBox()->setObjectName(QStringLiteral("Edit1"));
  m_subjects->searchButton()->setObjectName(QStringLiteral("SpeedButton1"));
  m_subjects->statusImage()->setObjectName(QStringLiteral("RzAnimator1"));
  m_subjects->exampleLabel()->setObjectName(QStringLiteral("StaticText31"));
  m_subjects->grid()->setObjectName(QStringLiteral("DBAdvGrid1"));
  layout->addWidget(m_subjects->searchBar());

  auto *main = new QSplitter(Qt::Horizontal, this);
  main->setObjectName(QStringLiteral("Splitter1"));
  // With collapsing turned off, neither column can be dragged down to zero width.
  main->setChildrenCollapsible(false);
  layout->addWidget(main, 1);

  auto *left = new QWidget(main);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(4, 0, 0, 0);
  leftLayout->setSpacing(4);

  // Builds one group box of six caption/value pairs in a 3-row grid, storing the value labels in
  // fields. Item i goes to row i % 3 and caption column (i / 3) * 2, so i = 4 lands in row 1 with
  // its caption in column 2 and its value in column 3. The name field (i = 1) is at least 120 wide
  // and the others at least 80.
  auto block = [&](const QString &title, const char *const captions[6], const char *const names[6],
                   QLabel *fields[6]) {
    auto *box = new QGroupBox(title, left);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 6; ++i) {
      auto *caption = new QLabel(QString::fromUtf8(captions[i]), box);
      fields[i] = new QLabel(box);
      fields[i]->setObjectName(QString::fromLatin1(names[i]));
      fields[i]->setMinimumWidth(i == 1 ? 120 : 80);
      QFont f = fields[i]->font();
      f.setBold(true);
      fields[i]->setFont(f);
      const int row = i % 3, column = (i / 3) * 2;
      grid->addWidget(caption, row, column);
      grid->addWidget(fields[i], row, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    leftLayout->addWidget(box);
  };
  // These arrays are indexed like m_base and m_compared; the names become the labels' object
  // names.
  static const char *const kBaseCaptions[6] = {"编号", "姓名:", "体能:", "电位:", "日期:", "时间:"};
  static const char *const kBaseNames[6] = {"StaticText1",  "StaticText2",  "StaticText9",
                                            "StaticText10", "StaticText11", "StaticText12"};
  static const char *const kComparedCaptions[6] = {"编号:", "姓名:", "体能:", "电位:", "日期:", "时间:"};
  static const char *const kComparedNames[6] = {"StaticText16", "StaticText19", "StaticText21",
                                                "StaticText23", "StaticText25", "StaticText27"};
  // The base block is added first, so it sits above the compared block in the left column.
  block(QStringLiteral("1. 原始资料"), kBaseCaptions, kBaseNames, m_base);
  block(QStringLiteral("2.比对资料"), kComparedCaptions, kComparedNames, m_compared);

  // The subject list and the measurement list share this vertical splitter with equal stretch,
  // below the two data blocks.
  auto *lists = new QSplitter(Qt::Vertical, left);
  lists->setObjectName(QStringLiteral("Splitter2"));
  lists->setChildrenCollapsible(false);
  lists->addWidget(m_subjects);
  m_measurements = new MeasurementListView(lists);
  m_measurements->setObjectName(QStringLiteral("DBAdvGrid2"));
  lists->addWidget(m_measurements);
  lists->setStretchFactor(0, 1);
  lists->setStretchFactor(1, 1);
  leftLayout->addWidget(lists, 1);

  auto *right = new QWidget(main);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 4, 0);
  rightLayout->setSpacing(2);
  auto *caption = new QLabel(QStringLiteral("经络能量比对图"), right);
  caption->setObjectName(QStringLiteral("StaticText13"));
  caption->setAlignment(Qt::AlignCenter);
  QFont cf = caption->font();
  cf.setBold(true);
  cf.setPointSizeF(cf.pointSizeF() * 1.2);
  caption->setFont(cf);
  caption->setStyleSheet(QStringLiteral("color: rgb(0,0,128);"));
  rightLayout->addWidget(caption);
  m_chart = new ComparisonChartBox(m_ctx, m_comparison, right);
  rightLayout->addWidget(m_chart, 1);

  main->addWidget(left);
  main->addWidget(right);
  // The left column gets no stretch, so any extra width goes to the chart; 460 and 720 are only
  // the starting widths.
  main->setStretchFactor(0, 0);
  main->setStretchFactor(1, 1);
  main->setSizes({460, 720});

  m_status = new QStatusBar(this);
  m_status->setObjectName(QStringLiteral("StatusBar1"));
  m_status->setSizeGripEnabled(false);
  layout->addWidget(m_status);

  // Clicking a checkable button toggles it before this runs, which is why SetChartMode sets both
  // checked states again from the stored mode.
  connect(m_barsButton, &QToolButton::clicked, this, [this] { SetChartMode(kCompareBars); });
  connect(m_curveButton, &QToolButton::clicked, this, [this] { SetChartMode(kCompareCurve); });
  connect(m_printButton, &QToolButton::clicked, this, &TSoCmp::PrintComparisonReport);
  connect(m_setupButton, &QToolButton::clicked, this, &TSoCmp::PrinterSetup);
  // QDialog::close on the shown dialog goes through reject to done, so the exit button also
  // reaches the clean-up in done.
  connect(m_exitButton, &QToolButton::clicked, this, &QDialog::close);
  // A new current subject reloads the measurement list. A reopened subject list only needs its
  // counts refreshed.
  connect(&m_subjects->list(), &SubjectList::currentChanged, this, &TSoCmp::subjectChanged);
  connect(&m_subjects->list(), &SubjectList::reopened, this, &TSoCmp::showCounts);
  // The clicked index is ignored; PickCompared reads the current row itself, so a double click and
  // Enter go through the same path.
  connect(m_measurements, &QTableView::doubleClicked, this, [this](const QModelIndex &) { PickCompared(); });
  // Both grids report key presses and focus changes to eventFilter, which handles Enter and keeps
  // track of which list is active.
  m_subjects->grid()->installEventFilter(this);
  m_measurements->installEventFilter(this);
  // Both headers start inactive while m_activeList is 0, so the setActiveList(1) in FormShow is
  // not skipped by its early return.
  SetListHeaderActive(m_subjects->grid(), false);
  SetListHeaderActive(m_measurements, false);
}

void TSoCmp::FormShow() {
  // Base data first, with its mean; then the chart with nothing compared.
  m_comparison.FormShow();
  showBase();
  // Passing the stored mode back in syncs the checked state of the two chart buttons and repaints.
  SetChartMode(m_comparison.CompareChartMode());
  // Nothing has been picked yet, so the compared fields start empty.
  for (QLabel *field : m_compared)
    field->clear();
  m_status->showMessage(QStringLiteral("请双击 [数据数据] 栏更改或加载欲比对数据"));

  // The list must be open before locate can search it for the current subject.
  m_subjects->open();
  // The subject on screen by its whole number: a prefix would land on "123"
  // for "12".
  m_subjects->list().locate(m_ctx.CurrentSubject.CustNo);
  m_subjects->grid()->setFocus();
  setActiveList(1);
}

void TSoCmp::showBase() {
  showSide(m_base, m_comparison.base());
}

void TSoCmp::showCompared() {
  showSide(m_compared, m_comparison.compared());
}

// A negative row means no current subject. The measurement list is then opened with an empty
// number and a birth value of 0.0 instead of keeping the previous subject's rows.
void TSoCmp::subjectChanged(int row) {
  const std::optional<SubjectRecord> s = row >= 0 ? m_subjects->list().currentRecord() : std::nullopt;
  m_measurements->openForSubject(m_ctx.database().working(), s ? s->CustNo.trimmed() : QString(),
                                 s ? s->DBirth : 0.0);
  // Counts are refreshed after the measurement list reloads, because the text includes its row
  // count.
  showCounts();
}

void TSoCmp::showCounts() {
  m_subjects->setCountText(SubjectList::CombinedCountText(m_subjects->list().model().rowCount(),
                                                          m_measurements->query().rowCount()));
}

// Does nothing when the measurement list is empty or no subject is current. A missing current row
// (-1) is clamped to 0, so the first measurement is picked.
void TSoCmp::PickCompared() {
  const MeasurementQueryModel &q = m_measurements->query();
  if (q.rowCount() == 0)
    return;
  const std::optional<SubjectRecord> subject = m_subjects->list().currentRecord();
  if (!subject)
    return;
  const int row = qMax(0, m_measurements->currentRowIndex());
  m_comparison.Pick(MeasurementRecord::fromSql(q.record(row)), *subject);
  showCompared();
  redrawChart();
}

// The buttons follow the mode Comparison reports after the call, not the requested value; if that
// mode matches neither constant, both buttons end up unchecked.
void TSoCmp::SetChartMode(int mode) {
  m_comparison.setCompareChartMode(mode);
  m_barsButton->setChecked(m_comparison.CompareChartMode() == kCompareBars);
  m_curveButton->setChecked(m_comparison.CompareChartMode() == kCompareCurve);
  redrawChart();
}

void TSoCmp::redrawChart() {
  m_chart->update();
}

// The report data is built once, at click time. The print callback reads it by reference, so the
// callback has to run before this method returns.
void TSoCmp::PrintComparisonReport() {
  const ComparisonReportData data = MakeComparisonReportData(m_ctx, m_comparison);
  m_lastOutcome = m_printer->print(
      this, kComparisonJobTitle, [this, &data](QPagedPaintDevice &device, std::function<void()> abortHandler) {
        QPainter painter;
        // If the painter cannot start on the device, the callback reports failure at once.
        if (!painter.begin(&device))
          return false;
        // The report is drawn at the device's own resolution; the outcome of the whole job is kept
        // for lastPrintOutcome.
        if (::PrintComparisonReport(m_ctx, painter, data, PrintArea::of(device).dpi, std::move(abortHandler)))
          painter.end();
        return true;
      });
}

void TSoCmp::PrinterSetup() {
  m_printer->setup(this);
}

// 1 marks the subject list's header active and 2 the measurement list's; repeating the current
// value does nothing.
void TSoCmp::setActiveList(int list) {
  if (list == m_activeList)
    return;
  m_activeList = list;
  SetListHeaderActive(m_subjects->grid(), list == 1);
  SetListHeaderActive(m_measurements, list == 2);
}

// Enter or Return on the measurement list is consumed, so the view does not act on it as well.
// Focus changes are noted and then passed on unchanged.
bool TSoCmp::eventFilter(QObject *watched, QEvent *event) {
  // Enter on a measurement picks it, as a double click does.
  if (event->type() == QEvent::KeyPress && watched == m_measurements) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      PickCompared();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_subjects->grid())
      setActiveList(1);
    else if (watched == m_measurements)
      setActiveList(2);
  }
  return QDialog::eventFilter(watched, event);
}

// Both data sources are closed before the dialog finishes, whichever way it is closed.
void TSoCmp::done(int r) {
  m_subjects->list().close();
  m_measurements->query().close();
  QDialog::done(r);
}
