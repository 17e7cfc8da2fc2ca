/*
 * Opens the in-memory database and creates both working tables when constructed, then empties or
 * counts one table on request. The constructor stops at the first failing step and keeps its
 * status in mStatus, so status() reports that step.
 */
#include "TdmTempDB.h"

namespace {

// Both working tables have the same fields.
QString createSql(const QString& table) {
  // The defaults match TWorkingEntry's markers (FileID and PathID -5). AUTOINCREMENT keeps a key
  // from being reused after its row is deleted, until emptyTable clears the sequence.
  return QStringLiteral(
             "CREATE TABLE %1 ("
             " KeyID INTEGER PRIMARY KEY AUTOINCREMENT,"
             " FileID INTEGER NOT NULL DEFAULT -5,"
             " Filename TEXT NOT NULL,"
             " PathID INTEGER NOT NULL DEFAULT -5,"
             " Path TEXT NOT NULL,"
             " OriginalExtension TEXT,"
             " VKLFileType INTEGER,"
             " FileDate REAL NOT NULL DEFAULT 0,"
             " FileSize INTEGER NOT NULL DEFAULT 0,"
             " StorageMethod INTEGER NOT NULL DEFAULT 0,"
             " ListOrder INTEGER NOT NULL DEFAULT 0)")
      .arg(table);
}

}  // namespace

TdmTempDB::TdmTempDB() {
  mStatus = mDb.openInMemory();
  if (!mStatus) return;
  for (const Table table : {Table::Mode3, Table::Mode4}) {
    mStatus = mDb.exec(createSql(tableName(table)));
    if (!mStatus) return;
  }
}

QString TdmTempDB::tableName(Table table) {
  return table == Table::Mode3 ? QStringLiteral("tblMode3") : QStringLiteral("tblMode4");
}

TStatus TdmTempDB::emptyTable(Table table) {
  const QString name = tableName(table);
  // A table name cannot be a bound parameter, so it is put in with arg; it comes only from
  // tableName's two fixed names.
  if (TStatus status = mDb.exec(QStringLiteral("DELETE FROM %1").arg(name)); !status) return status;
  // Keys start again at 1 (sqlite_sequence exists once a row was inserted).
  return mDb.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), name);
}

qint64 TdmTempDB::count(Table table) {
  return mDb.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName(table))).toLongLong();
}
