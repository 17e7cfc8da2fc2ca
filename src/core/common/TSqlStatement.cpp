/*
 * Wraps one prepared statement of either engine behind one interface: a SQLite handle with its
 * connection, or a server statement, depending on which constructor made it. Each bind and read
 * forwards to the server statement when there is one, and otherwise calls SQLite directly. mStatus
 * keeps the first failure from a bind, a parameter lookup or a step, and later calls never
 * overwrite it. next returns false once it has failed; exec returns it, then reset clears it to ok
 * when a statement exists.
 */
#include "TSqlStatement.h"

#include "TSqlDatabase.h"
#include "TSqlServerStatement.h"

#include <sqlite3.h>

#include <utility>

// A default-made statement holds neither handle, so next records "not prepared".
TSqlStatement::TSqlStatement() = default;

TSqlStatement::TSqlStatement(sqlite3* db, sqlite3_stmt* stmt) : mDb(db), mStmt(stmt) {}

TSqlStatement::TSqlStatement(std::unique_ptr<TSqlServerStatement> server) : mServer(std::move(server)) {}

TSqlStatement::~TSqlStatement() { sqlite3_finalize(mStmt); }

// The moved-from object keeps no handles, so its destructor finalizes nothing.
TSqlStatement::TSqlStatement(TSqlStatement&& other) noexcept
    : mDb(std::exchange(other.mDb, nullptr)),
      mStmt(std::exchange(other.mStmt, nullptr)),
      mServer(std::move(other.mServer)),
      mStatus(std::move(other.mStatus)) {}

TSqlStatement& TSqlStatement::operator=(TSqlStatement&& other) noexcept {
  if (this != &other) {
    // The handle held before is finalized first so the overwrite does not lose it.
    sqlite3_finalize(mStmt);
    mDb = std::exchange(other.mDb, nullptr);
    mStmt = std::exchange(other.mStmt, nullptr);
    mServer = std::move(other.mServer);
    mStatus = std::move(other.mStatus);
  }
  return *this;
}

// Keeps only the first failure; a later failure or success never replaces it.
TSqlStatement& TSqlStatement::server(const TStatus& status) {
  if (!status && mStatus) mStatus = status;
  return *this;
}

void TSqlStatement::check(int rc) {
  if (rc != SQLITE_OK && mStatus) mStatus = TSqlDatabase::statusFrom(rc, mDb);
}

int TSqlStatement::parameterIndex(const char* name) {
  // Both engines give 0 for an unknown name, which is recorded as invalid unless an earlier
  // failure is already kept.
  const int index = mServer ? mServer->parameterIndex(name) : mStmt ? sqlite3_bind_parameter_index(mStmt, name) : 0;
  if (index == 0 && mStatus)
    mStatus = TStatus::invalid(QStringLiteral("No SQL parameter %1").arg(QString::fromUtf8(name)));
  return index;
}

TSqlStatement& TSqlStatement::bind(int index, qint64 value) {
  if (mServer) return server(mServer->bind(index, QByteArray::number(value), false));
  check(sqlite3_bind_int64(mStmt, index, value));
  return *this;
}

TSqlStatement& TSqlStatement::bind(int index, double value) {
  // 17 significant digits let the text bring every double back to exactly the same value.
  if (mServer) return server(mServer->bind(index, QByteArray::number(value, 'g', 17), false));
  check(sqlite3_bind_double(mStmt, index, value));
  return *this;
}

TSqlStatement& TSqlStatement::bind(int index, const QString& value) {
  // A null QString binds NULL; an empty but non-null one binds empty text.
  if (value.isNull()) return bindNull(index);
  const QByteArray utf8 = value.toUtf8();
  if (mServer) return server(mServer->bind(index, utf8, false));
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when this returns.
  check(sqlite3_bind_text64(mStmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

TSqlStatement& TSqlStatement::bind(int index, const QByteArray& value) {
  // An empty blob is a value, not NULL.
  if (mServer) return server(mServer->bind(index, value.isNull() ? QByteArray("") : value, true));
  if (value.isNull()) {
    // An empty blob is a value, not NULL.
    check(sqlite3_bind_zeroblob(mStmt, index, 0));
    return *this;
  }
  check(sqlite3_bind_blob64(mStmt, index, value.constData(), static_cast<sqlite3_uint64>(value.size()),
                            SQLITE_TRANSIENT));
  return *this;
}

TSqlStatement& TSqlStatement::bind(int index, const QVariant& value) {
  if (value.isNull()) return bindNull(index);
  // Bool and the integer types bind as qint64, so true becomes 1; any type not listed binds its
  // toString text.
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return bind(index, value.toDouble());
    case QMetaType::QByteArray:
      return bind(index, value.toByteArray());
    default:
      return bind(index, value.toString());
  }
}

TSqlStatement& TSqlStatement::bindNull(int index) {
  if (mServer) return server(mServer->bindNull(index));
  check(sqlite3_bind_null(mStmt, index));
  return *this;
}

bool TSqlStatement::next() {
  // The server statement runs on the first call to next; a kept failure stops it before it runs.
  if (mServer) return mStatus && mServer->next(mStatus);
  if (!mStmt) {
    if (mStatus) mStatus = TStatus::invalid(QStringLiteral("Statement was not prepared"));
    return false;
  }
  // A failed bind keeps the statement from stepping.
  if (!mStatus) return false;
  const int rc = sqlite3_step(mStmt);
  if (rc == SQLITE_ROW) return true;
  // SQLITE_DONE ends the rows without a failure.
  if (rc != SQLITE_DONE) mStatus = TSqlDatabase::statusFrom(rc, mDb);
  return false;
}

// Steps through every row, returns the status, and resets for reuse: an INSERT steps once to its
// end and returns ok or its failure.
TStatus TSqlStatement::exec() {
  while (next()) {
  }
  TStatus result = mStatus;
  reset();
  return result;
}

int TSqlStatement::columnCount() const {
  if (mServer) return mServer->columnCount();
  return mStmt ? sqlite3_column_count(mStmt) : 0;
}

QString TSqlStatement::columnName(int column) const {
  if (mServer) return mServer->columnName(column);
  return QString::fromUtf8(sqlite3_column_name(mStmt, column));
}

bool TSqlStatement::isNull(int column) const {
  if (mServer) return mServer->isNull(column);
  return sqlite3_column_type(mStmt, column) == SQLITE_NULL;
}

qint64 TSqlStatement::int64(int column) const {
  if (mServer) return mServer->int64(column);
  return sqlite3_column_int64(mStmt, column);
}

double TSqlStatement::toDouble(int column) const {
  if (mServer) return mServer->toDouble(column);
  return sqlite3_column_double(mStmt, column);
}

// NULL reads as a null QString, so callers can tell it apart from empty text.
QString TSqlStatement::text(int column) const {
  if (mServer) {
    if (mServer->isNull(column)) return {};
    const QByteArrayView bytes = mServer->textBytes(column);
    return QString::fromUtf8(bytes);
  }
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
  if (!data) return {};
  return QString::fromUtf8(data, sqlite3_column_bytes(mStmt, column));
}

QByteArrayView TSqlStatement::textBytes(int column) const {
  if (mServer) return mServer->textBytes(column);
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
  if (!data) return {};
  return {data, sqlite3_column_bytes(mStmt, column)};
}

QByteArray TSqlStatement::blob(int column) const {
  if (mServer) return mServer->blob(column);
  const void* data = sqlite3_column_blob(mStmt, column);
  const int size = sqlite3_column_bytes(mStmt, column);
  // A NULL blob and an empty one both give an empty, non-null array.
  if (!data || size == 0) return QByteArray("");
  return {static_cast<const char*>(data), size};
}

QVariant TSqlStatement::value(int column) const {
  if (mServer) return mServer->value(column);
  switch (sqlite3_column_type(mStmt, column)) {
    case SQLITE_INTEGER:
      return int64(column);
    case SQLITE_FLOAT:
      return toDouble(column);
    case SQLITE_BLOB:
      return blob(column);
    case SQLITE_NULL:
      return {};
    default:
      return text(column);
  }
}

void TSqlStatement::reset() {
  if (mServer) {
    mServer->reset();
    mStatus = TStatus::ok();
    return;
  }
  if (!mStmt) return;
  // Rewinds and clears the bindings so the next run starts with every parameter NULL, as the
  // server's reset does.
  sqlite3_reset(mStmt);
  sqlite3_clear_bindings(mStmt);
  mStatus = TStatus::ok();
}
