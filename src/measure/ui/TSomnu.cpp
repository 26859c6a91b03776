/*
 * Runs a modal window for typing the 24 point values of one measurement, along with its date,
 * time, mode and note, into the two editable rows of a value grid. buildUi creates the widgets and
 * their connections, and FormShow then loads them from the ManualEntry member. Each cell is
 * checked with CheckEntryText when Enter is pressed, when an arrow key is pressed, when the
 * current cell changes, when a cell is clicked, and when the focus leaves the grid; a cell holding
 * a non-number is reported once per text. SaveClick maps each position to its model slot and
 * passes everything to ManualEntry::store. The window then closes only if that call succeeds.
 */
#include "measure/ui/TSomnu.h"

#include "base/Context.h"
#include "base/ui/Icons.h"
#include "records/ui/TSoread.h"
#include "records/ui/ValueGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <functional>

namespace {

// Only digits, the decimal point and the minus sign reach a cell.
class EntryValidator : public QValidator {
public:
  using QValidator::QValidator;
  // Only the characters are checked here, so an empty text and any number, however large, are
  // Acceptable; the 0.1 - 200.0 range is left to CheckEntryText.
  State validate(QString &input, int &) const override {
    for (QChar c : std::as_const(input))
      if (!IsEntryCharacter(c))
        return Invalid;
    return Acceptable;
  }
};

} // namespace

// The cell editor: filtered characters, and Enter that commits and moves on.
class EntryDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Set by TSomnu to queue enterPressed; it is called after the editor has committed and closed.
  std::function<void()> onEnter;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("CellEditor"));
    e->setValidator(new EntryValidator(e));
    e->setAlignment(Qt::AlignCenter);
    e->setFrame(false);
    return e;
  }
  // commitData comes before closeEditor so the typed text reaches the item before the editor is
  // destroyed; NoHint leaves the current cell where it is.
  void commitAndClose(QWidget *editor) {
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

protected:
  // Return and Enter are consumed here (true), so the base filter's own commit-and-close never
  // runs a second time on the same editor.
  bool eventFilter(QObject *object, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        commitAndClose(static_cast<QWidget *>(object));
        if (onEnter)
          onEnter();
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }
};

// The mode, measurement key and subject number are passed to ManualEntry. buildUi must come before
// FormShow, because FormShow writes into the widgets that buildUi creates.
TSomnu::TSomnu(Context &ctx, int mode, qint64 mkey, const QString &custNo, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_entry(ctx, mode, mkey, custNo) {
  setObjectName(QStringLiteral("Somnu"));
  setWindowFlag(Qt::Tool);
  setModal(true);
  buildUi();
  FormShow();
}

TSomnu::~TSomnu() = default;

void TSomnu::buildUi() {
  setFixedSize(990, 706);
  // In ChangeStored mode the title, the values caption and the status prompt use the "修改" wording;
  // all other modes get the input wording.
  const bool change = m_entry.mode() == ManualEntry::ChangeStored;
  setWindowTitle(change ? QStringLiteral("经络能量数据修改") : QStringLiteral("经络能量数据输入"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);

  auto *barLayout = NewToolBarRow(this);
  QWidget *bar = barLayout->parentWidget();
  // Adds each tool button to the bar with the same 80-pixel minimum width.
  auto button = [&](const char *name, const QString &text, const QString &hint, ToolGlyph glyph) {
    auto *b = NewToolButton(bar, QLatin1String(name), text, hint, ToolIcon(glyph));
    b->setMinimumWidth(80);
    barLayout->addWidget(b);
    return b;
  };
  m_save = button("ToolButton1", QStringLiteral("储  存"), QStringLiteral("确认储存数据资料"), ToolGlyph::Save);
  m_clear = button("ToolButton2", QStringLiteral("清  除"), QStringLiteral("清除表中数据资料"), ToolGlyph::Clear);
  m_exit = button("ToolButton3", QStringLiteral("    放  弃    "), QStringLiteral("放弃修改资料"), ToolGlyph::Exit);
  barLayout->addSpacing(24);

  m_dateBox = new QCheckBox(bar);
  m_dateBox->setObjectName(QStringLiteral("DateBox"));
  m_dateBox->setAccessibleName(QStringLiteral("测量日期"));
  barLayout->addWidget(m_dateBox);
  barLayout->addWidget(new QLabel(QStringLiteral("测量日期:"), bar));
  m_datePicker = new QDateEdit(bar);
  m_datePicker->setObjectName(QStringLiteral("DatePicker"));
  m_datePicker->setCalendarPopup(true);
  m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  m_datePicker->setMinimumDate(QDate(1900, 1, 1));
  barLayout->addWidget(m_datePicker);
  barLayout->addSpacing(12);
  barLayout->addWidget(new QLabel(QStringLiteral("测量时间:"), bar));
  m_timePicker = new QTimeEdit(bar);
  m_timePicker->setObjectName(QStringLiteral("TimePicker"));
  m_timePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  barLayout->addWidget(m_timePicker);
  barLayout->addSpacing(24);

  m_mode = new QToolButton(bar);
  m_mode->setObjectName(QStringLiteral("ModeButton"));
  m_mode->setText(QStringLiteral("测量电位"));
  m_mode->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_mode->setIconSize(QSize(64, 28));
  m_mode->setPopupMode(QToolButton::InstantPopup);
  auto *menu = new QMenu(m_mode);
  m_standardAction = menu->addAction(QIcon(ModePicture(false)), QStringLiteral("标准电位"));
  m_highAction = menu->addAction(QIcon(ModePicture(true)), QStringLiteral("  高电位"));
  m_mode->setMenu(menu);
  barLayout->addWidget(m_mode);
  barLayout->addStretch(1);
  layout->addWidget(bar);

  auto *panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("ValuesPanel"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto *panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(6, 4, 6, 6);
  panelLayout->setSpacing(2);
  panelLayout->addStretch(1);
  auto *captions = new QHBoxLayout;
  m_caption = new QLabel(panel);
  m_caption->setObjectName(QStringLiteral("ValuesCaption"));
  m_caption->setText(change ? QStringLiteral("经络能量修改值") : QStringLiteral("经络能量新增输入值"));
  m_caption->setStyleSheet(QStringLiteral("color: rgb(128,0,0); font-size: 16px; font-weight: bold;"));
  captions->addWidget(m_caption);
  captions->addSpacing(16);
  auto *english = new QLabel(QStringLiteral("Meridian Energy Values"), panel);
  english->setStyleSheet(QStringLiteral("color: #0030a0; font-style: italic;"));
  captions->addWidget(english);
  captions->addStretch(1);
  panelLayout->addLayout(captions);
  auto *limbs = new QHBoxLayout;
  limbs->setSpacing(0);
  limbs->addSpacing(74);
  // Each limb header is 6 * 74 = 444 pixels wide and sits after a 74-pixel indent, so the hand
  // header spans the first six value columns and the foot header the next six.
  for (const QString &t : {QStringLiteral("手部"), QStringLiteral("足部")}) {
    auto *l = new QLabel(t, panel);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(6 * 74);
    l->setStyleSheet(QStringLiteral("QLabel { background: #dfe6f2; border: 1px solid #aab; font-weight: bold; }"));
    limbs->addWidget(l);
  }
  limbs->addStretch(1);
  panelLayout->addLayout(limbs);
  m_grid = CreateValueGrid(m_ctx.model, 74, panel);
  m_grid->setObjectName(QStringLiteral("ValuesGrid"));
  m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed);
  // Only rows 1..2 and columns 1..12 are made editable; row 0 and column 0 keep whatever flags
  // CreateValueGrid gave them.
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 12; ++c)
      m_grid->item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  m_delegate = new EntryDelegate(m_grid);
  // The zero-delay timer lets the editor finish closing and the grid settle before enterPressed
  // reads the current cell.
  m_delegate->onEnter = [this] { QTimer::singleShot(0, this, &TSomnu::enterPressed); };
  m_grid->setItemDelegate(m_delegate);
  // Lets eventFilter see key presses on the grid itself, which happen when no cell editor is open.
  m_grid->installEventFilter(this);
  // Rows taller than the browser's: the values panel has the room, and the
  // cells are typed into.
  for (int r = 0; r < 3; ++r)
    m_grid->setRowHeight(r, 34);
  // Three rows at 34 pixels give 102 pixels, plus the frame on both sides, so all three rows fit
  // exactly with no scrolling.
  m_grid->setFixedHeight(3 * 34 + 2 * m_grid->frameWidth());
  m_grid->setStyleSheet(m_grid->styleSheet() + QStringLiteral(" QTableWidget { font-size: 16px; }"));
  panelLayout->addWidget(m_grid);
  panelLayout->addStretch(1);
  layout->addWidget(panel, 1);

  auto *noteCaption = new QLabel(QStringLiteral("症状描述与处置"), this);
  noteCaption->setStyleSheet(QStringLiteral("font-weight: bold; padding-left: 6px;"));
  layout->addWidget(noteCaption);
  m_note = new QPlainTextEdit(this);
  m_note->setObjectName(QStringLiteral("NoteBox"));
  m_note->setAccessibleName(QStringLiteral("症状描述与处置"));
  m_note->setFixedSize(978, 328);
  auto *noteRow = new QHBoxLayout;
  noteRow->setContentsMargins(6, 0, 6, 0);
  noteRow->addWidget(m_note);
  layout->addLayout(noteRow);

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("StatusBar1"));
  m_status->setFrameShape(QFrame::StyledPanel);
  m_status->setFrameShadow(QFrame::Sunken);
  m_status->setContentsMargins(4, 2, 4, 2);
  m_status->setText(change ? QStringLiteral("修改原有数据。请输入 0.1 - 200.0 的数值，不在这个范围内将视为无效的输入值。")
                           : QStringLiteral("输入经络能量数据。请输入 0.1 - 200.0 的数值，不在这个范围内将视为无效的输入值。"));
  layout->addWidget(m_status);

  connect(m_save, &QToolButton::clicked, this, &TSomnu::SaveClick);
  connect(m_clear, &QToolButton::clicked, this, &TSomnu::ClearClick);
  connect(m_exit, &QToolButton::clicked, this, &TSomnu::ExitClick);
  connect(m_dateBox, &QCheckBox::toggled, this, [this](bool on) {
    m_datePicker->setEnabled(on);
    m_timePicker->setEnabled(on);
  });
  connect(m_standardAction, &QAction::triggered, this, [this] { SetHighPotential(false); });
  connect(m_highAction, &QAction::triggered, this, [this] { SetHighPotential(true); });
  // The check uses the previous row and column, which is the cell just left, not the one arrived
  // at.
  connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int previousColumn) {
    checkCell(previousRow, previousColumn);
  });
  connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { checkCell(row, column); });
  // The grid is left when the focus moves from it, or from the cell being
  // typed, to another control of this window (not to a message box).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    // A cell editor is a descendant of the grid, so focus inside the editor still counts as being
    // in the grid.
    const auto inGrid = [this](QWidget *w) { return w && (w == m_grid || m_grid->isAncestorOf(w)); };
    if (inGrid(old) && now && !inGrid(now) && isAncestorOf(now))
      QTimer::singleShot(0, this, &TSomnu::gridLeft);
  });
}

// m_high is read from the entry before the grid is filled, and it is applied to the mode button
// only after the grid is loaded.
void TSomnu::FormShow() {
  m_clear->setEnabled(false);
  m_high = m_entry.highPotential;
  m_dateBox->setChecked(m_entry.dateGiven);
  m_datePicker->setDate(m_entry.pickerTime.date());
  m_timePicker->setTime(m_entry.pickerTime.time());
  m_datePicker->setEnabled(m_entry.dateGiven);
  m_timePicker->setEnabled(m_entry.dateGiven);
  m_note->setPlainText(m_entry.note);
  ShowValueGrid(m_grid, m_ctx.model, m_entry.values);
  m_grid->setCurrentCell(1, 1);
  m_grid->setFocus();
  SetHighPotential(m_high);
  // Clear is enabled only when the loaded entry already holds a value; later, checkCell enables it
  // once a cell reads as a value.
  m_clear->setEnabled(m_entry.hasAnyValue());
  if (!m_entry.isValid()) {
    // The measurement went away meanwhile: nothing to change.
    m_status->setText(m_entry.errorText());
    // With Save disabled, SaveClick returns at once, even when it is called directly.
    m_save->setEnabled(false);
  }
}

// For a 990x706 window, rect().center() is (494,352); on an available area whose centre is
// (960,520), the window is moved to (466,168).
void TSomnu::showEvent(QShowEvent *event) {
  // Centred on the screen, not over the window that opened it (hidden meanwhile).
  if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TSomnu::keyPressEvent(QKeyEvent *event) {
  // Esc undoes the cell being typed; it never drops the whole entry: leaving
  // without storing is "放  弃"'s.
  if (event->key() == Qt::Key_Escape) {
    // Accepting and returning here stops QDialog::keyPressEvent, which would otherwise treat Esc
    // as reject.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// A missing item reads as an empty string.
QString TSomnu::cellText(int row, int column) const {
  const QTableWidgetItem *item = m_grid->item(row, column);
  return item ? item->text() : QString();
}

QString TSomnu::statusText() const {
  return m_status->text();
}

QString TSomnu::valuesCaption() const {
  return m_caption->text();
}

void TSomnu::SetHighPotential(bool high) {
  m_high = high;
  m_mode->setIcon(QIcon(ModePicture(high)));
  m_mode->setProperty("highPotential", high);
}

// Cells that are not point positions (PositionOfCell returns 0) and missing items always pass. A
// non-number always returns false, but it is reported only when report is true and no message is
// already showing.
bool TSomnu::checkCell(int row, int column, bool report, bool force) {
  if (PositionOfCell(row, column) == 0)
    return true;
  QTableWidgetItem *item = m_grid->item(row, column);
  if (!item)
    return true;
  const EntryCheck check = CheckEntryText(item->text());
  if (check.result == EntryCheck::NotANumber) {
    // For example, "1,3:abc" is the key for text abc in row 1, column 3; the same key is not
    // reported again unless force is set.
    const QString told = QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(item->text());
    // Once per text: the grid losing the focus to this very message would
    // otherwise ask again, and again for every cell.
    if (report && !m_reporting && (force || told != m_lastReported)) {
      m_lastReported = told;
      // m_reporting blocks a nested report while the message box is open, for example from a cell
      // change that the box itself causes.
      m_reporting = true;
      m_ctx.sound(3);
      m_ctx.ShowMessageBox(5, QStringLiteral("%1 的输入值「%2」不是数值。\n请输入 0.1 - 200.0 的数值。")
                                  .arg(ValueCellName(m_ctx.model, row, column), item->text().trimmed()));
      m_reporting = false;
    }
    return false;
  }
  // A text that passes is replaced by its normalised form. Only a Value result enables Clear; any
  // other passing result, such as an empty cell, leaves the button as it is.
  if (item->text() != check.text)
    item->setText(check.text);
  if (check.result == EntryCheck::Value)
    m_clear->setEnabled(true);
  return true;
}

// All 24 cells are always checked and normalised, because checkCell is the left operand. Once one
// fails, ok is false, so later cells are checked with report set to false.
bool TSomnu::checkAllCells() {
  bool ok = true;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 12; ++c)
      ok = checkCell(r, c, ok) && ok; // tell of the first one only
  return ok;
}

// The cursor moves right along row 1, wraps from (1,12) to (2,1), moves right along row 2, and
// stays at (2,12). It does not move from a cell that fails the check or is empty.
void TSomnu::enterPressed() {
  const int r = m_grid->currentRow(), c = m_grid->currentColumn();
  if (!checkCell(r, c) || cellText(r, c).isEmpty())
    return;
  if (r == 1)
    c == 12 ? m_grid->setCurrentCell(2, 1) : m_grid->setCurrentCell(1, c + 1);
  else if (r == 2 && c < 12)
    m_grid->setCurrentCell(2, c + 1);
}

// Focus that is inside the grid but is not the grid itself belongs to an open cell editor, whose
// text is written into the item.
void TSomnu::commitEditor() {
  QWidget *focus = QApplication::focusWidget();
  if (focus && focus != m_grid && m_grid->isAncestorOf(focus))
    m_delegate->commitAndClose(focus);
}

// This runs after a zero delay, so the focus may already have gone back into the grid; in that
// case nothing is checked.
void TSomnu::gridLeft() {
  QWidget *focus = QApplication::focusWidget();
  if (focus == m_grid || (focus && m_grid->isAncestorOf(focus)))
    return; // into the grid's own cell editor
  checkAllCells();
}

bool TSomnu::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_grid) {
    if (event->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      switch (key->key()) {
      case Qt::Key_Return:
      // Enter on the grid with no editor open behaves the same as Enter inside an editor.
      case Qt::Key_Enter: enterPressed(); return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
        // The text being typed first: checking the cell's former text would
        // put it back into the editor.
        commitEditor();
        checkCell(m_grid->currentRow(), m_grid->currentColumn());
        // break rather than return true, so the grid still moves the current cell after the check.
        break;
      default:
        // Other characters are ignored, so they do not even open the editor.
        if (!key->text().isEmpty() && key->text().front().isPrint() && !IsEntryCharacter(key->text().front()))
          return true;
        break;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Nothing changes unless the confirmation box returns true.
void TSomnu::ClearClick() {
  m_ctx.sound(1);
  if (!m_ctx.ShowMessageBox(1, QStringLiteral("确定要清除窗口表格中的经络能量数据吗?")))
    return;
  m_entry.clear();
  // Forgetting the last reported text means the same bad text in the same cell is reported again
  // after clearing.
  m_lastReported.clear();
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 12; ++c)
      m_grid->item(r, c)->setText(QString());
  m_grid->setCurrentCell(1, 1);
  m_clear->setEnabled(false);
  SetHighPotential(false);
  // If the box is already checked, toggled is not emitted, so the pickers are enabled explicitly
  // below as well.
  m_dateBox->setChecked(true);
  m_datePicker->setEnabled(true);
  m_timePicker->setEnabled(true);
  // The pickers take the entry's pickerTime as it stands after clear().
  m_datePicker->setDate(m_entry.pickerTime.date());
  m_timePicker->setTime(m_entry.pickerTime.time());
}

// The isEnabled check covers direct calls, since the method is public and is not limited to
// clicks.
void TSomnu::SaveClick() {
  if (!m_save->isEnabled())
    return;
  // The text still being typed is committed first, so the loop reads it and not the item's older
  // text.
  commitEditor();
  // Value-initialised, so any slot that no position fills stays zero.
  SlotArray values{};
  // Positions 1..24 are read in order, so the first non-number position is the one selected and
  // reported.
  for (int p = 1; p <= 24; ++p) {
    const GridCell cell = CellOfPosition(p);
    QTableWidgetItem *item = m_grid->item(cell.row, cell.column);
    const EntryCheck check = CheckEntryText(item ? item->text() : QString());
    if (check.result == EntryCheck::NotANumber) {
      // Nothing is stored until every cell reads as a number.
      m_grid->setCurrentCell(cell.row, cell.column);
      // force reports the cell even if the same text was reported earlier, so every failed save
      // gets a message.
      checkCell(cell.row, cell.column, true, true);
      m_grid->setFocus();
      return;
    }
    // Each position's value goes into the slot that the model's PositionSlot table gives for it,
    // not into index p.
    values[size_t(m_ctx.model.PositionSlot[size_t(p)])] = check.value;
  }
  QString error;
  if (!m_entry.store(values, m_dateBox->isChecked(), m_datePicker->date(), m_timePicker->time(), m_high,
                     m_note->toPlainText(), &error)) {
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, error);
    return;
  }
  // m_stored is set only after store succeeds; stored() reads it once exec returns.
  m_stored = true;
  accept();
}

// Leaves without storing, so stored() stays false.
void TSomnu::ExitClick() {
  reject();
}

// The runner returns the new or changed measurement's key once it is stored, or 0 when the window
// was closed without storing.
void UseManualEntry(TSoread &browser) {
  browser.setManualEntryRunner([](Context &c, int mode, qint64 mkey, const QString &custNo, QWidget *parent) {
    TSomnu entry(c, mode, mkey, custNo, parent);
    entry.exec();
    return entry.stored() ? entry.storedKey() : qint64(0);
  });
}
