/*
 * Enlarges a connection's page cache to at least cacheKiB and moves temporary storage into memory
 * while the object lives. It remembers a prior setting only when it changed that setting, so the
 * destructor restores exactly those.
 */
#include "TSqlRunCache.h"

#include "TSqlDatabase.h"

namespace {

constexpr int kTempStoreMemory = 2;

}  // namespace

TSqlRunCache::TSqlRunCache(TSqlDatabase& db, qint64 cacheKiB) : mDb(db) {
  const qint64 pages = db.queryValue(QStringLiteral("PRAGMA cache_size")).toLongLong();
  const qint64 pageSize = db.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  // A negative cache_size counts KiB and a positive one counts pages: -2000 gives 2000, and 500
  // pages of 4096 bytes give 2000.
  const qint64 kib = pages < 0 ? -pages : pages * pageSize / 1024;
  if (kib < cacheKiB && db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB)))
    mCacheSize = pages;
  const int tempStore = db.queryValue(QStringLiteral("PRAGMA temp_store")).toInt();
  if (tempStore != kTempStoreMemory && db.exec(QStringLiteral("PRAGMA temp_store = MEMORY")))
    mTempStore = tempStore;
}

TSqlRunCache::~TSqlRunCache() {
  if (mCacheSize) (void)mDb.exec(QStringLiteral("PRAGMA cache_size = %1").arg(*mCacheSize));
  if (mTempStore) (void)mDb.exec(QStringLiteral("PRAGMA temp_store = %1").arg(*mTempStore));
}
