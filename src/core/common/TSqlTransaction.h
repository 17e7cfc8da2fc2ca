#pragma once

#include "TStatus.h"

class TSqlDatabase;

// A transaction that rolls back unless commit() succeeded. Nested use is
// allowed: an inner transaction becomes a savepoint of the outer one.
//
//   TSqlTransaction tx(db);
//   if (!tx.status()) return tx.status();
//   ... changes ...
//   return tx.commit();
class TSqlTransaction {
public:
  explicit TSqlTransaction(TSqlDatabase& db);
  ~TSqlTransaction();
  TSqlTransaction(const TSqlTransaction&) = delete;
  TSqlTransaction& operator=(const TSqlTransaction&) = delete;

  // Whether the transaction could be started.
  const TStatus& status() const { return mStatus; }
  TStatus commit();
  void rollback();

private:
  TSqlDatabase& mDb;
  TStatus mStatus;
  QString mSavepoint;  // empty for an outermost transaction
  bool mOpen = false;
};
