#include "TCatalogSearchIndex.h"

#include "common/TSqlDatabase.h"

namespace TCatalogSearchIndex {

namespace {

const char kLinkIndexSql[] =
    "CREATE INDEX IF NOT EXISTS vkl_link_ByKeywordIDFileID ON vkl_link(KeywordID, FileID)";

// Contentless: the index keeps only the trigrams, never a second copy of the
// texts. Deleting from a contentless table needs the values that were
// indexed, which the triggers have in "old".
const char* const kSql[] = {
    "CREATE VIRTUAL TABLE vkl_file_search USING fts5("
    " Filename, Description, CustomFields, content='', tokenize='trigram case_sensitive 1')",

    "CREATE TRIGGER vkl_file_search_insert AFTER INSERT ON vkl_file BEGIN"
    " INSERT INTO vkl_file_search(rowid, Filename, Description, CustomFields)"
    " VALUES (new.FileID, ufold(new.Filename), ufold(coalesce(new.Description, '')),"
    " ufold(coalesce(new.CustomFields, '')));"
    " END",

    "CREATE TRIGGER vkl_file_search_delete AFTER DELETE ON vkl_file BEGIN"
    " INSERT INTO vkl_file_search(vkl_file_search, rowid, Filename, Description, CustomFields)"
    " VALUES ('delete', old.FileID, ufold(old.Filename), ufold(coalesce(old.Description, '')),"
    " ufold(coalesce(old.CustomFields, '')));"
    " END",

    "CREATE TRIGGER vkl_file_search_update AFTER UPDATE OF FileID, Filename, Description, CustomFields"
    " ON vkl_file BEGIN"
    " INSERT INTO vkl_file_search(vkl_file_search, rowid, Filename, Description, CustomFields)"
    " VALUES ('delete', old.FileID, ufold(old.Filename), ufold(coalesce(old.Description, '')),"
    " ufold(coalesce(old.CustomFields, '')));"
    " INSERT INTO vkl_file_search(rowid, Filename, Description, CustomFields)"
    " VALUES (new.FileID, ufold(new.Filename), ufold(coalesce(new.Description, '')),"
    " ufold(coalesce(new.CustomFields, '')));"
    " END",

    "INSERT INTO vkl_file_search(rowid, Filename, Description, CustomFields)"
    " SELECT FileID, ufold(Filename), ufold(coalesce(Description, '')), ufold(coalesce(CustomFields, ''))"
    " FROM vkl_file",
};

}  // namespace

bool exists(TSqlDatabase& db) {
  return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                       QString::fromLatin1(kTable))
             .toInt() > 0;
}

TStatus addSearchIndex(TSqlDatabase& db) {
  // Keyword searches read (KeywordID, FileID) pairs from this index alone.
  if (TStatus status = db.exec(QString::fromLatin1(kLinkIndexSql)); !status)
    return status.withContext(QStringLiteral("Adding the search index"));
  if (exists(db)) return TStatus::ok();
  for (const char* sql : kSql)
    if (TStatus status = db.exec(QString::fromLatin1(sql)); !status)
      return status.withContext(QStringLiteral("Adding the search index"));
  return TStatus::ok();
}

}  // namespace TCatalogSearchIndex
