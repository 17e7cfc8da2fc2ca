/*
 * Replaces a picture's bytes either in a file on disk, through TSafeFile, or in the content a
 * catalog entry stores, through TFileStorage, and then brings that entry and its thumbnail into
 * step. storedEntry chooses the path: a name whose entry uses the kStored method goes to
 * replaceStored, and any other name goes to replaceOnDisk. read pulls stored content out through a
 * temporary file, so callers get bytes the same way for both kinds of entry. After a disk write,
 * updateEntry rewrites size, date and checksum; if that fails, the oldBytes from read are written
 * back. remakeThumbnail runs last, once the replacement and the entry update have worked.
 */
#include "TPictureSaver.h"

#include "catalog/TCatalogSchema.h"
#include "catalog/TCatalogSql.h"
#include "catalog/TdmCatalogData.h"
#include "common/TRegularFile.h"
#include "common/TSafeFile.h"
#include "common/TTempFolder.h"
#include "storage/TFileStorage.h"
#include "thumbs/TCatalogThumbs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("TPictureSaver", text);
}

}  // namespace

// Returns the FileID only when the entry's storage method is kStored; -1 without a catalog, for an
// unknown name, or for an entry kept as a file on disk.
qint64 TPictureSaver::storedEntry(const QString& fullName) {
  if (!mData) return -1;
  int method = -1;
  const qint64 fileID = mData->fullNameToFileID(fullName, &method);
  return method == TFileStorage::kStored ? fileID : -1;
}

// Cleared first so that a failed read never hands back earlier contents.
TStatus TPictureSaver::read(const QString& fullName, QByteArray& bytes) {
  bytes.clear();
  QString source = fullName;
  bool temporary = false;
  if (const qint64 fileID = storedEntry(fullName); fileID >= 0) {
    if (const TStatus status = TFileStorage(*mData).extractTemporaryBlob(fileID, source); !status)
      return status;
    temporary = true;
  }
  const TRegularFile file(source);
  QFile reader;
  const bool read = file.ok() && reader.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
  if (read) bytes = reader.readAll();
  // The extracted temporary copy is removed whether or not the read worked.
  if (temporary) QFile::remove(source);
  // A short read counts as a failure: the byte count must equal the size TRegularFile reported for
  // the open file.
  if (!read || bytes.size() != file.size())
    return TStatus::ioError(tr("%1 could not be read.").arg(fullName));
  return TStatus::ok();
}

TStatus TPictureSaver::replace(const QString& fullName, const QByteArray& oldBytes,
                               const QByteArray& newBytes) {
  // Refused before either path is chosen, so neither a disk file nor stored content can be
  // replaced by nothing.
  if (newBytes.isEmpty()) return TStatus::invalid(tr("There is no picture to save."));
  if (const qint64 fileID = storedEntry(fullName); fileID >= 0) return replaceStored(fileID, newBytes);
  return replaceOnDisk(fullName, oldBytes, newBytes);
}

TStatus TPictureSaver::replaceStored(qint64 fileID, const QByteArray& newBytes) {
  const QString folder = TTempFolder::path();
  if (folder.isEmpty()) return TStatus::ioError(tr("The temporary folder could not be created."));
  // QTemporaryFile fills the XXXXXX with a unique suffix and removes the file when it goes out of
  // scope, which is after loadBlobFromFile has read it.
  QTemporaryFile file(folder + QStringLiteral("~edited-XXXXXX"));
  if (!file.open() || file.write(newBytes) != newBytes.size() || !file.flush())
    return TStatus::ioError(tr("The edited picture could not be written: %1").arg(file.errorString()));
  if (const TStatus status = fault(Step::Written); !status) return status;
  TCatalogThumbs thumbs(*mData);
  // Taken before remakeThumbnail deletes the stored thumbnail, since only an entry that had one
  // gets a new one.
  const bool hadThumbnail = thumbs.hasThumb(fileID);
  // Reads the bytes back and compares them before it commits: a failure
  // leaves the old content stored.
  if (const TStatus status = TFileStorage(*mData).loadBlobFromFile(fileID, file.fileName()); !status)
    return status;
  remakeThumbnail(fileID, hadThumbnail);
  return TStatus::ok();
}

TStatus TPictureSaver::replaceOnDisk(const QString& fullName, const QByteArray& oldBytes,
                                     const QByteArray& newBytes) {
  const QFileInfo info(fullName);
  if (!info.isFile()) return TStatus::notFound(tr("%1 is not there.").arg(fullName));
  // The rename beside it would replace a read-only file as readily as any other.
  if (!info.isWritable() || !info.permission(QFile::WriteOwner))
    return TStatus::readOnly(tr("%1 is read-only; it was not changed.").arg(fullName));
  // Looked up before the write; -1 (no catalog, or a file with no entry) ends the save right after
  // the file is replaced.
  const qint64 fileID = mData ? mData->fullNameToFileID(fullName) : -1;
  TStatus stopped;
  // Returning false, on a short write or a failing hook, makes the write stop; stopped keeps the
  // hook's own status.
  TStatus status = TSafeFile::write(fullName, [&](QIODevice& out) {
    if (out.write(newBytes) != newBytes.size()) return false;
    stopped = fault(Step::Written);
    return stopped.isOk();
  });
  // Checked before status so that the hook's message is reported rather than the write's.
  if (!stopped) return stopped;
  if (!status) return status;
  if (fileID < 0) return TStatus::ok();
  const bool hadThumbnail = TCatalogThumbs(*mData).hasThumb(fileID);
  status = fault(Step::Replaced);
  if (status) status = updateEntry(fileID, fullName);
  if (!status) {
    // The entry still describes the old picture: the file goes back to it.
    if (const TStatus back = TSafeFile::write(fullName, oldBytes); !back)
      return TStatus::failed(status.message() + u'\n' + back.message());
    return status;
  }
  remakeThumbnail(fileID, hadThumbnail);
  return TStatus::ok();
}

TStatus TPictureSaver::follow(const QString& fullName) {
  const qint64 fileID = mData ? mData->fullNameToFileID(fullName) : -1;
  // A file with no entry, or no catalog, has nothing to follow and is not an error.
  if (fileID < 0) return TStatus::ok();
  const bool hadThumbnail = TCatalogThumbs(*mData).hasThumb(fileID);
  const TStatus status = updateEntry(fileID, fullName);
  if (status) remakeThumbnail(fileID, hadThumbnail);
  return status;
}

TStatus TPictureSaver::updateEntry(qint64 fileID, const QString& fullName) {
  struct stat info {};
  // stat gives the modification time and size that the entry takes.
  if (::stat(QFile::encodeName(fullName).constData(), &info) != 0)
    return TStatus::ioError(tr("%1 could not be read.").arg(fullName));
  // A checksum the entry had is worked out again; none stays none.
  const TStatus status = TCatalogSql::execCached(
      mData->db(),
      QStringLiteral("UPDATE vkl_file SET FileDate = ?, FileSize = ?, FileDigest = NULL,"
                     " FileChecksum = CASE WHEN coalesce(FileChecksum, 0) <> 0 THEN ? ELSE FileChecksum END"
                     " WHERE FileID = ?"),
      TCatalogSchema::fileTimeText(info.st_mtim.tv_sec), static_cast<qint64>(info.st_size),
      TdmCatalogData::generateFileCheckSum(fullName), fileID);
  // The catalog is marked changed only when the update succeeded.
  if (status) mData->markChanged();
  return status;
}

void TPictureSaver::remakeThumbnail(qint64 fileID, bool hadOne) {
  TCatalogThumbs thumbs(*mData);
  // The old thumbnail shows the old picture: it goes even if no new one can be made.
  if (!thumbs.deleteDBThumb(fileID, false) || !hadOne) return;
  thumbs.createDBThumb(fileID, false);
}
