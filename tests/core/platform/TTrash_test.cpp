#include "platform/TTrash.h"

#include "TestFiles.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(TTrash, MovesToTrashAndReportsMissingFiles) {
  // The test's HOME is a folder inside the build tree, so this is its own trash.
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  TestFiles::write(home + "/tt/victim.txt", "keep me");
  ASSERT_TRUE(TTrash::moveToTrash(home + "/tt/victim.txt"));
  EXPECT_FALSE(QFileInfo::exists(home + "/tt/victim.txt"));
  EXPECT_EQ(TTrash::moveToTrash(home + "/tt/victim.txt").code(), TStatus::Code::NotFound);
}
