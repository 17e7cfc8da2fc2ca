#include "TFolderListing.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 toMs(const struct statx_timestamp& t) {
  return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

TStatus errnoStatus(int error, const QString& folder) {
  const QString text = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
  if (error == ENOENT || error == ENOTDIR) return TStatus::notFound(text);
  return TStatus::ioError(text);
}

bool isPlainAscii(const char* name) {
  for (const char* p = name; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

// Closes the folder however the read ends.
struct DirCloser {
  DIR* dir;
  ~DirCloser() {
    if (dir) closedir(dir);
  }
};

}  // namespace

TFolderListing::Result TFolderListing::read(const QString& folder, Option option) {
  Result result;
  const QByteArray path = QFile::encodeName(folder);
  // The folder given may itself be a link (a source folder the user chose
  // that way); walks reach sub-folders only by entries that said "folder".
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.status = errnoStatus(errno, folder);
    return result;
  }
  DirCloser dir{fdopendir(fd)};
  if (!dir.dir) {
    const int error = errno;
    ::close(fd);
    result.status = errnoStatus(error, folder);
    return result;
  }
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(dir.dir);
    if (!entry) {
      // The end of the folder, or a read that failed half way: the list so
      // far is not the folder's content and must not be used as such.
      if (errno != 0) {
        result.status = errnoStatus(errno, folder);
        result.entries.clear();
      }
      return result;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;

    unsigned char type = entry->d_type;
    struct statx st {};
    bool statted = false;
    const bool wantStat = option == kStatFiles;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      // The file system does not say, or it is a link: ask, following a link
      // only to learn whether it points at a file.
      const int flags = type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW;
      if (statx(fd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) != 0)
        continue;  // a dangling link or an entry that vanished meanwhile
      statted = true;
      if (S_ISREG(st.stx_mode)) type = DT_REG;
      else if (S_ISDIR(st.stx_mode)) type = entry->d_type == DT_LNK ? DT_LNK : DT_DIR;
      else type = DT_UNKNOWN;
    }
    if (type != DT_REG && type != DT_DIR) continue;  // links to folders, devices, sockets, pipes

    TDirEntry item;
    if (isPlainAscii(name)) {
      item.name = QString::fromLatin1(name);
    } else {
      item.name = QFile::decodeName(name);
      if (QFile::encodeName(item.name) != QByteArray(name)) {
        ++result.undecodableNames;
        continue;
      }
    }
    if (type == DT_DIR) {
      item.kind = TDirEntry::Kind::Folder;
    } else {
      item.kind = TDirEntry::Kind::File;
      if (wantStat && !statted) {
        if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_SIZE | STATX_MTIME, &st) != 0)
          continue;  // removed between the listing and now
        statted = true;
      }
      if (statted) {
        item.size = static_cast<qint64>(st.stx_size);
        item.mtimeMs = toMs(st.stx_mtime);
      }
    }
    result.entries.append(std::move(item));
  }
}
