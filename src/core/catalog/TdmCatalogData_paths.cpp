// Source folders: how folder paths are normalised, stored (with the "%"
// wildcard), told apart per volume, found, inserted, renamed, relocated and
// removed with their entries.
#include "TCatalogSchema.h"
#include "TdmCatalogData.h"
#include "TRecordSettingNames.h"
#include "common/TFolderPrefix.h"
#include "common/TPrompter.h"
#include "common/TProgress.h"
#include "common/TSqlTransaction.h"
#include "platform/TSettingsStore.h"
#include "platform/TVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The section name for both the wildcard read in wildcard() and the write in setWildcard(), so the
// two always reach the same settings entry.
const QString kMain;

using TFolderPrefix::isAtOrBelow;
using TFolderPrefix::joinPrefix;
using TFolderPrefix::replacePrefix;

// Trims surrounding whitespace, then drops at most one trailing '/'; a lone "/" is kept as the
// root. For example " /media/x/ " gives "/media/x", and "a//" gives "a/".
QString withoutTrailingSlash(QString path) {
  path = path.trimmed();
  if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

// --- Normalising -------------------------------------------------------------

QString TdmCatalogData::wildcard() const {
  // The stored value is normalised on every read, so a wildcard written with a trailing slash
  // still works as a plain prefix in isAtOrBelow and joinPrefix.
  return withoutTrailingSlash(mSettings.readString(kMain, QString::fromLatin1(TRecordSettingNames::kWildcard)));
}

// The directory cache is cleared because its cached PathIDs were found by expanding and storing
// paths with the old wildcard.
void TdmCatalogData::setWildcard(const QString& value) {
  mSettings.writeString(kMain, QString::fromLatin1(TRecordSettingNames::kWildcard), withoutTrailingSlash(value));
  mDirectoryCache = {};
}

// Works in three steps: it strips a leading "!label!" marker, then expands a leading '%' through
// the given wildcard, then adds or strips the trailing slash. For example "!Disk1!photos/" with
// trailingSlash false becomes "photos". A '%' path is left unexpanded when the wildcard is empty.
QString TdmCatalogData::fixpathWith(const QString& path, bool trailingSlash, const QString& wildcard) {
  // Never trimmed: "photos " and "photos" are two folders.
  QString result = path;
  if (result.isEmpty()) return result;
  if (result.startsWith(u'!')) {
    // "!label!path": the label only told the user which medium to insert.
    const qsizetype end = result.indexOf(u'!', 1);
    // A marker with no closing '!' leaves nothing of the path, so the result is the empty string.
    result = end < 0 ? QString() : result.mid(end + 1);
    if (result.isEmpty()) return result;
  }
  if (result.startsWith(u'%') && !wildcard.isEmpty()) result = joinPrefix(wildcard, result.mid(1));
  // The size check in the else branch keeps "/" intact when slashes are stripped, the same as
  // withoutTrailingSlash does.
  if (trailingSlash) {
    if (!result.endsWith(u'/')) result += u'/';
  } else if (result.size() > 1 && result.endsWith(u'/')) {
    result.chop(1);
  }
  return result;
}

// Uses the wildcard as it is currently set, so results can change after setWildcard().
QString TdmCatalogData::fixpath(const QString& path, bool trailingSlash) const {
  return fixpathWith(path, trailingSlash, wildcard());
}

// Reverses the '%' expansion for storage. With wildcard "/media/x", the folder "/media/x/photos/"
// becomes "/media/x/photos" and then "%/photos". A wildcard of "/" is never used, since every
// absolute path lies below it. The result never has a trailing slash because fixpath is called
// with false.
QString TdmCatalogData::storedPathForm(const QString& folder) const {
  const QString path = fixpath(folder, false);
  const QString prefix = wildcard();
  if (prefix.isEmpty() || prefix == u"/" || !isAtOrBelow(path, prefix)) return path;
  return QStringLiteral("%") + path.mid(prefix.size());
}

// --- Volumes -------------------------------------------------------------------

const TVolumes& TdmCatalogData::volumes() const { return mVolumes ? *mVolumes : TVolumes::system(); }

// A folder counts only if its volume is readable and is either removable or optical; only such
// folders get a volume key in pathToPathID and batchRelocate.
bool TdmCatalogData::isRemovableFolder(const QString& folder) const {
  const TVolumeInfo info = volumes().volumeOf(fixpath(folder, true));
  return info.readable && (info.removable || info.optical);
}

// The volume name is the UUID when the record prefers serials and one exists; otherwise it is the
// label, and failing that the mount point. It is cut to the column width. An unreadable volume
// yields the caller's default, usually kUnknownVolume.
QString TdmCatalogData::volumeIdentifier(const QString& folder, const QString& defaultValue) const {
  const TVolumeInfo info = volumes().volumeOf(fixpath(folder, true));
  if (!info.readable) return defaultValue;
  QString id = mRecord.volumeBySerial && !info.uuid.isEmpty() ? info.uuid : info.label;
  // Without a name of its own, the place it is mounted tells the volume from
  // the one beneath it: an unmounted disk must not pass for its empty folder.
  if (id.isEmpty()) id = info.mountPoint;
  return id.left(TCatalogSchema::kVolumeNameSize);
}

// Unreadable volumes show as "*Untitled*"; setDriveDisplayName treats that name as a placeholder
// and not as a real volume.
QString TdmCatalogData::volumeDisplayName(const QString& folder) const {
  const TVolumeInfo info = volumes().volumeOf(fixpath(folder, true));
  if (!info.readable) return QStringLiteral("*Untitled*");
  return info.label.left(TCatalogSchema::kDriveDisplayNameSize);
}

// This is the single invalidation point after any vkl_path change. It drops the one-entry lookup
// cache, marks the catalog changed and tells listeners that cached paths are stale.
void TdmCatalogData::pathsChanged() {
  mDirectoryCache = {};
  mChanged = true;
  emit pathCacheStale();
}

// --- Finding and inserting -------------------------------------------------------

qint64 TdmCatalogData::pathToPathID(const QString& folder, const QString& volume, bool useCache, bool checkVolume) {
  // The volume is resolved before the cache is asked: the same path on another
  // removable volume (a stick swapped for another) is another folder.
  QString volumeKey = checkVolume ? volume : QString();
  // A volume key is worked out here only for removable folders when the caller gives none, so on
  // fixed disks the path alone identifies the folder.
  if (checkVolume && volumeKey.isEmpty() && isRemovableFolder(folder))
    volumeKey = volumeIdentifier(folder, kUnknownVolume);
  // The cache holds one entry, keyed by the raw folder string as passed in and by the volume key;
  // the same folder spelled differently misses.
  if (useCache && !mDirectoryCache.path.isEmpty() && mDirectoryCache.path == folder &&
      mDirectoryCache.volume == volumeKey)
    return mDirectoryCache.pathID;
  // The entry is primed before the query, so a miss caches -1 too. A repeat call then returns -1
  // until pathsChanged() or setWildcard() clears the cache.
  mDirectoryCache = {folder, volumeKey, -1};

  const QString path = fixpath(folder, false);
  const QString stored = storedPathForm(path);
  // Rows written by older versions may carry a trailing separator.
  QStringList candidates{path, path + u'/'};
  if (stored != path) candidates << stored << stored + u'/';

  // With a volume key, rows must also match VolumeName under the UNOCASE collation. ORDER BY
  // PathID picks the lowest id when duplicate rows exist.
  const QString sql = volumeKey.isEmpty()
                          ? QStringLiteral("SELECT PathID FROM vkl_path WHERE Path = ?1 ORDER BY PathID LIMIT 1")
                          : QStringLiteral("SELECT PathID FROM vkl_path WHERE Path = ?1 AND VolumeName = ?2 "
                                           "COLLATE UNOCASE ORDER BY PathID LIMIT 1");
  for (const QString& candidate : candidates) {
    // The statement comes from a shared cache, so it is reset after every use, hit or miss, so
    // that the next candidate or caller binds afresh.
    TSqlStatement* stmt = mDb.cached(sql);
    if (!stmt) return -1;
    stmt->bind(1, candidate);
    if (!volumeKey.isEmpty()) stmt->bind(2, volumeKey);
    if (stmt->next()) {
      mDirectoryCache.pathID = stmt->int64(0);
      stmt->reset();
      return mDirectoryCache.pathID;
    }
    stmt->reset();
  }
  return -1;
}

// Returns -2 when refuseExisting is set and a volume-checked lookup already finds the folder, -1
// when the write fails, and otherwise the row id. A positive editPathID rewrites that row in place
// and returns the same id.
qint64 TdmCatalogData::insertpath(const QString& folder, const QString& displayName, qint64 editPathID,
                                  bool refuseExisting) {
  if (refuseExisting && pathToPathID(folder, {}, true, true) >= 0) return -2;
  // The stored Path is the '%' form without a trailing slash, while the volume and display name
  // are taken from the expanded, slash-terminated folder.
  const QString expanded = fixpath(folder, true);
  const QString stored = storedPathForm(expanded);
  const QString volume = volumeIdentifier(expanded, kUnknownVolume);
  // A caller-supplied display name is cut to 30 characters; otherwise the volume label is used.
  const QString display = displayName.isEmpty() ? volumeDisplayName(expanded) : displayName.left(30);
  TStatus status;
  if (editPathID > 0) {
    status = mDb.execute(QStringLiteral("UPDATE vkl_path SET Path = ?, DriveDisplayName = ?, VolumeName = ? "
                                        "WHERE PathID = ?"),
                         stored, display, volume, editPathID);
  } else {
    status = mDb.execute(QStringLiteral("INSERT INTO vkl_path (Path, DriveDisplayName, VolumeName) VALUES (?, ?, ?)"),
                         stored, display, volume);
  }
  // The cache is invalidated even when the write failed, so no stale PathID survives either
  // outcome.
  pathsChanged();
  if (!status) {
    mPrompter.warning(tr("Error inserting Folder, %1, into the database.").arg(expanded));
    return -1;
  }
  return editPathID > 0 ? editPathID : mDb.lastInsertRowId();
}

// Returns the raw stored form, possibly starting with '%'. Ids of zero or below return empty
// without a query, and so does an id with no row.
QString TdmCatalogData::pathIDToPath(qint64 pathID) {
  if (pathID <= 0) return {};
  return mDb.queryValue(QStringLiteral("SELECT Path FROM vkl_path WHERE PathID = ?"), pathID).toString();
}

// Expands the stored form through the current wildcard, with a trailing slash, ready for appending
// a file name.
QString TdmCatalogData::pathIDToFolder(qint64 pathID) {
  const QString stored = pathIDToPath(pathID);
  return stored.isEmpty() ? QString() : fixpath(stored, true);
}

// Each entry carries both the raw stored Path and its expanded folder, listed in order of the
// stored Path rather than the expanded one.
QList<TdmCatalogData::TSourceFolder> TdmCatalogData::sourceFolders() {
  QList<TSourceFolder> folders;
  TSqlStatement stmt =
      mDb.prepare(QStringLiteral("SELECT PathID, Path, VolumeName, DriveDisplayName FROM vkl_path ORDER BY Path"));
  while (stmt.next())
    folders.append({stmt.int64(0), stmt.text(1), fixpath(stmt.text(1), true), stmt.text(2), stmt.text(3)});
  return folders;
}

// When sameVolume is set and the row's volume is a real name, every row on that volume is renamed.
// Placeholder volumes (empty, "*Untitled*", kUnknownVolume) would lump unrelated folders together,
// so only this row is changed for them.
TStatus TdmCatalogData::setDriveDisplayName(qint64 pathID, const QString& displayName, bool sameVolume) {
  const QString name = displayName.left(TCatalogSchema::kDriveDisplayNameSize);
  const QString volume =
      mDb.queryValue(QStringLiteral("SELECT VolumeName FROM vkl_path WHERE PathID = ?"), pathID).toString();
  const QString bare = volume.trimmed();
  const bool known =
      !bare.isEmpty() && bare != u"*Untitled*" && bare.compare(kUnknownVolume, Qt::CaseInsensitive) != 0;
  const TStatus named =
      sameVolume && known
          ? mDb.execute(QStringLiteral(
                            "UPDATE vkl_path SET DriveDisplayName = ? WHERE VolumeName = ? COLLATE UNOCASE"),
                        name, volume)
          : mDb.execute(QStringLiteral("UPDATE vkl_path SET DriveDisplayName = ? WHERE PathID = ?"), name,
                        pathID);
  if (named) pathsChanged();
  return named;
}

// fullName is in/out: it is cleared on cancel or when a move fails, and replaced with the file's
// new location when it is moved or copied. A pathID of zero or more is returned untouched.
qint64 TdmCatalogData::checkInsertPath(qint64 pathID, QString& fullName, bool offerMove) {
  if (pathID >= 0) return pathID;
  const QFileInfo file(fullName);
  const QString folder = fixpath(file.path(), true);
  const qint64 found = pathToPathID(folder);
  if (found >= 0) return found;

  if (!offerMove) {
    if (mPrompter.confirm(tr("The folder, %1, is not a source folder.  Do you want to add it as a source folder "
                             "now?").arg(folder)) == TModalResult::No)
      return -1;
    const qint64 inserted = insertpath(folder);
    if (inserted < 0) mPrompter.warning(tr("Error inserting this file into your database"));
    return inserted;
  }

  // The file-to-source choice: add the folder, or move or copy the file into
  // one of the source folders.
  const QList<TSourceFolder> folders = sourceFolders();
  // Option 0 is the insert. After it, each source folder adds a move entry and then a copy entry,
  // so the list has 1 + 2·n entries.
  QStringList options{tr("Insert this folder as a new Source Folder")};
  for (const TSourceFolder& source : folders) {
    options << tr("Move the file to the following source folder: %1").arg(source.folder)
            << tr("Copy the file to the following source folder: %1").arg(source.folder);
  }
  const int choice = mPrompter.choose(tr("The file, %1, is located in the folder, %2, which is not included in your "
                                         "source folders.  What would you like to do?")
                                          .arg(file.fileName(), folder),
                                      options, 0, tr("Confirmation"));
  if (choice < 0) {
    fullName.clear();
    return -1;
  }
  if (choice == 0) {
    const qint64 inserted = insertpath(folder);
    if (inserted < 0) mPrompter.warning(tr("Error inserting this file into your database"));
    return inserted;
  }
  // Maps the chosen index back to a folder and an action. Choice 3 gives (3-1)/2 = 1, the second
  // folder, and (3-1)%2 = 0, a move; choice 4 gives the same folder and a copy.
  const TSourceFolder& target = folders.at((choice - 1) / 2);
  const bool move = (choice - 1) % 2 == 0;
  // target.folder is already slash-terminated from sourceFolders(), so plain concatenation forms
  // the full name.
  const QString newName = target.folder + file.fileName();
  // An existing file of that name is never replaced here.
  const bool done = !QFileInfo::exists(newName) &&
                    (move ? QFile::rename(fullName, newName) : QFile::copy(fullName, newName));
  if (!done) {
    mPrompter.warning(tr("Error moving your file to your new source folder."));
    fullName.clear();
    return -1;
  }
  fullName = newName;
  const qint64 id = pathToPathID(target.folder);
  if (id < 0) mPrompter.warning(tr("Unexpected error, can't find path"));
  return id;
}

// --- Moving files between folders ------------------------------------------------

int TdmCatalogData::updateFileOrPathReference(qint64 fileID, const QString& newName, const QString& newFolder) {
  // Returns a TModalResult as int: Yes on success, No on failure and Cancel when the user cancels.
  // An empty newName keeps the file name, and an empty newFolder keeps the folder.
  const std::optional<TFileEntry> entry = fileEntry(fileID);
  if (!entry) {
    mPrompter.warning(tr("Error!  The file could not be located in the database!"));
    return toInt(TModalResult::No);
  }
  const QString name = newName.isEmpty() ? entry->Filename : newName;
  qint64 pathID = entry->PathID;
  if (!newFolder.isEmpty() && fixpath(newFolder, true) != entry->Path) {
    const QString folder = fixpath(newFolder, true);
    pathID = pathToPathID(folder);
    if (pathID < 0) {
      const TModalResult answer = mPrompter.confirm(
          tr("You are moving a file that is located within your database to the folder, %1.  However this folder "
             "has not been specified as a source folder, do you want it to be added to your source folder list "
             "now?").arg(folder),
          TPrompt::Yes | TPrompt::No | TPrompt::Cancel);
      if (answer == TModalResult::Cancel) return toInt(TModalResult::Cancel);
      // Declining to add the folder removes the file's entry instead of moving it. Yes then means
      // that the removal worked.
      if (answer == TModalResult::No)
        return toInt(removeFileRecord_FileID(fileID) ? TModalResult::Yes : TModalResult::No);
      pathID = insertpath(folder);
      if (pathID < 0) return toInt(TModalResult::No);
    }
  }
  const TStatus status = mDb.execute(QStringLiteral("UPDATE vkl_file SET Filename = ?, PathID = ? WHERE FileID = ?"),
                                     name, pathID, fileID);
  if (!status) return toInt(TModalResult::No);
  mChanged = true;
  return toInt(TModalResult::Yes);
}

// After a successful move, this can reset the storage fields. "a.jpg" gives ".JPG", and a name
// with no suffix gives an empty extension.
int TdmCatalogData::updateFullNameReference(qint64 fileID, const QString& newFullName, bool resetStorage) {
  const QFileInfo file(newFullName);
  const int result = updateFileOrPathReference(fileID, file.fileName(), file.path());
  // The entry is checked again because updateFileOrPathReference can report Yes after removing the
  // entry altogether.
  if (result != toInt(TModalResult::Yes) || !resetStorage || !fileEntry(fileID)) return result;
  const QString extension = file.suffix().isEmpty() ? QString() : u'.' + file.suffix().toUpper();
  const TStatus status = mDb.execute(
      QStringLiteral("UPDATE vkl_file SET OriginalExtension = ?, StorageMethod = 0 WHERE FileID = ?"), extension, fileID);
  if (!status) {
    mPrompter.warning(tr("Error encountered reseting your Storage Method!"));
    return toInt(TModalResult::No);
  }
  return result;
}

// Only the parts that differ are passed on; empty arguments tell updateFileOrPathReference to keep
// the name or the folder.
bool TdmCatalogData::updateDBFileName(qint64 fileID, const QString& newFullName, const QString& oldFullName) {
  const QFileInfo newFile(newFullName);
  const QFileInfo oldFile(oldFullName);
  const QString name = newFile.fileName() != oldFile.fileName() ? newFile.fileName() : QString();
  const QString folder = newFile.path() != oldFile.path() ? newFile.path() : QString();
  return updateFileOrPathReference(fileID, name, folder) == toInt(TModalResult::Yes);
}

// Returns true when there is nothing to do: an empty path on either side, the same folder, or no
// row chosen. Every source folder at or below the old folder is offered for renaming; Cancel
// returns false before anything is written.
bool TdmCatalogData::renamePathReferenceInDB(const QString& oldFolder, const QString& newFolder, bool moved) {
  const QString from = fixpath(oldFolder, false);
  const QString to = fixpath(newFolder, false);
  if (from.isEmpty() || to.isEmpty() || from == to) return true;
  const QString head = (moved ? tr("You have moved the folder, %1.") : tr("You have renamed the folder, %1.")).arg(from) +
                       QStringLiteral("\n\n");

  // Collected first, written together: a cancelled or failed run changes nothing.
  QList<QPair<qint64, QString>> changes;
  for (const TSourceFolder& row : sourceFolders()) {
    const QString path = fixpath(row.Path, false);
    if (!isAtOrBelow(path, from)) continue;
    const QString renamed = replacePrefix(path, from, to);
    const TModalResult answer =
        mPrompter.confirm(head + tr("Do you want to change the source folder, %1, to %2?").arg(path, renamed),
                          TPrompt::Yes | TPrompt::No | TPrompt::Cancel, QStringLiteral("RenamePathReference"));
    if (answer == TModalResult::Cancel) return false;
    // The stored form is recomputed, so a renamed folder under the wildcard keeps its '%' form.
    if (answer == TModalResult::Yes) changes.append({row.PathID, storedPathForm(renamed)});
  }
  if (changes.isEmpty()) return true;

  TStatus status;
  {
    // The scope ends the transaction before pathsChanged() and any prompt. The loop stops at the
    // first failed update, and commit runs only if all updates succeeded.
    TSqlTransaction tx(mDb);
    status = tx.status();
    for (const auto& [pathID, stored] : changes) {
      if (!status) break;
      status = mDb.execute(QStringLiteral("UPDATE vkl_path SET Path = ? WHERE PathID = ?"), stored, pathID);
    }
    if (status) status = tx.commit();
  }
  pathsChanged();
  if (status) return true;
  // On failure after a plain rename, the user may rename the folder on disk back from the new name
  // to the old one; after a move only a warning is shown.
  if (moved) {
    mPrompter.warning(tr("A database reference was not updated!"));
  } else if (mPrompter.confirm(tr("A database reference for %1 could not be updated.  Do want to revert this folder "
                                  "to its old name?").arg(from)) == TModalResult::Yes &&
             !QDir().rename(to, from)) {
    mPrompter.warning(tr("An error was encountered renaming this folder to its old name!"));
  }
  return false;
}

// Handles three cases. If the target is another source folder, that row takes this row's files and
// default keywords and this row is deleted. If this row exists, it is edited in place. Otherwise a
// new row is inserted and the old id's files are pointed at it. status starts as not-found, so any
// case that does not end in success reports failure.
bool TdmCatalogData::changeSourceDirectory(qint64 pathID, const QString& newFolder) {
  TStatus status = TStatus::notFound(QString());
  const QString folder = fixpath(newFolder, true);
  // The cache is bypassed, since an earlier relocation in the same run may have changed the rows.
  const qint64 other = pathToPathID(folder, {}, false, true);
  const bool exists = !pathIDToPath(pathID).isEmpty();
  if (other > 0 && other != pathID) {
    // The folder is another source folder already: its row takes the files
    // and default keywords, and the old row goes.
    TSqlTransaction tx(mDb);
    status = tx.status();
    if (status) status = mDb.execute(QStringLiteral("UPDATE vkl_file SET PathID = ? WHERE PathID = ?"), other, pathID);
    // OR IGNORE skips keyword rows that a constraint on vkl_dfkw rejects, such as a keyword the
    // target folder already has.
    if (status)
      status = mDb.execute(QStringLiteral("INSERT OR IGNORE INTO vkl_dfkw (PathID, KeywordID) "
                                          "SELECT ?, KeywordID FROM vkl_dfkw WHERE PathID = ?"),
                           other, pathID);
    if (status) status = mDb.execute(QStringLiteral("DELETE FROM vkl_dfkw WHERE PathID = ?"), pathID);
    if (status) status = mDb.execute(QStringLiteral("DELETE FROM vkl_path WHERE PathID = ?"), pathID);
    if (status) status = tx.commit();
  } else if (exists) {
    if (insertpath(folder, {}, pathID) == pathID) status = TStatus::ok();
  } else {
    const qint64 inserted = insertpath(folder);
    if (inserted > 0 && updateFilesPathID(pathID, inserted)) status = TStatus::ok();
  }
  pathsChanged();
  emit filesRefreshRequested(true);
  if (!status) {
    mPrompter.warning(tr("Error updating your database!"));
    return false;
  }
  return true;
}

bool TdmCatalogData::updateFilesPathID(qint64 oldPathID, qint64 newPathID) {
  const TStatus status =
      mDb.execute(QStringLiteral("UPDATE vkl_file SET PathID = ? WHERE PathID = ?"), newPathID, oldPathID);
  pathsChanged();
  emit filesRefreshRequested(false);
  if (!status) {
    mPrompter.warning(tr("Error encountered updating file references to the new folder!"));
    return false;
  }
  return true;
}

// When the old folder is on removable media, only rows on that same volume qualify. Cancel stops
// the prompting but keeps the answers already given, unlike renamePathReferenceInDB, which writes
// nothing after a cancel.
QList<qint64> TdmCatalogData::batchRelocate(const QString& oldFolder, const QString& newFolder) {
  const QString from = fixpath(oldFolder, false);
  const QString to = fixpath(newFolder, false);
  const QString volume = isRemovableFolder(from) ? volumeIdentifier(from, kUnknownVolume) : QString();

  QList<QPair<qint64, QString>> chosen;
  for (const TSourceFolder& row : sourceFolders()) {
    const QString path = fixpath(row.Path, false);
    if (!isAtOrBelow(path, from)) continue;
    if (!volume.isEmpty() && row.VolumeName.compare(volume, Qt::CaseInsensitive) != 0) continue;
    const QString target = replacePrefix(path, from, to);
    const TModalResult answer =
        mPrompter.confirm(tr("Are you sure you want to relocate the folder, %1, to %2?").arg(path, target),
                          TPrompt::Yes | TPrompt::No | TPrompt::Cancel, QStringLiteral("BatchRelocate"));
    if (answer == TModalResult::Cancel) break;
    if (answer == TModalResult::Yes) chosen.append({row.PathID, target});
  }
  QList<qint64> relocated;
  if (chosen.isEmpty()) return relocated;
  TSqlTransaction tx(mDb);
  bool ok = tx.status().isOk();
  for (const auto& [pathID, target] : chosen) {
    if (!ok) break;
    ok = changeSourceDirectory(pathID, target);
    // An id is appended even when its change failed, but then the whole list is discarded and an
    // empty list is returned. An empty result therefore means either nothing chosen or failure.
    relocated.append(pathID);
  }
  if (ok) ok = tx.commit().isOk();
  if (!ok) {
    tx.rollback();
    pathsChanged();
    mPrompter.warning(tr("Error relocating your source folders!"));
    return {};
  }
  return relocated;
}

// Samples only the file with the lowest FileID in the folder. A folder with no files, or whose
// sample file exists at the new place, passes without asking.
bool TdmCatalogData::checkForDBFileInNewFolder(qint64 pathID, const QString& newFolder, bool isCdRom) {
  const QString name =
      mDb.queryValue(QStringLiteral("SELECT Filename FROM vkl_file WHERE PathID = ? ORDER BY FileID LIMIT 1"), pathID)
          .toString();
  const QString folder = fixpath(newFolder, true);
  if (name.isEmpty() || QFileInfo::exists(folder + name)) return true;
  const QString question = isCdRom ? tr("Are you sure that you have specified the correct location and the CD-ROM is "
                                        "inserted?")
                                   : tr("Are you sure that you have specified the correct location?");
  return mPrompter.confirm(tr("Tallyframe could not find the file, %1, in the new folder, %2.  ").arg(name, folder) +
                           QStringLiteral("\n\n") + question) == TModalResult::Yes;
}

// Returns -1 when the query yields no valid value, so a failure is not confused with a count of
// zero.
qint64 TdmCatalogData::getFileCountofPathID(qint64 pathID) {
  const QVariant count = mDb.queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE PathID = ?"), pathID);
  return count.isValid() ? count.toLongLong() : -1;
}

// --- Removing ----------------------------------------------------------------------

bool TdmCatalogData::deleteSourceDirectory(qint64 pathID, bool returnToNormalStorage, bool reportErrors) {
  // Unknown ids fail at once. The file list is read fully, in its own scope, before any entry is
  // removed.
  if (pathIDToPath(pathID).isEmpty()) return false;
  QList<QPair<qint64, int>> files;
  {
    TSqlStatement stmt =
        mDb.prepare(QStringLiteral("SELECT FileID, StorageMethod FROM vkl_file WHERE PathID = ? ORDER BY FileID"));
    stmt.bind(1, pathID);
    while (stmt.next()) files.append({stmt.int64(0), stmt.toInt(1)});
  }
  bool ok = true;
  for (qsizetype i = 0; i < files.size() && ok; ++i) {
    const auto [fileID, storage] = files.at(i);
    // Removing an entry puts stored content back on disk first and keeps the
    // entry when that fails; only then is the user asked whether to go on.
    if (!removeFileRecord_FileID(fileID) && returnToNormalStorage && (storage == 1 || storage == 2)) {
      const QString warning =
          storage == 2 ? tr("Warning: this may result in files being left with an incorrect extension!")
                       : tr("Warning: this may cause you to lose the files in your database that came from these "
                            "folders!");
      if (mPrompter.confirm(tr("An error was encountered while trying to return a file in this folder to its "
                               "original format.  Are you sure you want to continue removing references from this "
                               "source folder?  ") + warning) != TModalResult::Yes) {
        ok = false;
        break;
      }
    }
    // Shows progress as a percentage: with 3 files it reports 33, 66 and then 100.
    mProgress.update(tr("Removing Database Entries"), tr("Removing Database Entries"), (i + 1) * 100 / files.size(),
                     100);
  }
  if (!files.isEmpty()) mProgress.hide();
  if (ok) {
    TSqlTransaction tx(mDb);
    TStatus status = tx.status();
    if (status)
      status = mDb.execute(QStringLiteral("DELETE FROM vkl_path WHERE PathID = ?1 AND NOT EXISTS "
                                          "(SELECT 1 FROM vkl_file WHERE PathID = ?1)"),
                           pathID);
    // changes() must be 1, so an entry still left in the folder keeps the row and makes the whole
    // call fail.
    ok = status.isOk() && mDb.changes() == 1;
    if (ok) status = mDb.execute(QStringLiteral("DELETE FROM vkl_dfkw WHERE PathID = ?"), pathID);
    ok = ok && status.isOk() && tx.commit().isOk();
  }
  pathsChanged();
  emit linkViewsStale();
  emit filesRefreshRequested(false);
  if (!ok && reportErrors) mPrompter.warning(tr("Error encountered while deleting your source folder"));
  return ok;
}

// No skips a folder and Cancel stops with false. Deletions already done stay done. Errors are
// reported here only, since deleteSourceDirectory is told to keep quiet.
bool TdmCatalogData::deleteSourceDirectoryAndSubFolders(const QString& folder) {
  const QString root = fixpath(folder, false);
  for (const TSourceFolder& row : sourceFolders()) {
    const QString path = fixpath(row.Path, false);
    if (!isAtOrBelow(path, root)) continue;
    const TModalResult answer = mPrompter.confirm(
        tr("You are deleting the folder, %1.").arg(root) + QStringLiteral("\n\n") +
            tr("Do you want to delete the reference to the source folder, %1, and the files it contains from your "
               "database?").arg(path),
        TPrompt::Yes | TPrompt::No | TPrompt::Cancel, QStringLiteral("DeleteSourceTree"));
    if (answer == TModalResult::Cancel) return false;
    if (answer == TModalResult::No) continue;
    if (!deleteSourceDirectory(row.PathID, false, false)) {
      mPrompter.warning(tr("An error was encountered while attempting to remove the database reference for %1").arg(path));
      return false;
    }
  }
  return true;
}

// All deletions run in one transaction. Folders that still hold entries are kept without being
// treated as an error, and their default keywords go only when the folder row itself was deleted.
bool TdmCatalogData::removeMultipleEmptySourceDirectories(const QList<qint64>& pathIDs) {
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  for (const qint64 pathID : pathIDs) {
    if (!status) break;
    // A folder that still has entries is kept: they would lose their folder.
    status = mDb.execute(QStringLiteral("DELETE FROM vkl_path WHERE PathID = ?1 AND NOT EXISTS "
                                        "(SELECT 1 FROM vkl_file WHERE PathID = ?1)"),
                         pathID);
    // changes() tells whether the conditional delete actually removed the row before its keywords
    // are dropped.
    if (status && mDb.changes() > 0)
      status = mDb.execute(QStringLiteral("DELETE FROM vkl_dfkw WHERE PathID = ?"), pathID);
  }
  if (status) status = tx.commit();
  pathsChanged();
  emit linkViewsStale();
  return status.isOk();
}

// Rewrites the stored prefixes of rows in one transaction. An old prefix of "%" selects rows
// stored in wildcard form; any other prefix is matched against the raw stored Path, not the
// expanded one. An empty old prefix is refused.
bool TdmCatalogData::convertSourceDirectories(const QString& oldPrefix, const QString& newPrefix) {
  const QString from = withoutTrailingSlash(oldPrefix);
  const QString to = withoutTrailingSlash(newPrefix);
  if (from.isEmpty()) return false;
  const QList<TSourceFolder> rows = sourceFolders();
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  for (qsizetype i = 0; i < rows.size() && status; ++i) {
    const QString path = withoutTrailingSlash(rows[i].Path);
    const bool qualifies = from == u"%" ? path.startsWith(u'%') : isAtOrBelow(path, from);
    if (!qualifies) continue;
    // Progress counts over all rows, so it skips ahead past rows that do not qualify.
    mProgress.update(tr("Updating Path: %1").arg(path), tr("Updating Path: %1").arg(path), i + 1, rows.size());
    const QString converted = withoutTrailingSlash(replacePrefix(path, from, to));
    status = mDb.execute(QStringLiteral("UPDATE vkl_path SET Path = ? WHERE PathID = ?"), converted, rows[i].PathID);
  }
  if (status) status = tx.commit();
  mProgress.hide();
  pathsChanged();
  if (!status) {
    mPrompter.warning(tr("An error was encountered while updating your source folders!"));
    return false;
  }
  return true;
}
