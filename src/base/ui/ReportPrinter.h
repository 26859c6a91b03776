#pragma once
// Where a window's reports go: the printer chosen in its printer set-up
// dialog, or, when no printer is installed or the printer fails to start the
// job, a PDF file the user is offered instead. One per window; the choice lasts
// as long as the window.
#include <QString>
#include <functional>
#include <memory>

class Context;
class QPainter;
class QPrinter;
class QWidget;

class ReportPrinter {
public:
  // Paints the report on a started painter at dpi pixels per inch; abort
  // discards the job. Returns false when the job was aborted.
  using Paint = std::function<bool(QPainter &painter, int dpi, std::function<void()> abort)>;
  // Asks for the PDF file; an empty result cancels.
  using PdfChooser = std::function<QString(QWidget *parent)>;

  explicit ReportPrinter(Context &ctx);
  ~ReportPrinter();

  QPrinter &printer() const { return *m_printer; }
  // The platform's printer dialog; the choice is kept. False when cancelled.
  bool setup(QWidget *parent);
  // Prints with title as the job's name. Returns true when a page was
  // printed (or written), false when the user cancelled, the job was aborted
  // or nothing could be printed (the user has been told).
  bool print(QWidget *parent, const QString &title, const Paint &paint);
  void setPdfChooser(PdfChooser chooser) { m_chooser = std::move(chooser); }
  // The PDF file last written instead of a printer (empty when none).
  QString lastPdf() const { return m_lastPdf; }

private:
  bool offerPdf(QWidget *parent, const QString &question);
  bool run(const QString &title, const Paint &paint, bool *started);

  Context &m_ctx;
  std::unique_ptr<QPrinter> m_printer;
  PdfChooser m_chooser;
  QString m_lastPdf;
};
