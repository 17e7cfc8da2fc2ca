// A folder's complete new files, from the kernel's inotify events.
#include "TFolderWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Renames inside the folder pair an IN_MOVED_FROM with the IN_MOVED_TO that
// follows it at once; older unpaired ones moved out of the folder.
constexpr qsizetype kMovedFromKept = 256;

}  // namespace

TFolderWatcher::TFolderWatcher(QObject* parent) : QObject(parent) {}

TFolderWatcher::~TFolderWatcher() {
  stop();
}

bool TFolderWatcher::watch(const QString& folder) {
  stop();
  mError.clear();
  const QFileInfo info(folder);
  if (!info.isDir()) {
    mError = tr("The folder %1 cannot be located.").arg(folder);
    return false;
  }
  mFolder = QDir::cleanPath(info.absoluteFilePath());
  mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (mFd < 0) {
    mError = tr("The folder cannot be watched: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  // The watch comes before the listing, so no file falls between the two.
  mWatch = inotify_add_watch(mFd, QFile::encodeName(mFolder).constData(),
                             IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF |
                                 IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK);
  if (mWatch < 0) {
    mError =
        tr("The folder %1 cannot be watched: %2").arg(mFolder, QString::fromLocal8Bit(std::strerror(errno)));
    stop();
    return false;
  }
  mKnown = listFiles(mFolder);
  mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Read, this);
  connect(mNotifier, &QSocketNotifier::activated, this, &TFolderWatcher::readEvents);
  return true;
}

void TFolderWatcher::stop() {
  delete mNotifier;
  mNotifier = nullptr;
  if (mFd >= 0) ::close(mFd);  // closing drops the watch with it
  mFd = -1;
  mWatch = -1;
  mKnown.clear();
  mMovedFrom.clear();
  mMovedFromOrder.clear();
}

QSet<QString> TFolderWatcher::listFiles(const QString& folder) {
  QSet<QString> names;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    it.next();
    if (it.fileInfo().isFile()) names.insert(it.fileName());
  }
  return names;
}

QStringList TFolderWatcher::newNames(const QSet<QString>& before, const QSet<QString>& now) {
  QStringList added;
  for (const QString& name : now)
    if (!before.contains(name)) added.append(name);
  std::sort(added.begin(), added.end());
  return added;
}

void TFolderWatcher::arrived(const QString& name, QStringList& batch) {
  // A file deleted again before we got here, or a link to a folder, is not shown.
  const QString fullName = mFolder + QLatin1Char('/') + name;
  if (!QFileInfo(fullName).isFile()) return;
  mKnown.insert(name);
  batch.append(fullName);
}

void TFolderWatcher::readEvents() {
  alignas(inotify_event) char buffer[64 * 1024];
  QStringList batch;
  bool gone = false;
  while (mFd >= 0 && !gone) {
    const ssize_t got = ::read(mFd, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: all read
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: the listing says what arrived meanwhile.
        const QSet<QString> now = listFiles(mFolder);
        for (const QString& name : newNames(mKnown, now)) batch.append(mFolder + QLatin1Char('/') + name);
        mKnown = now;
        continue;
      }
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        gone = true;
        break;
      }
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const QString name = QFile::decodeName(event->name);
      if (event->mask & IN_CLOSE_WRITE) {
        // Written again while already known: not a new file.
        if (!mKnown.contains(name)) arrived(name, batch);
      } else if (event->mask & IN_MOVED_FROM) {
        // Known or not, the name is free now; an IN_MOVED_TO with this cookie makes it a rename.
        mMovedFrom.insert(event->cookie, mKnown.remove(name) ? name : QString());
        mMovedFromOrder.append(event->cookie);
        if (mMovedFromOrder.size() > kMovedFromKept) mMovedFrom.remove(mMovedFromOrder.takeFirst());
      } else if (event->mask & IN_MOVED_TO) {
        if (const auto from = mMovedFrom.constFind(event->cookie); from != mMovedFrom.constEnd()) {
          // Renamed inside the folder: a complete file stays complete and is not new.
          if (!from->isNull()) mKnown.insert(name);
          mMovedFrom.erase(from);
          mMovedFromOrder.removeOne(event->cookie);
        } else if (!mKnown.contains(name)) {
          arrived(name, batch);
        }
      } else if (event->mask & IN_DELETE) {
        mKnown.remove(name);
      }
    }
  }
  std::sort(batch.begin(), batch.end());
  batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
  if (!batch.isEmpty()) emit filesArrived(batch);
  if (gone) {
    stop();
    emit folderGone();
  }
}
