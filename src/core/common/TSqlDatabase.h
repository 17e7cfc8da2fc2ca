#pragma once

#include "TSqlStatement.h"
#include "TStatus.h"

#include <QHash>

#include <unordered_map>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct TSqlServerLink;

// One connection to a catalog: an SQLite file, or a PostgreSQL server
// (openServer). Statements are written in SQLite's dialect; a server
// connection translates them (TSqlServerDialect.h).
//
// An SQLite connection is opened with the program's extensions registered:
//  - collation UNOCASE: compares names that users type without regard to case,
//    with full Unicode case folding ("É" = "é"); SQLite's NOCASE folds ASCII only;
//  - function ufold(text): the folded form, for lookups and unique keys.
//
// Errors come back as TStatus. A unique-key violation is TStatus::Code::Exists,
// recognised by SQLite's extended result code, never by its message text.
//
// A connection is used by one thread at a time; a thread that reads the
// catalog opens its own connection.
class TSqlDatabase {
public:
  // Immutable: read-only, for a file on a medium nobody writes (no locks, no
  // journal or log files are made or read).
  enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly, Immutable };

  enum class Engine { SQLite, PostgreSQL };

  TSqlDatabase();
  ~TSqlDatabase();
  TSqlDatabase(const TSqlDatabase&) = delete;
  TSqlDatabase& operator=(const TSqlDatabase&) = delete;

  // vfs: the name of a registered SQLite VFS, or null for the system's.
  TStatus open(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate, const char* vfs = nullptr);
  TStatus openInMemory();
  // Connects to a PostgreSQL server. address is a connection URI
  // ("postgresql://host/dbname"); the password comes from ~/.pgpass, so an
  // address that holds one is refused. TLS is used when the
  // server offers it.
  TStatus openServer(const QString& address);
  // Refuses an address that is not one, or that holds a password; the
  // message never repeats the address.
  static TStatus checkServerAddress(const QString& address);
  // Whether a catalog location is a server address rather than a folder.
  static bool isServerAddress(const QString& location);
  void close();
  bool isOpen() const { return mDb != nullptr || mServer != nullptr; }
  Engine engine() const { return mServer ? Engine::PostgreSQL : Engine::SQLite; }
  // The file, or the server address.
  QString path() const { return mPath; }

  // Runs one or more statements that take no values (schema, pragmas).
  TStatus exec(const QString& sql);

  // Prepares a statement; on failure the returned statement is invalid and
  // status tells why.
  TSqlStatement prepare(const QString& sql, TStatus* status = nullptr);

  // A statement prepared once per connection and reused (reset before it is
  // handed out). For hot paths. Null when it cannot be prepared.
  TSqlStatement* cached(const QString& sql, TStatus* status = nullptr);

  // Prepares, binds the values in order, and runs to the end.
  template <class... Args>
  TStatus execute(const QString& sql, const Args&... args) {
    TStatus status;
    TSqlStatement stmt = prepare(sql, &status);
    if (!status) return status;
    stmt.bindAll(args...);
    return stmt.exec();
  }

  // The first column of the first row, or the fallback when there is no row.
  template <class... Args>
  QVariant queryValue(const QString& sql, const Args&... args) {
    TSqlStatement stmt = prepare(sql);
    if (!stmt.isValid()) return {};
    stmt.bindAll(args...);
    return stmt.next() ? stmt.value(0) : QVariant();
  }

  // Replaces this connection's main database, page by page inside one
  // transaction of its own, with the content of another (SQLite's backup):
  // the file keeps its name, inode and permissions. SQLite files only.
  TStatus copyFrom(TSqlDatabase& source);

  qint64 lastInsertRowId() const;
  int changes() const;
  // The extended result code of the last failed call on this connection.
  int lastExtendedCode() const;
  bool inTransaction() const;

  // How many transactions were committed on this connection (a statement
  // outside a transaction commits one of its own).
  quint64 commitCount() const;

  // Long statements call this every so many steps; when it returns true, the
  // statement stops and fails with TStatus::Code::Cancelled. Pass an empty
  // function to remove it.
  void setCancelCheck(std::function<bool()> cancelled, int everySteps = 1000);

  // The SQLite connection; null on a server.
  sqlite3* handle() const { return mDb; }

  // Keeps something the connection depends on (its VFS, its key) alive until
  // the connection is closed.
  void keepAlive(std::shared_ptr<const void> object) { mKeepAlive.push_back(std::move(object)); }

  // Maps an SQLite result code to a TStatus with the connection's message.
  static TStatus statusFrom(int rc, sqlite3* db, const QString& context = {});

private:
  TStatus finishOpen(int rc);
  // The server engine (TSqlServer.cpp).
  TStatus execOnServer(const QString& sql);
  TSqlStatement prepareOnServer(const QString& sql, bool keep);
  void closeServer();
  bool serverInTransaction() const;

  sqlite3* mDb = nullptr;
  std::shared_ptr<TSqlServerLink> mServer;
  QString mPath;
  quint64 mCommits = 0;
  std::function<bool()> mCancelled;
  std::unordered_map<QString, std::unique_ptr<TSqlStatement>> mCache;
  std::vector<std::shared_ptr<const void>> mKeepAlive;
};
