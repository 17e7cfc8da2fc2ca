// The server engine of TSqlDatabase and TSqlStatement: a PostgreSQL
// connection through libpq.

#include "TSqlDatabase.h"
#include "TSqlServerDialect.h"
#include "TSqlServerStatement.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {

// Type numbers of the server's built-in types.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

const QString kNotOpen = QStringLiteral("The database is not open");

// Maps a failed command to a TStatus by its SQLSTATE, never by its message.
TStatus serverStatus(const PGresult* result, PGconn* conn) {
  // The command's own message comes first; without a result, or when that message is empty, the
  // connection's last message stands in.
  QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
  if (message.isEmpty() && conn) message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const QByteArray state = field ? QByteArray(field) : QByteArray();
  // Exact SQLSTATE codes are tested before the class prefixes below, so 23505 becomes exists
  // instead of falling into the 23 class that maps to invalid.
  if (state == "23505") return TStatus::exists(message);
  if (state == "40001" || state == "40P01" || state == "55P03")  // serialization, deadlock, lock not available
    return TStatus::busy(
        QStringLiteral("The catalog is in use by another program; try again when it has finished (%1)").arg(message));
  if (state == "57014") return TStatus::cancelled(message);
  if (state == "25006" || state == "42501")  // read-only transaction, no privilege
    return TStatus::readOnly(message);
  if (state == "XX001" || state == "XX002") return TStatus::corrupt(message);
  // A connection gone bad maps to ioError whatever the code, even an empty one from a missing
  // result.
  if (state.startsWith("08") || state.startsWith("53") || state.startsWith("58") ||
      (conn && PQstatus(conn) == CONNECTION_BAD))
    return TStatus::ioError(message);
  if (state.startsWith("22") || state.startsWith("23")) return TStatus::invalid(message);
  return TStatus::failed(message);
}

bool isInteger(Oid type) { return type == kInt8 || type == kInt4 || type == kInt2 || type == kOid; }
bool isReal(Oid type) { return type == kFloat8 || type == kFloat4 || type == kNumeric; }

}  // namespace

// --- The link --------------------------------------------------------------

PGresult* TSqlServerLink::run(const QByteArray& sql) { return PQexec(conn, sql.constData()); }

// Anything but command-ok, tuples-ok or empty-query is an error for serverStatus. Otherwise the
// command tag sets changes and may count a commit; other tags such as SELECT leave changes as it
// was.
TStatus TSqlServerLink::finish(PGresult* result, bool wasIdle) {
  const ExecStatusType state = PQresultStatus(result);
  if (state != PGRES_COMMAND_OK && state != PGRES_TUPLES_OK && state != PGRES_EMPTY_QUERY)
    return serverStatus(result, conn);
  const QByteArrayView tag(PQcmdStatus(result));
  if (tag.startsWith("INSERT") || tag.startsWith("UPDATE") || tag.startsWith("DELETE")) {
    // PQcmdTuples gives the row count from the tag: "UPDATE 3" sets changes to 3 and "INSERT 0 5"
    // sets it to 5.
    changes = std::atoi(PQcmdTuples(result));
    // A change outside a transaction commits one of its own.
    if (wasIdle && PQtransactionStatus(conn) == PQTRANS_IDLE) ++commits;
  } else if (tag == "COMMIT") {
    ++commits;
  }
  return TStatus::ok();
}

// Answers from the per-connection cache once a table has been seen with an identity column; an
// empty answer is not cached, so a table without one is asked about on every call.
QByteArray TSqlServerLink::identityOf(const QString& table) {
  const auto known = identity.constFind(table);
  if (known != identity.constEnd()) return *known;
  const QByteArray name = table.toUtf8();
  const char* values[] = {name.constData()};
  // to_regclass yields NULL for an unknown table name, so the query returns no rows instead of
  // failing; the name goes in as a parameter, not into the text.
  PGresult* result = PQexecParams(conn,
                                  "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1)"
                                  " AND attidentity <> '' AND attnum > 0",
                                  1, nullptr, values, nullptr, nullptr, 0);
  QByteArray column;
  const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK;
  // Only the first identity column found is used; an error result leaves column empty.
  if (answered && PQntuples(result) > 0) column = PQgetvalue(result, 0, 0);
  PQclear(result);
  // A table that is not there yet is asked again once it may be.
  if (answered && !column.isEmpty()) identity.insert(table, column);
  return column;
}

// --- Statements --------------------------------------------------------------

TSqlServerStatement::TSqlServerStatement(std::shared_ptr<TSqlServerLink> link, const QString& sql)
    : mLink(std::move(link)) {
  // The text is translated first, and trailing semicolons are cut so RETURNING can be appended:
  // "INSERT INTO t(a) VALUES (?);" becomes "INSERT INTO t(a) VALUES ($1) RETURNING id" when id is
  // t's identity column.
  TSqlServerText text = translateForServer(sql);
  mSql = text.sql.trimmed();
  while (mSql.endsWith(';')) mSql.chop(1);
  mParameters = text.parameters;
  mNames = std::move(text.names);
  // SQLite tells the key of the row an INSERT added; the server tells it
  // when asked in the statement.
  if (!text.insertTable.isEmpty() && mLink->conn && !mSql.toUpper().contains("RETURNING")) {
    mInsertKey = mLink->identityOf(text.insertTable);
    if (!mInsertKey.isEmpty()) mSql += " RETURNING " + mInsertKey;
  }
  // Every slot starts NULL in text format; numbering with ?N that skips numbers leaves the skipped
  // slots NULL.
  mValues.resize(static_cast<size_t>(mParameters));
  mNull.assign(static_cast<size_t>(mParameters), 1);
  mFormats.assign(static_cast<size_t>(mParameters), 0);
}

// A statement kept by name stays prepared until the session ends; the
// connection's statements are few and fixed.
TSqlServerStatement::~TSqlServerStatement() { PQclear(mResult); }

// index is 1-based, as in SQLite; bytes selects libpq's binary format (1) for the value, otherwise
// text (0).
TStatus TSqlServerStatement::bind(int index, const QByteArray& value, bool bytes) {
  if (index < 1 || index > mParameters) return TStatus::invalid(QStringLiteral("column index out of range"));
  const auto at = static_cast<size_t>(index - 1);
  mValues[at] = value;
  mNull[at] = 0;
  mFormats[at] = bytes ? 1 : 0;
  return TStatus::ok();
}

TStatus TSqlServerStatement::bindNull(int index) {
  if (index < 1 || index > mParameters) return TStatus::invalid(QStringLiteral("column index out of range"));
  mNull[static_cast<size_t>(index - 1)] = 1;
  return TStatus::ok();
}

// QHash::value gives 0 for an unknown name, which callers take as not found; statements using only
// ? have no names.
int TSqlServerStatement::parameterIndex(const char* name) const { return mNames.value(QByteArray(name)); }

TStatus TSqlServerStatement::run() {
  PGconn* conn = mLink->conn;
  if (!conn) return TStatus::failed(kNotOpen);
  if (mLink->cancelled && mLink->cancelled()) return TStatus::cancelled();
  std::vector<const char*> values(mValues.size());
  std::vector<int> lengths(mValues.size());
  for (size_t i = 0; i < mValues.size(); ++i) {
    // A NULL slot is sent as a null pointer; libpq uses lengths only for binary values.
    values[i] = mNull[i] ? nullptr : mValues[i].constData();
    lengths[i] = static_cast<int>(mValues[i].size());
  }
  // Read before sending, so finish can tell a change that committed on its own from one inside an
  // open transaction.
  const bool wasIdle = PQtransactionStatus(conn) == PQTRANS_IDLE;
  PGresult* result = nullptr;
  if (mKeep) {
    if (mName.isEmpty()) {
      // Names tf1, tf2, ... come from the shared link's counter, so no two statements on one
      // connection get the same name.
      const QByteArray name = "tf" + QByteArray::number(++mLink->nextName);
      PGresult* prepared = PQprepare(conn, name.constData(), mSql.constData(), mParameters, nullptr);
      const bool done = PQresultStatus(prepared) == PGRES_COMMAND_OK;
      TStatus status = done ? TStatus::ok() : serverStatus(prepared, conn);
      PQclear(prepared);
      // mName stays empty after a failed prepare, so the next run tries to prepare again.
      if (!status) return status;
      mName = name;
    }
    result = PQexecPrepared(conn, mName.constData(), mParameters, values.data(), lengths.data(), mFormats.data(), 0);
  } else {
    result = PQexecParams(conn, mSql.constData(), mParameters, nullptr, values.data(), lengths.data(),
                          mFormats.data(), 0);
  }
  // On failure the result is freed here and not kept.
  if (TStatus status = mLink->finish(result, wasIdle); !status) {
    PQclear(result);
    return status;
  }
  // Kept until reset or the destructor frees it; mRow -1 means next has not advanced yet.
  mResult = result;
  mRows = PQntuples(result);
  mRow = -1;
  if (!mInsertKey.isEmpty()) {
    // The key asked for above is the connection's, not the caller's rows.
    if (mRows > 0) mLink->lastInsertId = std::atoll(PQgetvalue(result, 0, 0));
    mRows = 0;
  }
  return TStatus::ok();
}

// Runs the statement on the first call only. With 2 rows the calls return true (row 0), true (row
// 1), then false. A failed run sets status and returns false.
bool TSqlServerStatement::next(TStatus& status) {
  if (!mRan) {
    mRan = true;
    if (TStatus ran = run(); !ran) {
      status = ran;
      return false;
    }
  }
  if (mRow + 1 >= mRows) return false;
  ++mRow;
  return true;
}

// Frees the result and marks every parameter NULL again, so the next call to next runs afresh.
// Bound bytes stay in mValues but are not sent while their slot is NULL.
void TSqlServerStatement::reset() {
  PQclear(mResult);
  mResult = nullptr;
  mRan = false;
  mRow = -1;
  mRows = 0;
  std::fill(mNull.begin(), mNull.end(), char(1));
}

// Guards every reader: false before next, past the last row, or for a column out of range.
bool TSqlServerStatement::hasRow(int column) const {
  return mResult && mRow >= 0 && mRow < mRows && column >= 0 && column < PQnfields(mResult);
}

int TSqlServerStatement::columnCount() const { return mResult ? PQnfields(mResult) : 0; }

QString TSqlServerStatement::columnName(int column) const {
  return mResult ? QString::fromUtf8(PQfname(mResult, column)) : QString();
}

// A missing row or column reads as NULL, so the typed readers below return their empty value.
bool TSqlServerStatement::isNull(int column) const { return !hasRow(column) || PQgetisnull(mResult, mRow, column); }

QByteArrayView TSqlServerStatement::textBytes(int column) const {
  if (isNull(column)) return {};
  return {PQgetvalue(mResult, mRow, column), PQgetlength(mResult, mRow, column)};
}

qint64 TSqlServerStatement::int64(int column) const {
  if (isNull(column)) return 0;
  const char* text = PQgetvalue(mResult, mRow, column);
  const Oid type = PQftype(mResult, column);
  // The server's bool text is "t" or "f", and true reads as 1.
  if (type == kBool) return text[0] == 't' ? 1 : 0;
  // Real types truncate toward zero through the cast, so "2.9" gives 2. Any other type is parsed
  // as a base-10 integer, giving 0 when it has no leading digits.
  if (isReal(type)) return static_cast<qint64>(std::strtod(text, nullptr));
  return std::strtoll(text, nullptr, 10);
}

double TSqlServerStatement::toDouble(int column) const {
  if (isNull(column)) return 0;
  const char* text = PQgetvalue(mResult, mRow, column);
  if (PQftype(mResult, column) == kBool) return text[0] == 't' ? 1 : 0;
  return std::strtod(text, nullptr);
}

QByteArray TSqlServerStatement::blob(int column) const {
  // NULL gives an empty but non-null array, as the SQLite path does.
  if (isNull(column)) return QByteArray("");
  const QByteArrayView bytes = textBytes(column);
  // Bytes come as text in hex: "\x0102ff".
  if (PQftype(mResult, column) == kBytea && bytes.startsWith("\\x")) return QByteArray::fromHex(bytes.sliced(2).toByteArray());
  return bytes.toByteArray();
}

QVariant TSqlServerStatement::value(int column) const {
  if (isNull(column)) return {};
  const Oid type = PQftype(mResult, column);
  if (isInteger(type) || type == kBool) return int64(column);
  if (isReal(type)) return toDouble(column);
  if (type == kBytea) return blob(column);
  return QString::fromUtf8(textBytes(column));
}

// --- The connection ------------------------------------------------------------

bool TSqlDatabase::isServerAddress(const QString& location) {
  return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
         location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// PQconninfoParse accepts both keyword strings and URIs; on failure, error holds libpq's message,
// which is freed here.
TStatus TSqlDatabase::checkServerAddress(const QString& address) {
  const QByteArray utf8 = address.toUtf8();
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(utf8.constData(), &error);
  if (!options) {
    // The address is not repeated: it may hold what must not be shown.
    PQfreemem(error);
    return TStatus::invalid(QStringLiteral("The server address is not valid (postgresql://HOST/DBNAME, see the "
                                           "PostgreSQL manual on connection URIs)"));
  }
  bool password = false;
  // The option array ends at an entry with a null keyword; a password key that is present but
  // empty is allowed.
  for (const PQconninfoOption* option = options; option->keyword; ++option)
    if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val) password = true;
  PQconninfoFree(options);
  if (password)
    return TStatus::invalid(QStringLiteral("The server address holds a password. Leave it out of the address and "
                                           "put it in ~/.pgpass instead."));
  return TStatus::ok();
}

TStatus TSqlDatabase::openServer(const QString& address) {
  close();
  if (TStatus status = checkServerAddress(address); !status) return status;
  const QByteArray utf8 = address.toUtf8();
  // A server that does not answer is given up after a while, unless the
  // address sets its own connect_timeout (the address's settings come later
  // and win).
  const char* keys[] = {"connect_timeout", "dbname", "fallback_application_name", "client_encoding", nullptr};
  const char* values[] = {"10", utf8.constData(), "tallyframe", "UTF8", nullptr};
  // expand_dbname = 1 makes libpq read the dbname value as a full connection string, so the whole
  // address goes in that one slot.
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory");
    PQfinish(conn);
    return TStatus::ioError(QStringLiteral("Could not connect to the catalog server %1: %2").arg(address, why));
  }
  // The server's notices ("relation already exists, skipping") are not the user's.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  // The link is shared with every statement prepared later. It takes the database's cancel
  // callback, so runs check for a stop before each command.
  mServer = std::make_shared<TSqlServerLink>();
  mServer->conn = conn;
  mServer->address = address;
  mServer->cancelled = mCancelled;
  mPath = address;
  return TStatus::ok();
}

TStatus TSqlDatabase::execOnServer(const QString& sql) {
  PGconn* conn = mServer->conn;
  // Runs SQL that has no parameters, after the same translation as prepared statements, and
  // updates the link's counters through finish.
  if (mServer->cancelled && mServer->cancelled()) return TStatus::cancelled();
  const bool wasIdle = PQtransactionStatus(conn) == PQTRANS_IDLE;
  PGresult* result = mServer->run(translateForServer(sql).sql);
  TStatus status = mServer->finish(result, wasIdle);
  PQclear(result);
  return status;
}

// keep makes the statement prepare itself by name on its first run and reuse that name later.
TSqlStatement TSqlDatabase::prepareOnServer(const QString& sql, bool keep) {
  auto statement = std::make_unique<TSqlServerStatement>(mServer, sql);
  if (keep) statement->keep();
  return TSqlStatement(std::move(statement));
}

void TSqlDatabase::closeServer() {
  if (!mServer) return;
  // conn is nulled before the link is dropped, so statements still holding the link get kNotOpen
  // from run.
  PQfinish(mServer->conn);
  mServer->conn = nullptr;
  mServer.reset();
}

// Any status but idle counts, including a transaction that has failed and awaits rollback.
bool TSqlDatabase::serverInTransaction() const { return PQtransactionStatus(mServer->conn) != PQTRANS_IDLE; }
