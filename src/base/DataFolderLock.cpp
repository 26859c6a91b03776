#include "base/DataFolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>

DataFolderLock::DataFolderLock(const QString &dataFolder)
    : m_folder(QDir::cleanPath(dataFolder)), m_path(m_folder + u'/' + QLatin1String(FileName)) {}

DataFolderLock::~DataFolderLock() { unlock(); }

void DataFolderLock::unlock() {
  if (m_lock && m_result == Taken)
    m_lock->unlock();
  m_result = Failed;
}

DataFolderLock::Result DataFolderLock::take() {
  if (m_result == Taken)
    return m_result;
  m_lock = std::make_unique<QLockFile>(m_path);
  // A running program may hold the lock for days; only a lock whose process is
  // gone is stale (QLockFile checks the process on this machine).
  m_lock->setStaleLockTime(0);
  if (m_lock->tryLock(0))
    return m_result = Taken;
  switch (m_lock->error()) {
  case QLockFile::LockFailedError:
    m_lock->getLockInfo(&m_pid, &m_host, nullptr);
    return m_result = HeldByOther;
  case QLockFile::PermissionError:
    return m_result = ReadOnly;
  default:
    return m_result = QFileInfo(m_folder).isWritable() ? Failed : ReadOnly;
  }
}

QString DataFolderLock::message() const {
  const QString folder = QDir::toNativeSeparators(m_folder);
  switch (m_result) {
  case Taken:
    return {};
  case HeldByOther:
    return QStringLiteral("系统已在使用资料夹 %1（进程 %2）。同一资料夹只能由一个程序使用，"
                          "请切换到已开启的程序，或先将其关闭。")
        .arg(folder)
        .arg(m_pid);
  case ReadOnly:
    return QStringLiteral("资料夹 %1 是只读的，系统无法在其中储存资料。请确认磁盘未被写保护，"
                          "并且目前的使用者对该资料夹有写入权限。")
        .arg(folder);
  case Failed:
    break;
  }
  return QStringLiteral("无法在资料夹 %1 中建立锁定档 sova.lock，系统无法确保只有一个程序使用该资料夹。").arg(folder);
}

void UsePrivateFileModes() { ::umask(077); }
