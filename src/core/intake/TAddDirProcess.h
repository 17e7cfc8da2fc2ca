#pragma once

#include "TFolderListing.h"
#include "TPathIdList.h"
#include "TScanReport.h"

#include "formats/VKLType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TFormatRegistry;
class TProgress;
class TdmCatalogData;

// One use of "add a folder tree to the catalog", shared by the wizard and
// the command line: the format choice and its scan mask, the discovery of the
// folders that hold such files, their source-folder records, dropping some of
// them again, and the scan that adds their files.
//
// Keeps two lists in step: the folders to add and, at the same index, the
// PathID created for each. Messages are the program's own texts, shown
// through the catalog's prompter. Main thread only.
class TAddDirProcess {
public:
  // One line of the format choice list.
  struct FormatChoice {
    QString caption;     // "Images", "Video files", ...
    VKLType category;
    QString extensions;  // the category's list ("*.jpg;*.png;", or "*.*")
  };
  // Unreadable: the start folder itself cannot be read (after telling the user).
  enum class Outcome { Done, NothingFound, AllKnown, Cancelled, Failed, Unreadable };

  explicit TAddDirProcess(TdmCatalogData& catalog);

  // The categories whose extension list is not empty, in the wizard's order.
  static QList<FormatChoice> formatChoices(const TFormatRegistry& registry);
  // The extension lists of the chosen lines joined; "*.*" as soon as the
  // Other category is among them.
  static QString scanMask(const QList<FormatChoice>& chosen);

  // The command line scans right after the discovery: with this on, the scan
  // takes the discovery's folder listings instead of reading every folder
  // again. Off for the wizard, where minutes may pass between the two.
  void setReuseListings(bool reuse) { mReuseListings = reuse; }

  // Finds the folders that hold files of the mask (progress "Retrieving
  // Folders..."). NothingFound after telling the user; Cancelled leaves no folders.
  Outcome discover(const QString& startFolder, bool subFolders, const QString& mask, TProgress& progress);

  // Whether the drive-name question is due for this start folder, and its default answer.
  bool drivePromptWanted(const QString& startFolder) const;
  QString driveNameDefault(const QString& startFolder) const;

  // Makes a source folder of every found folder ("Setting folder, %s").
  // Folders that are source folders already are dropped, or with keepKnown
  // kept with their PathID (the command line scans them again). AllKnown
  // when none is left; Failed removes what was created.
  Outcome registerFolders(const QString& volumeName, bool keepKnown, TProgress& progress);

  // Drops the folders at these rows and removes their (empty) source-folder
  // records. False (after the message) when the records could not be removed.
  bool skipFolders(QList<int> rows);
  // Removes every source folder this process created; the lists are cleared.
  bool removeFolders();

  // The scan of the wizard's Finish: new files of the mask in these folders,
  // their sizes and dates refreshed, nothing removed, no questions. The
  // report also names what the discovery could not read; false when
  // anything failed or was not read.
  bool addFiles(TScanReport* report = nullptr);

  const QStringList& folders() const { return mFolders; }
  const QList<qint64>& pathIDs() const { return mPathIDs; }
  const QString& mask() const { return mMask; }
  // True when the two lists are out of step (an internal error).
  bool listsOutOfStep() const { return mFolders.size() != mPathIDs.size(); }

private:
  TdmCatalogData& mCatalog;
  QString mStart;
  bool mSubFolders = true;
  QString mMask;
  QStringList mFolders;
  QList<qint64> mPathIDs;
  QList<bool> mCreated;  // false for folders kept with keepKnown
  bool mReuseListings = false;
  QHash<QString, TFolderListing::Result> mListings;  // the discovery's, for addFiles only
  QList<TScanReport::Item> mUnreadable;              // what the discovery could not read
};
