#include "TVolumeSnapshot.h"

#include "catalog/TdmCatalogData.h"

#include <QFile>

#include <sys/stat.h>

TVolumeSnapshot::TVolumeSnapshot(TdmCatalogData& catalog)
    : mCatalog(catalog), mPrevious(catalog.volumeSource()) {
  if (!mPrevious) mCatalog.setVolumes(this);
}

TVolumeSnapshot::~TVolumeSnapshot() {
  if (!mPrevious) mCatalog.setVolumes(nullptr);
}

TVolumeInfo TVolumeSnapshot::volumeOf(const QString& folder) const {
  struct stat info {};
  // A folder that cannot be reached is told by its name: the system's answer
  // for it does not depend on a device.
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
    const auto unreachable = mByName.find(folder);
    if (unreachable != mByName.end()) return unreachable.value();
    return mByName.insert(folder, TVolumes::system().volumeOf(folder)).value();
  }
  const auto found = mByDevice.find(info.st_dev);
  if (found != mByDevice.end()) return found->second;
  return mByDevice.emplace(info.st_dev, TVolumes::system().volumeOf(folder)).first->second;
}
