#include "TCatalogSearchIndex.h"

#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

namespace TCatalogSearchIndex {

namespace {

const char kLinkIndexSql[] =
    "CREATE INDEX IF NOT EXISTS vkl_link_ByKeywordIDFileID ON vkl_link(KeywordID, FileID)";

// Contentless: the index keeps only the trigrams, never a second copy of the
// texts.
const char kIndexSql[] =
    "CREATE VIRTUAL TABLE vkl_file_search USING fts5("
    " Filename, Description, CustomFields, content='', tokenize='trigram case_sensitive 1')";

// The triggers that kept the index per row until schema 5.
const char* const kOldTriggers[] = {"vkl_file_search_insert", "vkl_file_search_delete",
                                    "vkl_file_search_update"};

// Entries up to Indexed are in the index, or in the queue.
const char kStateSql[] = "CREATE TABLE IF NOT EXISTS vkl_file_search_state (Indexed INTEGER NOT NULL)";

// One row per FileID (the first change since the last catch-up wins): with
// Indexed = 1 the texts the index holds for it, with 0 an entry the index does
// not hold yet (one given a FileID at or below the mark).
const char kPendingSql[] =
    "CREATE TABLE IF NOT EXISTS vkl_file_search_pending ("
    " FileID INTEGER PRIMARY KEY, Indexed INTEGER NOT NULL, Filename TEXT, Description TEXT, CustomFields TEXT)";

// Keeps the mark at or below the highest FileID there is, so that a FileID
// handed out later (AUTOINCREMENT: above every one used so far, or above the
// highest present) is always above the mark and the catch-up finds the entry
// without anything noted at insertion. Entries between the highest FileID and
// the old mark are gone: what the index held for them is in the queue.
const char kLowerMarkSql[] =
    "UPDATE vkl_file_search_state SET Indexed = (SELECT coalesce(max(FileID), 0) FROM vkl_file)"
    " WHERE Indexed > (SELECT coalesce(max(FileID), 0) FROM vkl_file)";

// No trigger calls a function of the program's own, so any SQLite tool can
// still change the File table. There is no insert trigger: any trigger on a
// table makes each INSERT keep a statement journal, and new entries need no
// note (see kLowerMarkSql, which each trigger ends with, at %1).
const char* const kTriggerSql[] = {
    "CREATE TRIGGER IF NOT EXISTS vkl_file_search_queue_delete AFTER DELETE ON vkl_file BEGIN"
    " INSERT OR IGNORE INTO vkl_file_search_pending(FileID, Indexed, Filename, Description, CustomFields)"
    " SELECT old.FileID, 1, old.Filename, old.Description, old.CustomFields"
    " WHERE old.FileID <= (SELECT Indexed FROM vkl_file_search_state); %1; END",

    "CREATE TRIGGER IF NOT EXISTS vkl_file_search_queue_update"
    " AFTER UPDATE OF FileID, Filename, Description, CustomFields ON vkl_file"
    " WHEN (old.FileID IS NOT new.FileID OR old.Filename IS NOT new.Filename"
    " OR old.Description IS NOT new.Description OR old.CustomFields IS NOT new.CustomFields)"
    " AND min(old.FileID, new.FileID) <= (SELECT Indexed FROM vkl_file_search_state) BEGIN"
    " INSERT OR IGNORE INTO vkl_file_search_pending(FileID, Indexed, Filename, Description, CustomFields)"
    " SELECT old.FileID, 1, old.Filename, old.Description, old.CustomFields"
    " WHERE old.FileID <= (SELECT Indexed FROM vkl_file_search_state);"
    " INSERT OR IGNORE INTO vkl_file_search_pending(FileID, Indexed)"
    " SELECT new.FileID, 0 WHERE new.FileID <> old.FileID"
    " AND new.FileID <= (SELECT Indexed FROM vkl_file_search_state); %1; END",
};

// The queue triggers of schema 5 and 6: an insert trigger, and delete and
// update triggers that never lowered the mark.
const char* const kOldQueueTriggers[] = {"vkl_file_search_queue_insert", "vkl_file_search_queue_delete",
                                         "vkl_file_search_queue_update"};

// The catch-up, in order: forget what the index holds for changed and deleted
// entries (the folded texts exactly as they were indexed), index the current
// texts of the noted entries that still exist and of the newer ones, move the
// mark.
const char* const kCatchUpSql[] = {
    "INSERT INTO vkl_file_search(vkl_file_search, rowid, Filename, Description, CustomFields)"
    " SELECT 'delete', FileID, ufold(Filename), ufold(coalesce(Description, '')),"
    " ufold(coalesce(CustomFields, '')) FROM vkl_file_search_pending WHERE Indexed = 1",

    "INSERT INTO vkl_file_search(rowid, Filename, Description, CustomFields)"
    " SELECT D.FileID, ufold(D.Filename), ufold(coalesce(D.Description, '')), ufold(coalesce(D.CustomFields, ''))"
    " FROM vkl_file_search_pending Q JOIN vkl_file D ON D.FileID = Q.FileID",

    "INSERT INTO vkl_file_search(rowid, Filename, Description, CustomFields)"
    " SELECT FileID, ufold(Filename), ufold(coalesce(Description, '')), ufold(coalesce(CustomFields, ''))"
    " FROM vkl_file WHERE FileID > (SELECT Indexed FROM vkl_file_search_state)"
    " AND FileID NOT IN (SELECT FileID FROM vkl_file_search_pending)",

    "DELETE FROM vkl_file_search_pending",

    "UPDATE vkl_file_search_state SET Indexed = coalesce((SELECT max(FileID) FROM vkl_file), 0)",
};

bool hasObject(TSqlDatabase& db, const char* type, const char* name) {
  return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?"),
                       QString::fromLatin1(type), QString::fromLatin1(name))
             .toInt() > 0;
}

TStatus run(TSqlDatabase& db, const char* sql) {
  if (TStatus status = db.exec(QString::fromLatin1(sql)); !status)
    return status.withContext(QStringLiteral("Adding the search index"));
  return TStatus::ok();
}

}  // namespace

bool exists(TSqlDatabase& db) { return hasObject(db, "table", kTable); }

TStatus addSearchIndex(TSqlDatabase& db) {
  // Keyword searches read (KeywordID, FileID) pairs from this index alone.
  if (TStatus status = run(db, kLinkIndexSql); !status) return status;
  const bool hadIndex = exists(db);
  if (!hadIndex)
    if (TStatus status = run(db, kIndexSql); !status) return status;
  if (!hasObject(db, "table", kStateTable)) {
    // An index the older triggers kept holds every entry there is.
    const bool complete = hadIndex && hasObject(db, "trigger", kOldTriggers[0]);
    if (TStatus status = run(db, kStateSql); !status) return status;
    const QString mark = complete ? QStringLiteral("coalesce((SELECT max(FileID) FROM vkl_file), 0)")
                                  : QStringLiteral("0");
    if (TStatus status = db.exec(QStringLiteral("INSERT INTO vkl_file_search_state (Indexed) SELECT ") + mark);
        !status)
      return status.withContext(QStringLiteral("Adding the search index"));
  }
  for (const char* trigger : kOldTriggers)
    if (TStatus status = db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QString::fromLatin1(trigger)));
        !status)
      return status.withContext(QStringLiteral("Adding the search index"));
  if (TStatus status = run(db, kPendingSql); !status) return status;
  if (hasObject(db, "trigger", kOldQueueTriggers[0])) {
    for (const char* trigger : kOldQueueTriggers)
      if (TStatus status = db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QString::fromLatin1(trigger)));
          !status)
        return status.withContext(QStringLiteral("Adding the search index"));
    // The older catch-up never lowered the mark.
    if (TStatus status = run(db, kLowerMarkSql); !status) return status;
  }
  for (const char* sql : kTriggerSql)
    if (TStatus status = db.exec(QString::fromLatin1(sql).arg(QString::fromLatin1(kLowerMarkSql))); !status)
      return status.withContext(QStringLiteral("Adding the search index"));
  return TStatus::ok();
}

bool behind(TSqlDatabase& db) {
  if (!hasObject(db, "table", kStateTable)) return false;
  return db.queryValue(QStringLiteral(
                           "SELECT EXISTS (SELECT 1 FROM vkl_file_search_pending)"
                           " OR coalesce((SELECT max(FileID) FROM vkl_file), 0) > (SELECT Indexed FROM vkl_file_search_state)"))
             .toInt() != 0;
}

TStatus catchUp(TSqlDatabase& db, const std::atomic_bool* cancel) {
  if (!hasObject(db, "table", kStateTable)) return TStatus::ok();
  if (cancel) db.setCancelCheck([cancel] { return cancel->load(); });
  TStatus status;
  {
    TSqlTransaction tx(db);
    status = tx.status();
    for (const char* sql : kCatchUpSql) {
      if (!status) break;
      status = db.exec(QString::fromLatin1(sql));
    }
    if (status) status = tx.commit();
  }
  if (cancel) db.setCancelCheck({});
  return status.withContext(QStringLiteral("Updating the search index"));
}

QString candidates(TSqlDatabase& db) {
  if (!exists(db)) return {};
  const QString matches = QStringLiteral("D.FileID IN (SELECT rowid FROM vkl_file_search WHERE vkl_file_search MATCH ?)");
  // A catalog still kept by the older triggers (opened read-only) is current.
  if (!behind(db)) return matches;
  return u'(' + matches +
         QStringLiteral(" OR D.FileID > (SELECT Indexed FROM vkl_file_search_state)"
                        " OR D.FileID IN (SELECT FileID FROM vkl_file_search_pending))");
}

}  // namespace TCatalogSearchIndex
