#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QImage;
class TdmCatalogData;

// Where a catalogued file's content lives, and the moves between the three
// places: linked (its folder, its name: method 0), stored (its bytes inside
// the catalog: method 1) or on disk under the catalog's false extension
// (method 2).
//
// Stored content may be the only copy a user has, so every move keeps one
// good copy at each moment:
//  - storing streams the file into the catalog, commits, reads the stored
//    bytes back and compares size and digest, and only then renames or
//    trashes the original (the after-insertion option);
//  - extracting writes a new file (created exclusively, in the target
//    folder), syncs it, reads it back, renames it into place without ever
//    replacing a file, and only then clears the stored bytes; if the catalog
//    cannot be updated the new file is removed and the entry stays stored;
//  - a rename on disk whose catalog update fails is renamed back.
// Files pass through a small buffer (SQLite's incremental blob I/O), never
// whole in memory. Messages are the program's fixed texts, shown through the
// data module's prompter; operations return a TStatus whose message is the
// one shown. Main thread.
class TFileStorage {
  Q_DECLARE_TR_FUNCTIONS(TFileStorage)
public:
  enum Method { kLinked = 0, kStored = 1, kFalseExtension = 2 };
  // What happens to the disk file once its bytes are safely stored.
  enum AfterInsertion { kKeepOriginal = 0, kRenameOriginal = 1, kTrashOriginal = 2 };
  // The setting (main group) that keeps the storage dialog's after-insertion choice.
  static constexpr char kAfterInsertionSetting[] = "AfterInsertDBFile";

  // Points in a conversion where a test can make the next step fail.
  enum class Step {
    StoreWritten,    // bytes in the catalog, not committed
    StoreCommitted,  // committed, not read back
    StoreVerified,   // read back and equal, original untouched
    ExtractWritten,  // new file written, not synced
    ExtractVerified, // synced and read back, not renamed into place
    ExtractRenamed,  // in place, catalog not updated
    ExtractUpdated,  // catalog updated, not committed
    DiskRenamed,     // false extension given or taken away on disk, catalog not updated
  };
  using FaultHook = std::function<TStatus(Step)>;

  explicit TFileStorage(TdmCatalogData& data);

  void setAfterInsertion(AfterInsertion option) { mAfterInsertion = option; }
  AfterInsertion afterInsertion() const { return mAfterInsertion; }
  // When true, messages are collected in report() instead of being shown
  // (the conversion window's list).
  void setCollectMessages(bool collect) { mCollect = collect; }
  const QStringList& report() const { return mReport; }
  void setFaultHook(FaultHook hook) { mFault = std::move(hook); }

  // Converts one entry to newMethod (0, 1 or 2). targetFolder is where an
  // extracted file goes (empty: its own folder). An image-only false
  // extension asked for another file means 0.
  TStatus changeStorageMethod(qint64 fileID, int newMethod, const QString& targetFolder = {});

  // Converts many entries with progress ("Storage Method Conversion"). A
  // failure asks whether to go on when pauseOnError; otherwise messages are
  // collected in report(). -1 removes the entries (their content goes back to
  // disk first). Stored files go to targetFolder (empty: their own folders).
  struct TBatchResult {
    int done = 0;
    int failed = 0;
    bool cancelled = false;
  };
  TBatchResult convertFiles(const QList<qint64>& fileIDs, int newMethod, const QString& targetFolder,
                            bool pauseOnError);

  // Makes the data module write a stored file back to its folder through
  // extract() when its entry is removed (streamed; an original still there
  // with the same bytes is taken as the written-back file).
  static void attach(TdmCatalogData& data);

  // The single steps.
  TStatus store(qint64 fileID);
  TStatus extract(qint64 fileID, const QString& targetFolder = {});
  TStatus giveFalseExtension(qint64 fileID);
  TStatus restoreTrueExtension(qint64 fileID);

  // Replaces the stored bytes of a stored entry with a file's content (an
  // edited picture or text), checked before it is committed; the entry's
  // size, date and a checksum it had follow the file.
  TStatus loadBlobFromFile(qint64 fileID, const QString& fileName);
  // Writes a copy of the stored bytes to fileName (which must not exist);
  // the entry stays stored.
  TStatus saveBlobToFile(qint64 fileID, const QString& fileName);
  // Writes the stored bytes to a new file in the private temporary folder
  // ("~" + name, "_2", "_3", ... when taken), for viewing and editing.
  TStatus extractTemporaryBlob(qint64 fileID, QString& temporaryName);
  // A readable file for an entry: the temporary copy for a stored one, else
  // its own full name.
  TStatus readableFile(qint64 fileID, QString& fileName);
  // Decodes a stored picture. Fails (and says why) when it cannot, so a
  // caller never takes an empty picture for the content.
  TStatus loadBlobToImage(qint64 fileID, QImage& image);
  // Size of the stored bytes, -1 when the entry has none.
  qint64 getblobsize(qint64 fileID);

  // The invalid extension an original gets once stored: ".~" + the first two
  // characters of its extension ("photo.jpg" -> "photo.~jp").
  static QString invalidExtensionName(const QString& fullName);

private:
  TStatus report(const TStatus& status);
  // The message of a stored file that could not be written to disk.
  static QString savingFailed(const QString& fileName);
  TStatus fault(Step step) const { return mFault ? mFault(step) : TStatus::ok(); }
  QString falseExtension() const;
  bool hasFalseExtension(const QString& name) const;
  TStatus renameEntry(qint64 fileID, const QString& from, const QString& to, int method, const QString& extension);
  TStatus handleOriginal(const QString& fullName);

  TdmCatalogData& mData;
  AfterInsertion mAfterInsertion = kKeepOriginal;
  bool mCollect = false;
  QStringList mReport;
  FaultHook mFault;
};
