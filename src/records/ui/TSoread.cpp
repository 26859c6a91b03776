/*
 * Browses subjects and their measurements. SubjectListWidget's list sits on top, and below it the
 * current subject's measurements, with an optional value grid and a note panel. Keyboard focus
 * decides which list is active: the event filter calls setActive, which restyles both headers and
 * recomputes which toolbar buttons are enabled. Changing the subject reopens the measurement list.
 * The editors run through the function objects m_runEditor, m_runManualEntry and m_runProgress,
 * and after each one the lists are reopened and reselected by subject number or measurement key.
 * Loading copies the chosen measurement into the context with LoadStoredMeasurement and closes the
 * window as accepted.
 */
#include "records/ui/TSoread.h"

#include "base/Context.h"
#include "base/ui/HiddenWhile.h"
#include "base/ui/Icons.h"
#include "records/Database.h"
#include "records/ListColumnModel.h"
#include "records/LoadStored.h"
#include "records/MeasurementQueryModel.h"
#include "records/RecordStore.h"
#include "records/SubjectList.h"
#include "records/ui/MeasurementListView.h"
#include "records/ui/SubjectListWidget.h"
#include "records/ui/TSoREdit.h"
#include "records/ui/ValueGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Header style for whichever list has focus.
const QString kActiveHeader = QStringLiteral(
    "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(255,159,53), "
    "stop:1 rgb(255,216,172)); border: 1px solid #c8a070; padding: 2px; }");
// Header style for the other list.
const QString kInactiveHeader = QStringLiteral(
    "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(213,222,242), "
    "stop:1 rgb(204,215,238)); border: 1px solid #a8b4cc; padding: 2px; }");

struct ButtonDef {
  const char *caption, *hint;
  ToolGlyph glyph;
};
// Button id k takes entry k-1, so this table must follow the button ids in order from LoadButton
// to ExitButton.
const ButtonDef kButtons[] = {
    {"载入资料", "载入能量数据资料", ToolGlyph::Load},
    {"客户新增", "新增受测者资料", ToolGlyph::Add},
    {"客户修改", "修改受测者资料", ToolGlyph::Edit},
    {"客户删除", "删除受测者资料", ToolGlyph::Delete},
    {"资料新增", "新增能量资料", ToolGlyph::Keyboard},
    {"修改资料", "修改能量资料", ToolGlyph::Edit},
    {"删除资料", "删除能量数据资料", ToolGlyph::Delete},
    {"能量资料", "显示/不显示详细能量资料", ToolGlyph::Analyse},
    {"MEMO", "显示/不显示备注栏位", ToolGlyph::Book},
    {"离  开", "离开经络能量处理", ToolGlyph::Exit},
};

} // namespace

TSoread::TSoread(Context &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("Soread"));
  setWindowTitle(QStringLiteral("经络能量资料处理"));
  setModal(true);
  // The default editor runs TSoREdit modally. Mode 1 counts as saved when the editor is accepted,
  // the add modes when SubjectAdded() is set. It returns the stored number, or an empty string
  // when nothing was saved, and callers then keep their previous selection.
  m_runEditor = [](Context &c, int mode, const QString &rowCustNo, QWidget *p) {
    TSoREdit editor(c, mode, rowCustNo, p);
    editor.exec();
    const bool saved = mode == 1 ? editor.result() == QDialog::Accepted : editor.SubjectAdded();
    return saved ? editor.storedCustNo() : QString();
  };
  buildUi();
  FormShow();
}

TSoread::~TSoread() = default;

void TSoread::buildUi() {
  resize(992, 720);
  setMinimumWidth(992);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  auto *barLayout = NewToolBarRow(this);
  QWidget *bar = barLayout->parentWidget();
  barLayout->setSpacing(2);
  // Buttons are named "ToolButton<k>" and stored in m_buttons under their id. A 10-pixel gap
  // follows the subject-delete, measurement-delete and memo buttons.
  for (int k = LoadButton; k <= ExitButton; ++k) {
    const ButtonDef &d = kButtons[k - 1];
    auto *b = NewToolButton(bar, QStringLiteral("ToolButton%1").arg(k), QString::fromUtf8(d.caption),
                            QString::fromUtf8(d.hint), ToolIcon(d.glyph));
    b->setMinimumWidth(84);
    b->setFocusPolicy(Qt::NoFocus); // the active list keeps the focus
    barLayout->addWidget(b);
    m_buttons[size_t(k)] = b;
    if (k == DeleteSubjectButton || k == DeleteMeasurementButton || k == MemoButton)
      barLayout->addSpacing(10);
  }
  barLayout->addStretch(1);
  layout->addWidget(bar);

  m_subjects = new SubjectListWidget(m_ctx, this);
  m_subjects->setSearchHint(QStringLiteral("资料搜寻"));
  layout->addWidget(m_subjects->searchBar());

  m_measures = new MeasurementListView(this);
  // "历次趋势" beside the measurement list, for the subject chosen above it.
  auto *measuresBox = new QWidget(this);
  auto *measuresLayout = new QHBoxLayout(measuresBox);
  measuresLayout->setContentsMargins(0, 0, 0, 0);
  measuresLayout->setSpacing(2);
  measuresLayout->addWidget(m_measures, 1);
  m_progressButton = new QToolButton(measuresBox);
  m_progressButton->setObjectName(QStringLiteral("ProgressButton"));
  m_progressButton->setText(QStringLiteral("历次趋势"));
  m_progressButton->setToolTip(QStringLiteral("这位受测者历次测量的趋势"));
  m_progressButton->setIcon(ToolIcon(ToolGlyph::ChartSlope));
  m_progressButton->setIconSize(QSize(32, 32));
  m_progressButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_progressButton->setMinimumWidth(84);
  m_progressButton->setFocusPolicy(Qt::NoFocus);
  // Stays hidden until setProgressRunner supplies a runner.
  m_progressButton->hide();
  auto *side = new QVBoxLayout;
  side->addWidget(m_progressButton);
  side->addStretch(1);
  measuresLayout->addLayout(side);
  // The value grid starts with 75-pixel columns and hidden, so refreshDetail does nothing until
  // DetailClick shows it.
  m_detail = CreateValueGrid(m_ctx.model, 75, this);
  m_detail->setObjectName(QStringLiteral("DetailGrid"));
  m_detail->setSelectionMode(QAbstractItemView::NoSelection);
  m_detail->setFocusPolicy(Qt::NoFocus);
  m_detail->hide();

  auto *lists = new QWidget(this);
  auto *listsLayout = new QVBoxLayout(lists);
  listsLayout->setContentsMargins(0, 0, 0, 0);
  listsLayout->setSpacing(2);
  auto *listSplitter = new QSplitter(Qt::Vertical, lists);
  listSplitter->setObjectName(QStringLiteral("ListSplitter"));
  listSplitter->addWidget(m_subjects);
  listSplitter->addWidget(measuresBox);
  listSplitter->setStretchFactor(0, 3);
  listSplitter->setStretchFactor(1, 2);
  listsLayout->addWidget(listSplitter, 1);
  listsLayout->addWidget(m_detail, 0, Qt::AlignHCenter);

  m_notes = new QWidget(this);
  m_notes->setObjectName(QStringLiteral("NotePanel"));
  auto *notesLayout = new QVBoxLayout(m_notes);
  notesLayout->setContentsMargins(2, 0, 2, 0);
  notesLayout->setSpacing(2);
  notesLayout->addWidget(new QLabel(QStringLiteral("备注栏"), m_notes));
  m_subjectMemo = new QPlainTextEdit(m_notes);
  m_subjectMemo->setObjectName(QStringLiteral("SubjectMemo"));
  m_subjectMemo->setReadOnly(true);
  // The subject memo keeps a fixed 320-pixel height; the measurement memo takes the rest of the
  // panel.
  m_subjectMemo->setFixedHeight(320);
  notesLayout->addWidget(m_subjectMemo);
  notesLayout->addWidget(new QLabel(QStringLiteral("症状描述与处置"), m_notes));
  m_measureMemo = new QPlainTextEdit(m_notes);
  m_measureMemo->setObjectName(QStringLiteral("MeasurementMemo"));
  m_measureMemo->setReadOnly(true);
  notesLayout->addWidget(m_measureMemo, 1);
  m_notes->hide();

  m_splitter = new QSplitter(Qt::Horizontal, this);
  m_splitter->setObjectName(QStringLiteral("NoteSplitter"));
  m_splitter->addWidget(lists);
  m_splitter->addWidget(m_notes);
  m_splitter->setStretchFactor(0, 3);
  m_splitter->setStretchFactor(1, 1);
  layout->addWidget(m_splitter, 1);

  connect(m_buttons[LoadButton], &QToolButton::clicked, this, &TSoread::LoadClick);
  connect(m_buttons[AddSubjectButton], &QToolButton::clicked, this, &TSoread::AddSubjectClick);
  connect(m_buttons[ChangeSubjectButton], &QToolButton::clicked, this, &TSoread::ChangeSubjectClick);
  connect(m_buttons[DeleteSubjectButton], &QToolButton::clicked, this, &TSoread::DeleteSubjectClick);
  connect(m_buttons[AddMeasurementButton], &QToolButton::clicked, this, &TSoread::AddMeasurementClick);
  connect(m_buttons[ChangeMeasurementButton], &QToolButton::clicked, this, &TSoread::ChangeMeasurementClick);
  connect(m_buttons[DeleteMeasurementButton], &QToolButton::clicked, this, &TSoread::DeleteMeasurementClick);
  connect(m_buttons[DetailButton], &QToolButton::clicked, this, &TSoread::DetailClick);
  connect(m_buttons[MemoButton], &QToolButton::clicked, this, &TSoread::MemoClick);
  connect(m_buttons[ExitButton], &QToolButton::clicked, this, &TSoread::ExitClick);
  connect(m_progressButton, &QToolButton::clicked, this, &TSoread::ProgressClick);

  connect(&m_subjects->list(), &SubjectList::currentChanged, this, &TSoread::subjectChanged);
  // After the widget's own handler, which shows the subject count alone.
  connect(&m_subjects->list(), &SubjectList::reopened, this, &TSoread::showCounts);
  // Activating a row opens the editor in mode 1 even while the measurement list is active, unlike
  // the toolbar button.
  connect(m_subjects, &SubjectListWidget::rowActivated, this, [this](int) { changeSubject(); });
  connect(m_measures->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TSoread::measurementChanged);
  connect(m_measures, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
    if (i.isValid())
      LoadMeasurement();
  });
  // Queued, so the error box is shown later from the event loop rather than inside the failing
  // read.
  connect(
      &m_measures->query(), &PagedQueryModel::readFailed, this,
      [this](const QString &why) { ShowListReadError(m_ctx, QStringLiteral("检测资料"), why); },
      Qt::QueuedConnection);
  // Both filters only watch for FocusIn to switch the active list.
  m_subjects->grid()->installEventFilter(this);
  m_measures->installEventFilter(this);
}

void TSoread::FormShow() {
  // The record buttons start disabled while the lists open; EnterSubjectList below turns them back
  // on.
  m_recordButtonsOn = false;
  updateButtons();
  m_subjects->open();
  // The subject of the measurement on screen: its very number, else the
  // first whose number begins with it.
  const QString no = m_ctx.CurrentSubject.CustNo;
  // If "A12" is not present as a whole number, the second call selects the first subject whose
  // number starts with "A12", such as "A123".
  if (!m_subjects->list().locate(no))
    m_subjects->list().locate(no, true);
  openMeasurements();
  m_subjects->grid()->setFocus();
  EnterSubjectList();
  showCounts();
}

// FocusIn on either list makes that list active. The event is never consumed.
bool TSoread::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_subjects->grid())
      EnterSubjectList();
    else if (watched == m_measures)
      EnterMeasurementList();
  }
  return QDialog::eventFilter(watched, event);
}

// Once any list has gained focus, m_recordButtonsOn stays true for the rest of the dialog's life.
void TSoread::setActive(bool subjectList) {
  m_subjectActive = subjectList;
  m_recordButtonsOn = true;
  m_subjects->grid()->horizontalHeader()->setStyleSheet(subjectList ? kActiveHeader : kInactiveHeader);
  m_measures->horizontalHeader()->setStyleSheet(subjectList ? kInactiveHeader : kActiveHeader);
  updateButtons();
}

void TSoread::EnterSubjectList() {
  setActive(true);
}

void TSoread::EnterMeasurementList() {
  setActive(false);
}

// The subject buttons work only while the subject list is active, and the measurement buttons only
// while the measurement list is. For example, with the measurement list active and an empty
// measurement list, only Add Measurement can be enabled. The Detail, Memo and Exit buttons are
// never disabled here.
void TSoread::updateButtons() {
  const bool subjects = m_subjects->list().model().rowCount() > 0;
  const bool measures = m_measures->query().rowCount() > 0;
  const bool s = m_recordButtonsOn && m_subjectActive, m = m_recordButtonsOn && !m_subjectActive;
  m_buttons[LoadButton]->setEnabled(m && measures);
  m_buttons[AddSubjectButton]->setEnabled(s);
  m_buttons[ChangeSubjectButton]->setEnabled(s && subjects);
  m_buttons[DeleteSubjectButton]->setEnabled(s && subjects);
  m_buttons[AddMeasurementButton]->setEnabled(m && subjects);
  m_buttons[ChangeMeasurementButton]->setEnabled(m && measures);
  m_buttons[DeleteMeasurementButton]->setEnabled(m && measures);
  // Depends only on whether measurements exist, not on which list is active.
  m_progressButton->setEnabled(measures); // measurements are listed for a chosen subject only
}

void TSoread::setProgressRunner(ProgressRunner runner) {
  m_runProgress = std::move(runner);
  // An empty runner hides the button again.
  m_progressButton->setVisible(bool(m_runProgress));
}

void TSoread::ProgressClick() {
  const std::optional<SubjectRecord> r = m_subjects->list().currentRecord();
  if (!m_runProgress || !r || m_measures->query().rowCount() == 0)
    return;
  // Passes the selected measurement's key, or 0 when no row is selected.
  m_runProgress(m_ctx, r->CustNo, m_measures->currentRowIndex() >= 0 ? m_measures->currentKey() : 0, this);
}

void TSoread::subjectChanged(int) {
  openMeasurements();
  showCounts();
  const std::optional<SubjectRecord> r = m_subjects->list().currentRecord();
  m_subjectMemo->setPlainText(r ? r->Memo : QString());
}

// Opens the current subject's measurements, passing its birth value along, or closes the list when
// there is no current subject. A positive select reselects the row with that key if it still
// exists. The memo, grid and buttons are then refreshed for the new state.
void TSoread::openMeasurements(qint64 select) {
  const std::optional<SubjectRecord> r = m_subjects->list().currentRecord();
  if (r)
    m_measures->openForSubject(m_ctx.database().working(), r->CustNo, r->DBirth);
  else
    m_measures->query().close();
  if (select > 0) {
    const int row = m_measures->query().findKey(select);
    if (row >= 0)
      m_measures->setCurrentIndex(m_measures->model()->index(row, 0));
  }
  measurementChanged();
  updateButtons();
}

void TSoread::measurementChanged() {
  const int row = m_measures->currentRowIndex();
  m_measureMemo->setPlainText(row < 0 ? QString()
                                      : m_measures->query().value(row, QStringLiteral("MEMO1")).toString());
  refreshDetail();
}

void TSoread::refreshDetail() {
  // Skipped while the grid is hidden; DetailClick refreshes it when shown.
  if (m_detail->isHidden())
    return;
  // Zero-initialised, so the grid shows zeros when no measurement is selected.
  SlotArray values{};
  const int row = m_measures->currentRowIndex();
  if (row >= 0) {
    const MeasurementRecord m = MeasurementRecord::fromSql(m_measures->query().record(row));
    values = m.SO;
  }
  ShowValueGrid(m_detail, m_ctx.model, values);
}

QString TSoread::countText() const {
  return SubjectList::CombinedCountText(m_subjects->list().model().rowCount(), m_measures->query().rowCount());
}

void TSoread::showCounts() {
  m_subjects->setCountText(countText());
}

void TSoread::reportError(const QString &text) {
  m_ctx.sound(3);
  m_ctx.ShowMessageBox(5, text);
}

// --- loading ------------------------------------------------------------------------

void TSoread::LoadClick() {
  // The toolbar button loads without asking, and clearing the flag also stops later double-click
  // loads from asking. Only a double-click while the flag is still set brings up the confirmation.
  m_ctx.LoadNeedsConfirmation = false;
  LoadMeasurement();
}

void TSoread::LoadMeasurement() {
  const int row = m_measures->currentRowIndex();
  if (m_measures->query().rowCount() == 0 || row < 0)
    return;
  if (m_ctx.LoadNeedsConfirmation) {
    m_ctx.sound(1);
    if (!m_ctx.ShowMessageBox(1, QStringLiteral("确定要要加载这一笔记录吗？")))
      return;
    m_ctx.LoadNeedsConfirmation = false;
  }
  const std::optional<SubjectRecord> subject = m_subjects->list().currentRecord();
  QString error;
  const std::optional<MeasurementRecord> measurement =
      FindMeasurement(m_ctx.database().working(), m_measures->currentKey(), &error);
  if (!subject || !measurement) {
    reportError(error.isEmpty() ? QStringLiteral("这笔经络能量数据已不存在，无法载入。") : error);
    openMeasurements();
    return;
  }
  LoadStoredMeasurement(m_ctx, *subject, *measurement);
  accept();
}

// --- subjects -----------------------------------------------------------------------

void TSoread::AddSubjectClick() {
  // Remembers the current number so the list can return to it when the editor adds nothing.
  const QString before = m_subjects->list().currentCustNo();
  const QString added = m_runEditor ? m_runEditor(m_ctx, 2, QString(), this) : QString();
  m_subjects->list().reopen(added.isEmpty() ? before : added);
  refreshDetail();
  m_subjects->grid()->setFocus();
  EnterSubjectList();
}

void TSoread::ChangeSubjectClick() {
  // Only while the subject list is active; row activation bypasses this check.
  if (m_subjectActive)
    changeSubject();
}

void TSoread::changeSubject() {
  const QString before = m_subjects->list().currentCustNo();
  if (before.isEmpty())
    return;
  // The number may change while editing, so the list reopens at the stored number when there is
  // one.
  const QString stored = m_runEditor ? m_runEditor(m_ctx, 1, before, this) : QString();
  m_subjects->grid()->setFocus();
  m_subjects->list().reopen(stored.isEmpty() ? before : stored);
  EnterSubjectList();
}

void TSoread::DeleteSubjectClick() {
  // The sound plays before the checks, even when nothing is deleted.
  m_ctx.sound(1);
  const SubjectList &list = m_subjects->list();
  const int row = list.currentRow();
  if (!m_subjectActive || list.model().rowCount() == 0 || row < 0)
    return;
  if (!m_ctx.ShowMessageBox(2, QStringLiteral("确定要删除本受测者的所有数据吗? (包括所有检测数据)")))
    return;
  const QString no = list.currentCustNo();
  // The row that follows, or the one before when the last one goes.
  const int nextRow = row + 1 < list.model().rowCount() ? row + 1 : row - 1;
  const QString next =
      nextRow >= 0 ? list.model().value(nextRow, QStringLiteral("CustNo")).toString() : QString();
  QString error;
  if (!DeleteSubject(m_ctx.database().working(), no, &error)) {
    reportError(QStringLiteral("受测者 %1 未能删除，资料没有任何改动。\n%2").arg(no.trimmed(), error));
    // After a failed delete the list reopens at the same subject.
    m_subjects->list().reopen(no);
  } else {
    m_subjects->list().reopen(next);
  }
  showCounts();
  EnterSubjectList();
}

// --- measurements -------------------------------------------------------------------

void TSoread::presoaFollows(const QString &custNo) {
  QString error;
  if (!custNo.isEmpty() && !SetPresoaToLatest(m_ctx.database().working(), custNo, &error))
    reportError(error);
}

// Mode 1 changes the selected measurement and needs a positive key; mode 2 adds one. The browser
// is hidden while entry runs. Afterwards PRESOA is recomputed whether or not anything was stored.
void TSoread::runManualEntry(int mode) {
  const QString no = m_subjects->list().currentCustNo();
  if (no.isEmpty() || !m_runManualEntry)
    return;
  const qint64 key = mode == 1 ? m_measures->currentKey() : 0;
  if (mode == 1 && key <= 0)
    return;
  qint64 stored = 0;
  RunWhileHidden(this, [&] { stored = m_runManualEntry(m_ctx, mode, key, no, this); });
  presoaFollows(no);
  // The same subject, its PRESOA shown anew, and the measurement just
  // stored (or the one that was selected) selected.
  m_subjects->list().reopen(no);
  openMeasurements(stored > 0 ? stored : key);
  showCounts();
  m_measures->setFocus();
  EnterMeasurementList();
}

void TSoread::AddMeasurementClick() {
  // Only while the measurement list is active and at least one subject exists.
  if (m_subjectActive || m_subjects->list().model().rowCount() == 0)
    return;
  runManualEntry(2);
}

void TSoread::ChangeMeasurementClick() {
  if (m_subjectActive || m_measures->query().rowCount() == 0)
    return;
  runManualEntry(1);
}

void TSoread::DeleteMeasurementClick() {
  m_ctx.sound(1);
  const QString no = m_subjects->list().currentCustNo();
  // A successful delete sets keep to 0 so nothing is reselected. After a cancel or a failed delete
  // the old row is selected again.
  qint64 keep = m_measures->currentKey(); // selected again unless it went
  if (!m_subjectActive && m_measures->query().rowCount() > 0 && m_measures->currentRowIndex() >= 0 &&
      m_ctx.ShowMessageBox(2, QStringLiteral("确定要删除这笔经络能量数据吗?"))) {
    QString error;
    if (DeleteMeasurement(m_ctx.database().working(), keep, &error))
      keep = 0;
    else
      reportError(error);
  }
  // Whatever the answer, PRESOA is the subject's latest measurement.
  presoaFollows(no);
  m_subjects->list().reopen(no);
  if (keep > 0)
    openMeasurements(keep);
  showCounts();
  m_measures->setFocus();
  EnterMeasurementList();
}

// --- views --------------------------------------------------------------------------

void TSoread::DetailClick() {
  // Toggles the grid; refreshDetail fills it only when it has just become visible.
  m_detail->setVisible(m_detail->isHidden());
  refreshDetail();
}

void TSoread::MemoClick() {
  const bool show = m_notes->isHidden();
  m_notes->setVisible(show);
  // The grid's columns narrow to 57 pixels while the note panel is shown and return to 75 when it
  // is hidden.
  SetValueGridColumnWidth(m_detail, show ? 57 : 75);
}

void TSoread::ExitClick() {
  reject();
}

// Accept, reject and the exit button all end here, so both lists are always closed before the
// dialog finishes.
void TSoread::done(int r) {
  m_subjects->list().close();
  m_measures->query().close();
  QDialog::done(r);
}
