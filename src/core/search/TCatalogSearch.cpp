/*
 * Runs a catalog search on a connection of its own and turns the result rows into TSearchRow
 * values. run checks the query and opens the catalog read-only. It may first bring the text index
 * up to date on a separate writable connection, and for a content search it scans candidate files
 * into a temporary table. It then executes the statement buildStatement assembles from keyword
 * counts, text matching and the list conditions. The cancel flag in TSearchControl is given to the
 * connection and is also checked between content candidates and after the result loop.
 */
#include "TCatalogSearch.h"

#include "TFileSearch.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TCatalogSearchIndex.h"
#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"
#include "common/TUnicodeFold.h"
#include "storage/TBlobStream.h"

#include <QHash>
#include <QSet>

namespace {

// The columns of every result, from the File table D and the Path table P.
const QString kSelect = QStringLiteral(
    "SELECT D.FileID, D.PathID, D.Filename, D.VKLFileType, D.FileSize, D.FileDate, D.OriginalExtension,"
    " D.StorageMethod, %1, D.Description, P.Path");
// The plain FROM clause; a keyword search replaces it with its counting subquery.
const QString kFromFile = QStringLiteral(" FROM vkl_file D LEFT JOIN vkl_path P ON P.PathID = D.PathID");

// An ID list travels as one bound JSON array of integers.
const QString kIdList = QStringLiteral("(SELECT value FROM json_each(?))");

// The temporary table of a content search, private to its connection.
const QString kContentHits = QStringLiteral("temp.search_content_hits");

// Ids 3, 7 and 12 give "[3,7,12]"; an empty list gives "[]".
QString idJson(const QList<qint64>& ids) {
  QStringList parts;
  parts.reserve(ids.size());
  for (const qint64 id : ids) parts << QString::number(id);
  return u'[' + parts.join(u',') + u']';
}

// The column a text search reads; fixed names only.
QString textColumn(TSearchQuery::Field field) {
  // Every field other than Description and CustomFields reads Filename.
  switch (field) {
    case TSearchQuery::Field::Description:
      return QStringLiteral("Description");
    case TSearchQuery::Field::CustomFields:
      return QStringLiteral("CustomFields");
    default:
      return QStringLiteral("Filename");
  }
}

// A text for the index's query language: one quoted phrase, inner quotes
// doubled, limited to one column. It is a bound value, never SQL text.
QString indexPhrase(const QString& column, const QString& folded) {
  // Column Filename and text a"b give the phrase Filename : "a""b".
  QString phrase = folded;
  phrase.replace(u'"', QStringLiteral("\"\""));
  return QStringLiteral("%1 : \"%2\"").arg(column, phrase);
}

struct TStatement {
  QString sql;
  QVariantList values;
};

// Values are appended in the order their "?" appear in the SQL: the FROM subquery's first, then
// the WHERE conditions in turn. Moving a clause without moving its value binds the wrong
// parameter.
TStatement buildStatement(TSqlDatabase& db, const TSearchQuery& query) {
  TStatement statement;
  QStringList where;
  QString from = kFromFile;
  // Without keyword counting every row scores -1.
  QString score = QStringLiteral("-1");
  QString order = QStringLiteral(" ORDER BY D.FileID");

  if (query.dbMode == TSearchQuery::DBMode::Search) {
    switch (query.method) {
      case TSearchQuery::Method::AnyKeywords:
      case TSearchQuery::Method::AllKeywords:
        if (!query.keywords.isEmpty()) {
          // Counted in the link table first: a file scores once per chosen
          // keyword it carries (link pairs are unique).
          const bool all = query.method == TSearchQuery::Method::AllKeywords;
          // For keywords 3 and 7 with all required, HAVING COUNT(*) >= 2 keeps only the files
          // linked to both.
          from =
              QStringLiteral(
                  " FROM (SELECT L.FileID, COUNT(*) AS Score FROM vkl_link L WHERE L.KeywordID IN ") +
              kIdList + QStringLiteral(" GROUP BY L.FileID") +
              (all ? QStringLiteral(" HAVING COUNT(*) >= ?") : QString()) +
              QStringLiteral(
                  ") S JOIN vkl_file D ON D.FileID = S.FileID LEFT JOIN vkl_path P ON P.PathID = D.PathID");
          statement.values << idJson(query.keywords);
          if (all) statement.values << qint64(query.keywords.size());
          score = QStringLiteral("S.Score");
          // With all keywords required every kept file has the same score, so FileID order stays.
          if (!all) order = QStringLiteral(" ORDER BY S.Score DESC, D.FileID");
        }
        // Exclusion also works with no chosen keywords: it then filters the plain file list.
        if (!query.excluded.isEmpty()) {
          where << QStringLiteral(
                       "NOT EXISTS (SELECT 1 FROM vkl_link X WHERE X.FileID = D.FileID AND X.KeywordID IN ") +
                       kIdList + u')';
          statement.values << idJson(query.excluded);
        }
        break;
      case TSearchQuery::Method::Text:
        // The temporary table is filled beforehand by contentSearchOnDBFiles on the same
        // connection.
        if (query.field == TSearchQuery::Field::Content) {
          where << QStringLiteral("D.FileID IN (SELECT FileID FROM ") + kContentHits + u')';
        } else {
          const QString column = textColumn(query.field);
          // The trigram test counts code points, so a character outside the BMP counts once, not
          // as two UTF-16 units.
          const QString folded = TUnicodeFold::fold(query.text);
          // The index narrows to candidates when the text has a whole trigram;
          // the comparison below decides.
          if (folded.toUcs4().size() >= 3)
            if (const QString candidates = TCatalogSearchIndex::candidates(db); !candidates.isEmpty()) {
              where << candidates;
              statement.values << indexPhrase(column, folded);
            }
          // With matchCase the raw text is sought in the raw column; otherwise the column goes
          // through ufold and is compared with the folded text.
          if (query.matchCase) {
            where << QStringLiteral("instr(D.%1, ?) > 0").arg(column);
            statement.values << query.text;
          } else {
            where << QStringLiteral("instr(ufold(D.%1), ?) > 0").arg(column);
            statement.values << folded;
          }
        }
        break;
    }
  }
  // The list conditions come last, so their values follow the search's own.
  TCatalogSearch::appendListConditions(query, where, statement.values);
  statement.sql = kSelect.arg(score) + from;
  if (!where.isEmpty()) statement.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  statement.sql += order;
  return statement;
}

// Without a flag a search is never cancelled.
bool isCancelled(const TSearchControl& control) {
  return control.cancel && control.cancel->load();
}

// A content search reads its temporary table, not the text index.
bool readsTextIndex(const TSearchQuery& query) {
  return query.dbMode == TSearchQuery::DBMode::Search && query.method == TSearchQuery::Method::Text &&
         query.field != TSearchQuery::Field::Content;
}

// Brings the text index up to date before a search reads it, on a short-lived
// connection of its own, when the catalog can be written and nobody else is
// writing it. Otherwise the search reads the index as it is and takes the
// entries it lacks as candidates: slower, never wrong.
void catchUpTextIndex(const TSearchSource& source, const TSearchControl& control) {
  // Opened without readOnly so that it can write. Any failure to open returns quietly and the
  // search carries on with the index as it is.
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.shared = source.shared;
  if (!TCatalogFile::open(db, source.directory, options)) return;
  // A zero busy timeout makes the catch-up fail at once instead of waiting while another
  // connection holds the catalog.
  if (!db.exec(QStringLiteral("PRAGMA busy_timeout = 0"))) return;
  (void)TCatalogSearchIndex::catchUp(db, control.cancel);
}

// Reads a stored file's bytes from the catalog piece by piece.
bool searchStored(TSqlDatabase& db, qint64 fileID, const TFileSearch& search,
                  const std::function<bool()>& cancelled) {
  TBaseSearch::TScanner scanner(search);
  TBlobStream::TContentCheck check;
  // The sink's false (found, or cancelled) ends the read early; that is no failure here.
  (void)TBlobStream::readTo(
      db, fileID,
      [&](const char* data, qint64 length) { return !scanner.feed(data, length) && !cancelled(); }, check);
  // Found means the scanner matched somewhere in the bytes read before the stream ended or
  // stopped.
  return scanner.found();
}

}  // namespace

QDateTime TSearchRow::fileDate() const {
  return TCatalogSchema::parseDateTime(FileDate);
}

TCatalogSearch::TCatalogSearch(TdmCatalogData& data) : mData(data) {}

// The directory, sharing mode and wildcard are copied, so the static run needs nothing further
// from the catalog data.
TSearchSource TCatalogSearch::source() const {
  return {mData.dbRecord().directory, mData.tableSharing(), mData.wildcard()};
}

// Modes other than Search need no check. A content search passes even with empty text; other text
// searches need text; a keyword search needs at least one chosen or excluded keyword.
TStatus TCatalogSearch::checkQuery(const TSearchQuery& query) {
  if (query.dbMode != TSearchQuery::DBMode::Search) return TStatus::ok();
  if (query.method == TSearchQuery::Method::Text) {
    if (query.field != TSearchQuery::Field::Content && query.text.isEmpty())
      return TStatus::invalid(tr("You have not selected a text string to search for!"));
    return TStatus::ok();
  }
  if (query.keywords.isEmpty() && query.excluded.isEmpty())
    return TStatus::invalid(tr("You have not selected any keywords to search for!"));
  return TStatus::ok();
}

void TCatalogSearch::appendListConditions(const TSearchQuery& query, QStringList& where, QVariantList& values) {
  // For the unassigned list, hideAssignedInstantly picks the KeywordAssigned column, otherwise
  // ExtraBoolean1.
  if (query.dbMode == TSearchQuery::DBMode::NoKeywords)
    where << (query.hideAssignedInstantly ? QStringLiteral("D.KeywordAssigned = 0")
                                          : QStringLiteral("D.ExtraBoolean1 = 0"));
  query.typeFilter.appendSql(where, values);
  query.filter.appendSql(where, values);
}

TStatus TCatalogSearch::run(const TSearchQuery& query, QList<TSearchRow>& rows,
                            const TSearchControl& control) {
  return run(source(), query, rows, control);
}

TStatus TCatalogSearch::run(const TSearchSource& source, const TSearchQuery& query, QList<TSearchRow>& rows,
                            const TSearchControl& control) {
  // Cleared first, so every failure below returns with no rows.
  rows.clear();
  if (TStatus status = checkQuery(query); !status) return status;
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.readOnly = true;
  options.shared = source.shared;
  if (TStatus status = TCatalogFile::open(db, source.directory, options); !status) return status;
  if (control.cancel) db.setCancelCheck([cancel = control.cancel] { return cancel->load(); });
  // The index is caught up only when it exists and is behind.
  if (readsTextIndex(query) && TCatalogSearchIndex::exists(db) && TCatalogSearchIndex::behind(db)) {
    catchUpTextIndex(source, control);
    if (isCancelled(control)) return TStatus::cancelled();
  }

  // The content scan runs before the statement is built, because that statement reads the hits
  // table the scan fills.
  if (query.dbMode == TSearchQuery::DBMode::Search && query.method == TSearchQuery::Method::Text &&
      query.field == TSearchQuery::Field::Content) {
    // A cancelled or failed scan runs no result query.
    if (TStatus status = contentSearchOnDBFiles(db, source.wildcard, query.text, query.matchCase, control);
        !status)
      return status;
  }

  const TStatement statement = buildStatement(db, query);
  TStatus status;
  TSqlStatement stmt = db.prepare(statement.sql, &status);
  if (!status) return status;
  for (qsizetype i = 0; i < statement.values.size(); ++i)
    stmt.bind(static_cast<int>(i + 1), statement.values[i]);
  // Folders are expanded once per PathID; a file without a folder maps to -1.
  QHash<qint64, QString> folders;
  while (stmt.next()) {
    TSearchRow row;
    row.FileID = stmt.int64(0);
    row.PathID = stmt.isNull(1) ? -1 : stmt.int64(1);
    row.Filename = stmt.text(2);
    row.VKLFileType = stmt.toInt(3);
    row.FileSize = stmt.int64(4);
    row.FileDate = stmt.text(5);
    row.OriginalExtension = stmt.text(6);
    row.StorageMethod = stmt.toInt(7);
    row.Score = stmt.int64(8);
    row.Description = stmt.text(9);
    auto folder = folders.find(row.PathID);
    if (folder == folders.end())
      folder = folders.insert(row.PathID, TdmCatalogData::fixpathWith(stmt.text(10), true, source.wildcard));
    row.Path = *folder;
    rows.append(std::move(row));
  }
  // A search cancelled late shows nothing either: the window has moved on.
  if (!stmt.status() || isCancelled(control)) {
    rows.clear();
    return stmt.status() ? TStatus::cancelled() : stmt.status();
  }
  return TStatus::ok();
}

// A group's own id is never taken, only its direct children: all of them when groupTakesAll is set
// and the group is selected, otherwise the selected ones. A keyword met twice keeps its first
// place.
QList<qint64> TCatalogSearch::generateKeywordList(const TKeywordTree& tree,
                                                  const std::function<bool(const TKeywordNode&)>& selected,
                                                  bool groupTakesAll) {
  QList<qint64> ids;
  QSet<qint64> seen;
  const auto take = [&](const TKeywordNode& node) {
    if (!seen.contains(node.id)) {
      seen.insert(node.id);
      ids.append(node.id);
    }
  };
  for (const TKeywordNode& node : tree) {
    if (node.isGroup) {
      const bool whole = groupTakesAll && selected(node);
      for (const TKeywordNode& child : node.children)
        if (whole || selected(child)) take(child);
    } else if (selected(node)) {
      take(node);
    }
  }
  return ids;
}

TStatus TCatalogSearch::contentSearchOnDBFiles(TSqlDatabase& db, const QString& wildcard, const QString& text,
                                               bool matchCase, const TSearchControl& control) {
  // Created once per connection and emptied on every search, so earlier hits never linger.
  if (TStatus status = db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS search_content_hits"
                                              " (FileID INTEGER PRIMARY KEY)"));
      !status)
    return status;
  if (TStatus status = db.exec(QStringLiteral("DELETE FROM ") + kContentHits); !status) return status;

  struct Candidate {
    qint64 fileID;
    QString fullName;
    // StorageMethod 1 marks a file whose bytes are stored in the catalog; those are read from the
    // catalog, the others from disk.
    bool stored;
  };
  QList<Candidate> candidates;
  {
    // Text files, common documents and MP3/WMA files; nothing else is opened.
    TSqlStatement stmt =
        db.prepare(QStringLiteral("SELECT D.FileID, D.Filename, D.StorageMethod, P.Path FROM vkl_file D"
                                  " LEFT JOIN vkl_path P ON P.PathID = D.PathID"
                                  " WHERE D.VKLFileType IN (2, 5) OR upper(substr(D.Filename, -4)) IN "
                                  "('.MP3', '.WMA') ORDER BY D.FileID"));
    while (stmt.next())
      candidates.append({stmt.int64(0),
                         TdmCatalogData::fixpathWith(stmt.text(3), true, wildcard) + stmt.text(1),
                         stmt.int64(2) == 1});
    // A failed candidate query returns before any file is opened.
    if (!stmt.status()) return stmt.status();
  }

  TFileSearch search;
  // The text is sought as UTF-8 bytes.
  search.setSearchText(text.toUtf8());
  search.setCaseSensitive(matchCase);
  const auto cancelled = [&control] { return isCancelled(control); };
  TSqlStatement insert =
      db.prepare(QStringLiteral("INSERT INTO ") + kContentHits + QStringLiteral("(FileID) VALUES (?)"));
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    if (cancelled()) return TStatus::cancelled();
    // For 50 candidates, the 26th (i = 25) reports 50; the first reports 0, and 100 is never
    // reported.
    if (control.progress) control.progress(static_cast<int>(i * 100 / candidates.size()));
    const Candidate& candidate = candidates[i];
    const bool found = candidate.stored ? searchStored(db, candidate.fileID, search, cancelled)
                                        : search.searchFile(candidate.fullName, cancelled);
    // Checked again after the file, because a search stopped by cancelling would otherwise count
    // as not found and the loop would go on.
    if (cancelled()) return TStatus::cancelled();
    if (!found) continue;
    // The statement is reset before each new binding so it can run once per hit.
    insert.reset();
    insert.bind(1, candidate.fileID);
    if (TStatus status = insert.exec(); !status) return status;
  }
  return TStatus::ok();
}
