#include "base/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

bool SystemLauncher::fileExists(const QString &path) const {
  // A folder counts too: opening one shows it in the file manager.
  return !path.isEmpty() && QFileInfo::exists(path);
}

QString SystemLauncher::findProgram(const QString &program) const {
  if (program.isEmpty())
    return QString();
  if (program.contains(u'/')) {
    const QFileInfo fi(program);
    return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
  }
  return QStandardPaths::findExecutable(program);
}

bool SystemLauncher::startProgram(const QString &program, const QString &parameters) {
  return QProcess::startDetached(program, ProgramArguments(parameters, *this));
}

bool SystemLauncher::openDocument(const QString &url) {
  return QDesktopServices::openUrl(QUrl(url));
}

bool RecordingLauncher::fileExists(const QString &path) const {
  for (const QString &f : existingFiles)
    if (f.compare(path, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString RecordingLauncher::findProgram(const QString &program) const {
  if (program.isEmpty())
    return QString();
  for (const QString &e : executables)
    if (e == program)
      return e;
  if (!program.contains(u'/'))
    for (const QString &e : executables)
      if (e.section(u'/', -1) == program)
        return e;
  return QString();
}

bool RecordingLauncher::startProgram(const QString &program, const QString &parameters) {
  calls.append({program, parameters});
  return true;
}

bool RecordingLauncher::openDocument(const QString &url) {
  calls.append({QString(), url});
  return true;
}

bool HasDriveLetter(const QString &text) {
  // ":" as the second or third character: "C:\x" or "\"C:\x".
  return (text.size() >= 2 && text.at(1) == u':') || (text.size() >= 3 && text.at(2) == u':');
}

QString ResolveDriveLetter(const QString &text, const Launcher &launcher) {
  if (!HasDriveLetter(text) || launcher.fileExists(text))
    return text;
  const int letterAt = text.at(1) == u':' ? 0 : 1;
  static const QString letters = QStringLiteral("CDEFGHIJKLMNOPQ");
  for (QChar letter : letters) {
    QString candidate = text;
    candidate[letterAt] = letter;
    if (launcher.fileExists(candidate))
      return candidate;
  }
  return QString();
}

bool IsWebAddress(const QString &text) {
  // Two letters at least, so that a drive letter ("C:") is no scheme.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) || scheme.match(text).hasMatch();
}

QString DocumentUrl(const QString &text) {
  if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
    return QStringLiteral("http://") + text;
  if (IsWebAddress(text))
    return text;
  return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QStringList ProgramArguments(const QString &parameters, const Launcher &launcher) {
  if (parameters.isEmpty())
    return {};
  // A file name with blanks is one argument, as the Windows shell passed it.
  if (launcher.fileExists(parameters))
    return {parameters};
  return QProcess::splitCommand(parameters);
}

LaunchChoice ChooseLaunch(const QString &programText, const QString &parameterText, const Launcher &launcher) {
  QString program = programText.trimmed();
  QString parameter = parameterText.trimmed();
  if (HasDriveLetter(program)) {
    program = ResolveDriveLetter(program, launcher);
    if (program.isEmpty())
      return {}; // found under no drive letter: nothing is launched
  }
  if (HasDriveLetter(parameter)) {
    const QString resolved = ResolveDriveLetter(parameter, launcher);
    if (!resolved.isEmpty())
      parameter = resolved;
  }

  // The text that is opened: the program, or the parameter when there is none.
  const bool hasProgram = !program.isEmpty();
  const QString target = hasProgram ? program : parameter;
  if (target.isEmpty())
    return {};
  if (IsWebAddress(target))
    return {LaunchChoice::Document, DocumentUrl(target), QString()};
  // A document given as the parameter is opened, never run, even when the
  // file carries an execute bit (as every file on a FAT stick does).
  if (!hasProgram && launcher.fileExists(target))
    return {LaunchChoice::Document, DocumentUrl(target), QString()};
  if (hasProgram || !target.contains(u'/')) {
    const QString executable = launcher.findProgram(target);
    if (!executable.isEmpty())
      return {LaunchChoice::Program, executable, hasProgram ? parameter : QString()};
  }
  if (hasProgram && launcher.fileExists(target))
    return {LaunchChoice::Document, DocumentUrl(target), QString()};
  return {};
}

LaunchChoice LaunchCustomFunction(Launcher &launcher, const QString &program, const QString &parameter) {
  const LaunchChoice choice = ChooseLaunch(program, parameter, launcher);
  switch (choice.kind) {
  case LaunchChoice::Program: launcher.startProgram(choice.target, choice.parameters); break;
  case LaunchChoice::Document: launcher.openDocument(choice.target); break;
  case LaunchChoice::Nothing: break;
  }
  return choice;
}
