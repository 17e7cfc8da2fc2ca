/*
 * Carries out the user's file commands on disk and in the catalog database together: moving,
 * copying, renaming (single and batch) and deleting files and folders. Most commands first record
 * a JSON plan in mJournal, open a SQL transaction when the catalog is active, change the disk
 * through TDiskTransfer and the catalog rows, then finish the record and commit; on a failure they
 * roll back and undo the disk steps. finishInterrupted reads records still pending, and settle
 * decides per operation, from what is now on disk, whether to complete the catalog side or undo
 * the disk side. Followers and favorites are told of new names only after a command succeeded.
 */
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
#include <QJsonArray>

#include <sys/stat.h>
#include <unistd.h>
#include <optional>

namespace {

// The program's name, put into error and prompt texts.
const QString kProgram = QStringLiteral("Tallyframe");

bool lexists(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// lstat is used, so a link to a folder is not a folder here and is moved or deleted as one name.
bool isFolder(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder without a trailing "/" (but "/" itself), cleaned.
QString cleanFolder(const QString& folder) {
  return QDir::cleanPath(folder);
}

// "/a/b" becomes "/a/b/" and "/" stays "/"; catalog folder paths are looked up and inserted in
// this form.
QString withSlash(const QString& folder) {
  const QString clean = cleanFolder(folder);
  return clean.endsWith(u'/') ? clean : clean + u'/';
}

// The folder keeps its slash: "/a/b.txt" gives "/a/" and nameOf gives "b.txt"; with no slash the
// folder is empty and the name is the whole string.
QString folderOf(const QString& fullName) {
  return fullName.left(fullName.lastIndexOf(u'/') + 1);
}
QString nameOf(const QString& fullName) {
  return fullName.mid(fullName.lastIndexOf(u'/') + 1);
}

// Which file a name holds now ("device:inode", not following a link); empty
// when there is none.
QString identityOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino);
}

// The names in the folder of near that start with prefix.
QStringList namesStarting(const QString& near, const QString& prefix) {
  // Full names are returned, and hidden entries are included because every temporary name starts
  // with a dot.
  const QString folder = folderOf(near);
  QStringList found;
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (name.startsWith(prefix)) found << folder + name;
  return found;
}

// The temporary names that the process pid gave beside near with tag
// (TDiskTransfer::temporaryName: ".name.tag-pid-n").
QStringList leftovers(const QString& near, const QString& tag, qint64 pid) {
  // For near "/d/a.txt", tag "part" and pid 77 the prefix is ".a.txt.part-77-"; the closing dash
  // keeps pid 770's names out.
  return namesStarting(near, QStringLiteral(".%1.%2-%3-").arg(nameOf(near), tag).arg(pid));
}

// The copies of stored files that the process pid began in the folder of
// near (TFileStorage: ".stored-pid-XXXXXX").
QStringList storedCopies(const QString& near, qint64 pid) {
  return namesStarting(near, QStringLiteral(".stored-%1-").arg(pid));
}

// Puts back a file that was renamed aside to make room at `to`.
void restoreAside(const QString& to, qint64 pid) {
  // Nothing is done while `to` holds a file; otherwise the first aside found is renamed back
  // without replacing.
  if (lexists(to)) return;
  const QStringList aside = leftovers(to, QStringLiteral("replaced"), pid);
  if (!aside.isEmpty()) (void)TDiskTransfer::renameNoReplace(aside.first(), to);
}

QString textOf(const QJsonObject& plan, const char* key) { return plan.value(QLatin1String(key)).toString(); }
// A missing key gives -1, the same value used for "no entry" and "no replaced entry".
qint64 numberOf(const QJsonObject& plan, const char* key) { return plan.value(QLatin1String(key)).toInteger(-1); }

}  // namespace

// mPrompterDialog answers overwrite questions through the catalog's prompter whenever no mDialog
// is set.
TFileOperations::TFileOperations(TdmCatalogData& data)
    : mData(data), mJournal(data), mPrompterDialog(data.prompter()) {}

// --- Names ---------------------------------------------------------------------

TStatus TFileOperations::checkName(const QString& name) {
  // Rejected are the empty name, "." and "..", and any name with a slash or a NUL character.
  if (name.isEmpty()) return TStatus::invalid(tr("Please enter a new file name into the space provided"));
  if (name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
    return TStatus::invalid(
        tr("%1 is not a name of one file or folder (no \"/\", \".\" or \"..\")").arg(name));
  // The length limit is checked on the encoded bytes, so with NAME_MAX at 255 a name of 128
  // two-byte characters is too long.
  if (QFile::encodeName(name).size() > NAME_MAX)
    return TStatus::invalid(tr("%1 is too long for a file name").arg(name));
  return TStatus::ok();
}

// For "/p/IMG_1.jpg", stem "Trip", number 7 and pad 3 the result is "/p/Trip007.jpg"; only the
// last extension is kept, a leading dot as in ".bashrc" is no extension, pad below 2 adds no zeros
// and pad is capped at 200.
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
  // Without an active catalog no lookup is made; the storage method comes back through the
  // pointer.
  if (!mData.active()) return entry;
  entry.fileID = mData.fullNameToFileID(fullName, &entry.storageMethod);
  return entry;
}

qint64 TFileOperations::ensureFolder(const QString& folder) {
  // An existing catalog folder is reused, otherwise one is inserted; callers treat a negative id
  // as failure.
  const qint64 pathID = mData.pathToPathID(withSlash(folder));
  return pathID >= 0 ? pathID : mData.insertpath(withSlash(folder));
}

TStatus TFileOperations::discardEntry(qint64 fileID) {
  // The link, blob, thumbnail and attachment rows go before the file row, all in one runTogether
  // call.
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
  // The copy's folder is added to the catalog first if it is not there yet.
  const qint64 pathID = ensureFolder(folderOf(target));
  if (pathID < 0)
    return TStatus::failed(tr("The folder of %1 could not be added to the catalog").arg(target));
  TSqlDatabase& db = mData.db();
  // The new row takes the source row's details under the target's name and folder, with
  // StorageMethod 0: the copy names the file on disk and gets no blob.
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
  // Keywords, thumbnail and attachment are then copied to the new id; the loop stops at the first
  // failing statement.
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
  // The source's entry ends up naming the target for kMoveRef with either action, or for a copy
  // with kCopyRef, where a new entry is made; a move with kCopyRef gives false, since its entry is
  // discarded.
  return entry.fileID >= 0 && (refAction == kMoveRef || (!move && refAction == kCopyRef));
}

TStatus TFileOperations::describeReplaced(qint64 replacedID, const QString& target) {
  // The replaced file's entry is refreshed from the bytes now at target, and its thumbnail is
  // dropped because it showed the old bytes.
  if (!mData.insertFileDetailsIntoDB(replacedID, target, false))
    return TStatus::failed(tr("The entry of %1 could not be brought up to date").arg(target));
  const TStatus status =
      mData.db().execute(QStringLiteral("DELETE FROM vkl_file_thumb WHERE FileID = ?"), replacedID);
  if (status) mData.markChanged();
  return status;
}

TStatus TFileOperations::entryFollows(const TEntry& entry, const QString& target, bool move, int refAction,
                                      qint64 replacedID) {
  // A source with no entry leaves the catalog as it is.
  if (entry.fileID < 0) return TStatus::ok();
  TStatus status;
  const bool follows = takesTheName(entry, move, refAction);
  // The replaced file's entry goes when another takes its name: one entry per name.
  if (follows && replacedID >= 0 && replacedID != entry.fileID) status = discardEntry(replacedID);
  if (!status) return status;
  // kMoveRef renames the entry even for a copy; otherwise a move discards the entry, a copy with
  // kCopyRef adds one, and any other case changes nothing.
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

TStatus TFileOperations::catalogFollows(const TEntry& entry, const QString& target, bool move, int refAction,
                                        qint64 replacedID) {
  TStatus status = entryFollows(entry, target, move, refAction, replacedID);
  // A stored file moved with its entry now lives on disk, so the entry loses its stored state and
  // its blob.
  if (status && entry.storageMethod == TFileStorage::kStored && refAction == kMoveRef)
    status = TCatalogSql::runTogether(mData.db(),
                                      {"UPDATE vkl_file SET StorageMethod = 0 WHERE FileID = ?",
                                       "DELETE FROM vkl_file_blob WHERE FileID = ?"},
                                      entry.fileID);
  // A replaced entry is described anew only when no arriving entry took its name; otherwise
  // entryFollows already discarded it.
  if (status && replacedID >= 0 && !takesTheName(entry, move, refAction)) status = describeReplaced(replacedID, target);
  return status;
}

TStatus TFileOperations::commit(TSqlTransaction& tx) {
  // When a commit fault hook is set, its failure stops the commit, which lets the undo paths after
  // a commit failure run.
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
  // After a folder moved, each file now below `to` is mapped back to its old name by its relative
  // path: with to "/n/f", "/n/f/x/y.txt" is reported as coming from "<from>/x/y.txt".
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
  // A single file's favorite is found by its full name and gets the new folder and name.
  if (!folder) {
    const qint64 key = mFavorites->keyOfFullName(from);
    if (key >= 0) (void)mFavorites->rename(key, folderOf(to), nameOf(to));
    return;
  }
  // For a folder, every favorite at or below `from` has that prefix swapped: "/a/b/c/" with from
  // "/a/b" and to "/x" becomes "/x/c/".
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
  // Only a Yes answer continues; any other answer ends the batch.
  return mData.prompter().confirm(message) == TModalResult::Yes;
}

// --- Move and copy -------------------------------------------------------------

TFileOperations::TBatchResult TFileOperations::moveCopyFiles(const QStringList& files, const QString& folder,
                                                             bool move, int refAction) {
  TBatchResult result;
  TPrompter& prompter = mData.prompter();
  TProgress& progress = mData.progress();
  prompter.beginCommand();
  // A blank destination cancels the whole batch before any file is touched.
  if (folder.trimmed().isEmpty()) {
    prompter.warning(tr("You have not selected a folder to move or copy to!"));
    result.cancelled = true;
    return result;
  }
  const QString destination = withSlash(folder);
  if (!isFolder(destination)) {
    // A name that exists but is not a folder cancels without a question; otherwise the user may
    // have the folder created, with any missing parents.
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
  // One overwrite check serves every file of the batch.
  TOverwriteCheck check(mDialog ? *mDialog : mPrompterDialog, mPattern);
  const QString title = move ? tr("Move Files") : tr("Copy Files");
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString source = files[i];
    // A false update means the user cancelled the progress; the files still left are not touched.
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
    // A Cancel answer ends the batch before any count is changed for this file.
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
    // After a failure the user decides whether the remaining files are still handled.
    if (!askContinue(text + u'\n' + status.message() + u'\n' + tr("Are you sure you want to continue?")))
      break;
  }
  // The progress is hidden and a refresh asked for on every way out of the loop.
  progress.hide();
  emit mData.filesRefreshRequested(false);
  return result;
}

TStatus TFileOperations::moveCopyOne(const QString& source, const QString& wanted, bool move, int refAction,
                                     TOverwriteCheck& check, QString& placed, bool& skipped, bool& stop) {
  const TEntry entry = entryOf(source);
  // A stored file's bytes are in the catalog, so it need not exist on disk.
  const bool stored = entry.fileID >= 0 && entry.storageMethod == TFileStorage::kStored;
  if (!stored && !lexists(source)) return TStatus::notFound(tr("%1 does not exist").arg(source));
  // The same name, or another name of the same file, is skipped; Cancel on that notice stops the
  // batch.
  if (wanted == source || (!stored && TFileChecksum::sameFile(source, wanted))) {
    skipped = true;
    stop = mData.prompter().confirm(
               tr("The source folder and destination folder for the file, %1, are the same, so "
                  "it will be ignored!")
                   .arg(nameOf(source)),
               TPrompt::Ok | TPrompt::Cancel) == TModalResult::Cancel;
    return TStatus::ok();
  }
  // The decision may pick a different destination and says whether an existing file there is to be
  // replaced.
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

  // The plan keeps which file held target before (toIdentity), so settleMove can later tell
  // whether the arriving file got there.
  const QJsonObject plan{{QStringLiteral("op"), move ? QStringLiteral("move") : QStringLiteral("copy")},
                         {QStringLiteral("from"), source},
                         {QStringLiteral("to"), target},
                         {QStringLiteral("fileID"), entry.fileID},
                         {QStringLiteral("storageMethod"), entry.storageMethod},
                         {QStringLiteral("refAction"), refAction},
                         {QStringLiteral("replacedID"), replacedID},
                         {QStringLiteral("toIdentity"), identityOf(target)}};
  // The journal record is begun before the catalog or disk is changed.
  TSettleOnExit recorded(*this, mJournal.begin(plan), plan);
  std::optional<TSqlTransaction> tx;
  if (mData.active()) {
    tx.emplace(mData.db());
    if (!tx->status()) return tx->status();
  }
  // Rolling back also drops the path cache, since ensureFolder may have added folders inside the
  // rolled-back transaction.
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
    // The stored bytes are written as a new file, so an existing target is first moved aside by
    // hand.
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
    if (status) status = catalogFollows(entry, target, move, refAction, replacedID);
    if (!status) {
      // A file written out is removed again and the aside file is put back before the catalog
      // rolls back.
      if (written) (void)TDiskTransfer::remove(target);
      (void)TDiskTransfer::restore(done, target);
      return rolledBack(status);
    }
  } else {
    // The catalog changes first, inside the open transaction, so a later disk failure only needs a
    // rollback.
    status = entryFollows(entry, target, move, refAction, replacedID);
    if (!status) return rolledBack(status);
    status = move ? mDisk.move(source, target, decision.replace, done)
                  : mDisk.copy(source, target, decision.replace, done);
    if (!status) return rolledBack(status);
    // The replaced file's entry is described only after the new bytes are at target.
    if (replacedStays) status = describeReplaced(replacedID, target);
  }
  // Success needs the journal record finished and then the commit.
  if (status) status = mJournal.finish(recorded.id());
  if (status && tx) status = commit(*tx);
  if (!status) {
    // The catalog could not follow: the disk goes back to how it was.
    (void)rolledBack(status);
    TDiskTransfer::TDone back;
    // A moved file on disk is moved back to its source; a copy or a written-out stored file is
    // removed; then any aside file returns to target.
    if (move && !stored)
      (void)mDisk.move(target, source, false, back);
    else
      (void)TDiskTransfer::remove(target);
    (void)TDiskTransfer::restore(done, target);
    return status;
  }
  recorded.done();
  // The operation is already committed, so a failed release only warns and keeps the result.
  if (TStatus released = TDiskTransfer::release(done); !released)
    mData.prompter().warning(
        tr("The replaced file %1 could not be removed: %2").arg(done.aside, released.message()));
  // Followers move only with a move; after a copy they stay with the source.
  if (move) filesFollow(source, target);
  placed = target;
  return TStatus::ok();
}

TStatus TFileOperations::moveCopyFolder(const QString& folder, const QString& destParent, bool move) {
  const QString source = cleanFolder(folder);
  const QString target = withSlash(destParent) + nameOf(source);
  // Only a move refuses a mount point or "/".
  if (move && TDiskTransfer::isMountPoint(source))
    return TStatus::invalid(tr("%1 is the root folder or a mount point and cannot be moved").arg(source));
  // A destination at or below the folder itself, e.g. "/a/b" for folder "/a", is refused.
  if (TDiskTransfer::isInside(destParent, source))
    return TStatus::invalid(
        tr("The folder, %1, cannot be moved or copied into itself or one of its folders").arg(source));
  // A destination equal to the folder's own parent changes nothing and succeeds at once.
  if (withSlash(destParent) == folderOf(source)) return TStatus::ok();  // the same place

  const QJsonObject plan{{QStringLiteral("op"), QStringLiteral("move-folder")},
                         {QStringLiteral("from"), source},
                         {QStringLiteral("to"), target}};
  // A copy opens no journal record and no transaction, as it changes no catalog rows.
  TSettleOnExit recorded(*this, move ? mJournal.begin(plan) : -1, plan);
  std::optional<TSqlTransaction> tx;
  if (move && mData.active()) {
    tx.emplace(mData.db());
    if (!tx->status()) return tx->status();
    // The user asked for the move: every source folder below follows it.
    mData.prompter().answerAll(QStringLiteral("RenamePathReference"));
    // Catalog references are renamed inside the transaction before the disk move, so a failed move
    // only needs a rollback.
    if (!mData.renamePathReferenceInDB(source, target, true)) {
      tx->rollback();
      mData.forgetPathCache();
      return TStatus::failed(
          tr("An error was encountered while trying to change the database reference for %1.").arg(source));
    }
  }
  TDiskTransfer::TDone done;
  // replace is false, so an existing folder at target fails with Exists.
  TStatus status = move ? mDisk.move(source, target, false, done) : mDisk.copy(source, target, false, done);
  if (status) status = mJournal.finish(recorded.id());
  if (status && tx) status = commit(*tx);
  if (!status) {
    // Only a completed move is reversed: the target exists and the source no longer does.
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
  recorded.done();
  if (move) folderFollows(source, target);
  emit mData.filesRefreshRequested(false);
  return TStatus::ok();
}

// --- Rename --------------------------------------------------------------------

TStatus TFileOperations::renameFile(const QString& fullName, const QString& newName, QString* placedName) {
  if (TStatus status = checkName(newName); !status) return status;
  const QString target = folderOf(fullName) + newName;
  // placedName starts as the old name, so the caller gets a name on every return.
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
  // A file missing from disk but known to the catalog may still have its entry renamed, if the
  // user agrees.
  if (!stored && !lexists(fullName)) {
    if (entry.fileID < 0) return TStatus::notFound(tr("%1 does not exist").arg(fullName));
    if (prompter.confirm(
            tr("%1 cannot locate the file, %2.  Would you like to rename the reference in the database?")
                .arg(kProgram, fullName)) != TModalResult::Yes)
      return TStatus::cancelled();
  }
  // A stored file, or one missing from disk, only has its Filename changed, with no journal
  // record.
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
    // The entry change and the spelling change share one transaction; a failed commit renames the
    // file back.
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
  // A skip, from the overwrite question or from the same-file check, is reported as Exists.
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
  // Adding a digit checks the stem as a single name, e.g. "a/b" fails; the extension is not
  // counted.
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
  // A name held by another file of the batch is not a clash, because that file leaves it during
  // phase one.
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
    // A file whose name does not change counts as done and is left out of the plan.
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
      // Cancel comes before any rename, so nothing has changed.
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

  // Every temporary name is chosen first and recorded with the files'
  // identities, so that a run cut short anywhere can be settled.
  QJsonArray planned;
  for (TItem& item : items) {
    // The recorded identity lets settleBatch find each file under its old, temporary or new name.
    if (item.temporary != u"-") item.temporary = TDiskTransfer::temporaryName(item.from, QStringLiteral("rename"));
    if (item.replace) item.aside = TDiskTransfer::temporaryName(item.to, QStringLiteral("replaced"));
    planned.append(QJsonObject{{QStringLiteral("from"), item.from},
                               {QStringLiteral("to"), item.to},
                               {QStringLiteral("temporary"), item.temporary},
                               {QStringLiteral("aside"), item.aside},
                               {QStringLiteral("identity"), identityOf(item.from)},
                               {QStringLiteral("fileID"), item.entry.fileID},
                               {QStringLiteral("replacedID"), item.replacedID}});
  }
  const QJsonObject plan{{QStringLiteral("op"), QStringLiteral("rename-batch")}, {QStringLiteral("items"), planned}};
  // The journal record with every name is begun before the first rename.
  TSettleOnExit recorded(*this, mJournal.begin(plan), plan);
  std::optional<TSqlTransaction> tx;
  if (mData.active()) tx.emplace(mData.db());
  TStatus status = tx ? tx->status() : TStatus::ok();
  // Everything done on disk, to be undone in reverse order on failure.
  QList<QPair<QString, QString>> renamed;
  // Each successful rename is recorded so a failure can undo them all in reverse order.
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
    status = step(item.from, item.temporary);
  }
  // Phase two: the temporary names become the new ones; a replaced file
  // waits aside until everything is done.
  for (qsizetype i = 0; i < items.size() && status; ++i) {
    TItem& item = items[i];
    // Progress here cannot cancel, since the result of update is not used.
    progress.update(tr("Renaming Files"), tr("Renaming the file, %1").arg(nameOf(item.from)),
                    items.size() + i, items.size() * 2);
    // A replaced file moves aside just before its name is taken.
    if (item.replace) status = step(item.to, item.aside);
    if (status && item.temporary != u"-") status = step(item.temporary, item.to);
    if (status && tx) {
      // The replaced file's entry goes when the arriving file has an entry, and otherwise is
      // described anew.
      if (item.replacedID >= 0 && item.replacedID != item.entry.fileID)
        status = item.entry.fileID >= 0 ? discardEntry(item.replacedID)
                                        : describeReplaced(item.replacedID, item.to);
      if (status && item.entry.fileID >= 0)
        status = mData.db().execute(QStringLiteral("UPDATE vkl_file SET Filename = ? WHERE FileID = ?"),
                                    nameOf(item.to), item.entry.fileID);
    }
  }
  if (status) status = mJournal.finish(recorded.id());
  if (status && tx) status = commit(*tx);
  progress.hide();
  if (!status) {
    if (tx) tx->rollback();
    // Undone from the last rename back: for a replaced name, the new file leaves `to` before the
    // aside file returns to it.
    for (qsizetype i = renamed.size() - 1; i >= 0; --i)
      (void)TDiskTransfer::renameNoReplace(renamed[i].second, renamed[i].first);
    // A cancel keeps its own flag; only other failures count every planned item as failed.
    if (!result.cancelled) {
      result.failed += static_cast<int>(items.size());
      result.errors.append(
          tr("An error was encountered renaming the files; none was renamed: %1").arg(status.message()));
    }
    return result;
  }
  recorded.done();
  mData.markChanged();
  // Followers take the same two steps as the files, so that names swapped
  // within the batch swap what follows them too.
  if (mFollower) {
    for (TItem& item : items) {
      // Stored items get a temporary name here only for their followers.
      if (item.temporary == u"-")
        item.temporary = TDiskTransfer::temporaryName(item.from, QStringLiteral("rename"));
      mFollower(item.from, item.temporary);
    }
    for (const TItem& item : items) mFollower(item.temporary, item.to);
  }
  for (const TItem& item : items) {
    // Aside files are deleted only after the commit; a failure only warns.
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
  // "/" and mount points are never renamed.
  if (TDiskTransfer::isMountPoint(source))
    return TStatus::invalid(tr("%1 is the root folder or a mount point and cannot be renamed").arg(source));
  // The new name stays in the same parent folder.
  const QString target = folderOf(source) + newName;
  if (target == source) return TStatus::ok();
  if (!isFolder(source)) return TStatus::notFound(tr("The folder, %1, does not exist").arg(source));
  const QJsonObject plan{{QStringLiteral("op"), QStringLiteral("move-folder")},
                         {QStringLiteral("from"), source},
                         {QStringLiteral("to"), target}};
  TSettleOnExit recorded(*this, mJournal.begin(plan), plan);
  std::optional<TSqlTransaction> tx;
  if (mData.active()) {
    tx.emplace(mData.db());
    if (!tx->status()) return tx->status();
    mData.prompter().beginCommand();
    mData.prompter().answerAll(QStringLiteral("RenamePathReference"));
    // Catalog references are renamed inside the transaction before the disk rename.
    if (!mData.renamePathReferenceInDB(source, target, true)) {
      tx->rollback();
      mData.forgetPathCache();
      return TStatus::failed(tr("A database reference for %1 could not be updated.").arg(source));
    }
  }
  TStatus status = TDiskTransfer::renameNoReplace(source, target);
  if (!status)
    status = status.withContext(tr("%1 encountered an error renaming the folder, %2").arg(kProgram, source));
  if (status) status = mJournal.finish(recorded.id());
  if (status && tx) {
    status = commit(*tx);
    // A failed commit renames the folder back on disk before the rollback.
    if (!status) (void)TDiskTransfer::renameNoReplace(target, source);
  }
  if (!status) {
    if (tx) tx->rollback();
    mData.forgetPathCache();
    return status;
  }
  recorded.done();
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
      // When permanent, no copy is written: the entry and its stored bytes go at once.
      if (stored) {
        // A file kept inside the catalog may be its only copy: to the trash
        // it goes as a file of its own name, and the entry only after it. A
        // file of that name on disk is another copy and stays.
        if (!permanent)
          status = TTrash::writeToTrash(file, [&](const QString& target) {
            return TFileStorage(mData).saveBlobToFile(entry.fileID, target);
          });
        if (status) status = discardEntry(entry.fileID);
      } else {
        // The entry goes after the file, with the journal's record of both.
        const QJsonObject plan{{QStringLiteral("op"), QStringLiteral("delete")},
                               {QStringLiteral("file"), file},
                               {QStringLiteral("fileID"), entry.fileID}};
        // A record is begun only when the file has an entry, since only then does the catalog
        // change.
        TSettleOnExit recorded(*this, entry.fileID >= 0 ? mJournal.begin(plan) : -1, plan);
        // A file already gone leaves status ok.
        if (lexists(file)) status = permanent ? TDiskTransfer::remove(file) : TTrash::moveToTrash(file);
        // A file already gone counts as deleted: its entry goes too.
        if (status && entry.fileID >= 0) {
          // Each entry is discarded in its own transaction, which also finishes the record.
          TSqlTransaction tx(mData.db());
          status = tx.status();
          if (status) status = discardEntry(entry.fileID);
          if (status) status = mJournal.finish(recorded.id());
          if (status) status = tx.commit();
          if (status) recorded.done();
        }
      }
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
    // The user is asked only while more files remain.
    if (i + 1 < files.size() && !askContinue(text + u'\n' + status.message() + u'\n' +
                                             tr("Do you want to continue deleting these files?")))
      break;
  }
  progress.hide();
  // Link views are marked stale only when at least one file was deleted.
  if (result.done > 0) emit mData.linkViewsStale();
  emit mData.filesRefreshRequested(false);
  return result;
}

TStatus TFileOperations::deleteFolder(const QString& folder, bool permanent) {
  const QString path = cleanFolder(folder);
  // "/" and mount points are never deleted.
  if (TDiskTransfer::isMountPoint(path))
    return TStatus::invalid(tr("%1 is the root folder or a mount point and is never deleted").arg(path));
  if (!isFolder(path)) return TStatus::notFound(tr("The folder, %1, does not exist").arg(path));
  // Files deleted for good lose what follows them; they are listed first,
  // since afterwards there is nothing to list.
  QStringList below;
  // The files are listed before removal; afterwards there is nothing left to list.
  if (permanent && mFollower) {
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) below << files.next();
  }
  // The folder goes first: if it cannot, its records stay and so does it.
  const QJsonObject plan{{QStringLiteral("op"), QStringLiteral("delete-folder")}, {QStringLiteral("file"), path}};
  TSettleOnExit recorded(*this, mData.active() ? mJournal.begin(plan) : -1, plan);
  const TStatus status = permanent ? TDiskTransfer::remove(path) : TTrash::moveToTrash(path);
  // After a partial removal only the files that are really gone lose their followers.
  for (const QString& file : below)
    if (!lexists(file)) mFollower(file, {});
  if (!status)
    return status.withContext(tr("Cannot remove folder, it may not be empty or it may be marked read-only."));
  favoritesForget(path);
  // Without an active catalog there are no records, and no journal record was begun.
  if (!mData.active()) return TStatus::ok();
  mData.prompter().answerAll(QStringLiteral("DeleteSourceTree"));
  TSqlTransaction tx(mData.db());
  // Any failing step, from the transaction to the commit, gives the same message.
  if (!tx.status() || !mData.deleteSourceDirectoryAndSubFolders(path) || !mJournal.finish(recorded.id()) ||
      !tx.commit())
    return TStatus::failed(
        tr("An error was encountered while trying to delete the database reference for %1.  ").arg(path));
  recorded.done();
  return TStatus::ok();
}

// --- Operations cut short ------------------------------------------------------

QStringList TFileOperations::finishInterrupted() {
  QStringList lines;
  // Each pending plan is described for the user, settled, and reported as finished, undone or
  // failed.
  for (const TFileJournal::TPlan& recorded : mJournal.pending()) {
    const QString op = textOf(recorded.plan, "op");
    // Only a rename-batch plan has items, so the count is used for that text alone.
    const qsizetype count = recorded.plan.value(QStringLiteral("items")).toArray().size();
    QString what;
    if (op == u"rename-batch")
      what = count == 1 ? tr("renaming of 1 file") : tr("renaming of %1 files").arg(count);
    else if (op == u"move-folder")
      what = tr("move of the folder %1").arg(textOf(recorded.plan, "from"));
    else if (op == u"delete-folder")
      what = tr("deletion of the folder %1").arg(textOf(recorded.plan, "file"));
    else if (op == u"delete")
      what = tr("deletion of %1").arg(textOf(recorded.plan, "file"));
    else if (op == u"stored-copy")
      what = tr("writing out of the stored file %1").arg(textOf(recorded.plan, "to"));
    else
      what = (op == u"copy" ? tr("copy of %1") : tr("move of %1")).arg(textOf(recorded.plan, "from"));
    bool finished = false;
    const TStatus status = settle(recorded.id, recorded.plan, &finished);
    if (!status)
      lines << tr("An interrupted %1 could not be settled: %2").arg(what, status.message());
    else
      lines << (finished ? tr("An interrupted %1 was finished").arg(what) : tr("An interrupted %1 was undone").arg(what));
  }
  // Anything settled may have changed folders and names, so the path cache goes and a refresh is
  // asked for.
  if (!lines.isEmpty()) {
    mData.forgetPathCache();
    emit mData.filesRefreshRequested(false);
  }
  return lines;
}

TStatus TFileOperations::settle(qint64 id, const QJsonObject& plan, bool* finished) {
  // The write lock is held from the look at the disk to the commit: no other
  // program settles the same operation meanwhile.
  TSqlTransaction tx(mData.db());
  if (!tx.status()) return tx.status();
  // A record that is no longer there was settled elsewhere in the meantime.
  if (!mJournal.recorded(id)) return TStatus::ok();
  const QString op = textOf(plan, "op");
  bool forward = false;
  TStatus status;
  if (op == u"move" || op == u"copy") status = settleMove(plan, forward);
  else if (op == u"move-folder") status = settleFolder(plan, forward);
  else if (op == u"delete" || op == u"delete-folder") status = settleDelete(plan, forward);
  else if (op == u"rename-batch") status = settleBatch(plan, forward);
  else if (op == u"stored-copy")  // a stored file's copy that was not complete: the bytes are still stored
    for (const QString& part : storedCopies(textOf(plan, "to"), numberOf(plan, "pid")))
      (void)TDiskTransfer::remove(part);
  // The record is finished and committed together with the catalog changes; on a failure the
  // transaction is rolled back and the path cache dropped.
  if (status) status = mJournal.finish(id);
  if (status) status = tx.commit();
  if (!status) {
    tx.rollback();
    mData.forgetPathCache();
  }
  // finished is set even when settling failed, telling the way that was tried.
  if (finished) *finished = forward;
  return status;
}

TStatus TFileOperations::settleMove(const QJsonObject& plan, bool& finished) {
  const QString from = textOf(plan, "from");
  const QString to = textOf(plan, "to");
  const qint64 pid = numberOf(plan, "pid");
  const bool move = textOf(plan, "op") == u"move";
  // The entry is rebuilt from the plan, since the catalog row may have changed.
  const TEntry entry{numberOf(plan, "fileID"), static_cast<int>(numberOf(plan, "storageMethod"))};
  const bool stored = entry.fileID >= 0 && entry.storageMethod == TFileStorage::kStored;
  const QString now = identityOf(to);
  // The arriving file is in place when `to` holds another file than before.
  const bool arrived = !now.isEmpty() && now != textOf(plan, "toIdentity");
  // A stored file, or a copy, never leaves a source to remove.
  const bool sourceStays = move && !stored && lexists(from);
  // A source still there beside equal bytes at target is a cross-device copy placed but not
  // finished, and the operation counts as undone.
  if (arrived && sourceStays && TFileChecksum::sameContent(from, to)) {
    // Across file systems the copy was placed, the source not yet removed:
    // the copy goes again.
    if (TStatus removed = TDiskTransfer::remove(to); !removed) return removed;
  } else if (arrived) {
    // The file arrived: the catalog follows and leftover aside files of this pid are deleted.
    finished = true;
    if (TStatus status = catalogFollows(entry, to, move, static_cast<int>(numberOf(plan, "refAction")),
                                        numberOf(plan, "replacedID"));
        !status)
      return status;
    for (const QString& aside : leftovers(to, QStringLiteral("replaced"), pid)) (void)TDiskTransfer::remove(aside);
    return TStatus::ok();
  }
  // The file did not arrive: this pid's partial copies are deleted and any aside file goes back to
  // `to`.
  for (const QString& part : leftovers(to, QStringLiteral("part"), pid) + storedCopies(to, pid))
    (void)TDiskTransfer::remove(part);
  restoreAside(to, pid);
  return TStatus::ok();
}

TStatus TFileOperations::settleFolder(const QJsonObject& plan, bool& finished) {
  const QString from = textOf(plan, "from");
  const QString to = textOf(plan, "to");
  // With no folder at `to` the move never took place.
  if (!lexists(to)) {
    // Not moved: a copy across file systems that was not complete goes.
    for (const QString& part : leftovers(to, QStringLiteral("part"), numberOf(plan, "pid")))
      (void)TDiskTransfer::remove(part);
    return TStatus::ok();
  }
  // In place (across file systems the copy is complete before the source is
  // removed, and what is left of it stays where it is): the records follow.
  finished = true;
  mData.prompter().answerAll(QStringLiteral("RenamePathReference"));
  if (!mData.renamePathReferenceInDB(from, to, true))
    return TStatus::failed(tr("A database reference for %1 could not be updated.").arg(from));
  return TStatus::ok();
}

TStatus TFileOperations::settleDelete(const QJsonObject& plan, bool& finished) {
  const QString file = textOf(plan, "file");
  // A file still present means the deletion did not happen, and only the record is closed.
  if (lexists(file)) return TStatus::ok();
  finished = true;
  // A single file loses its entry; a folder loses the records of its whole tree.
  if (textOf(plan, "op") == u"delete") return discardEntry(numberOf(plan, "fileID"));
  mData.prompter().answerAll(QStringLiteral("DeleteSourceTree"));
  if (!mData.deleteSourceDirectoryAndSubFolders(file))
    return TStatus::failed(
        tr("An error was encountered while trying to delete the database reference for %1.  ").arg(file));
  return TStatus::ok();
}

TStatus TFileOperations::settleBatch(const QJsonObject& plan, bool& finished) {
  struct TItem {
    QString from, to, temporary, aside, identity;
    qint64 fileID = -1;
    qint64 replacedID = -1;
    // Stored items are known by the "-" temporary name and have no file to find.
    bool stored() const { return temporary == u"-"; }
  };
  QList<TItem> items;
  for (const QJsonValue& value : plan.value(QStringLiteral("items")).toArray()) {
    const QJsonObject item = value.toObject();
    items.append({textOf(item, "from"), textOf(item, "to"), textOf(item, "temporary"), textOf(item, "aside"),
                  textOf(item, "identity"), numberOf(item, "fileID"), numberOf(item, "replacedID")});
  }
  // Each file is found by its identity: under its old, temporary or new name.
  const auto at = [](const QString& name, const TItem& item) {
    // An empty identity never matches, so a file that had none is never found.
    return !item.identity.isEmpty() && identityOf(name) == item.identity;
  };
  // The batch counts as done only when no file is left under its old or temporary name.
  bool allNew = true;
  for (const TItem& item : items)
    if (!item.stored() && (at(item.from, item) || at(item.temporary, item))) allNew = false;
  if (allNew) {
    // Every file is under its new name: the entries follow, replaced files go.
    finished = true;
    for (const TItem& item : items) {
      TStatus status;
      if (item.replacedID >= 0 && item.replacedID != item.fileID)
        status = item.fileID >= 0 ? discardEntry(item.replacedID) : describeReplaced(item.replacedID, item.to);
      if (status && item.fileID >= 0)
        status = mData.db().execute(QStringLiteral("UPDATE vkl_file SET Filename = ? WHERE FileID = ?"),
                                    nameOf(item.to), item.fileID);
      if (!status) return status;
    }
    mData.markChanged();
    for (const TItem& item : items)
      if (!item.aside.isEmpty() && lexists(item.aside)) (void)TDiskTransfer::remove(item.aside);
    return TStatus::ok();
  }
  // Undone in the reverse order of the steps: the new names first (a
  // replaced file back in its place), then the temporary ones.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    const TItem& item = items[i];
    // The new names are undone in reverse order: a file at `to` goes back to its temporary name
    // and frees `to` for its aside file.
    if (!item.stored() && at(item.to, item)) (void)TDiskTransfer::renameNoReplace(item.to, item.temporary);
    if (!item.aside.isEmpty() && lexists(item.aside) && !lexists(item.to))
      (void)TDiskTransfer::renameNoReplace(item.aside, item.to);
  }
  // Then every file still under a temporary name goes back to its old name.
  for (const TItem& item : items)
    if (!item.stored() && at(item.temporary, item)) (void)TDiskTransfer::renameNoReplace(item.temporary, item.from);
  return TStatus::ok();
}
