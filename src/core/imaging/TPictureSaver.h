#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TdmCatalogData;

// Puts an edited picture's bytes in place of a file, or of the content a
// catalog entry stores, so that a kill or a full disk at any moment leaves
// either the old picture or the new one, never a cut-off file:
//  - a file on disk is written beside itself, synced and renamed over;
//  - stored content goes into the catalog, is read back and compared, and
//    replaces the old bytes only in the same commit.
// A catalogued file's entry follows (size, date, a checksum it had) and its
// stored thumbnail is made again; keywords and everything else stay. When
// the entry cannot be brought into step the old picture is put back.
// Main thread (it uses the catalog).
class TPictureSaver {
 public:
  // Points where a test makes the save fail.
  enum class Step {
    Written,   // the new bytes are in the temporary file, nothing replaced
    Replaced,  // the new picture is in place, its entry not yet updated
  };
  using FaultHook = std::function<TStatus(Step)>;

  // data may be null: files are then saved without a catalog.
  explicit TPictureSaver(TdmCatalogData* data) : mData(data) {}
  void setFaultHook(FaultHook hook) { mFault = std::move(hook); }

  // The current content of a file, or of the stored entry of that name.
  TStatus read(const QString& fullName, QByteArray& bytes);
  // Replaces it; oldBytes is what read() gave, put back if the entry
  // cannot follow.
  TStatus replace(const QString& fullName, const QByteArray& oldBytes, const QByteArray& newBytes);
  // The entry of a file already written (an entry moved to a new file)
  // describes it: size, date, checksum and stored thumbnail.
  TStatus follow(const QString& fullName);

 private:
  qint64 storedEntry(const QString& fullName);
  TStatus replaceStored(qint64 fileID, const QByteArray& newBytes);
  TStatus replaceOnDisk(const QString& fullName, const QByteArray& oldBytes, const QByteArray& newBytes);
  TStatus updateEntry(qint64 fileID, const QString& fullName);
  void remakeThumbnail(qint64 fileID, bool hadOne);
  TStatus fault(Step step) const { return mFault ? mFault(step) : TStatus::ok(); }

  TdmCatalogData* mData;
  FaultHook mFault;
};
