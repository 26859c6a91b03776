// One program per data folder, and private modes for what the program creates.
#include "base/DataFolder.h"
#include "base/DataFolderLock.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>


// A DataFolderLock is made on a folder path, and take() reports Taken, HeldByOther or ReadOnly,
// with holderPid() and message() explaining a refusal.
class TestDataFolderLock : public QObject {
  Q_OBJECT
private slots:
  void secondProgramIsRefusedWithoutWriting() {
    QTemporaryDir dir;
    DataFolderLock first(dir.path());
    QCOMPARE(first.take(), DataFolderLock::Taken);
    // The listing includes hidden entries, so a second lock file, or any other file the refused
    // take() created, would show up in the comparison below.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    DataFolderLock second(dir.path());
    QCOMPARE(second.take(), DataFolderLock::HeldByOther);
    // Both locks live in this one process, so the holder it reports is this test's own pid.
    QCOMPARE(second.holderPid(), QCoreApplication::applicationPid());
    QVERIFY(second.message().contains(QStringLiteral("只能由一个程序使用")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  }

  void lockOfACrashedRunIsTakenOver() {
    QTemporaryDir dir;
    // What a run that crashed leaves: its process no longer exists.
    QFile stale(dir.filePath(QStringLiteral("sova.lock")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // The lock file holds three lines: a pid, the application name and the host name. Same
    // application and same host, so only the pid decides whether the holder is still alive.
    stale.write(QByteArray::number(4194303) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                QSysInfo::machineHostName().toUtf8() + '\n');
    stale.close();
    DataFolderLock lock(dir.path());
    QCOMPARE(lock.take(), DataFolderLock::Taken);
  }

  void readOnlyFolderIsReportedAsSuch() {
    QTemporaryDir dir;
    ReadOnlyFolder ro(dir.path());
    // When ReadOnlyFolder cannot make the folder read-only, the test is skipped rather than
    // failed.
    if (!ro.ok())
      QSKIP("cannot make a read-only folder here");
    DataFolderLock lock(dir.path());
    QCOMPARE(lock.take(), DataFolderLock::ReadOnly);
    QVERIFY(lock.message().contains(QStringLiteral("只读")));
    // A read-only folder gets its own message, not the one for a folder held by another program.
    QVERIFY(!lock.message().contains(QStringLiteral("只能由一个程序使用")));
  }

  void newFoldersAndFilesArePrivate() {
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup));
    // With umask 022, new folders would be 0755 and new files 0644, so the modes 0700 and 0600
    // checked below can only come from UsePrivateFileModes. The old umask is put back after the
    // calls.
    const mode_t old = ::umask(022);
    UsePrivateFileModes();
    // None of new/kelvor/sova exists yet. The folder it returns is joined with the file name
    // without a separator, so it ends with one.
    const QString folder = ResolveDataFolder({QStringLiteral("sova"), QStringLiteral("--data-dir"),
                                              dir.filePath(QStringLiteral("new/kelvor/sova"))});
    QFile f(folder + QStringLiteral("Sova6.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    ResolveDataFolder({QStringLiteral("sova"), QStringLiteral("--data-dir"), shared});
    ::umask(old);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // The intermediate folder made on the way is private too, not only the last one.
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("new"))).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(f.fileName()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(shared).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0770)); // an existing folder keeps its modes
  }
};

QTEST_GUILESS_MAIN(TestDataFolderLock)
#include "test_data_folder_lock.moc"
