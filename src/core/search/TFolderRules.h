#pragma once

#include "search/TWorkingList.h"

#include "common/TStatus.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class TdmCatalogData;

// The rules of the folder file list that do not need the disk: which names
// a listing shows, the wildcard match, and the batched catalog look-up that
// recognises catalogued files among listed ones.
class TFolderRules {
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

  // Whether a name is shown by the options and matches one of the patterns.
  static bool shows(const QString& name, const QStringList& patterns, const Options& options);
  // The ";"-separated wildcard list as patterns ("*.*" when empty).
  static QStringList patterns(const QString& wildcards);

  // Case-insensitive wildcard match: "*" any run, "?" one character;
  // "*.*" and "*" match every name, with or without a dot.
  static bool matchesWildcard(QStringView pattern, QStringView name);

  // Whether a name is a thumbnail companion file ("photo_THB.jpg").
  static bool isThumbnailCompanion(const QString& name);

  // Resolves the FileID and StorageMethod of entries (all in one folder)
  // with one catalog query; entries not in the catalog get FileID -1.
  static void lookUp(TdmCatalogData& catalog, QList<TWorkingEntry>& entries, qsizetype first, qsizetype count);
};
