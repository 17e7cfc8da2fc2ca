/*
 * Tests TFormatRegistry, which keeps a TFormatRecord for each VKLType and classifies file names by
 * extension against those lists. The same records drive the support checks, the image and sound
 * lists, the filter entries and the ignore rules. Settings go through a TSettingsStore, and
 * loadAtStartUp builds defaults from an .sdl file when the store has none, or asks before
 * rebuilding when it holds damaged values. typicalRegistry overlaps on purpose: jpg is in both
 * Image and Custom, and ogg in both Sound and Video.
 */
#include "formats/TFormatRegistry.h"
#include "formats/TKnownFormatList.h"

#include "platform/TSettingsStore.h"

#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Sets the extension list and default storage and keeps the category's other defaults.
void setList(TFormatRegistry& registry, VKLType type, const char* extensions, int storage = 0) {
  TFormatRecord record = TFormatRecord::defaults(type);
  record.extensions = QString::fromUtf8(extensions);
  record.defaultStorage = static_cast<std::int8_t>(storage);
  registry.setFormatRecord(type, record);
}

// Images, text, sounds, videos and documents on; custom holds an extension that
// images also claim; Other off.
TFormatRegistry typicalRegistry() {
  TFormatRegistry registry;
  setList(registry, VKLType::Image, "*.jpg;*.png;*.ico;*.tar.gz;");
  setList(registry, VKLType::Text, "*.txt;");
  setList(registry, VKLType::Sound, "*.mp3;*.ogg;", -1);
  setList(registry, VKLType::Video, "*.ogg;*.mp4;");
  setList(registry, VKLType::Common, "*.pdf;*.ÄBC;");
  setList(registry, VKLType::Custom, "*.aaa;*.jpg;*.xyz;");
  return registry;
}

}  // namespace

TEST(TFormatRegistry, Classification) {
  const TFormatRegistry registry = typicalRegistry();
  TFormatRegistry otherOn = typicalRegistry();
  setList(otherOn, VKLType::Other, "*.*");
  TFormatRegistry imagesOff = typicalRegistry();
  setList(imagesOff, VKLType::Image, "");

  // Image takes jpg before Custom, and matching ignores case, including non-ASCII letters. Only
  // the last path part gives an extension, and a name with no extension or only a trailing dot
  // lands in Custom. Names ending in the false extension ".vkl", or with an unknown extension
  // after "JPG", count as images.
  const struct {
    const TFormatRegistry* registry;
    const char* name;
    VKLType expected;
  } cases[] = {
      {&registry, "photo.jpg", VKLType::Image},
      {&registry, "/home/u/PHOTO.JPG", VKLType::Image},
      {&registry, "Photo.JpG", VKLType::Image},
      {&registry, "notes.txt", VKLType::Text},
      {&registry, "song.MP3", VKLType::Sound},
      {&registry, "clip.ogg", VKLType::Sound},  // sounds come before videos
      {&registry, "doc.pdf", VKLType::Common},
      {&registry, "doc.äbc", VKLType::Common},  // non-ASCII extension, any case
      {&registry, "thing.xyz", VKLType::Custom},
      {&registry, "archive.gz", VKLType::Image},  // "*.tar.gz" ends in ".gz"
      {&registry, "README", VKLType::Custom},     // no extension is looked up as .aaa
      {&registry, "trailing.", VKLType::Custom},
      {&registry, "/a.jpg/noext", VKLType::Custom},  // a dot in a folder is no extension
      {&registry, "unknown.qqq", VKLType::Unsupported},
      {&registry, "jpg", VKLType::Custom},
      {&registry, "photo.jpg.vkl", VKLType::Image},  // false extension
      {&registry, "photo.JPG.X", VKLType::Image},
      {&otherOn, "unknown.qqq", VKLType::Other},
      {&otherOn, "photo.jpg", VKLType::Image},
      {&imagesOff, "photo.jpg", VKLType::Custom},
      {&imagesOff, "photo.png", VKLType::Unsupported},
      {&imagesOff, "photo.jpg.vkl", VKLType::Image},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.registry->getvkltype(QString::fromUtf8(c.name)), c.expected);
  }

  // A long or unusual extension takes the slow path and still matches.
  TFormatRegistry longOnes;
  setList(longOnes, VKLType::Text, "*.averyveryveryverylongextensionnamethatgoeson;");
  // The pattern is lower case and the name upper case, so case folding also works on the slow
  // path.
  EXPECT_EQ(longOnes.getvkltype(u"a.AVERYVERYVERYVERYLONGEXTENSIONNAMETHATGOESON"), VKLType::Text);
}

TEST(TFormatRegistry, AllFilesPatternClaimsEverything) {
  TFormatRegistry registry;
  // An all-files pattern in Text claims any name, including one with no extension.
  setList(registry, VKLType::Text, "*.*;");
  EXPECT_EQ(registry.getvkltype(u"x.jpg"), VKLType::Text);
  EXPECT_EQ(registry.getvkltype(u"noext"), VKLType::Text);
  EXPECT_EQ(registry.getallsupportedformats(false), QLatin1String("*.*;"));
  setList(registry, VKLType::Other, "*.*");
  // With Other set to "*.*", the list asked for with true is only Other's pattern.
  EXPECT_EQ(registry.getallsupportedformats(true), QLatin1String("*.*"));
}

TEST(TFormatRegistry, SupportChecks) {
  TFormatRegistry registry = typicalRegistry();
  using R = TFormatRegistry;
  const struct {
    const char* name;
    // Whether a name carrying the false extension may count as supported.
    bool falseAllowed;
    R::SupportKind kind;
    bool expected;
  } cases[] = {
      {"a.jpg", false, R::kCanDisplay, true},
      {"a.qqq", true, R::kCanDisplay, false},
      {"a.jpg.vkl", false, R::kCanDisplay, false},
      {"a.jpg.vkl", true, R::kCanDisplay, true},
      {"a.jpg.vkl", false, R::kCanFalseExtension, false},
      {"a.jpg", false, R::kCanFalseExtension, true},
      {"a.ico", false, R::kCanFalseExtension, false},  // display-only image
      {"a.txt", false, R::kCanFalseExtension, false},  // only pictures take one
      {"a.mp4", false, R::kCanFalseExtension, false},
      {"a.jpg", false, R::kCanCatalog, true},
      {"a.mp3", false, R::kCanCatalog, false},  // sounds are not added
      {"a.qqq", false, R::kCanCatalog, false},
      {"a.jpg.vkl", false, R::kCanCatalog, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry.checkformatsupported(QString::fromUtf8(c.name), c.falseAllowed, c.kind), c.expected);
  }

  // True as the second argument excludes display-only images such as ico.
  EXPECT_TRUE(registry.CheckImageFormatSupported(u"a.PNG", true));
  EXPECT_TRUE(registry.CheckImageFormatSupported(u"a.ico", false));
  EXPECT_FALSE(registry.CheckImageFormatSupported(u"a.ico", true));
  EXPECT_FALSE(registry.CheckImageFormatSupported(u"a.txt", false));
  // The false extension matches in any case; the first argument set to true makes the answer false
  // for the same name.
  EXPECT_TRUE(registry.IsFileFalseExt(false, u"a.jpg.VKL"));
  EXPECT_FALSE(registry.IsFileFalseExt(true, u"a.jpg.vkl"));
  EXPECT_FALSE(registry.IsFileFalseExt(false, u"a.jpg"));

  // Sound keeps the -1 set in typicalRegistry; Unsupported has no record and gives -1, like its
  // default record.
  EXPECT_EQ(registry.GetDefaultStorageMethod(VKLType::Sound), -1);
  EXPECT_EQ(registry.GetDefaultStorageMethod(VKLType::Image), 0);
  EXPECT_EQ(registry.GetDefaultStorageMethod(VKLType::Unsupported), -1);
  EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Unsupported).defaultStorage, -1);
  registry.SetFormatEditor(VKLType::Video, QStringLiteral("/usr/bin/kdenlive"));
  EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Video).editor, QLatin1String("/usr/bin/kdenlive"));
}

TEST(TFormatRegistry, IgnoredFiles) {
  TFormatRegistry registry;
  // "~tmp" files are ignored unless the second argument is true.
  EXPECT_TRUE(registry.IgnoreFileType(u"doc.~tmp", false));
  EXPECT_FALSE(registry.IgnoreFileType(u"doc.~tmp", true));
  // By default thumbnail files are hidden and shortcuts are shown; the setters below flip both
  // rules.
  EXPECT_TRUE(registry.IgnoreFileType(u"/p/photo_thb.jpg", false));
  EXPECT_TRUE(registry.IgnoreFileType(u"photo_THB_2.jpg", false));
  // "_thb" in a folder name does not count, only in the file name.
  EXPECT_FALSE(registry.IgnoreFileType(u"/p/x_thb_dir/photo.jpg", false));
  // Only "_THB" followed by "." or "_", after any earlier "_", in any case.
  EXPECT_TRUE(registry.IgnoreFileType(u"IMG_0001_Thb.JPG", false));
  EXPECT_FALSE(registry.IgnoreFileType(u"IMG_THB", false));
  EXPECT_FALSE(registry.IgnoreFileType(u"IMG_THBX.jpg", false));
  EXPECT_FALSE(registry.IgnoreFileType(u"link.lnk", false));
  registry.setShowShortcuts(false);
  registry.setShowThumbnailFiles(true);
  EXPECT_TRUE(registry.IgnoreFileType(u"link.LNK", false));
  EXPECT_FALSE(registry.IgnoreFileType(u"photo_thb.jpg", false));
}

TEST(TFormatRegistry, ListsFiltersAndFalseExtensions) {
  TFormatRegistry registry = typicalRegistry();
  // Each category's list in category order, duplicates and letter case kept, with the false
  // extension appended as "*.vkl". Other is off, so it adds nothing.
  EXPECT_EQ(registry.getallsupportedformats(true),
            QString::fromUtf8("*.jpg;*.png;*.ico;*.tar.gz;*.txt;*.mp3;*.ogg;*.ogg;*.mp4;*.pdf;*.ÄBC;"
                              "*.aaa;*.jpg;*.xyz;*.vkl"));
  EXPECT_TRUE(registry.GetImageFormats(TFormatRegistry::kNativeImages).startsWith(QLatin1String("*.BMP;")));
  EXPECT_TRUE(registry.GetImageFormats(TFormatRegistry::kAllImages)
                  .endsWith(registry.GetImageFormats(TFormatRegistry::kFalseExtensions)));

  // Text's list is emptied, so no Text entry appears below; Other is off and adds none either.
  setList(registry, VKLType::Text, "");
  QStringList filter;
  for (const TFormatFilterEntry& entry : registry.CreateFilter()) filter.append(entry.text());
  EXPECT_EQ(filter, QStringList({"0All Supported Types|VKLFileType <> -1", "XAll files|*.*",
                                 "1Image files|VKLFileType = 1", "3Video files|VKLFileType = 3",
                                 "4Sound files|VKLFileType = 4", "5Common Windows files|VKLFileType = 5",
                                 "8Custom files|VKLFileType = 8"}));
  // The sound filter lists the Sound extensions separated by spaces; once the list is empty, it
  // falls back to a longer built-in list of sound files.
  EXPECT_EQ(registry.GetSoundFormatFilter(), QLatin1String("Supported Sound Files (*.mp3 *.ogg);;All Files (*)"));
  setList(registry, VKLType::Sound, "");
  EXPECT_TRUE(registry.GetSoundFormatFilter().startsWith(QLatin1String("All Sound Files (*.aif *.aifc")));

  // Replacing the false-extension formats makes ".hide" count and ".vkl" stop counting.
  registry.setFalseExtensionFormats(QStringLiteral("*.hide;"));
  EXPECT_EQ(registry.getvkltype(u"a.jpg.HIDE"), VKLType::Image);
  EXPECT_EQ(registry.getvkltype(u"a.jpg.vkl"), VKLType::Unsupported);
  // An empty false extension falls back to ".vkl".
  registry.setFalseExtension({});
  EXPECT_EQ(registry.falseExtension(), QLatin1String(".vkl"));
}

// The settings survive a write and read, an editor path with "#" included, and
// a damaged record is reported without losing the others.
TEST(TFormatRegistry, SettingsRoundTrip) {
  TFormatRegistry written = typicalRegistry();
  written.SetFormatEditor(VKLType::Image, QStringLiteral("/opt/paint #3/paint"));
  written.setFalseExtension(QStringLiteral(".x"));
  written.setShowShortcuts(false);
  TMemorySettingsStore store;
  written.writeSettings(store);
  // The SoundFormat key holds the record's stored text: Sound's actions 3 and 3 with the -1
  // storage from typicalRegistry.
  EXPECT_EQ(store.readString({}, QStringLiteral("SoundFormat")), QLatin1String("*.mp3;*.ogg;#3#3#-1#"));

  TFormatRegistry read;
  ASSERT_TRUE(read.readSettings(store).isOk());
  for (int c = 0; c < kFormatCategoryCount; ++c)
    EXPECT_EQ(read.GetFormatRecordbyVKLType(VKLType(c)), written.GetFormatRecordbyVKLType(VKLType(c))) << c;
  EXPECT_EQ(read.falseExtension(), QLatin1String(".x"));
  EXPECT_FALSE(read.showShortcuts());
  // Classification works after reading, so the lookup follows the records read in.
  EXPECT_EQ(read.getvkltype(u"a.mp4"), VKLType::Video);

  // A damaged TextFormat makes the whole read Invalid, yet the other records are still taken and
  // Text stays empty.
  store.writeString({}, QStringLiteral("TextFormat"), QStringLiteral("*.txt;#x"));
  TFormatRegistry damaged;
  EXPECT_EQ(damaged.readSettings(store).code(), TStatus::Code::Invalid);
  EXPECT_EQ(damaged.GetFormatRecordbyVKLType(VKLType::Image), written.GetFormatRecordbyVKLType(VKLType::Image));
  EXPECT_TRUE(damaged.GetFormatRecordbyVKLType(VKLType::Text).extensions.isEmpty());
}

TEST(TFormatRegistry, StartUpBuildsDefaultsWhenNeeded) {
  TTestDir dir;
  const QString sdl = dir.file(QStringLiteral("formats.sdl"));
  // Format1 to Format3 each give an extension, a label, a category and a flag, Format4=END ends
  // the list, and [Other] gives the false extensions.
  TestFiles::write(sdl, "[Formats]\r\nFormat1=*.png#PNG#IMAGE#-\r\nFormat2=*.txt#Text#TEXT#-\r\n"
                        "Format3=*.mp3#MP3#SOUND#TRUE\r\nFormat4=END\r\n[Other]\r\nFalse_Extensions=*.hid;\r\n");
  TMemorySettingsStore store;
  {
    // First start: nothing stored, the defaults are built silently.
    TScriptedPrompter prompter;
    TFormatRegistry registry;
    // With an empty store the defaults are built, the call returns true, and the prompter is asked
    // nothing. Other has no extensions, so its stored text starts with "-".
    EXPECT_TRUE(registry.loadAtStartUp(store, prompter, sdl, true));
    EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Image).extensions, QLatin1String("*.png;"));
    EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Sound).toStoredText(), QLatin1String("*.mp3;#3#3#0#"));
    EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Other).toStoredText(), QLatin1String("-#0#1#-1#"));
    EXPECT_EQ(registry.getvkltype(u"a.jpg.hid"), VKLType::Image);
    registry.SetFormatEditor(VKLType::Image, QStringLiteral("/bin/ed#it"));
    registry.writeSettings(store);
  }
  {
    // A later start keeps what was stored.
    TScriptedPrompter prompter;
    TFormatRegistry registry;
    // Settings are stored now, so nothing is rebuilt, the call returns false and the editor path
    // with "#" survives.
    EXPECT_FALSE(registry.loadAtStartUp(store, prompter, sdl, false));
    EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Image).editor, QLatin1String("/bin/ed#it"));
  }
  // A damaged VideoFormat value makes start-up ask whether to rebuild.
  store.writeString({}, QStringLiteral("VideoFormat"), QStringLiteral("garbage"));
  for (auto reply : {TPrompter::Reply::No, TPrompter::Reply::Yes}) {
    TScriptedPrompter prompter;
    prompter.expect(QStringLiteral("Would you like to rebuild your format list?"), reply);
    TFormatRegistry registry;
    // Yes rebuilds from the .sdl file and drops the stored editor; No keeps what was stored and
    // returns false.
    EXPECT_EQ(registry.loadAtStartUp(store, prompter, sdl, false), reply == TPrompter::Reply::Yes);
    EXPECT_EQ(registry.GetFormatRecordbyVKLType(VKLType::Image).editor.isEmpty(), reply == TPrompter::Reply::Yes);
  }
}
