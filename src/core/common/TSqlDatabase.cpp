/*
 * Wraps one catalog connection. An SQLite open registers the UNOCASE collation, the ufold function
 * and a commit counter, and turns on foreign keys. statusFrom turns SQLite result codes into
 * TStatus. When mServer is set, exec, prepare, cached and the counters go to the server path
 * instead of mDb. Cached statements are freed before the connection closes.
 */
#include "TSqlDatabase.h"

#include "TCipherVfs.h"
#include "TSqlServerStatement.h"
#include "TUnicodeFold.h"

#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace {

QString fromSqliteText(const void* data, int bytes) {
  return QString::fromUtf8(static_cast<const char*>(data), bytes);
}

int unocaseCollation(void*, int aBytes, const void* a, int bBytes, const void* b) {
  // Indexes compare names all the time and most names are ASCII: those are
  // compared in place, folded as the full comparison folds them (to lower
  // case). The first byte beyond ASCII hands the pair to the full comparison.
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  const int n = std::min(aBytes, bBytes);
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  int i = 0;
  // Example: "Img" against "IMG2" folds equal over all three shared bytes, so i reaches n = 3 and
  // 3 - 4 puts the shorter name first.
  for (; i < n && x[i] < 0x80 && y[i] < 0x80; ++i)
    if (const int d = lower(x[i]) - lower(y[i]); d != 0) return d;
  // One is a prefix of the other, whatever follows: the shorter comes first.
  if (i == n) return aBytes - bBytes;
  return TUnicodeFold::compare(fromSqliteText(a, aBytes), fromSqliteText(b, bBytes));
}

void ufoldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const QByteArray folded =
      TUnicodeFold::fold(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because folded is destroyed when
  // the function returns.
  sqlite3_result_text64(context, folded.constData(), static_cast<sqlite3_uint64>(folded.size()),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

// This hook is registered with &mCommits, so each committed transaction on the connection
// increases the count that commitCount reports.
int commitHook(void* counter) {
  ++*static_cast<quint64*>(counter);
  return 0;  // let the commit go ahead
}

// check points at mCancelled. A nonzero return makes SQLite interrupt the running statement, which
// fails with SQLITE_INTERRUPT and so becomes Cancelled in statusFrom.
int progressHandler(void* check) {
  const auto& cancelled = *static_cast<std::function<bool()>*>(check);
  return cancelled && cancelled() ? 1 : 0;
}

}  // namespace

TSqlDatabase::TSqlDatabase() = default;

TSqlDatabase::~TSqlDatabase() { close(); }

// All three success codes, including ROW and DONE from stepping, map to ok. Otherwise the extended
// code is checked first, then the primary code picks the category.
TStatus TSqlDatabase::statusFrom(int rc, sqlite3* db, const QString& context) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return TStatus::ok();
  QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
  // A unique violation's extended code has SQLITE_CONSTRAINT in its low byte, so it must be caught
  // here, before the second switch would call it Invalid.
  const int extended = db ? sqlite3_extended_errcode(db) : rc;
  switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return TStatus::exists(message);
    case SQLITE_IOERR_DATA:  // a sealed page failed its check
      return TStatus::corrupt(QStringLiteral("%1: damaged data (%2)").arg(context.isEmpty() ? QStringLiteral("The catalog file") : context, TCipherVfs::lastFailure()));
    default:
      break;
  }
  // Masking with 0xFF reduces an extended code to its primary one, for example SQLITE_IOERR_READ
  // to SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_INTERRUPT:
      return TStatus::cancelled(message);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return TStatus::corrupt(message);
    case SQLITE_AUTH:  // the authorizer of a read-only catalog said no
      return TStatus::readOnly(QStringLiteral("The catalog is open for reading only (%1)").arg(message));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return TStatus::busy(QStringLiteral("The catalog is in use by another program; try again when it has finished (%1)")
                               .arg(message));
    case SQLITE_READONLY:
      return TStatus::readOnly(message);
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return TStatus::ioError(message);
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
      return TStatus::invalid(message);
    default:
      return TStatus::failed(message);
  }
}

// Any earlier connection is closed first, and every mode asks the open call itself for extended
// result codes.
TStatus TSqlDatabase::open(const QString& path, OpenMode mode, const char* vfs) {
  close();
  int flags = SQLITE_OPEN_EXRESCODE;
  switch (mode) {
    case OpenMode::ReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
    case OpenMode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case OpenMode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case OpenMode::Immutable:
      flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
      break;
  }
  mPath = path;
  // Immutable needs URI parsing, so the path becomes a file: URL carrying the read-only and
  // immutable parameters; the other modes pass the UTF-8 path as it is.
  const QByteArray name = mode == OpenMode::Immutable
                              ? QUrl::fromLocalFile(path).toEncoded() + QByteArrayLiteral("?mode=ro&immutable=1")
                              : path.toUtf8();
  return finishOpen(sqlite3_open_v2(name.constData(), &mDb, flags, vfs));
}

TStatus TSqlDatabase::openInMemory() {
  close();
  mPath.clear();
  return finishOpen(sqlite3_open_v2(":memory:", &mDb,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                                    nullptr));
}

TStatus TSqlDatabase::finishOpen(int rc) {
  // sqlite3_open_v2 can return a handle even when it fails. The status reads that handle's message
  // first, then close() releases the handle.
  if (rc != SQLITE_OK) {
    TStatus status = statusFrom(rc, mDb, mPath);
    close();
    return status;
  }
  // Extended codes stay on for later calls; statusFrom relies on them to tell unique violations
  // apart.
  sqlite3_extended_result_codes(mDb, 1);
  sqlite3_create_collation_v2(mDb, "UNOCASE", SQLITE_UTF8, nullptr, unocaseCollation, nullptr);
  sqlite3_create_function_v2(mDb, "ufold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             ufoldFunction, nullptr, nullptr, nullptr);
  sqlite3_commit_hook(mDb, commitHook, &mCommits);
  return exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

TStatus TSqlDatabase::copyFrom(TSqlDatabase& source) {
  if (mServer || source.mServer) return TStatus::failed(QStringLiteral("Only a catalog file is copied page by page"));
  if (!mDb || !source.mDb) return TStatus::failed(QStringLiteral("The database is not open"));
  sqlite3_backup* backup = sqlite3_backup_init(mDb, "main", source.mDb, "main");
  if (!backup) return statusFrom(sqlite3_errcode(mDb), mDb, mPath);
  // With -1, sqlite3_backup_step copies all pages in one call. finish is always called to free the
  // backup object, and a failed step is reported before finish's result.
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return statusFrom(stepped, nullptr, mPath);
  return statusFrom(finished, mDb, mPath);
}

void TSqlDatabase::close() {
  mCache.clear();  // statements must go before the connection
  closeServer();
  if (mDb) {
    sqlite3_close_v2(mDb);
    mDb = nullptr;
  }
  // Objects kept for the connection are released only after the handle is closed.
  mKeepAlive.clear();
}

TStatus TSqlDatabase::exec(const QString& sql) {
  if (mServer) return execOnServer(sql);
  if (!mDb) return TStatus::failed(QStringLiteral("The database is not open"));
  const int rc = sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  return statusFrom(rc, mDb);
}

TSqlStatement TSqlDatabase::prepare(const QString& sql, TStatus* status) {
  if (mServer) {
    // The server checks a statement when it first runs.
    if (status) *status = TStatus::ok();
    return prepareOnServer(sql, false);
  }
  if (!mDb) {
    if (status) *status = TStatus::failed(QStringLiteral("The database is not open"));
    return {};
  }
  sqlite3_stmt* stmt = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  const int rc = sqlite3_prepare_v3(mDb, utf8.constData(), static_cast<int>(utf8.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (status) *status = statusFrom(rc, mDb);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return {};
  }
  return {mDb, stmt};
}

TSqlStatement* TSqlDatabase::cached(const QString& sql, TStatus* status) {
  auto it = mCache.find(sql);
  if (it == mCache.end()) {
    TStatus prepared;
    TSqlStatement stmt = mServer ? prepareOnServer(sql, true) : prepare(sql, &prepared);
    if (status) *status = prepared;
    // A statement that fails to prepare is not cached, so the same SQL is prepared again on the
    // next call.
    if (!prepared) return nullptr;
    it = mCache.emplace(sql, std::make_unique<TSqlStatement>(std::move(stmt))).first;
  } else if (status) {
    *status = TStatus::ok();
  }
  // The statement is reset on each hand-out, so a caller starts from the first row even if the
  // previous user stopped midway.
  it->second->reset();
  return it->second.get();
}

qint64 TSqlDatabase::lastInsertRowId() const {
  if (mServer) return mServer->lastInsertId;
  return mDb ? sqlite3_last_insert_rowid(mDb) : 0;
}

int TSqlDatabase::changes() const {
  if (mServer) return mServer->changes;
  return mDb ? sqlite3_changes(mDb) : 0;
}

int TSqlDatabase::lastExtendedCode() const { return mDb ? sqlite3_extended_errcode(mDb) : 0; }

bool TSqlDatabase::inTransaction() const {
  if (mServer) return serverInTransaction();
  return mDb && sqlite3_get_autocommit(mDb) == 0;
}

quint64 TSqlDatabase::commitCount() const { return mServer ? mServer->commits : mCommits; }

// mCancelled is a member, so the pointer given to SQLite stays valid until the next call replaces
// the handler.
void TSqlDatabase::setCancelCheck(std::function<bool()> cancelled, int everySteps) {
  mCancelled = std::move(cancelled);
  // A server statement is checked before it starts.
  if (mServer) mServer->cancelled = mCancelled;
  if (!mDb) return;
  // everySteps is the number of virtual-machine instructions between checks; an empty function
  // removes the handler.
  if (mCancelled)
    sqlite3_progress_handler(mDb, everySteps, progressHandler, &mCancelled);
  else
    sqlite3_progress_handler(mDb, 0, nullptr, nullptr);
}
