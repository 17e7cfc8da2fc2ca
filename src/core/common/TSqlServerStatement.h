#pragma once

#include "TStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

// A connection to a catalog server, shared by the connection's statements so
// that a statement that outlives its connection finds it closed rather than
// freed.
struct TSqlServerLink {
  pg_conn* conn = nullptr;
  QString address;
  int changes = 0;
  quint64 commits = 0;
  qint64 lastInsertId = 0;
  quint64 nextName = 0;
  std::function<bool()> cancelled;
  // Each table's identity column ("" when it has none), asked once.
  QHash<QString, QByteArray> identity;

  // Runs one command without values; the result is the caller's (PQclear).
  pg_result* run(const QByteArray& sql);
  // The status of a finished command, and the counts it changes.
  TStatus finish(pg_result* result, bool wasIdle);
  // The identity column of a table, "" when it has none.
  QByteArray identityOf(const QString& table);
};

// A statement on a server connection. Values are sent apart from the text
// (text form, or binary for bytes); the result is read whole when the
// statement runs, so other statements may run on the same connection while
// its rows are read, as SQLite allows.
class TSqlServerStatement {
public:
  TSqlServerStatement(std::shared_ptr<TSqlServerLink> link, const QString& sql);
  ~TSqlServerStatement();
  TSqlServerStatement(const TSqlServerStatement&) = delete;
  TSqlServerStatement& operator=(const TSqlServerStatement&) = delete;

  // Prepares the statement once, by name, on its first run: for statements
  // that run over and over.
  void keep() { mKeep = true; }

  TStatus bind(int index, const QByteArray& value, bool bytes);
  TStatus bindNull(int index);
  int parameterIndex(const char* name) const;

  bool next(TStatus& status);
  void reset();

  int columnCount() const;
  QString columnName(int column) const;
  bool isNull(int column) const;
  qint64 int64(int column) const;
  double toDouble(int column) const;
  QByteArrayView textBytes(int column) const;
  QByteArray blob(int column) const;
  QVariant value(int column) const;

private:
  TStatus run();
  bool hasRow(int column) const;

  std::shared_ptr<TSqlServerLink> mLink;
  QByteArray mSql;
  QByteArray mName;  // of the prepared statement, once prepared
  QByteArray mInsertKey;
  int mParameters = 0;
  QHash<QByteArray, int> mNames;
  bool mKeep = false;
  std::vector<QByteArray> mValues;
  std::vector<char> mNull;
  std::vector<int> mFormats;
  pg_result* mResult = nullptr;
  int mRow = -1;
  int mRows = 0;
  bool mRan = false;
};
