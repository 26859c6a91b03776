#include "cli/Commands.h"

#include <QString>

int DbCheckCommand(const QStringList &args);
int AnalyzeCommand(const QStringList &args); // AnalyzeCommand.cpp
int MeasureCommand(const QStringList &args); // MeasureCommand.cpp
int InstrumentCommand(const QStringList &args); // InstrumentCommand.cpp
int RunSettingsCommand(const QStringList &args);
int RunCipherCommand(const QStringList &args);
int ChartCommand(const QStringList &args); // ChartCommand.cpp
int HistoryCommand(const QStringList &args); // HistoryCommand.cpp
int CalibrateCommand(const QStringList &args); // CalibrateCommand.cpp
int AdviceCommand(const QStringList &args); // AdviceCommand.cpp
int CompareReportCommand(const QStringList &args); // CompareReportCommand.cpp

// Each command's issue adds its line here.
static const CliCommand kCommands[] = {
    {"version", "print the program version", [](const QStringList &) {
       CliPrint(QStringLiteral("So-10 Version 6.5.0\n"));
       return 0;
     }},
    {"db-check", "check the database files: [--data-dir DIR] [FILE...]", DbCheckCommand},
    {"analyze", "analyse measurements, print the results as JSON", AnalyzeCommand},
    {"measure", "one measurement run against the simulator: --simulate [--trace] ...", MeasureCommand},
    {"calibrate", "one calibration run against the simulator: --simulate [--trace] ...", CalibrateCommand},
    {"instrument", "connect the instrument, print its identity: [--simulate] [--counter] [--json]", InstrumentCommand},
    {"settings", "show the settings file's 78 values: settings show [--data-dir DIR]", RunSettingsCommand},
    {"cipher", "key-string cipher: cipher encode|decode --key N [TEXT]", RunCipherCommand},
    {"chart", "paint an analysis chart as a PNG: --kind KIND (--values ... --sex M|F | --mkey N) --png FILE",
     ChartCommand, true},
    {"history", "a subject's measurements over time: --custno N (--csv|--json|--png|--pdf FILE)", HistoryCommand, true},
    {"advice", "the advice lists and texts of one measurement as JSON: --values ... --sex M|F", AdviceCommand},
    {"compare-report", "comparison report of two stored measurements as PDF: --mkey A [--mkey B] --pdf FILE",
     CompareReportCommand, true},
};

const CliCommand *CliCommands(int *count) {
  *count = int(sizeof(kCommands) / sizeof(kCommands[0]));
  return kCommands;
}

int CliUsageError(const QString &message) {
  std::fprintf(stderr, "sova-cli: %s\n", message.toUtf8().constData());
  return 2;
}

void CliPrint(const QString &text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}
