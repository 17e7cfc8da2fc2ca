#pragma once

#include "common/TStatus.h"

#include <QJsonObject>
#include <QList>

class TdmCatalogData;

// The journal of file operations in progress, a table in the catalog: each
// operation's plan (what goes where, under which temporary names, which
// entries follow) is committed before its first step on disk and removed in
// the same transaction as the catalog's changes. A plan still there was cut
// short (the program was killed, the machine stopped); the next run finishes
// or undoes it (TFileOperations::finishInterrupted), so every file stays under
// its old or its new name with its entry pointing at it.
//
// Nothing is recorded without an open catalog that can be written. Main thread.
class TFileJournal {
public:
  struct TPlan {
    qint64 id = -1;
    QJsonObject plan;
  };

  explicit TFileJournal(TdmCatalogData& data);

  // Records a plan and commits it; must be called outside a transaction.
  // The plan is marked with this process (machine, id and start time), so
  // that a plan of a program still running is never taken for an
  // interrupted one.
  // The plan's id, or -1 when there is no catalog to record it in (the
  // operation then runs unrecorded).
  qint64 begin(const QJsonObject& plan);
  // Removes a plan: inside the caller's transaction, it goes with the
  // catalog's changes.
  TStatus finish(qint64 id);
  // The plans left by programs that ended before finishing them, oldest first.
  QList<TPlan> pending();
  // Whether a recorded plan is still there (another program may have settled it).
  bool recorded(qint64 id);

private:
  bool writable() const;
  TStatus ensureTable();

  TdmCatalogData& mData;
};
