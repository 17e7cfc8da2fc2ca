#include "TFileOperations.h"

#include "catalog/TCatalogSql.h"
#include "catalog/TFileChecksum.h"
#include "catalog/TdmCatalogData.h"
#include "common/TFolderPrefix.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSqlTransaction.h"
#include "platform/TTrash.h"
#include "search/TWorkingList.h"
#include "storage/TFileStorage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>
#include <optional>

namespace {

const QString kProgram = QStringLiteral("Tallyframe");

bool lexists(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isFolder(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder without a trailing "/" (but "/" itself), cleaned.
QString cleanFolder(const QString& folder) {
  return QDir::cleanPath(folder);
}

QString withSlash(const QString& folder) {
  const QString clean = cleanFolder(folder);
  return clean.endsWith(u'/') ? clean : clean + u'/';
}

QString folderOf(const QString& fullName) {
  return fullName.left(fullName.lastIndexOf(u'/') + 1);
}
QString nameOf(const QString& fullName) {
  return fullName.mid(fullName.lastIndexOf(u'/') + 1);
}

}  // namespace

TFileOperations::TFileOperations(TdmCatalogData& data) : mData(data), mPrompterDialog(data.prompter()) {}

// --- Names ---------------------------------------------------------------------

TStatus TFileOperations::checkName(const QString& name) {
  if (name.isEmpty()) return TStatus::invalid(tr("Please enter a new file name into the space provided"));
  if (name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
    return TStatus::invalid(
        tr("%1 is not a name of one file or folder (no \"/\", \".\" or \"..\")").arg(name));
  if (QFile::encodeName(name).size() > NAME_MAX)
    return TStatus::invalid(tr("%1 is too long for a file name").arg(name));
  return TStatus::ok();
}

QString TFileOperations::batchName(const QString& fullName, const QString& stem, qint64 number, int pad) {
  const QString name = nameOf(fullName);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  QString digits = QString::number(number);
  const int width = std::min(pad, 200);
  if (width >= 2 && digits.size() < width) digits = QString(width - digits.size(), u'0') + digits;
  return folderOf(fullName) + stem + digits + extension;
}

// --- Catalog -------------------------------------------------------------------

TFileOperations::TEntry TFileOperations::entryOf(const QString& fullName) {
  TEntry entry;
  if (!mData.active()) return entry;
  entry.fileID = mData.fullNameToFileID(fullName, &entry.storageMethod);
  return entry;
}

qint64 TFileOperations::ensureFolder(const QString& folder) {
  const qint64 pathID = mData.pathToPathID(withSlash(folder));
  return pathID >= 0 ? pathID : mData.insertpath(withSlash(folder));
}

TStatus TFileOperations::discardEntry(qint64 fileID) {
  const TStatus status = TCatalogSql::runTogether(
      mData.db(),
      {"DELETE FROM vkl_link WHERE FileID = ?", "DELETE FROM vkl_file_blob WHERE FileID = ?",
       "DELETE FROM vkl_file_thumb WHERE FileID = ?", "DELETE FROM vkl_file_attachment WHERE FileID = ?",
       "DELETE FROM vkl_file WHERE FileID = ?"},
      fileID);
  if (status) mData.markChanged();
  return status;
}

TStatus TFileOperations::copyEntry(qint64 fileID, const QString& target) {
  const qint64 pathID = ensureFolder(folderOf(target));
  if (pathID < 0)
    return TStatus::failed(tr("The folder of %1 could not be added to the catalog").arg(target));
  TSqlDatabase& db = mData.db();
  TStatus status = db.execute(
      QStringLiteral(
          "INSERT INTO vkl_file (Filename, PathID, OriginalExtension, VKLFileType, FileDate, FileSize,"
          " StorageMethod, KeywordAssigned, FileChecksum, Description, CustomFields, AttachmentIsFile,"
          " ExtraInteger, ExtraBoolean1, ExtraBoolean2)"
          " SELECT ?, ?, OriginalExtension, VKLFileType, FileDate, FileSize, 0, KeywordAssigned,"
          " FileChecksum, Description, CustomFields, AttachmentIsFile, ExtraInteger, ExtraBoolean1,"
          " ExtraBoolean2 FROM vkl_file WHERE FileID = ?"),
      nameOf(target), pathID, fileID);
  const qint64 copyID = db.lastInsertRowId();
  for (const char* sql :
       {"INSERT INTO vkl_link (FileID, KeywordID) SELECT ?, KeywordID FROM vkl_link WHERE FileID = ?",
        "INSERT INTO vkl_file_thumb (FileID, Thumb) SELECT ?, Thumb FROM vkl_file_thumb WHERE FileID = ?",
        "INSERT INTO vkl_file_attachment (FileID, Attachment) SELECT ?, Attachment"
        " FROM vkl_file_attachment WHERE FileID = ?"}) {
    if (!status) break;
    status = db.execute(QString::fromLatin1(sql), copyID, fileID);
  }
  if (status) mData.markChanged();
  return status;
}

bool TFileOperations::takesTheName(const TEntry& entry, bool move, int refAction) {
  return entry.fileID >= 0 && (refAction == kMoveRef || (!move && refAction == kCopyRef));
}

TStatus TFileOperations::describeReplaced(qint64 replacedID, const QString& target) {
  if (!mData.insertFileDetailsIntoDB(replacedID, target, false))
    return TStatus::failed(tr("The entry of %1 could not be brought up to date").arg(target));
  const TStatus status =
      mData.db().execute(QStringLiteral("DELETE FROM vkl_file_thumb WHERE FileID = ?"), replacedID);
  if (status) mData.markChanged();
  return status;
}

TStatus TFileOperations::entryFollows(const TEntry& entry, const QString& target, bool move, int refAction,
                                      qint64 replacedID) {
  if (entry.fileID < 0) return TStatus::ok();
  TStatus status;
  const bool follows = takesTheName(entry, move, refAction);
  // The replaced file's entry goes when another takes its name: one entry per name.
  if (follows && replacedID >= 0 && replacedID != entry.fileID) status = discardEntry(replacedID);
  if (!status) return status;
  if (refAction == kMoveRef) {
    // Moved into a folder that is not a source folder yet, the last entry of
    // its folder takes that folder along: no empty source folder stays behind.
    const bool newFolder = mData.pathToPathID(withSlash(folderOf(target))) < 0;
    const std::optional<TdmCatalogData::TFileEntry> before =
        newFolder ? mData.fileEntry(entry.fileID) : std::nullopt;
    const qint64 pathID = ensureFolder(folderOf(target));
    if (pathID < 0)
      return TStatus::failed(tr("The folder of %1 could not be added to the catalog").arg(target));
    status =
        mData.db().execute(QStringLiteral("UPDATE vkl_file SET Filename = ?, PathID = ? WHERE FileID = ?"),
                           nameOf(target), pathID, entry.fileID);
    if (status) mData.markChanged();
    if (status && before && !mData.removeMultipleEmptySourceDirectories({before->PathID}))
      status = TStatus::failed(tr("The folder %1 could not be removed from the catalog").arg(before->Path));
    return status;
  }
  if (move) return discardEntry(entry.fileID);
  if (refAction == kCopyRef) return copyEntry(entry.fileID, target);
  return TStatus::ok();
}

TStatus TFileOperations::commit(TSqlTransaction& tx) {
  if (mCommitFault)
    if (TStatus status = mCommitFault(); !status) return status;
  return tx.commit();
}

// --- Favorites and other followers -------------------------------------------

void TFileOperations::filesFollow(const QString& from, const QString& to) {
  if (mFollower) mFollower(from, to);
  favoritesFollow(from, to, false);
}

void TFileOperations::folderFollows(const QString& from, const QString& to) {
  if (mFollower) {
    // The files below the folder went along with it, and so do their
    // followers (a symbolic link to a folder is a name, not files below).
    const QDir source(from);
    const QDir target(to);
    QDirIterator below(to, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (below.hasNext()) {
      const QString now = below.next();
      mFollower(source.filePath(target.relativeFilePath(now)), now);
    }
  }
  favoritesFollow(from, to, true);
}

void TFileOperations::favoritesFollow(const QString& from, const QString& to, bool folder) {
  if (!mFavorites) return;
  if (!folder) {
    const qint64 key = mFavorites->keyOfFullName(from);
    if (key >= 0) (void)mFavorites->rename(key, folderOf(to), nameOf(to));
    return;
  }
  for (const TWorkingEntry& entry : mFavorites->entries())
    if (TFolderPrefix::isAtOrBelow(cleanFolder(entry.Path), cleanFolder(from)))
      (void)mFavorites->rename(entry.KeyID,
                               withSlash(TFolderPrefix::replacePrefix(cleanFolder(entry.Path),
                                                                      cleanFolder(from), cleanFolder(to))),
                               {});
}

void TFileOperations::favoritesForget(const QString& fullName) {
  if (!mFavorites) return;
  for (const TWorkingEntry& entry : mFavorites->entries())
    if (entry.Path + entry.Filename == fullName ||
        TFolderPrefix::isAtOrBelow(cleanFolder(entry.Path), fullName))
      (void)mFavorites->remove(entry.KeyID);
}

bool TFileOperations::askContinue(const QString& message) {
  return mData.prompter().confirm(message) == TModalResult::Yes;
}

// --- Move and copy -------------------------------------------------------------

TFileOperations::TBatchResult TFileOperations::moveCopyFiles(const QStringList& files, const QString& folder,
                                                             bool move, int refAction) {
  TBatchResult result;
  TPrompter& prompter = mData.prompter();
  TProgress& progress = mData.progress();
  prompter.beginCommand();
  if (folder.trimmed().isEmpty()) {
    prompter.warning(tr("You have not selected a folder to move or copy to!"));
    result.cancelled = true;
    return result;
  }
  const QString destination = withSlash(folder);
  if (!isFolder(destination)) {
    if (lexists(cleanFolder(destination)) ||
        prompter.confirm(tr("The folder, %1, does not exist.  Would you like to create it?").arg(destination),
                         TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes) {
      result.cancelled = true;
      return result;
    }
    if (!QDir().mkpath(destination)) {
      prompter.warning(
          tr("An error was encountered whilst trying to create the folder, %1.").arg(destination));
      result.failed = 1;
      result.errors.append(
          tr("An error was encountered whilst trying to create the folder, %1.").arg(destination));
      return result;
    }
  }
  TOverwriteCheck check(mDialog ? *mDialog : mPrompterDialog, mPattern);
  const QString title = move ? tr("Move Files") : tr("Copy Files");
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString source = files[i];
    if (!progress.update(title,
                         (move ? tr("Moving the File, %1") : tr("Copying the File, %1")).arg(nameOf(source)),
                         i, files.size(), TProgress::Animation::Copy)) {
      result.cancelled = true;
      break;
    }
    QString placed;
    bool skipped = false;
    bool stop = false;
    TStatus status;
    if (isFolder(source)) {
      status = moveCopyFolder(source, destination, move);
      placed = destination + nameOf(cleanFolder(source));
    } else {
      status =
          moveCopyOne(source, destination + nameOf(source), move, refAction, check, placed, skipped, stop);
    }
    if (stop) {
      result.cancelled = true;
      break;
    }
    if (skipped) {
      ++result.skipped;
      continue;
    }
    if (status) {
      ++result.done;
      result.results.append(placed);
      continue;
    }
    ++result.failed;
    const QString text = (move ? tr("%1 encountered an error while moving the file, %2")
                               : tr("%1 encountered an error while copying the file, %2"))
                             .arg(kProgram, source);
    result.errors.append(text + QStringLiteral(": ") + status.message());
    if (!askContinue(text + u'\n' + status.message() + u'\n' + tr("Are you sure you want to continue?")))
      break;
  }
  progress.hide();
  emit mData.filesRefreshRequested(false);
  return result;
}

TStatus TFileOperations::moveCopyOne(const QString& source, const QString& wanted, bool move, int refAction,
                                     TOverwriteCheck& check, QString& placed, bool& skipped, bool& stop) {
  const TEntry entry = entryOf(source);
  const bool stored = entry.fileID >= 0 && entry.storageMethod == TFileStorage::kStored;
  if (!stored && !lexists(source)) return TStatus::notFound(tr("%1 does not exist").arg(source));
  if (wanted == source || (!stored && TFileChecksum::sameFile(source, wanted))) {
    skipped = true;
    stop = mData.prompter().confirm(
               tr("The source folder and destination folder for the file, %1, are the same, so "
                  "it will be ignored!")
                   .arg(nameOf(source)),
               TPrompt::Ok | TPrompt::Cancel) == TModalResult::Cancel;
    return TStatus::ok();
  }
  const TOverwriteCheck::TDecision decision = check.check(source, wanted);
  if (decision.kind == TOverwriteCheck::TDecision::Kind::Skip) {
    skipped = true;
    return TStatus::ok();
  }
  if (decision.kind == TOverwriteCheck::TDecision::Kind::Cancel) {
    stop = true;
    return TStatus::ok();
  }
  const QString target = decision.destination;
  const qint64 replacedID = decision.replace ? entryOf(target).fileID : -1;
  // A replaced file's entry stays unless the arriving file's entry takes
  // the name; it then describes the bytes now on disk.
  const bool replacedStays = replacedID >= 0 && !takesTheName(entry, move, refAction);

  std::optional<TSqlTransaction> tx;
  if (mData.active()) {
    tx.emplace(mData.db());
    if (!tx->status()) return tx->status();
  }
  const auto rolledBack = [&](const TStatus& status) {
    if (tx) {
      tx->rollback();
      mData.forgetPathCache();
    }
    return status;
  };
  TStatus status;
  TDiskTransfer::TDone done;
  if (stored) {
    if (decision.replace) {
      done.aside = TDiskTransfer::temporaryName(target, QStringLiteral("replaced"));
      if (TStatus aside = TDiskTransfer::renameNoReplace(target, done.aside); !aside)
        return rolledBack(aside);
    }
    // The stored bytes are written out first (a new file: nothing to lose);
    // then the entry follows the action, and an entry that follows the new
    // file names a file on disk.
    status = TFileStorage(mData).saveBlobToFile(entry.fileID, target);
    const bool written = status.isOk();
    if (status) status = entryFollows(entry, target, move, refAction, replacedID);
    if (status && refAction == kMoveRef)
      status = TCatalogSql::runTogether(mData.db(),
                                        {"UPDATE vkl_file SET StorageMethod = 0 WHERE FileID = ?",
                                         "DELETE FROM vkl_file_blob WHERE FileID = ?"},
                                        entry.fileID);
    if (status && replacedStays) status = describeReplaced(replacedID, target);
    if (!status) {
      if (written) (void)TDiskTransfer::remove(target);
      (void)TDiskTransfer::restore(done, target);
      return rolledBack(status);
    }
  } else {
    status = entryFollows(entry, target, move, refAction, replacedID);
    if (!status) return rolledBack(status);
    status = move ? mDisk.move(source, target, decision.replace, done)
                  : mDisk.copy(source, target, decision.replace, done);
    if (!status) return rolledBack(status);
    if (replacedStays) status = describeReplaced(replacedID, target);
  }
  if (status && tx) status = commit(*tx);
  if (!status) {
    // The catalog could not follow: the disk goes back to how it was.
    (void)rolledBack(status);
    TDiskTransfer::TDone back;
    if (move && !stored)
      (void)mDisk.move(target, source, false, back);
    else
      (void)TDiskTransfer::remove(target);
    (void)TDiskTransfer::restore(done, target);
    return status;
  }
  if (TStatus released = TDiskTransfer::release(done); !released)
    mData.prompter().warning(
        tr("The replaced file %1 could not be removed: %2").arg(done.aside, released.message()));
  if (move) filesFollow(source, target);
  placed = target;
  return TStatus::ok();
}

TStatus TFileOperations::moveCopyFolder(const QString& folder, const QString& destParent, bool move) {
  const QString source = cleanFolder(folder);
  const QString target = withSlash(destParent) + nameOf(source);
  if (move && TDiskTransfer::isMountPoint(source))
    return TStatus::invalid(tr("%1 is the root folder or a mount point and cannot be moved").arg(source));
  if (TDiskTransfer::isInside(destParent, source))
    return TStatus::invalid(
        tr("The folder, %1, cannot be moved or copied into itself or one of its folders").arg(source));
  if (withSlash(destParent) == folderOf(source)) return TStatus::ok();  // the same place

  std::optional<TSqlTransaction> tx;
  if (move && mData.active()) {
    tx.emplace(mData.db());
    if (!tx->status()) return tx->status();
    // The user asked for the move: every source folder below follows it.
    mData.prompter().answerAll(QStringLiteral("RenamePathReference"));
    if (!mData.renamePathReferenceInDB(source, target, true)) {
      tx->rollback();
      mData.forgetPathCache();
      return TStatus::failed(
          tr("An error was encountered while trying to change the database reference for %1.").arg(source));
    }
  }
  TDiskTransfer::TDone done;
  TStatus status = move ? mDisk.move(source, target, false, done) : mDisk.copy(source, target, false, done);
  if (status && tx) status = commit(*tx);
  if (!status) {
    const bool placed = lexists(target) && !lexists(source);
    if (tx) {
      tx->rollback();
      mData.forgetPathCache();
    }
    if (placed) {
      TDiskTransfer::TDone back;
      (void)mDisk.move(target, source, false, back);
    }
    return TStatus(status).withContext((move ? tr("Error encountered while moving the folder, %1.  Please "
                                                  "ensure that you have full access to this "
                                                  "folder!")
                                             : tr("Error encountered while copying the folder, %1.  Please "
                                                  "ensure that you have full access to this "
                                                  "folder!"))
                                           .arg(source));
  }
  if (move) folderFollows(source, target);
  emit mData.filesRefreshRequested(false);
  return TStatus::ok();
}

// --- Rename --------------------------------------------------------------------

TStatus TFileOperations::renameFile(const QString& fullName, const QString& newName, QString* placedName) {
  if (TStatus status = checkName(newName); !status) return status;
  const QString target = folderOf(fullName) + newName;
  if (placedName) *placedName = fullName;
  if (target == fullName) return TStatus::ok();
  TPrompter& prompter = mData.prompter();
  prompter.beginCommand();
  const auto renamed = [&](const QString& now) {
    filesFollow(fullName, now);
    if (placedName) *placedName = now;
  };
  const TEntry entry = entryOf(fullName);
  const bool stored = entry.fileID >= 0 && entry.storageMethod == TFileStorage::kStored;
  if (!stored && !lexists(fullName)) {
    if (entry.fileID < 0) return TStatus::notFound(tr("%1 does not exist").arg(fullName));
    if (prompter.confirm(
            tr("%1 cannot locate the file, %2.  Would you like to rename the reference in the database?")
                .arg(kProgram, fullName)) != TModalResult::Yes)
      return TStatus::cancelled();
  }
  if (stored || !lexists(fullName)) {
    const TStatus status = mData.db().execute(
        QStringLiteral("UPDATE vkl_file SET Filename = ? WHERE FileID = ?"), newName, entry.fileID);
    if (status) renamed(target);
    return status;
  }
  if (TFileChecksum::sameFile(fullName, target)) {
    // Another spelling of the same file (letter case on a file system that
    // ignores it): only the spelling changes.
    std::optional<TSqlTransaction> tx;
    if (entry.fileID >= 0) tx.emplace(mData.db());
    TStatus status = tx ? tx->status() : TStatus::ok();
    if (status && tx) status = entryFollows(entry, target, true, kMoveRef, -1);
    if (status) status = TDiskTransfer::renameNoReplace(fullName, target);
    if (status && tx) status = commit(*tx);
    if (!status && tx) (void)TDiskTransfer::renameNoReplace(target, fullName);
    if (status) renamed(target);
    return status;
  }
  // A rename is a move within the folder under another name.
  TOverwriteCheck check(mDialog ? *mDialog : mPrompterDialog, mPattern);
  QString placed;
  bool skipped = false;
  bool stop = false;
  const TStatus status = moveCopyOne(fullName, target, true, kMoveRef, check, placed, skipped, stop);
  if (stop) return TStatus::cancelled();
  if (skipped) return TStatus::exists(tr("%1 was not renamed: %2 exists").arg(fullName, target));
  if (placedName && status) *placedName = placed;
  return status;
}

TFileOperations::TBatchResult TFileOperations::batchRename(const QStringList& files, const QString& stem,
                                                           int start, int pad) {
  TBatchResult result;
  TPrompter& prompter = mData.prompter();
  TProgress& progress = mData.progress();
  prompter.beginCommand();
  if (TStatus status = checkName(stem + u'0'); !status) {
    result.failed = static_cast<int>(files.size());
    result.errors.append(status.message());
    return result;
  }

  // The plan: every file's new name, clashes with files outside the batch
  // answered before anything is renamed (Cancel changes nothing).
  struct TItem {
    QString from;
    QString to;
    TEntry entry;
    bool replace = false;
    QString temporary;
    QString aside;
    qint64 replacedID = -1;
  };
  QList<TItem> items;
  const auto inBatch = [&](const QString& name) {
    for (const QString& file : files)
      if (file == name || TFileChecksum::sameFile(file, name)) return true;
    return false;
  };
  TOverwriteCheck check(mDialog ? *mDialog : mPrompterDialog, mPattern);
  for (qsizetype k = 0; k < files.size(); ++k) {
    TItem item;
    item.from = files[k];
    item.to = batchName(files[k], stem, start + k, pad);
    item.entry = entryOf(files[k]);
    if (item.to == item.from) {
      ++result.done;
      result.results.append(item.to);
      continue;
    }
    const bool stored = item.entry.fileID >= 0 && item.entry.storageMethod == TFileStorage::kStored;
    if (!stored && !lexists(item.from)) {
      ++result.failed;
      result.errors.append(tr("%1 does not exist").arg(item.from));
      continue;
    }
    if (stored) {
      item.temporary = QStringLiteral("-");  // only the entry is renamed
    } else if (lexists(item.to) && !inBatch(item.to)) {
      if (isFolder(item.to)) {
        ++result.failed;
        result.errors.append(tr("%1 is a folder and is not replaced").arg(item.to));
        continue;
      }
      const TOverwriteCheck::TDecision decision = check.check(item.from, item.to);
      if (decision.kind == TOverwriteCheck::TDecision::Kind::Cancel) {
        result.cancelled = true;
        return result;
      }
      if (decision.kind == TOverwriteCheck::TDecision::Kind::Skip) {
        ++result.skipped;
        continue;
      }
      item.to = decision.destination;
      item.replace = decision.replace;
      if (item.replace) item.replacedID = entryOf(item.to).fileID;
    }
    items.append(item);
  }
  if (items.isEmpty()) return result;

  std::optional<TSqlTransaction> tx;
  if (mData.active()) tx.emplace(mData.db());
  TStatus status = tx ? tx->status() : TStatus::ok();
  // Everything done on disk, to be undone in reverse order on failure.
  QList<QPair<QString, QString>> renamed;
  const auto step = [&](const QString& from, const QString& to) {
    TStatus moved = TDiskTransfer::renameNoReplace(from, to);
    if (moved) renamed.append({from, to});
    return moved;
  };
  // Phase one: every file to a temporary name, so that no new name is
  // still taken by another file of the batch.
  for (qsizetype i = 0; i < items.size() && status; ++i) {
    TItem& item = items[i];
    if (!progress.update(tr("Renaming Files"), tr("Renaming the file, %1").arg(nameOf(item.from)), i,
                         items.size() * 2)) {
      status = TStatus::cancelled();
      result.cancelled = true;
      break;
    }
    if (item.temporary == u"-") continue;
    item.temporary = TDiskTransfer::temporaryName(item.from, QStringLiteral("rename"));
    status = step(item.from, item.temporary);
  }
  // Phase two: the temporary names become the new ones; a replaced file
  // waits aside until everything is done.
  for (qsizetype i = 0; i < items.size() && status; ++i) {
    TItem& item = items[i];
    progress.update(tr("Renaming Files"), tr("Renaming the file, %1").arg(nameOf(item.from)),
                    items.size() + i, items.size() * 2);
    if (item.replace) {
      item.aside = TDiskTransfer::temporaryName(item.to, QStringLiteral("replaced"));
      status = step(item.to, item.aside);
    }
    if (status && item.temporary != u"-") status = step(item.temporary, item.to);
    if (status && tx) {
      if (item.replacedID >= 0 && item.replacedID != item.entry.fileID)
        status = item.entry.fileID >= 0 ? discardEntry(item.replacedID)
                                        : describeReplaced(item.replacedID, item.to);
      if (status && item.entry.fileID >= 0)
        status = mData.db().execute(QStringLiteral("UPDATE vkl_file SET Filename = ? WHERE FileID = ?"),
                                    nameOf(item.to), item.entry.fileID);
    }
  }
  if (status && tx) status = commit(*tx);
  progress.hide();
  if (!status) {
    if (tx) tx->rollback();
    for (qsizetype i = renamed.size() - 1; i >= 0; --i)
      (void)TDiskTransfer::renameNoReplace(renamed[i].second, renamed[i].first);
    if (!result.cancelled) {
      result.failed += static_cast<int>(items.size());
      result.errors.append(
          tr("An error was encountered renaming the files; none was renamed: %1").arg(status.message()));
    }
    return result;
  }
  mData.markChanged();
  // Followers take the same two steps as the files, so that names swapped
  // within the batch swap what follows them too.
  if (mFollower) {
    for (TItem& item : items) {
      if (item.temporary == u"-")
        item.temporary = TDiskTransfer::temporaryName(item.from, QStringLiteral("rename"));
      mFollower(item.from, item.temporary);
    }
    for (const TItem& item : items) mFollower(item.temporary, item.to);
  }
  for (const TItem& item : items) {
    if (!item.aside.isEmpty())
      if (TStatus removed = TDiskTransfer::remove(item.aside); !removed)
        prompter.warning(
            tr("The replaced file %1 could not be removed: %2").arg(item.aside, removed.message()));
    favoritesFollow(item.from, item.to, false);
    ++result.done;
    result.results.append(item.to);
  }
  emit mData.filesRefreshRequested(false);
  return result;
}

TStatus TFileOperations::renameFolder(const QString& folder, const QString& newName) {
  if (TStatus status = checkName(newName); !status) return status;
  const QString source = cleanFolder(folder);
  if (TDiskTransfer::isMountPoint(source))
    return TStatus::invalid(tr("%1 is the root folder or a mount point and cannot be renamed").arg(source));
  const QString target = folderOf(source) + newName;
  if (target == source) return TStatus::ok();
  if (!isFolder(source)) return TStatus::notFound(tr("The folder, %1, does not exist").arg(source));
  std::optional<TSqlTransaction> tx;
  if (mData.active()) {
    tx.emplace(mData.db());
    if (!tx->status()) return tx->status();
    mData.prompter().beginCommand();
    mData.prompter().answerAll(QStringLiteral("RenamePathReference"));
    if (!mData.renamePathReferenceInDB(source, target, true)) {
      tx->rollback();
      mData.forgetPathCache();
      return TStatus::failed(tr("A database reference for %1 could not be updated.").arg(source));
    }
  }
  TStatus status = TDiskTransfer::renameNoReplace(source, target);
  if (!status)
    status = status.withContext(tr("%1 encountered an error renaming the folder, %2").arg(kProgram, source));
  if (status && tx) {
    status = commit(*tx);
    if (!status) (void)TDiskTransfer::renameNoReplace(target, source);
  }
  if (!status) {
    if (tx) tx->rollback();
    mData.forgetPathCache();
    return status;
  }
  folderFollows(source, target);
  emit mData.filesRefreshRequested(false);
  return TStatus::ok();
}

// --- Delete --------------------------------------------------------------------

TFileOperations::TBatchResult TFileOperations::deleteFiles(const QStringList& files, bool permanent) {
  TBatchResult result;
  TPrompter& prompter = mData.prompter();
  TProgress& progress = mData.progress();
  prompter.beginCommand();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString& file = files[i];
    if (!progress.update(tr("Deleting files"), tr("Deleting the file, %1").arg(nameOf(file)), i, files.size(),
                         TProgress::Animation::Delete)) {
      result.cancelled = true;
      break;
    }
    TStatus status;
    if (isFolder(file)) {
      status = deleteFolder(file, permanent);
    } else {
      const TEntry entry = entryOf(file);
      const bool stored = entry.fileID >= 0 && entry.storageMethod == TFileStorage::kStored;
      // A file kept inside the catalog goes with its entry, never written out first.
      if (!stored && lexists(file))
        status = permanent ? TDiskTransfer::remove(file) : TTrash::moveToTrash(file);
      // A file already gone counts as deleted: its entry goes too.
      if (status && entry.fileID >= 0) status = discardEntry(entry.fileID);
      if (status) favoritesForget(file);
      // A file in the trash may come back: what follows it stays until then.
      if (status && permanent && mFollower) mFollower(file, {});
    }
    if (status) {
      ++result.done;
      continue;
    }
    ++result.failed;
    const QString text = tr("An error was encountered deleting the file, %1.").arg(file);
    result.errors.append(text + u' ' + status.message());
    if (i + 1 < files.size() && !askContinue(text + u'\n' + status.message() + u'\n' +
                                             tr("Do you want to continue deleting these files?")))
      break;
  }
  progress.hide();
  if (result.done > 0) emit mData.linkViewsStale();
  emit mData.filesRefreshRequested(false);
  return result;
}

TStatus TFileOperations::deleteFolder(const QString& folder, bool permanent) {
  const QString path = cleanFolder(folder);
  if (TDiskTransfer::isMountPoint(path))
    return TStatus::invalid(tr("%1 is the root folder or a mount point and is never deleted").arg(path));
  if (!isFolder(path)) return TStatus::notFound(tr("The folder, %1, does not exist").arg(path));
  // Files deleted for good lose what follows them; they are listed first,
  // since afterwards there is nothing to list.
  QStringList below;
  if (permanent && mFollower) {
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) below << files.next();
  }
  // The folder goes first: if it cannot, its records stay and so does it.
  const TStatus status = permanent ? TDiskTransfer::remove(path) : TTrash::moveToTrash(path);
  for (const QString& file : below)
    if (!lexists(file)) mFollower(file, {});
  if (!status)
    return status.withContext(tr("Cannot remove folder, it may not be empty or it may be marked read-only."));
  favoritesForget(path);
  if (!mData.active()) return TStatus::ok();
  mData.prompter().answerAll(QStringLiteral("DeleteSourceTree"));
  if (!mData.deleteSourceDirectoryAndSubFolders(path))
    return TStatus::failed(
        tr("An error was encountered while trying to delete the database reference for %1.  ").arg(path));
  return TStatus::ok();
}
