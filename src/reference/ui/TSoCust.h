#pragma once
// TSoCust: the user settings. The four texts that identify the practice and
// the six custom function buttons of the main window (shown or not, hint,
// program, parameter), saved to the settings file.
#include "reference/UserSettings.h"

#include <QDialog>
#include <array>
#include <functional>

class Context;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

class TSoCust : public QDialog {
  Q_OBJECT
public:
  explicit TSoCust(Context &ctx, QWidget *parent = nullptr);
  ~TSoCust() override;

  // The fields as they stand, saved or not.
  UserSettingsFields fields() const;

  void SaveClick();
  void ExitClick();
  void TestClick(int k);
  void ProgramBrowseClick(int k);
  void ParameterBrowseClick(int k);

  // How a browse button asks for a file; tests replace it. Returns the chosen
  // file, or empty when the user cancelled.
  using FileChooser =
      std::function<QString(QWidget *parent, const QString &caption, const QString &startDir, const QString &filter)>;
  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

  QTabWidget *pages() const { return m_pages; }
  QLineEdit *userEdit(int i) const { return m_user.at(i); }
  QCheckBox *visibleBox(int k) const { return m_visible.at(k); }
  QLineEdit *hintEdit(int k) const { return m_hint.at(k); }
  QLineEdit *programEdit(int k) const { return m_program.at(k); }
  QLineEdit *parameterEdit(int k) const { return m_parameter.at(k); }
  QToolButton *programBrowse(int k) const { return m_programBrowse.at(k); }
  QToolButton *parameterBrowse(int k) const { return m_parameterBrowse.at(k); }
  QToolButton *testButton(int k) const { return m_test.at(k); }
  QToolButton *saveButton() const { return m_save; }
  QToolButton *exitButton() const { return m_exit; }

signals:
  // The main window's status bar text after a save (user name 1).
  void statusTextChanged(const QString &text);

private:
  void buildUi();
  void FormShow();

  Context &m_ctx;
  QTabWidget *m_pages = nullptr;
  std::array<QLineEdit *, 5> m_user{};
  std::array<QCheckBox *, 7> m_visible{};
  std::array<QLineEdit *, 7> m_hint{}, m_program{}, m_parameter{};
  std::array<QToolButton *, 7> m_programBrowse{}, m_parameterBrowse{}, m_test{};
  QToolButton *m_save = nullptr, *m_exit = nullptr;
  FileChooser m_chooseFile;
};
