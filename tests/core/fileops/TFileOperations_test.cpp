/*
 * Tests TFileOperations, which moves, copies, renames and deletes files and folders. It keeps the
 * catalog's entries, keywords, stored contents, favorites and followers in step with the disk.
 * RecordsFixture supplies the catalog as data(), the home folder, a scripted prompter, file(),
 * which writes a file holding "picture " plus its name, and insert(), which catalogs it. The int
 * action given to moveCopyFiles decides what happens to a file's entry. Faults are injected at
 * disk steps through setFaultHook and at the catalog commit through setCommitFault, to show that
 * disk and catalog never disagree.
 */
#include "RecordsFixture.h"

#include "fileops/TFileOperations.h"
#include "search/TWorkingList.h"
#include "storage/TFileStorage.h"

#include <QDir>
#include <QMap>
#include <QFileInfo>

namespace {

using Step = TDiskTransfer::Step;

// Answers every clash the same way.
class FixedDialog final : public TOverwriteDialog {
public:
  explicit FixedDialog(TOverwriteAnswer::Kind kind) : mKind(kind) {}
  // Counts the questions, so a case can check that exactly one was asked.
  int asked = 0;
  TOverwriteAnswer ask(const TOverwriteQuestion&) override {
    ++asked;
    return {mKind, {}};
  }

private:
  TOverwriteAnswer::Kind mKind;
};

// A working-list entry that names only a folder and a file, as a favorite does.
TWorkingEntry favorite(const QString& folder, const QString& name) {
  TWorkingEntry entry;
  entry.Path = folder;
  entry.Filename = name;
  return entry;
}

class FileOperationsTest : public RecordsFixture {
protected:
  // Writes and catalogs the file, gives it one keyword (created if new) and returns its FileID.
  qint64 withKeyword(const QString& name, const QString& keyword = QStringLiteral("Lake")) {
    const qint64 id = insert(file(name));
    TCatalogKeywords keywords = catalogKeywords();
    EXPECT_TRUE(keywords.assignKeywordIDToFileID(id, keywords.keywordToKeywordID_CanCreate(keyword, {})));
    return id;
  }
  // The keyword names of one catalog file, used to show that keywords stay with the entry.
  QStringList keywordsOf(qint64 fileID) {
    QStringList names;
    for (const auto& row : catalogKeywords().fileKeywords(fileID)) names.append(row.KeywordName);
    return names;
  }
  // The full names of the catalog's entries, sorted.
  QStringList catalogued() {
    QStringList names;
    for (const auto& entry : entries()) names.append(entry.fullName());
    names.sort();
    return names;
  }
  QString at(const QString& name) { return home.file(name); }

  // The temporary database that holds favorites working tables.
  TdmTempDB temp;
};

TEST_F(FileOperationsTest, MovesAndCopiesCarryTheEntryAsAsked) {
  struct Case {
    const char* what;
    bool move;
    int action;
    QStringList expected;  // entries afterwards, relative to the home
  };
  // A copy with kMoveRef leaves the source file on disk, but its entry moves to the copy.
  const QList<Case> cases{
      {"move, entry follows", true, TFileOperations::kMoveRef, {"to/a.jpg"}},
      {"move, entry dropped", true, TFileOperations::kDropOrLeave, {}},
      {"copy, entry left", false, TFileOperations::kDropOrLeave, {"from/a.jpg"}},
      {"copy, entry copied", false, TFileOperations::kCopyRef, {"from/a.jpg", "to/a.jpg"}},
      {"copy, entry follows the copy", false, TFileOperations::kMoveRef, {"to/a.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty catalog and fresh folders, so the cases cannot affect each
    // other.
    ASSERT_TRUE(data().emptyTheTable(QStringLiteral("vkl_file")));
    QDir(at(QStringLiteral("to"))).removeRecursively();
    QDir(at(QStringLiteral("from"))).removeRecursively();
    QDir().mkpath(at(QStringLiteral("to")));
    const qint64 id = withKeyword(QStringLiteral("from/a.jpg"));
    TFileOperations operations(data());
    const TFileOperations::TBatchResult result =
        operations.moveCopyFiles({at(QStringLiteral("from/a.jpg"))}, at(QStringLiteral("to")), c.move, c.action);
    EXPECT_EQ(result.done, 1) << result.errors.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo::exists(at(QStringLiteral("from/a.jpg"))), !c.move);
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("to/a.jpg"))));
    QStringList expected;
    for (const QString& name : c.expected) expected.append(at(name));
    EXPECT_EQ(catalogued(), expected);
    // Every entry left, a copied one included, keeps the keyword.
    for (const auto& entry : entries()) EXPECT_EQ(keywordsOf(entry.FileID), QStringList{QStringLiteral("Lake")});
    if (c.action == TFileOperations::kMoveRef) {
      // The entry keeps its FileID when it follows the file.
      EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("to/a.jpg"))), id);
    }
  }
}

// A file kept inside the catalog is written out to the destination; its
// entry follows, goes or is copied as asked, and the stored bytes go only
// when the entry now names the written file.
TEST_F(FileOperationsTest, AStoredFileIsWrittenOutAndItsEntryFollowsTheAction) {
  struct Case {
    const char* what;
    bool move;
    int action;
    QStringList expected;  // entries afterwards
    int storedAfter;       // stored contents left
  };
  const QList<Case> cases{
      {"move, entry follows", true, TFileOperations::kMoveRef, {"to/s.jpg"}, 0},
      {"move, entry dropped", true, TFileOperations::kDropOrLeave, {}, 0},
      {"copy, entry left", false, TFileOperations::kDropOrLeave, {"s.jpg"}, 1},
      {"copy, entry copied", false, TFileOperations::kCopyRef, {"s.jpg", "to/s.jpg"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(data().emptyTheTable(QStringLiteral("vkl_file")));
    ASSERT_TRUE(data().emptyTheTable(QStringLiteral("vkl_file_blob")));
    QDir(at(QStringLiteral("to"))).removeRecursively();
    QDir().mkpath(at(QStringLiteral("to")));
    const qint64 id = withKeyword(QStringLiteral("s.jpg"));
    // Store keeps the bytes in vkl_file_blob, and removing the file then leaves only the stored
    // copy.
    ASSERT_TRUE(TFileStorage(data()).store(id).isOk());
    QFile::remove(at(QStringLiteral("s.jpg")));
    TFileOperations operations(data());
    const auto result = operations.moveCopyFiles({at(QStringLiteral("s.jpg"))}, at(QStringLiteral("to")), c.move, c.action);
    EXPECT_EQ(result.done, 1) << result.errors.join(u'\n').toStdString();
    // The written file holds the stored bytes.
    EXPECT_EQ(TestFiles::read(at(QStringLiteral("to/s.jpg"))), "picture s.jpg");
    QStringList expected;
    for (const QString& name : c.expected) expected.append(at(name));
    EXPECT_EQ(catalogued(), expected);
    // A move drops the stored bytes, and a copy keeps them for the entry still at s.jpg, even when
    // the entry is also copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vkl_file_blob"), c.storedAfter);
    for (const auto& entry : entries()) EXPECT_EQ(keywordsOf(entry.FileID), QStringList{QStringLiteral("Lake")});
  }
}

TEST_F(FileOperationsTest, AnOverwrittenCatalogedFileLeavesOneEntry) {
  withKeyword(QStringLiteral("from/a.jpg"), QStringLiteral("New"));
  withKeyword(QStringLiteral("to/a.jpg"), QStringLiteral("Old"));
  FixedDialog yes(TOverwriteAnswer::Kind::Overwrite);
  TFileOperations operations(data());
  operations.setOverwriteDialog(&yes);
  // The trailing slash names the same folder.
  const auto result = operations.moveCopyFiles({at(QStringLiteral("from/a.jpg"))}, at(QStringLiteral("to/")), true,
                                               TFileOperations::kMoveRef);
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(yes.asked, 1);
  // The source's entry replaces the destination's, so one entry is left and it carries New.
  EXPECT_EQ(catalogued(), QStringList{at(QStringLiteral("to/a.jpg"))});
  EXPECT_EQ(keywordsOf(data().fullNameToFileID(at(QStringLiteral("to/a.jpg")))), QStringList{QStringLiteral("New")});
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("to/a.jpg"))), "picture from/a.jpg");
  // No aside file is left in the folder after the replace.
  EXPECT_EQ(QDir(at(QStringLiteral("to"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(FileOperationsTest, WithoutAnAnswerNothingIsOverwrittenAndTheSameFolderIsNoMove) {
  // These files are on disk but not in the catalog.
  file(QStringLiteral("from/a.jpg"));
  file(QStringLiteral("to/a.jpg"));
  TFileOperations operations(data());
  // With no overwrite dialog set, the prompter asks instead, and No skips the file.
  prompter.expect(QStringLiteral("replace the file"), TPrompter::Reply::No);
  auto result = operations.moveCopyFiles({at(QStringLiteral("from/a.jpg"))}, at(QStringLiteral("to")), true, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("to/a.jpg"))), "picture to/a.jpg");
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("from/a.jpg"))));

  // A linked spelling of the source folder is the same folder.
  ASSERT_TRUE(QFile::link(at(QStringLiteral("from")), at(QStringLiteral("alias"))));
  // Alias links to from, so moving into it is a move into the file's own folder. Cancel stops the
  // whole batch, so to/a.jpg is not moved either.
  prompter.expect(QStringLiteral("are the same"), TPrompter::Reply::Cancel);
  result = operations.moveCopyFiles({at(QStringLiteral("from/a.jpg")), at(QStringLiteral("to/a.jpg"))},
                                    at(QStringLiteral("alias")), true, 1);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.done, 0);
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("from/a.jpg"))));
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("to/a.jpg"))));
}

// The catalog commits only after the disk step, and a commit that fails puts
// the disk back: nothing points at a place where the file is not.
TEST_F(FileOperationsTest, AFailureAtEachStepLeavesDiskAndCatalogAsTheyWere) {
  struct Case {
    const char* what;
    // Nullopt means no disk fault besides Rename.
    std::optional<Step> disk;
    bool commit;
    bool folder;
  };
  const QList<Case> cases{
      {"file: copy not complete", Step::CopyWritten, false, false},
      {"file: source not removed", Step::Placed, false, false},
      {"file: commit fails", std::nullopt, true, false},
      {"folder: copy not complete", Step::CopyWritten, false, true},
      {"folder: commit fails", std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(data().emptyTheTable(QStringLiteral("vkl_file")));
    // Folder moves touch source folders in vkl_path, so that table is emptied and its cache
    // dropped too.
    ASSERT_TRUE(data().emptyTheTable(QStringLiteral("vkl_path")));
    data().forgetPathCache();
    QDir(at(QStringLiteral("album"))).removeRecursively();
    QDir(at(QStringLiteral("to"))).removeRecursively();
    QDir().mkpath(at(QStringLiteral("to")));
    withKeyword(QStringLiteral("album/a.jpg"));
    TFileOperations operations(data());
    operations.setFaultHook([&](Step step) {
      // Rename always fails, so each move copies and then removes, which reaches the steps named
      // in Step.
      return step == Step::Rename || (c.disk && step == *c.disk) ? TStatus::ioError(QStringLiteral("injected"))
                                                                   : TStatus::ok();
    });
    if (c.commit) operations.setCommitFault([] { return TStatus::ioError(QStringLiteral("injected")); });
    if (c.folder) {
      EXPECT_FALSE(operations.moveCopyFolder(at(QStringLiteral("album")), at(QStringLiteral("to")), true).isOk());
    } else {
      // After a failure the prompter asks whether to continue, and No ends the batch.
      prompter.expect(QStringLiteral("continue"), TPrompter::Reply::No);
      const auto result = operations.moveCopyFiles({at(QStringLiteral("album/a.jpg"))}, at(QStringLiteral("to")), true,
                                                   TFileOperations::kMoveRef);
      EXPECT_EQ(result.failed, 1);
    }
    EXPECT_EQ(TestFiles::read(at(QStringLiteral("album/a.jpg"))), "picture album/a.jpg");
    // To stays empty and the catalog still has the one entry, its keyword and one source folder.
    EXPECT_TRUE(QDir(at(QStringLiteral("to"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(catalogued(), QStringList{at(QStringLiteral("album/a.jpg"))});
    EXPECT_EQ(data().sourceFolders().size(), 1);
    EXPECT_EQ(keywordsOf(data().fullNameToFileID(at(QStringLiteral("album/a.jpg")))), QStringList{QStringLiteral("Lake")});
  }
}

TEST_F(FileOperationsTest, AMovedFolderTakesItsSourceFoldersAndNeverGoesIntoItself) {
  withKeyword(QStringLiteral("album/2003/a.jpg"));
  withKeyword(QStringLiteral("album/b.jpg"));
  QDir().mkpath(at(QStringLiteral("to")));
  TFileOperations operations(data());
  // A folder cannot go into its own subfolder, so the call is refused before anything moves.
  EXPECT_EQ(operations.moveCopyFolder(at(QStringLiteral("album")), at(QStringLiteral("album/2003")), true).code(),
            TStatus::Code::Invalid);
  // Moving into to gives to/album, and every entry below follows with its subfolder.
  ASSERT_TRUE(operations.moveCopyFolder(at(QStringLiteral("album")), at(QStringLiteral("to")), true).isOk());
  EXPECT_EQ(catalogued(), (QStringList{at(QStringLiteral("to/album/2003/a.jpg")), at(QStringLiteral("to/album/b.jpg"))}));
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("to/album/2003/a.jpg"))));

  ASSERT_TRUE(operations.renameFolder(at(QStringLiteral("to/album")), QStringLiteral("Holiday")).isOk());
  EXPECT_EQ(catalogued(),
            (QStringList{at(QStringLiteral("to/Holiday/2003/a.jpg")), at(QStringLiteral("to/Holiday/b.jpg"))}));
  // A new name must be a single path component.
  EXPECT_EQ(operations.renameFolder(at(QStringLiteral("to/Holiday")), QStringLiteral("../x")).code(),
            TStatus::Code::Invalid);
}

TEST_F(FileOperationsTest, NamesAreOnePathComponent) {
  // Refused: an empty name, . and .., a slash, an embedded NUL and a 300-character name, while
  // ..hidden is accepted.
  for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                              QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString(300, u'x')})
    EXPECT_EQ(TFileOperations::checkName(name).code(), TStatus::Code::Invalid) << name.toStdString();
  EXPECT_TRUE(TFileOperations::checkName(QStringLiteral("..hidden")).isOk());
  struct Case {
    const char* file;
    int start;
    int pad;
    const char* expected;
  };
  // BatchName keeps the folder and only the last extension, and pads the number with zeros to pad
  // digits without cutting a longer one. So 9 with pad 3 gives 009, 1234 with pad 2 stays 1234,
  // and d.tar.gz keeps only .gz.
  for (const Case& c : {Case{"/p/a.jpg", 9, 3, "/p/Holiday009.jpg"}, Case{"/p/b.png", 10, 3, "/p/Holiday010.png"},
                        Case{"/p/c", 0, 1, "/p/Holiday0"}, Case{"/p/d.tar.gz", 1234, 2, "/p/Holiday1234.gz"}})
    EXPECT_EQ(TFileOperations::batchName(QString::fromLatin1(c.file), QStringLiteral("Holiday"), c.start, c.pad),
              QString::fromLatin1(c.expected));
}

TEST_F(FileOperationsTest, BatchRenameSwapsNamesAndUndoesAFailure) {
  const qint64 one = withKeyword(QStringLiteral("1.jpg"), QStringLiteral("One"));
  const qint64 two = withKeyword(QStringLiteral("2.jpg"), QStringLiteral("Two"));
  TFileOperations operations(data());

  // A commit that fails leaves every name as it was.
  operations.setCommitFault([] { return TStatus::ioError(QStringLiteral("injected")); });
  // With an empty base name and start 1, 2.jpg becomes 1.jpg and 1.jpg becomes 2.jpg, a swap.
  auto result = operations.batchRename({at(QStringLiteral("2.jpg")), at(QStringLiteral("1.jpg"))}, {}, 1, 1);
  // The failed commit counts both files as failed and undoes both renames.
  EXPECT_EQ(result.failed, 2);
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("1.jpg"))), "picture 1.jpg");
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("2.jpg"))), "picture 2.jpg");
  EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("1.jpg"))), one);

  // An empty function clears the commit fault.
  operations.setCommitFault({});
  result = operations.batchRename({at(QStringLiteral("2.jpg")), at(QStringLiteral("1.jpg"))}, {}, 1, 1);
  EXPECT_EQ(result.done, 2) << result.errors.join(u'\n').toStdString();
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("1.jpg"))), "picture 2.jpg");
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("2.jpg"))), "picture 1.jpg");
  // After the swap each FileID names the other path.
  EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("1.jpg"))), two);
  EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("2.jpg"))), one);
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary name left

  // A clash with a file outside the batch is asked before anything moves;
  // "No to All" skips it.
  file(QStringLiteral("x.jpg"));
  file(QStringLiteral("Holiday1.jpg"));
  FixedDialog no(TOverwriteAnswer::Kind::SkipAll);
  operations.setOverwriteDialog(&no);
  // X.jpg would become Holiday1.jpg, which exists outside the batch, so it is skipped. 1.jpg,
  // which now holds entry two, becomes Holiday2.jpg.
  result = operations.batchRename({at(QStringLiteral("x.jpg")), at(QStringLiteral("1.jpg"))}, QStringLiteral("Holiday"), 1, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(result.done, 1);
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("Holiday1.jpg"))), "picture Holiday1.jpg");
  EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("Holiday2.jpg"))), two);

  // Letter case alone is a real rename here.
  ASSERT_TRUE(operations.renameFile(at(QStringLiteral("Holiday2.jpg")), QStringLiteral("HOLIDAY2.jpg")).isOk());
  EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("HOLIDAY2.jpg"))), two);
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("HOLIDAY2.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("Holiday2.jpg"))));
}

// Stored content goes to the trash as a file of its own, never back into its folder.
TEST_F(FileOperationsTest, DeleteGoesToTheTrashOrFailsStoredContentToo) {
  const qint64 linked = withKeyword(QStringLiteral("a.jpg"));
  const qint64 stored = insert(file(QStringLiteral("s.jpg")));
  ASSERT_TRUE(TFileStorage(data()).store(stored).isOk());
  QFile::remove(at(QStringLiteral("s.jpg")));
  file(QStringLiteral("album/b.jpg"));
  // A favorites list holding a.jpg, which must lose it when a.jpg is deleted.
  TWorkingList favorites(temp, TdmTempDB::Table::Mode4, formats);
  favorites.add(favorite(home.path(), QStringLiteral("a.jpg")));
  TFileOperations operations(data());
  operations.setFavorites(&favorites);

  {
    // A trash that cannot be made: the delete fails, the file stays.
    file(QStringLiteral("blocked"));
    // XDG_DATA_HOME points at a plain file, so no Trash folder can be made below it.
    const TScopedEnvironment blocked("XDG_DATA_HOME", at(QStringLiteral("blocked")));
    // After the first failure the prompter asks whether to continue, and No stops before s.jpg.
    prompter.expect(QStringLiteral("continue deleting"), TPrompter::Reply::No);
    const auto result = operations.deleteFiles({at(QStringLiteral("a.jpg")), at(QStringLiteral("s.jpg"))}, false);
    EXPECT_EQ(result.failed, 1);
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("a.jpg"))));
    EXPECT_EQ(data().fullNameToFileID(at(QStringLiteral("a.jpg"))), linked);
  }
  // The trash now lives at share/Trash, with its files and info folders.
  const TScopedEnvironment trash("XDG_DATA_HOME", at(QStringLiteral("share")));
  const auto result = operations.deleteFiles(
      {at(QStringLiteral("a.jpg")), at(QStringLiteral("s.jpg")), at(QStringLiteral("gone.jpg"))}, false);
  // Gone.jpg does not exist, yet it counts as done along with the other two.
  EXPECT_EQ(result.done, 3) << result.errors.join(u'\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("a.jpg"))));
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("share/Trash/files/a.jpg"))), "picture a.jpg");
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("share/Trash/info/a.jpg.trashinfo"))));
  // The stored s.jpg is written into the trash, not back into home.
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("s.jpg"))));
  EXPECT_EQ(TestFiles::read(at(QStringLiteral("share/Trash/files/s.jpg"))), "picture s.jpg");
  EXPECT_TRUE(catalogued().isEmpty());
  EXPECT_TRUE(favorites.entries().isEmpty());

  ASSERT_TRUE(operations.deleteFolder(at(QStringLiteral("album")), false).isOk());
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("share/Trash/files/album/b.jpg"))));
  // Root and a mount point are refused even for a delete for good.
  EXPECT_EQ(operations.deleteFolder(QStringLiteral("/"), true).code(), TStatus::Code::Invalid);
  EXPECT_EQ(operations.deleteFolder(QStringLiteral("/proc"), true).code(), TStatus::Code::Invalid);

  file(QStringLiteral("p.jpg"));
  // True deletes for good, so nothing reaches the trash.
  EXPECT_EQ(operations.deleteFiles({at(QStringLiteral("p.jpg"))}, true).done, 1);
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("p.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("share/Trash/files/p.jpg"))));
}

TEST_F(FileOperationsTest, FavoritesFollowAMove) {
  withKeyword(QStringLiteral("a.jpg"));
  TWorkingList favorites(temp, TdmTempDB::Table::Mode4, formats);
  favorites.add(favorite(home.path(), QStringLiteral("a.jpg")));
  TFileOperations operations(data());
  operations.setFavorites(&favorites);
  // The destination folder does not exist yet: Cancel stops with nothing made, and Ok creates the
  // folder and moves the file.
  prompter.expect(QStringLiteral("does not exist"), TPrompter::Reply::Cancel);
  EXPECT_TRUE(operations.moveCopyFiles({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("to")), true, 1).cancelled);
  EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("to"))));
  prompter.expect(QStringLiteral("does not exist"), TPrompter::Reply::Ok);
  ASSERT_EQ(operations.moveCopyFiles({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("to")), true, 1).done, 1);
  ASSERT_EQ(favorites.entries().size(), 1);
  // The favorite now names the moved file.
  EXPECT_EQ(favorites.entries()[0].Path + favorites.entries()[0].Filename, at(QStringLiteral("to/a.jpg")));
}

// Followers (custom thumbnails, here a map of names to tags kept the way
// the window keeps them) follow every file moved or renamed, names swapped
// in a batch included, and lose a file deleted for good; not a copy, nor a
// file sent to the trash, which may come back.
TEST_F(FileOperationsTest, FollowersFollowMovesRenamesAndDeletionsForGood) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "n1.jpg", "n2.jpg"}) file(QString::fromLatin1(name));
  TFileOperations operations(data());
  QMap<QString, QString> thumbs;
  const QDir base(home.path());
  for (const char* name : {"a.jpg", "b.jpg", "n1.jpg", "n2.jpg"})
    thumbs.insert(at(QString::fromLatin1(name)), QString::fromLatin1(name));
  // The follower receives the old and new names. An empty new name means the file is gone for
  // good, so only its tag is dropped. A file without a tag that lands on a name clears that name's
  // tag.
  operations.setFileFollower([&](const QString& from, const QString& to) {
    const QString tag = thumbs.take(from);
    if (to.isEmpty()) return;
    if (tag.isEmpty()) thumbs.remove(to);
    else thumbs.insert(to, tag);
  });
  // Shows the map as relative name=tag pairs in key order.
  const auto state = [&] {
    QStringList pairs;
    for (auto it = thumbs.cbegin(); it != thumbs.cend(); ++it) pairs << base.relativeFilePath(it.key()) + u'=' + *it;
    return pairs.join(u' ');
  };
  prompter.expect(QStringLiteral("does not exist"), TPrompter::Reply::Ok);
  ASSERT_EQ(operations.moveCopyFiles({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("to")), true, 1).done, 1);
  // A copy moves no tag, so b.jpg keeps its own.
  ASSERT_EQ(operations.moveCopyFiles({at(QStringLiteral("b.jpg"))}, at(QStringLiteral("to")), false, 0).done, 1);
  ASSERT_TRUE(operations.renameFile(at(QStringLiteral("to/a.jpg")), QStringLiteral("d.jpg")));
  EXPECT_EQ(state(), QStringLiteral("b.jpg=b.jpg n1.jpg=n1.jpg n2.jpg=n2.jpg to/d.jpg=a.jpg"));
  // Base n with start 1 swaps n2.jpg and n1.jpg, so their tags swap too.
  ASSERT_EQ(operations.batchRename({at(QStringLiteral("n2.jpg")), at(QStringLiteral("n1.jpg"))}, QStringLiteral("n"), 1, 1).done,
            2);
  EXPECT_EQ(state(), QStringLiteral("b.jpg=b.jpg n1.jpg=n2.jpg n2.jpg=n1.jpg to/d.jpg=a.jpg")) << "swapped along";
  const TScopedEnvironment trash("XDG_DATA_HOME", at(QStringLiteral("share")));
  ASSERT_EQ(operations.deleteFiles({at(QStringLiteral("n1.jpg"))}, false).done, 1);
  // N1.jpg went to the trash and keeps its tag, while n2.jpg was deleted for good and loses it.
  ASSERT_EQ(operations.deleteFiles({at(QStringLiteral("n2.jpg"))}, true).done, 1);
  EXPECT_EQ(state(), QStringLiteral("b.jpg=b.jpg n1.jpg=n2.jpg to/d.jpg=a.jpg"));
  // The files of a folder follow it when it is renamed or moved, also from
  // the folders below it.
  file(QStringLiteral("to/deeper/e.jpg"));
  thumbs.insert(at(QStringLiteral("to/deeper/e.jpg")), QStringLiteral("e.jpg"));
  // Renaming to as album carries the tags of files at every depth below it.
  ASSERT_TRUE(operations.renameFolder(at(QStringLiteral("to")), QStringLiteral("album")));
  EXPECT_EQ(state(), QStringLiteral("album/d.jpg=a.jpg album/deeper/e.jpg=e.jpg b.jpg=b.jpg n1.jpg=n2.jpg"));
  QDir().mkpath(at(QStringLiteral("shelf")));
  // Moving album into shelf carries them again.
  ASSERT_TRUE(operations.moveCopyFolder(at(QStringLiteral("album")), at(QStringLiteral("shelf")), true));
  EXPECT_EQ(state(), QStringLiteral("b.jpg=b.jpg n1.jpg=n2.jpg shelf/album/d.jpg=a.jpg shelf/album/deeper/e.jpg=e.jpg"));
  // A folder sent to the trash keeps its files' followers; one deleted for
  // good does not.
  file(QStringLiteral("bin/f.jpg"));
  thumbs.insert(at(QStringLiteral("bin/f.jpg")), QStringLiteral("f.jpg"));
  // Bin went to the trash, so f.jpg keeps its tag.
  ASSERT_TRUE(operations.deleteFolder(at(QStringLiteral("bin")), false));
  // Shelf is deleted for good, so both tags below it go.
  ASSERT_TRUE(operations.deleteFolder(at(QStringLiteral("shelf")), true));
  EXPECT_EQ(state(), QStringLiteral("b.jpg=b.jpg bin/f.jpg=f.jpg n1.jpg=n2.jpg"));
}

}  // namespace
