/*
 * write goes through QSaveFile, which writes beside the target and renames only at commit.
 * writeCache does the same with a QTemporaryFile and a plain rename, without flushing to disk.
 * syncFolder fsyncs a folder so that a rename itself is stored.
 */
#include "TSafeFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace TSafeFile {

TStatus write(const QString& path, const QByteArray& content) {
  return write(path, [&content](QIODevice& out) { return out.write(content) == content.size(); });
}

TStatus write(const QString& path, const std::function<bool(QIODevice&)>& writer) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  if (!writer(file)) {
    // The reason is taken before the write is cancelled; a writer that returns false with no
    // device error is reported as stopped.
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QStringLiteral("writing stopped");
    file.cancelWriting();
    file.commit();  // discards the temporary file; the old one stays
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
  }
  if (!file.commit())
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  return TStatus::ok();
}

TStatus writeCache(const QString& path, const QByteArray& content) {
  // QTemporaryFile makes the file exclusively, with owner-only permissions.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open())
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  // On a short write or a failed flush this returns early, and auto-remove is still on, so the
  // QTemporaryFile destructor deletes the partial file.
  if (file.write(content) != content.size() || !file.flush())
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  file.close();
  // rename() replaces an older file in one step; QFile::rename would refuse.
  if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  // Auto-remove is turned off only after the rename succeeds, so every earlier return discards the
  // temporary file.
  file.setAutoRemove(false);
  return TStatus::ok();
}

bool syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace TSafeFile
