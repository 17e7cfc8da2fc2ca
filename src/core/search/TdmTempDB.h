#pragma once

#include "common/TSqlDatabase.h"
#include "common/TStatus.h"

// The working-table data module: the in-memory tables that list the files of
// the current folder (tblMode3) and of the current favorites list (tblMode4).
// One record per listed file, shown in ListOrder (insertion order unless an
// entry was inserted before another or moved).
//
// Owns its own in-memory SQLite connection; GUI thread only.
class TdmTempDB {
public:
  enum class Table { Mode3, Mode4 };

  TdmTempDB();

  // Whether the tables could be created; the program cannot list folders without them.
  const TStatus& status() const { return mStatus; }

  // Empties one working table; its keys start again at 1.
  TStatus emptyTable(Table table);
  qint64 count(Table table);

  static QString tableName(Table table);
  TSqlDatabase& database() { return mDb; }

private:
  TSqlDatabase mDb;
  TStatus mStatus;
};
