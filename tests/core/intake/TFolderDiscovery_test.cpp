/*
 * Tests TFolderDiscovery::discover, which walks a start folder and, if asked, its sub-folders, and
 * returns those that hold at least one file of the mask. It reports through a progress object that
 * can also cancel it. Folders whose names start with a dot are not entered, and a missing start
 * folder gives NotFound. A cancel gives Cancelled with no folders. An optional hash receives the
 * full listings of the kept folders.
 */
#include "intake/TFolderDiscovery.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(TFolderDiscovery, KeepsOnlyFoldersWithMatchingFiles) {
  TTestDir dir;
  TestFiles::write(dir.file("2023/a.jpg"), "x");
  TestFiles::write(dir.file("2023/raw/a.cr2"), "x");
  TestFiles::write(dir.file("2023/summer/b.JPG"), "x");
  TestFiles::write(dir.file("2023/summer/.thumbnails/b.jpg"), "x");
  TestFiles::write(dir.file("docs/readme.txt"), "x");
  // dir.path() ends in a slash. Dropping it leaves a prefix that, cut from each result, keeps the
  // leading "/" of the expected relative folders.
  const QString root = dir.path().chopped(1);

  struct Case {
    const char* start;
    bool subFolders;
    QStringList folders;
  };
  const QList<Case> cases = {
      {"", true, {"/2023", "/2023/summer"}},
      {"2023/", true, {"/2023", "/2023/summer"}},
      {"2023", false, {"/2023"}},
      {"2023/raw", false, {}},
      {"docs", true, {}},
  };
  for (const Case& c : cases) {
    TRecordingProgress progress;
    const auto result = TFolderDiscovery::discover(dir.path() + QString::fromUtf8(c.start), c.subFolders,
                                                   TFileMask(QStringLiteral("*.jpg;*.png;")), progress);
    EXPECT_TRUE(result.status) << c.start << ": " << result.status.message().toStdString();
    QStringList relative;
    for (const QString& folder : result.folders) relative.append(folder.mid(root.size()));
    EXPECT_EQ(relative, c.folders) << c.start;
    if (c.subFolders && !progress.states.isEmpty()) {
      EXPECT_EQ(progress.states.first().title, QStringLiteral("Retrieving Folders..."));
      EXPECT_TRUE(progress.states.first().message.startsWith(QStringLiteral("Checking the folder, ")));
    }
  }
  // A start folder that is not there is an error, never "nothing found".
  for (const bool subFolders : {true, false}) {
    TRecordingProgress progress;
    EXPECT_EQ(TFolderDiscovery::discover(dir.file("missing"), subFolders, TFileMask(QStringLiteral("*.jpg;")), progress)
                  .status.code(),
              TStatus::Code::NotFound)
        << subFolders;
  }
}

TEST(TFolderDiscovery, CancelLeavesNoFolders) {
  TTestDir dir;
  TestFiles::write(dir.file("a/x.jpg"), "x");
  TestFiles::write(dir.file("b/y.jpg"), "x");
  // The argument makes this progress ask for a cancel during the walk. The walk must then drop
  // what it found and hide the progress.
  TRecordingProgress progress(2);
  const auto result = TFolderDiscovery::discover(dir.path(), true, TFileMask(), progress);
  EXPECT_EQ(result.status.code(), TStatus::Code::Cancelled);
  EXPECT_TRUE(result.folders.isEmpty());
  EXPECT_FALSE(progress.state().visible) << "the progress is hidden at the end";
}

TEST(TFolderDiscovery, KeepsTheListingsOfKeptFoldersForTheScan) {
  TTestDir dir;
  TestFiles::write(dir.file("2023/a.jpg"), "abc");
  TestFiles::write(dir.file("2023/notes.txt"), "x");
  TestFiles::write(dir.file("docs/readme.txt"), "x");
  TRecordingProgress progress;
  QHash<QString, TFolderListing::Result> listings;
  // A stale entry is planted first, so the key check below shows that discover replaces the whole
  // hash rather than adding to it.
  listings.insert(QStringLiteral("/stale/"), {});
  const auto result = TFolderDiscovery::discover(dir.path(), true, TFileMask(QStringLiteral("*.jpg;")), progress,
                                                 &listings);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(listings.keys(), QStringList{dir.file("2023/")}) << "keyed as source folders are, kept folders only";
  const TFolderListing::Result& listing = listings.value(dir.file("2023/"));
  ASSERT_EQ(listing.entries.size(), 2) << "every file of the folder, not only those of the mask";
  for (const TDirEntry& entry : listing.entries) {
    EXPECT_EQ(entry.size, entry.name == u"a.jpg" ? 3 : 1);
    EXPECT_GT(entry.mtimeMs, 0);
  }

  TRecordingProgress cancelling(1);
  (void)TFolderDiscovery::discover(dir.path(), true, TFileMask(), cancelling, &listings);
  EXPECT_TRUE(listings.isEmpty()) << "a cancelled walk leaves nothing to reuse";
}
