// Headless tool on the engine library alone.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <cstring>
#include <memory>

// Dispatches "sova-cli COMMAND ..." to the command table from CliCommands, passing the arguments
// after the command name. A command flagged as painting gets a QGuiApplication; any other command
// gets a QCoreApplication. With no arguments the program prints usage and exits 2; --help or -h
// prints usage and exits 0.
int main(int argc, char **argv) {
  int count = 0;
  const CliCommand *commands = CliCommands(&count);
  // Commands that paint need fonts, so a GUI application; it draws offscreen
  // unless told otherwise, so no display is needed.
  bool paints = false;
  // Only raw argv[1] is compared, because the application type must be chosen before any Qt
  // application exists.
  for (int i = 0; argc > 1 && i < count; ++i)
    paints = paints || (std::strcmp(argv[1], commands[i].name) == 0 && commands[i].paints);
  std::unique_ptr<QCoreApplication> app;
  if (paints) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
    QString usage = QStringLiteral("usage: sova-cli COMMAND [OPTIONS]\n\ncommands:\n");
    for (int i = 0; i < count; ++i)
      usage += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(commands[i].name), -12).arg(QString::fromUtf8(commands[i].summary));
    CliPrint(usage);
    return args.isEmpty() ? 2 : 0;
  }
  const QString name = args.takeFirst();
  for (int i = 0; i < count; ++i)
    if (name == QLatin1String(commands[i].name))
      return commands[i].run(args);
  return CliUsageError(QStringLiteral("unknown command '%1'").arg(name));
}
