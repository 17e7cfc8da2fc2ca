/*
 * Checks TFolderKinds::folder: kinds 0 to 9 and 11 give absolute paths ending in a slash, 10 and
 * negative kinds give an empty string, and the catalog and thumbnail folders sit under the user
 * data folder.
 */
#include "app/TFolderKinds.h"

#include "platform/TAppFolders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(TFolderKinds, EveryKindEndsWithSlashAndUserDataIsNeverTemporary) {
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
    const QString folder = TFolderKinds::folder(kind);
    EXPECT_TRUE(folder.startsWith(u'/') && folder.endsWith(u'/')) << kind << " " << folder.toStdString();
  }
  EXPECT_EQ(TFolderKinds::folder(TFolderKind::UserCatalogs), TAppFolders::userData() + "DB/");
  EXPECT_EQ(TFolderKinds::folder(TFolderKind::Thumbnails), TAppFolders::userData() + "Thumbs/");
  EXPECT_NE(TFolderKinds::folder(TFolderKind::UserData), TFolderKinds::folder(TFolderKind::Temporary));
  // The example pictures a new catalog is filled from are really there.
  EXPECT_TRUE(QFileInfo(TFolderKinds::folder(TFolderKind::Examples) + "blue-circle.png").isFile());
  EXPECT_TRUE(TFolderKinds::folder(10).isEmpty());
  EXPECT_TRUE(TFolderKinds::folder(-1).isEmpty());
}
