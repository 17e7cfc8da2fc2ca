/*
 * Tests TFormatFile, which saves one TFormatRecord per format category to an ini-style "[Formats]"
 * file and loads them back. load fills a TFoundRecords holding an optional value per category, so
 * a category whose key is missing stays empty rather than being defaulted. A damaged value fails
 * the whole load with Invalid, and a missing file gives NotFound.
 */
#include "formats/TFormatFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(TFormatFile, AllSevenRecordsRoundTrip) {
  TTestDir dir;
  TFormatFile::TRecords records;
  // Other gets "*.*"; every other category gets its own list such as "*.x0;*.y0;", so a record
  // read into the wrong category would not compare equal.
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    records[static_cast<size_t>(n)] = TFormatRecord::defaults(static_cast<VKLType>(n));
    records[static_cast<size_t>(n)].extensions = n == static_cast<int>(VKLType::Other)
                                                     ? QStringLiteral("*.*")
                                                     : QStringLiteral("*.x%1;*.y%1;").arg(n);
  }
  // Spaces and "#" in the editor path test that the field separator inside the last field survives
  // the trip.
  records[static_cast<size_t>(VKLType::Image)].editor = QStringLiteral("/opt/paint #2/bin/paint");
  const QString path = dir.file(QStringLiteral("mine.fmt"));
  ASSERT_TRUE(TFormatFile::save(path, records).isOk());
  TFormatFile::TFoundRecords found;
  ASSERT_TRUE(TFormatFile::load(path, found).isOk());
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(found[static_cast<size_t>(n)].has_value());
    EXPECT_EQ(*found[static_cast<size_t>(n)], records[static_cast<size_t>(n)]);
  }
}

TEST(TFormatFile, OnlyTheKeysPresentAreTakenAndBadFilesGiveNothing) {
  TTestDir dir;
  const QString partial = dir.file(QStringLiteral("images.fmt"));
  // Only ImageFormat has a value; the empty TextFormat value is treated as absent.
  TestFiles::write(partial, "[Formats]\nImageFormat=*.png;#3#4#0#/usr/bin/gimp\nTextFormat=\n");
  TFormatFile::TFoundRecords found;
  ASSERT_TRUE(TFormatFile::load(partial, found).isOk());
  ASSERT_TRUE(found[static_cast<size_t>(VKLType::Image)].has_value());
  EXPECT_EQ(found[static_cast<size_t>(VKLType::Image)]->editor, QStringLiteral("/usr/bin/gimp"));
  // Image is category 0 and was checked above, so every category from 1 on must be empty.
  for (int n = 1; n < kFormatCategoryCount; ++n) EXPECT_FALSE(found[static_cast<size_t>(n)].has_value());

  const QString bad = dir.file(QStringLiteral("bad.fmt"));
  // ImageFormat is valid but VideoFormat is damaged.
  TestFiles::write(bad, "[Formats]\nImageFormat=*.png;#3#4#0#\nVideoFormat=*.avi;#x\n");
  TFormatFile::TFoundRecords untouched;
  EXPECT_EQ(TFormatFile::load(bad, untouched).code(), TStatus::Code::Invalid);
  // A failed load fills nothing, not even the records that were valid.
  EXPECT_FALSE(untouched[static_cast<size_t>(VKLType::Image)].has_value());
  EXPECT_EQ(TFormatFile::load(dir.file(QStringLiteral("none.fmt")), untouched).code(), TStatus::Code::NotFound);
}
