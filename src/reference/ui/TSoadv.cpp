/*
 * Builds the meridian explanation dialog and fills it for one meridian at a time. buildUi lays out
 * the meridian list and exit button on the left and, on the right, eight attribute labels over
 * four tabs: the illustration with its clock strip, and three pages of read-only text boxes.
 * FormShow lists the meridians and shows meridian 1 without selecting an entry; afterwards each
 * row change in the list calls ListBox1Click, which maps row 0..11 to meridian 1..12. showMeridian
 * reads the stored explanation and refreshes every label, box and picture from it.
 */
#include "reference/ui/TSoadv.h"

#include "base/Context.h"
#include "base/ui/Icons.h"
#include "records/Database.h"
#include "reference/MeridianExplanation.h"
#include "reference/MeridianIllustration.h"

#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Each box is read-only inside a titled group; the stretch sets its share of the page's height, so
// the data page splits 3:2:2.
QPlainTextEdit *addTextBox(const QString &name, const QString &title, QWidget *page, QVBoxLayout *layout,
                        int stretch) {
  auto *box = new QGroupBox(title, page);
  auto *inner = new QVBoxLayout(box);
  inner->setContentsMargins(6, 4, 6, 6);
  auto *edit = new QPlainTextEdit(box);
  edit->setObjectName(name);
  edit->setAccessibleName(title);
  edit->setReadOnly(true);
  edit->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 15px; background: #fffdf6; }"));
  inner->addWidget(edit);
  layout->addWidget(box, stretch);
  return edit;
}

// The page is added as the next tab, so the order of calls in buildUi fixes the tab order and
// index 0 is the illustration.
QWidget *textPage(QTabWidget *tabs, const QString &caption) {
  auto *page = new QWidget(tabs);
  tabs->addTab(page, caption);
  return page;
}
} // namespace

TSoadv::TSoadv(Context &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("Soadv"));
  setWindowTitle(QStringLiteral("经络图示解说"));
  setModal(true);
  buildUi();
  FormShow();
}

TSoadv::~TSoadv() = default;

void TSoadv::buildUi() {
  // Laptops of 1366 x 768 must still see the exit button and the status line.
  QSize size(1180, 800);
  // The parent's screen is used when there is a parent, else the primary screen.
  if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
  resize(size);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 2);
  outer->setSpacing(4);

  auto *body = new QHBoxLayout;
  body->setSpacing(8);
  outer->addLayout(body, 1);

  // Left: the list of meridians and the exit button.
  auto *left = new QVBoxLayout;
  auto *heading = new QLabel(QStringLiteral("经络名称"), this);
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(QStringLiteral("background: #123c6e; color: white; font-weight: bold; padding: 5px;"));
  left->addWidget(heading);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListBox1"));
  m_list->setAccessibleName(QStringLiteral("经络名称"));
  m_list->setStyleSheet(QStringLiteral("QListWidget { font-size: 16px; } QListWidget::item { padding: 5px 2px; }"));
  m_list->setMinimumWidth(210);
  m_list->setMaximumWidth(250);
  left->addWidget(m_list, 1);
  m_exit = new QPushButton(ToolIcon(ToolGlyph::Exit), QStringLiteral("    离  开    "), this);
  m_exit->setObjectName(QStringLiteral("ExitButton"));
  m_exit->setToolTip(QStringLiteral("离开本系统"));
  m_exit->setIconSize(QSize(28, 28));
  m_exit->setMinimumHeight(44);
  // Enter in the list must not close the window.
  m_exit->setAutoDefault(false);
  left->addWidget(m_exit);
  body->addLayout(left);

  // Right: the attribute lines over the pages.
  auto *right = new QVBoxLayout;
  auto *attrs = new QGroupBox(this);
  attrs->setObjectName(QStringLiteral("AttributePanel"));
  auto *grid = new QGridLayout(attrs);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);
  const auto &labels = MeridianAttributeLabels();
  // Eight labels, indexed 1..8 like MeridianAttributeLabels and attributeText; index 0 of
  // m_attributes stays null.
  for (int i = 1; i <= 8; ++i) {
    // Two columns: the five attributes left, the three points right.
    const int row = i <= 5 ? i - 1 : i - 6;
    const int col = i <= 5 ? 0 : 2;
    auto *caption = new QLabel(labels[i], attrs);
    caption->setStyleSheet(QStringLiteral("color: #123c6e; font-weight: bold;"));
    grid->addWidget(caption, row, col);
    auto *value = new QLabel(attrs);
    value->setObjectName(QStringLiteral("Attribute%1").arg(i));
    value->setAccessibleName(labels[i]);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setTextFormat(Qt::PlainText);
    value->setStyleSheet(QStringLiteral("color: rgb(128,0,0); font-size: 15px;"));
    value->setMinimumWidth(300);
    grid->addWidget(value, row, col + 1);
    m_attributes[i] = value;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  right->addWidget(attrs);

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));

  // Page 1: the illustration, scrollable, with the legend strip below it.
  auto *picturePage = textPage(m_pages, QStringLiteral("经络图例"));
  auto *pictureLayout = new QVBoxLayout(picturePage);
  auto *scroll = m_pictureScroll = new QScrollArea(picturePage);
  scroll->setObjectName(QStringLiteral("PictureScroll"));
  scroll->setAlignment(Qt::AlignCenter);
  scroll->setBackgroundRole(QPalette::Base);
  m_picture = new QLabel(scroll);
  m_picture->setObjectName(QStringLiteral("Picture"));
  m_picture->setAccessibleName(QStringLiteral("经络图例"));
  m_picture->setAlignment(Qt::AlignCenter);
  scroll->setWidget(m_picture);
  // The label is resized with the viewport and centres the picture in it.
  scroll->setWidgetResizable(true);
  pictureLayout->addWidget(scroll, 1);
  m_legend = new QLabel(picturePage);
  m_legend->setObjectName(QStringLiteral("Legend"));
  m_legend->setAlignment(Qt::AlignCenter);
  pictureLayout->addWidget(m_legend);

  auto *dataPage = textPage(m_pages, QStringLiteral("经络资料"));
  auto *dataLayout = new QVBoxLayout(dataPage);
  m_dataUpper = addTextBox(QStringLiteral("DataUpper"), QStringLiteral("经络概述"), dataPage, dataLayout, 3);
  m_dataMiddle = addTextBox(QStringLiteral("DataMiddle"), QStringLiteral("能量偏高"), dataPage, dataLayout, 2);
  m_dataLower = addTextBox(QStringLiteral("DataLower"), QStringLiteral("能量偏低"), dataPage, dataLayout, 2);

  auto *ryoPage = textPage(m_pages, QStringLiteral("良导络资料"));
  auto *ryoLayout = new QVBoxLayout(ryoPage);
  m_ryoUpper = addTextBox(QStringLiteral("RyodorakuUpper"), QStringLiteral("良导络偏高"), ryoPage, ryoLayout, 1);
  m_ryoLower = addTextBox(QStringLiteral("RyodorakuLower"), QStringLiteral("良导络偏低"), ryoPage, ryoLayout, 1);

  auto *carePage = textPage(m_pages, QStringLiteral("养生资料"));
  auto *careLayout = new QVBoxLayout(carePage);
  m_careUpper =
      addTextBox(QStringLiteral("CareUpper"), QStringLiteral("饮食养生 · 总则与能量偏高"), carePage, careLayout, 3);
  m_careLower = addTextBox(QStringLiteral("CareLower"), QStringLiteral("饮食养生 · 能量偏低"), carePage, careLayout, 2);

  right->addWidget(m_pages, 1);
  body->addLayout(right, 1);

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("StatusBar1"));
  m_status->setFrameShape(QFrame::StyledPanel);
  m_status->setFrameShadow(QFrame::Sunken);
  m_status->setContentsMargins(4, 2, 4, 2);
  outer->addWidget(m_status);

  // A row of -1, sent when the current row is cleared, is ignored so the shown meridian stays.
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0)
      ListBox1Click(row);
  });
  // Exit accepts rather than rejects; the dialog has nothing to save.
  connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
}

void TSoadv::FormShow() {
  m_pages->setCurrentIndex(0);
  // Entry i stands for meridian i + 1, the mapping ListBox1Click relies on.
  m_list->addItems(MeridianListEntries(m_ctx.model));
  m_list->setCurrentRow(-1); // no entry chosen, though LU is shown
  // Focus on the list would make its first entry current, which looks chosen.
  m_exit->setFocus();
  m_status->setText(QStringLiteral("请至 [经络名称] 栏中,点选需要查询的经络数据"));
  // Called directly because with no current row no currentRowChanged arrives to show the first
  // meridian.
  showMeridian(1);
}

void TSoadv::ListBox1Click(int index) {
  // Rows outside 0..11 are ignored, so entries past the twelfth show nothing.
  if (index >= 0 && index < 12)
    showMeridian(index + 1);
}

void TSoadv::showMeridian(int meridian) {
  QString error;
  // The read reports failure through error rather than by its return value; the returned
  // explanation is shown either way.
  const MeridianExplanation e = ReadMeridianExplanation(m_ctx.database().reference(), meridian, &error);
  // m_errorShown lasts for the dialog's life, so clicking through twelve unreadable meridians
  // gives one message, not twelve.
  if (!error.isEmpty() && !m_errorShown) {
    // Told once; the window stays usable with empty texts.
    m_errorShown = true;
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, error);
  }
  for (int i = 1; i <= 8; ++i)
    m_attributes[i]->setText(e.attributes[i]);
  const std::pair<QPlainTextEdit *, const QString *> boxes[] = {
      {m_dataUpper, &e.dataUpper},      {m_dataMiddle, &e.dataMiddle}, {m_dataLower, &e.dataLower},
      {m_ryoUpper, &e.ryodorakuUpper},  {m_ryoLower, &e.ryodorakuLower}, {m_careUpper, &e.careUpper},
      {m_careLower, &e.careLower},
  };
  for (const auto &[box, text] : boxes) {
    box->setPlainText(*text);
    // The cursor goes to the start so each box opens at its first line.
    box->moveCursor(QTextCursor::Start);
  }
  // A null picture sets an empty pixmap, clearing the previous meridian's illustration.
  m_picture->setPixmap(e.picture.isNull() ? QPixmap() : QPixmap::fromImage(e.picture));
  // A new illustration is read from its title down.
  m_pictureScroll->verticalScrollBar()->setValue(0);
  m_pictureScroll->horizontalScrollBar()->setValue(0);
  // The strip is as wide as the picture but never under 560: a 700-pixel picture gives 700, a
  // missing one 560.
  m_legend->setPixmap(QPixmap::fromImage(
      DrawMeridianClockStrip(m_ctx.model, meridian, qMax(560, e.picture.isNull() ? 0 : e.picture.width()))));
}

QString TSoadv::attributeText(int i) const {
  // Returns empty for an index outside 1..8.
  return i >= 1 && i <= 8 && m_attributes[i] ? m_attributes[i]->text() : QString();
}

QPlainTextEdit *TSoadv::textBox(const QString &name) const {
  // Finds the box by the object name addTextBox gave it; an unknown name gives nullptr.
  return findChild<QPlainTextEdit *>(name);
}

QString TSoadv::statusText() const {
  return m_status->text();
}
