#pragma once

#include "common/TStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

class TProgress;
class TSqlDatabase;

// Copies every row that can still be read from a damaged catalog file into a
// fresh one. Rows are read in key order straight from each table (indexes are
// rebuilt, not read). Where a damaged page stops the scan, the table is read
// again from its far end downwards, its rows are looked for on the leaf pages
// its tree no longer reaches (TCatalogLeafScan: a damaged root or inner page
// loses none of them), and the keys between are stepped through one by one,
// so that one bad page costs only the rows it held, wherever in the table it
// lies.
// Auto-increment counters are carried over, so keys are never reused.
// Stored files and attachments whose entry was lost are kept under entries of
// their own in the folder "recovered"; thumbnails of lost entries are dropped.
//
// The caller owns both connections. Any thread, one call at a time per pair.
namespace TCatalogSalvage {

// The folder under which stored files of lost entries are kept.
inline constexpr char kRecoveredFolder[] = "recovered";

struct TableReport {
  QString table;
  qint64 kept = 0;
  // Keys in damaged stretches whose rows could not be read: an upper bound of
  // the rows lost (a key may belong to a row deleted long ago).
  qint64 lost = 0;
  bool damaged = false;  // damage was met (the table's definition may be lost too)
};

struct Report {
  QList<TableReport> tables;
  qint64 rowsCopied = 0;
  // Stored files and attachments kept under "recovered" entries.
  qint64 recovered = 0;
  // Thumbnails (and other side rows) dropped because their entry was lost.
  qint64 orphansDropped = 0;
  QStringList damagedTables() const;
  bool anythingLost() const;
  // One line per table: "vkl_file: 16607 kept, up to 34 lost".
  QStringList lines() const;
};

// target must hold the catalog tables already (TCatalogSchema::createCatalogTables).
// recoveredFolder: the stored path of the "recovered" folder.
TStatus salvage(TSqlDatabase& source, TSqlDatabase& target, const QString& recoveredFolder, TProgress& progress,
                Report& report);

}  // namespace TCatalogSalvage
