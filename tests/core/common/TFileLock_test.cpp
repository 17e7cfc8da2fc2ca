#include "common/TFileLock.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

// Two changers of one file take turns: the second waits, and gives up with a
// message naming the file when the first keeps it too long; files in other
// folders are not held up.
TEST(TFileLock, ASecondChangerWaitsThenGivesUpClearly) {
  TTestDir dir;
  const QString list = dir.file(QStringLiteral("lists/trip.bkmk"));
  TestFiles::write(dir.file(QStringLiteral("lists/other.bkmk")), "x");
  TestFiles::write(dir.file(QStringLiteral("elsewhere/x.zip")), "x");
  {
    TFileLock first;
    ASSERT_TRUE(first.lock(list));
    TFileLock second;
    const TStatus refused = second.lock(list, 50);
    EXPECT_EQ(refused.code(), TStatus::Code::Busy);
    EXPECT_TRUE(refused.message().contains(list)) << refused.message().toStdString();
    EXPECT_TRUE(refused.message().contains(QStringLiteral("try again"))) << refused.message().toStdString();
    TFileLock elsewhere;
    EXPECT_TRUE(elsewhere.lock(dir.file(QStringLiteral("elsewhere/x.zip")), 50));
  }
  TFileLock after;
  EXPECT_TRUE(after.lock(list, 50)) << "the lock goes with its holder";
  TFileLock missing;
  EXPECT_EQ(missing.lock(dir.file(QStringLiteral("no folder/a.zip")), 50).code(), TStatus::Code::IoError);
}
