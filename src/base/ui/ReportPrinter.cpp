/*
 * Prints reports on a QPrinter created on first use, or saves them as a PDF. The PDF is used when
 * no printer is installed, or when the printer fails and the user agrees, and it follows the
 * printer's page layout. The caller's paint callback draws on whichever device is given and
 * receives a function it calls to abort. choosePdfFile and hasPrinter are assigned in the
 * constructor and are called through members, so other versions can be put in their place.
 */
#include "base/ui/ReportPrinter.h"

#include "base/Context.h"
#include "base/PrintUnits.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

ReportPrinter::ReportPrinter(Context &ctx) : m_ctx(ctx) {
  // The default file chooser is a save dialog limited to *.pdf files, opened at the suggested
  // path.
  choosePdfFile = [](QWidget *parent, const QString &suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("存为 PDF 文件"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
  };
  hasPrinter = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
}

ReportPrinter::~ReportPrinter() = default;

// Made once and then kept, so choices made in setup's dialog carry over to later prints and to the
// PDF page layout.
QPrinter &ReportPrinter::printer() {
  if (!m_printer)
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *m_printer;
}

bool ReportPrinter::setup(QWidget *parent) {
  if (!hasPrinter()) {
    m_ctx.ShowMessageBox(5, QStringLiteral("本机没有安装打印机。\n打印时可将报表存为 PDF 文件。"));
    return false;
  }
  QPrintDialog dialog(&printer(), parent);
  dialog.setWindowTitle(QStringLiteral("打印设定"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

ReportPrinter::Outcome ReportPrinter::print(QWidget *parent, const QString &title, const Paint &paint) {
  if (!hasPrinter()) {
    m_ctx.sound(2);
    if (!m_ctx.ShowMessageBox(2, QStringLiteral("本机没有安装打印机。\n是否将报表存为 PDF 文件？")))
      return Outcome::Cancelled;
    return printPdf(parent, title, paint);
  }
  QPrinter &p = printer();
  p.setDocName(title);
  bool aborted = false;
  // Aborting cancels the print job and also sets a flag. The flag is needed because the job's
  // state alone does not separate an abort from a failure.
  const bool started = paint(p, [&p, &aborted] {
    aborted = true;
    p.abort();
  });
  p.setDocName(QString());
  if (aborted)
    return Outcome::Aborted;
  // Printing fails when paint reports it could not start or the printer is in an error state. The
  // user is then offered a PDF; declining returns Failed.
  if (started && p.printerState() != QPrinter::Error)
    return Outcome::Printed;
  m_ctx.sound(2);
  if (!m_ctx.ShowMessageBox(2, QStringLiteral("打印机报告错误，报表未能打印。\n是否将报表存为 PDF 文件？")))
    return Outcome::Failed;
  return printPdf(parent, title, paint);
}

ReportPrinter::Outcome ReportPrinter::printPdf(QWidget *parent, const QString &title, const Paint &paint) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists())
    folder = QDir::homePath();
  QString name = title;
  // Characters that file systems reject become '_'. For example, the title "A/B: 1" is suggested
  // as "A_B_ 1.pdf" in Documents, or in the home folder when Documents is missing.
  static const QString kUnsafe = QStringLiteral("/\\:*?\"<>|");
  for (QChar &ch : name)
    if (kUnsafe.contains(ch))
      ch = QLatin1Char('_');
  const QString path = choosePdfFile(parent, QDir(folder).filePath(name + QStringLiteral(".pdf")));
  if (path.isEmpty())
    return Outcome::Cancelled;
  QPdfWriter pdf(path);
  // If setup has never run, no printer object exists and a default page layout is used.
  SetupReportPdf(pdf, title, m_printer ? m_printer->pageLayout() : QPageLayout());
  bool aborted = false;
  const bool started = paint(pdf, [&aborted] { aborted = true; });
  if (aborted) {
    // A PDF cannot be cancelled mid-write, so an aborted report's partial file is deleted
    // afterwards.
    QFile::remove(path);
    return Outcome::Aborted;
  }
  if (!started) {
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, QStringLiteral("无法写入文件:\n") + QDir::toNativeSeparators(path));
    return Outcome::Failed;
  }
  return Outcome::SavedPdf;
}
