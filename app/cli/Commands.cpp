/*
 * Holds the table of sova-cli commands and the output helpers every command uses. Each entry pairs
 * a name and a one-line summary with the function that runs it, and paints marks the commands that
 * draw. CliCommands hands the table and its length to the dispatcher. CliUsageError and CliPrint
 * set the output rules: messages on standard error with exit status 2, results as UTF-8 on
 * standard output.
 */
#include "cli/Commands.h"

#include <QString>

// Declared here so the table below can point at them.
int DbCheckCommand(const QStringList &args);
int AnalyzeCommand(const QStringList &args); // AnalyzeCommand.cpp
int MeasureCommand(const QStringList &args); // MeasureCommand.cpp
int InstrumentCommand(const QStringList &args); // InstrumentCommand.cpp
int RunSettingsCommand(const QStringList &args);
int RunCipherCommand(const QStringList &args);
int BackupCommand(const QStringList &args); // BackupCommand.cpp
int ExportCommand(const QStringList &args); // TransferCommand.cpp
int ImportCommand(const QStringList &args);
int ChartCommand(const QStringList &args); // ChartCommand.cpp
int HistoryCommand(const QStringList &args); // HistoryCommand.cpp
int CalibrateCommand(const QStringList &args); // CalibrateCommand.cpp
int AdviceCommand(const QStringList &args); // AdviceCommand.cpp
int ReportCommand(const QStringList &args); // ReportCommand.cpp
int CompareReportCommand(const QStringList &args); // CompareReportCommand.cpp

// Each command's issue adds its line here.
static const CliCommand kCommands[] = {
    {"version", "print the program version", [](const QStringList &) {
       // The only command given inline; it ignores its arguments.
       CliPrint(QStringLiteral("So-10 Version 6.5.0\n"));
       return 0;
     }, false, "usage: sova-cli version\n\nPrints the program version.\n"},
    {"db-check", "check the database files: [--data-dir DIR] [FILE...]", DbCheckCommand, false,
     "usage: sova-cli db-check [--data-dir DIR] [FILE...]\n"
     "\n"
     "Tells, for each database file (by default the working, reference, programme and\n"
     "template databases of the data folder), its format, its tables with their row\n"
     "counts and whether its pages are sound. Exit status 1 when a file is missing or damaged.\n"},
    {"analyze", "analyse measurements, print the results as JSON", AnalyzeCommand},
    {"measure", "one measurement run against the simulator: --simulate [--trace] ...", MeasureCommand},
    {"calibrate", "one calibration run against the simulator: --simulate [--trace] ...", CalibrateCommand},
    {"instrument", "connect the instrument, print its identity: [--simulate] [--counter] [--json]", InstrumentCommand, false,
     "usage: sova-cli instrument [--simulate] [--counter] [--json]\n"
     "\n"
     "Connects the instrument (or the simulator) and prints its identity; says whether\n"
     "it is missing or only lacks the permission. --counter also reads the measurement\n"
     "counter; --json prints one JSON object.\n"},
    {"settings", "show the settings file's 78 values: settings show [--data-dir DIR]", RunSettingsCommand, false,
     "usage: sova-cli settings show [--data-dir DIR]\n"
     "\n"
     "Prints the 78 values of the data folder's settings file, one line each, with\n"
     "their meaning.\n"},
    {"cipher", "key-string cipher: cipher encode|decode --key N [TEXT]", RunCipherCommand, false,
     "usage: sova-cli cipher encode|decode --key N [TEXT]\n"
     "\n"
     "Enciphers or deciphers TEXT (or each line of standard input) with key number N (1 to 7).\n"},
    {"backup", "a checked copy of the working database in backups/: [--data-dir DIR]", BackupCommand},
    {"export", "write SoTran.mdb: --to DIR [--programmes] [--subjects] [--data-dir DIR]", ExportCommand},
    {"import", "read SoTran.mdb: --from DIR [--programmes] [--subjects] (--append|--replace)", ImportCommand},
    {"chart", "paint an analysis chart as a PNG: --kind KIND (--values ... --sex M|F | --mkey N) --png FILE",
     ChartCommand, true},
    {"history", "a subject's measurements over time: --custno N (--csv|--json|--png|--pdf FILE)", HistoryCommand, true},
    {"advice", "the advice lists and texts of one measurement as JSON: --values ... --sex M|F", AdviceCommand},
    {"report", "the analysis report as a PDF: (--values ... --sex M|F | --mkey N) --pdf FILE", ReportCommand, true},
    {"compare-report", "comparison report of two stored measurements as PDF: --mkey A [--mkey B] --pdf FILE",
     CompareReportCommand, true},
};

// The count comes from the array's size, so a line added to the table is counted without further
// change. Entries are handed out in table order.
const CliCommand *CliCommands(int *count) {
  *count = int(sizeof(kCommands) / sizeof(kCommands[0]));
  return kCommands;
}

// Commands return its value directly, as in "return CliUsageError(...)", so 2 becomes the exit
// status.
int CliUsageError(const QString &message) {
  // The "sova-cli: " prefix is added here. Callers pass only their own "command: problem" text.
  std::fprintf(stderr, "sova-cli: %s\n", message.toUtf8().constData());
  return 2;
}

// Writes the text as given with no newline added, so callers append '\n' themselves.
void CliPrint(const QString &text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}
