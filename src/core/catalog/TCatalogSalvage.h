#pragma once

#include "common/TStatus.h"

#include <QString>
#include <QStringList>

class TProgress;
class TSqlDatabase;

// Copies every row that can still be read from a damaged catalog file into a
// fresh one. Rows are read in key order straight from each table (indexes are
// rebuilt, not read); where a damaged page stops the scan, the scan resumes
// at the first key beyond it, so one bad page costs only the rows it held (and at most
// one row at its edge).
// Auto-increment counters are carried over, so keys are never reused.
//
// The caller owns both connections. Any thread, one call at a time per pair.
namespace TCatalogSalvage {

struct Report {
  qint64 rowsCopied = 0;
  // Tables where damage was met (some of their rows may be lost).
  QStringList damagedTables;
};

// target must hold the catalog tables already (TCatalogSchema::createCatalogTables).
TStatus salvage(TSqlDatabase& source, TSqlDatabase& target, TProgress& progress, Report& report);

}  // namespace TCatalogSalvage
