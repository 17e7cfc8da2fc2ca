#include "TSqlRunCache.h"

#include "TSqlDatabase.h"

namespace {

// The page cache of a run, in KiB.
constexpr qint64 kRunCacheKiB = 64 * 1024;
constexpr int kTempStoreMemory = 2;

}  // namespace

TSqlRunCache::TSqlRunCache(TSqlDatabase& db) : mDb(db) {
  const qint64 pages = db.queryValue(QStringLiteral("PRAGMA cache_size")).toLongLong();
  const qint64 pageSize = db.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  const qint64 kib = pages < 0 ? -pages : pages * pageSize / 1024;
  if (kib < kRunCacheKiB && db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kRunCacheKiB)))
    mCacheSize = pages;
  const int tempStore = db.queryValue(QStringLiteral("PRAGMA temp_store")).toInt();
  if (tempStore != kTempStoreMemory && db.exec(QStringLiteral("PRAGMA temp_store = MEMORY")))
    mTempStore = tempStore;
}

TSqlRunCache::~TSqlRunCache() {
  if (mCacheSize) (void)mDb.exec(QStringLiteral("PRAGMA cache_size = %1").arg(*mCacheSize));
  if (mTempStore) (void)mDb.exec(QStringLiteral("PRAGMA temp_store = %1").arg(*mTempStore));
}
