/*
 * Keeps picture sizes in an SQLite table, in memory or in a file. The constructor decides once
 * whether the cache works; when opening or creating the table fails, lookup returns nothing, store
 * does nothing and count gives 0.
 */
#include "TDimensionCache.h"

#include <algorithm>

namespace {

// Pruning is checked every so many stores, not at each one.
constexpr int kPruneEvery = 256;

}  // namespace

TDimensionCache::TDimensionCache(const QString& path, qint64 limit) : mLimit(limit) {
  mStatus = path.isEmpty() ? mDb.openInMemory() : mDb.open(path);
  if (mStatus)
    mStatus = mDb.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS dimensions ("
        " Path TEXT NOT NULL, FileSize INTEGER NOT NULL, FileTime INTEGER NOT NULL,"
        " Width INTEGER NOT NULL, Height INTEGER NOT NULL,"
        " PRIMARY KEY (Path, FileSize, FileTime))"));
  if (!mStatus) qWarning("tallyframe: the picture size cache is off: %s", qPrintable(mStatus.message()));
}

std::optional<QSize> TDimensionCache::lookup(const QString& fileName, qint64 size, qint64 mtimeMs) {
  if (!mStatus) return std::nullopt;
  TSqlStatement* stmt = mDb.cached(QStringLiteral(
      "SELECT Width, Height FROM dimensions WHERE Path = ? AND FileSize = ? AND FileTime = ?"));
  if (!stmt) return std::nullopt;
  stmt->bindAll(fileName, size, mtimeMs);
  // A row with the same path but another size or time does not match, so a changed file misses and
  // is read again.
  if (!stmt->next()) return std::nullopt;
  return QSize(stmt->value(0).toInt(), stmt->value(1).toInt());
}

void TDimensionCache::store(const QString& fileName, qint64 size, qint64 mtimeMs, const QSize& dimensions) {
  if (!mStatus) return;
  // A file has one row: its older sizes and times go.
  (void)mDb.execute(QStringLiteral("DELETE FROM dimensions WHERE Path = ?"), fileName);
  (void)mDb.execute(QStringLiteral("INSERT INTO dimensions VALUES (?, ?, ?, ?, ?)"), fileName, size, mtimeMs,
                    dimensions.width(), dimensions.height());
  // The prune runs when the counter reaches the smaller of 256 and the limit: every 256 stores at
  // the default limit, every 10 with a limit of 10.
  if (++mStoresSincePrune < std::min<qint64>(kPruneEvery, mLimit)) return;
  // Rows whose rowid is more than the limit below the newest go: with newest rowid 30000 and limit
  // 20000, rowids up to 10000 are removed.
  mStoresSincePrune = 0;
  (void)mDb.execute(QStringLiteral("DELETE FROM dimensions WHERE rowid <= (SELECT MAX(rowid) FROM dimensions) - ?"),
                    mLimit);
}

qint64 TDimensionCache::count() {
  return mStatus ? mDb.queryValue(QStringLiteral("SELECT COUNT(*) FROM dimensions")).toLongLong() : 0;
}
