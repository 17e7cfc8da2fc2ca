#pragma once

#include "platform/TVolumes.h"

#include <QHash>
#include <QStringList>

#include <sys/types.h>

#include <optional>
#include <unordered_map>

class TdmCatalogData;

// The system's volumes as they are during one batch of catalog work (a
// folder scan, the registration of a tree's folders). Reading the mount table
// and the disk names costs far more than the folder it is asked for, and
// every folder of a tree is asked several times; the snapshot answers once
// per file system, told apart by the device number of the folder. A folder
// that cannot be reached (an entry list naming folders of another machine)
// is matched against the mount table read once for the snapshot, and
// answered once per mount point that holds it.
//
// While it lives, the catalog asks it instead of its own volumes, and gets
// its own volumes back when it ends; snapshots nest. A catalog given other
// volumes than the system's (tests) is left asking those. For bind mounts
// of one file system, mountPoint is that of the first folder asked for.
//
// Main thread, like the catalog. Lookups fail softly, as TVolumes does.
class TVolumeSnapshot final : public TVolumes {
public:
  explicit TVolumeSnapshot(TdmCatalogData& catalog);
  ~TVolumeSnapshot() override;
  TVolumeSnapshot(const TVolumeSnapshot&) = delete;
  TVolumeSnapshot& operator=(const TVolumeSnapshot&) = delete;

  TVolumeInfo volumeOf(const QString& folder) const override;

private:
  TdmCatalogData& mCatalog;
  const TVolumes* mPrevious;  // what the catalog asked before, null for the system's
  mutable std::unordered_map<dev_t, TVolumeInfo> mByDevice;
  // The mount points, read at the first folder that cannot be reached.
  mutable std::optional<QStringList> mMountPoints;
  mutable QHash<QString, TVolumeInfo> mByMountPoint;  // for folders that cannot be reached
};
