#pragma once

#include "intake/TFolderScan.h"

#include <QString>

class TdmCatalogData;
struct TScanReport;

// The "Update Database" dialog's boxes, with their defaults.
struct TUpdateChoices {
  bool addNew = true;                       // "Add references for new files"
  bool removeVanished = true;               // "Remove references for files that no longer exist"
  bool keepMissingHardDiskFolders = false;  // "Ignore files in hard drive folders that cannot be located"
  bool keepUnavailableRemovable = true;  // "Ignore files in Network, CD-ROM or Removable drive folders ..."
  bool scanSelected = false;             // "Scan selected folders.." (else all)
  bool withoutConfirmation = false;      // "Perform update without prompting for confirmation"

  // Whether a run scans the folders at all.
  bool scans() const { return addNew || removeVanished; }
  // The folder scan's options for these choices.
  TScanOptions scanOptions() const;
};

// "Update Database": the run of the user's choices. The run scans
// the source folders only when new files are added or vanished ones
// removed; in every case it then optimises the catalog and deletes its old
// backup files.
//
// Main thread, like the catalog.
struct TCatalogUpdate {
  // Modes of the automatic update at start: none, new files, vanished files, both.
  enum class Automatic { None = 0, NewFiles = 1, VanishedFiles = 2, Both = 3 };
  // The choices an automatic update starts from: the mode decides the add
  // and remove boxes, and nothing is asked.
  static TUpdateChoices automaticChoices(Automatic mode, TUpdateChoices from = {});

  // Runs the update over pathIDList (decimal PathIDs joined by ","; empty:
  // every source folder). False when the scan failed or was cancelled; the
  // catalog is optimised either way.
  static bool run(TdmCatalogData& catalog, TFolderScan& scan, const TUpdateChoices& choices,
                  const QString& pathIDList, TScanReport* report);
};
