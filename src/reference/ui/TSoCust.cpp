/*
 * Builds and runs the user settings dialog. The constructor installs a default file chooser, lays
 * out two tabs, then fills every field from the context's settings through
 * UserSettingsFromSettings. Saving goes the other way: fields() collects the widgets,
 * ApplyUserSettings writes them into the settings, and the file is written, with the previous
 * settings restored if writing fails. Browse buttons ask m_chooseFile for a path, and test buttons
 * launch the typed program directly.
 */
#include "reference/ui/TSoCust.h"

#include "base/Context.h"
#include "base/Launcher.h"
#include "base/ui/Icons.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Linux programs carry no extension, so every file is offered first.
const char kProgramFilter[] = "All Files (*);;Shell Script (*.sh);;AppImage (*.AppImage)";
const char kParameterFilter[] = "All Files (*)";

// A field shows its own text as its hint.
void hintFollowsText(QLineEdit *edit) {
  edit->setToolTip(edit->text());
  // The tooltip keeps tracking later edits and browse results, so the whole text can be read by
  // hovering over the field.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &t) { edit->setToolTip(t); });
}

// Where a browse dialog opens: the folder of the file named, else fallback.
QString startDirOf(const QString &text, const QString &fallback) {
  const QString t = text.trimmed();
  if (!t.isEmpty()) {
    const QFileInfo fi(t);
    if (fi.isDir())
      return fi.absoluteFilePath();
    // Only a text containing a slash counts as a path: "/opt/tools/run.sh" with an existing
    // /opt/tools opens there, while a bare "run.sh" falls back even though it would resolve
    // against the working folder.
    if (fi.absoluteDir().exists() && t.contains(u'/'))
      return fi.absolutePath();
  }
  return fallback;
}
} // namespace

TSoCust::TSoCust(Context &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("SoCust"));
  setWindowTitle(QStringLiteral("用户基本资料设定"));
  setModal(true);
  // The default chooser is set before buildUi so the browse buttons have one from the start;
  // setFileChooser may replace it later.
  m_chooseFile = [](QWidget *p, const QString &caption, const QString &dir, const QString &filter) {
    return QFileDialog::getOpenFileName(p, caption, dir, filter);
  };
  buildUi();
  FormShow();
}

TSoCust::~TSoCust() = default;

void TSoCust::buildUi() {
  resize(1000, 440);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 6);
  outer->setSpacing(4);

  auto *barLayout = NewToolBarRow(this);
  QWidget *bar = barLayout->parentWidget();
  auto toolButton = [&](const QString &name, const QString &text, const QString &hint, ToolGlyph glyph) {
    auto *b = NewToolButton(bar, name, text, hint, ToolIcon(glyph));
    b->setMinimumWidth(90);
    barLayout->addWidget(b);
    return b;
  };
  m_save = toolButton(QStringLiteral("ToolButton1"), QStringLiteral("储存资料"), QStringLiteral("储存用户基本资料"),
                      ToolGlyph::Save);
  m_exit = toolButton(QStringLiteral("ToolButton2"), QStringLiteral("  离开  "),
                      QStringLiteral("离开基本资料异动系统"), ToolGlyph::Exit);
  barLayout->addStretch(1);
  outer->addWidget(bar);

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  outer->addWidget(m_pages, 1);

  // Tab "用户资料": the four practice texts.
  auto *userPage = new QWidget(m_pages);
  m_pages->addTab(userPage, QStringLiteral("用户资料"));
  m_pages->setTabToolTip(0, QStringLiteral("用户基本资料设定"));
  auto *userGrid = new QGridLayout(userPage);
  userGrid->setContentsMargins(24, 24, 24, 24);
  userGrid->setVerticalSpacing(16);
  // Row 0 is a blank so the table shares the 1..4 indexing of m_user and UserSettingsFields::user.
  static const char *const kUserRows[5][2] = {
      {nullptr, nullptr},
      {"用户名称1:", "(本资料将显示在萤幕主画面底部)"},
      {"用户名称2:", "(本资料将打印在报表抬头的第一行)"},
      {"用户资料1:", "(本资料将在打印报表时显示在第二行)"},
      {"用户资料2:", "(本资料将在打印报表时显示在第三行)"},
  };
  for (int i = 1; i <= 4; ++i) {
    const QString caption = QString::fromUtf8(kUserRows[i][0]);
    auto *label = new QLabel(caption, userPage);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    userGrid->addWidget(label, i - 1, 0);
    m_user[i] = new QLineEdit(userPage);
    m_user[i]->setObjectName(QStringLiteral("UserEdit%1").arg(i));
    m_user[i]->setAccessibleName(caption);
    m_user[i]->setMinimumWidth(420);
    label->setBuddy(m_user[i]);
    userGrid->addWidget(m_user[i], i - 1, 1);
    auto *note = new QLabel(QString::fromUtf8(kUserRows[i][1]), userPage);
    note->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    userGrid->addWidget(note, i - 1, 2);
  }
  userGrid->setColumnStretch(1, 1);
  // The empty row 4 below the four fields takes the spare height, keeping the rows at the top.
  userGrid->setRowStretch(4, 1);

  // Tab "附挂功能": the six custom functions.
  auto *fnPage = new QWidget(m_pages);
  m_pages->addTab(fnPage, QStringLiteral("附挂功能"));
  m_pages->setTabToolTip(1, QStringLiteral("系统附挂执行程式设定"));
  auto *fnGrid = new QGridLayout(fnPage);
  fnGrid->setContentsMargins(12, 12, 12, 12);
  fnGrid->setHorizontalSpacing(6);
  fnGrid->setVerticalSpacing(8);
  const QString headings[] = {QString(), QStringLiteral("说明"), QStringLiteral("执行功能程序"), QString(),
                              QStringLiteral("叁数与档案"), QString(), QStringLiteral("测试")};
  // Columns 0, 3 and 5 get no heading; the headings of columns 2 and 4 span two columns so each
  // also covers its browse button.
  for (int c = 0; c < 7; ++c) {
    if (headings[c].isEmpty())
      continue;
    auto *h = new QLabel(headings[c], fnPage);
    h->setAlignment(Qt::AlignCenter);
    h->setStyleSheet(QStringLiteral("background: #123c6e; color: white; font-weight: bold; padding: 4px;"));
    fnGrid->addWidget(h, 0, c, 1, c == 2 || c == 4 ? 2 : 1);
  }
  auto smallButton = [fnPage](const QString &name, const QString &text, const QString &hint, ToolGlyph glyph) {
    auto *b = new QToolButton(fnPage);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(ToolIcon(glyph));
    b->setIconSize(QSize(22, 22));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
  };
  for (int k = 1; k <= 6; ++k) {
    m_visible[k] = new QCheckBox(QStringLiteral("程序 %1").arg(k), fnPage);
    m_visible[k]->setObjectName(QStringLiteral("CheckBox%1").arg(k));
    fnGrid->addWidget(m_visible[k], k, 0);
    // Captures k and fnGrid by reference; it is only called within this iteration, placing each
    // edit in row k.
    const auto edit = [&](const QString &name, const QString &accessible, int column, int width) {
      auto *e = new QLineEdit(fnPage);
      e->setObjectName(name);
      e->setAccessibleName(accessible);
      e->setMinimumWidth(width);
      fnGrid->addWidget(e, k, column);
      return e;
    };
    m_hint[k] = edit(QStringLiteral("HintEdit%1").arg(k), QStringLiteral("说明 %1").arg(k), 1, 200);
    m_program[k] = edit(QStringLiteral("ProgramEdit%1").arg(k), QStringLiteral("执行功能程序 %1").arg(k), 2, 230);
    m_programBrowse[k] = smallButton(QStringLiteral("ProgramBrowse%1").arg(k), QStringLiteral("浏览程序 %1").arg(k),
                                     QStringLiteral("设定执行程序或功能"), ToolGlyph::Search);
    fnGrid->addWidget(m_programBrowse[k], k, 3);
    m_parameter[k] =
        edit(QStringLiteral("ParameterEdit%1").arg(k), QStringLiteral("叁数与档案 %1").arg(k), 4, 230);
    m_parameterBrowse[k] =
        smallButton(QStringLiteral("ParameterBrowse%1").arg(k), QStringLiteral("浏览档案 %1").arg(k),
                    k == 1 ? QStringLiteral("设定参数或外部档案") : QStringLiteral("設定參數或外部檔案"),
                    ToolGlyph::Files);
    fnGrid->addWidget(m_parameterBrowse[k], k, 5);
    m_test[k] = smallButton(QStringLiteral("TestButton%1").arg(k), QStringLiteral("测试 %1").arg(k),
                            QStringLiteral("连结功能测试"), ToolGlyph::Function);
    // Replaces the icon smallButton set with a variant chosen by k.
    m_test[k]->setIcon(ToolIcon(ToolGlyph::Function, k));
    fnGrid->addWidget(m_test[k], k, 6, Qt::AlignCenter);

    // Each lambda captures k by value, so a button reports its own function number 1..6.
    connect(m_programBrowse[k], &QToolButton::clicked, this, [this, k] { ProgramBrowseClick(k); });
    connect(m_parameterBrowse[k], &QToolButton::clicked, this, [this, k] { ParameterBrowseClick(k); });
    connect(m_test[k], &QToolButton::clicked, this, [this, k] { TestClick(k); });
  }
  // Stretch 2:3:3 shares spare width among the hint, program and parameter columns; the button
  // columns get none of it.
  fnGrid->setColumnStretch(1, 2);
  fnGrid->setColumnStretch(2, 3);
  fnGrid->setColumnStretch(4, 3);
  fnGrid->setRowStretch(7, 1);

  connect(m_save, &QToolButton::clicked, this, &TSoCust::SaveClick);
  connect(m_exit, &QToolButton::clicked, this, &TSoCust::ExitClick);
}

void TSoCust::FormShow() {
  // Opens on the user tab.
  m_pages->setCurrentIndex(0);
  const UserSettingsFields f = UserSettingsFromSettings(m_ctx.settings);
  for (int i = 1; i <= 4; ++i)
    m_user[i]->setText(f.user[i]);
  for (int k = 1; k <= 6; ++k) {
    m_visible[k]->setChecked(f.functions[k].visible);
    m_hint[k]->setText(f.functions[k].hint);
    m_program[k]->setText(f.functions[k].program);
    m_parameter[k]->setText(f.functions[k].parameter);
    // Tooltips are hooked up after setText so each starts with the loaded text rather than empty.
    for (QLineEdit *e : {m_hint[k], m_program[k], m_parameter[k]})
      hintFollowsText(e);
  }
}

UserSettingsFields TSoCust::fields() const {
  UserSettingsFields f;
  for (int i = 1; i <= 4; ++i)
    f.user[i] = m_user[i]->text();
  for (int k = 1; k <= 6; ++k)
    f.functions[k] = {m_visible[k]->isChecked(), m_hint[k]->text(), m_program[k]->text(), m_parameter[k]->text()};
  return f;
}

void TSoCust::SaveClick() {
  // A full copy of the settings is kept so a failed write can restore every field, not only the
  // ones this window edits.
  const Settings before = m_ctx.settings;
  ApplyUserSettings(fields(), m_ctx.settings);
  if (!m_ctx.WriteSettings()) {
    // The user has been told; nothing typed is lost, and memory keeps
    // matching the file.
    m_ctx.settings = before;
    // applySettingsModes runs again on the restored values after the rollback.
    m_ctx.applySettingsModes();
    return;
  }
  // Only after a successful write is the main window's status text sent and the dialog accepted;
  // ExitClick rejects instead, leaving the settings untouched.
  emit statusTextChanged(m_ctx.settings.UserName1);
  accept();
}

void TSoCust::ExitClick() {
  reject();
}

void TSoCust::TestClick(int k) {
  // Uses the text as currently typed, trimmed as a save would trim it, so a function can be tried
  // before it is saved.
  LaunchCustomFunction(m_ctx.launcher(), m_program[k]->text().trimmed(), m_parameter[k]->text().trimmed());
}

void TSoCust::ProgramBrowseClick(int k) {
  // Starts from the folder of the typed program, else /usr/bin; cancelling returns empty and
  // leaves the field as it was.
  const QString file = m_chooseFile(this, QStringLiteral("设定执行程序或功能"),
                                    startDirOf(m_program[k]->text(), QStringLiteral("/usr/bin")),
                                    QString::fromLatin1(kProgramFilter));
  if (!file.isEmpty())
    m_program[k]->setText(file);
}

void TSoCust::ParameterBrowseClick(int k) {
  // The dialog speaks the window's simplified script, whatever the button's hint.
  const QString file = m_chooseFile(this, QStringLiteral("设定参数或外部档案"),
                                    startDirOf(m_parameter[k]->text(), QDir::homePath()),
                                    QString::fromLatin1(kParameterFilter));
  if (!file.isEmpty())
    m_parameter[k]->setText(file);
}
