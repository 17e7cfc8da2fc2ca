/*
 * Tests the keyword commands and the keyword tree model against a small catalog. A selection is a
 * list of picks, each an id with a flag saying whether it names a group. A group pick stands for
 * the keywords under it, and the "Other" node stands for keywords without a group. Each command is
 * given a tree built fresh from the catalog, so tests rebuild it after every change. Covered here:
 * adding and removing by selection, uncatalogued files, regroup, delete, rename, merge, NFC names,
 * menu state and drop rules, model order and drag data, and writing keywords into the files
 * themselves.
 */
#include "RecordsFixture.h"

#include "app/TKeywordCommands.h"
#include "catalog/TKeywordTreeModel.h"
#include "transfer/TMetadataExchange.h"

#include <QImage>
#include <QMimeData>

using TPick = TKeywordTreeModel::TPick;

// Two groups (Places: Beach, sea; People: Ann), one keyword without a group
// (Zoo, under "Other") and three catalogued files.
class KeywordCommands : public RecordsFixture {
protected:
  void SetUp() override {
    // The base setup must run first so the catalog exists before keywords are inserted.
    RecordsFixture::SetUp();
    data().setUseGroups(true);
    beach = kw("Beach", "Places");
    sea = kw("sea", "Places");
    ann = kw("Ann", "People");
    zoo = kw("Zoo", "");
    // The groups are created along with their first keyword, so their ids are looked up only after
    // that.
    places = catalogKeywords().groupToGroupID(QStringLiteral("Places"));
    people = catalogKeywords().groupToGroupID(QStringLiteral("People"));
    // Records carry only their FileID, which is all the commands here need.
    for (const char* name : {"f/a.jpg", "f/b.jpg", "f/c.jpg"}) {
      TFileRecord record;
      record.FileID = insert(file(QString::fromLatin1(name)));
      files.append(record);
    }
  }
  // An empty group name leaves the keyword without a group, which is how Zoo ends up under
  // "Other".
  qint64 kw(const char* name, const char* group) {
    return catalogKeywords().insertnewKeyword_ID(QString::fromUtf8(name), QString::fromUtf8(group), false);
  }
  // Built from the current keyword rows, so call it again after any change; a kept tree would show
  // stale picks.
  TKeywordTree tree() { return catalogKeywords().keywordTree(catalogKeywords().keywords(), true); }
  // "file:keyword" for every link, in order.
  QStringList links() {
    // Each link is written as "index:name", where the index is the position in `files`, not the
    // FileID. Sorting makes the list independent of link order, e.g. "0:Beach", "1:Ann".
    QStringList list;
    for (int i = 0; i < files.size(); ++i)
      for (const auto& row : catalogKeywords().fileKeywords(files[i].FileID)) list << QStringLiteral("%1:%2").arg(i).arg(row.KeywordName);
    list.sort();
    return list;
  }
  // -1 until SetUp fills them, so an id used before SetUp cannot match a real row.
  qint64 beach = -1, sea = -1, ann = -1, zoo = -1, places = -1, people = -1;
  QList<TFileRecord> files;
};

// Each case adds a selection to the first `fileCount` files, checks the links and KeywordAssigned
// flags, then removes the same selection and expects both back at nothing. A group and one of its
// own keywords give each keyword once, and no picks or no files change nothing.
TEST_F(KeywordCommands, AddAndRemoveBySelectionTable) {
  struct Case {
    const char* what;
    TKeywordPicks picks;
    int fileCount;
    QStringList linksAfterAdd;
  };
  const QList<Case> cases = {
      {"empty selection adds nothing", {}, 3, {}},
      {"one keyword to one file", {{beach, false}}, 1, {"0:Beach"}},
      {"one keyword to several files", {{ann, false}}, 3, {"0:Ann", "1:Ann", "2:Ann"}},
      {"a group node gives all its keywords", {{places, true}}, 2, {"0:Beach", "0:sea", "1:Beach", "1:sea"}},
      {"the Other node gives the keywords without group", {{TKeywordNode::kOtherGroupID, true}}, 1, {"0:Zoo"}},
      {"a group and one of its keywords count once", {{places, true}, {sea, false}}, 1, {"0:Beach", "0:sea"}},
      {"no files: nothing happens", {{beach, false}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<TFileRecord> chosen = files.mid(0, c.fileCount);
    // A new command object per case, so no state carries over between cases.
    TKeywordCommands commands(data());
    // addKeywords reports true only when a link was made, which is what a non-empty expected list
    // stands for.
    EXPECT_EQ(commands.addKeywords(tree(), c.picks, chosen), !c.linksAfterAdd.isEmpty());
    EXPECT_EQ(links(), c.linksAfterAdd);
    EXPECT_EQ(count("SELECT count(*) FROM vkl_file WHERE KeywordAssigned"), c.linksAfterAdd.isEmpty() ? 0 : c.fileCount);
    // Removing the same selection from the same files undoes the addition.
    commands.removeKeywords(tree(), c.picks, chosen);
    EXPECT_TRUE(links().isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM vkl_file WHERE KeywordAssigned"), 0);
  }
  // The prompter keeps every message from all cases. The empty-selection case is the one that must
  // produce both of these.
  EXPECT_TRUE(prompter.messages().contains(QStringLiteral("You have not selected any keywords to add!")));
  EXPECT_TRUE(prompter.messages().contains(QStringLiteral("You have not selected any keywords to remove!")));
}

// A file outside the catalog is offered for adding first. Cancel assigns nothing even to the
// catalogued file beside it. Yes catalogues it, writes its new FileID back into `chosen`, and
// links the keyword.
TEST_F(KeywordCommands, AFileOutsideTheCatalogIsOfferedAndARefusalAssignsNothing) {
  TFileRecord loose;
  data().setFileRecordByFileName(loose, file(QStringLiteral("f/loose.jpg")), true);
  // A negative FileID is what marks the record as not catalogued.
  ASSERT_LT(loose.FileID, 0);
  QList<TFileRecord> chosen{files[0], loose};
  prompter.expect(QStringLiteral("is not referenced by your database"), TPrompter::Reply::Cancel);
  EXPECT_FALSE(TKeywordCommands(data()).addKeywords(tree(), {{beach, false}}, chosen));
  EXPECT_TRUE(links().isEmpty());
  prompter.expect(QStringLiteral("is not referenced by your database"), TPrompter::Reply::Yes);
  EXPECT_TRUE(TKeywordCommands(data()).addKeywords(tree(), {{beach, false}}, chosen));
  ASSERT_GE(chosen[1].FileID, 0) << prompter.messages().join(u'\n').toStdString();
  EXPECT_EQ(catalogKeywords().fileKeywords(chosen[1].FileID).size(), 1);
}

// A group pick alone gives nothing to regroup, but beside its own keywords it gives only those
// picked. Sea moves to People while Beach stays, and Zoo comes in from "Other".
TEST_F(KeywordCommands, RegroupDeleteAndRenameBySelection) {
  TKeywordCommands commands(data());
  // Regrouping: a selected group gives only its selected keywords.
  EXPECT_FALSE(commands.regroup(tree(), {{places, true}}, people));
  EXPECT_TRUE(prompter.messages().contains(QStringLiteral("You have not selected any keywords to regroup!")));
  EXPECT_TRUE(commands.regroup(tree(), {{places, true}, {sea, false}, {zoo, false}}, people));
  const auto grouped = [&] {
    QStringList list;
    for (const auto& row : catalogKeywords().keywords()) list << row.KeywordName + u'@' + row.KeywordGroup;
    return list;
  };
  EXPECT_EQ(grouped(), QStringList({"Ann@People", "Beach@Places", "sea@People", "Zoo@People"}));
  // Regrouping to the "Other" id clears the group, so the row shows an empty group after '@'.
  EXPECT_TRUE(commands.regroup(tree(), {{zoo, false}}, TKeywordNode::kOtherGroupID));
  EXPECT_EQ(grouped().last(), QStringLiteral("Zoo@"));

  // "Other" can be neither deleted nor renamed.
  EXPECT_FALSE(commands.deleteSelection(tree(), {{TKeywordNode::kOtherGroupID, true}}));
  EXPECT_FALSE(commands.rename({TKeywordNode::kOtherGroupID, true}, QStringLiteral("Misc")));
  // A refused rename leaves the "Other" node named as before, last in the tree.
  EXPECT_EQ(tree().last().name, QStringLiteral("Other"));
  EXPECT_FALSE(commands.deleteSelection(tree(), {}));
  EXPECT_TRUE(prompter.messages().contains(QStringLiteral("You have not selected any keywords to delete!")));

  // Deleting keywords asks for each; No skips, All answers the rest.
  prompter.expect(QStringLiteral("delete the keyword, Beach?"), TPrompter::Reply::No)
      .expect(QStringLiteral("delete the keyword, sea?"), TPrompter::Reply::All);
  EXPECT_TRUE(commands.deleteSelection(tree(), {{beach, false}, {sea, false}, {ann, false}}));
  EXPECT_EQ(catalogKeywords().keywords().size(), 2);  // Beach and Zoo
  // A group goes, its keywords stay under "Other".
  prompter.expect(QStringLiteral("delete the keyword group, Places?"), TPrompter::Reply::Yes);
  EXPECT_TRUE(commands.deleteSelection(tree(), {{places, true}}));
  EXPECT_EQ(catalogKeywords().groupNames(), QStringList({"People"}));

  EXPECT_TRUE(commands.rename({people, true}, QStringLiteral("Friends")));
  EXPECT_TRUE(commands.rename({zoo, false}, QStringLiteral("Zoo animals")));
  // The renamed keyword is found by a lookup that ignores case.
  EXPECT_GE(catalogKeywords().keywordToKeywordID(QStringLiteral("zoo ANIMALS")), 0);
}

// Merging sea into Beach moves sea's two links onto Beach and deletes sea; a group as the target
// is refused.
TEST_F(KeywordCommands, MergeMovesTheLinksAndRefusesGroups) {
  TKeywordCommands commands(data());
  QList<TFileRecord> chosen = files.mid(0, 2);
  ASSERT_TRUE(commands.addKeywords(tree(), {{sea, false}}, chosen));
  EXPECT_FALSE(commands.merge({sea, false}, {people, true}));
  EXPECT_TRUE(commands.merge({sea, false}, {beach, false}));
  EXPECT_EQ(links(), QStringList({"0:Beach", "1:Beach"}));
  EXPECT_LT(catalogKeywords().keywordToKeywordID(QStringLiteral("sea")), 0);
}

// The decomposed "Été" is stored composed, and the composed spelling then counts as the same
// keyword. The group prompt is answered Yes to create "Saisons". NFD of "Saisons" is the same
// text, so creating it again is refused; "Fêtes" given decomposed is likewise stored composed.
TEST_F(KeywordCommands, NamesAreComparedAndStoredAsNFC) {
  const QString composed = QStringLiteral("\u00C9t\u00E9");     // "Été"
  const QString decomposed = QStringLiteral("E\u0301te\u0301");  // the same, decomposed
  TKeywordCommands commands(data());
  prompter.expect(QStringLiteral("Saisons, does not exist"), TPrompter::Reply::Yes);
  ASSERT_TRUE(commands.createKeyword(decomposed, QStringLiteral("Saisons")));
  EXPECT_FALSE(commands.createKeyword(composed, {}));  // already there
  EXPECT_EQ(catalogKeywords().keywordToKeywordID(composed), catalogKeywords().keywordToKeywordID(decomposed));
  EXPECT_EQ(catalogKeywords().keywordName(catalogKeywords().keywordToKeywordID(composed)), composed);
  EXPECT_FALSE(commands.createGroup(QStringLiteral("Saisons").normalized(QString::NormalizationForm_D)));
  const QString decomposedGroup = QStringLiteral("Fe\u0301tes");
  ASSERT_TRUE(commands.createGroup(decomposedGroup));
  EXPECT_EQ(catalogKeywords().groupToGroupID(QStringLiteral("F\u00E9tes")), catalogKeywords().groupToGroupID(decomposedGroup));
  EXPECT_TRUE(catalogKeywords().groupNames().contains(QStringLiteral("F\u00E9tes")));
}

// Menu state depends on the tree kind, the picks and whether groups are on. A pick whose id is not
// in the tree counts as no selection, and the "Other" node counts as a group. A group beside a
// keyword keeps the keyword caption.
TEST_F(KeywordCommands, MenuStateAndDropsByTreeAndSelection) {
  using K = TKeywordTreeKind;
  // One snapshot serves every case, since these calls only read the tree.
  const TKeywordTree t = tree();
  struct Case {
    const char* what;
    K kind;
    TKeywordPicks picks;
    bool useGroups;
    bool add, addSelected, remove, edit, enabled, newGroup;
    const char* rename;
  };
  const QList<Case> cases = {
      {"all keywords, nothing selected", K::AllKeywords, {}, true, false, true, false, true, false, true, "Rename Keyword"},
      {"file keywords, one keyword", K::FileKeywords, {{beach, false}}, true, true, false, true, true, true, true, "Rename Keyword"},
      {"editor, one group", K::Editor, {{places, true}}, true, false, false, false, false, true, true, "Rename Group"},
      {"the Other node is a group too", K::Editor, {{TKeywordNode::kOtherGroupID, true}}, true, false, false, false, false, true, true, "Rename Group"},
      {"a group and a keyword", K::AllKeywords, {{places, true}, {ann, false}}, true, false, true, false, true, true, true, "Rename Keyword"},
      {"without groups", K::Picker, {{beach, false}}, false, false, false, false, true, true, false, "Rename Keyword"},
      {"a stale pick selects nothing", K::AllKeywords, {{9999, false}}, true, false, true, false, true, false, true, "Rename Keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TKeywordMenuState s = TKeywordCommands::menuState(c.kind, t, c.picks, c.useGroups);
    EXPECT_EQ(s.addMenuVisible, c.add);
    EXPECT_EQ(s.addSelectedVisible, c.addSelected);
    EXPECT_EQ(s.removeVisible, c.remove);
    EXPECT_EQ(s.editVisible, c.edit);
    EXPECT_EQ(s.selectionEnabled, c.enabled);
    EXPECT_EQ(s.newGroupEnabled, c.newGroup);
    EXPECT_EQ(s.renameCaption, QString::fromLatin1(c.rename));
  }

  struct Drop {
    K from, to;
    bool useGroups;
    TKeywordDrop action;
  };
  // Between the keyword list and the file keyword list a drop adds or removes; within one tree it
  // regroups, but only with groups on. The search trees regroup only among themselves.
  const QList<Drop> drops = {
      {K::AllKeywords, K::FileKeywords, false, TKeywordDrop::AddToFiles},
      {K::FileKeywords, K::AllKeywords, false, TKeywordDrop::RemoveFromFiles},
      {K::AllKeywords, K::AllKeywords, true, TKeywordDrop::Regroup},
      {K::AllKeywords, K::AllKeywords, false, TKeywordDrop::Refused},
      {K::Search, K::Search, true, TKeywordDrop::Regroup},
      {K::Search, K::NotSearch, true, TKeywordDrop::Refused},
      {K::AllKeywords, K::Search, true, TKeywordDrop::Refused},
  };
  for (const Drop& d : drops) EXPECT_EQ(TKeywordCommands::dropAction(d.from, d.to, d.useGroups), d.action);

  // A drop on a keyword lands in that keyword's group and a drop on a group in the group itself.
  // An unknown pick or no pick gives no group, and "Other" as focus gives an empty group name.
  const TPick onKeyword{ann, false}, onGroup{places, true}, nowhere{4242, false};
  EXPECT_EQ(TKeywordCommands::dropGroup(t, &onKeyword), people);
  EXPECT_EQ(TKeywordCommands::dropGroup(t, &onGroup), places);
  EXPECT_EQ(TKeywordCommands::dropGroup(t, &nowhere), std::nullopt);
  EXPECT_EQ(TKeywordCommands::dropGroup(t, nullptr), std::nullopt);
  EXPECT_EQ(TKeywordCommands::groupOfFocus(t, &onKeyword), QStringLiteral("People"));
  const TPick other{TKeywordNode::kOtherGroupID, true};
  EXPECT_EQ(TKeywordCommands::groupOfFocus(t, &other), QString());
}

// The model puts groups at the top with "Other" first and keywords under their groups. Name lookup
// ignores case, and drag data carries the picks in the order the indexes were given.
TEST_F(KeywordCommands, TheModelSortsWithoutCaseAndCarriesIdsInItsMimeType) {
  TKeywordTreeModel model;
  model.setTree(tree(), true);
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Other"));
  EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("People"));
  const QModelIndex placesIndex = model.index(2, 0);
  EXPECT_TRUE(placesIndex.data(TKeywordTreeModel::GroupRole).toBool());
  EXPECT_EQ(model.rowCount(placesIndex), 2);
  EXPECT_EQ(model.index(1, 0, placesIndex).data().toString(), QStringLiteral("sea"));
  EXPECT_EQ(model.parent(model.index(1, 0, placesIndex)), placesIndex);
  EXPECT_EQ(model.indexOfName(QStringLiteral("SEA")), model.index(1, 0, placesIndex));
  EXPECT_EQ(model.indexOf({places, true}), placesIndex);

  std::unique_ptr<QMimeData> mime(model.mimeData({placesIndex, model.index(0, 0, placesIndex)}));
  EXPECT_EQ(TKeywordTreeModel::decodePicks(mime->data(QString::fromLatin1(TKeywordTreeModel::kMimeType))),
            TKeywordPicks({{places, true}, {beach, false}}));
  // Data of the type from elsewhere that ends early gives what it holds and no more.
  EXPECT_TRUE(TKeywordTreeModel::decodePicks(QByteArray::fromHex("7fffffff00")).isEmpty());

  // The list text is a header, a blank line, groups behind "+--" and their keywords indented eight
  // spaces.
  EXPECT_EQ(TKeywordCommands::keywordListText(model.tree()),
            QStringLiteral("Keywords\n\n+--Other\n        +--Zoo\n+--People\n        +--Ann\n+--Places\n"
                           "        +--Beach\n        +--sea\n"));
}

// With "WriteMetadataToFiles" on, adding and removing keywords in the window
// writes them into a picture whose format carries them and into the sidecar
// of any other file; with it off the files are left alone.
TEST_F(KeywordCommands, KeywordChangesReachTheFilesWhenTheSettingSaysSo) {
  // A real JPEG is needed so the keywords can be written inside the picture; the text file instead
  // gets a sidecar next to it.
  const QByteArray jpeg =
      TestFiles::read(QStringLiteral("/usr/share/wallpapers/Autumn/contents/images/1280x800.jpg"));
  catalogueTextFiles();
  QList<TFileRecord> pictures(2);
  pictures[0].FileID = insert(file(QStringLiteral("p/leaves.jpg"), jpeg));
  pictures[1].FileID = insert(file(QStringLiteral("p/notes.txt")));
  const QString photo = home.file(QStringLiteral("p/leaves.jpg"));
  const QString sidecar = home.file(QStringLiteral("p/notes.txt.xmp"));
  // For the photo only keywords inside the file are read, so a sidecar could not make the check
  // pass. Any failed read just gives an empty list.
  const auto subjects = [&](const QString& name) {
    TMetadataExchange metadata;
    (void)(name == photo ? TMetadataExchange::readInside(name, metadata)
                         : TMetadataExchange::read(name, metadata));
    return metadata.keywords;
  };
  TKeywordCommands commands(data());
  // The setting is off here, so the photo keeps its exact bytes and no sidecar appears.
  ASSERT_TRUE(commands.addKeywords(tree(), {{ann, false}}, pictures));
  EXPECT_EQ(TestFiles::read(photo), jpeg);
  EXPECT_FALSE(QFile::exists(sidecar));

  // After the setting is turned on, adding Beach writes Ann as well: each file gets all of its
  // keywords, not only the change.
  setting(TMetadataExchange::kWriteSetting, true);
  ASSERT_TRUE(commands.addKeywords(tree(), {{beach, false}}, pictures));
  EXPECT_EQ(subjects(photo), (QStringList{"Ann", "Beach"}));
  EXPECT_EQ(subjects(home.file(QStringLiteral("p/notes.txt"))), (QStringList{"Ann", "Beach"}));
  ASSERT_TRUE(commands.removeKeywords(tree(), {{ann, false}}, pictures));
  EXPECT_EQ(subjects(photo), QStringList{"Beach"});
  // The bytes have changed, but the decoded image must be the same picture.
  EXPECT_EQ(QImage::fromData(TestFiles::read(photo)), QImage::fromData(jpeg));
}
