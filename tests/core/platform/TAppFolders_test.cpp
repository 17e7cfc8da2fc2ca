/*
 * Checks where the program keeps its folders: userData follows an absolute XDG_DATA_HOME and
 * ignores a relative one, and each folder is absolute and ends in a slash.
 */
#include "platform/TAppFolders.h"

#include "common/TTempFolder.h"

#include <gtest/gtest.h>

TEST(TAppFolders, FollowsXdgAndEndsWithSlash) {
  const QByteArray old = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(TAppFolders::userData(), "/srv/data/tallyframe/");
  qputenv("XDG_DATA_HOME", "relative/ignored");
  EXPECT_TRUE(TAppFolders::userData().endsWith("/.local/share/tallyframe/"));
  // Restores the caller's value so later tests see the original environment.
  qputenv("XDG_DATA_HOME", old);
  for (const QString& folder : {TAppFolders::cache(), TAppFolders::state(), TAppFolders::pictures(),
                                TAppFolders::home(), TAppFolders::programData()}) {
    EXPECT_TRUE(folder.startsWith(u'/') && folder.endsWith(u'/')) << folder.toStdString();
    // User data never falls back to the temporary folder.
    EXPECT_FALSE(folder.startsWith(TTempFolder::path())) << folder.toStdString();
  }
}
