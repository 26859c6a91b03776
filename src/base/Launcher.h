#pragma once
// Starting external programs and documents. The real launcher starts programs
// through QProcess and opens documents and addresses with the desktop's
// default applications (QDesktopServices, the XDG defaults); tests replace it.
#include <QList>
#include <QString>
#include <QStringList>

class Launcher {
public:
  virtual ~Launcher() = default;
  virtual bool fileExists(const QString &path) const = 0;
  // The executable a program text names: an executable file by its path, or a
  // bare name found through PATH. Empty when it names none.
  virtual QString findProgram(const QString &program) const = 0;
  // Starts a program with a parameter text (one argument when the whole text
  // names an existing file, else split like a command line).
  virtual bool startProgram(const QString &program, const QString &parameters) = 0;
  // Opens a URL ("file:///...", "https://...", "mailto:...") with the
  // desktop's handler.
  virtual bool openDocument(const QString &url) = 0;
};

class SystemLauncher final : public Launcher {
public:
  bool fileExists(const QString &path) const override;
  QString findProgram(const QString &program) const override;
  bool startProgram(const QString &program, const QString &parameters) override;
  bool openDocument(const QString &url) override;
};

class RecordingLauncher final : public Launcher {
public:
  struct Call {
    QString program; // empty for openDocument
    QString parameters;
  };
  QStringList existingFiles; // compared without regard to case
  // Executable files by path; a bare name is found among their file names, as
  // PATH would find it.
  QStringList executables;
  QList<Call> calls;
  bool fileExists(const QString &path) const override;
  QString findProgram(const QString &program) const override;
  bool startProgram(const QString &program, const QString &parameters) override;
  bool openDocument(const QString &url) override;
};

// A program or parameter written with a drive letter ("X:\..." or "\"X:...")
// that names no existing file is tried with the letters C to Q in turn.
// Returns the first existing variant, or an empty string when none exists.
// A text without a drive letter is returned as it is.
QString ResolveDriveLetter(const QString &text, const Launcher &launcher);
bool HasDriveLetter(const QString &text);

// A web address: a scheme of two letters or more ("https:", "mailto:"), or a
// host written from "www." on.
bool IsWebAddress(const QString &text);
// The URL that opens a document or an address: "www.…" as an http address,
// a text with a scheme as it is, anything else as a local file.
QString DocumentUrl(const QString &text);

// What a launch does, decided before anything starts.
struct LaunchChoice {
  enum Kind { Nothing, Program, Document };
  Kind kind = Nothing;
  QString target;     // the program's path, or the document's URL
  QString parameters; // for a program
};
// The launching steps of the custom functions: trimming and the drive-letter
// search, then, as a Linux desktop does it: a program text that names an
// executable is started with the parameter; one that names a document or a
// web address is opened with its default application; an empty program opens
// the parameter (a bare program name found through PATH is started). A
// program that names nothing is not launched.
LaunchChoice ChooseLaunch(const QString &program, const QString &parameter, const Launcher &launcher);
// Chooses and launches; returns the choice.
LaunchChoice LaunchCustomFunction(Launcher &launcher, const QString &program, const QString &parameter);
// The arguments a parameter text gives a program.
QStringList ProgramArguments(const QString &parameters, const Launcher &launcher);
