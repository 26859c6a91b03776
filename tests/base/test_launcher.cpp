/*
 * Tests how a custom function's program and parameter texts become a launch choice, using a
 * RecordingLauncher whose lists of executables and existing files decide what counts as found, and
 * which records every launch it is asked for. The data-driven choice test checks the chosen kind,
 * target and parameters, and that the launcher got exactly the matching call or none. Argument
 * splitting is tested on its own. The real SystemLauncher's file lookups are tested on files made
 * in a temporary folder.
 */
#include "base/Launcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLauncher : public QObject {
  Q_OBJECT
  static RecordingLauncher desk() {
    RecordingLauncher l;
    // Every program path is also listed as an existing file, so a path can be found both as a
    // program and as a document. The text file, the PDF and the drive-letter file exist but are
    // not executable.
    l.executables << QStringLiteral("/opt/tools/viewer") << QStringLiteral("/usr/bin/gimp")
                  << QStringLiteral("/usr/bin/vlc");
    l.existingFiles << QStringLiteral("/opt/tools/viewer") << QStringLiteral("/usr/bin/gimp")
                    << QStringLiteral("/usr/bin/vlc") << QStringLiteral("/home/u/My Docs/report.pdf")
                    << QStringLiteral("/home/u/notes.txt") << QStringLiteral("D:\\docs\\a.txt");
    return l;
  }

private slots:
  void choice_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("parameters");
    // Each row gives the program text, the parameter text, the expected kind, the target and the
    // parameters.
    const int P = LaunchChoice::Program, D = LaunchChoice::Document, N = LaunchChoice::Nothing;
    // Blanks around both texts are dropped, but the space inside the parameter path survives.
    QTest::newRow("executable by path") << " /opt/tools/viewer " << " /home/u/My Docs/report.pdf " << P
                                        << "/opt/tools/viewer" << "/home/u/My Docs/report.pdf";
    // A bare name resolves to the matching full path among the executables.
    QTest::newRow("program by name") << "gimp" << "" << P << "/usr/bin/gimp" << "";
    QTest::newRow("program not found") << "wmplayer.exe" << "song.mp3" << N << "" << "";
    // A program text naming an existing file that is not executable opens that file as a document
    // URL, and the parameter is dropped.
    QTest::newRow("program text is a document")
        << "/home/u/notes.txt" << "ignored" << D << "file:///home/u/notes.txt" << "";
    QTest::newRow("program text is a web address")
        << "https://www.kelvor.example" << "" << D << "https://www.kelvor.example" << "";
    QTest::newRow("web address without scheme")
        << "www.kelvor.example/help" << "" << D << "http://www.kelvor.example/help" << "";
    QTest::newRow("empty program, web address") << "" << " www.kelvor.example " << D
                                                << "http://www.kelvor.example" << "";
    QTest::newRow("empty program, mail address")
        << "" << "mailto:service@kelvor.example" << D << "mailto:service@kelvor.example" << "";
    // Document targets are file URLs, with the space percent-encoded as %20.
    QTest::newRow("empty program, document") << "" << "/home/u/My Docs/report.pdf" << D
                                             << "file:///home/u/My%20Docs/report.pdf" << "";
    QTest::newRow("empty program, program name") << "" << "vlc" << P << "/usr/bin/vlc" << "";
    // With an empty program, an executable path is opened as a document rather than run. A bare
    // program name, as in the row before, is run.
    QTest::newRow("empty program, executable file is opened, not run")
        << "" << "/usr/bin/gimp" << D << "file:///usr/bin/gimp" << "";
    QTest::newRow("empty program, missing document") << "" << "/home/u/gone.pdf" << N << "" << "";
    QTest::newRow("nothing at all") << "  " << "  " << N << "" << "";
    // The parameter's drive letter is swapped for one on which the file exists: X: has no such
    // file, D: has.
    QTest::newRow("parameter found on another drive")
        << "gimp" << "X:\\docs\\a.txt" << P << "/usr/bin/gimp" << "D:\\docs\\a.txt";
    QTest::newRow("parameter on no drive stays as written")
        << "gimp" << "X:\\none.txt" << P << "/usr/bin/gimp" << "X:\\none.txt";
    // A program that cannot be resolved gives Nothing, even though the parameter alone would open.
    QTest::newRow("program on no drive") << "Z:\\missing.exe" << "www.kelvor.example" << N << "" << "";
  }
  void choice() {
    QFETCH(QString, program);
    QFETCH(QString, parameter);
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(QString, parameters);
    RecordingLauncher l = desk();
    const LaunchChoice c = LaunchCustomFunction(l, program, parameter);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.target, target);
    QCOMPARE(c.parameters, parameters);
    // The launcher is asked exactly for the choice.
    if (kind == LaunchChoice::Nothing) {
      QVERIFY(l.calls.isEmpty());
    } else {
      QCOMPARE(l.calls.size(), 1);
      // A program launch passes the program and its parameters. A document launch passes an empty
      // program with the URL in the parameters field.
      QCOMPARE(l.calls[0].program, kind == LaunchChoice::Program ? target : QString());
      QCOMPARE(l.calls[0].parameters, kind == LaunchChoice::Program ? parameters : target);
    }
  }

  void programArguments() {
    RecordingLauncher l = desk();
    // An empty text gives no arguments. A text that names an existing file stays one argument
    // despite its spaces. Otherwise blanks separate arguments and double quotes group words.
    QCOMPARE(ProgramArguments(QString(), l), QStringList());
    QCOMPARE(ProgramArguments(QStringLiteral("/home/u/My Docs/report.pdf"), l),
             QStringList{QStringLiteral("/home/u/My Docs/report.pdf")});
    QCOMPARE(ProgramArguments(QStringLiteral("-p \"two words\" x"), l),
             (QStringList{QStringLiteral("-p"), QStringLiteral("two words"), QStringLiteral("x")}));
  }

  void systemLauncherFindsPrograms() {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("run me"));
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    // Both files get the same script line, so only the permission set below tells them apart.
    for (const QString &f : {script, plain}) {
      QFile file(f);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SystemLauncher l;
    QCOMPARE(l.findProgram(script), script);
    QCOMPARE(l.findProgram(plain), QString());   // not executable
    QCOMPARE(l.findProgram(dir.path()), QString()); // a folder is no program
    QVERIFY(l.fileExists(dir.path()));              // but opens as a document
    // A bare name is looked up through PATH; any result ending in /sh passes.
    QVERIFY(l.findProgram(QStringLiteral("sh")).endsWith(QStringLiteral("/sh"))); // through PATH
    QCOMPARE(l.findProgram(QStringLiteral("no-such-program-here")), QString());
    // An empty program with an existing plain file as parameter gives a document choice whose
    // target is that file's fully encoded URL.
    const LaunchChoice c = ChooseLaunch(QString(), plain, l);
    QCOMPARE(int(c.kind), int(LaunchChoice::Document));
    QCOMPARE(c.target, QUrl::fromLocalFile(plain).toString(QUrl::FullyEncoded));
  }
};

QTEST_MAIN(TestLauncher)
#include "test_launcher.moc"
