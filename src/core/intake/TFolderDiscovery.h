#pragma once

#include "TFileMask.h"

#include "common/TStatus.h"

#include "TFolderListing.h"
#include "TScanReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TProgress;

// Finds the folders of a tree that hold files of the chosen types: the first
// step of adding a folder tree to the catalog. Only folders with at least one
// matching file of their own are kept, in walk order (each folder before its
// sub-folders). Dot-folders are not walked; sub-folders that cannot be read
// (no permission, a path longer than the system allows) and names that are
// not valid text are skipped and named in unreadable, each with the reason.
//
// Progress: "Retrieving Folders..." / "Checking the folder, %s" for each folder
// walked, without a bar; a cancel stops the walk and leaves no folders.
//
// Runs on the caller's thread.
class TFolderDiscovery {
public:
  struct Result {
    TStatus status;         // Invalid for an empty start or "/"; Cancelled; NotFound
                            // or IoError when the start folder cannot be read
    QStringList folders;    // without a trailing "/"
    QList<TScanReport::Item> unreadable;
  };

  // With listings, the kept folders' listings (with sizes and dates) are
  // stored there too, keyed by the folder with a trailing "/", for a scan
  // that runs right after this walk: those of the first folders walked, up
  // to a fixed number of entries in all (the scan reads the others again).
  static Result discover(const QString& startFolder, bool subFolders, const TFileMask& mask,
                         TProgress& progress, QHash<QString, TFolderListing::Result>* listings = nullptr);
};
