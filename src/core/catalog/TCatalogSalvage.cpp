#include "TCatalogSalvage.h"

#include "TCatalogSchema.h"
#include "common/TProgress.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <QCoreApplication>

#include <limits>
#include <optional>

namespace TCatalogSalvage {

namespace {

constexpr qint64 kBeforeFirst = std::numeric_limits<qint64>::min();

enum class Probe { Row, End, Damaged };

// Whether a scan that starts after key `after` can be begun.
Probe probe(TSqlDatabase& db, const QString& table, qint64 after) {
  TSqlStatement stmt = db.prepare(QStringLiteral("SELECT rowid FROM \"%1\" WHERE rowid > ? ORDER BY rowid LIMIT 1").arg(table));
  if (!stmt.isValid()) return Probe::Damaged;
  stmt.bind(1, after);
  if (stmt.next()) return Probe::Row;
  return stmt.status() ? Probe::End : Probe::Damaged;
}

// The smallest start beyond a damaged spot from which a scan works, or
// nullopt when none does (the rest of the table is unreadable).
std::optional<qint64> resumePoint(TSqlDatabase& db, const QString& table, qint64 failedAfter) {
  qint64 lo = failedAfter;
  qint64 hi = failedAfter;
  for (qint64 jump = 1;; jump *= 2) {
    if (lo > std::numeric_limits<qint64>::max() - jump) return std::nullopt;
    hi = lo + jump;
    const Probe result = probe(db, table, hi);
    if (result != Probe::Damaged) break;
    if (jump > std::numeric_limits<qint64>::max() / 2) return std::nullopt;
  }
  // Scans from lo fail and from hi work: narrow down to lose as few rows as possible.
  while (hi - lo > 1) {
    const qint64 mid = lo + (hi - lo) / 2;
    if (probe(db, table, mid) == Probe::Damaged)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

QStringList columnsOf(TSqlDatabase& db, const QString& table) {
  QStringList columns;
  TSqlStatement stmt = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
  if (!stmt.isValid()) return columns;
  stmt.bind(1, table);
  while (stmt.next()) columns << stmt.text(0);
  return columns;
}

TStatus copyTable(TSqlDatabase& source, TSqlDatabase& target, const QString& table, Report& report) {
  // Only the columns both sides know; the target has the current layout.
  const QStringList targetColumns = columnsOf(target, table);
  QStringList columns;
  for (const QString& column : columnsOf(source, table))
    if (targetColumns.contains(column)) columns << u'"' + column + u'"';
  if (columns.isEmpty()) {
    report.damagedTables << table;  // the table's definition itself is lost
    return TStatus::ok();
  }
  const QString list = columns.join(u',');
  TStatus status;
  TSqlStatement insert = target.prepare(
      QStringLiteral("INSERT OR IGNORE INTO \"%1\" (rowid,%2) VALUES (?%3)").arg(table, list, QStringLiteral(",?").repeated(columns.size())),
      &status);
  if (!status) return status;

  qint64 after = kBeforeFirst;
  for (;;) {
    TSqlStatement scan =
        source.prepare(QStringLiteral("SELECT rowid,%1 FROM \"%2\" WHERE rowid > ? ORDER BY rowid").arg(list, table));
    bool damaged = !scan.isValid();
    if (!damaged) {
      scan.bind(1, after);
      while (scan.next()) {
        insert.reset();
        for (int column = 0; column <= columns.size(); ++column) insert.bind(column + 1, scan.value(column));
        if (TStatus inserted = insert.exec(); !inserted) return inserted;
        after = scan.int64(0);
        ++report.rowsCopied;
      }
      damaged = !scan.status();
    }
    if (!damaged) return TStatus::ok();
    if (!report.damagedTables.contains(table)) report.damagedTables << table;
    const std::optional<qint64> resume = resumePoint(source, table, after);
    if (!resume) return TStatus::ok();
    after = *resume;
  }
}

void carrySequences(TSqlDatabase& source, TSqlDatabase& target) {
  TSqlStatement stmt = source.prepare(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
  if (!stmt.isValid()) return;
  while (stmt.next()) {
    const QString name = stmt.text(0);
    const qint64 seq = stmt.int64(1);
    (void)target.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), seq, name);
    (void)target.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                                        "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                         name, seq, name);
  }
}

}  // namespace

TStatus salvage(TSqlDatabase& source, TSqlDatabase& target, TProgress& progress, Report& report) {
  TSqlTransaction tx(target);
  if (!tx.status()) return tx.status();
  const QStringList tables = TCatalogSchema::allTables();
  for (int index = 0; index < tables.size(); ++index) {
    progress.update(QCoreApplication::translate("TdmCatalogData", "Repairing Database"),
                    QCoreApplication::translate("TdmCatalogData", "Repairing table, %1").arg(tables[index]),
                    index, tables.size());
    if (TStatus status = copyTable(source, target, tables[index], report); !status) return status;
  }
  carrySequences(source, target);
  return tx.commit();
}

}  // namespace TCatalogSalvage
