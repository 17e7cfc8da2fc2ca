/*
 * Checks the process's temporary folder: one stable path ending in a slash, a real folder closed
 * to group and others, and one that cleanup removes so that the next path call gives a new one.
 */
#include "common/TTempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(TTempFolder, PrivateFolderRemovedByCleanup) {
  const QString path = TTempFolder::path();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.endsWith(u'/'));
  EXPECT_EQ(TTempFolder::path(), path) << "one folder per process";
  const QFileInfo info(path);
  EXPECT_TRUE(info.isDir());
  // Only the owner may use the folder, so every group and other permission bit must be clear.
  EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  TTempFolder::cleanup();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_NE(TTempFolder::path(), path);
  TTempFolder::cleanup();
}
