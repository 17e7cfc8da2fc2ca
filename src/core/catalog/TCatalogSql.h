#pragma once

#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <initializer_list>

// Small helpers for the catalog's own statements (fixed texts, bound values).
namespace TCatalogSql {

// Runs the statements in order, each with the same bound values, in one
// transaction: all of them happen or none does.
template <class... Args>
TStatus runTogether(TSqlDatabase& db, std::initializer_list<const char*> statements, const Args&... args) {
  TSqlTransaction tx(db);
  if (!tx.status()) return tx.status();
  for (const char* sql : statements)
    if (TStatus status = db.execute(QString::fromLatin1(sql), args...); !status) return status;
  return tx.commit();
}

// Runs a statement kept prepared on the connection (TSqlDatabase::cached),
// with the values bound in order. For statements that run once per file.
template <class... Args>
TStatus execCached(TSqlDatabase& db, const QString& sql, const Args&... args) {
  TStatus status;
  TSqlStatement* stmt = db.cached(sql, &status);
  if (!stmt) return status;
  return stmt->bindAll(args...).exec();
}

// The first column of the first row of a kept statement, or an invalid value
// when there is no row. The statement is reset at once, so it holds no read
// lock on the catalog afterwards.
template <class... Args>
QVariant valueCached(TSqlDatabase& db, const QString& sql, const Args&... args) {
  TSqlStatement* stmt = db.cached(sql);
  if (!stmt) return {};
  stmt->bindAll(args...);
  QVariant value = stmt->next() ? stmt->value(0) : QVariant();
  stmt->reset();
  return value;
}

}  // namespace TCatalogSql
