#include "common/TSafeFile.h"

#include "TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(TSafeFile, ReplacesContent) {
  TTestDir dir;
  TestFiles::write(dir.file("f.txt"), "old");
  ASSERT_TRUE(TSafeFile::write(dir.file("f.txt"), QByteArray("new")));
  EXPECT_EQ(TestFiles::read(dir.file("f.txt")), "new");
}

TEST(TSafeFile, FailedWriteLeavesOldFileAndNoLitter) {
  TTestDir dir;
  TestFiles::write(dir.file("f.txt"), "precious");
  const TStatus status = TSafeFile::write(dir.file("f.txt"), [](QIODevice& out) {
    out.write("half of the new cont");
    return false;  // the writer fails half way
  });
  EXPECT_FALSE(status);
  EXPECT_EQ(TestFiles::read(dir.file("f.txt")), "precious");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.txt"});
}

TEST(TSafeFile, MissingFolderIsAnError) {
  TTestDir dir;
  EXPECT_EQ(TSafeFile::write(dir.file("no/such/f.txt"), QByteArray("x")).code(), TStatus::Code::IoError);
}
