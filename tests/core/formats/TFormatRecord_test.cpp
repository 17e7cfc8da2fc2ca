/*
 * Tests TFormatRecord's stored text, four "#"-separated fields for extensions, single-click
 * action, double-click action and default storage, then the editor path. fromStoredText parses it
 * for a given category and refuses damaged text with Invalid, leaving the record as it was. Values
 * the category does not offer are replaced by its defaults. checkUserExtension refuses extensions
 * that would break this form.
 */
#include "formats/TFormatRecord.h"

#include <gtest/gtest.h>

namespace {

// Takes plain ints so tables can hold out-of-range values; they are narrowed to the record's
// byte-sized fields here.
TFormatRecord record(const char* extensions, int single, int dbl, int storage, const char* editor) {
  TFormatRecord r;
  r.extensions = QString::fromUtf8(extensions);
  r.singleClickAction = static_cast<std::uint8_t>(single);
  r.doubleClickAction = static_cast<std::uint8_t>(dbl);
  r.defaultStorage = static_cast<std::int8_t>(storage);
  r.editor = QString::fromUtf8(editor);
  return r;
}

}  // namespace

// The stored text of a record and back, including an editor path with "#" in it.
TEST(TFormatRecord, StoredFormRoundTrip) {
  // Empty extensions are stored as "-". Only the first four "#" split fields, so everything after
  // them, "#" included, is the editor path.
  const struct {
    VKLType category;
    TFormatRecord record;
    const char* stored;
  } cases[] = {
      {VKLType::Image, record("*.bmp;*.jpg;", 3, 4, 0, ""), "*.bmp;*.jpg;#3#4#0#"},
      {VKLType::Image, record("", 0, 0, -1, ""), "-#0#0#-1#"},
      {VKLType::Image, record("*.png;", 2, 2, 2, "/opt/gimp #2/bin/edit#er"),
       "*.png;#2#2#2#/opt/gimp #2/bin/edit#er"},
      {VKLType::Sound, record("*.mp3;", 3, 3, 1, "/usr/bin/audacity"), "*.mp3;#3#3#1#/usr/bin/audacity"},
      {VKLType::Other, record("*.*", 0, 1, -1, ""), "*.*#0#1#-1#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(c.record.toStoredText(), QLatin1String(c.stored));
    TFormatRecord read;
    ASSERT_TRUE(TFormatRecord::fromStoredText(QString::fromUtf8(c.stored), c.category, read).isOk());
    EXPECT_EQ(read, c.record);
  }
}

TEST(TFormatRecord, ReadingOlderAndDamagedValues) {
  TFormatRecord read = record("*.x;", 1, 1, 1, "keep");
  // No editor field at all, and an empty value.
  ASSERT_TRUE(TFormatRecord::fromStoredText(QStringLiteral("*.gif;#3#4#0"), VKLType::Image, read).isOk());
  EXPECT_EQ(read, record("*.gif;", 3, 4, 0, ""));
  // Empty text is accepted and gives empty extensions with zero actions and zero storage.
  ASSERT_TRUE(TFormatRecord::fromStoredText({}, VKLType::Image, read).isOk());
  EXPECT_EQ(read, record("", 0, 0, 0, ""));

  // Damaged values are refused and leave the record alone.
  const TFormatRecord before = read;
  // In turn these have no fields, too few fields, a non-numeric action, a non-numeric storage
  // value and an empty field.
  for (const char* bad : {"*.gif;", "*.gif;#3#4", "*.gif;#a#4#0#", "*.gif;#3#4#x#ed", "*.gif;#3##0#"}) {
    SCOPED_TRACE(bad);
    const TStatus status = TFormatRecord::fromStoredText(QString::fromUtf8(bad), VKLType::Image, read);
    EXPECT_EQ(status.code(), TStatus::Code::Invalid);
    EXPECT_EQ(read, before);
  }
}

// Values a category does not offer become its defaults instead of reaching the dispatcher.
TEST(TFormatRecord, ValuesAreLimitedToWhatTheCategoryOffers) {
  // Worked values: an Image single-click 4 becomes 3; Sound's double-click 4 and storage 2 become
  // 3 and 0; Video's storage -2 becomes 0; Custom resets all three to 0, 1 and -1; Other's
  // extensions are forced to "*.*"; Text's 256 and 300 are replaced rather than wrapped in the
  // byte fields.
  const struct {
    VKLType category;
    const char* stored;
    TFormatRecord expected;
  } cases[] = {
      {VKLType::Image, "*.jpg;#4#4#2#", record("*.jpg;", 3, 4, 2, "")},
      {VKLType::Sound, "*.mp3;#3#4#2#", record("*.mp3;", 3, 3, 0, "")},
      {VKLType::Video, "*.avi;#3#4#-2#", record("*.avi;", 3, 4, 0, "")},
      {VKLType::Custom, "*.abc;#3#4#2#", record("*.abc;", 0, 1, -1, "")},
      {VKLType::Other, "*.jpg;#2#2#1#", record("*.*", 2, 2, 1, "")},
      {VKLType::Text, "*.txt;#256#-1#300#", record("*.txt;", 3, 4, 0, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TFormatRecord read;
    ASSERT_TRUE(TFormatRecord::fromStoredText(QString::fromUtf8(c.stored), c.category, read).isOk());
    EXPECT_EQ(read, c.expected);
  }
}

TEST(TFormatRecord, UserExtensionsMayNotBreakTheStoredForm) {
  EXPECT_TRUE(TFormatRecord::checkUserExtension(QStringLiteral("*.abc")).isOk());
  // "#" and ";" are the separators of the stored form; empty and blank names are refused as well.
  for (const char* bad : {"*.a#b", "*.a;b", "", "  "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(TFormatRecord::checkUserExtension(QString::fromUtf8(bad)).code(), TStatus::Code::Invalid);
  }
}
