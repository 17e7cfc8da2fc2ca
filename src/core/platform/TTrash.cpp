#include "TTrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace TTrash {
namespace {

const QByteArray kInfoSuffix = ".trashinfo";
// A trashed name leaves room for ".trashinfo" within one name's length.
constexpr qsizetype kMaxName = NAME_MAX - 10;
// How many numbered names are tried before the trash is taken as unusable.
constexpr int kMaxAttempts = 100000;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

TStatus failure(const QString& path, const QString& why) {
  return TStatus::ioError(QStringLiteral("%1 could not be moved to the wastebasket: %2").arg(path, why));
}

// One trash folder: where it is, and what its ".trashinfo" paths are relative to
// (empty for absolute paths).
struct TTrashDir {
  QByteArray dir;
  QByteArray top;
};

bool isPlainFolder(const QByteArray& path, struct stat& info) {
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes dir (mode 0700, its parents as usual) and its "files" and "info"
// when missing.
bool ensureTrash(const QByteArray& dir) {
  QDir().mkpath(QFile::decodeName(dir.left(dir.lastIndexOf('/'))));
  for (const QByteArray& sub : {dir, dir + "/files", dir + "/info"}) {
    if (::mkdir(sub.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (!isPlainFolder(sub, info)) return false;
  }
  return true;
}

QByteArray homeTrash() {
  return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Trash"));
}

// The top folder of the file system that holds path (a clean absolute name).
QByteArray topFolder(const QByteArray& path, dev_t device) {
  QByteArray top = path;
  while (top.size() > 1) {
    const qsizetype slash = top.lastIndexOf('/');
    const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
    struct stat info {};
    if (::stat(parent.constData(), &info) != 0 || info.st_dev != device) break;
    top = parent;
  }
  return top;
}

// The trash for a file on device: the home trash when it lies on the same
// file system, else the volume's own.
TStatus trashFor(const QByteArray& path, dev_t device, TTrashDir& trash) {
  const QByteArray home = homeTrash();
  const QByteArray dataHome = home.left(home.lastIndexOf('/'));
  QDir().mkpath(QFile::decodeName(dataHome));  // its device decides
  struct stat info {};
  if (::stat(dataHome.constData(), &info) == 0 && info.st_dev == device) {
    if (!ensureTrash(home)) return TStatus::ioError(QStringLiteral("%1 cannot be made").arg(QFile::decodeName(home)));
    trash = {home, {}};
    return TStatus::ok();
  }
  const QByteArray top = topFolder(path, device);
  const QByteArray uid = QByteArray::number(static_cast<qulonglong>(::getuid()));
  const QByteArray prefix = top == "/" ? QByteArray() : top;
  const QByteArray shared = prefix + "/.Trash";
  struct stat sharedInfo {};
  // The administrator's shared trash counts only when it is a real folder with the sticky bit.
  if (isPlainFolder(shared, sharedInfo) && (sharedInfo.st_mode & S_ISVTX) && ensureTrash(shared + '/' + uid)) {
    trash = {shared + '/' + uid, top};
    return TStatus::ok();
  }
  const QByteArray own = prefix + "/.Trash-" + uid;
  struct stat ownInfo {};
  if (ensureTrash(own) && isPlainFolder(own, ownInfo) && ownInfo.st_uid == ::getuid()) {
    trash = {own, top};
    return TStatus::ok();
  }
  return TStatus::ioError(QStringLiteral("the volume at %1 has no trash that can be used").arg(QFile::decodeName(top)));
}

// The name a trashed file gets for the attempt n (n = 1 is its own name):
// "stem.n.ext", the stem cut (at a character's start) so that the name and
// its ".trashinfo" fit.
QByteArray trashName(const QByteArray& name, int n) {
  qsizetype dot = name.lastIndexOf('.');
  if (dot <= 0 || name.size() - dot > 32) dot = name.size();
  QByteArray stem = name.left(dot);
  const QByteArray extension = name.mid(dot);
  const QByteArray number = n > 1 ? "." + QByteArray::number(n) : QByteArray();
  const qsizetype room = kMaxName - extension.size() - number.size();
  if (stem.size() > room) {
    qsizetype cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.truncate(cut);
  }
  return stem + number + extension;
}

// Reserves a name in trash for path by making its ".trashinfo" exclusively.
TStatus reserve(const TTrashDir& trash, const QByteArray& path, QByteArray& name) {
  const QByteArray own = path.mid(path.lastIndexOf('/') + 1);
  QByteArray recorded = path;
  if (!trash.top.isEmpty() && trash.top != "/") recorded = path.mid(trash.top.size() + 1);
  else if (trash.top == "/") recorded = path.mid(1);
  const QByteArray text = "[Trash Info]\nPath=" + recorded.toPercentEncoding("/") + "\nDeletionDate=" +
                          QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toLatin1() + '\n';
  for (int n = 1; n <= kMaxAttempts; ++n) {
    name = trashName(own, n);
    struct stat info {};
    if (::lstat((trash.dir + "/files/" + name).constData(), &info) == 0) continue;
    const QByteArray infoFile = trash.dir + "/info/" + name + kInfoSuffix;
    const int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return TStatus::ioError(errnoText(errno));
    }
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size() &&
                         ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
      ::unlink(infoFile.constData());
      return TStatus::ioError(errnoText(error));
    }
    return TStatus::ok();
  }
  return TStatus::ioError(QStringLiteral("no free name in %1").arg(QFile::decodeName(trash.dir)));
}

void release(const TTrashDir& trash, const QByteArray& name) {
  ::unlink((trash.dir + "/info/" + name + kInfoSuffix).constData());
}

int renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // A file system without the no-replace rename: the name was free a moment ago.
  struct stat info {};
  if (::lstat(to.constData(), &info) == 0) return EEXIST;
  return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

QByteArray absolute(const QString& path) { return QFile::encodeName(QDir::cleanPath(QDir().absoluteFilePath(path))); }

}  // namespace

TStatus moveToTrash(const QString& path) {
  const QByteArray native = absolute(path);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0)
    return errno == ENOENT ? TStatus::notFound(QStringLiteral("%1 does not exist").arg(path))
                           : failure(path, errnoText(errno));
  if (native == "/") return failure(path, QStringLiteral("the root folder is never trashed"));
  TTrashDir trash;
  if (TStatus status = trashFor(native, info.st_dev, trash); !status) return failure(path, status.message());
  QByteArray name;
  if (TStatus status = reserve(trash, native, name); !status) return failure(path, status.message());
  if (const int error = renameNoReplace(native, trash.dir + "/files/" + name); error != 0) {
    release(trash, name);
    return failure(path, errnoText(error));
  }
  return TStatus::ok();
}

TStatus writeToTrash(const QString& originalPath, const std::function<TStatus(const QString& target)>& write) {
  const QByteArray native = absolute(originalPath);
  TTrashDir trash{homeTrash(), {}};
  if (!ensureTrash(trash.dir))
    return failure(originalPath, QStringLiteral("%1 cannot be made").arg(QFile::decodeName(trash.dir)));
  QByteArray name;
  if (TStatus status = reserve(trash, native, name); !status) return failure(originalPath, status.message());
  if (TStatus status = write(QFile::decodeName(trash.dir + "/files/" + name)); !status) {
    release(trash, name);
    return status.withContext(QStringLiteral("%1 could not be moved to the wastebasket").arg(originalPath));
  }
  return TStatus::ok();
}

}  // namespace TTrash
