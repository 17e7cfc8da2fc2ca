/*
 * Copies a catalog, read as one snapshot, into an empty folder or into a server that has no
 * catalog yet. copy opens the source read-only, reads its custom field names and begins a read
 * transaction, then calls copyToServer or copyToFolder. Both of these run TCopier over a fixed
 * list of tables inside one transaction on the target. TCopier reads each table in key order, page
 * by page, inserts rows in multi-row batches, reports progress, and finally carries over the key
 * counters. A folder copy is built under a temporary name and takes the catalog's name only once
 * it is complete and checkpointed.
 */
#include "TCatalogCopy.h"

#include "TCatalogFile.h"
#include "TCatalogSchema.h"
#include "common/TProgress.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"
#include "common/TTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace TCatalogCopy {

namespace {

using Engine = TSqlDatabase::Engine;

// Each table's key, by which it is read in pages, and whether its first
// column is a counter the catalog hands out.
struct TableKey {
  // The schema's table name, used directly in SQL text.
  const char* table;
  // Rows are sorted and paged by these columns; together they must identify a row, since each page
  // starts strictly after the last key read.
  QStringList key;
  // True when the first key column is handed out by the catalog; that counter is copied after the
  // rows.
  bool counter;
};

// Tables are copied in this order, and the progress total is summed over the same list.
const QList<TableKey>& tableKeys() {
  static const QList<TableKey> keys = {
      {TCatalogSchema::kDefaultKeywordTable, {QStringLiteral("PathID"), QStringLiteral("KeywordID")}, false},
      {TCatalogSchema::kFileTable, {QStringLiteral("FileID")}, true},
      {TCatalogSchema::kFileBlobTable, {QStringLiteral("FileID")}, false},
      {TCatalogSchema::kFileThumbTable, {QStringLiteral("FileID")}, false},
      {TCatalogSchema::kFileAttachmentTable, {QStringLiteral("FileID")}, false},
      {TCatalogSchema::kInfoTable, {QStringLiteral("DBName")}, false},
      {TCatalogSchema::kKeywordTable, {QStringLiteral("KeywordID")}, true},
      {TCatalogSchema::kGroupTable, {QStringLiteral("GroupID")}, true},
      {TCatalogSchema::kLinkTable, {QStringLiteral("FileID"), QStringLiteral("KeywordID")}, false},
      {TCatalogSchema::kPathTable, {QStringLiteral("PathID")}, true},
  };
  return keys;
}

// Rows read at a time: few where a row can hold a whole stored file.
int pageRows(const QString& table) {
  // Blob, thumbnail and attachment tables read one row per page (startsWith also takes any table
  // whose name begins with the blob table's); every other table reads 2000.
  return table.startsWith(QLatin1String(TCatalogSchema::kFileBlobTable)) ||
                 table == QLatin1String(TCatalogSchema::kFileThumbTable) ||
                 table == QLatin1String(TCatalogSchema::kFileAttachmentTable)
             ? 1
             : 2000;
}

// Values in one INSERT of many rows: within what both engines take
// (SQLite 32,766, the server 65,535).
constexpr int kBatchValues = 2000;

// The columns of a table, as the database names them.
TStatus columnsOf(TSqlDatabase& db, const QString& table, QStringList& columns) {
  columns.clear();
  TStatus status;
  TSqlStatement stmt = db.prepare(db.engine() == Engine::SQLite
                                      ? QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid")
                                      : QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                       "table_schema = current_schema() AND table_name = ? ORDER BY "
                                                       "ordinal_position"),
                                  &status);
  if (!status) return status;
  stmt.bind(1, table);
  while (stmt.next()) columns << stmt.text(0);
  return stmt.status();
}

// The highest key the table has handed out (SQLite's sqlite_sequence, the
// server's sequence), or its highest key where nothing was recorded.
TStatus keyCounter(TSqlDatabase& db, const QString& table, const QString& key, qint64& value) {
  // For example, if sqlite_sequence says 500 and the highest key is 480, the value is 500, so 481
  // to 500 are never handed out again. With no sequence row it is 480, and an empty table gives 0.
  const QString highest = QStringLiteral("coalesce((SELECT max(%1) FROM %2), 0)").arg(key, table);
  // On the server, pg_sequence_last_value is null for a sequence never used, and coalesce makes
  // that 0; the column name is lowered to match how the server stores unquoted names.
  const QString sql =
      db.engine() == Engine::SQLite
          ? QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), %1)").arg(highest)
          : QStringLiteral("SELECT greatest(coalesce(pg_sequence_last_value(pg_get_serial_sequence(?, '%1')), 0), %2)")
                .arg(key.toLower(), highest);
  TStatus status;
  TSqlStatement stmt = db.prepare(sql, &status);
  if (!status) return status;
  stmt.bind(1, table);
  // No row leaves value at 0.
  value = stmt.next() ? stmt.int64(0) : 0;
  return stmt.status();
}

TStatus setKeyCounter(TSqlDatabase& db, const QString& table, const QString& key, qint64 value) {
  // Zero or less means nothing was handed out, so the target's counter is left as created.
  if (value <= 0) return TStatus::ok();
  // setval moves the column's serial sequence to value, so the server's next key is value + 1.
  if (db.engine() == Engine::PostgreSQL) {
    TStatus status;
    TSqlStatement stmt =
        db.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, '%1'), ?)").arg(key.toLower()), &status);
    if (!status) return status;
    stmt.bindAll(table, value);
    return stmt.exec();
  }
  // Rows with keys make the counter's row; a counter above them is raised.
  if (TStatus status = db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), value, table);
      !status)
    return status;
  // changes() counts the rows the UPDATE touched; zero means the table has no sequence row yet, so
  // one is inserted.
  if (db.changes() > 0) return TStatus::ok();
  return db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), table, value);
}

// The server keeps the names in vkl_cust by Position. A folder catalog keeps them one per line in
// a text file beside it: a missing file means no custom fields, and blank lines are dropped.
TStatus readCustomFields(TSqlDatabase& db, const QString& location, QStringList& names) {
  names.clear();
  if (db.engine() == Engine::PostgreSQL) {
    TStatus status;
    TSqlStatement stmt = db.prepare(QStringLiteral("SELECT Name FROM vkl_cust ORDER BY Position"), &status);
    if (!status) return status;
    while (stmt.next()) names << stmt.text(0);
    return stmt.status();
  }
  const QString path = TCatalogFile::normalizeDirectory(location) + QString::fromLatin1(TCatalogSchema::kCustomFieldFile);
  if (!QFileInfo::exists(path)) return TStatus::ok();
  QStringList lines;
  if (TStatus status = TTextFile::readLines(path, lines); !status) return status;
  for (const QString& line : lines)
    if (!line.trimmed().isEmpty()) names << line;
  return TStatus::ok();
}

class TCopier {
public:
  // Holds references only, so source, target, progress and result must outlive run().
  TCopier(TSqlDatabase& source, TSqlDatabase& target, TProgress& progress, TResult& result)
      : mSource(source), mTarget(target), mProgress(progress), mResult(result) {}

  // Sums every listed table's rows first so progress has a total, then copies the tables in list
  // order and stops at the first failure.
  TStatus run(const QString& sourceName) {
    qint64 total = 0;
    for (const TableKey& key : tableKeys())
      total += mSource.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(key.table))).toLongLong();
    mTotal = total;
    for (const TableKey& key : tableKeys())
      if (TStatus status = copyTable(key, sourceName); !status) return status;
    return TStatus::ok();
  }

private:
  TStatus copyTable(const TableKey& key, const QString& sourceName) {
    const QString table = QString::fromLatin1(key.table);
    QStringList from;
    QStringList to;
    if (TStatus status = columnsOf(mSource, table, from); !status) return status;
    if (TStatus status = columnsOf(mTarget, table, to); !status) return status;
    // The columns both layouts have, named as the destination names them.
    QSet<QString> present;
    for (const QString& column : from) present.insert(column.toLower());
    QStringList columns;
    // Columns are matched without regard to case and kept in the target's spelling and order. A
    // column only one side has is left out of both the SELECT and the INSERT.
    for (const QString& column : to)
      if (present.contains(column.toLower())) columns << column;
    const QString keyList = key.key.join(QStringLiteral(", "));
    QStringList marks;
    // One placeholder per key column, for the row-value comparison.
    for (qsizetype i = 0; i < key.key.size(); ++i) marks << QStringLiteral("?");
    const auto select = [&](const QString& where) {
      return QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4 LIMIT %5")
          .arg(columns.join(QStringLiteral(", ")), table, where, keyList, QString::number(pageRows(table)));
    };
    const QString first = select(QString());
    // Each later page starts after the last key read, as in WHERE (PathID, KeywordID) > (?, ?) for
    // the default keyword table, so no OFFSET is scanned.
    const QString after = select(QStringLiteral("WHERE (%1) > (%2)").arg(keyList, marks.join(QStringLiteral(", "))));
    // Rows go in batches, one statement for many rows: to a server, each
    // statement is a round trip.
    QStringList marksOfRow;
    for (qsizetype i = 0; i < columns.size(); ++i) marksOfRow << QStringLiteral("?");
    const QString row = u'(' + marksOfRow.join(QStringLiteral(", ")) + u')';
    // Keeps one INSERT under kBatchValues values. With 7 columns, 2000 / 7 gives 285 rows, or 1995
    // values. One-row-page tables insert a single row at a time.
    const int batchRows = pageRows(table) == 1 ? 1 : std::max(1, kBatchValues / static_cast<int>(columns.size()));
    const auto insertOf = [&](int rows) {
      QStringList all;
      for (int i = 0; i < rows; ++i) all << row;
      return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QStringLiteral(", ")), all.join(u','));
    };
    TStatus status;
    QList<QVariantList> pending;
    const auto flush = [&]() -> TStatus {
      if (pending.isEmpty()) return TStatus::ok();
      TStatus prepared;
      // The INSERT text depends only on how many rows are pending, so every full batch uses the
      // same text.
      TSqlStatement* insert = mTarget.cached(insertOf(static_cast<int>(pending.size())), &prepared);
      if (!insert) return prepared.withContext(table);
      int index = 0;
      // Values are bound row by row and column by column, matching the order of the placeholders.
      for (const QVariantList& rowValues : pending)
        for (const QVariant& value : rowValues) insert->bind(++index, value);
      pending.clear();
      if (TStatus inserted = insert->exec(); !inserted) return inserted.withContext(QStringLiteral("Copying %1").arg(table));
      return TStatus::ok();
    };
    QList<int> keyColumns;
    // The position of each key column within the selected columns, used to take each row's key for
    // the next page.
    for (const QString& k : key.key) {
      const auto at = std::find_if(columns.cbegin(), columns.cend(),
                                   [&k](const QString& column) { return column.compare(k, Qt::CaseInsensitive) == 0; });
      keyColumns << static_cast<int>(at - columns.cbegin());
    }
    QVariantList last;
    qint64 copied = 0;
    for (;;) {
      TSqlStatement page = mSource.prepare(last.isEmpty() ? first : after, &status);
      if (!status) return status.withContext(sourceName);
      // The first page binds nothing; later pages bind the key of the last row read.
      for (int i = 0; i < last.size(); ++i) page.bind(i + 1, last.at(i));
      int rows = 0;
      while (page.next()) {
        ++rows;
        QVariantList rowValues;
        rowValues.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c) rowValues << page.value(c);
        // last always holds the key of the newest row read, so the next page begins right after
        // it.
        last.clear();
        for (const int column : keyColumns) last << rowValues.at(column);
        pending << std::move(rowValues);
        if (pending.size() == batchRows)
          if (TStatus flushed = flush(); !flushed) return flushed;
      }
      // The rest of the page is written before its status is checked and before the next page is
      // read.
      if (TStatus flushed = flush(); !flushed) return flushed;
      if (!page.status()) return page.status().withContext(sourceName);
      copied += rows;
      mDone += rows;
      // mDone counts across all tables against mTotal. A false return from update stops the copy
      // as Cancelled before any commit.
      if (!mProgress.update(QStringLiteral("Copying the catalog"), table, mDone, mTotal, TProgress::Animation::Copy))
        return TStatus::cancelled(QStringLiteral("The copy was cancelled; nothing was made"));
      // A page shorter than pageRows is the last. For example, 4,500 rows are read as 2000, 2000
      // and 500; a table holding an exact multiple reads one more page, which is empty.
      if (rows < pageRows(table)) break;
    }
    mResult.rows.append({table, copied});
    // Only tables whose key the catalog hands out have a counter; afterwards the target's next key
    // continues past the source's.
    if (key.counter) {
      qint64 counter = 0;
      if (TStatus counted = keyCounter(mSource, table, key.key.first(), counter); !counted) return counted;
      if (TStatus set = setKeyCounter(mTarget, table, key.key.first(), counter); !set) return set;
    }
    return TStatus::ok();
  }

  TSqlDatabase& mSource;
  TSqlDatabase& mTarget;
  TProgress& mProgress;
  TResult& mResult;
  qint64 mTotal = 0;
  qint64 mDone = 0;
};

// The check, the tables, the rows and the custom names all go into one server transaction, and
// commit is reached only when every step succeeded.
TStatus copyToServer(TSqlDatabase& source, const QString& sourceName, const QStringList& fields,
                     const QString& address, TProgress& progress, TResult& result) {
  TSqlDatabase target;
  if (TStatus status = target.openServer(address); !status) return status;
  TSqlTransaction tx(target);
  if (!tx.status()) return tx.status();
  int version = 0;
  if (TStatus status = TCatalogSchema::storedVersion(target, version); !status) return status;
  // A stored version above zero means the server already holds a catalog.
  if (version > 0) return TStatus::exists(QStringLiteral("%1 holds a catalog already; a copy goes only where there is none").arg(address));
  if (TStatus status = TCatalogSchema::createCatalogTables(target); !status) return status;
  if (TStatus status = TCopier(source, target, progress, result).run(sourceName); !status) return status;
  // Each field's list index becomes its Position, starting at 0.
  for (qsizetype i = 0; i < fields.size(); ++i)
    if (TStatus status = target.execute(QStringLiteral("INSERT INTO vkl_cust (Position, Name) VALUES (?, ?)"), i, fields.at(i));
        !status)
      return status;
  return tx.commit();
}

TStatus copyToFolder(TSqlDatabase& source, const QString& sourceName, const QStringList& fields,
                     const QString& directory, TProgress& progress, TResult& result) {
  const QString dir = TCatalogFile::normalizeDirectory(directory);
  if (!QDir().mkpath(dir)) return TStatus::ioError(QStringLiteral("Cannot make the folder %1").arg(dir));
  const QString file = TCatalogFile::dataFilePath(dir);
  // The data is written under a .copy name; a file of that name left by an earlier cut-off copy is
  // removed first.
  const QString making = file + QStringLiteral(".copy");
  TCatalogFile::removeWithJournals(making);
  TStatus status;
  {
    // The target connection ends with this block, so the file is closed before it is moved.
    TSqlDatabase target;
    TCatalogFile::Options options;
    options.create = true;
    status = TCatalogFile::openFile(target, making, options);
    if (status) {
      TSqlTransaction tx(target);
      status = tx.status();
      if (status) status = TCopier(source, target, progress, result).run(sourceName);
      if (status) status = tx.commit();
    }
    // A TRUNCATE checkpoint folds the write-ahead log into the file and empties it, so the single
    // file holds every row when it is moved.
    if (status) status = target.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  // The names go beside the file before the file takes its name: a copy cut
  // off before that is no catalog at all.
  if (status && !fields.isEmpty())
    status = TTextFile::writeLines(dir + QString::fromLatin1(TCatalogSchema::kCustomFieldFile), fields);
  // Only a complete, checkpointed copy takes the catalog's file name.
  if (status) status = TCatalogFile::moveIntoPlace(making, file, false);
  // Runs in every case; after a successful move it only clears leftovers under the temporary name.
  TCatalogFile::removeWithJournals(making);
  return status;
}

}  // namespace

qint64 TResult::total() const {
  qint64 sum = 0;
  for (const auto& [table, count] : rows) sum += count;
  return sum;
}

TStatus copy(const QString& source, const QString& destination, TProgress& progress, TResult& result) {
  // The result is reset, so it reports only what this call copied.
  result = TResult{};
  // Refuses early when the destination already holds a catalog; copyToServer checks the server
  // again inside its own transaction.
  if (TCatalogFile::databaseExistsInDirectory(destination))
    return TStatus::exists(QStringLiteral("%1 holds a catalog already; a copy goes only where there is none")
                               .arg(TCatalogFile::normalizeDirectory(destination)));
  TSqlDatabase from;
  TCatalogFile::Options options;
  options.readOnly = true;
  if (TStatus status = TCatalogFile::open(from, source, options); !status) return status;
  QStringList fields;
  // The custom field names are read before the snapshot begins.
  if (TStatus status = readCustomFields(from, source, fields); !status) return status;
  // The source is read as one snapshot, while others may go on writing it.
  if (TStatus status = from.exec(from.engine() == Engine::PostgreSQL
                                     ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                     : QStringLiteral("BEGIN"));
      !status)
    return status;
  const QString sourceName = TCatalogFile::normalizeDirectory(source);
  // The source's read transaction stays open through the whole copy, so every table comes from the
  // same state.
  TStatus status = TCatalogFile::isServer(destination)
                       ? copyToServer(from, sourceName, fields, destination, progress, result)
                       : copyToFolder(from, sourceName, fields, destination, progress, result);
  (void)from.exec(QStringLiteral("ROLLBACK"));
  progress.hide();
  return status;
}

}  // namespace TCatalogCopy
