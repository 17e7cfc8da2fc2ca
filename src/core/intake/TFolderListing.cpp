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

// A folder that can be listed but not searched: the names are there, but
// nothing can be learnt of the files, so its content is unknown.
TFolderListing::Result unsearchable(const QString& folder) {
  TFolderListing::Result result;
  result.status = errnoStatus(EACCES, folder);
  return result;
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
    int failed = 0;
    const bool wantStat = option == kStatFiles;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      // The file system does not say, or it is a link: ask, following a link
      // only to learn whether it points at a file.
      const int flags = type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW;
      if (statx(fd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) != 0) {
        const int error = errno;
        // A dangling link, a link loop, or an entry that vanished meanwhile.
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) continue;
        if (error == EACCES) return unsearchable(folder);
        // There, but of unknown kind: kept as a file that cannot be read.
        type = DT_REG;
        failed = error;
      } else {
        statted = true;
        if (S_ISREG(st.stx_mode)) type = DT_REG;
        else if (S_ISDIR(st.stx_mode)) type = entry->d_type == DT_LNK ? DT_LNK : DT_DIR;
        else type = DT_UNKNOWN;
      }
    }
    if (type != DT_REG && type != DT_DIR) continue;  // links to folders, devices, sockets, pipes

    TDirEntry item;
    if (isPlainAscii(name)) {
      item.name = QString::fromLatin1(name);
    } else {
      item.name = QFile::decodeName(name);
      if (QFile::encodeName(item.name) != QByteArray(name)) {
        result.undecodable.append(QByteArray(name));
        continue;
      }
    }
    if (type == DT_DIR) {
      item.kind = TDirEntry::Kind::Folder;
    } else {
      item.kind = TDirEntry::Kind::File;
      item.error = failed;
      if (wantStat && !statted && !failed) {
        if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_SIZE | STATX_MTIME, &st) != 0) {
          const int error = errno;
          if (error == ENOENT || error == ENOTDIR) continue;  // removed between the listing and now
          if (error == EACCES) return unsearchable(folder);
          item.error = error;
        } else {
          statted = true;
        }
      }
      if (statted) {
        item.size = static_cast<qint64>(st.stx_size);
        item.mtimeMs = toMs(st.stx_mtime);
      }
    }
    result.entries.append(std::move(item));
  }
}

QString TFolderListing::escapedName(const QByteArray& name) {
  static const char kHex[] = "0123456789ABCDEF";
  QString text;
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n;) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length > 0 && i + length <= n) {
      // Overlong forms and surrogates do not come back as the same bytes.
      const QByteArray bytes = name.mid(i, length);
      const QString piece = QString::fromUtf8(bytes);
      if (piece.toUtf8() == bytes) {
        text += piece;
        i += length;
        continue;
      }
    }
    text += QLatin1String("\\x");
    text += QLatin1Char(kHex[lead >> 4]);
    text += QLatin1Char(kHex[lead & 15]);
    ++i;
  }
  return text;
}
