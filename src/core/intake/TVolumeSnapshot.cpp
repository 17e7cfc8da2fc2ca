/*
 * Answers volume lookups for one batch of catalog work, caching each answer. For a folder that can
 * be reached, the cache key is its file system's device number. For a folder that cannot, the key
 * is the longest mount point in front of its path, read once from the process's mount table. The
 * object puts itself into the catalog as its volume source only when the catalog had none, and
 * takes itself out again in that case alone.
 */
#include "TVolumeSnapshot.h"

#include "catalog/TdmCatalogData.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

TVolumeSnapshot::TVolumeSnapshot(TdmCatalogData& catalog)
    : mCatalog(catalog), mPrevious(catalog.volumeSource()) {
  // A catalog that already has a volume source keeps it, and this snapshot then caches nothing for
  // it.
  if (!mPrevious) mCatalog.setVolumes(this);
}

TVolumeSnapshot::~TVolumeSnapshot() {
  // Only a snapshot that put itself in takes itself out. The catalog then goes back to the
  // system's volumes.
  if (!mPrevious) mCatalog.setVolumes(nullptr);
}

TVolumeInfo TVolumeSnapshot::volumeOf(const QString& folder) const {
  struct stat info {};
  // stat succeeds only for a folder that exists; its st_dev tells file systems apart.
  if (::stat(QFile::encodeName(folder).constData(), &info) == 0) {
    const auto found = mByDevice.find(info.st_dev);
    if (found != mByDevice.end()) return found->second;
    // The first folder asked for on a device decides the cached answer for every folder on it.
    return mByDevice.emplace(info.st_dev, TVolumes::system().volumeOf(folder)).first->second;
  }
  // A folder that cannot be reached is told by its name: the system's answer
  // is that of the last, longest mount point in front of it, as the system's
  // own lookup picks it.
  if (!mMountPoints) {
    // The optional is set before reading, so a table that cannot be opened is not tried again; it
    // stays an empty list.
    mMountPoints.emplace();
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly | QIODevice::Text)) {
      for (const QByteArray& line : table.readAll().split('\n')) {
        QString mountPoint, device, fileSystem, numbers;
        if (!TSystemVolumes::parseMountInfoLine(QString::fromUtf8(line).trimmed(), mountPoint, device, fileSystem,
                                                numbers))
          continue;
        // A trailing "/" is added so "/mnt/a/" does not match "/mnt/ab/x/".
        if (!mountPoint.endsWith(u'/')) mountPoint += u'/';
        mMountPoints->append(mountPoint);
      }
    }
  }
  QString path = QDir::cleanPath(folder);
  // The folder also gets a trailing "/", so a folder that is itself a mount point matches it.
  if (!path.endsWith(u'/')) path += u'/';
  QString holder;
  // Example: with "/" and "/mnt/data/" in the table, "/mnt/data/x" is held by "/mnt/data/". Among
  // equal lengths the later entry wins because of >=, as in a mount stacked on top.
  for (const QString& mountPoint : *mMountPoints)
    if (path.startsWith(mountPoint) && mountPoint.size() >= holder.size()) holder = mountPoint;
  const auto known = mByMountPoint.find(holder);
  if (known != mByMountPoint.end()) return known.value();
  // Folders under one mount point share this answer, taken from the first of them that was asked
  // for. With no match, the empty key is used.
  return mByMountPoint.insert(holder, TVolumes::system().volumeOf(folder)).value();
}
