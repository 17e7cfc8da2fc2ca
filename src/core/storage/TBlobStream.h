#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <functional>

class QIODevice;
class TSqlDatabase;

// Streams a stored file's bytes between a file and its catalog row in pieces
// (SQLite's incremental blob I/O), so a file of any size passes through a
// small buffer and never lies in memory whole. Every pass also gives the
// bytes' digest, so a copy can be checked against its source.
//
// The blob lives in the File table's side table vkl_file_blob, whose rowid is
// the FileID. Main thread (the catalog's connection).
namespace TBlobStream {

// The digest used to prove that two copies hold the same bytes.
inline constexpr QCryptographicHash::Algorithm kDigest = QCryptographicHash::Blake2b_256;
// The piece passed at a time.
inline constexpr qint64 kChunk = 1 << 20;

struct TContentCheck {
  qint64 size = -1;
  QByteArray digest;
  bool operator==(const TContentCheck&) const = default;
};

// The stored size of an entry's bytes; -1 when it has none (no row or NULL).
qint64 storedSize(TSqlDatabase& db, qint64 fileID);

// The largest blob the connection accepts (SQLite's length limit).
qint64 sizeLimit(TSqlDatabase& db);

// Writes size bytes read from source into the entry's blob (the row is
// created or replaced), inside the caller's transaction. Fails when the
// source gives fewer or more bytes than size (it changed while read).
TStatus writeFrom(TSqlDatabase& db, qint64 fileID, QIODevice& source, qint64 size, TContentCheck& check);

// Reads the entry's blob piece by piece into sink (false stops: failure).
TStatus readTo(TSqlDatabase& db, qint64 fileID, const std::function<bool(const char*, qint64)>& sink,
               TContentCheck& check);

// The size and digest of a file on disk, read afresh.
TStatus checkFile(const QString& fileName, TContentCheck& check);

}  // namespace TBlobStream
