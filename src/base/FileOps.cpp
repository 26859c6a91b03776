/*
 * Wraps POSIX file calls so each returns 0 or the errno of the first failing step. Paths are
 * encoded with QFile::encodeName before reaching the system calls.
 */
#include "base/FileOps.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString &path) {
  return QFile::encodeName(path);
}

// write() until everything is out, retrying after a signal.
bool WriteAll(int fd, const char *data, ssize_t size) {
  while (size > 0) {
    // A short write is normal: the pointer and count advance and the loop writes the rest.
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

} // namespace

int CopyFileReportingError(const QString &from, const QString &to, bool flush) {
  const int in = ::open(Native(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return errno;
  // Mode 0644 applies only when the file is created; O_TRUNC empties an existing one.
  const int out = ::open(Native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return e;
  }
  int error = 0;
  static constexpr ssize_t kChunk = 1 << 20;
  // A single 1 MiB buffer is reused for every read.
  QByteArray buffer(kChunk, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), size_t(kChunk));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      break;
    }
    if (n == 0)
      break;
    if (!WriteAll(out, buffer.constData(), n)) {
      error = errno;
      break;
    }
  }
  // A full disk or a removed medium may show only when the data is flushed.
  if (!error && flush && ::fsync(out) != 0 && errno != EINVAL)
    error = errno;
  // A close error counts only when nothing failed earlier, so the first cause is the one reported;
  // an EINVAL from fsync is not treated as an error.
  if (::close(out) != 0 && !error)
    error = errno;
  ::close(in);
  // Any failure, including one from fsync or close, removes the partial copy.
  if (error)
    ::unlink(Native(to).constData());
  return error;
}

int RenameFileReportingError(const QString &from, const QString &to) {
  return ::rename(Native(from).constData(), Native(to).constData()) == 0 ? 0 : errno;
}

int RemoveFileReportingError(const QString &path) {
  const QByteArray p = Native(path);
  struct stat st {};
  // lstat examines a symbolic link itself; a missing path is success.
  if (::lstat(p.constData(), &st) != 0)
    return errno == ENOENT ? 0 : errno;
  // The owner write bit is added when missing; the chmod result is not checked.
  if (!(st.st_mode & S_IWUSR))
    ::chmod(p.constData(), st.st_mode | S_IWUSR);
  // ENOENT here too counts as success.
  return ::unlink(p.constData()) == 0 || errno == ENOENT ? 0 : errno;
}
