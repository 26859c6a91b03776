#pragma once
// The lock that says a process works on a data folder: the file "sova.lock"
// in it, held while the program runs or a tool changes the databases. A lock
// left behind by a process that ended without releasing it is taken over.
#include <QLockFile>
#include <QString>

class DataFolderLock {
public:
  static constexpr char FileName[] = "sova.lock";

  explicit DataFolderLock(const QString &dataFolder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock &) = delete;
  DataFolderLock &operator=(const DataFolderLock &) = delete;

  // Takes the lock without waiting; false when another living process holds
  // it (holderPid() then names that process, when known).
  bool tryLock();
  void unlock();
  bool isLocked() const { return m_file.isLocked(); }
  qint64 holderPid() const { return m_holder; }

private:
  QLockFile m_file;
  qint64 m_holder = 0;
};
