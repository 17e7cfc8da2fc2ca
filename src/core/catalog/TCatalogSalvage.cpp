#include "TCatalogSalvage.h"

#include "TCatalogLeafScan.h"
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
constexpr qint64 kAfterLast = std::numeric_limits<qint64>::max();
// Keys stepped one by one past the last known key before the search for
// readable rows turns to ever longer jumps.
constexpr qint64 kStepsBeyondKnownKeys = 65536;

// Copy order: the rows that others refer to first, so that a side row can
// tell whether its entry survived, and so that a "recovered" folder or entry
// made on the way takes a key beyond every copied one.
QStringList copyOrder() {
  using namespace TCatalogSchema;
  return {QString::fromLatin1(kInfoTable),         QString::fromLatin1(kPathTable),
          QString::fromLatin1(kGroupTable),        QString::fromLatin1(kKeywordTable),
          QString::fromLatin1(kFileTable),         QString::fromLatin1(kDefaultKeywordTable),
          QString::fromLatin1(kLinkTable),         QString::fromLatin1(kFileBlobTable),
          QString::fromLatin1(kFileAttachmentTable), QString::fromLatin1(kFileThumbTable)};
}

bool isSideTable(const QString& table) {
  using namespace TCatalogSchema;
  return table == QLatin1String(kFileBlobTable) || table == QLatin1String(kFileAttachmentTable) ||
         table == QLatin1String(kFileThumbTable);
}

// Side rows worth an entry of their own when theirs is lost: the user's bytes.
bool keepsOrphans(const QString& table) { return isSideTable(table) && table != QLatin1String(TCatalogSchema::kFileThumbTable); }

QList<TCatalogLeafScan::Column> columnsOf(TSqlDatabase& db, const QString& table) {
  QList<TCatalogLeafScan::Column> columns;
  TSqlStatement stmt = db.prepare(QStringLiteral("SELECT name, upper(type), pk,"
                                                 " (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0)"
                                                 " FROM pragma_table_info(?1)"));
  if (!stmt.isValid()) return columns;
  stmt.bind(1, table);
  while (stmt.next())
    columns.append({stmt.text(0), stmt.text(1), stmt.int64(2) == 1 && stmt.int64(3) == 1 && stmt.text(1) == u"INTEGER"});
  return columns;
}

// Whether a scan from key `from` upwards can be begun.
bool readableFrom(TSqlDatabase& db, const QString& table, qint64 from) {
  TSqlStatement stmt = db.prepare(QStringLiteral("SELECT rowid FROM \"%1\" WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(table));
  if (!stmt.isValid()) return false;
  stmt.bind(1, from);
  (void)stmt.next();
  return stmt.status().isOk();
}

class TableCopy {
public:
  TableCopy(TSqlDatabase& source, TSqlDatabase& target, const QString& table, TableReport& report, Report& all,
            const QString& recoveredFolder, TCatalogLeafScan& leaves)
      : mSource(source), mTarget(target), mTable(table), mReport(report), mAll(all), mRecoveredFolder(recoveredFolder),
        mLeaves(leaves) {}

  TStatus run() {
    QStringList targetColumns;
    for (const TCatalogLeafScan::Column& column : columnsOf(mTarget, mTable)) targetColumns << column.name;
    mSourceColumns = columnsOf(mSource, mTable);
    for (int index = 0; index < mSourceColumns.size(); ++index) {
      if (!targetColumns.contains(mSourceColumns[index].name)) continue;
      mColumns << u'"' + mSourceColumns[index].name + u'"';
      mKept << index;
    }
    if (mColumns.isEmpty()) {
      mReport.damaged = true;  // the table's definition itself is lost
      return TStatus::ok();
    }
    const QString list = mColumns.join(u',');
    TStatus status;
    mInsert = mTarget.prepare(QStringLiteral("INSERT OR IGNORE INTO \"%1\" (rowid,%2) VALUES (?%3)")
                                  .arg(mTable, list, QStringLiteral(",?").repeated(mColumns.size())),
                              &status);
    if (!status) return status;

    // Upwards from the start; where that stops, downwards from the end; then
    // key by key through what lies between.
    qint64 last = kBeforeFirst;
    bool complete = false;
    if (status = scan(kBeforeFirst, kAfterLast, true, last, complete); !status || complete) return status;
    mReport.damaged = true;
    qint64 first = kAfterLast;
    bool downComplete = false;
    if (status = scan(last, kAfterLast, false, first, downComplete); !status) return status;
    // Rows the damage cut off from the table's tree may still sit intact on
    // their pages.
    if (status = mLeaves.rows(mSourceColumns, [this](qint64 key, const QVariantList& values) {
          return copyLeafRow(key, values);
        });
        !status && status.code() != TStatus::Code::Corrupt)
      return status;
    // The catalog hands out keys from 1 on.
    return stepThrough(last == kBeforeFirst ? 1 : last + 1, first);
  }

private:
  // Reads rows with keys in (after, before) upwards (or downwards), copying
  // each; `edge` ends as the last key read. complete: the stretch was read to
  // its end without damage.
  TStatus scan(qint64 after, qint64 before, bool upwards, qint64& edge, bool& complete) {
    complete = false;
    TSqlStatement stmt = mSource.prepare(QStringLiteral("SELECT rowid,%1 FROM \"%2\" WHERE rowid > ? AND rowid < ? ORDER BY rowid %3")
                                             .arg(mColumns.join(u','), mTable, upwards ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    if (!stmt.isValid()) return TStatus::ok();
    stmt.bind(1, after);
    stmt.bind(2, before);
    while (stmt.next()) {
      if (TStatus status = copyRow(stmt); !status) return status;
      edge = stmt.int64(0);
    }
    complete = stmt.status().isOk();
    return TStatus::ok();
  }

  // Steps through the keys from `from` up to (not including) `to`: each key
  // where no scan can begin is a place a row may have been lost. Past the
  // highest key the catalog has handed out, the steps grow, so that an
  // unreadable end of the table does not take forever.
  TStatus stepThrough(qint64 from, qint64 to) {
    const qint64 known = highestKnownKey();
    qint64 cursor = from;
    qint64 misses = 0;
    while (cursor < to) {
      if (readableFrom(mSource, mTable, cursor)) {
        qint64 edge = cursor - 1;
        bool complete = false;
        if (TStatus status = scan(cursor - 1, to, true, edge, complete); !status) return status;
        if (complete) return TStatus::ok();
        if (edge >= cursor) {
          // The scan broke off again: carry on after the last row it read.
          cursor = edge + 1;
          misses = 0;
          continue;
        }
      }
      if (to == kAfterLast && cursor > known && ++misses > kStepsBeyondKnownKeys) {
        // Beyond every known key nothing was found for long: look further
        // out in growing jumps, and give up when even they find nothing.
        qint64 jump = kStepsBeyondKnownKeys;
        while (cursor <= kAfterLast - jump && !readableFrom(mSource, mTable, cursor + jump)) {
          if (jump > kAfterLast / 4) return TStatus::ok();
          jump *= 2;
        }
        if (cursor > kAfterLast - jump) return TStatus::ok();
        cursor += jump;
        misses = 0;
        continue;
      }
      if ((to != kAfterLast || cursor <= known) && !copied(cursor)) ++mReport.lost;
      ++cursor;
    }
    return TStatus::ok();
  }

  // The highest key the table can hold: its own auto-increment counter, or
  // the File table's for the side tables keyed by FileID.
  qint64 highestKnownKey() {
    const QString counter = isSideTable(mTable) ? QString::fromLatin1(TCatalogSchema::kFileTable) : mTable;
    const QVariant seq = mSource.queryValue(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), counter);
    return seq.isValid() ? seq.toLongLong() : 0;
  }

  // Whether the row of this key is in the new file (found on a loose page).
  bool copied(qint64 key) {
    return mTarget.queryValue(QStringLiteral("SELECT 1 FROM \"%1\" WHERE rowid = ?").arg(mTable), key).isValid();
  }

  TStatus copyRow(const TSqlStatement& row) {
    QVariantList values;
    for (int column = 0; column <= mColumns.size(); ++column) values << row.value(column);
    return copyValues(values);
  }

  // A row found on a loose leaf page: its values in the source's column
  // order, shorter where columns were added after it was written.
  TStatus copyLeafRow(qint64 key, const QVariantList& record) {
    QVariantList values{key};
    for (const int index : std::as_const(mKept)) {
      if (mSourceColumns[index].rowidAlias) values << key;
      else values << (index < record.size() ? record[index] : QVariant());
    }
    return copyValues(values);
  }

  // values: the key, then the copied columns.
  TStatus copyValues(const QVariantList& values) {
    const qint64 key = values.first().toLongLong();
    if (isSideTable(mTable) && !mTarget.queryValue(QStringLiteral("SELECT 1 FROM vkl_file WHERE FileID = ?"), key).isValid()) {
      if (!keepsOrphans(mTable)) {
        ++mAll.orphansDropped;
        ++mReport.lost;
        return TStatus::ok();
      }
      if (TStatus status = recoveredEntry(key); !status) return status;
    }
    mInsert.reset();
    for (int column = 0; column < values.size(); ++column) mInsert.bind(column + 1, values[column]);
    if (TStatus inserted = mInsert.exec(); !inserted) return inserted;
    if (mTarget.changes() > 0) {
      ++mReport.kept;
      ++mAll.rowsCopied;
    }
    return TStatus::ok();
  }

  // An entry in the "recovered" folder for a stored file whose own entry was lost.
  TStatus recoveredEntry(qint64 fileID) {
    QVariant pathID = mTarget.queryValue(QStringLiteral("SELECT PathID FROM vkl_path WHERE Path = ?"), mRecoveredFolder);
    if (!pathID.isValid()) {
      if (TStatus status = mTarget.execute(QStringLiteral("INSERT INTO vkl_path (Path, VolumeName) VALUES (?, '')"), mRecoveredFolder); !status)
        return status;
      pathID = mTarget.lastInsertRowId();
    }
    TStatus status = mTarget.execute(QStringLiteral("INSERT INTO vkl_file (FileID, Filename, PathID, StorageMethod, Description)"
                                                    " VALUES (?, ?, ?, 1, ?)"),
                                     fileID, QStringLiteral("file-%1").arg(fileID), pathID.toLongLong(),
                                     QStringLiteral("Recovered by a repair: the entry of this stored file was lost."));
    if (status) ++mAll.recovered;
    return status;
  }

  TSqlDatabase& mSource;
  TSqlDatabase& mTarget;
  QString mTable;
  TableReport& mReport;
  Report& mAll;
  QString mRecoveredFolder;
  TCatalogLeafScan& mLeaves;
  QList<TCatalogLeafScan::Column> mSourceColumns;
  QStringList mColumns;  // copied: in the source and the new file
  QList<int> mKept;      // their places among mSourceColumns
  TSqlStatement mInsert;
};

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

QStringList Report::damagedTables() const {
  QStringList names;
  for (const TableReport& table : tables)
    if (table.damaged) names << table.table;
  return names;
}

bool Report::anythingLost() const {
  // Damage met where every key was still found (on its page, below a
  // damaged root) lost nothing; damage with nothing kept may have lost all.
  for (const TableReport& table : tables)
    if (table.lost > 0 || (table.damaged && table.kept == 0)) return true;
  return false;
}

QStringList Report::lines() const {
  QStringList result;
  for (const TableReport& table : tables) {
    QString line = QCoreApplication::translate("TdmCatalogData", "%1: %2 kept").arg(table.table).arg(table.kept);
    if (table.lost > 0)
      line += QCoreApplication::translate("TdmCatalogData", ", up to %1 lost").arg(table.lost);
    else if (table.damaged)
      line += QCoreApplication::translate("TdmCatalogData", ", damaged");
    result << line;
  }
  if (recovered > 0)
    result << QCoreApplication::translate("TdmCatalogData", "%1 stored files without their entry kept in the folder \"%2\"")
                  .arg(recovered)
                  .arg(QString::fromLatin1(kRecoveredFolder));
  return result;
}

TStatus salvage(TSqlDatabase& source, TSqlDatabase& target, const QString& recoveredFolder, TProgress& progress,
                Report& report) {
  TSqlTransaction tx(target);
  if (!tx.status()) return tx.status();
  const QStringList tables = copyOrder();
  report.tables.clear();
  for (const QString& table : tables) report.tables.append(TableReport{table});
  TCatalogLeafScan leaves(source);
  for (int index = 0; index < tables.size(); ++index) {
    progress.update(QCoreApplication::translate("TdmCatalogData", "Repairing Database"),
                    QCoreApplication::translate("TdmCatalogData", "Repairing table, %1").arg(tables[index]),
                    index, tables.size());
    TableCopy copy(source, target, tables[index], report.tables[index], report, recoveredFolder, leaves);
    if (TStatus status = copy.run(); !status) return status;
  }
  carrySequences(source, target);
  return tx.commit();
}

}  // namespace TCatalogSalvage
