#pragma once

#include <QtGlobal>

#include <optional>

class TSqlDatabase;

// Gives a connection what a run of many writes in one transaction (a folder
// scan, an entry import) needs while the run lasts, and its own settings back
// after:
// - a page cache sized to the run. SQLite's default (2 MB) holds only a
//   sliver of a large catalog's indexes, so entries written in one order into
//   indexes of other orders (checksums, names) go to disk page by page, over
//   and over;
// - temporary storage in memory. A statement that may change several rows,
//   or a savepoint, keeps a journal of its own; once that outgrows a few
//   pages it goes to a temporary file, and every later statement of the
//   transaction writes its pages there. The run's statements each touch a
//   handful of pages.
//   The catalog's own connection holds no temporary tables (a search has a
//   connection of its own), so switching loses nothing.
class TSqlRunCache {
 public:
  // The default page cache suits a run that writes into every part of the
  // catalog's indexes (an import); a run whose writes stay together (a
  // folder scan, folder by folder) asks for less and keeps its memory low.
  static constexpr qint64 kDefaultKiB = 64 * 1024;
  explicit TSqlRunCache(TSqlDatabase& db, qint64 cacheKiB = kDefaultKiB);
  ~TSqlRunCache();
  TSqlRunCache(const TSqlRunCache&) = delete;
  TSqlRunCache& operator=(const TSqlRunCache&) = delete;

 private:
  TSqlDatabase& mDb;
  std::optional<qint64> mCacheSize;
  std::optional<int> mTempStore;
};
