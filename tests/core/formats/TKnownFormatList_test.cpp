/*
 * Checks that TKnownFormatList turns formats.sdl text into a list of known formats, per-category
 * strings of supported extensions, format notes and the [Other] settings, and that TSdlFile
 * refuses files that are too large or absent. Most tests parse text in memory through readText,
 * whose TScriptedPrompter is given no expected question. The tests about bad entries script
 * replies and read a file written to disk. Every read takes a string of media extensions as its
 * last argument: kMedia for text, TFormatSupport::multimediaExtensions() for the shipped list.
 */
#include "formats/TKnownFormatList.h"
#include "formats/TFormatSupport.h"

#include "platform/TAppFolders.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Semicolon-terminated extension list handed to every text read as the media extensions; it names
// *.mp3 and *.avi but not *.ogg.
const QString kMedia = QStringLiteral("*.mp3;*.avi;");

// Reads formats.sdl text with a prompter that expects no question.
TKnownFormatList readText(const QByteArray& text) {
  TSdlFile file;
  file.parse(text);
  TScriptedPrompter prompter;
  TKnownFormatList list;
  // EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in functions
  // returning void; a failed read is reported and the list is still returned.
  EXPECT_TRUE(list.read(file, QStringLiteral("formats.sdl"), prompter, kMedia));
  return list;
}

QStringList extensionsOf(const TKnownFormatList& list) {
  QStringList extensions;
  // Collects extensions in list order, so comparing the result also checks the order in which
  // entries were read.
  for (const TFileFormat& format : list.formats()) extensions.append(format.extension);
  return extensions;
}

}  // namespace

TEST(TKnownFormatList, ReadsEntries) {
  // Keys and category names match in any case, and spaces around '=' are dropped (format2, Text,
  // SOUND). Extensions are lowercased, so *.PNG becomes *.png. Fields past the fourth are ignored
  // (Format5), OFFICE maps to VKLType::Common, and a value of eNd stops reading, so Format11 is
  // never listed. [Format_Info] values lose their quotes, and '-' means no note.
  const TKnownFormatList list = readText(
      "; comment\r\n[formats]\r\n"
      "Format1=*.PNG#Portable Network Graphics#image#-\r\n"
      "format2 = *.txt#Text#Text#\r\n"
      "Format3=*.mp3#MP3#SOUND#x\r\n"
      "Format4=*.ogg#Ogg#SOUND#true\r\n"
      "Format5=*.avi#AVI#VIDEO#-#extra#fields\r\n"
      "Format6=*.html#Web#OFFICE#TEST\r\n"
      "Format7=*.doc#Doc#OFFICE#TRUE\r\n"
      "Format8=*.xls#Sheet#OFFICE#-\r\n"
      "Format9=*.zzzimg#Nothing decodes this#IMAGE#TRUE\r\n"
      "Format10=eNd\r\n"
      "Format11=*.gif#GIF#IMAGE#-\r\n"
      "[Format_Info]\r\n*.pdf=Needs a viewer\r\n*.png=-\r\n*.doc=\"Word processors\"\r\n");
  // All nine entries before the end marker are kept whatever their fourth field holds; only
  // GetAllSupportedFormats below narrows them.
  EXPECT_EQ(extensionsOf(list), QStringList({"*.png", "*.txt", "*.mp3", "*.ogg", "*.avi", "*.html", "*.doc",
                                             "*.xls", "*.zzzimg"}));
  EXPECT_EQ(list.formats()[0].description, QLatin1String("Portable Network Graphics"));
  EXPECT_EQ(list.formats()[4].category, VKLType::Video);
  EXPECT_EQ(list.formats()[5].category, VKLType::Common);
  // *.zzzimg is listed as an image yet is absent from this string, so the supported string is
  // narrower than the list; each extension is followed by ';'.
  EXPECT_EQ(list.GetAllSupportedFormats(VKLType::Image), QLatin1String("*.png;"));
  EXPECT_EQ(list.GetAllSupportedFormats(VKLType::Text), QLatin1String("*.txt;"));
  // *.ogg counts although kMedia does not name it; its fourth field is true, while *.mp3 has x
  // there.
  EXPECT_EQ(list.GetAllSupportedFormats(VKLType::Sound), QLatin1String("*.mp3;*.ogg;"));
  EXPECT_EQ(list.GetAllSupportedFormats(VKLType::Video), QLatin1String("*.avi;"));
  // *.html, marked TEST, counts only when TFormatSupport::canShowDocuments() holds; *.xls, marked
  // -, is never in the string.
  EXPECT_EQ(list.GetAllSupportedFormats(VKLType::Common),
            TFormatSupport::canShowDocuments() ? QLatin1String("*.html;*.doc;") : QLatin1String("*.doc;"));
  EXPECT_EQ(list.formatInfo(QStringLiteral("*.doc")), QLatin1String("Word processors"));
  // A note of '-' reads as an empty QString.
  EXPECT_EQ(list.formatInfo(QStringLiteral("*.png")), QString());
  // With no [Other] section, the false extensions are the built-in default.
  EXPECT_EQ(list.falseExtensions(), TKnownFormatList::kDefaultFalseExtensions);
}

TEST(TKnownFormatList, OtherSectionAndLimits) {
  // An empty False_Extensions value falls back to the default instead of clearing it.
  EXPECT_EQ(readText("[Other]\r\nFalse_Extensions=\r\n").falseExtensions(), TKnownFormatList::kDefaultFalseExtensions);
  // Section and key names match in any case, but the value keeps its own case: *.HID stays upper
  // case.
  const TKnownFormatList other = readText("[OTHER]\r\nfalse_extensions=*.HID;\r\nAuto_Thumb=*.pdf;\r\n");
  EXPECT_EQ(other.falseExtensions(), QLatin1String("*.HID;"));
  EXPECT_EQ(other.autoThumb(), QLatin1String("*.pdf;"));

  // Only Format1 to Format200 are read; a missing number ends the list.
  QByteArray many = "[Formats]\n";
  // 205 consecutive entries, each a valid TEXT format; the reader stops after 200.
  for (int i = 1; i <= 205; ++i) many += "Format" + QByteArray::number(i) + "=*.t" + QByteArray::number(i) + "#T#TEXT#-\n";
  EXPECT_EQ(readText(many).formats().size(), 200);
  // With Format7 renamed, the numbering breaks after Format6, so entries 8 to 205 are never
  // reached.
  many.replace("Format7=", "Format7x=");
  EXPECT_EQ(readText(many).formats().size(), 6);
}

TEST(TKnownFormatList, BadEntriesAskWhetherToGoOn) {
  TTestDir dir;
  const QString path = dir.file(QStringLiteral("formats.sdl"));
  // Format1 lacks the fourth field and Format2 names an unknown category; each bad entry raises
  // one question, and only Format3 is valid.
  TestFiles::write(path, "[Formats]\nFormat1=*.a#A#TEXT\nFormat2=*.b#B#PICTURE#-\nFormat3=*.c#C#TEXT#-\n");
  {
    TScriptedPrompter prompter;
    // Two Yes replies skip both bad entries, so the list holds only *.c.
    prompter.expect(QStringLiteral("Do you want to continue loading formats?"), TPrompter::Reply::Yes)
        .expect(QStringLiteral("Do you want to continue loading formats?"), TPrompter::Reply::Yes);
    TKnownFormatList list;
    EXPECT_TRUE(list.read(path, prompter, kMedia));
    EXPECT_EQ(extensionsOf(list), QStringList({"*.c"}));
  }
  {
    TScriptedPrompter prompter;
    // The scripted question is given by the file's path and answered No: read fails and leaves the
    // list empty rather than partly filled.
    prompter.expect(path, TPrompter::Reply::No);
    TKnownFormatList list;
    EXPECT_FALSE(list.read(path, prompter, kMedia));
    EXPECT_TRUE(list.formats().isEmpty());
  }
  {
    TScriptedPrompter prompter;
    TKnownFormatList list;
    // A missing file gives one message, not a question, and read returns false.
    EXPECT_FALSE(list.read(dir.file(QStringLiteral("missing.sdl")), prompter, kMedia));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains(QLatin1String("cannot be located!  Please reinstall Q8")));
  }
}

// The list that ships with the program reads cleanly and marks what this build shows.
TEST(TKnownFormatList, ShippedListReads) {
  // Reads the formats.sdl from the program data folder with the build's own media extensions and
  // no expected question.
  TScriptedPrompter prompter;
  TKnownFormatList list;
  ASSERT_TRUE(list.read(TAppFolders::programData() + QStringLiteral("formats.sdl"), prompter,
                        TFormatSupport::multimediaExtensions()));
  EXPECT_GT(list.formats().size(), 50);
  const QString images = list.GetAllSupportedFormats(VKLType::Image);
  // The pictures people keep, camera raw, HEIF and layered files included.
  for (const char* kind : {"*.jpg;", "*.png;", "*.tif;", "*.webp;", "*.gif;", "*.bmp;", "*.psd;", "*.heic;",
                           "*.avif;", "*.cr2;", "*.nef;", "*.dng;"})
    EXPECT_TRUE(images.contains(QLatin1String(kind))) << kind;
  // isCameraRaw takes an extension without dot or star and ignores its case.
  EXPECT_TRUE(TFormatSupport::isCameraRaw(u"NEF"));
  EXPECT_FALSE(TFormatSupport::isCameraRaw(u"tif"));
  EXPECT_TRUE(list.GetAllSupportedFormats(VKLType::Sound).contains(QLatin1String("*.mp3;")));
  EXPECT_FALSE(list.GetAllSupportedFormats(VKLType::Sound).contains(QLatin1String("*.mid;")));
  EXPECT_TRUE(list.GetAllSupportedFormats(VKLType::Video).contains(QLatin1String("*.mp4;")));
  // The shipped [Format_Info] has a note for *.jp2 and none for *.cr2.
  EXPECT_FALSE(list.formatInfo(QStringLiteral("*.jp2")).isEmpty());
  EXPECT_TRUE(list.formatInfo(QStringLiteral("*.cr2")).isEmpty());
}

TEST(TSdlFile, LoadRefusesOversizedFiles) {
  TTestDir dir;
  const QString path = dir.file(QStringLiteral("big.sdl"));
  // One byte over TSdlFile::kMaxSize is refused as Invalid; a file that does not exist gives
  // NotFound instead.
  TestFiles::write(path, QByteArray(TSdlFile::kMaxSize + 1, 'a'));
  TSdlFile file;
  EXPECT_EQ(file.load(path).code(), TStatus::Code::Invalid);
  EXPECT_EQ(file.load(dir.file(QStringLiteral("none.sdl"))).code(), TStatus::Code::NotFound);
}
