#include "base/DataFolderLock.h"

#include "base/DataFolder.h"

DataFolderLock::DataFolderLock(const QString &dataFolder)
    : m_file(WithTrailingSlash(dataFolder) + QLatin1String(FileName)) {
  // Held for as long as the program runs: never stale by age, only when its
  // process is gone.
  m_file.setStaleLockTime(0);
}

DataFolderLock::~DataFolderLock() {
  unlock();
}

bool DataFolderLock::tryLock() {
  if (m_file.isLocked())
    return true;
  m_holder = 0;
  if (m_file.tryLock(0))
    return true;
  QString host, app;
  m_file.getLockInfo(&m_holder, &host, &app);
  return false;
}

void DataFolderLock::unlock() {
  if (m_file.isLocked())
    m_file.unlock();
}
