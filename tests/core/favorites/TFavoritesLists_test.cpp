/*
 * Tests TFavoritesLists, which keeps a drop-down of favorites list files over one favorites
 * working table, and loads, saves, switches, merges and deletes those lists. The fixture gives the
 * lists a folder of their own. It replaces the save dialog and the file remover with recorders and
 * answers every question through a scripted prompter. A list file holds one entry per line, either
 * a path or a BLOB# line for stored content, and is saved as UTF-8 with CR LF. Changes made
 * through the working list count only once recordChange is called, and choose then decides from
 * the options whether to ask about saving.
 */
#include "favorites/TFavoritesFile.h"
#include "favorites/TFavoritesLists.h"

#include "formats/TFormatRegistry.h"
#include "search/TWorkingList.h"
#include "search/TdmTempDB.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A favorites folder of its own, the favorites working table and the lists
// over it; the save dialog answers with saveAnswer and records what it proposed.
class FavoritesTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so dir, formats and temp exist before list and lists
  // take them. Moving those fields below list or lists would hand over unbuilt objects.
  FavoritesTest() : list(temp, TdmTempDB::Table::Mode4, formats), lists(list, prompter, dir.path()) {
    // An empty saveAnswer acts as a cancelled dialog, as the new-list case shows, while proposals
    // keeps every name the lists offered.
    lists.setSaveDialog([this](const QString& proposed) {
      proposals.append(proposed);
      return saveAnswer;
    });
    // Removes the file for real and keeps the path, so a case can check both the disk and what was
    // asked for.
    lists.setRemover([this](const QString& path) {
      removed.append(path);
      return QFile::remove(path) ? TStatus::ok() : TStatus::ioError(QStringLiteral("cannot remove"));
    });
  }
  QString file(const QString& name) const { return dir.file(name); }
  // Writes a one-byte file and appends its entry at position -1, which the saved order shows to be
  // the end. It then records the change so the current list counts as changed.
  void addFile(const QString& path) {
    TestFiles::write(path, "x");
    // An ASSERT inside this void helper returns only from the helper, so the calling case goes on
    // after a failure.
    ASSERT_TRUE(list.addFavorite(*TFavoritesFile::entryOf(path, nullptr), -1, prompter).isOk());
    lists.recordChange();
  }
  // The working entries in the form the favorites file writes them, one line each.
  QStringList lines() {
    QStringList result;
    for (const TWorkingEntry& e : list.entries()) result.append(TFavoritesFile::lineOf(e));
    return result;
  }

  TTestDir dir;
  TFormatRegistry formats = TestFiles::formats({{VKLType::Image, "*.jpg;"}});
  TdmTempDB temp;
  TWorkingList list;
  TScriptedPrompter prompter;
  TFavoritesLists lists;
  QString saveAnswer;
  QStringList proposals;
  QStringList removed;
};

// What a file holds, what is listed from it and what is written back.
TEST_F(FavoritesTest, FileRoundTrips) {
  // A real file on disk, so its entry gets its true size of 3.
  const QString present = file("pics/a b .jpg");  // a name may end in blanks
  TestFiles::write(present, "abc");
  // A size of -9 marks every entry without a file on disk, a stored one included.
  const struct {
    const char* what;
    QByteArray content;
    QStringList listed;      // Path + Filename of each entry
    QList<qint64> sizes;
    QByteArray written;
  } cases[] = {
      {"CR LF, a stored entry and a path",
       "BLOB#12/x.jpg\r\n" + present.toUtf8() + "\r\n",
       {"(Different Database)x.jpg", present}, {-9, 3},
       "BLOB#12/x.jpg\r\n" + present.toUtf8() + "\r\n"},
      {"LF only, a missing file, lower-case prefix, no number",
       "/gone/c.jpg\nblob#abc/d.jpg\n",
       {"/gone/c.jpg", "(Different Database)d.jpg"}, {-9, -9},
       "/gone/c.jpg\r\nBLOB#-1/d.jpg\r\n"},
      {"empty lines are skipped, trailing blanks kept",
       "\r\n/gone/e.jpg  \r\n\r\n",
       {"/gone/e.jpg  "}, {-9},
       "/gone/e.jpg  \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestFiles::write(file("in.bkmk"), c.content);
    // Each load replaces the table, so only this case's entries are listed, in file order.
    ASSERT_TRUE(lists.load(file("in.bkmk"), false).isOk());
    QStringList listed;
    QList<qint64> sizes;
    for (const TWorkingEntry& e : list.entries()) {
      // A stored entry lists under the folder text (Different Database) followed by its file name.
      listed.append(e.Path + e.Filename);
      sizes.append(e.FileSize);
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(sizes, c.sizes);
    // Saving normalizes the list: CR LF after each line, an upper-case BLOB# prefix, -1 where the
    // number was unreadable, and trailing blanks kept.
    ASSERT_TRUE(lists.save(file("out.bkmk")));
    EXPECT_EQ(TestFiles::read(file("out.bkmk")), c.written);
  }
}

// A playlist is refused on open with exactly one message, and stays out of the drop-down.
TEST_F(FavoritesTest, PlaylistsAreNeitherReadNorOverwritten) {
  TestFiles::write(file("music.m3u"), "/a/b.mp3\n");
  EXPECT_FALSE(lists.open(file("music.m3u")));
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_FALSE(lists.items().contains(file("music.m3u")));
  addFile(file("a.jpg"));
  // Saving onto the playlist fails and leaves its bytes as they were.
  EXPECT_FALSE(lists.save(file("music.m3u")));
  EXPECT_EQ(TestFiles::read(file("music.m3u")), "/a/b.mp3\n");
  // The dialog answers with the same name in other letter case, and saveAs refuses that too.
  saveAnswer = file("MUSIC.M3U");
  EXPECT_FALSE(lists.saveAs());
  EXPECT_EQ(TestFiles::read(file("music.m3u")), "/a/b.mp3\n");
}

// The file itself is replaced only through a complete temporary file
// (common/TSafeFile); here the list's side of a failed write.
TEST_F(FavoritesTest, FailedWriteKeepsTheChangeAndWarnsOnce) {
  addFile(file("b.jpg"));
  // The folder missing does not exist, so the write fails.
  EXPECT_FALSE(lists.save(file("missing/list.bkmk")));
  // The failed save keeps the list marked as changed.
  EXPECT_FALSE(lists.changedList().isEmpty());
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("An error was encountered saving the file")));
}

// The save question when another list replaces a changed one.
TEST_F(FavoritesTest, SaveQuestionTable) {
  TestFiles::write(file("other.bkmk"), "/x/o.jpg\r\n");
  const struct {
    const char* what;
    // Confirm and alwaysDefault are passed to setOptions in that order.
    bool confirm, alwaysDefault;
    bool defaultList;  // else the named list "mine.bkmk"
    const char* answer;  // "" when no question may come
    bool saved;
  } cases[] = {
      {"named list, asked, Yes", true, true, false, "yes", true},
      {"named list, asked, No", true, true, false, "no", false},
      {"confirmation off", false, true, false, "", true},
      {"default list saved without asking", true, true, true, "", true},
      {"default list asked when it is not always saved", true, false, true, "no", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with neither list file on disk, so saved reflects only this case's switch.
    QFile::remove(file("Default.bkmk"));
    QFile::remove(file("mine.bkmk"));
    const QString name = c.defaultList ? lists.defaultFile() : file("mine.bkmk");
    lists.setOptions({c.confirm, c.alwaysDefault});
    // The default list enters the drop-down under its display text, a named one under its path.
    lists.bringToTop(c.defaultList ? TFavoritesLists::defaultListText() : name);
    // Both files were just removed, so the load may report failure. The check only rejects a
    // failed load of a file that exists.
    ASSERT_TRUE(lists.load(name, false).isOk() || !QFileInfo::exists(name));
    addFile(file("a.jpg"));
    // A question is scripted only where one must come, and pending() at the end proves it was
    // asked.
    if (*c.answer)
      prompter.expect(QStringLiteral("has changed.  Do you want to save it?"),
                      QString::fromLatin1(c.answer) == u"yes" ? TPrompter::Reply::Yes : TPrompter::Reply::No);
    // Whatever the answer, the switch succeeds: other.bkmk is loaded, the change is forgotten and
    // other.bkmk goes to the top of the drop-down.
    EXPECT_TRUE(lists.choose(file("other.bkmk")));
    EXPECT_EQ(QFileInfo::exists(name), c.saved);
    EXPECT_EQ(lines(), QStringList{"/x/o.jpg"});
    EXPECT_TRUE(lists.changedList().isEmpty());
    EXPECT_EQ(lists.items().first(), file("other.bkmk"));
    EXPECT_EQ(prompter.pending(), 0);
  }
}

TEST_F(FavoritesTest, NewListIsSavedAsTheFirstFreeName) {
  // BookmarkFile.bkmk is taken, so the first free name proposed is BookmarkFile 2.bkmk.
  TestFiles::write(file("BookmarkFile.bkmk"), "/x/y.jpg\r\n");
  TestFiles::write(file("other.bkmk"), "/x/o.jpg\r\n");
  ASSERT_TRUE(lists.newList());
  EXPECT_EQ(lists.currentName(), TFavoritesLists::newListText());
  addFile(file("a.jpg"));
  EXPECT_EQ(lists.changedList(), TFavoritesLists::newListText());
  // Cancelled save dialog: the list stays, and so does the change.
  prompter.expect(QStringLiteral("has changed"), TPrompter::Reply::Yes);
  // SaveAnswer is still empty, so the dialog counts as cancelled and choose fails.
  EXPECT_FALSE(lists.choose(file("other.bkmk")));
  EXPECT_EQ(proposals, QStringList{file("BookmarkFile 2.bkmk")});
  EXPECT_EQ(lists.currentName(), TFavoritesLists::newListText());
  // A name without extension gets ".bkmk" and comes first.
  saveAnswer = file("trip");
  prompter.expect(QStringLiteral("has changed"), TPrompter::Reply::Yes);
  EXPECT_TRUE(lists.choose(file("other.bkmk")));
  EXPECT_EQ(TestFiles::read(file("trip.bkmk")), (file("a.jpg") + "\r\n").toUtf8());
  // The new list joins the drop-down below other.bkmk, which is now current and on top.
  EXPECT_EQ(lists.items(), (QStringList{file("other.bkmk"), file("trip.bkmk")}));
}

TEST_F(FavoritesTest, SavingAnEmptyListOffersToDeleteItsFile) {
  TestFiles::write(file("mine.bkmk"), "/x/y.jpg\r\n");
  lists.bringToTop(file("mine.bkmk"));
  ASSERT_TRUE(lists.load(file("mine.bkmk"), false).isOk());
  // The table is emptied, so the next save has nothing to write.
  ASSERT_TRUE(lists.clearAll());
  prompter.expect(QStringLiteral("There are no Favorites to be saved!  Do you want to delete the Favorites file"),
                  TPrompter::Reply::No);
  // Answering No keeps the old file, yet the save counts as done and the change is cleared.
  EXPECT_TRUE(lists.save(lists.currentName()));
  EXPECT_EQ(TestFiles::read(file("mine.bkmk")), "/x/y.jpg\r\n");
  EXPECT_TRUE(lists.changedList().isEmpty());
  prompter.expect(QStringLiteral("Do you want to delete the Favorites file"), TPrompter::Reply::Yes);
  // Yes removes the file through the remover.
  EXPECT_TRUE(lists.save(lists.currentName()));
  EXPECT_FALSE(QFileInfo::exists(file("mine.bkmk")));
  // No file: nothing is written, the user is told.
  EXPECT_TRUE(lists.save(file("never.bkmk")));
  EXPECT_FALSE(QFileInfo::exists(file("never.bkmk")));
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("There are no Favorites to be saved!"));
}

TEST_F(FavoritesTest, DeletingAChangedListForgetsItsChanges) {
  TestFiles::write(file("mine.bkmk"), "/x/y.jpg\r\n");
  TestFiles::write(lists.defaultFile(), "/x/d.jpg\r\n");
  // Two lists are in the drop-down, with mine.bkmk on top and loaded.
  lists.bringToTop(TFavoritesLists::defaultListText());
  lists.bringToTop(file("mine.bkmk"));
  ASSERT_TRUE(lists.load(file("mine.bkmk"), false).isOk());
  EXPECT_TRUE(lists.canDeleteCurrent());
  addFile(file("a.jpg"));
  ASSERT_TRUE(lists.deleteCurrent());  // no question: the file goes to the trash
  EXPECT_EQ(removed, QStringList{file("mine.bkmk")});
  EXPECT_FALSE(QFileInfo::exists(file("mine.bkmk")));
  EXPECT_TRUE(lists.changedList().isEmpty());
  // The next list in the drop-down, the default one, is loaded in place of the deleted one.
  EXPECT_EQ(lines(), QStringList{"/x/d.jpg"});
  EXPECT_EQ(lists.items(), QStringList{TFavoritesLists::defaultListText()});
  // With the default list current, nothing can be deleted.
  EXPECT_FALSE(lists.canDeleteCurrent());
  // The next switch does not write the deleted file again.
  TestFiles::write(file("other.bkmk"), "/x/o.jpg\r\n");
  EXPECT_TRUE(lists.choose(file("other.bkmk")));
  EXPECT_FALSE(QFileInfo::exists(file("mine.bkmk")));
}

TEST_F(FavoritesTest, StartAndCloseKeepTheDropDown) {
  // A missing default list loads empty without a message; a missing named one warns.
  lists.start();
  EXPECT_EQ(lists.items(), QStringList{lists.defaultFile()});
  EXPECT_EQ(lists.currentName(), lists.defaultFile());
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_FALSE(lists.load(file("gone.bkmk"), false).isOk());
  // The missing named list gives exactly one message.
  EXPECT_EQ(prompter.messages().size(), 1);

  TestFiles::write(file("a.bkmk"), "/x/a.jpg\r\n");
  // Bkmklist.dat holds the drop-down, one path per line with the most recent first.
  TestFiles::write(file("bkmklist.dat"), (file("gone.bkmk") + "\r\n" + lists.defaultFile() + "\r\n" + file("a.bkmk") + "\r\n").toUtf8());
  lists.start();  // the first is gone: the default list is chosen
  EXPECT_EQ(lists.currentName(), lists.defaultFile());
  // A named list shows by its file name, the default list by its fixed text.
  EXPECT_EQ(lists.displayText(file("a.bkmk")), QStringLiteral("a.bkmk"));
  EXPECT_EQ(lists.displayText(lists.defaultFile()), TFavoritesLists::defaultListText());
  EXPECT_TRUE(lists.choose(file("a.bkmk")));
  addFile(file("b.jpg"));
  // With confirmation off, close saves the changed list without asking.
  lists.setOptions({false, true});
  ASSERT_TRUE(lists.close());
  EXPECT_EQ(TestFiles::read(file("a.bkmk")), ("/x/a.jpg\r\n" + file("b.jpg") + "\r\n").toUtf8());
  // Close writes the drop-down back with the current list first, and the missing gone.bkmk is
  // kept.
  EXPECT_EQ(TestFiles::read(file("bkmklist.dat")),
            (file("a.bkmk") + "\r\n" + file("gone.bkmk") + "\r\n" + lists.defaultFile() + "\r\n").toUtf8());
}

TEST_F(FavoritesTest, MergeAddsAndRecordsAChange) {
  TestFiles::write(file("a.bkmk"), "/x/a.jpg\r\n");
  TestFiles::write(file("b.bkmk"), "/x/b.jpg\r\n");
  // Open loads a.bkmk and puts it in the drop-down.
  ASSERT_TRUE(lists.open(file("a.bkmk")));
  // Merge appends b.bkmk's entries to the current list, marks that list changed and leaves b.bkmk
  // out of the drop-down.
  ASSERT_TRUE(lists.merge(file("b.bkmk")));
  EXPECT_EQ(lines(), (QStringList{"/x/a.jpg", "/x/b.jpg"}));
  EXPECT_EQ(lists.changedList(), file("a.bkmk"));
  EXPECT_EQ(lists.items(), QStringList{file("a.bkmk")});
}

}  // namespace
