#pragma once

#include "TCipherKey.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

struct sqlite3_vfs;

// An SQLite VFS that seals a database file, its rollback journal and its
// write-ahead log page by page (see TCipherPage) over the system's own VFS.
// Each instance is registered under its own name and holds its keys, so
// every file a connection opens through it (including the target of VACUUM
// INTO) is sealed with the right key, and crash recovery reads the journal
// and the log through the same keys.
//
// A page that fails its check is reported as SQLITE_IOERR_DATA, never
// returned as data; in a journal or a log, where SQLite itself decides which
// records are complete, a record that fails its check reads as zeros so that
// SQLite's own checksum ends the recovery there, as it does for a torn write.
// Temporary files are refused: a sealed connection keeps them in memory
// (PRAGMA temp_store = MEMORY), so nothing is ever written in the clear.
//
// Create on any thread; the instance must outlive every connection opened
// through it (TSqlDatabase::keepAlive holds it). Its files may be used from
// any thread, as SQLite allows.
class TCipherVfs {
public:
  using KeyPtr = std::shared_ptr<const TCipherKey>;

  // Database files are sealed with key; a database file named in others (by
  // its path) uses that entry instead, a null entry meaning a plain file.
  static std::shared_ptr<TCipherVfs> create(KeyPtr key, const std::map<std::string, KeyPtr>& others = {});
  ~TCipherVfs();
  TCipherVfs(const TCipherVfs&) = delete;
  TCipherVfs& operator=(const TCipherVfs&) = delete;

  // The name to pass to sqlite3_open_v2.
  const char* name() const;

  // What the last page check that failed on this thread was about (file and
  // page), for the message the user sees; empty when none failed.
  static QString lastFailure();

  struct Context;

private:
  TCipherVfs() = default;
  std::unique_ptr<Context> mContext;
};
