#pragma once
// TSoadv: the meridian explanation, a read-only reference. The user picks one
// of the twelve meridians and reads its attributes, its illustration and its
// stored texts (reference/MeridianExplanation.h reads them).
#include <QDialog>
#include <array>

class Context;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

class TSoadv : public QDialog {
  Q_OBJECT
public:
  explicit TSoadv(Context &ctx, QWidget *parent = nullptr);
  ~TSoadv() override;

  // Shows meridian 1..12 (list entry i is meridian i + 1).
  void ListBox1Click(int index);

  QListWidget *listBox() const { return m_list; }
  QTabWidget *pages() const { return m_pages; }
  QString attributeText(int i) const; // 1..8
  // The seven text boxes: "DataUpper", "DataMiddle", "DataLower",
  // "RyodorakuUpper", "RyodorakuLower", "CareUpper", "CareLower".
  QPlainTextEdit *textBox(const QString &name) const;
  QLabel *pictureLabel() const { return m_picture; }
  QString statusText() const;
  QPushButton *exitButton() const { return m_exit; }

private:
  void buildUi();
  void FormShow();
  void showMeridian(int meridian);

  Context &m_ctx;
  QListWidget *m_list = nullptr;
  QTabWidget *m_pages = nullptr;
  std::array<QLabel *, 9> m_attributes{};
  QLabel *m_picture = nullptr, *m_legend = nullptr, *m_status = nullptr;
  QScrollArea *m_pictureScroll = nullptr;
  QPlainTextEdit *m_dataUpper = nullptr, *m_dataMiddle = nullptr, *m_dataLower = nullptr;
  QPlainTextEdit *m_ryoUpper = nullptr, *m_ryoLower = nullptr, *m_careUpper = nullptr, *m_careLower = nullptr;
  QPushButton *m_exit = nullptr;
  bool m_errorShown = false;
};
