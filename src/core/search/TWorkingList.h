#pragma once

#include "search/TdmTempDB.h"

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TFormatRegistry;
class TPrompter;
class TVolumes;
class TdmCatalogData;

// One listed file of a working table. Special values: FileID -1 (folder not
// catalogued, or a ZIP member), -5 (not looked up); PathID -5 (not stored);
// FileSize -9 (the file was not found); an invalid FileDate (unknown);
// StorageMethod 1 (stored in the catalog), -5 (unknown).
struct TWorkingEntry {
  qint64 KeyID = -1;
  qint64 FileID = -5;
  QString Filename;
  qint64 PathID = -5;
  QString Path;  // the folder with a trailing "/", or one of the stored-file texts
  QString OriginalExtension;
  int VKLFileType = -1;
  QDateTime FileDate;
  qint64 FileSize = 0;
  int StorageMethod = -5;
};

// The operations on one working table (the folder list or the favorites
// list): adding, locating, renaming, removing and reordering entries.
// Folders are kept in one form (trailing "/") and names compare exactly,
// as the file system does.
//
// GUI thread, with the TdmTempDB it is given.
class TWorkingList {
  Q_DECLARE_TR_FUNCTIONS(TWorkingList)

public:
  TWorkingList(TdmTempDB& temp, TdmTempDB::Table table, const TFormatRegistry& formats);

  // Adds an entry; OriginalExtension and VKLFileType come from the name.
  // before < 0 appends (the entry's PathID becomes -5); otherwise the entry
  // goes in front of the entry with that key and keeps its PathID.
  // Returns the new key, or -1.
  qint64 add(TWorkingEntry entry, qint64 before = -1);
  // Adds a file to the favorites list unless it is listed already
  // (Exists: the caller beeps). A name of no supported format is added only
  // when the prompter is answered Yes (Cancel gives Cancelled).
  // Replaces the whole list with entries, in their order, keeping each
  // entry's PathID (a folder's listing); the new keys are written back into
  // entries. One transaction, so a large folder is listed at once.
  TStatus fill(QList<TWorkingEntry>& entries);
  TStatus addFavorite(const TWorkingEntry& entry, qint64 before, TPrompter& prompter, qint64* key = nullptr);
  TStatus remove(qint64 key);

  std::optional<TWorkingEntry> entry(qint64 key);
  QList<TWorkingEntry> entries();

  // The key of the entry of a full file name, or -1.
  qint64 keyOfFullName(const QString& fullName);
  // Typing a letter: the next entry after current whose name starts with it
  // (case-insensitively), else the first such entry; -1 when none.
  qint64 jumpToLetter(QChar letter, qint64 currentKey);
  // The same rule over names in the order shown: the index of the name to
  // go to from current (-1: none yet), or -1.
  static int nextStartingWith(const QStringList& names, QChar letter, int current);

  // After a rename or move: folder and name when not empty, date when valid.
  // Another entry that already has the new folder and name is removed.
  TStatus rename(qint64 key, const QString& folder, const QString& name, const QDateTime& date = {});
  // Swaps an entry with its neighbour. Failed at either end, or when both
  // list the same file (the caller beeps).
  TStatus move(qint64 key, bool up);

  // Removes the entries whose files are gone, but only where the folder is
  // there on a fixed, local volume: a file on an unmounted share, a removed
  // card or a network volume keeps its entry. A folder that is gone too goes
  // when diskAbsent says its disk is there and the nearest folder above it
  // is on such a volume (it was deleted); without diskAbsent it stays.
  // Stored files are skipped. Returns how many entries were removed.
  int cleanMissing(const TVolumes& volumes,
                   const std::function<bool(const QString& folder)>& diskAbsent = {});

  // A favorites line "BLOB#" FileID "/" name (the prefix in any case) as an
  // entry: from the open catalog when it has that file under that name, else
  // marked as a file of another catalog (FileID -1 when the number is not
  // one). nullopt when the line is not such a line or names no file.
  static std::optional<TWorkingEntry> storedEntry(const QString& line, TdmCatalogData* catalog);

  // Whether a listed file passes the type filter's code (TFileTypeFilter::Code,
  // or a VKLFileType).
  static bool passesTypeFilter(int filterCode, int vklFileType);
  static QString currentDatabaseText() { return tr("(Current Database)"); }
  static QString differentDatabaseText() { return tr("(Different Database)"); }

private:
  QString table() const { return TdmTempDB::tableName(mTable); }
  void complete(TWorkingEntry& entry) const;
  TStatus write(const TWorkingEntry& entry, qint64 key);

  TdmTempDB& mTemp;
  TdmTempDB::Table mTable;
  const TFormatRegistry& mFormats;
};
