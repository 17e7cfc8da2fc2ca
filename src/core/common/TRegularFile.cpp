#include "TRegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TRegularFile::TRegularFile(const QString& fileName) {
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  // Reads of a regular file block as usual: a file on a slow disk is read whole.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  mFd = fd;
  mSize = info.st_size;
}

TRegularFile::~TRegularFile() {
  if (mFd >= 0) ::close(mFd);
}

QString TRegularFile::descriptorPath() const {
  return mFd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(mFd);
}
