#pragma once
// A folder nobody may write to, for tests. Root ignores modes, so there it is a
// read-only bind mount of itself; ok() is false where mounting is not allowed.
#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(const QString &path) : m_path(path) {
    if (::getuid() != 0) {
      m_ok = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      return;
    }
    m_mounted = QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-o"), QStringLiteral("bind,ro"), path, path}) == 0;
    m_ok = m_mounted;
  }
  ~ReadOnlyFolder() {
    if (m_mounted)
      QProcess::execute(QStringLiteral("umount"), {m_path});
    else
      QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  bool ok() const { return m_ok; }

private:
  QString m_path;
  bool m_ok = false, m_mounted = false;
};
