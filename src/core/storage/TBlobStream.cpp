/*
 * Moves an entry's bytes between a QIODevice or a file and its blob row through SQLite's
 * incremental blob calls, one kChunk piece at a time, adding each piece to a digest on the way.
 * TBlobHandle owns the sqlite3_blob, closes it on scope exit, and keeps the last SQLite result
 * code so that any failure is reported with the connection's own message. writeFrom sizes the blob
 * with zeroblob before writing, because incremental writes cannot change a blob's length.
 */
#include "TBlobStream.h"

#include "common/TSqlDatabase.h"

#include <QFile>
#include <QIODevice>

#include <sqlite3.h>

#include <limits>
#include <vector>

namespace TBlobStream {

namespace {

// Database, table and column passed to sqlite3_blob_open; the row is chosen by rowid, which is the
// FileID.
constexpr char kMain[] = "main";
constexpr char kTable[] = "vkl_file_blob";
constexpr char kColumn[] = "Blob";

// An open blob handle, closed on every way out.
class TBlobHandle {
public:
  // A failed open is kept in mRc rather than thrown, so callers must check status() before using
  // get().
  TBlobHandle(TSqlDatabase& db, qint64 fileID, bool write) : mDb(db) {
    mRc = sqlite3_blob_open(db.handle(), kMain, kTable, kColumn, fileID, write ? 1 : 0, &mBlob);
  }
  ~TBlobHandle() {
    if (mBlob) sqlite3_blob_close(mBlob);
  }
  TBlobHandle(const TBlobHandle&) = delete;
  TBlobHandle& operator=(const TBlobHandle&) = delete;

  TStatus status(const QString& context) const {
    return mRc == SQLITE_OK ? TStatus::ok() : TSqlDatabase::statusFrom(mRc, mDb.handle(), context);
  }
  sqlite3_blob* get() const { return mBlob; }
  // Records a read or write error after the open so that status() reports it.
  void fail(int rc) { mRc = rc; }

private:
  TSqlDatabase& mDb;
  sqlite3_blob* mBlob = nullptr;
  int mRc = SQLITE_OK;
};

}  // namespace

qint64 storedSize(TSqlDatabase& db, qint64 fileID) {
  const QVariant size =
      db.queryValue(QStringLiteral("SELECT length(Blob) FROM vkl_file_blob WHERE FileID = ? AND Blob IS NOT NULL"),
                    fileID);
  // An invalid value (no row) and a NULL value both give -1.
  return size.isValid() && !size.isNull() ? size.toLongLong() : -1;
}

// A new value of -1 only queries the limit and leaves it unchanged.
qint64 sizeLimit(TSqlDatabase& db) { return sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1); }

TStatus writeFrom(TSqlDatabase& db, qint64 fileID, QIODevice& source, qint64 size, TContentCheck& check) {
  // Refused before anything is written, so an oversized file never replaces an existing row.
  if (size > sizeLimit(db)) return TStatus::invalid(QStringLiteral("too large for the catalog"));
  // zeroblob fixes the blob's final length up front; the size must therefore be exact, and the
  // checks below fail when the source disagrees with it.
  if (TStatus status = db.execute(
          QStringLiteral("INSERT OR REPLACE INTO vkl_file_blob (FileID, Blob) VALUES (?, zeroblob(?))"), fileID, size);
      !status)
    return status;
  TBlobHandle blob(db, fileID, true);
  if (TStatus status = blob.status(QStringLiteral("Opening the stored bytes")); !status) return status;
  QCryptographicHash hash(kDigest);
  std::vector<char> buffer(static_cast<std::size_t>(kChunk));
  qint64 done = 0;
  while (done < size) {
    const qint64 want = std::min(kChunk, size - done);
    const qint64 got = source.read(buffer.data(), want);
    if (got < 0) return TStatus::ioError(source.errorString());
    if (got == 0) return TStatus::ioError(QStringLiteral("the file became shorter while it was read"));
    // The int casts hold because sizes above the connection's length limit are refused above.
    if (const int rc = sqlite3_blob_write(blob.get(), buffer.data(), static_cast<int>(got), static_cast<int>(done));
        rc != SQLITE_OK) {
      blob.fail(rc);
      return blob.status(QStringLiteral("Writing the stored bytes"));
    }
    hash.addData(QByteArrayView(buffer.data(), got));
    done += got;
  }
  char extra = 0;
  // One more byte is attempted: any byte past size means the source grew.
  if (source.read(&extra, 1) > 0) return TStatus::ioError(QStringLiteral("the file grew while it was read"));
  check.size = done;
  check.digest = hash.result();
  return TStatus::ok();
}

TStatus readTo(TSqlDatabase& db, qint64 fileID, const std::function<bool(const char*, qint64)>& sink,
               TContentCheck& check) {
  TBlobHandle blob(db, fileID, false);
  if (TStatus status = blob.status(QStringLiteral("Opening the stored bytes")); !status) return status;
  // The whole length is taken from the open blob, so the read does not depend on a separate size
  // query.
  const qint64 size = sqlite3_blob_bytes(blob.get());
  QCryptographicHash hash(kDigest);
  std::vector<char> buffer(static_cast<std::size_t>(kChunk));
  for (qint64 done = 0; done < size;) {
    const int piece = static_cast<int>(std::min(kChunk, size - done));
    if (const int rc = sqlite3_blob_read(blob.get(), buffer.data(), piece, static_cast<int>(done)); rc != SQLITE_OK) {
      blob.fail(rc);
      return blob.status(QStringLiteral("Reading the stored bytes"));
    }
    hash.addData(QByteArrayView(buffer.data(), piece));
    if (!sink(buffer.data(), piece)) return TStatus::ioError(QStringLiteral("the copy could not be written"));
    done += piece;
  }
  check.size = size;
  check.digest = hash.result();
  return TStatus::ok();
}

TStatus checkFile(const QString& fileName, TContentCheck& check) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return TStatus::ioError(file.errorString());
  QCryptographicHash hash(kDigest);
  // Reads the file through to its end; size is taken afterwards from the open file.
  if (!hash.addData(&file)) return TStatus::ioError(file.errorString());
  check.size = file.size();
  check.digest = hash.result();
  return TStatus::ok();
}

}  // namespace TBlobStream
