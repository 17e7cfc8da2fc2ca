/*
 * Tests TCatalogSearch against a small catalog built in SetUp. The queries cover keyword searches
 * (any, all, exclusions, group expansion) and text searches over file names, descriptions, custom
 * fields and file content. Filters and cancellation are covered too. Several tests follow the
 * full-text index vkl_file_search as rows change, while a transaction blocks catch-up, and after
 * migration from older schema layouts. Each test compares FileIDs in display order through the ids
 * helper. The last tests check TDBFilter's SQL text and validation, the file type list and
 * searchPanelState, without the fixture catalog.
 */
#include "../catalog/RecordsFixture.h"

#include "catalog/TCatalogSchema.h"
#include "catalog/TCatalogSearchIndex.h"
#include "search/TCatalogSearch.h"
#include "search/TSearchPanelState.h"

#include <QFile>

namespace {

using Method = TSearchQuery::Method;
using Field = TSearchQuery::Field;

// A small catalog with keywords in a group, descriptions with awkward texts,
// text files for content search and a picture holding the same bytes.
class Search : public RecordsFixture {
 protected:
  void SetUp() override {
    RecordsFixture::SetUp();
    catalogueTextFiles();
    // At 2100 bytes, a is larger than 2 KB (2048 bytes), so it is the only small file a minimum of
    // 2 KB lets through.
    a = insert(file(QStringLiteral("p/a.jpg"), QByteArray(2100, 'a')));
    b = insert(file(QStringLiteral("p/b.jpg"), "b"));
    c = insert(file(QStringLiteral("p/c.jpg"), "c"));
    // The picture holds "abc" in its bytes, but content searches expect only the text files, so a
    // picture's bytes must never be read.
    d = insert(file(QStringLiteral("p/d.png"), "abc inside a picture"));
    // notes is exactly "abc" and other holds "ABC" inside other text. A case-blind content search
    // finds both; "ABC" with Match Case finds only other.
    notes = insert(file(QStringLiteral("p/notes.txt"), "abc"));
    other = insert(file(QStringLiteral("p/other.txt"), "xxABCxx"));
    TCatalogKeywords keywords = catalogKeywords();
    // Sun and Sea share the group "Nature"; Beach has no group.
    sun = keywords.insertnewKeyword_ID(QStringLiteral("Sun"), QStringLiteral("Nature"), false);
    sea = keywords.insertnewKeyword_ID(QStringLiteral("Sea"), QStringLiteral("Nature"), false);
    beach = keywords.insertnewKeyword_ID(QStringLiteral("Beach"), QString(), false);
    // This gives a all three keywords, b Sun only, and c Sea and Beach. d, notes and other carry
    // no keyword.
    for (const auto& [file, keyword] :
         {std::pair{a, sun}, {a, sea}, {a, beach}, {b, sun}, {c, sea}, {c, beach}})
      ASSERT_TRUE(keywords.assignKeywordIDToFileID(file, keyword));
    // The descriptions hold case and accent differences, the LIKE wildcards % and _, an
    // apostrophe, double quotes and a column name, so each can be searched as plain text.
    ASSERT_TRUE(data().assignDescriptionToFileid(a, QStringLiteral("John at the CAFÉ"), false));
    ASSERT_TRUE(data().assignDescriptionToFileid(b, QStringLiteral("john's 100% pic_1"), false));
    ASSERT_TRUE(data().assignDescriptionToFileid(c, QStringLiteral("say \"hi\""), false));
    ASSERT_TRUE(data().assignDescriptionToFileid(d, QStringLiteral("Description"), false));
    // Only c has custom fields.
    ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET CustomFields = ? WHERE FileID = ?"),
                                    QStringLiteral("Lens=50mm"), c));
  }

  // When status is passed, the caller judges the result. Otherwise any failure fails the test at
  // once. FileIDs come back in row order, and the scores, when asked for, come back in the same
  // order.
  QList<qint64> ids(const TSearchQuery& query, TStatus* status = nullptr, QList<qint64>* scores = nullptr) {
    QList<TSearchRow> rows;
    TStatus result = TCatalogSearch(data()).run(query, rows);
    if (status)
      *status = result;
    else
      EXPECT_TRUE(result) << result.message().toStdString();
    QList<qint64> list;
    for (const TSearchRow& row : rows) {
      list << row.FileID;
      if (scores) *scores << row.Score;
    }
    return list;
  }
  static TSearchQuery keywordQuery(Method method, QList<qint64> keywords, QList<qint64> excluded = {}) {
    TSearchQuery query;
    query.method = method;
    query.keywords = std::move(keywords);
    query.excluded = std::move(excluded);
    return query;
  }
  static TSearchQuery textQuery(Field field, const QString& text, bool matchCase = false) {
    TSearchQuery query;
    query.method = Method::Text;
    query.field = field;
    query.text = text;
    query.matchCase = matchCase;
    return query;
  }

  // Texts searched for with the rows each must find, checked at one moment.
  struct TextCase {
    Field field;
    const char* text;
    QList<qint64> expected;
  };
  // Each text runs as its own search, and `when` tells which phase a failure came from.
  void expectFound(const QList<TextCase>& cases, const char* when) {
    for (const TextCase& one : cases)
      EXPECT_EQ(ids(textQuery(one.field, QString::fromUtf8(one.text))), one.expected) << when << ": " << one.text;
  }
  // Brings the index up to date, then turns the catalog into an older layout.
  void olderLayout(std::initializer_list<const char*> statements) {
    // The index is brought up to date before the layout is rewound, because the older layouts
    // assume an index that is already complete.
    ASSERT_TRUE(TCatalogSearchIndex::catchUp(data().db()));
    for (const char* sql : statements) ASSERT_TRUE(data().db().exec(QString::fromLatin1(sql))) << sql;
  }

  // These stay -1 until SetUp stores the FileIDs and keyword IDs it creates.
  qint64 a = -1, b = -1, c = -1, d = -1, notes = -1, other = -1;
  qint64 sun = -1, sea = -1, beach = -1;
};

TEST_F(Search, FindsWhatEachKindOfQueryAsksFor) {
  struct Case {
    const char* what;
    TSearchQuery query;
    QList<qint64> expected;  // in display order
  };
  // Any {Sun, Sea}: a carries both, b and c one each, so a comes first. All {Sun, Sea}: only a.
  // Any {Sun} without Beach: a and b carry Sun, but a carries Beach, which leaves b. All {Sea}
  // without Sun: a and c carry Sea, but a carries Sun, which leaves c. An exclusion alone lists
  // every file that lacks Beach, including files with no keyword.
  const QList<Case> cases = {
      {"Any ranks by how many chosen keywords a file carries",
       keywordQuery(Method::AnyKeywords, {sun, sea}),
       {a, b, c}},
      {"All needs every chosen keyword", keywordQuery(Method::AllKeywords, {sun, sea}), {a}},
      {"Any with an exclusion", keywordQuery(Method::AnyKeywords, {sun}, {beach}), {b}},
      {"All with an exclusion", keywordQuery(Method::AllKeywords, {sea}, {sun}), {c}},
      {"exclusion only lists files with no keyword too",
       keywordQuery(Method::AnyKeywords, {}, {beach}),
       {b, d, notes, other}},
      {"file names without Match Case", textQuery(Field::Filename, QStringLiteral("A.JPG")), {a}},
      {"file names with Match Case", textQuery(Field::Filename, QStringLiteral("A.JPG"), true), {}},
      {"\"John\" finds \"john\" without Match Case",
       textQuery(Field::Description, QStringLiteral("John")),
       {a, b}},
      {"\"John\" with Match Case", textQuery(Field::Description, QStringLiteral("John"), true), {a}},
      {"\"café\" finds \"CAFÉ\"", textQuery(Field::Description, QStringLiteral("café")), {a}},
      {"\"café\" with Match Case", textQuery(Field::Description, QStringLiteral("café"), true), {}},
      {"a short text is scanned", textQuery(Field::Description, QStringLiteral("É")), {a}},
      {"custom fields", textQuery(Field::CustomFields, QStringLiteral("50MM")), {c}},
      {"quotes are plain text", textQuery(Field::Description, QStringLiteral("\"hi\"")), {c}},
      {"a column name is plain text", textQuery(Field::Description, QStringLiteral("Description")), {d}},
      {"\"%\" is plain text", textQuery(Field::Description, QStringLiteral("%")), {b}},
      {"\"100%\" through the index", textQuery(Field::Description, QStringLiteral("100%")), {b}},
      {"\"_\" is plain text", textQuery(Field::Description, QStringLiteral("_")), {b}},
      {"an apostrophe is plain text", textQuery(Field::Description, QStringLiteral("n's")), {b}},
      {"index syntax is plain text", textQuery(Field::Description, QStringLiteral("NEAR(john cafe)")), {}},
      {"content: a file exactly as long as the text, and any case; a picture is never opened",
       textQuery(Field::Content, QStringLiteral("abc")),
       {notes, other}},
      {"content with Match Case", textQuery(Field::Content, QStringLiteral("ABC"), true), {other}},
      {"content: an empty text matches nothing", textQuery(Field::Content, QString()), {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // The whole list is compared, so the display order is checked as well as the members.
    EXPECT_EQ(ids(testCase.query), testCase.expected);
  }
}

TEST_F(Search, GroupsAreExpandedAndCountedOnce) {
  const TKeywordTree tree = catalogKeywords().keywordTree(catalogKeywords().keywords(), true);
  // The group "Nature" and, once more, its keyword "Sun" directly.
  const auto selected = [&](const TKeywordNode& node) {
    return (node.isGroup && node.name == u"Nature") || node.id == sun;
  };
  // The Nature group expands to Sun and Sea, and Sun chosen again directly is not added twice.
  const QList<qint64> chosen = TCatalogSearch::generateKeywordList(tree, selected);
  EXPECT_EQ(chosen.size(), 2);
  EXPECT_EQ(ids(keywordQuery(Method::AllKeywords, chosen)), QList<qint64>{a});
  QList<qint64> scores;
  EXPECT_EQ(ids(keywordQuery(Method::AnyKeywords, chosen), nullptr, &scores), (QList<qint64>{a, b, c}));
  // The scores count the chosen keywords each file carries: a has Sun and Sea (2), b has Sun (1),
  // c has Sea (1).
  EXPECT_EQ(scores, (QList<qint64>{2, 1, 1}));
  // Without the group taking all, only "Sun" itself.
  EXPECT_EQ(TCatalogSearch::generateKeywordList(tree, selected, false), QList<qint64>{sun});
}

TEST_F(Search, ExclusionOnlyListsEveryFileWhenNoFileHasKeywords) {
  // With every keyword link removed, no file carries any keyword.
  ASSERT_TRUE(data().db().exec(QStringLiteral("DELETE FROM vkl_link")));
  EXPECT_EQ(ids(keywordQuery(Method::AllKeywords, {}, {beach})), (QList<qint64>{a, b, c, d, notes, other}));
}

TEST_F(Search, NothingChosenIsAMessageAndRunsNothing) {
  TStatus status;
  // Neither search runs: the status holds only a message for the user, and no rows come back.
  EXPECT_TRUE(ids(keywordQuery(Method::AnyKeywords, {}), &status).isEmpty());
  EXPECT_EQ(status.message(), u"You have not selected any keywords to search for!");
  EXPECT_TRUE(ids(textQuery(Field::Filename, QString()), &status).isEmpty());
  EXPECT_EQ(status.message(), u"You have not selected a text string to search for!");
}

TEST_F(Search, TheTextIndexFollowsChangesAndDeletes) {
  // A description change must remove the old words from the index and add the new ones. "harb"
  // finds the new word by its prefix, and "say" from the old text is gone.
  ASSERT_TRUE(data().assignDescriptionToFileid(c, QStringLiteral("Harbour"), false));
  EXPECT_EQ(ids(textQuery(Field::Description, QStringLiteral("harb"))), QList<qint64>{c});
  EXPECT_TRUE(ids(textQuery(Field::Description, QStringLiteral("say"))).isEmpty());
  ASSERT_TRUE(data().db().execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), c));
  EXPECT_TRUE(ids(textQuery(Field::Description, QStringLiteral("harb"))).isEmpty());
  // FTS5's integrity-check command makes the statement fail if the index is inconsistent.
  ASSERT_TRUE(data().db().execute(
      QStringLiteral("INSERT INTO vkl_file_search(vkl_file_search) VALUES ('integrity-check')")));
}

// What the index itself holds for a phrase, read past the search's own check.
QList<qint64> indexed(TSqlDatabase& db, const QString& phrase) {
  // MATCH with a column filter such as `Filename : "b.jpg"` asks the FTS table directly, so stale
  // entries that TCatalogSearch would hide show up here.
  QList<qint64> ids;
  TSqlStatement stmt =
      db.prepare(QStringLiteral("SELECT rowid FROM vkl_file_search WHERE vkl_file_search MATCH ? ORDER BY rowid"));
  stmt.bind(1, phrase);
  while (stmt.next()) ids << stmt.int64(0);
  EXPECT_TRUE(stmt.status());
  return ids;
}

TEST_F(Search, TheTextIndexCatchesUpBeforeASearchAndIsNeverNeededForTheRightRows) {
  TSqlDatabase& db = data().db();
  // Entries are written without touching the index: a new catalog's index
  // starts behind, and the first text search fills it.
  EXPECT_TRUE(TCatalogSearchIndex::behind(db));
  // The expected rows come from the index being filled here: a has "John" and b has "john's".
  EXPECT_EQ(ids(textQuery(Field::Description, QStringLiteral("john"))), (QList<qint64>{a, b}));
  EXPECT_FALSE(TCatalogSearchIndex::behind(db));

  // Changes of indexed entries: a new name, a new FileID, a deletion, a new
  // entry, and a change that is undone again.
  const qint64 moved = 1000;
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file SET Filename = 'renamed.jpg' WHERE FileID = ?"), b));
  // Changing the FileID must move the index entry to the new rowid, 1000.
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file SET FileID = ? WHERE FileID = ?"), moved, c));
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), d));
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file SET Description = 'for a moment' WHERE FileID = ?"), a));
  // The description is set back to its first text, so the index must end up as if the change never
  // happened.
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file SET Description = 'John at the CAFÉ' WHERE FileID = ?"), a));
  const qint64 added = insert(file(QStringLiteral("p/renamed too.jpg"), "e"));
  // Each of these writes leaves the index behind until the next catch-up.
  EXPECT_TRUE(TCatalogSearchIndex::behind(db));

  // "renamed" finds b and the new "renamed too.jpg". "descr" finds nothing because d, whose
  // description was "Description", is deleted. "moment" finds nothing because a's description was
  // changed back.
  const QList<TextCase> cases = {
      {Field::Filename, "renamed", {b, added}},
      {Field::Filename, "b.jpg", {}},
      {Field::Filename, "c.jpg", {moved}},
      {Field::CustomFields, "50mm", {moved}},
      {Field::Description, "john", {a, b}},
      {Field::Description, "moment", {}},
      {Field::Description, "descr", {}},
  };
  // While another writer holds the catalog the index cannot catch up: the
  // search takes what the index lacks as candidates and finds the same rows.
  ASSERT_TRUE(db.exec(QStringLiteral("BEGIN IMMEDIATE")));
  expectFound(cases, "behind");
  ASSERT_TRUE(db.exec(QStringLiteral("COMMIT")));
  // The searches inside the transaction did not catch up, so the index is still behind after the
  // commit.
  EXPECT_TRUE(TCatalogSearchIndex::behind(db));
  expectFound(cases, "caught up");
  EXPECT_FALSE(TCatalogSearchIndex::behind(db));

  // The index forgot exactly what it held for the old texts.
  EXPECT_TRUE(indexed(db, QStringLiteral("Filename : \"b.jpg\"")).isEmpty());
  // The entry for "c.jpg" followed c to its new FileID.
  EXPECT_EQ(indexed(db, QStringLiteral("Filename : \"c.jpg\"")), QList<qint64>{moved});
  EXPECT_TRUE(indexed(db, QStringLiteral("Description : \"descr\"")).isEmpty());
  EXPECT_TRUE(indexed(db, QStringLiteral("Description : \"moment\"")).isEmpty());
  EXPECT_EQ(indexed(db, QStringLiteral("Description : \"john\"")), (QList<qint64>{a, b}));
  // Once the index has caught up, it must also pass FTS5's own consistency check.
  EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file_search(vkl_file_search) VALUES ('integrity-check')")));
}

TEST_F(Search, ACatalogWhoseIndexWasKeptPerRowMovesOnWithItsIndexComplete) {
  TSqlDatabase& db = data().db();
  // The layout before: triggers that kept the index row by row, no queue,
  // and the indexes no query needs.
  olderLayout({
      "DROP TRIGGER IF EXISTS vkl_file_search_queue_insert",
      "DROP TRIGGER vkl_file_search_queue_delete",
      "DROP TRIGGER vkl_file_search_queue_update",
      "DROP TABLE vkl_file_search_state",
      "DROP TABLE vkl_file_search_pending",
      "CREATE TRIGGER vkl_file_search_insert AFTER INSERT ON vkl_file BEGIN"
      " INSERT INTO vkl_file_search(rowid, Filename, Description, CustomFields)"
      " VALUES (new.FileID, ufold(new.Filename), ufold(coalesce(new.Description, '')),"
      " ufold(coalesce(new.CustomFields, ''))); END",
      "CREATE TRIGGER vkl_file_search_delete AFTER DELETE ON vkl_file BEGIN"
      " INSERT INTO vkl_file_search(vkl_file_search, rowid, Filename, Description, CustomFields)"
      " VALUES ('delete', old.FileID, ufold(old.Filename), ufold(coalesce(old.Description, '')),"
      " ufold(coalesce(old.CustomFields, ''))); END",
      "CREATE INDEX ByFilename ON vkl_file(Filename)",
      "CREATE INDEX ByPathID ON vkl_file(PathID)",
      "PRAGMA user_version = 4",
  });
  // late is added and b is deleted while the old per-row triggers still keep the index.
  const qint64 late = insert(file(QStringLiteral("p/late.jpg"), "late"));
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), b));

  // Creating the tables migrates the catalog. It raises user_version and drops the old triggers
  // and the two indexes.
  ASSERT_TRUE(TCatalogSchema::createCatalogTables(db));
  EXPECT_EQ(count("PRAGMA user_version"), TCatalogSchema::kVersion);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE name IN"
                  " ('vkl_file_search_insert', 'vkl_file_search_delete', 'ByFilename', 'ByPathID')"),
            0);
  // Nothing to catch up: the old triggers had kept it complete.
  EXPECT_FALSE(TCatalogSearchIndex::behind(db));
  EXPECT_EQ(ids(textQuery(Field::Filename, QStringLiteral("late"))), QList<qint64>{late});
  EXPECT_TRUE(ids(textQuery(Field::Filename, QStringLiteral("b.jpg"))).isEmpty());
  // After the migration, a delete must again leave the index behind until the next search catches
  // up.
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), late));
  EXPECT_TRUE(TCatalogSearchIndex::behind(db));
  EXPECT_TRUE(ids(textQuery(Field::Filename, QStringLiteral("late"))).isEmpty());
  EXPECT_TRUE(indexed(db, QStringLiteral("Filename : \"late\"")).isEmpty());
  EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file_search(vkl_file_search) VALUES ('integrity-check')")));
}

TEST_F(Search, ACatalogWithAnInsertTriggerLosesItAndKeepsFindingEveryChange) {
  TSqlDatabase& db = data().db();
  // The layout before: the queue triggers of schema 6 (one on insert, none
  // lowering the mark), and a mark left above the highest FileID by a catch-up
  // after the newest entry was deleted.
  olderLayout({
      "DROP TRIGGER vkl_file_search_queue_delete",
      "DROP TRIGGER vkl_file_search_queue_update",
      "CREATE TRIGGER vkl_file_search_queue_insert AFTER INSERT ON vkl_file"
      " WHEN new.FileID <= (SELECT Indexed FROM vkl_file_search_state) BEGIN"
      " INSERT OR IGNORE INTO vkl_file_search_pending(FileID, Indexed) VALUES (new.FileID, 0); END",
      "CREATE TRIGGER vkl_file_search_queue_delete AFTER DELETE ON vkl_file"
      " WHEN old.FileID <= (SELECT Indexed FROM vkl_file_search_state) BEGIN"
      " INSERT OR IGNORE INTO vkl_file_search_pending(FileID, Indexed, Filename, Description, CustomFields)"
      " VALUES (old.FileID, 1, old.Filename, old.Description, old.CustomFields); END",
      "CREATE TRIGGER vkl_file_search_queue_update AFTER UPDATE OF FileID, Filename, Description, CustomFields"
      " ON vkl_file BEGIN"
      " INSERT OR IGNORE INTO vkl_file_search_pending(FileID, Indexed, Filename, Description, CustomFields)"
      " SELECT old.FileID, 1, old.Filename, old.Description, old.CustomFields"
      " WHERE old.FileID <= (SELECT Indexed FROM vkl_file_search_state); END",
      "PRAGMA user_version = 6",
  });
  // other has the highest FileID. It is deleted and the index caught up, and then the mark is set
  // to other's FileID, above the highest FileID left.
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), other));
  ASSERT_TRUE(TCatalogSearchIndex::catchUp(db));
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file_search_state SET Indexed = ?"), other));
  // Every row with the columns a search or a check reads, in one text.
  const QString rows = QStringLiteral(
      "SELECT count(*) || ':' || group_concat(FileID || Filename || coalesce(Description, '') ||"
      " coalesce(CustomFields, '') || FileSize || FileChecksum || PathID, '|') FROM vkl_file");
  // The text holds every row's FileID and searched columns, so any change to the rows made by the
  // migration would show.
  const QString before = db.queryValue(rows).toString();

  ASSERT_TRUE(TCatalogSchema::createCatalogTables(db));
  EXPECT_EQ(count("PRAGMA user_version"), TCatalogSchema::kVersion);
  EXPECT_EQ(db.queryValue(rows).toString(), before);
  // The migration must leave no AFTER INSERT trigger on vkl_file.
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'vkl_file'"
                  " AND sql LIKE '%AFTER INSERT%'"),
            0);
  // The mark is lowered to notes, the highest FileID still in the table.
  EXPECT_EQ(count("SELECT Indexed FROM vkl_file_search_state"), notes);

  // A new entry, a renamed one, a deleted one, and one given back the FileID
  // of the entry deleted before the migration (above the highest FileID left).
  const qint64 added = insert(file(QStringLiteral("p/fresh one.jpg"), "f"));
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file SET Filename = 'fresh too.jpg' WHERE FileID = ?"), a));
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), notes));
  // The new row reuses the FileID of the deleted other and takes its PathID from b. It sits just
  // above the old mark, so it must still be indexed.
  ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file (FileID, Filename, PathID, Description)"
                                        " SELECT ?, 'fresh back.txt', PathID, 'back again' FROM vkl_file WHERE FileID = ?"),
                         other, b));
  // "fresh" finds a (renamed), the row reinserted as other, and added, in FileID order. The old
  // names "a.jpg", "notes" and "other" must no longer match.
  const QList<TextCase> cases = {
      {Field::Filename, "fresh", {a, other, added}},
      {Field::Filename, "a.jpg", {}},
      {Field::Filename, "notes", {}},
      {Field::Filename, "other", {}},
      {Field::Description, "back again", {other}},
      {Field::Description, "john", {a, b}},
  };
  ASSERT_TRUE(db.exec(QStringLiteral("BEGIN IMMEDIATE")));
  expectFound(cases, "behind");
  ASSERT_TRUE(db.exec(QStringLiteral("COMMIT")));
  expectFound(cases, "caught up");
  EXPECT_FALSE(TCatalogSearchIndex::behind(db));
  // The old name "other.txt" must leave no entry, even though its FileID is in use again.
  EXPECT_TRUE(indexed(db, QStringLiteral("Filename : \"other\"")).isEmpty());
  EXPECT_TRUE(indexed(db, QStringLiteral("Filename : \"notes\"")).isEmpty());
  EXPECT_EQ(indexed(db, QStringLiteral("Filename : \"fresh\"")), (QList<qint64>{a, other, added}));
  EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file_search(vkl_file_search) VALUES ('integrity-check')")));
}

TEST_F(Search, FiltersNarrowWithBoundValues) {
  // The time late in the day checks that "before" covers all of 10 May.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET FileDate = ? WHERE FileID = ?"),
                                  QStringLiteral("2024-05-10T23:59:00"), b));
  // 3145728000 is 3000 × 1048576, above the 32-bit limit of 2147483647.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET FileSize = ? WHERE FileID = ?"),
                                  qint64(3145728000), d));
  struct Case {
    const char* what;
    std::function<void(TSearchQuery&)> set;
    QList<qint64> expected;
  };
  // With a minimum of 2 KB, a (2100 bytes) and d (3145728000) pass. After and before both set to
  // 11 May leave out b, dated 10 May. An extension holding quotes is bound as a value and matches
  // nothing. storageItem 1 keeps all the linked files, and 2 keeps none.
  const QList<Case> cases = {
      {"at least 2 KB",
       [](TSearchQuery& q) {
         q.filter.useMinSize = true;
         q.filter.minSize = 2;
       },
       {a, d}},
      {"3000 MB needs 64 bits",
       [](TSearchQuery& q) {
         q.filter.useMinSize = true;
         q.filter.minSize = 3000;
         q.filter.minUnit = TDBFilter::SizeUnit::MB;
       },
       {d}},
      {"before a date includes that day",
       [](TSearchQuery& q) {
         q.filter.useBefore = true;
         q.filter.before = QDate(2024, 5, 10);
       },
       {b}},
      {"after the next day excludes it",
       [](TSearchQuery& q) {
         q.filter.useAfter = true;
         q.filter.after = QDate(2024, 5, 11);
         q.filter.useBefore = true;
         q.filter.before = QDate(2024, 5, 11);
       },
       {}},
      {"*.jpg",
       [](TSearchQuery& q) {
         q.filter.useExtension = true;
         q.filter.extension = QStringLiteral("*.jpg");
       },
       {a, b, c}},
      {"*.* is no filter",
       [](TSearchQuery& q) {
         q.filter.useExtension = true;
         q.filter.extension = QStringLiteral("*.*");
       },
       {a, b, c, d, notes, other}},
      {"an extension is a value, not SQL",
       [](TSearchQuery& q) {
         q.filter.useExtension = true;
         q.filter.extension = QStringLiteral("jpg' OR '1'='1");
       },
       {}},
      {"text files by type", [](TSearchQuery& q) { q.typeFilter.code = 2; }, {notes, other}},
      {"linked files", [](TSearchQuery& q) { q.filter.storageItem = 1; }, {a, b, c, d, notes, other}},
      {"stored files", [](TSearchQuery& q) { q.filter.storageItem = 2; }, {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    TSearchQuery query;
    // These queries name no keyword or text, so the AllFiles mode lists every file the filter lets
    // through.
    query.dbMode = TSearchQuery::DBMode::AllFiles;
    testCase.set(query);
    EXPECT_EQ(ids(query), testCase.expected);
  }
  // The filter narrows a search as well.
  TSearchQuery query = keywordQuery(Method::AnyKeywords, {sun, sea});
  query.filter.useMinSize = true;
  query.filter.minSize = 2;
  // The keyword search finds a, b and c, and only a is above 2 KB.
  EXPECT_EQ(ids(query), QList<qint64>{a});
}

TEST_F(Search, CancelledSearchesReturnNothing) {
  // The flag is already set, so each search stops before it returns any row.
  std::atomic_bool cancel{true};
  for (const TSearchQuery& query :
       {keywordQuery(Method::AnyKeywords, {sun}), textQuery(Field::Content, QStringLiteral("abc"))}) {
    QList<TSearchRow> rows;
    TSearchControl control;
    control.cancel = &cancel;
    const TStatus status = TCatalogSearch(data()).run(query, rows, control);
    EXPECT_EQ(status.code(), TStatus::Code::Cancelled);
    EXPECT_TRUE(rows.isEmpty());
  }
}

TEST_F(Search, ContentSearchReadsStoredFilesAndNeverWritesTheCatalog) {
  // notes is marked as stored and given a blob, and its file on disk is removed. A content match
  // on notes can then only come from the blob.
  ASSERT_TRUE(
      data().db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"), notes));
  ASSERT_TRUE(
      data().db().execute(QStringLiteral("INSERT OR REPLACE INTO vkl_file_blob(FileID, Blob) VALUES (?, ?)"),
                          notes, QByteArray("stored abc bytes")));
  QFile::remove(home.file(QStringLiteral("p/notes.txt")));
  const qint64 before = data().db().queryValue(QStringLiteral("PRAGMA data_version")).toLongLong();
  EXPECT_EQ(ids(textQuery(Field::Content, QStringLiteral("abc"))), (QList<qint64>{notes, other}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM vkl_file WHERE ExtraBoolean2 <> 1"), 0);
  EXPECT_EQ(data().db().queryValue(QStringLiteral("PRAGMA data_version")).toLongLong(), before);
}

TEST(DBFilter, PartsAndChecks) {
  struct Case {
    const char* what;
    std::function<void(TDBFilter&)> set;
    QString text;
    QString error;
  };
  const QList<Case> cases = {
      {"nothing chosen", [](TDBFilter&) {}, {}, {}},
      {"a minimum of 2 KB",
       [](TDBFilter& f) {
         f.useMinSize = true;
         f.minSize = 2;
       },
       QStringLiteral("(FileSize>=2048)"),
       {}},
      {"*.jpg",
       [](TDBFilter& f) {
         f.useExtension = true;
         f.extension = QStringLiteral("*.jpg");
       },
       QStringLiteral("(OriginalExtension='.JPG')"),
       {}},
      {"*.* gives no part",
       [](TDBFilter& f) {
         f.useExtension = true;
         f.extension = QStringLiteral("*.*");
       },
       {},
       {}},
      {"all four parts in order",
       [](TDBFilter& f) {
         f.useBefore = true;
         f.before = QDate(2024, 1, 2);
         f.useMaxSize = true;
         f.maxSize = 1;
         f.maxUnit = TDBFilter::SizeUnit::MB;
         f.storageItem = 2;
         f.useExtension = true;
         f.extension = QStringLiteral("png");
       },
       QStringLiteral("(FileDate<=\"2024-01-02\") AND (FileSize<=1048576) AND (StorageMethod=1) AND "
                      "(OriginalExtension='.PNG')"),
       {}},
      {"dates the wrong way round",
       [](TDBFilter& f) {
         f.useAfter = f.useBefore = true;
         f.after = QDate(2024, 2, 1);
         f.before = QDate(2024, 1, 1);
       },
       QStringLiteral("(FileDate>=\"2024-02-01\") AND (FileDate<=\"2024-01-01\")"),
       QStringLiteral("The minimum date that you have specified exceeds your maximum date.")},
      {"sizes the wrong way round, across units",
       [](TDBFilter& f) {
         f.useMinSize = f.useMaxSize = true;
         f.minSize = 1;
         f.minUnit = TDBFilter::SizeUnit::MB;
         f.maxSize = 1000;
         f.maxUnit = TDBFilter::SizeUnit::KB;
       },
       QStringLiteral("(FileSize>=1048576) AND (FileSize<=1024000)"),
       QStringLiteral("The minimum size that you have specified exceeds your maximum size.")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // Each case starts from the defaults for 1 June 2024, so only the fields the case sets can
    // appear in the text.
    TDBFilter filter = TDBFilter::defaults(QDate(2024, 6, 1));
    testCase.set(filter);
    // Sizes become bytes: 2 KB is 2048, 1 MB is 1048576, 1000 KB is 1024000. An extension, with or
    // without "*.", becomes an upper-case '.EXT'. The parts come in the order date, size, storage,
    // extension.
    EXPECT_EQ(filter.currentSearchFilter(), testCase.text);
    // validate compares the values after conversion, so 1 MB against 1000 KB (1048576 > 1024000)
    // is an error even though 1 < 1000. The text is still built when validation fails.
    EXPECT_EQ(filter.validate().message(), testCase.error);
  }
}

TEST(DBFilter, TypeListAndComposition) {
  // The predicate rejects type 3, so the list has no entry for it. The two entries for all types
  // come first.
  const auto entries = TFileTypeFilter::createFilter([](int type) { return type != 3; });
  QStringList shown;
  for (const auto& entry : entries) shown << QString(entry.icon) + entry.caption + u'|' + entry.filterText();
  EXPECT_EQ(shown, (QStringList{"0All Supported Types|VKLFileType <> -1", "XAll files|*.*",
                                "1Image files|VKLFileType = 1", "4Sound files|VKLFileType = 4",
                                "5Common Windows files|VKLFileType = 5", "2Text files|VKLFileType = 2",
                                "8Custom files|VKLFileType = 8", "9Other files|VKLFileType = 9"}));
  TDBFilter filter;
  filter.useAfter = true;
  filter.after = QDate(2024, 3, 4);
  // The "All files" entry adds no type clause. A type entry puts its clause before the filter's
  // parts.
  EXPECT_EQ(composeFilterText(entries[1], filter), u"(FileDate>=\"2024-03-04\")");
  EXPECT_EQ(composeFilterText(entries[2], filter), u"(VKLFileType = 1) AND (FileDate>=\"2024-03-04\")");
}

TEST(SearchPanelState, FollowsMethodModeAndSettings) {
  struct Case {
    TSearchPanelInput in;
    bool trees, text, hideAssigned, buttons, buttonsEnabled, showNot, method;
  };
  const QList<Case> cases = {
      {{0, 1}, true, false, false, true, true, true, true},
      {{2, 1}, false, true, false, true, true, false, true},
      {{2, 0}, true, false, false, true, false, false, false},
      {{1, 2}, false, false, true, false, false, false, false},
      {{1, 1, true}, true, false, false, true, true, false, true},
      {{0, 2, false, false, true}, true, false, false, true, true, true, true},  // DBSearchOnly forces mode 1
  };
  // Each row gives an input and the visibility and enabled state expected for the search panel's
  // controls.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.in.method << " mode " << c.in.dbMode);
    const TSearchPanelState s = searchPanelState(c.in);
    EXPECT_EQ(s.treesVisible, c.trees);
    EXPECT_EQ(s.textControlsVisible, c.text);
    EXPECT_EQ(s.hideAssignedVisible, c.hideAssigned);
    EXPECT_EQ(s.searchButtonsVisible, c.buttons);
    EXPECT_EQ(s.searchButtonsEnabled, c.buttonsEnabled);
    EXPECT_EQ(s.showNotVisible, c.showNot);
    EXPECT_EQ(s.methodEnabled, c.method);
  }
}

}  // namespace
