#include "base/ui/ReportPrinter.h"

#include "base/Context.h"

#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

QString choosePdf(QWidget *parent) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("储存 PDF 档案"), folder,
                                              QStringLiteral("PDF 档案 (*.pdf)"));
  if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    path += QStringLiteral(".pdf");
  return path;
}

} // namespace

ReportPrinter::ReportPrinter(Context &ctx)
    : m_ctx(ctx), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_chooser(&choosePdf) {
  m_printer->setColorMode(QPrinter::Color);
}

ReportPrinter::~ReportPrinter() = default;

bool ReportPrinter::setup(QWidget *parent) {
  QPrintDialog dialog(m_printer.get(), parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

bool ReportPrinter::offerPdf(QWidget *parent, const QString &question) {
  m_ctx.sound(1);
  if (!m_ctx.ShowMessageBox(1, question))
    return false;
  const QString path = m_chooser ? m_chooser(parent) : QString();
  if (path.isEmpty())
    return false;
  m_printer->setOutputFormat(QPrinter::PdfFormat);
  m_printer->setOutputFileName(path);
  return true;
}

bool ReportPrinter::run(const QString &title, const Paint &paint, bool *started) {
  m_printer->setDocName(title);
  QPainter painter;
  *started = painter.begin(m_printer.get());
  if (!*started) {
    m_printer->setDocName(QString());
    return false;
  }
  QPrinter *printer = m_printer.get();
  bool done = paint(painter, m_printer->resolution(), [printer] { printer->abort(); });
  if (done && !painter.end()) {
    done = false;
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, QStringLiteral("列印失败：印表机未能完成这份报表。"));
  }
  m_printer->setDocName(QString());
  if (done && m_printer->outputFormat() == QPrinter::PdfFormat)
    m_lastPdf = m_printer->outputFileName();
  return done;
}

bool ReportPrinter::print(QWidget *parent, const QString &title, const Paint &paint) {
  m_lastPdf.clear();
  // A PDF chosen here for want of a printer is not kept: the next report
  // tries the printer again.
  const bool toFile = m_printer->outputFormat() == QPrinter::PdfFormat;
  bool fallback = false;
  if (!toFile && QPrinterInfo::availablePrinterNames().isEmpty()) {
    if (!offerPdf(parent, QStringLiteral("系统中没有安装印表机。\r\n要将报表存成 PDF 档案吗？")))
      return false;
    fallback = true;
  }
  bool started = false;
  bool done = run(title, paint, &started);
  if (!started && m_printer->outputFormat() == QPrinter::NativeFormat) {
    if (offerPdf(parent, QStringLiteral("印表机无法开始列印。\r\n要将报表存成 PDF 档案吗？"))) {
      fallback = true;
      done = run(title, paint, &started);
    } else {
      return false;
    }
  }
  if (!started) {
    m_ctx.sound(3);
    m_ctx.ShowMessageBox(5, QStringLiteral("无法写入档案：") + m_printer->outputFileName());
  }
  if (fallback) {
    m_printer->setOutputFileName(QString());
    m_printer->setOutputFormat(QPrinter::NativeFormat);
  }
  return started && done;
}
