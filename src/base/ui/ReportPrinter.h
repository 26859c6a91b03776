#pragma once
// The printer a report goes to: the printer chosen with the platform's
// printer set-up dialog ("打印设定"), or, where no printer is installed or the
// printer fails, a PDF file that the user agrees to and names instead.
//
//   ReportPrinter printer(ctx);                  // one per window
//   printer.setup(this);                          // "打印设定"
//   printer.print(this, title, [&](QPagedPaintDevice &device, auto abortHandler) {
//     return RunSomeReport(ctx.printJob, device, ..., abortHandler); // false: could not start
//   });
#include <QString>
#include <functional>
#include <memory>

class Context;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

class ReportPrinter {
public:
  explicit ReportPrinter(Context &ctx);
  ~ReportPrinter();

  // The platform's printer set-up dialog; the choice stays for later prints.
  bool setup(QWidget *parent);

  // Paints one report. paint returns false when the device could not be
  // opened; abortHandler is what "打印中断" runs on this device.
  using Paint = std::function<bool(QPagedPaintDevice &device, std::function<void()> abortHandler)>;
  enum class Outcome { Printed, SavedPdf, Aborted, Cancelled, Failed };
  Outcome print(QWidget *parent, const QString &title, const Paint &paint);

  // Where the PDF goes; the default asks with a file dialog (empty: cancelled).
  std::function<QString(QWidget *parent, const QString &suggestedPath)> choosePdfFile;
  // Whether a printer is installed; the default asks the print system.
  std::function<bool()> hasPrinter;

  QPrinter &printer();

private:
  Outcome printPdf(QWidget *parent, const QString &title, const Paint &paint);

  Context &m_ctx;
  std::unique_ptr<QPrinter> m_printer;
};
