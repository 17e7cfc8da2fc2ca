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

}  // namespace TCatalogSql
