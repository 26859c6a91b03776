#pragma once
// One program per data folder: the program and the commands that change the
// data folder hold "sova.lock" in it while they run. A lock left by a run that
// crashed is taken over; a refused start writes nothing into the folder.
#include <QString>

#include <memory>

class QLockFile;

class DataFolderLock {
public:
  static constexpr char FileName[] = "sova.lock";
  enum Result { Taken, HeldByOther, ReadOnly, Failed };

  explicit DataFolderLock(const QString &dataFolder);
  ~DataFolderLock(); // releases the lock
  DataFolderLock(const DataFolderLock &) = delete;
  DataFolderLock &operator=(const DataFolderLock &) = delete;

  // Takes the lock without waiting and says why not when it cannot.
  Result take();
  // true when taken (holderPid() names the holder otherwise, when known).
  bool tryLock() { return take() == Taken; }
  void unlock();
  bool isLocked() const { return m_result == Taken; }
  qint64 holderPid() const { return m_pid; }
  // What to tell the user when take() did not return Taken (Chinese, names the folder).
  QString message() const;
  QString lockFilePath() const { return m_path; }

private:
  QString m_folder, m_path;
  std::unique_ptr<QLockFile> m_lock;
  Result m_result = Failed;
  qint64 m_pid = 0;
  QString m_host;
};

// New files and folders readable by the owner only (0600 / 0700): patient
// records must not be open to every user of the machine. Folders and files that
// exist keep their permissions. Called at the start of each program.
void UsePrivateFileModes();
