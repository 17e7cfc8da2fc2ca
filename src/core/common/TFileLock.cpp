/*
 * Takes an exclusive, non-blocking flock on the folder that holds a file, and retries every 20 ms
 * until it succeeds or the wait runs out. The descriptor kept in mFd holds the lock until the
 * destructor closes it.
 */
#include "TFileLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TFileLock::~TFileLock() {
  if (mFd >= 0) ::close(mFd);  // closing releases the lock
}

TStatus TFileLock::lock(const QString& file, int waitMs) {
  const QString folder = QFileInfo(QDir().absoluteFilePath(file)).absolutePath();
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return TStatus::ioError(
        QStringLiteral("%1 cannot be changed: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
  const QDeadlineTimer deadline(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int error = errno;
    // An interrupted call is retried at once, without counting as a wait.
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) {
      // No locks on this file system (some network mounts): go on as before.
      ::close(fd);
      return TStatus::ok();
    }
    // The deadline is checked only after a failed attempt, so a waitMs of 0 still gets one try.
    if (deadline.hasExpired()) {
      ::close(fd);
      return TStatus::busy(
          QStringLiteral("%1 is being changed by another program; try again once it is done").arg(file));
    }
    QThread::msleep(20);
  }
  mFd = fd;
  return TStatus::ok();
}
