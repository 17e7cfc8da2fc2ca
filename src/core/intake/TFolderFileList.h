#pragma once

#include "search/TFolderRules.h"
#include "search/TWorkingList.h"

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class TdmCatalogData;

// Reads one folder into the entries of the folder file list.
//
// Only regular files are listed (a link to one counts): FIFOs, sockets and
// devices are never opened, links that lead nowhere are left out, and
// sub-folders belong to the folder tree. The options are read afresh for
// each listing, so a changed option needs no restart.
class TFolderFileList {
  Q_DECLARE_TR_FUNCTIONS(TFolderFileList)

public:
  // Lists folder (with or without a trailing "/") for the ";"-separated
  // wildcards, in name order. A missing folder gives NotFound with the
  // message to show. With a catalog, the folder's PathID is looked up and
  // the first files' FileID and StorageMethod come from one query.
  static TStatus list(const QString& folder, const QString& wildcards, const TFolderRules::Options& options,
                      TdmCatalogData* catalog, QList<TWorkingEntry>& out);

  // Whether a file is listed like a folder (a ZIP archive).
  static bool isArchive(const QString& fileName);
  // Lists the members of a ZIP archive as entries of the folder "archive/"
  // (FileID -1, PathID -5, the member's name, size and date); folders and
  // links inside the archive are left out. Shown options apply as for folders.
  static TStatus listArchive(const QString& archive, const TFolderRules::Options& options,
                             QList<TWorkingEntry>& out);
};
