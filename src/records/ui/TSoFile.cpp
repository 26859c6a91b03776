/*
 * Runs the modal import and export window. The export page has a folder tree and tick boxes over
 * read-only lists of programmes and subjects. The import page has a folder tree, the transfer file
 * found there, group tick boxes, and a choice between append and replace. A click asks its
 * question, locks the window through setRunning and runs a TransferEngine with this dialog as
 * observer for progress and empty groups. It then hands the result to finish, which reports it,
 * unlocks the window and rereads the lists; during a run the window cannot be closed or dismissed.
 */
#include "records/ui/TSoFile.h"

#include "records/Database.h"
#include "records/ProgrammeStore.h"
#include "records/SubjectQueryModel.h"
#include "base/Clock.h"
#include "base/Context.h"
#include "base/DataFolder.h"
#include "base/ui/Icons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Status-bar texts for the export and import pages, swapped whenever the page changes.
const QString kExportStatus = QStringLiteral("本功能会将系统工作目录下的档案数据，导出到您所指定的磁盘或目录中。");
const QString kImportStatus = QStringLiteral("本功能会将您所指定的磁盘或目录中档案数据，汇入到系统工作目录中。");

// The subject list shows three of the query's columns under their captions.
class SubjectColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Renames only the horizontal display headers of the three shown fields, matching by name
  // without regard to case; every other header and role passes through unchanged.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      const QString field = sourceModel()->headerData(section, orientation, role).toString();
      if (field.compare(u"CustNo", Qt::CaseInsensitive) == 0)
        return QStringLiteral("编号");
      if (field.compare(u"Name", Qt::CaseInsensitive) == 0)
        return QStringLiteral("姓名");
      if (field.compare(u"Addr", Qt::CaseInsensitive) == 0)
        return QStringLiteral("地址");
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
};

// Pads the count to six characters inside brackets, so 42 shows as "[    42]"; counts of more than
// six digits make the text wider.
QString CountText(int n) {
  return QString::asprintf("[%6d]", n);
}

// Sets up a tree of folders only, from the root with drives included; the caller keeps the model
// and later turns the current index back into a path.
QTreeView *FolderTree(QFileSystemModel *model, QWidget *parent, const QString &name) {
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QStringLiteral("/"));
  auto *tree = new QTreeView(parent);
  tree->setObjectName(name);
  tree->setModel(model);
  // Columns from 1 on (size, type, date) are hidden, so only folder names show.
  for (int c = 1; c < model->columnCount(); ++c)
    tree->hideColumn(c);
  tree->setHeaderHidden(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  return tree;
}

// Builds the read-only single-row list used for both export previews; the last column takes the
// spare width.
QTableView *ReadOnlyList(QWidget *parent, const QString &name) {
  auto *v = new QTableView(parent);
  v->setObjectName(name);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->verticalHeader()->setDefaultSectionSize(20);
  v->verticalHeader()->hide();
  v->horizontalHeader()->setStretchLastSection(true);
  return v;
}

} // namespace

// The UI must exist before FormShow, which fills the lists, picks the starting folders and sets
// the buttons.
TSoFile::TSoFile(Context &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("SoFile"));
  setWindowTitle(QStringLiteral("档案资料导入/导出作业"));
  setWindowFlag(Qt::Tool);
  setModal(true);
  buildUi();
  FormShow();
}

TSoFile::~TSoFile() = default;

void TSoFile::buildUi() {
  setFixedSize(992, 706);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *barLayout = NewToolBarRow(this);
  // The row helper returns a layout; its parent widget is the bar itself, which holds the buttons
  // and is added to the window.
  QWidget *bar = barLayout->parentWidget();
  auto button = [&](const QString &name, const QString &caption, const QString &hint, ToolGlyph glyph) {
    auto *b = NewToolButton(bar, name, caption, hint, ToolIcon(glyph));
    b->setMinimumWidth(80);
    barLayout->addWidget(b);
    return b;
  };
  m_export = button(QStringLiteral("ToolButton1"), QStringLiteral("资料导出"),
                    QStringLiteral("开始将选取的资料导出至外部档案"), ToolGlyph::Export);
  m_import = button(QStringLiteral("ToolButton2"), QStringLiteral("导入资料"),
                    QStringLiteral("开始将外部档案资料导入至系统中"), ToolGlyph::Import);
  m_exit = button(QStringLiteral("ToolButton3"), QStringLiteral("  离  开  "), QStringLiteral("离开导入/导出作业"),
                  ToolGlyph::Exit);
  barLayout->addStretch(1);
  layout->addWidget(bar);

  auto *head = new QWidget(this);
  auto *headLayout = new QGridLayout(head);
  headLayout->setContentsMargins(12, 6, 12, 6);
  headLayout->addWidget(new QLabel(QStringLiteral("系统工作目录:"), head), 0, 0);
  // Shows the data folder with native separators and lets the user select its text to copy it.
  auto *folder = new QLabel(QDir::toNativeSeparators(m_ctx.dataFolder), head);
  folder->setObjectName(QStringLiteral("DataFolderLabel"));
  folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  headLayout->addWidget(folder, 0, 1);
  headLayout->addWidget(new QLabel(QStringLiteral("完成比例:"), head), 1, 0);
  m_progress = new QProgressBar(head);
  m_progress->setObjectName(QStringLiteral("ProgressBar1"));
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  headLayout->addWidget(m_progress, 1, 1);
  headLayout->setColumnStretch(1, 1);
  layout->addWidget(head);

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(m_pages, 1);

  // Export page.
  auto *exportPage = new QWidget(m_pages);
  exportPage->setObjectName(QStringLiteral("TabSheet1"));
  auto *ex = new QHBoxLayout(exportPage);
  auto *exLeft = new QVBoxLayout;
  exLeft->addWidget(new QLabel(QStringLiteral("导出目的地:"), exportPage));
  exLeft->addWidget(new QLabel(QStringLiteral("导出到下列路径"), exportPage));
  m_exportDirs = new QFileSystemModel(this);
  m_exportTree = FolderTree(m_exportDirs, exportPage, QStringLiteral("DirectoryListBox1"));
  exLeft->addWidget(m_exportTree, 1);
  auto *fileName = new QLabel(QStringLiteral("档案名称:   SoTran.mdb"), exportPage);
  fileName->setObjectName(QStringLiteral("FileNameLabel"));
  exLeft->addWidget(fileName);
  ex->addLayout(exLeft, 2);

  auto *source = new QGroupBox(QStringLiteral("导出的来源数据"), exportPage);
  source->setObjectName(QStringLiteral("GroupBox1"));
  auto *src = new QGridLayout(source);
  m_exportPro = new QCheckBox(QStringLiteral("专家疗程数据"), source);
  m_exportPro->setObjectName(QStringLiteral("CheckBox1"));
  m_exportCust = new QCheckBox(QStringLiteral("病例检测数据"), source);
  m_exportCust->setObjectName(QStringLiteral("CheckBox2"));
  m_proCount = new QLabel(source);
  m_proCount->setObjectName(QStringLiteral("ProgrammeCount"));
  m_custCount = new QLabel(source);
  m_custCount->setObjectName(QStringLiteral("SubjectCount"));
  for (QLabel *l : {m_proCount, m_custCount})
    l->setFont(QFont(QStringLiteral("monospace")));
  m_proList = ReadOnlyList(source, QStringLiteral("DBGrid1"));
  m_custList = ReadOnlyList(source, QStringLiteral("DBGrid2"));
  src->addWidget(m_exportPro, 0, 0);
  src->addWidget(m_proCount, 0, 1, Qt::AlignRight);
  src->addWidget(m_proList, 1, 0, 1, 2);
  src->addWidget(m_exportCust, 2, 0);
  src->addWidget(m_custCount, 2, 1, Qt::AlignRight);
  src->addWidget(m_custList, 3, 0, 1, 2);
  // The subject list gets twice as much of the spare height as the programme list.
  src->setRowStretch(1, 1);
  src->setRowStretch(3, 2);
  ex->addWidget(source, 3);
  m_pages->addTab(exportPage, QStringLiteral("导出"));
  m_pages->setTabToolTip(0, QStringLiteral("资料导出设定"));

  // Import page.
  auto *importPage = new QWidget(m_pages);
  importPage->setObjectName(QStringLiteral("TabSheet2"));
  auto *im = new QHBoxLayout(importPage);
  auto *imLeft = new QVBoxLayout;
  imLeft->addWidget(new QLabel(QStringLiteral("由此处导入:"), importPage));
  imLeft->addWidget(new QLabel(QStringLiteral("由下列路径导入"), importPage));
  m_importDirs = new QFileSystemModel(this);
  m_importTree = FolderTree(m_importDirs, importPage, QStringLiteral("DirectoryListBox2"));
  imLeft->addWidget(m_importTree, 1);
  m_files = new QListWidget(importPage);
  m_files->setObjectName(QStringLiteral("FileListBox1"));
  m_files->setMaximumHeight(80);
  imLeft->addWidget(m_files);
  im->addLayout(imLeft, 2);

  auto *imRight = new QVBoxLayout;
  auto *options = new QGroupBox(QStringLiteral("导入的资料选项"), importPage);
  options->setObjectName(QStringLiteral("GroupBox2"));
  auto *opt = new QVBoxLayout(options);
  m_importPro = new QCheckBox(QStringLiteral("专家疗程资料"), options);
  m_importPro->setObjectName(QStringLiteral("CheckBox3"));
  m_importCust = new QCheckBox(QStringLiteral("病例检测资料"), options);
  m_importCust->setObjectName(QStringLiteral("CheckBox4"));
  opt->addWidget(m_importPro);
  opt->addWidget(m_importCust);
  imRight->addWidget(options);
  auto *mode = new QGroupBox(QStringLiteral("导入方式"), importPage);
  mode->setObjectName(QStringLiteral("RadioGroup1"));
  auto *modeLayout = new QVBoxLayout(mode);
  m_append = new QRadioButton(QStringLiteral("附加至数据库中"), mode);
  m_append->setObjectName(QStringLiteral("AppendButton"));
  m_replace = new QRadioButton(QStringLiteral("取代原有数据库资料"), mode);
  m_replace->setObjectName(QStringLiteral("ReplaceButton"));
  // Append is preselected; replace is used only when its button is checked at the moment of the
  // click.
  m_append->setChecked(true);
  modeLayout->addWidget(m_append);
  modeLayout->addWidget(m_replace);
  imRight->addWidget(mode);
  imRight->addStretch(1);
  im->addLayout(imRight, 3);
  m_pages->addTab(importPage, QStringLiteral("导入"));
  m_pages->setTabToolTip(1, QStringLiteral("资料导入作业设定"));

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("StatusBar1"));
  m_status->setFrameShape(QFrame::StyledPanel);
  m_status->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(m_status);

  // Programmes are copied into a plain item model on each fill, while subjects come from a query
  // model behind the renaming proxy.
  m_programmes = new QStandardItemModel(this);
  m_programmes->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("疗程名称")});
  m_proList->setModel(m_programmes);
  m_subjects = new SubjectQueryModel(this);
  auto *columns = new SubjectColumns(this);
  columns->setSourceModel(m_subjects);
  m_custList->setModel(columns);

  connect(m_export, &QToolButton::clicked, this, &TSoFile::ExportClick);
  connect(m_import, &QToolButton::clicked, this, &TSoFile::ImportClick);
  connect(m_exit, &QToolButton::clicked, this, &TSoFile::accept);
  connect(m_pages, &QTabWidget::currentChanged, this, &TSoFile::PageChange);
  // Each export tick box shows or hides its list and count, then rechecks the buttons, since
  // export needs at least one group ticked.
  connect(m_exportPro, &QCheckBox::toggled, this, [this](bool on) {
    m_proList->setVisible(on);
    m_proCount->setVisible(on);
    updateButtons();
  });
  connect(m_exportCust, &QCheckBox::toggled, this, [this](bool on) {
    m_custList->setVisible(on);
    m_custCount->setVisible(on);
    updateButtons();
  });
  for (QCheckBox *b : {m_importPro, m_importCust})
    connect(b, &QCheckBox::toggled, this, &TSoFile::updateButtons);
  // Choosing an import folder looks again for a transfer file there; choosing an export folder
  // only rechecks whether export may run.
  connect(m_importTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { refreshFileList(); });
  connect(m_exportTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

// Puts the window into its opening state: lists hidden until their boxes are ticked, lists filled,
// both trees at the home folder, and the export page first.
void TSoFile::FormShow() {
  m_proList->hide();
  m_proCount->hide();
  m_custList->hide();
  m_custCount->hide();
  fillLists();
  // A Linux system has no current drive: both lists start at the user's home folder.
  setExportFolder(QDir::homePath());
  setImportFolder(QDir::homePath());
  m_status->setText(kExportStatus);
  m_pages->setCurrentIndex(0);
  updateButtons();
}

// Rereads both lists from the working database: programmes row by row into the item model,
// subjects through the query's sorted open. Only the number, name and address columns stay
// visible; they are found by field name, since the query may return other columns.
void TSoFile::fillLists() {
  QSqlDatabase db = m_ctx.database().working();
  // Clearing first stops a refill after a page change or a run from duplicating rows.
  m_programmes->removeRows(0, m_programmes->rowCount());
  for (const ProgrammeRecord &p : ReadProgrammes(db))
    m_programmes->appendRow({new QStandardItem(p.ProNo), new QStandardItem(p.ProName)});
  m_subjects->openSorted(db, 1);
  for (int c = 0; c < m_subjects->columnCount(); ++c) {
    const QString f = m_subjects->fieldName(c);
    const bool shown = f.compare(u"CustNo", Qt::CaseInsensitive) == 0 ||
                       f.compare(u"Name", Qt::CaseInsensitive) == 0 || f.compare(u"Addr", Qt::CaseInsensitive) == 0;
    m_custList->setColumnHidden(c, !shown);
  }
  m_proCount->setText(CountText(m_programmes->rowCount()));
  m_custCount->setText(CountText(m_subjects->rowCount()));
}

QString TSoFile::statusText() const {
  return m_status->text();
}

QString TSoFile::exportFolder() const {
  return m_exportDirs->filePath(m_exportTree->currentIndex());
}

QString TSoFile::importFolder() const {
  return m_importDirs->filePath(m_importTree->currentIndex());
}

// Selects, reveals and expands the folder's node, then rechecks export; cleanPath drops doubled or
// trailing separators so the model finds the node.
void TSoFile::setExportFolder(const QString &path) {
  const QModelIndex i = m_exportDirs->index(QDir::cleanPath(path));
  m_exportTree->setCurrentIndex(i);
  m_exportTree->scrollTo(i);
  m_exportTree->expand(i);
  updateButtons();
}

// Works as for export, but the import side then looks for the transfer file in the new folder.
void TSoFile::setImportFolder(const QString &path) {
  const QModelIndex i = m_importDirs->index(QDir::cleanPath(path));
  m_importTree->setCurrentIndex(i);
  m_importTree->scrollTo(i);
  m_importTree->expand(i);
  refreshFileList();
}

// Lists the import folder's transfer file, if it has one, under its name as spelled on disk, since
// the match ignores case; at most one entry appears. Import stays disabled while this list is
// empty.
void TSoFile::refreshFileList() {
  m_files->clear();
  const QString folder = importFolder();
  if (!folder.isEmpty() && FileExistsNoCase(folder, QLatin1String(DbFile::Transfer)))
    m_files->addItem(QFileInfo(FindFileNoCase(folder, QLatin1String(DbFile::Transfer))).fileName());
  updateButtons();
}

// Switching pages swaps the status text and rereads both lists and the file list, so each page
// shows the data as it stands after any earlier run.
void TSoFile::PageChange() {
  m_status->setText(m_pages->currentIndex() == 0 ? kExportStatus : kImportStatus);
  fillLists();
  refreshFileList();
}

// Both buttons need no run in progress and at least one group ticked. Export also needs a
// non-empty folder path, and import needs a transfer file in the chosen folder.
void TSoFile::updateButtons() {
  m_export->setEnabled(!m_running && (m_exportPro->isChecked() || m_exportCust->isChecked()) &&
                       !exportFolder().isEmpty());
  m_import->setEnabled(!m_running && (m_importPro->isChecked() || m_importCust->isChecked()) &&
                       m_files->count() > 0);
}

// Called before and after each run: in between, the exit button and both pages are disabled. The
// bar restarts at zero each time.
void TSoFile::setRunning(bool on) {
  m_running = on;
  m_exit->setEnabled(!on);
  m_pages->setEnabled(!on);
  m_progress->setValue(0);
  updateButtons();
}

// Observer callback from the engine. Counts become a percent capped at 100, or 0 when the total is
// 0; 250 of 1000 rows gives 25. The bar is set only when the percent changes.
void TSoFile::progress(qint64 done, qint64 total) {
  const int percent = total > 0 ? int(qMin<qint64>(done * 100 / total, 100)) : 0;
  if (percent != m_progress->value())
    m_progress->setValue(percent);
  // The window stays responsive without paying for an event pass per row.
  if (m_ctx.clock().elapsedSince(m_lastEvents) >= 50) {
    m_ctx.clock().processPending();
    m_lastEvents = m_ctx.clock().tick();
  }
}

// The message box appears while the run is still going; the engine continues after it is closed.
void TSoFile::emptyGroup(TransferGroup group) {
  m_ctx.sound(1);
  m_ctx.ShowMessageBox(5, TransferEngine::EmptyGroupText(group));
}

// Reports a run's result with the engine's own message: on success the bar is filled and one kind
// of box shown, on failure a sound plays and another kind is shown. The window is then unlocked
// and the lists and file list reread, because the working database or the folder contents may have
// changed.
void TSoFile::finish(const TransferResult &result) {
  if (result.ok) {
    m_progress->setValue(m_progress->maximum());
    m_ctx.ShowMessageBox(6, result.message);
  } else {
    m_ctx.sound(2);
    m_ctx.ShowMessageBox(5, result.message);
  }
  setRunning(false);
  fillLists();
  refreshFileList();
}

// Returns early during a run or while the button is off, and also stops unless the user confirms
// the question.
void TSoFile::ExportClick() {
  if (m_running || !m_export->isEnabled())
    return;
  m_ctx.sound(1);
  if (!m_ctx.ShowMessageBox(3, TransferEngine::ExportQuestion()))
    return;
  TransferOptions options;
  options.programmes = m_exportPro->isChecked();
  options.subjects = m_exportCust->isChecked();
  setRunning(true);
  m_lastEvents = m_ctx.clock().tick();
  // The engine is built for this run only, on the working connection and data folder, with this
  // window as its observer.
  TransferEngine engine(m_ctx.database().working(), m_ctx.dataFolder, this);
  finish(engine.Export(exportFolder(), options));
}

void TSoFile::ImportClick() {
  if (m_running || !m_import->isEnabled())
    return;
  // The mode is read before the question, since the question's text differs for replace.
  const bool replace = m_replace->isChecked();
  m_ctx.sound(2);
  if (!m_ctx.ShowMessageBox(3, TransferEngine::ImportQuestion(replace)))
    return;
  TransferOptions options;
  options.programmes = m_importPro->isChecked();
  options.subjects = m_importCust->isChecked();
  options.replace = replace;
  setRunning(true);
  m_lastEvents = m_ctx.clock().tick();
  // The lists read the working tables; they are reopened afterwards.
  m_subjects->close();
  TransferEngine engine(m_ctx.database().working(), m_ctx.dataFolder, this);
  finish(engine.Import(importFolder(), options));
}

// Closing is refused while a run is going; otherwise the subject query is closed before the dialog
// closes.
void TSoFile::closeEvent(QCloseEvent *event) {
  if (m_running) {
    event->ignore();
    return;
  }
  m_subjects->close();
  QDialog::closeEvent(event);
}

// Escape and other rejects are ignored during a run, just as closing is.
void TSoFile::reject() {
  if (!m_running)
    QDialog::reject();
}
