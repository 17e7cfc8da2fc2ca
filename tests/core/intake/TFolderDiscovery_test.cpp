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
      {"missing", false, {}},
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
}

TEST(TFolderDiscovery, CancelLeavesNoFolders) {
  TTestDir dir;
  TestFiles::write(dir.file("a/x.jpg"), "x");
  TestFiles::write(dir.file("b/y.jpg"), "x");
  TRecordingProgress progress(2);
  const auto result = TFolderDiscovery::discover(dir.path(), true, TFileMask(), progress);
  EXPECT_EQ(result.status.code(), TStatus::Code::Cancelled);
  EXPECT_TRUE(result.folders.isEmpty());
  EXPECT_FALSE(progress.state().visible) << "the progress is hidden at the end";
}
