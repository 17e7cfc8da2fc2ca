#include "common/TFreeFileName.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(TFreeFileName, NumbersPastExistingNames) {
  TTestDir dir;
  EXPECT_EQ(TFreeFileName::freeName(dir.file("a.jpg"), "_"), dir.file("a.jpg"));
  TestFiles::write(dir.file("a.jpg"), "x");
  EXPECT_EQ(TFreeFileName::freeName(dir.file("a.jpg"), "_"), dir.file("a_2.jpg"));
  TestFiles::write(dir.file("a_2.jpg"), "x");
  EXPECT_EQ(TFreeFileName::freeName(dir.file("a.jpg"), "_"), dir.file("a_3.jpg"));
  EXPECT_EQ(TFreeFileName::freeName(dir.file("a.jpg"), " "), dir.file("a 2.jpg"));
}

TEST(TFreeFileName, ExtensionRules) {
  TTestDir dir;
  TestFiles::write(dir.file("archive.tar.gz"), "x");
  TestFiles::write(dir.file(".profile"), "x");
  TestFiles::write(dir.file("noext"), "x");
  TestFiles::write(dir.file("d.x/file"), "x");
  EXPECT_EQ(TFreeFileName::freeName(dir.file("archive.tar.gz"), "_"), dir.file("archive.tar_2.gz"));
  EXPECT_EQ(TFreeFileName::freeName(dir.file(".profile"), "_"), dir.file(".profile_2"));
  EXPECT_EQ(TFreeFileName::freeName(dir.file("noext"), "_"), dir.file("noext_2"));
  EXPECT_EQ(TFreeFileName::freeName(dir.file("d.x/file"), "_"), dir.file("d.x/file_2"));
}

TEST(TFreeFileName, PaddedVariantAlwaysNumbers) {
  TTestDir dir;
  EXPECT_EQ(TFreeFileName::freeNumberedName(dir.file("s.png"), "_"), dir.file("s_  1.png"));
  TestFiles::write(dir.file("s_  1.png"), "x");
  EXPECT_EQ(TFreeFileName::freeNumberedName(dir.file("s.png"), "_"), dir.file("s_  2.png"));
}

TEST(TFreeFileName, DanglingLinkCountsAsTaken) {
  TTestDir dir;
  ASSERT_TRUE(QFile::link(dir.file("nowhere"), dir.file("b.jpg")));
  EXPECT_EQ(TFreeFileName::freeName(dir.file("b.jpg"), "_"), dir.file("b_2.jpg"));
}
