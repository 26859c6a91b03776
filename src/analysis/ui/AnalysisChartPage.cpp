/*
 * Builds the chart page of the analysis window and keeps its buttons, lamp, title and status text
 * in line with the context's chart choice. A group or tool button click writes ChartGroup or
 * ChartChoice into the context, then DrawSelectedChart asks SelectChart for a ChartPageState and
 * applies it to every control. The paint area keeps no picture: each paintEvent calls back into
 * the page, which builds the scene from the context's analysis at the area's current size. The
 * status text leaves the page through statusTextChanged only while the page is visible, and is
 * sent again whenever it is shown.
 */
#include "analysis/ui/AnalysisChartPage.h"

#include "base/Clock.h"
#include "base/Context.h"
#include "base/ui/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Half a blink period: each blink() call flips the warning colour and schedules the next call this
// many milliseconds later, so one on/off cycle takes a second.
constexpr int kBlinkMs = 500;
// Only the paint area's preferred size; it may shrink to 400x300, and the chart is always laid out
// at the size the widget really has.
const QSize kPaintAreaSize(965, 554);

// The red lamp lit beside the low energy warning.
class LowEnergyLed : public QWidget {
public:
  // 18x18 leaves room for the 15-pixel circle drawn at offset 1.5 plus its 1-pixel outline.
  explicit LowEnergyLed(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre (7,7) sits up and left of the circle's centre (9,9), so the pale spot
    // reads as a highlight fading to full red at radius 9.
    QRadialGradient g(QPointF(7, 7), 9);
    g.setColorAt(0, QColor(255, 200, 200));
    g.setColorAt(1, QColor(220, 0, 0));
    p.setPen(QPen(QColor(90, 0, 0), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
  }
};

// Turns the image numbers of ChartPageState (tool4Image, tool5Image) into glyphs; any other number
// gives an empty icon and the button shows no picture.
QIcon chartIcon(int image) {
  switch (image) {
  case 6:
    return ToolIcon(ToolGlyph::ChartBalance);
  case 7:
    return ToolIcon(ToolGlyph::ChartComposition);
  case 10:
    return ToolIcon(ToolGlyph::ChartBars);
  case 11:
    return ToolIcon(ToolGlyph::ChartSlope);
  case 21:
    return ToolIcon(ToolGlyph::ChartElements);
  default:
    return QIcon();
  }
}

} // namespace

// PaintBox1: draws the chart anew on every paint, at its present size.
class ChartPaintBox : public QWidget {
public:
  explicit ChartPaintBox(AnalysisChartPage *page) : QWidget(page), m_page(page) {
    setObjectName(QStringLiteral("PaintBox1"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(400, 300);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }
  QSize sizeHint() const override { return kPaintAreaSize; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    m_page->paintChart(p);
  }
  // Any mouse button emits paintAreaClicked, after the base handler has run.
  void mousePressEvent(QMouseEvent *e) override {
    QWidget::mousePressEvent(e);
    emit m_page->paintAreaClicked();
  }

private:
  AnalysisChartPage *m_page;
};

AnalysisChartPage::AnalysisChartPage(Context &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
  auto *top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  const char *groupCaptions[3] = {"整合分析图", "经络分析图", "五行分析图"};
  const char *groupNames[3] = {"RzBitBtn2", "RzBitBtn3", "RzBitBtn6"};
  const int groups[3] = {1, 2, 5};
  for (int n = 0; n < 3; ++n) {
    auto *b = new QPushButton(QString::fromUtf8(groupCaptions[n]), this);
    b->setObjectName(QString::fromLatin1(groupNames[n]));
    b->setCheckable(true);
    b->setMinimumHeight(30);
    const int group = groups[n];
    // The three buttons set ChartGroup to 1, 2 and 5; whether a button ends up checked is decided
    // later in DrawSelectedChart from the state's groupButton, not by the click itself.
    connect(b, &QPushButton::clicked, this, [this, group] { groupClicked(group); });
    m_groupButtons[std::size_t(n)] = b;
    top->addWidget(b);
  }
  top->addSpacing(12);
  // Four tool buttons, ToolButton4 to ToolButton7, pass choices 1 to 4; only the first two are
  // visible at first, and DrawSelectedChart hides the last two again on every call.
  for (int n = 0; n < 4; ++n) {
    auto *t = new QToolButton(this);
    t->setObjectName(QStringLiteral("ToolButton%1").arg(n + 4));
    t->setCheckable(true);
    t->setAutoRaise(true);
    t->setIconSize(QSize(28, 28));
    const int choice = n + 1;
    connect(t, &QToolButton::clicked, this, [this, choice] { choiceClicked(choice); });
    m_toolButtons[std::size_t(n)] = t;
    top->addWidget(t);
    t->setVisible(n < 2);
  }
  top->addStretch(1);
  m_led = new LowEnergyLed(this);
  m_led->setObjectName(QStringLiteral("ALed2"));
  m_lowEnergy = new QLabel(QStringLiteral("平均能量过低"), this);
  m_lowEnergy->setObjectName(QStringLiteral("RzLabel2"));
  QFont warn = m_lowEnergy->font();
  warn.setBold(true);
  m_lowEnergy->setFont(warn);
  top->addWidget(m_led);
  top->addWidget(m_lowEnergy);
  // The lamp and warning stay hidden until DrawSelectedChart finds low energy in a drawable
  // analysis.
  m_led->hide();
  m_lowEnergy->hide();

  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("StaticText92"));
  QFont tf = m_title->font();
  tf.setBold(true);
  tf.setPointSizeF(tf.pointSizeF() + 2);
  m_title->setFont(tf);
  m_title->setAlignment(Qt::AlignCenter);
  QPalette tp = m_title->palette();
  tp.setColor(QPalette::WindowText, QColor(0, 0, 128));
  m_title->setPalette(tp);

  m_paintBox = new ChartPaintBox(this);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(top);
  layout->addWidget(m_title);
  layout->addWidget(m_paintBox, 1);
  // Starts at full colour so the warning first appears at full strength.
  setBlinkColour(true);
}

void AnalysisChartPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // As the chart is drawn when the page comes into view, its explanation
  // takes the status line again, after the window has put its page hint there.
  if (!m_status.isEmpty())
    QMetaObject::invokeMethod(
        this,
        [this] {
          // The queued call runs after the current event; the page may have been hidden again by
          // then, and a hidden page must not claim the status line.
          if (isVisible())
            emit statusTextChanged(m_status);
        },
        Qt::QueuedConnection);
}

void AnalysisChartPage::groupClicked(int group) {
  // Emitted before anything changes, so the window can hide its history grid first.
  emit chartButtonClicked();
  m_ctx.ChartGroup = group;
  DrawSelectedChart();
}

void AnalysisChartPage::choiceClicked(int choice) {
  emit chartButtonClicked();
  // ChartChoice is indexed by group number and written only for groups 1 to 6; outside that range
  // the click changes nothing but still redraws.
  if (m_ctx.ChartGroup >= 1 && m_ctx.ChartGroup <= 6)
    m_ctx.ChartChoice[std::size_t(m_ctx.ChartGroup)] = choice;
  DrawSelectedChart();
}

void AnalysisChartPage::DrawSelectedChart() {
  // Every tool button is unchecked first, so only the state's pressedTool ends up checked.
  for (QToolButton *t : m_toolButtons)
    t->setChecked(false);
  const bool low = m_ctx.AnalysisResult.LowEnergy && ChartDrawable(m_ctx.AnalysisResult);
  m_led->setVisible(low);
  m_lowEnergy->setVisible(low);
  // m_blinking keeps one blink chain running; without it, each redraw during low energy would
  // start another timer chain and the blinking would speed up.
  if (low && !m_blinking) {
    m_blinking = true;
    blink();
  }

  m_state = SelectChart(m_ctx.ChartGroup, m_ctx.ChartChoice);
  // groupButton values 2, 3 and 6 match RzBitBtn2, RzBitBtn3 and RzBitBtn6 in order; groupButton 0
  // leaves all three unchecked.
  const int groupNumbers[3] = {2, 3, 6};
  for (int n = 0; n < 3; ++n)
    m_groupButtons[std::size_t(n)]->setChecked(m_state.groupButton == groupNumbers[n]);
  QToolButton *t4 = m_toolButtons[0], *t5 = m_toolButtons[1];
  // With groupButton 0 the hints and icons stay as before, and an empty tool5Hint likewise leaves
  // the fifth button's old hint and icon.
  if (m_state.groupButton != 0) {
    t4->setToolTip(m_state.tool4Hint);
    t4->setAccessibleName(m_state.tool4Hint);
    t4->setIcon(chartIcon(m_state.tool4Image));
    if (!m_state.tool5Hint.isEmpty()) {
      t5->setToolTip(m_state.tool5Hint);
      t5->setAccessibleName(m_state.tool5Hint);
      t5->setIcon(chartIcon(m_state.tool5Image));
    }
  }
  t4->setVisible(m_state.tool4Visible);
  t5->setVisible(m_state.tool5Visible);
  m_toolButtons[2]->hide();
  m_toolButtons[3]->hide();
  if (m_state.pressedTool == 4)
    t4->setChecked(true);
  else if (m_state.pressedTool == 5)
    t5->setChecked(true);
  if (m_state.statusChanged)
    setStatus(m_state.statusText);
  // A state without a chart keeps the old title; a new chart always starts at element column 1.
  if (m_state.chart != ChartKind::None) {
    m_elementColumn = 1;
    m_title->setText(ChartTitle(m_state.chart));
  }
  m_paintBox->update();
}

ChartScene AnalysisChartPage::currentScene() {
  ChartScene sc;
  // An empty scene when no chart is chosen or the analysis cannot be drawn, so the area paints
  // only its white background.
  if (m_state.chart == ChartKind::None || !ChartDrawable(m_ctx.AnalysisResult))
    return sc;
  ChartData data{m_ctx.AnalysisResult, m_ctx.model, m_ctx.CurrentSubject.MaleSubject, m_elementColumn, QImage()};
  if (m_state.chart == ChartKind::EnergyBalance) {
    // Read on every drawing: the picture may be replaced while the program runs.
    QString problem;
    data.background = LoadBalanceBackground(m_ctx.dataFolder, &problem);
    if (data.background.isNull() && !m_backgroundReported) {
      // Said once: a missing picture is no reason for a message on every repaint.
      m_backgroundReported = true;
      // setStatus stores the combined text, so the note stays part of the status until a later
      // state replaces it; m_backgroundReported is never cleared, so this happens once for the
      // page's lifetime.
      setStatus(m_status + QStringLiteral("  (") + problem + QStringLiteral(",图表不带背景显示)"));
    }
  }
  return MakeChart(m_state.chart, data, m_paintBox->size());
}

void AnalysisChartPage::paintChart(QPainter &painter) { PaintChartScene(painter, currentScene()); }

void AnalysisChartPage::setStatus(const QString &text) {
  // Unchanged text emits nothing; text set while hidden is only stored, and showEvent sends it
  // later.
  if (text == m_status)
    return;
  m_status = text;
  // The status line belongs to the page in view: drawn for a page behind,
  // the explanation waits until the chart page is shown.
  if (isVisible())
    emit statusTextChanged(text);
}

void AnalysisChartPage::blink() {
  // The warning was hidden by a redraw: the chain ends, m_blinking clears so a later low-energy
  // redraw starts a new chain, and the colour goes back to full.
  if (m_lowEnergy->isHidden()) {
    m_blinking = false;
    m_blinkOn = true;
    setBlinkColour(true);
    return;
  }
  m_blinkOn = !m_blinkOn;
  setBlinkColour(m_blinkOn);
  // Scheduled on the context's clock with this page as context for the call.
  m_ctx.clock().callAfter(kBlinkMs, this, [this] { blink(); });
}

void AnalysisChartPage::setBlinkColour(bool on) {
  QPalette p = m_lowEnergy->palette();
  // The off phase is the same red at alpha 60, so the text dims rather than disappears.
  p.setColor(QPalette::WindowText, on ? QColor(255, 0, 0) : QColor(255, 0, 0, 60));
  m_lowEnergy->setPalette(p);
}
