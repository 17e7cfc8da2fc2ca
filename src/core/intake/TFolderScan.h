#pragma once

#include "TFolderListing.h"
#include "TScanReport.h"

#include "catalog/TdmCatalogData.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TChecksumReadAhead;
class TFileMask;
class TMountTable;
class TPathIdList;

// The five choices of one scan run, and the mount table it judges missing
// folders by (the system's when null; tests give their own).
struct TScanOptions {
  bool addNew = true;
  bool removeVanished = false;
  bool keepMissingHardDiskFolders = false;
  bool keepUnavailableRemovable = true;  // carried; unreachable removable folders are always kept
  bool confirm = true;
  const TMountTable* mounts = nullptr;
  // Listings of folders read moments ago in this process (keyed by the
  // folder with a trailing "/", read with sizes and dates): the run uses
  // them instead of reading those folders again.
  const QHash<QString, TFolderListing::Result>* listings = nullptr;

  // The callers' choices: the add-files wizard's Finish (new folders only,
  // no questions), and "Add Folder to Database" checking a source folder.
  static TScanOptions wizardFinish() { return {true, false, false, false, false}; }
  static TScanOptions addFolder() { return {true, false, true, true, true}; }
};

// The folder scan: brings the catalog in step with its source folders. Used
// by the add-files wizard (new folders), "Add Folder to Database" and the
// catalog update. It works on the open catalog of the data module it is
// given, through that module's records and its prompter and progress.
//
// Main thread, like the catalog. One object may run several scans.
class TFolderScan {
  Q_DECLARE_TR_FUNCTIONS(TFolderScan)
public:
  explicit TFolderScan(TdmCatalogData& catalog) : mCatalog(catalog) {}

  // Shows the list of entries a run is about to remove; true to remove them.
  // Without one, the prompter asks.
  using DeletionListPrompt = std::function<bool(const QStringList& sortedNames)>;
  void setDeletionListPrompt(DeletionListPrompt prompt) { mDeletionListPrompt = std::move(prompt); }

  // Walks the source folders: refreshes sizes and dates of catalogued files,
  // inserts new files of the mask in the folders of pathIDList (decimal
  // PathIDs joined by ","; empty = all), and with removeVanished removes
  // entries of vanished files. A folder that cannot be read, or whose disk
  // is not mounted, is never taken for an empty one: its entries stay and the
  // run deletes nothing. Changes are committed in batches of a few thousand
  // files or a fraction of a second, never file by file; a run that is
  // killed loses at most the last batch, which the next run finds new
  // again. False when cancelled or when something failed (the report says
  // what).
  bool updateVKLDatabase(const QString& pathIDList, const QString& mask, const TScanOptions& options,
                         TScanReport* report = nullptr);

private:
  enum class FolderState { Listed, Missing, KeptAbsent, Unavailable };
  class Batch;

  FolderState folderState(const TdmCatalogData::TSourceFolder& source, const TFolderListing::Result& listing,
                          const TMountTable& mounts) const;
  // False when the folder's path now leads onto another volume than the one
  // recorded for it.
  bool onRecordedVolume(const TdmCatalogData::TSourceFolder& source) const;
  // Records entries as found on disk for this run (see mSeen).
  void markSeen(qint64 fileID);
  TStatus markFolderSeen(qint64 pathID, bool storedOnly);
  bool vanished(qint64 fileID) const;
  // At removal time: the entry still names a file on disk that is not there
  // (not moved, stored or removed by another program since the walk).
  bool stillGone(qint64 fileID);
  bool scanFolder(const TdmCatalogData::TSourceFolder& source, const TFolderListing::Result& listing,
                  qsizetype index, qsizetype count, qint64 maximum, const TFileMask& mask,
                  const TFileMask& falseExtensions, const TPathIdList& chosen, const TScanOptions& options,
                  Batch& batch, TChecksumReadAhead* checksums, TScanReport& r, bool& errorFlag);
  bool insertScannedFile(const QString& fullName, const TDirEntry& entry, qint64 pathID, bool noDefaultKeywords,
                         TChecksumReadAhead* checksums, TScanReport& r);
  bool removeVanishedEntries(qint64 maximum, const TScanOptions& options, const TPathIdList& chosen, TScanReport& r);
  bool confirmDeletionList(const QStringList& names);

  TdmCatalogData& mCatalog;
  DeletionListPrompt mDeletionListPrompt;
  // A run that removes vanished entries: one flag per FileID that existed
  // when it started, set when the file was found (or its folder could not be
  // looked at). Kept in memory, so that a file found unchanged costs no
  // write; entries made during the run are never vanished.
  std::vector<bool> mSeen;
};
