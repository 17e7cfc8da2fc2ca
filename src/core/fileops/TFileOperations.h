#pragma once

#include "fileops/TDiskTransfer.h"
#include "storage/TFileJournal.h"
#include "fileops/TOverwriteCheck.h"

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QStringList>

class TdmCatalogData;
class TWorkingList;

// Moving, copying, renaming and deleting files and folders while the catalog
// follows: entries (with keywords, description, fields and stored thumbnail,
// all keyed by FileID) move, are dropped or are copied; source folders are
// renamed with their folders; favorites follow.
//
// Catalog changes are made in a transaction that commits only after the disk
// step succeeded; if the commit then fails, the disk step is undone. Each
// operation's plan is in the catalog's journal (TFileJournal) while it runs,
// so that one cut short is finished or undone by the next run. Names
// typed by a user are one path component. Nothing is overwritten without an
// answer from the overwrite dialog, and nothing is deleted unless asked:
// deleting goes to the desktop's trash, or is permanent only when the caller
// says so for this one call.
//
// Questions and messages go through the data module's prompter; long batches
// report to its progress. Main thread.
class TFileOperations {
  Q_DECLARE_TR_FUNCTIONS(TFileOperations)
 public:
  // What happens to a moved or copied file's entry.
  enum RefAction {
    kDropOrLeave = 0,  // move: the entry is removed; copy: the copy is not catalogued
    kMoveRef = 1,      // the entry follows the new file
    kCopyRef = 2,      // copy only: the copy gets an entry of its own with the same details
  };

  struct TBatchResult {
    int done = 0;
    int skipped = 0;
    int failed = 0;
    bool cancelled = false;
    QStringList errors;
    QStringList results;  // the new full names (move, copy, rename)
    bool ok() const { return failed == 0 && !cancelled; }
  };

  explicit TFileOperations(TdmCatalogData& data);

  // The overwrite dialog; by default a plain question through the prompter.
  void setOverwriteDialog(TOverwriteDialog* dialog) { mDialog = dialog; }
  void setRenamePattern(const QString& pattern) { mPattern = pattern; }
  // The favorites list that follows moves, renames and deletions.
  void setFavorites(TWorkingList* favorites) { mFavorites = favorites; }
  // Told of each file moved or renamed (from, to) and of each file deleted
  // permanently (to empty), after the step succeeded; a batch rename is told
  // in two steps through temporary names, as its files went. Files inside a
  // moved folder are not told one by one.
  using TFileFollower = std::function<void(const QString& from, const QString& to)>;
  void setFileFollower(TFileFollower follower) { mFollower = std::move(follower); }
  // Makes a disk step fail, for tests; CatalogUpdated fails the commit.
  void setFaultHook(TDiskTransfer::FaultHook hook) { mDisk.setFaultHook(std::move(hook)); }
  void setCommitFault(std::function<TStatus()> fault) { mCommitFault = std::move(fault); }

  // Moves or copies files (full names) into a folder (asked to be created
  // when missing). A false-hearted answer to a question stops the batch.
  TBatchResult moveCopyFiles(const QStringList& files, const QString& folder, bool move, int refAction);
  // Moves or copies a folder into destParent; its source-folder records
  // follow a move (a copy is not catalogued).
  TStatus moveCopyFolder(const QString& folder, const QString& destParent, bool move);

  // Renames one file to newName (one path component); placedName gets the
  // name it has afterwards (another one when a clash was answered by
  // renaming; the old one when nothing was renamed).
  // A clash answered by skipping gives Exists.
  TStatus renameFile(const QString& fullName, const QString& newName, QString* placedName = nullptr);
  // Gives the files stem + number (start, start + 1, ... padded to pad
  // digits) + their own extension. Files whose new names are other files of
  // the batch are renamed in two phases through temporary names.
  TBatchResult batchRename(const QStringList& files, const QString& stem, int start, int pad);
  // Renames a folder in its parent; its source-folder records follow.
  TStatus renameFolder(const QString& folder, const QString& newName);

  // Deletes files: to the trash, or permanently when permanent. Entries go
  // with them; a file kept inside the catalog goes to the trash as a file of
  // its own name (discarded with its entry only when permanent).
  TBatchResult deleteFiles(const QStringList& files, bool permanent);
  // Deletes a folder ("/" and mount points never), then its source-folder
  // records and their entries.
  TStatus deleteFolder(const QString& folder, bool permanent);

  // Finishes or undoes the operations that programs ended in the middle of
  // (killed, or the machine stopped), as the journal recorded them: when the
  // new names are in place the catalog follows them, else the files go back
  // to their old names. One line for each operation settled.
  QStringList finishInterrupted();

  // A typed file or folder name: one path component, no "/", NUL, "." or "..".
  static TStatus checkName(const QString& name);
  // The batch name of a file: folder + stem + number padded with zeros to
  // pad digits (1 to 200) + the file's extension with its dot.
  static QString batchName(const QString& fullName, const QString& stem, qint64 number, int pad);

 private:
  struct TEntry {
    qint64 fileID = -1;
    int storageMethod = -1;
  };
  TEntry entryOf(const QString& fullName);
  TStatus moveCopyOne(const QString& source, const QString& wanted, bool move, int refAction,
                      TOverwriteCheck& check, QString& placed, bool& skipped, bool& stop);
  // Whether the moved or copied file's entry takes the target's name.
  static bool takesTheName(const TEntry& entry, bool move, int refAction);
  // The entry of a replaced file that stays: size, date and checksum read
  // again from target, its thumbnail dropped.
  TStatus describeReplaced(qint64 replacedID, const QString& target);
  TStatus entryFollows(const TEntry& entry, const QString& target, bool move, int refAction,
                       qint64 replacedID);
  // Everything the catalog does once a file was moved or copied to target:
  // the entry follows, a stored entry that moved is linked to the new file,
  // a replaced file's entry that stays describes it.
  TStatus catalogFollows(const TEntry& entry, const QString& target, bool move, int refAction,
                         qint64 replacedID);

  // Settles one recorded operation from what is on disk (finished says which
  // way) and removes it from the journal; nothing when it is gone already.
  TStatus settle(qint64 id, const QJsonObject& plan, bool* finished = nullptr);
  TStatus settleMove(const QJsonObject& plan, bool& finished);
  TStatus settleFolder(const QJsonObject& plan, bool& finished);
  TStatus settleDelete(const QJsonObject& plan, bool& finished);
  TStatus settleBatch(const QJsonObject& plan, bool& finished);
  // Settles a recorded operation when it leaves scope unfinished (a failure
  // on any path); done() once its plan went with the catalog's commit.
  class TSettleOnExit {
   public:
    TSettleOnExit(TFileOperations& owner, qint64 id, QJsonObject plan)
        : mOwner(owner), mId(id), mPlan(std::move(plan)) {}
    ~TSettleOnExit() {
      if (mId >= 0) (void)mOwner.settle(mId, mPlan);
    }
    TSettleOnExit(const TSettleOnExit&) = delete;
    TSettleOnExit& operator=(const TSettleOnExit&) = delete;
    qint64 id() const { return mId; }
    void done() { mId = -1; }

   private:
    TFileOperations& mOwner;
    qint64 mId;
    QJsonObject mPlan;
  };
  TStatus commit(class TSqlTransaction& tx);
  qint64 ensureFolder(const QString& folder);
  TStatus copyEntry(qint64 fileID, const QString& target);
  TStatus discardEntry(qint64 fileID);
  // A file moved or renamed: the follower and the favorites follow it.
  void filesFollow(const QString& from, const QString& to);
  // A folder moved or renamed: the followers of the files below it and the
  // favorites follow it.
  void folderFollows(const QString& from, const QString& to);
  void favoritesFollow(const QString& from, const QString& to, bool folder);
  void favoritesForget(const QString& fullName);
  bool askContinue(const QString& message);

  TdmCatalogData& mData;
  TFileJournal mJournal;
  TDiskTransfer mDisk;
  TPrompterOverwriteDialog mPrompterDialog;
  TOverwriteDialog* mDialog = nullptr;
  QString mPattern = TOverwriteCheck::kDefaultPattern;
  TWorkingList* mFavorites = nullptr;
  std::function<TStatus()> mCommitFault;
  TFileFollower mFollower;
};
