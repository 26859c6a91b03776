// sova-cli report: the analysis report that "打  印" prints, written to a PDF.
//
//   report (--values v1,...,v24 --sex M|F [--birth YYYY-MM-DD] [--date "YYYY-MM-DD hh:mm:ss"]
//           [--mode standard|high] [--name TEXT] [--number TEXT] [--address TEXT] [--tel TEXT]
//           | --mkey N) [--options 42CHARS] [--notes FILE] [--data-dir DIR] --pdf FILE
//
// Every input is checked before the file is written, so bad input leaves
// standard output empty and no file behind.
#include "analysis/Advice.h"
#include "analysis/Analysis.h"
#include "analysis/AnalysisReport.h"
#include "analysis/PrintOptions.h"
#include "base/DataFolder.h"
#include "base/PrintJob.h"
#include "base/PrintUnits.h"
#include "base/SettingsFile.h"
#include "cli/Commands.h"
#include "cli/MeasurementInput.h"
#include "records/Database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPdfWriter>

namespace {

// Writes the analysis report for one measurement to a PDF file. The options are taken out of a
// copy of the arguments. The measurement comes from typed values or from the working database. The
// data folder's settings give the order and factor modes and the default print options.
// ComputeAnalysis fills the result, and RunAnalysisReport paints it through a QPdfWriter. Every
// argument check and the analysis run before the writer is made. On success, standard output gets
// one compact JSON line with the file's absolute path and its page count.
const char kUsage[] =
    "usage: sova-cli report (--values v1,...,v24 --sex M|F [--birth YYYY-MM-DD]\n"
    "                        [--date \"YYYY-MM-DD hh:mm:ss\"] [--mode standard|high]\n"
    "                        [--name TEXT] [--number TEXT] [--address TEXT] [--tel TEXT]\n"
    "                        | --mkey N)\n"
    "                       [--options 42CHARS] [--notes FILE] [--data-dir DIR] --pdf FILE\n"
    "Writes the analysis report as \"打  印\" prints it, with the print options of\n"
    "--options (else the data folder's settings, else the default options).\n"
    "Values in uA in slot order 1..24, uncorrected; --date defaults to now.\n"
    "--mkey takes a stored measurement with its subject and notes. Prints\n"
    "{\"pdf\": FILE, \"pages\": N}.\n";

// Prefixes "report: " so that the message names the command; ReportCommand returns whatever
// CliUsageError returns as its exit code.
int fail(const QString &message) {
  return CliUsageError(QStringLiteral("report: ") + message);
}

} // namespace

int ReportCommand(const QStringList &arguments) {
  // --help or -h anywhere in the arguments wins over every other option and writes nothing.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    CliPrint(QString::fromUtf8(kUsage));
    return 0;
  }
  // A copy, because TakeOption and TakeMeasurementInput remove whatever they recognise; anything
  // left afterwards is treated as an unknown argument.
  QStringList args = arguments;
  // One flag shared by all four TakeOption calls. Any option given without its value sets it, and
  // it is reported only after TakeMeasurementInput, so that function's own problem is named first.
  bool missing = false;
  QString pdfPath, optionsText, notesPath, dataDir;
  const bool hasPdf = TakeOption(args, QStringLiteral("--pdf"), &pdfPath, &missing);
  const bool hasOptions = TakeOption(args, QStringLiteral("--options"), &optionsText, &missing);
  const bool hasNotes = TakeOption(args, QStringLiteral("--notes"), &notesPath, &missing);
  const bool hasDataDir = TakeOption(args, QStringLiteral("--data-dir"), &dataDir, &missing);
  MeasurementInput in;
  const QDateTime now = QDateTime::currentDateTime();
  if (const QString problem = TakeMeasurementInput(args, in, now); !problem.isEmpty())
    return fail(problem);
  if (missing)
    return fail(QStringLiteral("an option lacks its value"));
  // Only after every taker has run can a leftover be called unknown. For example, "--pdf a.pdf
  // --foo" leaves ["--foo"] and fails with unknown argument '--foo'.
  if (!args.isEmpty())
    return fail(QStringLiteral("unknown argument '%1'").arg(args.first()));
  if (!hasPdf || pdfPath.isEmpty())
    return fail(QStringLiteral("--pdf FILE is required"));
  // The length is checked before the content, so a wrong length reports both counts rather than
  // the text.
  if (hasOptions && optionsText.size() != kPrintOptionsLength)
    return fail(QStringLiteral("--options must be %1 characters, not %2")
                    .arg(kPrintOptionsLength)
                    .arg(optionsText.size()));
  // Spaces are accepted beside digits; any other character rejects the whole option.
  if (hasOptions)
    for (QChar ch : optionsText)
      if (!ch.isDigit() && ch != u' ')
        return fail(QStringLiteral("--options '%1' holds something other than digits").arg(optionsText));
  QStringList notes;
  // CRLF becomes LF, and one final newline is dropped so that a file ending in a newline gets no
  // empty last note. For example, "a\r\nb\r\n" becomes ["a", "b"], while an empty file gives [""].
  if (hasNotes) {
    QFile f(notesPath);
    if (!f.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("cannot read the notes file '%1'").arg(notesPath));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
      text.chop(1);
    notes = text.split(u'\n');
  }

  // An explicit --data-dir gets a trailing slash; otherwise the folder is resolved from no
  // arguments.
  const QString folder = hasDataDir ? WithTrailingSlash(dataDir) : ResolveDataFolder({});
  Settings settings;
  const QString settingsPath = SettingsFilePath(folder);
  if (QFileInfo::exists(settingsPath))
    ReadSettings(settings, settingsPath);
  else
    SetDefaultSettings(settings);

  AnalysisReportData data;
  // Done before ComputeAnalysis, which reads data.model.MeridianFactor.
  ApplyOrderAndFactorModes(data.model, settings.OrderMode, settings.CustomOrder, settings.FactorMode,
                           settings.CustomFactor);

  // The databases give the stored measurement and the advice texts; typed
  // values print without advice entries when the folder has none.
  Database db;
  QString dbError;
  // Opening is tried even for typed values; a failure is fatal only with --mkey.
  const bool dbOpen = db.open(folder, &dbError);
  if (in.mkey > 0) {
    if (!dbOpen)
      return fail(dbError);
    if (const QString problem = LoadStoredMeasurement(db, in); !problem.isEmpty())
      return fail(problem);
    // A --notes file overrides the notes stored with the measurement.
    if (!hasNotes)
      notes = in.measurement.Note;
  }

  const AnalysisStatus status =
      ComputeAnalysis(in.measurement.PointValue, in.subject.MaleSubject, in.subject.BirthDate,
                      in.measurement.MeasurementDate, data.model.MeridianFactor, data.result);
  if (status != AnalysisStatus::Ok)
    return fail(QStringLiteral("the measurement cannot be analysed: %1")
                    .arg(QString::fromLatin1(AnalysisStatusMessage(status))));

  data.values = in.measurement.PointValue;
  data.date = in.measurement.MeasurementDate;
  data.HighPotential = in.measurement.HighPotential;
  data.subject = in.subject;
  data.notes = notes;
  data.today = now.date();
  data.userName2 = settings.UserName2;
  data.userData1 = settings.UserData1;
  data.userData2 = settings.UserData2;
  // --options, when given, replaces the settings' print options.
  data.options = ParsePrintOptions(hasOptions ? optionsText : settings.PrintOptions);
  if (dbOpen) {
    AdviceSource advice;
    QString adviceError;
    // Advice entries are chosen by the result, the subject's sex and birth date, and the current
    // year.
    advice.load(db.working(), db.reference(), db.programme(), &adviceError);
    FillReportAdvice(
        data, advice,
        advice.lists(data.result, data.subject.MaleSubject, data.subject.BirthDate, now.date().year()));
  } else {
    // The warning goes to standard error, so standard output keeps only the JSON line.
    std::fprintf(stderr, "sova-cli: report: %s; the advice sections have no entries\n",
                 dbError.toUtf8().constData());
  }

  // The writer is created only after all input checks and the analysis have passed.
  QPdfWriter pdf(pdfPath);
  SetupReportPdf(pdf, AnalysisReportTitle(data.subject), QPageLayout());
  PrintJob job;
  int pages = 0;
  if (!RunAnalysisReport(job, pdf, data, {}, {}, &pages))
    return fail(QStringLiteral("cannot write '%1'").arg(pdfPath));
  db.close();
  // The absolute path is printed, whatever form --pdf used.
  const QJsonObject out{{QStringLiteral("pdf"), QFileInfo(pdfPath).absoluteFilePath()},
                        {QStringLiteral("pages"), pages}};
  CliPrint(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)) + u'\n');
  return 0;
}
