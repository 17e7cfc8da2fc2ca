/*
 * Recovers rows from SQLite table-leaf pages that no live b-tree, freelist, pointer-map or
 * lock-byte page claims, reading the main file's pages directly through the VFS. prepare runs once
 * per object. It checkpoints the WAL, reads the page size and usable size from the header,
 * collects the pages in use, and lists the rest whose first byte marks a table leaf. rows decodes
 * each candidate's cells with leafCells and decodeRecord, keeps a page only when every record fits
 * the given columns, and passes its rows to the sink. mTaken keeps a page from being handed out by
 * a later call.
 */
#include "TCatalogLeafScan.h"

#include "common/TSqlDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr unsigned char kTableLeaf = 0x0D;
// SQLite's lock-byte page starts at this offset of a file larger than it.
constexpr qint64 kLockByteOffset = 0x40000000;
// No payload of a catalog row is larger (SQLite's own length limit).
constexpr quint64 kMaxPayload = 1000000000;
constexpr int kMaxColumns = 2000;

// Helpers that read a 2-byte or 4-byte big-endian number, the byte order of SQLite's file format.
std::uint32_t be16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// SQLite's variable-length integer at pos, within end; false past the end.
bool varint(const unsigned char* data, std::size_t end, std::size_t& pos, quint64& value) {
  value = 0;
  // The first eight bytes each give 7 bits and continue while the high bit is set. A ninth byte
  // gives all 8 bits, for 64 in total.
  for (int i = 0; i < 9; ++i) {
    if (pos >= end) return false;
    const unsigned char byte = data[pos++];
    if (i == 8) {
      value = (value << 8) | byte;
      return true;
    }
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
  return true;
}

// Whether a value may sit in a column of this declared type (SQLite's type
// affinity turns what is stored into the column's kind where it can).
bool fits(const QVariant& value, const TCatalogLeafScan::Column& column) {
  if (value.isNull()) return true;
  const QString& type = column.type;
  const auto kind = value.typeId();
  // The checks follow SQLite's order of affinity rules, so a type such as "POINT" matches INT
  // first. A text column also accepts a blob.
  if (type.contains(QLatin1String("INT"))) return kind == QMetaType::LongLong || kind == QMetaType::Double;
  if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
    return kind == QMetaType::QString || kind == QMetaType::QByteArray;
  if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
    return kind == QMetaType::LongLong || kind == QMetaType::Double;
  // A column whose type matches none of these rules takes a value of any kind.
  return true;
}

bool hasShape(const QVariantList& values, const QList<TCatalogLeafScan::Column>& columns) {
  // Rows written before a column was added end early.
  if (values.size() < 2 || values.size() > columns.size()) return false;
  for (int i = 0; i < values.size(); ++i) {
    // A rowid alias column is stored as NULL in the record, because its value is the cell's key.
    if (columns[i].rowidAlias && !values[i].isNull()) return false;
    if (!fits(values[i], columns[i])) return false;
  }
  return true;
}

}  // namespace

TCatalogLeafScan::TCatalogLeafScan(TSqlDatabase& source) : mSource(source) {}

bool TCatalogLeafScan::readPage(std::uint32_t page, QByteArray& bytes) {
  // Pages are numbered from 1, so page n starts at byte (n - 1) × page size.
  if (page < 1 || page > mPageCount) return false;
  sqlite3_file* file = nullptr;
  // Reading through the file handle bypasses SQLite's pager, which only hands out pages that are
  // in use.
  if (sqlite3_file_control(mSource.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  bytes.resize(static_cast<qsizetype>(mPageSize));
  return file->pMethods->xRead(file, bytes.data(), static_cast<int>(mPageSize),
                               static_cast<sqlite3_int64>(page - 1) * static_cast<sqlite3_int64>(mPageSize)) == SQLITE_OK;
}

TStatus TCatalogLeafScan::prepare() {
  // prepare runs once; later calls return the status of the first run, whether it succeeded or
  // failed.
  if (mPrepared) return mPrepareStatus;
  mPrepared = true;
  const auto fail = [this](const QString& why) {
    mPrepareStatus = TStatus::corrupt(QStringLiteral("The pages of %1 cannot be read: %2").arg(mSource.path(), why));
    return mPrepareStatus;
  };
  // The log's pages are newer than the file's: fold them in first.
  (void)mSource.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(mSource.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return fail(QStringLiteral("no file"));
  unsigned char header[100];
  sqlite3_int64 fileSize = 0;
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK ||
      file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK)
    return fail(QStringLiteral("the header cannot be read"));
  // The 2-byte field cannot hold 65536, so the file format stores it as 1.
  const std::uint32_t pageSize = be16(header + 16) == 1 ? 65536 : be16(header + 16);
  // Rejects sizes that are not a power of two from 512 to 65536, and reserved bytes that would
  // leave fewer than 480 usable.
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || header[20] > pageSize - 480)
    return fail(QStringLiteral("the header is damaged"));
  mPageSize = pageSize;
  mUsable = pageSize - header[20];
  mPageCount = static_cast<std::uint32_t>(std::min<sqlite3_int64>(fileSize / pageSize, std::numeric_limits<std::uint32_t>::max()));

  // Pages that something still reachable owns.
  QSet<std::uint32_t> owned;
  QStringList trees{QStringLiteral("sqlite_schema")};
  {
    TSqlStatement stmt = mSource.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE rootpage > 0"));
    while (stmt.isValid() && stmt.next()) trees << stmt.text(0);
  }
  // dbstat lists the pages of each named tree. sqlite_schema is listed first because its own row
  // is not among the rows selected above.
  for (const QString& tree : trees) {
    TSqlStatement stmt = mSource.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ?"));
    if (!stmt.isValid()) return fail(QStringLiteral("the page statistics are not available"));
    stmt.bind(1, tree);
    QSet<std::uint32_t> pages;
    while (stmt.next()) pages.insert(static_cast<std::uint32_t>(stmt.int64(0)));
    // A tree that cannot be walked to its end owns nothing for certain.
    if (stmt.status().isOk()) owned.unite(pages);
  }
  // The free pages (trunks and leaves) hold rows deleted long ago.
  std::uint32_t trunk = be32(header + 32);
  QByteArray bytes;
  // The steps limit and the owned check stop a damaged freelist that loops back on itself.
  for (std::uint32_t steps = 0; trunk != 0 && steps < mPageCount && !owned.contains(trunk); ++steps) {
    owned.insert(trunk);
    if (!readPage(trunk, bytes)) break;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // A trunk holds the next trunk, then a count, then that many leaf page numbers. The count is
    // capped at what fits in usable bytes.
    const std::uint32_t leaves = std::min<std::uint32_t>(be32(p + 4), static_cast<std::uint32_t>(mUsable / 4 - 2));
    for (std::uint32_t i = 0; i < leaves; ++i) owned.insert(be32(p + 8 + 4 * i));
    trunk = be32(p);
  }
  // The page map of an auto-vacuumed file, and the lock-byte page.
  if (be32(header + 52) != 0) {
    const std::uint32_t perMap = static_cast<std::uint32_t>(mUsable / 5);
    // A pointer-map page follows page 1 and then every usable/5 pages it covers. At 4096 usable
    // bytes that is pages 2, 822, 1642 and so on.
    for (std::uint64_t map = 2; map <= mPageCount; map += perMap + 1) owned.insert(static_cast<std::uint32_t>(map));
  }
  // With 4096-byte pages, the page holding byte 0x40000000 is page 262145.
  owned.insert(static_cast<std::uint32_t>(kLockByteOffset / mPageSize + 1));
  // Page 1 begins with the 100-byte file header.
  owned.insert(1);

  for (std::uint32_t page = 2; page <= mPageCount; ++page) {
    if (owned.contains(page) || !readPage(page, bytes)) continue;
    if (static_cast<unsigned char>(bytes.at(0)) == kTableLeaf) mCandidates << page;
  }
  mPrepareStatus = TStatus::ok();
  return mPrepareStatus;
}

TStatus TCatalogLeafScan::rows(const QList<Column>& columns, const RowSink& sink) {
  if (TStatus status = prepare(); !status) return status;
  if (columns.isEmpty()) return TStatus::ok();
  const PageReader reader = [this](std::uint32_t page, QByteArray& bytes) { return readPage(page, bytes); };
  QByteArray bytes;
  // Pages are taken in the order prepare found them.
  for (const std::uint32_t page : std::as_const(mCandidates)) {
    if (mTaken.contains(page) || !readPage(page, bytes)) continue;
    QList<QPair<qint64, QVariantList>> found;
    bool shaped = true;
    // Once one cell fails to decode or to fit, the rest are skipped and the whole page is refused.
    const bool parsed = leafCells(bytes, 0, mUsable, reader, [&](qint64 key, const QByteArray& record) {
      QVariantList values;
      if (!shaped || !decodeRecord(record, values) || !hasShape(values, columns)) {
        shaped = false;
        return;
      }
      found.append({key, values});
    });
    if (!parsed || !shaped || found.isEmpty()) continue;
    // A page is taken only when every cell fit, and its rows go to the sink only after that. If
    // the sink fails, the remaining rows are not delivered.
    mTaken.insert(page);
    for (const auto& [key, values] : std::as_const(found))
      if (TStatus status = sink(key, values); !status) return status;
  }
  return TStatus::ok();
}

bool TCatalogLeafScan::leafCells(const QByteArray& page, std::size_t headerOffset, std::size_t usable,
                                 const PageReader& readPage,
                                 const std::function<void(qint64 key, const QByteArray& record)>& cell) {
  const auto* p = reinterpret_cast<const unsigned char*>(page.constData());
  usable = std::min<std::size_t>(usable, static_cast<std::size_t>(page.size()));
  // The leaf header is 8 bytes, and the 2-byte cell pointers follow it.
  if (usable < 480 || headerOffset + 8 > usable || p[headerOffset] != kTableLeaf) return false;
  const std::size_t cells = be16(p + headerOffset + 3);
  const std::size_t pointers = headerOffset + 8;
  if (pointers + 2 * cells > usable) return false;
  // SQLite's local-payload limits. At 4096 usable bytes maxLocal is 4061 and minLocal is 489.
  const std::size_t maxLocal = usable - 35;
  const std::size_t minLocal = (usable - 12) * 32 / 255 - 23;
  QByteArray overflow;
  for (std::size_t i = 0; i < cells; ++i) {
    std::size_t pos = be16(p + pointers + 2 * i);
    if (pos < pointers + 2 * cells || pos >= usable) return false;
    quint64 payload = 0;
    quint64 key = 0;
    if (!varint(p, usable, pos, payload) || !varint(p, usable, pos, key) || payload > kMaxPayload) return false;
    std::size_t local = payload;
    if (payload > maxLocal) {
      // A 5000-byte payload keeps 489 + 4511 % 4092 = 908 bytes on the leaf, and the other 4092 go
      // to one overflow page.
      const std::size_t spread = minLocal + (payload - minLocal) % (usable - 4);
      local = spread <= maxLocal ? spread : minLocal;
    }
    if (pos + local > usable) return false;
    QByteArray record(reinterpret_cast<const char*>(p + pos), static_cast<qsizetype>(local));
    if (local < payload) {
      if (pos + local + 4 > usable) return false;
      std::uint32_t next = be32(p + pos + local);
      // Each overflow page carries usable - 4 bytes: no chain is longer.
      for (quint64 left = payload - local, steps = 0; left > 0; ++steps) {
        // Reading fails on a zero link, a chain longer than the payload needs, or a short page.
        if (next == 0 || steps > payload / (usable - 4) + 1 || !readPage(next, overflow) ||
            static_cast<std::size_t>(overflow.size()) < usable)
          return false;
        const auto* o = reinterpret_cast<const unsigned char*>(overflow.constData());
        // An overflow page starts with the next page's number, followed by usable - 4 bytes of
        // payload.
        const std::size_t take = static_cast<std::size_t>(std::min<quint64>(left, usable - 4));
        record.append(reinterpret_cast<const char*>(o + 4), static_cast<qsizetype>(take));
        left -= take;
        next = be32(o);
      }
    }
    cell(static_cast<qint64>(key), record);
  }
  return true;
}

bool TCatalogLeafScan::decodeRecord(const QByteArray& record, QVariantList& values) {
  values.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(record.constData());
  const std::size_t size = static_cast<std::size_t>(record.size());
  std::size_t pos = 0;
  quint64 headerSize = 0;
  // The record header begins with its own length in bytes, and the column values follow it.
  if (!varint(p, size, pos, headerSize) || headerSize < pos || headerSize > size) return false;
  std::size_t data = static_cast<std::size_t>(headerSize);
  while (pos < headerSize) {
    quint64 type = 0;
    if (!varint(p, static_cast<std::size_t>(headerSize), pos, type) || values.size() >= kMaxColumns) return false;
    static constexpr std::size_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
    std::size_t length = 0;
    // Types 1 to 6 are big-endian integers of 1, 2, 3, 4, 6 and 8 bytes. 7 is a double, 8 and 9
    // the constants 0 and 1, and 10 and 11 are reserved.
    if (type >= 1 && type <= 6) length = kIntBytes[type];
    else if (type == 7) length = 8;
    else if (type == 10 || type == 11) return false;
    else if (type >= 12) {
      if ((type - 12) / 2 > size) return false;
      // From 12 up, even types are blobs and odd types are text. Type 19 gives (19 - 12) / 2 = 3
      // bytes of text, and type 18 gives a 3-byte blob.
      length = static_cast<std::size_t>((type - 12) / 2);
    }
    if (data + length > size) return false;
    const unsigned char* v = p + data;
    if (type == 0) {
      values.append(QVariant());
    } else if (type <= 6) {
      qint64 number = static_cast<signed char>(v[0]);  // the sign comes with the first byte
      for (std::size_t i = 1; i < length; ++i) number = static_cast<qint64>(static_cast<quint64>(number) << 8 | v[i]);
      values.append(number);
    } else if (type == 7) {
      quint64 bits = 0;
      for (std::size_t i = 0; i < 8; ++i) bits = bits << 8 | v[i];
      double number = 0;
      std::memcpy(&number, &bits, sizeof number);
      values.append(number);
    } else if (type == 8 || type == 9) {
      values.append(static_cast<qint64>(type - 8));
    } else if (type % 2 == 0) {
      values.append(QByteArray(reinterpret_cast<const char*>(v), static_cast<qsizetype>(length)));
    } else {
      values.append(QString::fromUtf8(reinterpret_cast<const char*>(v), static_cast<qsizetype>(length)));
    }
    data += length;
  }
  // The values must use up exactly the record's bytes, which refuses records with leftover or
  // missing data.
  return data == size;
}
