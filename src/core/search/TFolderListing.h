#pragma once

#include "search/TWorkingList.h"

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringView>

class TdmCatalogData;

// Reads one folder into working-list entries: which files are listed, and
// which of them are recognised as catalogued.
//
// Only regular files are listed (through symbolic links that lead to one):
// FIFOs, sockets and devices are never opened, and links that lead nowhere
// are left out. The options are read afresh for each listing.
class TFolderListing {
  Q_DECLARE_TR_FUNCTIONS(TFolderListing)

public:
  struct Options {
    bool showHidden = false;    // names starting with "."
    bool showTHBFiles = false;  // "_THB." / "_THB_" thumbnail companions
    // The detail grid shows catalog columns, so the first kLookupLimit files
    // are looked up in the catalog; thumbnail views look none up.
    bool fullDetails = true;
  };

  // How many files of a listing are looked up while listing; the rest keep
  // FileID -5 and are resolved when shown.
  static constexpr int kLookupLimit = 99;

  // Lists folder (with or without a trailing "/") for the ";"-separated
  // wildcards, in name order. A missing folder gives NotFound with the
  // message to show. With a catalog, the folder's PathID is looked up and
  // the first files' FileID and StorageMethod come from one query.
  static TStatus list(const QString& folder, const QString& wildcards, const Options& options,
                      TdmCatalogData* catalog, QList<TWorkingEntry>& out);

  // Case-insensitive wildcard match: "*" any run, "?" one character;
  // "*.*" and "*" match every name, with or without a dot.
  static bool matchesWildcard(QStringView pattern, QStringView name);

  // Whether a name is a thumbnail companion file ("photo_THB.jpg").
  static bool isThumbnailCompanion(const QString& name);

  // Resolves the FileID and StorageMethod of entries (all in one folder)
  // with one catalog query; entries not in the catalog get FileID -1.
  static void lookUp(TdmCatalogData& catalog, QList<TWorkingEntry>& entries, qsizetype first, qsizetype count);
};
