/*
 * Carries out moves, copies, removals and renames with POSIX calls so that no step overwrites an
 * existing name by accident. transfer first renames a destination that is to be replaced aside
 * under a hidden temporary name. It then either renames the source into place or, for a copy or a
 * cross-device move, builds a full copy under a hidden "part" name beside the destination and
 * renames it in; a move then removes the source. TDone carries the aside name back so the caller
 * can release it after success or restore it on failure. The fault hook lets a test fail the
 * rename, the finished copy or the placed copy.
 */
#include "TDiskTransfer.h"

#include "common/TFolderPrefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The message reads "what: reason", with the reason taken from strerror for the saved errno.
TStatus ioFailure(const QString& what, int error) {
  return TStatus::ioError(QStringLiteral("%1: %2").arg(what, errnoText(error)));
}

// Trailing slashes go first: "/a/b/" becomes "/a/b", whose parent is "/a"; "/a" gives "/", and so
// does a name with no slash at all.
QString parentOf(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

// lstat does not follow a link, so a dangling symbolic link still counts as an existing name.
bool lexists(const QString& path, struct stat* info = nullptr) {
  struct stat local {};
  return ::lstat(native(path).constData(), info ? info : &local) == 0;
}

// Writes all of a file's bytes to a new file and gives it the source's
// permissions and times; the new file is synced before it is closed.
TStatus copyRegular(const QString& from, const QString& to, const struct stat& source) {
  // O_NOFOLLOW makes the open fail if the name has become a link since the caller's lstat.
  const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return ioFailure(QStringLiteral("%1 cannot be read").arg(from), errno);
  // O_EXCL makes the create fail rather than overwrite, and the file starts as owner-only until
  // fchmod gives it the source's mode.
  const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return ioFailure(QStringLiteral("%1 cannot be created").arg(to), error);
  }
  TStatus status;
  static constexpr std::size_t kBuffer = 1 << 20;
  QByteArray buffer(kBuffer, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), kBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = ioFailure(QStringLiteral("%1 cannot be read").arg(from), errno);
      break;
    }
    if (got == 0) break;
    // A short write is continued from where it stopped; the loop also ends as soon as status holds
    // an error.
    for (ssize_t written = 0; written < got && status;) {
      const ssize_t put = ::write(out, buffer.constData() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) status = ioFailure(QStringLiteral("%1 cannot be written").arg(to), errno);
      else written += put;
    }
    if (!status) break;
  }
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
  // st_mode.
  if (status && ::fchmod(out, source.st_mode & 07777) != 0)
    status = ioFailure(QStringLiteral("%1 cannot take the permissions").arg(to), errno);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (status && ::futimens(out, times) != 0)
    status = ioFailure(QStringLiteral("%1 cannot take the times").arg(to), errno);
  // The copy's bytes are synced before it is closed and later renamed into place, so a placed copy
  // is on disk.
  if (status && ::fsync(out) != 0) status = ioFailure(QStringLiteral("%1 cannot be written").arg(to), errno);
  // A close error is taken only when no earlier error is held, so the first failure is the one
  // reported.
  if (::close(out) != 0 && status) status = ioFailure(QStringLiteral("%1 cannot be written").arg(to), errno);
  ::close(in);
  // On any failure the half-written file is unlinked, so a failed copy leaves nothing at `to`.
  if (!status) ::unlink(native(to).constData());
  return status;
}

// Removes a tree below and including path without following links; stops at
// the first failure.
TStatus removeTree(const QString& path) {
  struct stat info {};
  // lstat makes a link to a folder count as a plain name that is unlinked, never a folder to
  // descend into.
  if (::lstat(native(path).constData(), &info) != 0) return ioFailure(path, errno);
  if (S_ISDIR(info.st_mode)) {
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
      if (TStatus status = removeTree(path + u'/' + name); !status) return status;
    if (::rmdir(native(path).constData()) != 0) return ioFailure(QStringLiteral("%1 cannot be removed").arg(path), errno);
    return TStatus::ok();
  }
  if (::unlink(native(path).constData()) != 0) return ioFailure(QStringLiteral("%1 cannot be removed").arg(path), errno);
  return TStatus::ok();
}

// Copies a file, a link or a whole folder to `to`, which must not exist.
TStatus copyTree(const QString& from, const QString& to) {
  struct stat info {};
  if (::lstat(native(from).constData(), &info) != 0) return ioFailure(from, errno);
  if (S_ISLNK(info.st_mode)) {
    // readlink does not add a terminating NUL, so the buffer is cut to the returned size to give
    // the exact link text.
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlink(native(from).constData(), link.data(), link.size());
    if (size < 0) return ioFailure(from, errno);
    link.truncate(size);
    // The link is made with the same text, so a relative link stays relative to its new place.
    if (::symlink(link.constData(), native(to).constData()) != 0)
      return ioFailure(QStringLiteral("%1 cannot be created").arg(to), errno);
    return TStatus::ok();
  }
  if (S_ISREG(info.st_mode)) return copyRegular(from, to, info);
  if (!S_ISDIR(info.st_mode))
    return TStatus::invalid(QStringLiteral("%1 is not a file, folder or link and is not copied").arg(from));
  // The folder is created owner-only so it can be filled even if the source folder is read-only;
  // its mode and times are set only after every entry is copied, because adding entries changes
  // the modification time.
  if (::mkdir(native(to).constData(), 0700) != 0) return ioFailure(QStringLiteral("%1 cannot be created").arg(to), errno);
  const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names)
    if (TStatus status = copyTree(from + u'/' + name, to + u'/' + name); !status) return status;
  ::chmod(native(to).constData(), info.st_mode & 07777);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ::utimensat(AT_FDCWD, native(to).constData(), times, AT_SYMLINK_NOFOLLOW);
  return TStatus::ok();
}

// Whether every folder of a tree can be emptied.
TStatus checkFolderWritable(const QString& folder) {
  if (::access(native(folder).constData(), R_OK | W_OK | X_OK) != 0)
    return ioFailure(QStringLiteral("%1 cannot be emptied").arg(folder), errno);
  const QStringList folders =
      QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : folders)
    if (TStatus status = checkFolderWritable(folder + u'/' + name); !status) return status;
  return TStatus::ok();
}

// Whether a move could remove the source afterwards: its folder (and, for a
// folder, every folder in it) can be written.
TStatus checkRemovable(const QString& path) {
  const QString parent = parentOf(path);
  // Removing an entry needs write and search permission on the folder that holds it.
  if (::access(native(parent).constData(), W_OK | X_OK) != 0)
    return ioFailure(QStringLiteral("%1 cannot be removed from %2").arg(path, parent), errno);
  struct stat info {};
  // A name that is not a folder, or cannot be examined, needs only the check of its parent.
  if (::lstat(native(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return TStatus::ok();
  return checkFolderWritable(path);
}

// A rename that never replaces: 0, or the errno of the failure. The same
// file under another spelling (letter case on a file system that ignores
// it) is renamed with a plain rename, which changes only the spelling.
int renameNoReplaceError(const QString& from, const QString& to) {
  if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
    return 0;
  const int error = errno;
  if (error == EEXIST) {
    struct stat a {};
    struct stat b {};
    // Both names lead to the same device and inode, e.g. "Photo.JPG" to "photo.jpg" on a file
    // system that ignores case; a plain rename then only changes the spelling.
    if (::lstat(native(from).constData(), &a) == 0 && ::lstat(native(to).constData(), &b) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino)
      return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
    return EEXIST;
  }
  if (error == EINVAL) {
    // A file system without the no-replace rename: a hard link never replaces.
    if (::link(native(from).constData(), native(to).constData()) != 0) return errno == EPERM ? EINVAL : errno;
    if (::unlink(native(from).constData()) == 0) return 0;
    // The old name could not be dropped, so the new link is taken away again and the file keeps
    // only its original name.
    const int unlinkError = errno;
    ::unlink(native(to).constData());
    return unlinkError;
  }
  return error;
}

}  // namespace

// For near "/d/a.txt" and tag "part" the names tried are "/d/.a.txt.part-<pid>-0", then "-1", and
// so on, until lstat finds no entry.
QString TDiskTransfer::temporaryName(const QString& near, const QString& tag) {
  const QString folder = parentOf(near);
  const QString base = QFileInfo(near).fileName();
  for (int n = 0;; ++n) {
    const QString name = QStringLiteral("%1/.%2.%3-%4-%5").arg(folder == u"/" ? QString() : folder, base, tag)
                             .arg(::getpid()).arg(n);
    if (!lexists(name)) return name;
  }
}

TStatus TDiskTransfer::renameNoReplace(const QString& from, const QString& to) {
  const int error = renameNoReplaceError(from, to);
  if (error == 0) return TStatus::ok();
  if (error == EEXIST) return TStatus::exists(QStringLiteral("%1 exists already").arg(to));
  return ioFailure(QStringLiteral("%1 cannot be renamed to %2").arg(from, to), error);
}

// canonicalFilePath is empty for a path that does not exist, e.g. a destination folder not yet
// created, so the cleaned paths are then compared as text.
bool TDiskTransfer::isInside(const QString& inner, const QString& outer) {
  const QString a = QFileInfo(inner).canonicalFilePath();
  const QString b = QFileInfo(outer).canonicalFilePath();
  if (a.isEmpty() || b.isEmpty()) return TFolderPrefix::isAtOrBelow(QDir::cleanPath(inner), QDir::cleanPath(outer));
  return TFolderPrefix::isAtOrBelow(a, b);
}

// A folder is a mount point when its device differs from that of "..", or when it is its own
// parent, as "/" is; stat follows links, and an empty path is treated like "/".
bool TDiskTransfer::isMountPoint(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  if (clean == u"/" || clean.isEmpty()) return true;
  struct stat self {};
  struct stat parent {};
  if (::stat(native(clean).constData(), &self) != 0) return false;
  if (::stat(native(clean + QStringLiteral("/..")).constData(), &parent) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

TStatus TDiskTransfer::move(const QString& from, const QString& to, bool replace, TDone& done) {
  return transfer(from, to, replace, true, done);
}

TStatus TDiskTransfer::copy(const QString& from, const QString& to, bool replace, TDone& done) {
  return transfer(from, to, replace, false, done);
}

TStatus TDiskTransfer::remove(const QString& path) { return removeTree(path); }

TStatus TDiskTransfer::release(const TDone& done) {
  if (done.aside.isEmpty() || !lexists(done.aside)) return TStatus::ok();
  return removeTree(done.aside);
}

// The rename never replaces, so if `to` is occupied again the aside copy stays where it is and the
// failure is returned.
TStatus TDiskTransfer::restore(const TDone& done, const QString& to) {
  if (done.aside.isEmpty()) return TStatus::ok();
  return renameNoReplace(done.aside, to);
}

TStatus TDiskTransfer::transfer(const QString& from, const QString& to, bool replace, bool move, TDone& done) {
  // done is cleared first, so an early failure never hands the caller an aside name.
  done = {};
  struct stat source {};
  if (::lstat(native(from).constData(), &source) != 0) return ioFailure(from, errno);
  const bool folder = S_ISDIR(source.st_mode);
  // A folder may not land inside itself: from "/a" to "/a/b/a" fails, because "/a/b" lies inside
  // "/a".
  if (folder && isInside(parentOf(to), from))
    return TStatus::invalid(QStringLiteral("%1 cannot be put inside itself").arg(from));
  struct stat target {};
  if (::lstat(native(to).constData(), &target) == 0) {
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
      return TStatus::invalid(QStringLiteral("%1 and %2 are the same file").arg(from, to));
    // Only a file may replace a file; a folder source or a folder at `to` fails with Exists even
    // with replace set.
    if (!replace || folder || S_ISDIR(target.st_mode))
      return TStatus::exists(QStringLiteral("%1 exists already").arg(to));
    done.aside = temporaryName(to, QStringLiteral("replaced"));
    if (::rename(native(to).constData(), native(done.aside).constData()) != 0) {
      const int error = errno;
      done = {};
      return ioFailure(QStringLiteral("%1 cannot be replaced").arg(to), error);
    }
  }
  TStatus status;
  if (move) {
    // A rename across file systems, or one made to fail by a test: copy,
    // place, then remove.
    bool crossDevice = !fault(Step::Rename);
    if (!crossDevice) {
      const int error = renameNoReplaceError(from, to);
      crossDevice = error == EXDEV;
      if (error == EEXIST) status = TStatus::exists(QStringLiteral("%1 exists already").arg(to));
      else if (error != 0 && !crossDevice)
        status = ioFailure(QStringLiteral("%1 cannot be moved to %2").arg(from, to), error);
    }
    if (crossDevice) status = copyAndPlace(from, to, true);
  } else {
    status = copyAndPlace(from, to, false);
  }
  // done is cleared only when the restore worked, so the caller still learns the aside name if it
  // could not be put back.
  if (!status && !done.aside.isEmpty()) {
    if (restore(done, to)) done = {};
  }
  return status;
}

TStatus TDiskTransfer::copyAndPlace(const QString& from, const QString& to, bool move) {
  // A move checks that its source can be removed before anything is copied, so it fails before
  // writing.
  if (move)
    if (TStatus status = checkRemovable(from); !status) return status;
  // The part name lies in the destination's folder, so the final rename stays on one file system.
  const QString part = temporaryName(to, QStringLiteral("part"));
  TStatus status = copyTree(from, part);
  if (status) status = fault(Step::CopyWritten);
  if (status) status = renameNoReplace(part, to);
  if (!status) {
    (void)removeTree(part);
    return status;
  }
  if (!move) return TStatus::ok();
  // A Placed fault removes the copy at `to` again and leaves the source untouched.
  status = fault(Step::Placed);
  if (!status) {
    (void)removeTree(to);
    return status;
  }
  struct stat info {};
  ::lstat(native(from).constData(), &info);
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(native(from).constData()) == 0) return TStatus::ok();
    const int error = errno;
    (void)removeTree(to);  // the source is whole: the copy goes again
    return ioFailure(QStringLiteral("%1 cannot be removed").arg(from), error);
  }
  // A folder partly removed: its copy is complete and stays, so nothing is
  // lost; what is left of the source is named.
  if (TStatus removed = removeTree(from); !removed)
    return TStatus::failed(QStringLiteral("%1 was copied to %2, but could not be removed completely: %3")
                               .arg(from, to, removed.message()));
  return TStatus::ok();
}
