#pragma once

#include "TStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class TSqlServerStatement;

// One prepared SQL statement. Values reach SQL only through bind(); nothing
// outside is ever spliced into the text. Parameters are numbered from 1,
// columns from 0.
//
// Belongs to the connection that prepared it and to that connection's thread.
class TSqlStatement {
public:
  TSqlStatement();
  TSqlStatement(sqlite3* db, sqlite3_stmt* stmt);
  explicit TSqlStatement(std::unique_ptr<TSqlServerStatement> server);
  ~TSqlStatement();
  TSqlStatement(TSqlStatement&& other) noexcept;
  TSqlStatement& operator=(TSqlStatement&& other) noexcept;
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;

  bool isValid() const { return mStmt != nullptr || mServer != nullptr; }

  TSqlStatement& bind(int index, qint64 value);
  TSqlStatement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
  TSqlStatement& bind(int index, bool value) { return bind(index, static_cast<qint64>(value)); }
  TSqlStatement& bind(int index, double value);
  TSqlStatement& bind(int index, const QString& value);  // a null QString binds NULL
  TSqlStatement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
  TSqlStatement& bind(int index, const QByteArray& value);  // a blob
  TSqlStatement& bind(int index, const QVariant& value);
  TSqlStatement& bindNull(int index);
  // Binds a named parameter (":name").
  template <class T>
  TSqlStatement& bind(const char* name, const T& value) {
    return bind(parameterIndex(name), value);
  }

  // Binds each value to the next parameter, from 1.
  template <class... Args>
  TSqlStatement& bindAll(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Steps once: true while a row is there. On an error, false and status() tells.
  bool next();
  // Runs to the end and reports how it went.
  TStatus exec();
  // The error of the last bind or step, or ok.
  const TStatus& status() const { return mStatus; }

  int columnCount() const;
  QString columnName(int column) const;
  bool isNull(int column) const;
  qint64 int64(int column) const;
  int toInt(int column) const { return static_cast<int>(int64(column)); }
  double toDouble(int column) const;
  QString text(int column) const;
  // The column's text as stored (UTF-8), without making a QString of it;
  // valid until the next step or reset.
  QByteArrayView textBytes(int column) const;
  QByteArray blob(int column) const;
  QVariant value(int column) const;

  // Makes the statement ready to run again with new values.
  void reset();

private:
  int parameterIndex(const char* name);
  void check(int rc);
  // Keeps the first failure of a bind on a server statement.
  TSqlStatement& server(const TStatus& status);

  sqlite3* mDb = nullptr;
  sqlite3_stmt* mStmt = nullptr;
  std::unique_ptr<TSqlServerStatement> mServer;
  TStatus mStatus;
};
