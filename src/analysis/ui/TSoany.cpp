/*
 * Presents one analysed measurement of the current subject across seven tab pages, all fed from
 * one AnalysisSession. On the first show, FormShow opens the session, fills both history grids,
 * restores the saved page, balance display and print options, and calls showMeasurement to fill
 * the lists, the chart and the first page. Picking a history row asks the session to switch
 * measurements; it may refuse while notes are unsaved, or report the row as unfinished. Many
 * handlers are gated by m_filling, which code sets while it changes widgets, so those changes do
 * not echo back into the handlers. Closing passes the current page, print options and balance
 * choice back to the session.
 */
#include "analysis/ui/TSoany.h"

#include "analysis/AnalysisReport.h"
#include "analysis/IndexGrading.h"
#include "analysis/ui/AnalysisChartPage.h"
#include "analysis/ui/PrintAnalysisReport.h"
#include "analysis/ui/ProgressWindow.h"
#include "base/Clock.h"
#include "base/Context.h"
#include "base/DayNumber.h"
#include "base/Format.h"
#include "base/ui/Icons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Indexed by the page constants; buildUi adds the tabs in this same order, so tab index and page
// constant agree.
const char *const kPageCaptions[TSoany::PageCount] = {"体能状况", "分析图表", "经络分析", "养生建议",
                                                      "专家疗程", "处置记录", "资料打印"};

// One hint per page, by page index.
const char *const kPageHints[TSoany::PageCount] = {
    "【性别】会影响部份辨证,请留意其正确性。",
    "【平均体能】为基准中线的数据,每一受测者均不相同。",
    "请至【辨证项目】中点选需要详细说明的单经络辨证项目。",
    "请至【食疗项目】中点选需要详细说明的食疗数据。",
    "请至【辨证项目】中点选需要详细说明的专家疗程数据。",
    "请将症状与处置数据详细纪录.",
    "当您选择【开始打印】,系统将会把您在[打印数据选项]中勾选的数据打印出来.",
};

// Shown as a permanent widget on the right of the status bar, beside the per-page hint.
const char kNotice[] = "本功能所有数据仅供研究参考，身体不适仍应洽询专业医师。";

// Shared colours: green and red mark the sex, the potential mode and the high-potential note; blue
// marks a full point balance.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// The text tables hold UTF-8 byte strings, so each entry goes through this conversion before
// reaching a widget.
QString str(const char *utf8) {
  return QString::fromUtf8(utf8);
}

// Creates a label with an optional Latin-1 style sheet; a null style leaves the default look.
QLabel *label(const QString &text, QWidget *parent = nullptr, const char *style = nullptr) {
  auto *l = new QLabel(text, parent);
  if (style)
    l->setStyleSheet(QString::fromLatin1(style));
  return l;
}

// Replaces the label's whole style sheet, so any earlier style on that label is lost. This is why
// value labels that need to stay bold pass bold = true.
void setColour(QLabel *l, const QColor &c, bool bold = false) {
  l->setStyleSheet(QStringLiteral("color: %1;%2").arg(c.name(), bold ? QStringLiteral(" font-weight: bold;") : QString()));
}

// Cells are centred and coloured, and carry only ItemIsEnabled, so they can be neither selected
// nor edited.
QTableWidgetItem *cell(const QString &text, const QColor &colour, bool bold = false) {
  auto *item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  item->setForeground(colour);
  if (bold) {
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
  }
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

// Read-only, but selectable by mouse and keyboard, so the paste buttons have a selection to copy
// into the notes.
QPlainTextEdit *textBox(const char *name) {
  auto *t = new QPlainTextEdit;
  t->setObjectName(QLatin1String(name));
  t->setReadOnly(true);
  t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return t;
}

QGroupBox *group(const QString &title, QLayout *content) {
  auto *g = new QGroupBox(title);
  g->setLayout(content);
  return g;
}

// Three columns (number, date, time), whole-row single selection and no editing. Column 0 fits its
// contents while the others share the rest. Both history grids are made here, so fillHistory and
// setHistoryCursor can treat them alike.
QTableWidget *historyGrid(const char *name) {
  auto *t = new QTableWidget(0, 3);
  t->setObjectName(QLatin1String(name));
  t->setAccessibleName(QStringLiteral("检测记录"));
  t->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("检测日期"), QStringLiteral("时间")});
  t->verticalHeader()->hide();
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  t->verticalHeader()->setDefaultSectionSize(20);
  return t;
}

} // namespace

// --- small widgets -------------------------------------------------------------------

GradeBar::GradeBar(QWidget *parent) : QWidget(parent), m_colour(kGreen) {
  setMinimumSize(100, 20);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Parts are raised to at least 1 so paintEvent never divides by zero, and fill is clamped into
// 0..parts. For example, parts 0 and fill 3 become parts 1 and fill 1, a full bar.
void GradeBar::setBar(const QColor &colour, int parts, int fill) {
  m_colour = colour;
  m_parts = qMax(1, parts);
  m_fill = qBound(0, fill, m_parts);
  update();
}

void GradeBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  p.fillRect(frame, QColor(250, 250, 250));
  // The filled width is proportional and rounded: a frame 99 wide with 2 of 5 parts filled gives
  // lround(39.6) = 40.
  const int w = int(std::lround(double(frame.width()) * m_fill / m_parts));
  if (w > 0) {
    const QRect filled(frame.left(), frame.top(), w, frame.height());
    // The filled part fades from the grade colour at its left edge to white at its right edge.
    QLinearGradient g(filled.topLeft(), filled.topRight());
    g.setColorAt(0, m_colour);
    g.setColorAt(1, Qt::white);
    p.fillRect(filled, g);
  }
  p.setPen(QColor(150, 150, 160));
  // The frame is drawn last so the border stays visible over the fill.
  p.drawRect(frame);
}

IndexLamp::IndexLamp(QWidget *parent) : QWidget(parent) {
  // Fixed at 16x16 to match the minimum width of the grid column it sits in.
  setFixedSize(16, 16);
}

void IndexLamp::setLit(bool lit) {
  m_lit = lit;
  update();
}

void IndexLamp::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(90, 20, 20));
  // The lit lamp is bright red; unlit it is a dark red that stays visible.
  p.setBrush(m_lit ? QColor(255, 30, 30) : QColor(110, 40, 40));
  p.drawEllipse(rect().adjusted(1, 1, -2, -2));
}

// --- building ------------------------------------------------------------------------

TSoany::TSoany(Context &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_session(ctx) {
  setObjectName(QStringLiteral("TSoany"));
  setWindowTitle(QStringLiteral("资料分析"));
  buildUi();
}

TSoany::~TSoany() = default;

// The page builders create the paste and select-all buttons, the multi-meridian box and the
// history grids that later steps use, so they must all run before the loop below and before
// FormShow.
void TSoany::buildUi() {
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 0);
  m_pages = new QTabWidget;
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  // A braced initialiser evaluates left to right, so the pages are built in page order and
  // buildHealthPage has made m_multiBox before anything places it.
  QWidget *built[PageCount] = {buildBodyPage(),  buildChartPage(), buildMeridianPage(), buildHealthPage(),
                               buildExpertPage(), buildNotesPage(), buildPrintPage()};
  for (int i = 0; i < PageCount; ++i)
    m_pages->addTab(built[i], str(kPageCaptions[i]));
  outer->addWidget(m_pages, 1);

  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto *exit = new QPushButton(ToolIcon(ToolGlyph::Exit), QStringLiteral("离  开"));
  exit->setObjectName(QStringLiteral("BitBtn1"));
  exit->setMinimumWidth(110);
  // close() leads to closeEvent, which saves the session state through FormClose.
  connect(exit, &QPushButton::clicked, this, &QDialog::close);
  bottom->addWidget(exit);
  outer->addLayout(bottom);

  auto *status = new QStatusBar;
  status->setSizeGripEnabled(false);
  m_hint = new QLabel;
  m_notice = new QLabel(str(kNotice));
  // The hint takes the stretch; the notice stays pinned to the right.
  status->addWidget(m_hint, 1);
  status->addPermanentWidget(m_notice);
  outer->addWidget(status);

  // Only these three pages have paste and select-all buttons. Each connection captures its page
  // index, so PasteClick and SelectAllClick know which text boxes to use.
  for (int p : {MeridianPage, HealthPage, ExpertPage}) {
    m_paste[size_t(p)]->setEnabled(false);
    m_selectAll[size_t(p)]->setFocusPolicy(Qt::NoFocus); // the focused text box decides what is selected
    connect(m_paste[size_t(p)], &QPushButton::clicked, this, [this, p] { PasteClick(p); });
    connect(m_selectAll[size_t(p)], &QPushButton::clicked, this, [this, p] { SelectAllClick(p); });
  }
  // Guarded so FormShow's setCurrentIndex does not run the page handler; FormShow calls
  // setStatusHint and placeMultiMeridianList itself.
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
    if (!m_filling)
      PageControl1Change(i);
  });
  resize(1000, 740);
}

QWidget *TSoany::buildBodyPage() {
  auto *page = new QWidget;
  auto *v = new QVBoxLayout(page);
  v->setContentsMargins(6, 6, 6, 6);
  const char *valueStyle = "QLabel { background: #fbfbf4; border: 1px solid #bbb; padding: 1px 4px; }";

  // Subject.
  auto *subject = new QGridLayout;
  subject->setVerticalSpacing(4);
  // Puts the caption right-aligned in column col*2 and a boxed value label in col*2+1, and stores
  // the value label through the reference. So (1, 1, ...) fills columns 2 and 3 of row 1.
  auto field = [&](int row, int col, const char *caption, QLabel *&value, int width) {
    subject->addWidget(label(str(caption)), row, col * 2, Qt::AlignRight);
    value = label(QString(), nullptr, valueStyle);
    value->setMinimumWidth(width);
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    subject->addWidget(value, row, col * 2 + 1);
  };
  field(0, 0, "编号:", m_custNo, 110);
  field(0, 1, "姓名:", m_name, 110);
  field(0, 2, "生日:", m_birth, 100);
  field(1, 0, "电话:", m_tel, 110);
  field(1, 1, "年龄:", m_age, 110);
  // The sex label gets no box style, because fillSubject replaces its style with a colour anyway.
  subject->addWidget(label(QStringLiteral("性别:")), 1, 4, Qt::AlignRight);
  m_sex = label(QString());
  subject->addWidget(m_sex, 1, 5);
  subject->addWidget(label(QStringLiteral("测量方式:")), 2, 0, Qt::AlignRight);
  m_mode = label(QString());
  subject->addWidget(m_mode, 2, 1, 1, 2);
  // Visible only in high-potential mode; fillSubject shows or hides it.
  m_highNote = label(QStringLiteral("以高电位能量评分"));
  setColour(m_highNote, kRed, true);
  subject->addWidget(m_highNote, 2, 3, 1, 3);
  subject->setColumnStretch(1, 1);
  subject->setColumnStretch(3, 1);
  subject->setColumnStretch(5, 1);

  // Balance display beside the subject.
  auto *balance = new QVBoxLayout;
  balance->setSpacing(2);
  m_balanceChoice = new QComboBox;
  m_balanceChoice->setObjectName(QStringLiteral("ComboBox2"));
  // Index 0 hides the big balance value; 1 and 2 choose which balance fillBalanceDisplay shows.
  m_balanceChoice->addItems({QStringLiteral(" Disable"), QStringLiteral("  E.C.I."), QStringLiteral("Average")});
  m_balanceChoice->setAccessibleName(QStringLiteral("平衡指标"));
  connect(m_balanceChoice, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!m_filling)
      ComboBox2Change(i);
  });
  m_balanceCaption = label(QString(), nullptr, "font-weight: bold; color: #103080;");
  m_balanceCaption->setAlignment(Qt::AlignCenter);
  m_balanceValue = label(QString(), nullptr,
                         "QLabel { font-size: 30px; font-weight: bold; color: #e97a16; background: #fffdf3; "
                         "border: 1px solid #d8c8a0; }");
  m_balanceValue->setAlignment(Qt::AlignCenter);
  m_balanceValue->setFixedSize(130, 50);
  balance->addWidget(m_balanceChoice);
  balance->addWidget(m_balanceCaption);
  balance->addWidget(m_balanceValue);
  balance->addStretch(1);
  auto *topRow = new QHBoxLayout;
  topRow->addLayout(subject, 1);
  topRow->addSpacing(8);
  topRow->addLayout(balance);

  // The five index rows.
  auto *indices = new QGridLayout;
  indices->setHorizontalSpacing(6);
  indices->setVerticalSpacing(14);
  // The index arrays are used from 1 to 5 and slot 0 stays empty. Index i sits in grid row i-1,
  // and column 5 is left free for the lamp.
  for (int i = 1; i <= 5; ++i) {
    const size_t k = size_t(i);
    auto *caption = label(IndexCaption(i), nullptr, "font-weight: bold; color: #103080;");
    m_bars[k] = new GradeBar;
    m_bars[k]->setObjectName(QStringLiteral("IndexBar%1").arg(i));
    m_bars[k]->setMinimumWidth(100);
    m_means[k] = label(QString());
    m_values[k] = label(QString(), nullptr, "font-weight: bold;");
    m_ranges[k] = label(QString(), nullptr, "color: #606060;");
    m_sentences[k] = label(QString());
    const int r = i - 1;
    indices->addWidget(caption, r, 0, Qt::AlignRight);
    indices->addWidget(m_bars[k], r, 1);
    indices->addWidget(m_means[k], r, 2, Qt::AlignRight);
    indices->addWidget(m_values[k], r, 3);
    indices->addWidget(m_ranges[k], r, 4);
    indices->addWidget(m_sentences[k], r, 6);
  }
  m_lamp = new IndexLamp;
  m_lamp->setObjectName(QStringLiteral("ALed1"));
  m_lamp->setToolTip(QStringLiteral("平均能量过低"));
  // The lamp shares only the first index row, in column 5.
  indices->addWidget(m_lamp, 0, 5);
  indices->setColumnMinimumWidth(5, 16);
  indices->setColumnStretch(1, 1);
  indices->setColumnStretch(6, 3);

  auto *left = new QVBoxLayout;
  left->addLayout(topRow);
  left->addSpacing(10);
  left->addLayout(indices);
  left->addStretch(1);

  // History and point balance at the right.
  auto *historyBox = new QVBoxLayout;
  historyBox->setContentsMargins(4, 4, 4, 4);
  m_history = historyGrid("DBAdvGrid1");
  // currentCellChanged passes the new row first, and the lambda keeps only that row. Rows set by
  // code under m_filling are ignored.
  connect(m_history, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!m_filling)
      DBAdvGrid1SelectionChanged(row);
  });
  // Hidden until markHistorySelection(true) marks an unfinished measurement.
  m_unfinished = label(QStringLiteral("Unfinished"));
  m_unfinished->setObjectName(QStringLiteral("UnfinishedLabel"));
  setColour(m_unfinished, kRed, true);
  m_unfinished->hide();
  historyBox->addWidget(m_history, 1);
  historyBox->addWidget(m_unfinished);
  m_progress = new QPushButton(ToolIcon(ToolGlyph::ChartSlope), QStringLiteral("历次趋势"));
  m_progress->setObjectName(QStringLiteral("ProgressButton"));
  m_progress->setToolTip(QStringLiteral("这位受测者历次测量的趋势"));
  connect(m_progress, &QPushButton::clicked, this, &TSoany::ProgressClick);
  historyBox->addWidget(m_progress);

  // Twelve meridian rows plus one mean row, with columns for the name, left, right and combined
  // values.
  m_balanceGrid = new QTableWidget(13, 4);
  m_balanceGrid->setObjectName(QStringLiteral("AdvStringGrid2"));
  m_balanceGrid->setAccessibleName(QStringLiteral("能量组成平衡指标 E.C.I."));
  m_balanceGrid->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("左 侧"), QStringLiteral("右 侧"), QStringLiteral("合 并")});
  m_balanceGrid->verticalHeader()->hide();
  m_balanceGrid->verticalHeader()->setDefaultSectionSize(18);
  m_balanceGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_balanceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_balanceGrid->setSelectionMode(QAbstractItemView::NoSelection);
  m_balanceGrid->setFocusPolicy(Qt::NoFocus);
  m_balanceGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_balanceGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height fits exactly thirteen 18-pixel rows plus the header. With both scroll bars off, the
  // whole table shows without scrolling.
  m_balanceGrid->setFixedHeight(13 * 18 + m_balanceGrid->horizontalHeader()->sizeHint().height() + 4);
  auto *balanceBox = new QVBoxLayout;
  balanceBox->setContentsMargins(4, 4, 4, 4);
  balanceBox->addWidget(m_balanceGrid);
  auto *right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("检测记录"), historyBox), 1);
  right->addWidget(group(QStringLiteral("能量组成平衡指标 E.C.I."), balanceBox));
  auto *rightBox = new QWidget;
  rightBox->setLayout(right);
  // A fixed width keeps the history and balance column from growing when the window widens.
  rightBox->setFixedWidth(250);
  right->setContentsMargins(0, 0, 0, 0);

  auto *body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addWidget(rightBox);
  v->addWidget(group(QStringLiteral("体能及精神状况"), body), 1);

  // Measured values.
  auto *values = new QGridLayout;
  values->setSpacing(0);
  auto *cap1 = label(QStringLiteral("经络能量测定值"), nullptr, "font-weight: bold; color: #103080;");
  auto *cap2 = label(QStringLiteral("Meridian Energy Values"), nullptr, "color: #103080;");
  const char *headStyle = "QLabel { background: #dfe6f2; border: 1px solid #aab; font-weight: bold; }";
  auto *hand = label(QStringLiteral("手部"), nullptr, headStyle);
  auto *foot = label(QStringLiteral("足部"), nullptr, headStyle);
  hand->setAlignment(Qt::AlignCenter);
  foot->setAlignment(Qt::AlignCenter);
  // Row 0 holds the meridian names and rows 1 and 2 the left and right values. Column 0 holds the
  // side captions and columns 1 to 12 the meridians in measuring order.
  m_valuesGrid = new QTableWidget(3, 13);
  m_valuesGrid->setObjectName(QStringLiteral("AdvStringGrid1"));
  m_valuesGrid->setAccessibleName(QStringLiteral("经络能量测定值"));
  m_valuesGrid->horizontalHeader()->hide();
  m_valuesGrid->verticalHeader()->hide();
  m_valuesGrid->horizontalHeader()->setMinimumSectionSize(40);
  m_valuesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_valuesGrid->verticalHeader()->setDefaultSectionSize(24);
  m_valuesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_valuesGrid->setSelectionMode(QAbstractItemView::NoSelection);
  m_valuesGrid->setFocusPolicy(Qt::NoFocus);
  // Fixed to three 24-pixel rows plus the frame, so the grid never scrolls.
  m_valuesGrid->setFixedHeight(3 * 24 + 2);
  m_valuesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_valuesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_valuesGrid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #99a; }"));
  auto *caption = new QHBoxLayout;
  caption->addWidget(cap1);
  caption->addSpacing(20);
  caption->addWidget(cap2);
  caption->addStretch(1);
  auto *heads = new QHBoxLayout;
  heads->setSpacing(0);
  // Stretches of 1, 6 and 6 match the grid's thirteen equal columns: one caption column, then six
  // under the hand header and six under the foot header.
  heads->addStretch(1); // over the side captions
  heads->addWidget(hand, 6);
  heads->addWidget(foot, 6);
  auto *gridBox = new QVBoxLayout;
  gridBox->setSpacing(0);
  gridBox->addLayout(caption);
  gridBox->addLayout(heads);
  gridBox->addWidget(m_valuesGrid);
  Q_UNUSED(values);
  auto *info = new QGridLayout;
  info->setVerticalSpacing(2);
  // Each info row is a right-aligned caption in column 0 and a boxed value label at least 96 wide
  // in column 1.
  auto infoField = [&](int row, const QString &text, QLabel *&value) {
    info->addWidget(label(text), row, 0, Qt::AlignRight);
    value = label(QString(), nullptr, valueStyle);
    value->setMinimumWidth(96);
    info->addWidget(value, row, 1);
  };
  infoField(0, QStringLiteral("Avg:"), m_avg);
  infoField(1, QStringLiteral("测量日期:"), m_date);
  infoField(2, QStringLiteral("测量时间:"), m_time);
  infoField(3, QStringLiteral("测量年龄:"), m_measureAge);
  // Replaces the boxed style infoField set with the same box in bold blue, marking the average.
  m_avg->setStyleSheet(QStringLiteral("QLabel { background: #fbfbf4; border: 1px solid #bbb; padding: 1px 4px; "
                                      "color: #0000ff; font-weight: bold; }"));
  auto *lower = new QHBoxLayout;
  lower->addLayout(gridBox, 1);
  lower->addSpacing(8);
  lower->addLayout(info);
  v->addLayout(lower);
  return page;
}

QWidget *TSoany::buildChartPage() {
  auto *page = new QWidget;
  auto *v = new QVBoxLayout(page);
  v->setContentsMargins(2, 2, 2, 2);
  m_chartHost = new QWidget;
  m_chartHost->setObjectName(QStringLiteral("ChartPageHost"));
  auto *hostLayout = new QVBoxLayout(m_chartHost);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  v->addWidget(m_chartHost, 1);
  // The chart page is built with the context and reports clicks and status text through the
  // signals connected below.
  m_chartPage = new AnalysisChartPage(m_ctx);
  m_chartPage->setObjectName(QStringLiteral("AnalysisChartPage"));
  hostLayout->addWidget(m_chartPage);
  // Every chart button and a click on the chart hide the history grid first.
  connect(m_chartPage, &AnalysisChartPage::chartButtonClicked, this, [this] { m_history2->hide(); });
  connect(m_chartPage, &AnalysisChartPage::paintAreaClicked, this, [this] { m_history2->hide(); });
  // The chart's status text reaches the hint only while the chart page is current; other pages
  // keep their own hint.
  connect(m_chartPage, &AnalysisChartPage::statusTextChanged, this, [this](const QString &text) {
    if (m_pages->currentIndex() == ChartPage)
      m_hint->setText(text);
  });
  auto *row = new QHBoxLayout;
  // Toggles the history overlay; RzBitBtn1Click places the overlay just above this button.
  m_loadHistory = new QPushButton(ToolIcon(ToolGlyph::Load), QStringLiteral("载入分析记录"));
  m_loadHistory->setObjectName(QStringLiteral("RzBitBtn1"));
  connect(m_loadHistory, &QPushButton::clicked, this, &TSoany::RzBitBtn1Click);
  row->addWidget(m_loadHistory);
  row->addStretch(1);
  v->addLayout(row);
  // The second history grid lies over the chart, outside the layout, until
  // hidden again.
  m_history2 = historyGrid("DBAdvGrid2");
  m_history2->setParent(page);
  m_history2->hide();
  // Both history grids feed the same handler, so a pick in either one moves both cursors through
  // setHistoryCursor.
  connect(m_history2, &QTableWidget::currentCellChanged, this, [this](int r) {
    if (!m_filling)
      DBAdvGrid1SelectionChanged(r);
  });
  return page;
}

QWidget *TSoany::buildMeridianPage() {
  auto *page = new QWidget;
  auto *h = new QHBoxLayout(page);
  auto *leftCol = new QVBoxLayout;
  m_single = new QListWidget;
  m_single->setObjectName(QStringLiteral("ListBox1"));
  m_single->setAccessibleName(QStringLiteral("单经络分析"));
  // itemClicked also fires when the current row is clicked again, which currentRowChanged does
  // not, so a repeat click re-shows that entry's texts. Keyboard moves come through
  // currentRowChanged, and a row of -1 is ignored.
  connect(m_single, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    SingleMeridianClick(m_single->row(item));
  });
  connect(m_single, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_filling && row >= 0)
      SingleMeridianClick(row);
  });
  auto *singleBox = new QVBoxLayout;
  singleBox->addWidget(m_single);
  leftCol->addWidget(group(QStringLiteral("单经络分析"), singleBox), 1);
  // An empty slot that placeMultiMeridianList fills with the shared multi-meridian box while this
  // page is current.
  m_multiSlots[MeridianPage] = new QWidget;
  new QVBoxLayout(m_multiSlots[MeridianPage]);
  m_multiSlots[MeridianPage]->layout()->setContentsMargins(0, 0, 0, 0);
  leftCol->addWidget(m_multiSlots[MeridianPage], 1);

  m_upper = textBox("Memo1");
  m_upper->setAccessibleName(QStringLiteral("详细说明"));
  m_lower = textBox("Memo2");
  m_lower->setAccessibleName(QStringLiteral("良导络辨证"));
  auto *upperBox = new QVBoxLayout;
  upperBox->addWidget(m_upper);
  auto *lowerBox = new QVBoxLayout;
  lowerBox->addWidget(m_lower);
  auto *texts = new QVBoxLayout;
  texts->addWidget(group(QStringLiteral("详细说明"), upperBox), 3);
  texts->addWidget(group(QStringLiteral("良导络辨证"), lowerBox), 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_selectAll[MeridianPage] = new QPushButton(QStringLiteral("全选"));
  m_selectAll[MeridianPage]->setObjectName(QStringLiteral("SpeedButton8"));
  m_paste[MeridianPage] = new QPushButton(QStringLiteral("贴上"));
  m_paste[MeridianPage]->setObjectName(QStringLiteral("BitBtn7"));
  m_paste[MeridianPage]->setToolTip(QStringLiteral("将选取的文字贴到处置记录"));
  buttons->addWidget(m_selectAll[MeridianPage]);
  buttons->addWidget(m_paste[MeridianPage]);
  texts->addLayout(buttons);
  h->addLayout(leftCol, 1);
  h->addLayout(texts, 3);
  // Selection changes in either text box refresh the paste buttons of all three pages.
  for (QPlainTextEdit *t : {m_upper, m_lower})
    connect(t, &QPlainTextEdit::selectionChanged, this, &TSoany::updatePasteButtons);
  return page;
}

QWidget *TSoany::buildHealthPage() {
  auto *page = new QWidget;
  auto *h = new QHBoxLayout(page);
  auto *leftCol = new QVBoxLayout;
  m_diet = new QListWidget;
  m_diet->setObjectName(QStringLiteral("ListBox2"));
  m_diet->setAccessibleName(QStringLiteral("单经络分析"));
  // Clicks and keyboard moves both lead to DietClick, which also moves the single-meridian list to
  // the matching row.
  connect(m_diet, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { DietClick(m_diet->row(item)); });
  connect(m_diet, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_filling && row >= 0)
      DietClick(row);
  });
  auto *dietBox = new QVBoxLayout;
  dietBox->addWidget(m_diet);
  leftCol->addWidget(group(QStringLiteral("单经络分析"), dietBox), 1);
  m_multiSlots[HealthPage] = new QWidget;
  new QVBoxLayout(m_multiSlots[HealthPage]);
  m_multiSlots[HealthPage]->layout()->setContentsMargins(0, 0, 0, 0);
  leftCol->addWidget(m_multiSlots[HealthPage], 1);

  // The multi-meridian list, shared by this page and the meridian analysis page.
  m_multi = new QListWidget;
  m_multi->setObjectName(QStringLiteral("ListBox4"));
  m_multi->setAccessibleName(QStringLiteral("多经络分析"));
  connect(m_multi, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    MultiMeridianClick(m_multi->row(item));
  });
  connect(m_multi, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_filling && row >= 0)
      MultiMeridianClick(row);
  });
  auto *multiLayout = new QVBoxLayout;
  multiLayout->addWidget(m_multi);
  m_multiBox = group(QStringLiteral("多经络分析"), multiLayout);
  // The box starts in this page's slot; placeMultiMeridianList moves it into whichever of the two
  // slots belongs to the page being shown.
  m_multiSlots[HealthPage]->layout()->addWidget(m_multiBox);

  m_dietText = textBox("Memo3");
  m_dietText->setAccessibleName(QStringLiteral("食物疗法表列"));
  auto *textLayout = new QVBoxLayout;
  auto *adviceRow = new QHBoxLayout;
  // Advice buttons use indexes 1 to 5 and start disabled. Only MultiMeridianClick enables them,
  // with button 1 pressed.
  for (int n = 1; n <= 5; ++n) {
    auto *b = new QToolButton;
    b->setText(AdviceButtonCaption(n));
    b->setObjectName(QStringLiteral("AdviceButton%1").arg(n));
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setMinimumWidth(80);
    b->setEnabled(false);
    connect(b, &QToolButton::clicked, this, [this, n] { AdviceButtonClick(n); });
    m_adviceButtons[size_t(n)] = b;
    adviceRow->addWidget(b);
  }
  adviceRow->addStretch(1);
  textLayout->addLayout(adviceRow);
  textLayout->addWidget(m_dietText, 1);
  auto *texts = new QVBoxLayout;
  texts->addWidget(group(QStringLiteral("食物疗法表列"), textLayout), 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_selectAll[HealthPage] = new QPushButton(QStringLiteral("全选"));
  m_selectAll[HealthPage]->setObjectName(QStringLiteral("SpeedButton6"));
  m_paste[HealthPage] = new QPushButton(QStringLiteral("贴上"));
  m_paste[HealthPage]->setObjectName(QStringLiteral("BitBtn5"));
  m_paste[HealthPage]->setToolTip(QStringLiteral("将选取的文字贴到处置记录"));
  buttons->addWidget(m_selectAll[HealthPage]);
  buttons->addWidget(m_paste[HealthPage]);
  texts->addLayout(buttons);
  h->addLayout(leftCol, 1);
  h->addLayout(texts, 3);
  connect(m_dietText, &QPlainTextEdit::selectionChanged, this, &TSoany::updatePasteButtons);
  return page;
}

QWidget *TSoany::buildExpertPage() {
  auto *page = new QWidget;
  auto *h = new QHBoxLayout(page);
  m_expert = new QListWidget;
  m_expert->setObjectName(QStringLiteral("ListBox3"));
  m_expert->setAccessibleName(QStringLiteral("疗程项目"));
  // Only row changes are handled here, so clicking the current expert entry again does nothing.
  connect(m_expert, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_filling && row >= 0)
      ExpertClick(row);
  });
  auto *listBox = new QVBoxLayout;
  listBox->addWidget(m_expert);
  h->addWidget(group(QStringLiteral("疗程项目"), listBox), 1);

  auto *middle = new QVBoxLayout;
  m_description = textBox("Memo5");
  m_description->setAccessibleName(QStringLiteral("疗程说明"));
  auto *descBox = new QVBoxLayout;
  descBox->addWidget(m_description);
  middle->addWidget(group(QStringLiteral("疗程说明"), descBox), 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_selectAll[ExpertPage] = new QPushButton(QStringLiteral("全选"));
  m_selectAll[ExpertPage]->setObjectName(QStringLiteral("SpeedButton1"));
  m_paste[ExpertPage] = new QPushButton(QStringLiteral("贴上"));
  m_paste[ExpertPage]->setObjectName(QStringLiteral("BitBtn4"));
  m_paste[ExpertPage]->setToolTip(QStringLiteral("将选取的文字贴到处置记录"));
  buttons->addWidget(m_selectAll[ExpertPage]);
  buttons->addWidget(m_paste[ExpertPage]);
  middle->addLayout(buttons);
  h->addLayout(middle, 2);

  auto *right = new QVBoxLayout;
  auto *pictureHead = new QHBoxLayout;
  pictureHead->addWidget(label(QStringLiteral("说明:"), nullptr, "font-weight: bold; color: #103080;"));
  pictureHead->addStretch(1);
  m_pictureMode = label(QString(), nullptr, "color: #606060;");
  m_pictureMode->setObjectName(QStringLiteral("PictureScaleLabel"));
  pictureHead->addWidget(m_pictureMode);
  m_picture = new QLabel;
  m_picture->setObjectName(QStringLiteral("DBImage1"));
  m_picture->setAlignment(Qt::AlignCenter);
  m_picture->setMinimumSize(300, 300);
  m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // a big picture must not widen the window
  m_picture->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #889; }"));
  auto *frameLayout = new QVBoxLayout;
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->addLayout(pictureHead);
  frameLayout->addWidget(m_picture, 1);
  m_pictureFrame = new QWidget;
  m_pictureFrame->setLayout(frameLayout);
  right->addWidget(m_pictureFrame, 1);
  auto *programs = new QGridLayout;
  // Programme buttons 1 to 4 go in a 2x2 grid: n = 3 lands at row 1, column 0. Each one starts
  // disabled until an expert programme allows it.
  for (int n = 1; n <= 4; ++n) {
    auto *b = new QPushButton(QStringLiteral("程序 %1").arg(n));
    b->setObjectName(QStringLiteral("ProgramButton%1").arg(n));
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, [this, n] { ProgramButtonClick(n); });
    m_programButtons[size_t(n)] = b;
    programs->addWidget(b, (n - 1) / 2, (n - 1) % 2);
  }
  right->addLayout(programs);
  h->addLayout(right, 2);
  connect(m_description, &QPlainTextEdit::selectionChanged, this, &TSoany::updatePasteButtons);
  return page;
}

QWidget *TSoany::buildNotesPage() {
  auto *page = new QWidget;
  auto *v = new QVBoxLayout(page);
  m_notes = new QPlainTextEdit;
  m_notes->setObjectName(QStringLiteral("Memo4"));
  m_notes->setAccessibleName(QStringLiteral("处置记录"));
  // Only edits made by the user or by PasteClick reach the session. Text set by code under
  // m_filling, such as on opening or switching measurement, does not.
  connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_filling)
      m_session.editNotes(m_notes->toPlainText());
  });
  auto *box = new QVBoxLayout;
  box->addWidget(m_notes);
  v->addWidget(group(QStringLiteral("症状描述与处置"), box));
  return page;
}

QWidget *TSoany::buildPrintPage() {
  auto *page = new QWidget;
  auto *grid = new QGridLayout(page);

  auto check = [](const char *name, const char *caption) {
    auto *c = new QCheckBox(QString::fromUtf8(caption));
    c->setObjectName(QLatin1String(name));
    return c;
  };
  auto radio = [](const char *name, const char *caption) {
    auto *r = new QRadioButton(QString::fromUtf8(caption));
    r->setObjectName(QLatin1String(name));
    return r;
  };
  // Indents a dependent option by 24 pixels under the option that enables it.
  auto indent = [](QWidget *w) {
    auto *h = new QHBoxLayout;
    h->addSpacing(24);
    h->addWidget(w);
    h->addStretch(1);
    return h;
  };
  m_heading = check("CheckBox31", "报表抬头");
  m_subjectData = check("CheckBox32", "受测者资料");
  m_complete = radio("RadioButton8", "完整");
  m_simple = radio("RadioButton9", "简易");
  m_measured = check("CheckBox1", "经络测量数据资料");
  m_compensated = check("CheckBox33", "补偿後数据值");
  m_bodyEnergy = check("CheckBox3", "身体能量状态分析");
  m_singleOption = check("CheckBox4", "单经络能量辨证");
  m_ryodoraku = check("CheckBox14", "良导络辨证");
  m_record = check("CheckBox10", "处置记录");
  m_dietOption = check("CheckBox5", "养生食疗建议");
  m_expertOption = check("CheckBox6", "专家疗程建议");
  m_balanceChart = check("CheckBox18", "能量平衡分析图");
  m_eci = check("CheckBox25", "能量组成指标分析图  - E.C.I.");
  m_bar = check("CheckBox2", "经络虚实分析图-长条");
  m_slope = check("CheckBox7", "经络虚实分析图-斜率曲线");
  m_elements = check("CheckBox27", "五行分析图 (整合)");

  auto *data = new QVBoxLayout;
  data->addWidget(m_heading);
  data->addWidget(m_subjectData);
  auto *subjectForm = new QHBoxLayout;
  subjectForm->addSpacing(24);
  subjectForm->addWidget(m_complete);
  subjectForm->addWidget(m_simple);
  subjectForm->addStretch(1);
  // The pair is grouped so that exactly one of the two radio buttons can be checked.
  auto *subjectGroup = new QButtonGroup(page);
  subjectGroup->addButton(m_complete);
  subjectGroup->addButton(m_simple);
  data->addLayout(subjectForm);
  data->addWidget(m_measured);
  data->addLayout(indent(m_compensated));
  data->addWidget(m_bodyEnergy);
  data->addWidget(m_singleOption);
  data->addLayout(indent(m_ryodoraku));
  data->addWidget(m_record);
  data->addWidget(m_dietOption);
  data->addWidget(m_expertOption);
  auto *charts = new QGridLayout;
  charts->addWidget(label(QStringLiteral("整合分析"), nullptr, "font-weight: bold; color: #103080;"), 0, 0);
  charts->addWidget(m_balanceChart, 1, 0);
  charts->addWidget(m_eci, 2, 0);
  charts->addWidget(label(QStringLiteral("经络分析"), nullptr, "font-weight: bold; color: #103080;"), 0, 1);
  charts->addWidget(m_bar, 1, 1);
  charts->addWidget(m_slope, 2, 1);
  charts->addWidget(label(QStringLiteral("五行分析"), nullptr, "font-weight: bold; color: #103080;"), 0, 2);
  charts->addWidget(m_elements, 1, 2);
  data->addWidget(group(QStringLiteral("能量分析图形"), charts));
  data->addStretch(1);
  grid->addWidget(group(QStringLiteral("打印数据选项"), data), 0, 0, 4, 1);

  // These two radio buttons are alone in their group box, so sharing a parent makes them
  // exclusive.
  m_detailed = radio("RadioButton1", "详细数据");
  m_concise = radio("RadioButton2", "精简数据");
  auto *form = new QVBoxLayout;
  form->addWidget(m_detailed);
  form->addWidget(m_concise);
  grid->addWidget(group(QStringLiteral("数据打印形式"), form), 0, 1);

  m_colour = radio("RadioButton5", "彩色");
  m_mono = radio("RadioButton6", "单色");
  auto *mode = new QVBoxLayout;
  mode->addWidget(m_colour);
  mode->addWidget(m_mono);
  grid->addWidget(group(QStringLiteral("打印模式"), mode), 1, 1);

  m_small = radio("RadioButton12", "小型");
  m_normal = radio("RadioButton7", "正常");
  auto *size = new QVBoxLayout;
  size->addWidget(m_small);
  size->addWidget(m_normal);
  grid->addWidget(group(QStringLiteral("打印字形大小"), size), 2, 1);

  m_margin = check("CheckBox30", "页首空间");
  m_firstPage = radio("RadioButton3", "第一页");
  m_everyPage = radio("RadioButton4", "每一页");
  m_unit = new QComboBox;
  m_unit->setObjectName(QStringLiteral("ComboBox1"));
  m_unit->setAccessibleName(QStringLiteral("单位"));
  m_unit->addItems({QStringLiteral("公分"), QStringLiteral("英吋")});
  m_stepper = new QSpinBox;
  m_stepper->setObjectName(QStringLiteral("UpDown1"));
  m_stepper->setAccessibleName(QStringLiteral("页首空间"));
  m_stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // The spin box is narrowed to its arrows and its own number is made transparent. The value the
  // user sees is the converted margin in m_marginDisplay.
  m_stepper->setFixedWidth(18 + 20);
  m_stepper->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
  m_marginDisplay = label(QString(), nullptr,
                          "QLabel { background: #050a05; color: #36ff5a; font: bold 18px monospace; "
                          "padding: 2px 6px; border: 2px inset #556; }");
  m_marginDisplay->setObjectName(QStringLiteral("MarginDisplay"));
  m_marginDisplay->setMinimumWidth(64);
  m_marginDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto *marginLayout = new QGridLayout;
  marginLayout->addWidget(m_margin, 0, 0, 1, 3);
  marginLayout->addWidget(m_firstPage, 1, 0);
  marginLayout->addWidget(m_everyPage, 1, 1);
  marginLayout->addWidget(m_marginDisplay, 2, 0);
  marginLayout->addWidget(m_stepper, 2, 1);
  marginLayout->addWidget(m_unit, 2, 2);
  auto *marginGroup = new QButtonGroup(page);
  marginGroup->addButton(m_firstPage);
  marginGroup->addButton(m_everyPage);
  grid->addWidget(group(QStringLiteral("页首空间设定"), marginLayout), 3, 1);

  auto *printRow = new QHBoxLayout;
  printRow->addStretch(1);
  auto *print = new QPushButton(ToolIcon(ToolGlyph::Print), QStringLiteral("打  印"));
  print->setObjectName(QStringLiteral("BitBtn2"));
  print->setMinimumSize(120, 36);
  auto *setup = new QPushButton(ToolIcon(ToolGlyph::Settings), QStringLiteral("打印设定"));
  setup->setObjectName(QStringLiteral("BitBtn3"));
  setup->setMinimumSize(120, 36);
  connect(print, &QPushButton::clicked, this, &TSoany::BitBtn2Click);
  connect(setup, &QPushButton::clicked, this, &TSoany::BitBtn3Click);
  printRow->addWidget(print);
  printRow->addWidget(setup);
  grid->addLayout(printRow, 4, 0, 1, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);

  // Toggling any of these four check boxes refreshes which dependent options are enabled. This is
  // not gated by m_filling.
  for (QCheckBox *c : {m_measured, m_singleOption, m_subjectData, m_margin})
    connect(c, &QCheckBox::toggled, this, &TSoany::updateDependentControls);
  // A position change set by code under m_filling (in showMargin) is not converted back into
  // millimetres.
  connect(m_stepper, &QSpinBox::valueChanged, this, [this](int v) {
    if (!m_filling)
      MarginStepperChanged(v);
  });
  connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!m_filling)
      MarginUnitChanged(i);
  });
  return page;
}

// --- opening -------------------------------------------------------------------------

void TSoany::showEvent(QShowEvent *e) {
  // FormShow runs on the first show only; showing the dialog again does not reload the session.
  QDialog::showEvent(e);
  if (!m_shown) {
    m_shown = true;
    FormShow();
  }
}

// m_filling stays set for the whole fill, so none of the widget handlers fire. A failed open is
// reported only at the end, after the widgets are filled and the guard is cleared.
void TSoany::FormShow() {
  m_filling = true;
  QString error;
  const bool read = m_session.open(&error);
  // Set while m_filling is on, so loading the stored notes does not count as an edit.
  m_notes->setPlainText(m_session.notes());
  m_history2->hide();
  fillHistory();
  // With an empty history, both grids, the overlay button and the trend button are all disabled.
  const bool any = !m_session.history().isEmpty();
  m_history->setEnabled(any);
  m_history2->setEnabled(any);
  m_loadHistory->setEnabled(any);
  m_progress->setEnabled(any);
  setHistoryCursor(m_session.locatedRow());

  // A stored page outside the tab range is clamped: 9 opens the print page (6) and -1 opens the
  // first page.
  const int page = qBound(0, m_ctx.AnalysisPage, PageCount - 1);
  m_pages->setCurrentIndex(page);
  setStatusHint(page);
  placeMultiMeridianList(page);

  showMeasurement();

  const PrintOptions options = m_session.printOptions();
  setPrintOptions(options);
  // Changing the index under m_filling skips ComboBox2Change, so the display is refreshed
  // explicitly on the next line.
  m_balanceChoice->setCurrentIndex(m_session.balanceDisplay());
  fillBalanceDisplay();
  markHistorySelection(false);
  m_filling = false;
  // The fill still happens after a failed open; the message box comes afterwards.
  if (!read) {
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, error);
  }
}

// Steps shared by opening and choosing a measurement: the analysis is done;
// lists, charts, first page, advice state and the first entries.
void TSoany::showMeasurement() {
  // The caller's m_filling value is saved and restored, so a call from inside FormShow leaves the
  // guard set there.
  const bool filling = m_filling;
  m_filling = true;
  fillLists();
  // The chart is redrawn only for an analysed measurement.
  if (m_session.analysed())
    m_chartPage->DrawSelectedChart();
  fillFirstPage();
  clearAdviceState();
  m_upper->clear();
  m_lower->clear();
  m_dietText->clear();
  // The first entries, without echoing each other.
  if (m_single->count() > 0) {
    m_single->setCurrentRow(0);
    // Under m_filling, setCurrentRow does not call the click handler, so the texts are shown
    // directly. This also skips the cross-sync between the single-meridian and diet lists.
    showSingleMeridianTexts(0);
  }
  if (m_diet->count() > 0) {
    m_diet->setCurrentRow(0);
    showDietText(0);
  }
  if (m_expert->count() > 0)
    m_expert->setCurrentRow(0);
  // -1 makes showExpertProgramme clear the description, hide the picture and disable the programme
  // buttons when there are no expert entries.
  showExpertProgramme(m_expert->count() > 0 ? 0 : -1);
  m_filling = filling;
  // Paste buttons are refreshed after the text boxes were cleared and refilled.
  updatePasteButtons();
}

// All four lists are cleared and refilled, so row n of each widget is entry n of the matching
// session list, which the click handlers index directly.
void TSoany::fillLists() {
  const AdviceLists &l = m_session.lists();
  m_single->clear();
  m_diet->clear();
  m_expert->clear();
  m_multi->clear();
  for (const AdviceEntry &e : l.SingleMeridianList)
    m_single->addItem(e.text);
  for (const AdviceEntry &e : l.DietList)
    m_diet->addItem(e.text);
  for (const ProgrammeEntry &e : l.ExpertProgrammes)
    m_expert->addItem(e.ProName);
  for (const ProgrammeEntry &e : l.MultiMeridianProgrammes)
    m_multi->addItem(e.ProName);
}

void TSoany::fillFirstPage() {
  fillSubject();
  fillIndexRows();
  fillBalanceDisplay();
  fillPointBalanceGrid();
  fillValuesGrid();
}

// Age is counted from the birth date to today's day number, formatted with one decimal and
// trimmed. It is left blank when no birth date is given.
void TSoany::fillSubject() {
  const Subject &s = m_ctx.CurrentSubject;
  const double today = ToDayNumber(m_ctx.clock().now());
  m_custNo->setText(s.CustNo);
  m_name->setText(s.Name);
  m_birth->setText(ShortDateText(s.BirthDate));
  m_tel->setText(s.Tel);
  m_age->setText(IsDateGiven(s.BirthDate) ? FormatNumber("%3.1f", AgeInYears(s.BirthDate, today)).trimmed()
                                          : QString());
  m_sex->setText(s.MaleSubject ? QStringLiteral("男  性") : QStringLiteral("女  性"));
  setColour(m_sex, s.MaleSubject ? kGreen : kRed, true);
  // The potential mode sets the mode text, its colour and whether the high-potential note shows.
  const bool high = m_session.shownHighPotential();
  m_mode->setText(high ? QStringLiteral("高电位(扩大)") : QStringLiteral("标准电位(正常)"));
  setColour(m_mode, high ? kRed : kGreen, true);
  m_highNote->setVisible(high);
}

// Without an analysis, each bar is drawn white and empty with its part count, and the four texts
// are cleared. With one, the grade decides the colour of both the bar and the value text.
void TSoany::fillIndexRows() {
  const bool ok = m_session.analysed();
  const AnalysisResult &r = m_session.result();
  const bool male = m_ctx.CurrentSubject.MaleSubject;
  for (int i = 1; i <= 5; ++i) {
    const size_t k = size_t(i);
    if (!ok) {
      m_bars[k]->setBar(Qt::white, IndexBarParts(i), 0);
      m_means[k]->clear();
      m_values[k]->clear();
      m_ranges[k]->clear();
      m_sentences[k]->clear();
      continue;
    }
    const int g = r.IndexGrade[k];
    const QColor colour = IndexBarColour(i, g);
    m_bars[k]->setBar(colour, IndexBarParts(i), IndexBarFill(r, i));
    m_means[k]->setText(IndexMeansText(r, i));
    m_values[k]->setText(FormatIndexValue(r, i));
    setColour(m_values[k], colour, true);
    m_ranges[k]->setText(NormalRangeLabel(i, male));
    m_sentences[k]->setText(r.IndexText[k]);
  }
  // The lamp is shown and lit only for an analysed measurement whose result flags low energy.
  m_lamp->setVisible(ok && r.LowEnergy);
  m_lamp->setLit(ok && r.LowEnergy);
}

// Index 1 shows OverallBalance and index 2 MeridianBalance; any other index hides the caption and
// value. The value is blank until the measurement is analysed, but the caption still shows.
void TSoany::fillBalanceDisplay() {
  const int d = m_balanceChoice->currentIndex();
  const bool shown = d == 1 || d == 2;
  m_balanceCaption->setVisible(shown);
  m_balanceValue->setVisible(shown);
  if (!shown)
    return;
  const AnalysisResult &r = m_session.result();
  m_balanceCaption->setText(BalanceCaption(d));
  m_balanceValue->setText(m_session.analysed() ? FormatBalance(d == 1 ? r.OverallBalance : r.MeridianBalance)
                                               : QString());
}

void TSoany::fillPointBalanceGrid() {
  const AnalysisResult &r = m_session.result();
  const bool ok = m_session.analysed();
  // Text appears only once the measurement is analysed, but the colour is always worked out from
  // the value: blue for a full balance, otherwise the point-balance colour.
  auto score = [&](double v) {
    const QString text = ok ? PointBalanceText(v) : QString();
    return cell(text, IsFullPointBalance(v) ? kBlue : PointBalanceColour(v));
  };
  for (int i = 1; i <= 12; ++i) {
    // MeasuringOrder maps grid position i (1 to 12) to a meridian number, so grid row i-1 lists
    // meridians in measuring order, not by their numbers.
    const int m = m_ctx.model.MeasuringOrder[size_t(i)];
    const int row = i - 1;
    m_balanceGrid->setItem(row, 0, cell(m_ctx.model.MeridianTable[size_t(m)].Name, GridHeaderColour()));
    m_balanceGrid->setItem(row, 1, score(r.PointBalance[size_t(SlotOf(Side::Left, m))]));
    m_balanceGrid->setItem(row, 2, score(r.PointBalance[size_t(SlotOf(Side::Right, m))]));
    m_balanceGrid->setItem(row, 3, score(CombinedPointBalance(r, m)));
  }
  // The last row holds the means: left, right and then MeridianBalance under the combined column,
  // all in bold.
  m_balanceGrid->setItem(12, 0, cell(QStringLiteral("平均"), PointBalanceMeanLabelColour(), true));
  const double means[3] = {r.LeftBalanceMean, r.RightBalanceMean, r.MeridianBalance};
  for (int c = 0; c < 3; ++c) {
    QTableWidgetItem *item = score(means[c]);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    m_balanceGrid->setItem(12, c + 1, item);
  }
}

// Column c shows the meridian at measuring position c, with its left and right slots taken from
// OrderPairs. A value of 0 or less leaves the cell blank, and the point grade sets the colour.
void TSoany::fillValuesGrid() {
  const AnalysisResult &r = m_session.result();
  const SlotArray &v = m_session.shownValues();
  const MeridianModel &model = m_ctx.model;
  m_valuesGrid->setItem(0, 0, cell(QString(), GridHeaderColour()));
  m_valuesGrid->setItem(1, 0, cell(QStringLiteral("左  侧"), GridHeaderColour(), true));
  m_valuesGrid->setItem(2, 0, cell(QStringLiteral("右  侧"), GridHeaderColour(), true));
  for (int c = 1; c <= 12; ++c) {
    const int m = model.MeasuringOrder[size_t(c)];
    m_valuesGrid->setItem(0, c, cell(model.MeridianTable[size_t(m)].Name, GridHeaderColour(), true));
    const SlotPair pair = model.OrderPairs[size_t(c)];
    const int pairSlots[2] = {pair.left, pair.right};
    for (int side = 0; side < 2; ++side) {
      const double value = v[size_t(pairSlots[side])];
      const QString text = value > 0 ? FormatNumber("%3.1f", value).trimmed() : QString();
      m_valuesGrid->setItem(side + 1, c, cell(text, MeasuredValueColour(r.PointGrade[size_t(pairSlots[side])])));
    }
  }
  // Date and time both come from the shown measurement's date. The measuring age runs from birth
  // to that date and stays blank unless both dates are given.
  const double date = m_session.shownDate();
  const double birth = m_ctx.CurrentSubject.BirthDate;
  m_avg->setText(m_session.analysed() ? FormatNumber("%3.1f", r.BodyEnergy).trimmed() : QString());
  m_date->setText(ShortDateText(date));
  m_time->setText(LongTimeText(date));
  m_measureAge->setText(IsDateGiven(birth) && IsDateGiven(date)
                            ? FormatNumber("%3.1f", AgeInYears(birth, date)).trimmed()
                            : QString());
}

// Both grids get identical rows; setRowCount also drops rows left over from a longer list.
// Incomplete measurements are shown in dark red.
void TSoany::fillHistory() {
  const QList<HistoryRow> &rows = m_session.history();
  for (QTableWidget *grid : {m_history, m_history2}) {
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
      const HistoryRow &h = rows.at(i);
      const QString texts[3] = {h.STNO, h.SODATE_C, h.SODATE_T};
      for (int c = 0; c < 3; ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(Qt::AlignCenter);
        if (!h.complete)
          item->setForeground(QColor(160, 0, 0));
        grid->setItem(i, c, item);
      }
    }
  }
}

// Stores the row as m_historyRow and moves both grids to it. A row outside the grid clears both
// cursors. The guard keeps currentCellChanged from re-entering DBAdvGrid1SelectionChanged.
void TSoany::setHistoryCursor(int row) {
  const bool filling = m_filling;
  m_filling = true;
  m_historyRow = row;
  for (QTableWidget *grid : {m_history, m_history2}) {
    if (row >= 0 && row < grid->rowCount()) {
      grid->setCurrentCell(row, 0);
      grid->scrollToItem(grid->item(row, 0));
    } else {
      grid->setCurrentCell(-1, -1);
      grid->clearSelection();
    }
  }
  m_filling = filling;
}

// The selected row is drawn in red text for an unfinished measurement and in blue otherwise, and
// the Unfinished label shows only in the red case.
void TSoany::markHistorySelection(bool unfinished) {
  const QString colour = unfinished ? QStringLiteral("#ff0000") : QStringLiteral("#0000ff");
  for (QTableWidget *grid : {m_history, m_history2})
    grid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: #dfe8ff; selection-color: %1; }")
                            .arg(colour));
  m_unfinished->setVisible(unfinished);
}

// --- choosing a measurement ----------------------------------------------------------

void TSoany::DBAdvGrid1SelectionChanged(int row) {
  // Ignores "no row" and a repeat of the row already shown, so moving the cursor by code cannot
  // reload the same measurement.
  if (row < 0 || row == m_historyRow)
    return;
  QString error;
  const AnalysisSession::Choice choice = m_session.chooseHistoryRow(row, &error);
  if (choice == AnalysisSession::Choice::NotesNotSaved) {
    // The cursor goes back to the measurement whose notes are in the memo.
    const int back = m_historyRow;
    m_historyRow = -2;
    setHistoryCursor(back);
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, error);
    return;
  }
  // An unfinished row keeps the cursor and is marked, but the pages still show the earlier
  // measurement, because showMeasurement is not reached.
  setHistoryCursor(row);
  if (choice == AnalysisSession::Choice::Unfinished) {
    markHistorySelection(true);
    return;
  }
  markHistorySelection(false);
  // The new measurement's notes are loaded under the guard, so they are not sent back to the
  // session as an edit.
  m_filling = true;
  m_notes->setPlainText(m_session.notes());
  m_filling = false;
  showMeasurement();
}

void TSoany::ProgressClick() {
  if (m_session.history().isEmpty())
    return;
  const QList<HistoryRow> &rows = m_session.history();
  // Passes the MKEY of the history row being shown, or 0 when no valid row is current.
  const qint64 shown = m_historyRow >= 0 && m_historyRow < rows.size() ? rows.at(m_historyRow).record.MKEY : 0;
  OpenProgressWindow(m_ctx, m_ctx.CurrentSubject.CustNo, shown, this);
}

// --- pages ---------------------------------------------------------------------------

void TSoany::PageControl1Change(int index) {
  setStatusHint(index);
  placeMultiMeridianList(index);
  m_history2->hide();
  for (int n = 1; n <= 5; ++n)
    m_adviceButtons[size_t(n)]->setEnabled(m_multiAdviceShown);
}

// On the chart page, any status text from the chart takes precedence over the fixed hint; an index
// outside the pages gives an empty hint.
void TSoany::setStatusHint(int page) {
  if (page == ChartPage && !m_chartPage->statusText().isEmpty())
    m_hint->setText(m_chartPage->statusText()); // the chart explains itself
  else
    m_hint->setText(page >= 0 && page < PageCount ? str(kPageHints[page]) : QString());
}

// Adding the box to a slot's layout reparents it into that page, so the single box appears on both
// pages. On every other page it is hidden.
void TSoany::placeMultiMeridianList(int page) {
  if (page == MeridianPage || page == HealthPage) {
    m_multiSlots[size_t(page)]->layout()->addWidget(m_multiBox);
    m_multiBox->show();
  } else {
    m_multiBox->hide();
  }
}

void TSoany::ComboBox2Change(int) {
  fillBalanceDisplay();
}

// --- advice --------------------------------------------------------------------------

void TSoany::clearAdviceState() {
  m_multiAdviceShown = false;
  m_multiProgramme = nullptr;
  setAdviceButtons(false, 0);
  m_multi->setCurrentRow(-1);
  m_multi->clearSelection();
}

// A pressed value of 0 leaves all five unchecked. Setting the checked state here also undoes the
// toggle a click on another button makes.
void TSoany::setAdviceButtons(bool enabled, int pressed) {
  for (int n = 1; n <= 5; ++n) {
    m_adviceButtons[size_t(n)]->setEnabled(enabled);
    m_adviceButtons[size_t(n)]->setChecked(n == pressed);
  }
}

// The texts come from the entry, the analysis result and the advice topic under the entry's key.
// The multi-meridian state is then reset under the guard, since single-meridian text replaces what
// the programme had shown.
void TSoany::showSingleMeridianTexts(int row) {
  const QList<AdviceEntry> &list = m_session.lists().SingleMeridianList;
  if (row < 0 || row >= list.size())
    return;
  const AdviceEntry &e = list.at(row);
  const DifferentiationTexts t = SingleMeridianTexts(e, m_session.result(), m_session.advice().topic(e.key));
  m_upper->setPlainText(t.upper);
  m_lower->setPlainText(t.lower);
  const bool filling = m_filling;
  m_filling = true;
  clearAdviceState();
  m_filling = filling;
}

// Same pattern as the single-meridian texts: the diet text replaces any multi-meridian advice,
// which is then reset.
void TSoany::showDietText(int row) {
  const QList<AdviceEntry> &list = m_session.lists().DietList;
  if (row < 0 || row >= list.size())
    return;
  const AdviceEntry &e = list.at(row);
  m_dietText->setPlainText(DietText(e, m_session.result(), m_session.advice().topic(e.key)));
  const bool filling = m_filling;
  m_filling = true;
  clearAdviceState();
  m_filling = filling;
}

// Moves the diet list to the matching row and shows its text as well; a mapped row of -1 leaves
// the diet list alone. Both cursor moves happen under the guard, so neither list's handler runs
// again.
void TSoany::SingleMeridianClick(int row) {
  if (row < 0 || row >= m_single->count())
    return;
  m_filling = true;
  m_single->setCurrentRow(row);
  m_filling = false;
  showSingleMeridianTexts(row);
  const int dietRow = DietRowOfSingleRow(row, m_diet->count());
  if (dietRow >= 0) {
    m_filling = true;
    m_diet->setCurrentRow(dietRow);
    m_filling = false;
    showDietText(dietRow);
  }
  updatePasteButtons();
}

// The mirror of SingleMeridianClick: the chosen diet row also moves the single-meridian list to
// its matching row.
void TSoany::DietClick(int row) {
  if (row < 0 || row >= m_diet->count())
    return;
  m_filling = true;
  m_diet->setCurrentRow(row);
  m_filling = false;
  showDietText(row);
  const int singleRow = SingleRowOfDietRow(row, m_single->count());
  if (singleRow >= 0) {
    m_filling = true;
    m_single->setCurrentRow(singleRow);
    m_filling = false;
    showSingleMeridianTexts(singleRow);
  }
  updatePasteButtons();
}

void TSoany::MultiMeridianClick(int row) {
  const QList<ProgrammeEntry> &list = m_session.lists().MultiMeridianProgrammes;
  if (row < 0 || row >= list.size())
    return;
  // By the programme's own key: two programmes may share a name.
  m_multiProgramme = m_session.advice().multiMeridianProgramme(list.at(row).MKEY);
  // Both single lists lose their cursor under the guard, because the text boxes now show the
  // programme instead of their entries.
  m_filling = true;
  m_multi->setCurrentRow(row);
  m_single->setCurrentRow(-1);
  m_single->clearSelection();
  m_diet->setCurrentRow(-1);
  m_diet->clearSelection();
  m_filling = false;
  // A programme that cannot be found by key leaves both text boxes empty, but the advice buttons
  // are still enabled.
  m_upper->setPlainText(m_multiProgramme ? ProgrammeDescription(*m_multiProgramme) : QString());
  m_lower->clear();
  m_dietText->setPlainText(m_multiProgramme ? AdviceButtonText(*m_multiProgramme, 1) : QString());
  m_multiAdviceShown = true;
  setAdviceButtons(true, 1);
  updatePasteButtons();
}

// Works only while a multi-meridian programme is shown and n is 1 to 5. It swaps the diet text to
// advice n and re-checks button n alone.
void TSoany::AdviceButtonClick(int n) {
  if (!m_multiAdviceShown || n < 1 || n > 5)
    return;
  m_dietText->setPlainText(m_multiProgramme ? AdviceButtonText(*m_multiProgramme, n) : QString());
  setAdviceButtons(true, n);
  updatePasteButtons();
}

// The row is set under the guard, so showExpertProgramme runs once, from here.
void TSoany::ExpertClick(int row) {
  m_filling = true;
  m_expert->setCurrentRow(row);
  m_filling = false;
  showExpertProgramme(row);
}

// A row outside the list, or a key the advice does not know, clears the description, hides the
// picture and disables all four programme buttons.
void TSoany::showExpertProgramme(int row) {
  const QList<ProgrammeEntry> &list = m_session.lists().ExpertProgrammes;
  const ProgrammeRecord *p =
      row >= 0 && row < list.size() ? m_session.advice().expertProgramme(list.at(row).MKEY) : nullptr;
  if (!p) {
    // No programme: nothing to describe and no program to start.
    m_description->clear();
    m_pictureFrame->hide();
    for (int n = 1; n <= 4; ++n) {
      m_programButtons[size_t(n)]->setEnabled(false);
      m_programButtons[size_t(n)]->setToolTip(QString());
    }
    updatePasteButtons();
    return;
  }
  m_description->setPlainText(ProgrammeDescription(*p));
  QPixmap picture;
  // Empty picture data leaves a null pixmap, so the frame shows without a picture.
  if (!p->ProPict.isEmpty())
    picture.loadFromData(p->ProPict);
  m_pictureFrame->show();
  m_pictureMode->setText(p->ProScal ? QStringLiteral("Scale") : QStringLiteral("Fit"));
  // "Scale": the picture at its own size; "Fit": stretched to the frame,
  // whatever size the frame takes.
  m_picture->setScaledContents(!p->ProScal);
  m_picture->setPixmap(picture);
  // Each button's enabled state comes from the programme record, and its tooltip from the matching
  // ProScrp entry.
  for (int n = 1; n <= 4; ++n) {
    m_programButtons[size_t(n)]->setEnabled(ProgramButtonEnabled(*p, n));
    m_programButtons[size_t(n)]->setToolTip(p->ProScrp[size_t(n)]);
  }
  updatePasteButtons();
}

// Looks the programme up again from the current expert row and checks the button is still allowed
// before starting it.
void TSoany::ProgramButtonClick(int n) {
  const int row = m_expert->currentRow();
  const QList<ProgrammeEntry> &list = m_session.lists().ExpertProgrammes;
  if (row < 0 || row >= list.size())
    return;
  if (const ProgrammeRecord *p = m_session.advice().expertProgramme(list.at(row).MKEY))
    if (ProgramButtonEnabled(*p, n))
      StartProgrammeProgram(m_ctx.launcher(), *p, n);
}

// --- notes, paste and select all -----------------------------------------------------

QString TSoany::notesText() const {
  return m_notes->toPlainText();
}

// The meridian page's paste button is enabled when either of its two text boxes has a selection.
void TSoany::updatePasteButtons() {
  auto selected = [](QPlainTextEdit *t) { return t->textCursor().hasSelection(); };
  m_paste[MeridianPage]->setEnabled(selected(m_upper) || selected(m_lower));
  m_paste[HealthPage]->setEnabled(selected(m_dietText));
  m_paste[ExpertPage]->setEnabled(selected(m_description));
}

// Each selection is added to the notes after a blank line. The notes' textChanged is not guarded
// here, so the pasted text reaches the session as an edit. The button stays disabled until a
// selection changes again.
void TSoany::PasteClick(int page) {
  QList<QPlainTextEdit *> sources;
  if (page == MeridianPage)
    sources = {m_upper, m_lower};
  else if (page == HealthPage)
    sources = {m_dietText};
  else if (page == ExpertPage)
    sources = {m_description};
  for (QPlainTextEdit *t : sources) {
    const QTextCursor c = t->textCursor();
    if (!c.hasSelection())
      continue;
    // A selection spanning lines comes with paragraph separators.
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    m_notes->appendPlainText(QString());
    m_notes->appendPlainText(text);
  }
  m_paste[size_t(page)]->setEnabled(false);
}

// On the meridian page, only the focused text box is selected; if neither box has focus, both are
// selected.
void TSoany::SelectAllClick(int page) {
  QList<QPlainTextEdit *> targets;
  if (page == MeridianPage) {
    if (m_upper->hasFocus())
      targets = {m_upper};
    else if (m_lower->hasFocus())
      targets = {m_lower};
    else
      targets = {m_upper, m_lower};
  } else if (page == HealthPage) {
    targets = {m_dietText};
  } else if (page == ExpertPage) {
    targets = {m_description};
  }
  for (QPlainTextEdit *t : targets)
    t->selectAll();
  updatePasteButtons();
}

// --- print options -------------------------------------------------------------------

PrintOptions TSoany::printOptions() const {
  PrintOptions o;
  o.detailed = m_detailed->isChecked();
  o.measuredData = m_measured->isChecked();
  o.barChart = m_bar->isChecked();
  o.bodyEnergy = m_bodyEnergy->isChecked();
  o.singleMeridian = m_singleOption->isChecked();
  o.diet = m_dietOption->isChecked();
  o.expertProgrammes = m_expertOption->isChecked();
  o.slopeChart = m_slope->isChecked();
  o.treatmentRecord = m_record->isChecked();
  o.ryodoraku = m_ryodoraku->isChecked();
  o.balanceChart = m_balanceChart->isChecked();
  o.compositionChart = m_eci->isChecked();
  o.fiveElementChart = m_elements->isChecked();
  o.colour = m_colour->isChecked();
  o.smallType = m_small->isChecked();
  o.headerMargin = m_margin->isChecked();
  o.marginFirstPageOnly = m_firstPage->isChecked();
  o.marginUnit = MarginUnit(m_unit->currentIndex() == 1 ? 1 : 0);
  o.marginMm = m_marginMm;
  o.heading = m_heading->isChecked();
  o.subjectData = m_subjectData->isChecked();
  o.compensated = m_compensated->isChecked();
  o.completeSubject = m_complete->isChecked();
  return o;
}

// Runs under the guard so the stepper and unit handlers stay quiet. Each radio pair is set by
// checking the chosen button.
void TSoany::setPrintOptions(const PrintOptions &o) {
  const bool filling = m_filling;
  m_filling = true;
  (o.detailed ? m_detailed : m_concise)->setChecked(true);
  m_measured->setChecked(o.measuredData);
  m_bar->setChecked(o.barChart);
  m_bodyEnergy->setChecked(o.bodyEnergy);
  m_singleOption->setChecked(o.singleMeridian);
  m_dietOption->setChecked(o.diet);
  m_expertOption->setChecked(o.expertProgrammes);
  m_slope->setChecked(o.slopeChart);
  m_record->setChecked(o.treatmentRecord);
  m_ryodoraku->setChecked(o.ryodoraku);
  m_balanceChart->setChecked(o.balanceChart);
  m_eci->setChecked(o.compositionChart);
  m_elements->setChecked(o.fiveElementChart);
  (o.colour ? m_colour : m_mono)->setChecked(true);
  (o.smallType ? m_small : m_normal)->setChecked(true);
  m_margin->setChecked(o.headerMargin);
  (o.marginFirstPageOnly ? m_firstPage : m_everyPage)->setChecked(true);
  m_unit->setCurrentIndex(o.marginUnit == MarginUnit::Inches ? 1 : 0);
  // The millimetre value is stored before showMargin, which converts it into a stepper position
  // and display text for the chosen unit.
  m_marginMm = o.marginMm;
  m_heading->setChecked(o.heading);
  m_subjectData->setChecked(o.subjectData);
  m_compensated->setChecked(o.compensated);
  (o.completeSubject ? m_complete : m_simple)->setChecked(true);
  showMargin();
  // Called explicitly because setChecked with an unchanged value emits no toggled signal.
  updateDependentControls();
  m_filling = filling;
}

// The good-conduction option depends on the single-meridian option, the compensated option on
// measured data, the subject form on subject data, and all margin controls on the margin check
// box.
void TSoany::updateDependentControls() {
  m_ryodoraku->setEnabled(m_singleOption->isChecked());
  m_compensated->setEnabled(m_measured->isChecked());
  m_complete->setEnabled(m_subjectData->isChecked());
  m_simple->setEnabled(m_subjectData->isChecked());
  const bool margin = m_margin->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{m_firstPage, m_everyPage, m_marginDisplay, m_stepper, m_unit})
    w->setEnabled(margin);
}

// Rebuilds the stepper's range and position from the stored millimetres under the guard, so the
// position does not convert back into m_marginMm. The display always shows the stored millimetres
// in the chosen unit.
void TSoany::showMargin() {
  const MarginUnit unit = MarginUnit(m_unit->currentIndex() == 1 ? 1 : 0);
  const bool filling = m_filling;
  m_filling = true;
  m_stepper->setRange(0, MarginStepperMaximum(unit));
  m_stepper->setValue(MarginStepperPosition(m_marginMm, unit));
  m_filling = filling;
  m_marginDisplay->setText(MarginDisplayText(m_marginMm, unit));
}

// The position is converted into millimetres for the current unit, then showMargin realigns the
// stepper and the display with that stored value.
void TSoany::MarginStepperChanged(int position) {
  m_marginMm = MarginFromStepper(position, MarginUnit(m_unit->currentIndex() == 1 ? 1 : 0));
  showMargin();
}

// Changing the unit keeps the millimetre value; only the stepper's range, its position and the
// display text are rescaled.
void TSoany::MarginUnitChanged(int) {
  showMargin();
}

// --- other buttons -------------------------------------------------------------------

void TSoany::RzBitBtn1Click() {
  // A second press hides the overlay instead of repositioning it.
  if (m_history2->isVisible()) {
    m_history2->hide();
    return;
  }
  QWidget *page = m_history2->parentWidget();
  const int bottom = m_loadHistory->geometry().top() - 4;
  // The overlay ends 4 pixels above the button, is at most 330 high and starts no higher than y
  // 40. With the button's top at 500: bottom 496, y 166, height 330. With it at 300: bottom 296, y
  // 40, height 256.
  m_history2->setGeometry(8, qMax(40, bottom - 330), 280, qMin(330, bottom - 40));
  m_history2->show();
  // Raised so it paints over the chart page it overlaps.
  m_history2->raise();
  Q_UNUSED(page);
}

void TSoany::BitBtn2Click() {
  // Options and notes as the controls hold them when printing starts.
  if (m_session.analysed())
    PrintAnalysisReport(m_ctx, m_printer, AnalysisReportDataOf(m_ctx, m_session, printOptions(), notesText()), this);
}

void TSoany::BitBtn3Click() {
  m_printer.setup(this);
}

// --- closing -------------------------------------------------------------------------

void TSoany::reject() {
  close();
}

// The dialog finishes as accepted whatever FormClose reports.
void TSoany::closeEvent(QCloseEvent *e) {
  FormClose();
  e->accept();
  QDialog::done(QDialog::Accepted);
}

// m_closed makes the session close run once only. A failed close is reported only when it comes
// with an error text.
void TSoany::FormClose() {
  if (m_closed)
    return;
  m_closed = true;
  QString error;
  if (!m_session.close(m_pages->currentIndex(), printOptions(), m_balanceChoice->currentIndex(), &error) &&
      !error.isEmpty()) {
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, error);
  }
}

// Gives -1 when the list has no current row, for example after a multi-meridian programme was
// picked.
int TSoany::singleMeridianRow() const {
  return m_single->currentRow();
}

int TSoany::dietRow() const {
  return m_diet->currentRow();
}

int TSoany::expertRow() const {
  return m_expert->currentRow();
}

int TSoany::multiMeridianRow() const {
  return m_multi->currentRow();
}
