/*
 * Tests the keyword layer through the fixture's catalogKeywords(): creating, finding, renaming,
 * merging and deleting keywords and groups, and linking keywords to files. It also covers building
 * the grouped tree, folder default keywords, and the KeywordAssigned flag kept on each file.
 * EdgeCases is a chain of steps on one catalog, each seeing what the previous left behind, and the
 * full keyword list is compared after every step. Questions the code asks are scripted through the
 * fixture's prompter, so each expected dialog must be queued before the call that raises it.
 */
#include "RecordsFixture.h"


class Keywords : public RecordsFixture {
protected:
  // Inserts without asking (last argument false) and returns the new ID, or a negative value when
  // refused, as the checks below rely on.
  qint64 kw(const char* name, const char* group = "") {
    return catalogKeywords().insertnewKeyword_ID(QString::fromUtf8(name), QString::fromUtf8(group), false);
  }
  // Renders each row as name, or name@group when it has a group, for comparison with the expected
  // lists.
  QStringList names(const QList<TCatalogKeywords::TKeywordRow>& rows) {
    QStringList list;
    for (const auto& row : rows) list << row.KeywordName + (row.KeywordGroup.isEmpty() ? QString() : u'@' + row.KeywordGroup);
    return list;
  }
};

TEST_F(Keywords, EdgeCases) {
  const qint64 fileA = insert(file(QStringLiteral("k/a.jpg"), "a"));
  const qint64 fileB = insert(file(QStringLiteral("k/b.jpg"), "b"));
  // run performs one step and returns whether it succeeded; result is what it must return.
  struct Case {
    const char* what;
    std::function<bool()> run;
    bool result;
    QStringList keywords;  // all keywords afterwards, "name@group"
  };
  // The steps share state and must run in this order, since later ones look up keywords made
  // earlier (Sea, élan, Beach).
  const QList<Case> cases = {
      {"a new keyword in group <none> has no group", [&] { return kw("Sea", "<none>") > 0; }, true, {"Sea"}},
      {"the same keyword twice, in any case, is refused", [&] { return kw("SEA") > 0; }, false, {"Sea"}},
      {"non-ASCII names fold too", [&] { return kw("élan") > 0 && kw("ÉLAN") < 0; }, true, {"Sea", "élan"}},
      {"assigning twice leaves one link",
       [&] {
         // The lower-case lookup still finds Sea, so lookups ignore letter case.
         const qint64 sea = catalogKeywords().keywordToKeywordID(QStringLiteral("sea"));
         return catalogKeywords().assignKeywordIDToFileID(fileA, sea) && catalogKeywords().assignKeywordIDToFileID(fileA, sea) &&
                count("SELECT count(*) FROM vkl_link") == 1;
       },
       true, {"Sea", "élan"}},
      {"a rename in other letter case changes the name in place",
       [&] {
         const qint64 id = catalogKeywords().keywordToKeywordID(QStringLiteral("élan"));
         return catalogKeywords().renameKeyword(id, QStringLiteral("Élan"), true) &&
                catalogKeywords().keywordToKeywordID(QStringLiteral("ÉLAN")) == id;
       },
       true, {"Sea", "Élan"}},
      {"a rename onto another keyword merges, links kept once",
       [&] {
         const qint64 beach = kw("Beach", "Places");
         const qint64 sea = catalogKeywords().keywordToKeywordID(QStringLiteral("Sea"));
         TFileRecord b;
         b.FileID = fileB;
         // Before the merge fileA links Sea and Beach and fileB links Sea; folding Sea into Beach
         // leaves one link per file, two in all.
         const bool ok = catalogKeywords().assignKeywordIDToFileID(fileA, beach) && catalogKeywords().addKeywordIDToFile(b, sea);
         // The merge question must be queued before renameKeyword raises it.
         prompter.expect(QStringLiteral("Do you want to merge the two keywords?"), TPrompter::Reply::Yes);
         return ok && catalogKeywords().renameKeyword(sea, QStringLiteral("beach"), true) &&
                count("SELECT count(*) FROM vkl_link") == 2 && catalogKeywords().fileKeywords(fileA).size() == 1;
       },
       true, {"Beach@Places", "Élan"}},
      {"deleting a group keeps its keywords under Other",
       [&] {
         // The lower-case lookup finds the group Places.
         if (!catalogKeywords().deleteKeywordGroup(catalogKeywords().groupToGroupID(QStringLiteral("places")))) return false;
         const TKeywordTree tree = catalogKeywords().keywordTree(catalogKeywords().keywords(), true);
         // With Places gone, both keywords fall under the single Other node.
         return tree.size() == 1 && tree[0].id == TKeywordNode::kOtherGroupID && tree[0].children.size() == 2;
       },
       true, {"Beach", "Élan"}},
      {"Other cannot be deleted as a group", [&] { return catalogKeywords().deleteKeywordGroup(TKeywordNode::kOtherGroupID); },
       false, {"Beach", "Élan"}},
      {"KeywordAssigned stays after deleting a file's only keyword",
       [&] {
         // Deleting Beach removes fileB's only link, yet its KeywordAssigned flag stays set.
         return catalogKeywords().deleteKeywordID(catalogKeywords().keywordToKeywordID(QStringLiteral("Beach"))) &&
                catalogKeywords().fileKeywords(fileB).isEmpty() && data().fileEntry(fileB)->KeywordAssigned;
       },
       true, {"Élan"}},
      {"removing a file's keywords recomputes KeywordAssigned",
       [&] {
         const qint64 elan = catalogKeywords().keywordToKeywordID(QStringLiteral("Élan"));
         // Unlike deletion, removeMultipleKeywords recomputes the flag, so fileB becomes
         // unassigned.
         return catalogKeywords().assignKeywordIDToFileID(fileB, elan) && catalogKeywords().removeMultipleKeywords({elan}, {fileA, fileB}) &&
                !data().fileEntry(fileB)->KeywordAssigned;
       },
       true, {"Élan"}},
  };
  // EXPECT rather than ASSERT, so a failing step still lets the rest run, each tagged with its
  // description.
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.result) << c.what;
    EXPECT_EQ(names(catalogKeywords().keywords()), c.keywords) << c.what;
  }
}

TEST_F(Keywords, TheTreeGroupsByIdWithOneOtherNode) {
  const qint64 red = kw("Red", "Colours");
  const qint64 blue = kw("Blue", "Colours");
  const qint64 loose = kw("Loose");
  const qint64 orphan = kw("Orphan");
  const qint64 gone = kw("Gone", "Temporary");
  // Points Orphan at a group ID that has no row, so a dangling group must also land under Other.
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_keyw SET KeywordGroupID = 999 WHERE KeywordID = ?"), orphan));
  // Deleting Temporary leaves Gone with no group.
  ASSERT_TRUE(catalogKeywords().deleteKeywordGroup(catalogKeywords().groupToGroupID(QStringLiteral("Temporary"))));
  const TKeywordTree tree = catalogKeywords().keywordTree(catalogKeywords().keywords(), true);
  // Groups in the order of their first keyword (keywords come by name).
  ASSERT_EQ(tree.size(), 2);
  EXPECT_EQ(tree[0].name, QStringLiteral("Colours"));
  EXPECT_EQ(tree[0].id, catalogKeywords().groupToGroupID(QStringLiteral("Colours")));
  // Within a group, children come by name, so Blue precedes Red.
  EXPECT_EQ(tree[0].children[0].id, blue);
  EXPECT_EQ(tree[0].children[1].id, red);
  EXPECT_EQ(tree[1].name, QStringLiteral("Other"));
  QList<qint64> others;
  for (const TKeywordNode& node : tree[1].children) others << node.id;
  // Gone, Loose and Orphan reach Other by three different routes, and all come sorted by name.
  EXPECT_EQ(others, (QList<qint64>{gone, loose, orphan}));
  // With grouping off the tree is flat, one node per keyword: five.
  EXPECT_EQ(catalogKeywords().keywordTree(catalogKeywords().keywords(), false).size(), 5);
  // An empty keyword list gives an empty tree, with no Other node.
  EXPECT_TRUE(catalogKeywords().keywordTree({}, true).isEmpty());
}

TEST_F(Keywords, AssigningToManyFilesIsOneTransaction) {
  // Large enough that a commit per file would show clearly in the commit count.
  constexpr int kFiles = 100000;
  const qint64 pathID = data().insertpath(home.path());
  // A recursive CTE inserts f1.jpg to f100000.jpg under one path in a single statement.
  ASSERT_TRUE(data().db().execute(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "INSERT INTO vkl_file (Filename, PathID) SELECT 'f' || i || '.jpg', ? FROM n"),
      kFiles, pathID));
  QList<qint64> ids;
  TSqlStatement stmt = data().db().prepare(QStringLiteral("SELECT FileID FROM vkl_file"));
  while (stmt.next()) ids << stmt.int64(0);
  const qint64 keyword = kw("Everything");
  int links = 0;
  // Counts linkViewsStale signals to check that views are told to refresh.
  QObject::connect(&data(), &TdmCatalogData::linkViewsStale, [&links] { ++links; });
  // Comparing commitCount before and after shows the bulk assignment commits exactly once.
  const quint64 before = data().db().commitCount();
  ASSERT_TRUE(catalogKeywords().assignKeywordToFiles(ids, keyword));
  EXPECT_EQ(data().db().commitCount() - before, 1u);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_link"), kFiles);
  EXPECT_EQ(count("SELECT count(*) FROM vkl_file WHERE KeywordAssigned = 1"), kFiles);
  EXPECT_GE(links, 1);
}

TEST_F(Keywords, DefaultKeywordsAndCopies) {
  const qint64 pathID = data().insertpath(home.file(QStringLiteral("d/")));
  const qint64 a = kw("A");
  const qint64 b = kw("B");
  ASSERT_TRUE(catalogKeywords().addDefaultKeywordsToPathID(pathID, a));
  // Adding the same default again must succeed without a second row.
  ASSERT_TRUE(catalogKeywords().addDefaultKeywordsToPathID(pathID, a));
  ASSERT_TRUE(catalogKeywords().addDefaultKeywordsToPathID(pathID, b));
  // Removal takes lists of paths and keywords; removing B leaves only A.
  ASSERT_TRUE(catalogKeywords().removeDefaultsKeywordsFromPathID({pathID}, {b}));
  EXPECT_EQ(names(catalogKeywords().defaultKeywords(pathID)), QStringList{QStringLiteral("A")});
  // The first file sits in d/, whose default is A; the second sits in e/, which has no defaults.
  const qint64 first = insert(file(QStringLiteral("d/1.jpg"), "1"));
  const qint64 second = insert(file(QStringLiteral("e/2.jpg"), "2"));
  EXPECT_FALSE(data().fileEntry(second)->KeywordAssigned);
  ASSERT_TRUE(catalogKeywords().copyKeywords(first, second));
  EXPECT_EQ(names(catalogKeywords().fileKeywords(second)), QStringList{QStringLiteral("A")});
  EXPECT_TRUE(data().fileEntry(second)->KeywordAssigned);
  // A deleted keyword is no folder's default any more.
  ASSERT_TRUE(catalogKeywords().deleteKeywordID(a));
  // Deleting A must also drop its default-keyword rows.
  EXPECT_EQ(count("SELECT count(*) FROM vkl_dfkw"), 0);
  // An empty keyword list must still be accepted.
  ASSERT_TRUE(catalogKeywords().removeDefaultsKeywordsFromPathID({pathID}, {}));
}

TEST_F(Keywords, AGroupThatDoesNotExistIsCreatedOnlyWhenConfirmed) {
  // Cancel on the missing-group question aborts the insert, and no group is made.
  prompter.expect(QStringLiteral("The keyword group, People, does not exist"), TPrompter::Reply::Cancel);
  EXPECT_FALSE(catalogKeywords().insertnewKeyword(QStringLiteral("Anna"), QStringLiteral("People"), true));
  EXPECT_EQ(catalogKeywords().groupToGroupID(QStringLiteral("People")), -1);
  EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Keyword insertion cancelled")));
  // A refused keyword leaves no group behind.
  (void)kw("Anna");
  // anna folds to Anna and is refused, and the group People it named must not be left behind.
  EXPECT_LT(kw("anna", "People"), 0);
  EXPECT_EQ(catalogKeywords().groupToGroupID(QStringLiteral("People")), -1);
  EXPECT_GT(catalogKeywords().insertGroup(QStringLiteral("People"), true), 0);
  // Group names fold too: PEOPLE collides with People, which the message then reports.
  EXPECT_LT(catalogKeywords().insertGroup(QStringLiteral("PEOPLE"), true), 0);
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("is already in the database")));
  const qint64 people = catalogKeywords().groupToGroupID(QStringLiteral("people"));
  EXPECT_EQ(catalogKeywords().insertGroup(QStringLiteral("Places"), true) > 0, true);
  // Renaming onto another group's name is refused whatever the letter case.
  EXPECT_FALSE(catalogKeywords().renameKeywordGroup(people, QStringLiteral("places")));
  EXPECT_TRUE(catalogKeywords().renameKeywordGroup(people, QStringLiteral("Persons")));
  // Group names come back sorted, Persons before Places.
  EXPECT_EQ(catalogKeywords().groupNames(), (QStringList{QStringLiteral("Persons"), QStringLiteral("Places")}));
}
