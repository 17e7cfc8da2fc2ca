#pragma once

#include "common/TSqlDatabase.h"
#include "common/TStatus.h"

#include <QSize>
#include <QString>

#include <optional>

// Remembers the pixel size of pictures so that the file list need not read
// them again: one row per file, keyed by its path (exactly as the file
// system spells it), size and modification time, so a changed file is read
// afresh. The table is bounded: past its limit the oldest rows
// are dropped (checked every few stores, so it may run a little over).
// A cache that cannot be opened just remembers nothing.
//
// GUI thread.
class TDimensionCache {
public:
  static constexpr qint64 kLimit = 20000;

  // path: the cache file; empty keeps the cache in memory.
  explicit TDimensionCache(const QString& path = {}, qint64 limit = kLimit);

  const TStatus& status() const { return mStatus; }
  std::optional<QSize> lookup(const QString& fileName, qint64 size, qint64 mtimeMs);
  void store(const QString& fileName, qint64 size, qint64 mtimeMs, const QSize& dimensions);
  qint64 count();

private:
  TSqlDatabase mDb;
  TStatus mStatus;
  qint64 mLimit;
  int mStoresSincePrune = 0;
};
