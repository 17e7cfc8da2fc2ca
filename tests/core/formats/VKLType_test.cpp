/*
 * Tests the conversions between VKLType and the stored file-type codes, the display names, and the
 * column text for codes kept as strings. The two numberings differ: Video is stored as 3 and Sound
 * as 4. VKLTypeFromInt reads yet another numbering, so 9 gives Other through FileTypeToVKLType but
 * Unsupported through VKLTypeFromInt.
 */
#include "formats/VKLType.h"

#include <gtest/gtest.h>

// Both numberings, their crossing for sounds and videos, and the names.
TEST(VKLType, NumberingsConvertBothWays) {
  const struct {
    VKLType type;
    int code;
    const char* name;
  } cases[] = {
      {VKLType::Image, 1, "Image file"},  {VKLType::Text, 2, "Text file"},
      {VKLType::Sound, 4, "Sound file"},  {VKLType::Video, 3, "Video file"},
      {VKLType::Common, 5, "Common Windows file"}, {VKLType::Custom, 8, "Custom file"},
      {VKLType::Other, 9, "Other file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(VKLTypeToFileType(c.type)), c.code);
    EXPECT_EQ(FileTypeToVKLType(c.code), c.type);
    EXPECT_EQ(GetVKLTypeName(c.type), QLatin1String(c.name));
    // The plural name is the singular with an s appended.
    EXPECT_EQ(GetVKLTypeName(c.type, true), QLatin1String(c.name) + u's');
  }
  EXPECT_EQ(VKLTypeToFileType(VKLType::Unsupported), VKLFileType::None);
  EXPECT_EQ(VKLTypeFromInt(9), VKLType::Unsupported);
  EXPECT_EQ(VKLTypeFromInt(-1), VKLType::Unsupported);
  EXPECT_EQ(VKLTypeFromInt(3), VKLType::Video);
}

TEST(VKLType, UnknownStoredCodesAreUnsupported) {
  for (int code : {0, 6, 7, -1, 10, 255}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(FileTypeToVKLType(code), VKLType::Unsupported);
    // Any code outside the table, negative or large, reads as Unknown file.
    EXPECT_EQ(GetVKLTypeColumnText(QString::number(code)), QLatin1String("Unknown file"));
  }
  EXPECT_EQ(GetVKLTypeColumnText(u"4"), QLatin1String("Sound file"));
  // Text that is empty or not a number gives an empty string, not Unknown file.
  EXPECT_EQ(GetVKLTypeColumnText(u""), QString());
  EXPECT_EQ(GetVKLTypeColumnText(u"x1"), QString());
}
