/*
 * Checks how TUnassignedFiles rebuilds the live KeywordAssigned flag and its ExtraBoolean1
 * snapshot, and checks the status, caption and end-of-list strings from TModeTexts. The fixture
 * fills vkl_file with files that carry given flag values, links the first few to one keyword, and
 * reads a column back as a string of 0/1 digits in FileID order. Each rebuild case uses a fresh
 * catalog. The text tests compare each function's result with an exact expected string.
 */
#include "search/TModeTexts.h"
#include "search/TUnassignedFiles.h"

#include "CatalogFixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture that seeds one keyword and a run of files, then reads each file's flag column back as a
// digit string.
class UnassignedFilesTest : public CatalogFixture {
protected:
  // n files; the first `linked` have a keyword link. Both flags start as given.
  void files(int n, int linked, int assigned, int snapshot) {
    TSqlDatabase& db = data().db();
    // Keyword 1 is inserted on every call, so each test below calls files() once per newly created
    // catalog.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordID, KeywordName) VALUES (1, 'k')")).isOk());
    for (int i = 1; i <= n; ++i) {
      // Every file gets the same starting KeywordAssigned and ExtraBoolean1 values, so afterwards
      // the links are the only difference between files; an ASSERT failure here leaves only this
      // helper, not the test.
      ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file (FileID, Filename, KeywordAssigned, ExtraBoolean1)"
                                            " VALUES (?, ?, ?, ?)"),
                             i, QStringLiteral("f%1.jpg").arg(i), assigned, snapshot)
                      .isOk());
      // Only files 1..linked get a link; for example, files(2, 1, ...) links file 1 and leaves
      // file 2 unlinked.
      if (i <= linked) {
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_link (FileID, KeywordID) VALUES (?, 1)"), i).isOk());
      }
    }
  }
  // Gives one character per file in FileID order, for example "10" when only the first of two
  // files is set, and "" for an empty catalog.
  QString flags(const char* column) {
    QString result;
    // The column name is pasted into the SQL text because a bound parameter cannot name a column.
    TSqlStatement stmt = data().db().prepare(QStringLiteral("SELECT %1 FROM vkl_file ORDER BY FileID").arg(QLatin1String(column)));
    while (stmt.next()) result += stmt.value(0).toLongLong() ? u'1' : u'0';
    return result;
  }
};

// Rebuilding recomputes the live flag from the links and takes the snapshot,
// whatever the flags said before; a catalog of one file is no special case.
TEST_F(UnassignedFilesTest, RebuildWithNoneOneAndTwoFiles) {
  const struct {
    int files, linked, assigned, snapshot;
    const char* after;
  } cases[] = {{0, 0, 0, 0, ""}, {1, 1, 0, 0, "1"}, {1, 0, 1, 1, "0"}, {2, 1, 0, 1, "10"}};
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    // Each case gets its own directory (cat1, cat2, ...), so the keyword insert in files() runs on
    // an empty catalog.
    ASSERT_TRUE(data().createDatabase(catalogDir(QStringLiteral("cat%1").arg(++number)), QStringLiteral("Holiday"), false));
    files(c.files, c.linked, c.assigned, c.snapshot);
    const qint64 commits = data().db().commitCount();
    TUnassignedFiles unassigned(data());
    ASSERT_TRUE(unassigned.rebuild().isOk());
    // A rebuild commits exactly once, even for the catalog with no files.
    EXPECT_EQ(data().db().commitCount(), commits + 1);
    EXPECT_EQ(flags("KeywordAssigned"), QLatin1String(c.after));
    EXPECT_EQ(flags("ExtraBoolean1"), QLatin1String(c.after));
  }
}

// The snapshot follows the live flag only when asked, and never on a read-only catalog.
TEST_F(UnassignedFilesTest, SnapshotUpdateSkipsAReadOnlyCatalog) {
  create();
  // Both files start assigned but only file 1 is linked, which shows whether updateSnapshot
  // recomputes from links or copies the flag.
  files(2, 1, 1, 0);
  TUnassignedFiles unassigned(data());
  data().setDBReadOnly(true);
  EXPECT_EQ(unassigned.updateSnapshot().code(), TStatus::Code::ReadOnly);
  EXPECT_EQ(unassigned.rebuild().code(), TStatus::Code::ReadOnly);
  // Neither refused call changed the snapshot.
  EXPECT_EQ(flags("ExtraBoolean1"), QStringLiteral("00"));
  data().setDBReadOnly(false);
  ASSERT_TRUE(unassigned.updateSnapshot().isOk());
  // The result is "11", not "10": updateSnapshot copies the live flag as it stands and does not
  // recompute it from the links.
  EXPECT_EQ(flags("ExtraBoolean1"), QStringLiteral("11"));
}

// The cases show the short "Sel:" form for 5 of 12000 and 1001 of 5000 but "Selected:" for 1000 of
// 10000, a count of 3 out of 2 shown as 2 of 2, and, when the last field is true, the third field
// shown as a file number.
TEST(ModeTexts, StatusLine) {
  const struct {
    TModeTexts::TSelection selection;
    const char* text;
  } cases[] = {
      {{5, 12000, 1, false}, "Sel: 5 of 12000"},
      {{1000, 10000, 1, false}, "Selected: 1000 of 10000"},
      {{1001, 5000, 1, false}, "Sel: 1001 of 5000"},
      {{3, 2, 1, false}, "Selected: 2 of 2"},
      {{0, 0, 0, false}, "Selected: 0 of 0"},
      {{4, 20000, 7, true}, "File# 7 of 20000"},
  };
  for (const auto& c : cases) EXPECT_EQ(TModeTexts::statusLine(c.selection), QLatin1String(c.text));
}

TEST(ModeTexts, EndOfListNamesTheKindOfList) {
  // Modes 1 to 4 pick these words in order, so kinds[mode - 1] gives the expected noun.
  const char* kinds[] = {"search", "database", "folder", "Favorites List"};
  for (int mode = 1; mode <= 4; ++mode)
    EXPECT_EQ(TModeTexts::endOfListText(mode),
              QStringLiteral("There are no files remaining in this %1!  Switching to Normal mode.")
                  .arg(QLatin1String(kinds[mode - 1])));
}

TEST(ModeTexts, CaptionsTitlesAndDescriptions) {
  TModeTexts::TPlace place;
  place.catalogName = QStringLiteral("Holiday");
  place.catalogFolder = QStringLiteral("/c");
  place.folder = QStringLiteral("/p/x/");
  // The folder title uses shownFolder, while the caption and the descriptions use folder.
  place.shownFolder = QStringLiteral("~/x/");
  place.favoritesName = QStringLiteral("trip.bkmk");
  const struct {
    int mode;
    bool defaultFavorites;
    // For each mode: the window caption, the header title, and the description without and with a
    // selection.
    const char *caption, *title, *all, *selected;
  } cases[] = {
      {1, false, "Q8 - Search on Database: Holiday (/c)", "Search on DB: Holiday", "Selected files from Holiday",
       "Selected files from Holiday"},
      {2, false, "Q8 - Database: Holiday (/c)", "Files in DB: Holiday", "All files in Holiday", "Selected files from Holiday"},
      {3, false, "Q8 - Folder: /p/x/", "~/x/", "All files in /p/x/", "Selected files from /p/x/"},
      {4, false, "Q8 - Favorites List: trip.bkmk", "Favorites in trip.bkmk", "All files in trip.bkmk",
       "Selected files from trip.bkmk"},
      {4, true, "Q8 - Favorites List: Default", "Files in Default Favorites List", "Selected Favorites", "Selected Favorites"},
  };
  for (const auto& c : cases) {
    place.mode = c.mode;
    place.defaultFavorites = c.defaultFavorites;
    EXPECT_EQ(TModeTexts::caption(place), QLatin1String(c.caption));
    EXPECT_EQ(TModeTexts::headerTitle(place), QLatin1String(c.title));
    EXPECT_EQ(TModeTexts::selectionDescription(place, false), QLatin1String(c.all));
    EXPECT_EQ(TModeTexts::selectionDescription(place, true), QLatin1String(c.selected));
  }
}

}  // namespace
