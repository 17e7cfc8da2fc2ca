/*
 * Runs changes on a TSqlDatabase inside BEGIN IMMEDIATE and COMMIT, or inside a named savepoint
 * when a transaction is already open. The destructor rolls back unless commit() succeeded, and
 * mOpen records whether anything is left to end.
 */
#include "TSqlTransaction.h"

#include "TSqlDatabase.h"

#include <atomic>

namespace {
// The counter is process-wide, so nested transactions get distinct savepoint names; the first one
// is tf_sp_1.
std::atomic<quint64> gSavepointCounter{0};
}

TSqlTransaction::TSqlTransaction(TSqlDatabase& db) : mDb(db) {
  if (mDb.inTransaction()) {
    mSavepoint = QStringLiteral("tf_sp_%1").arg(++gSavepointCounter);
    mStatus = mDb.exec(QStringLiteral("SAVEPOINT ") + mSavepoint);
  } else {
    // IMMEDIATE takes the write lock now, so a busy shared catalog fails here
    // rather than half way through the changes.
    mStatus = mDb.exec(QStringLiteral("BEGIN IMMEDIATE"));
  }
  mOpen = mStatus.isOk();
}

TSqlTransaction::~TSqlTransaction() { rollback(); }

TStatus TSqlTransaction::commit() {
  if (!mOpen) return mStatus.isOk() ? TStatus::failed(QStringLiteral("No open transaction")) : mStatus;
  const TStatus status =
      mDb.exec(mSavepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + mSavepoint);
  // mOpen is still true here, so rollback() really undoes the work before the failed status is
  // returned.
  if (!status) {
    rollback();
    return status;
  }
  mOpen = false;
  return status;
}

void TSqlTransaction::rollback() {
  if (!mOpen) return;
  mOpen = false;
  if (mSavepoint.isEmpty()) {
    (void)mDb.exec(QStringLiteral("ROLLBACK"));
  } else {
    (void)mDb.exec(QStringLiteral("ROLLBACK TO ") + mSavepoint);
    (void)mDb.exec(QStringLiteral("RELEASE ") + mSavepoint);
  }
}
