/*
 * Builds the single table of stored settings: each entry ties a stored name to a TSettings member
 * through a pointer-to-member, with a default and an options page, and rules or limits chained on
 * after construction. entries() builds it on first use and keeps it for the program's lifetime, so
 * pointers from find stay valid. defaults() walks it to fill a TSettings, letting rules swap table
 * literals for values from the context such as screen width, catalog counts, ZIP support or the
 * pictures folder. TSettingsIo reads and writes through the same entries. The toolbar list fixes
 * each toolbar's number, name and default visibility under both interfaces.
 */
#include "app/TSettingsTable.h"

#include "catalog/TRecordSettingNames.h"
#include "platform/TAppFolders.h"
#include "transfer/TMetadataExchange.h"

namespace {

using P = TOptionsPage;
using R = TDefaultRule;
using S = TSettings;

// Each helper fixes the default's type to the one defaults() takes out with std::get for that
// field type (bool, int, const char*); an entry built directly, as BackgroundColour is, must keep
// the same pairing or std::get throws.
TSettingEntry flag(const char* name, bool S::*field, bool value, P page = P::None) {
  return {name, field, value, page};
}
// Numbers use the same layout; rules and clamps are added afterwards by chaining on the returned
// entry.
TSettingEntry number(const char* name, int S::*field, int value, P page = P::None) {
  return {name, field, value, page};
}
// The default text stays a Latin-1 literal until defaults() turns it into a QString; when omitted
// it is the empty string.
TSettingEntry text(const char* name, QString S::*field, const char* value = "", P page = P::None) {
  return {name, field, value, page};
}
// The false passed here is never applied: defaults() resets every optional<bool> field, so a sort
// direction starts unset until a stored True or False is read.
TSettingEntry direction(const char* name, std::optional<bool> S::*field) {
  return TSettingEntry{name, field, false, P::Main}.strictly();
}

// Keyring entries (ZipChecksum, holding zipPassword) go only to and from the keyring; DoReset is
// skipped when reading; readOnly entries such as DBPath and Temperamental are read but never
// written by TSettingsIo::write, so their own pages or stores stay their only writers; MMLoop is
// written only while the secondary window is open.
std::vector<TSettingEntry> buildEntries() {
  // Order is the order read and write walk, and find returns the first entry whose name matches in
  // any case. Rules act in two places: defaults() uses Pictures, WideScreen, ManyKeywords,
  // ZipLibrary, Scaled and RecordCache to replace the literal given here, while reading uses
  // BelowOneToo, EmptyToo, SlideshowMode and FirstRunAnswer, and ProgramVersion is used by both
  // reading and writing. readEntry applies only Range clamps, so CurrentFilter stays within 0..100
  // while Screen and Panel values pass through it unclamped.
  return {
      // Search, lists and folders.
      number("Mode", &S::mode, 3, P::Main),
      number("SearchMethod", &S::searchMethod, 0, P::Main),
      number("CurrentFilter", &S::currentFilter, 0, P::Main).clamped(TClampRule::Range, 0, 100),
      number("FileDisplayMode", &S::fileDisplayMode, 1, P::Main),
      number("DBRecordCache", &S::dbRecordCache, 999999, P::Advanced).strictly().withRule(R::RecordCache),
      flag("CacheAllSearchRec", &S::cacheAllSearchRec, true, P::Advanced),
      flag("DBSearchOnly", &S::dbSearchOnly, false, P::Advanced),
      flag("HideAssignedInstantly", &S::hideAssignedInstantly, false, P::Main),
      flag(TMetadataExchange::kWriteSetting, &S::writeMetadataToFiles, false, P::Main),
      flag("ConfirmDBLoad", &S::confirmDBLoad, false).readOnly(),
      text("NoCacheSortColumn", &S::noCacheSortColumn, "", P::Main),
      direction("NoCacheSortAscending", &S::noCacheSortAscending),
      text("CachedSortColumn", &S::cachedSortColumn, "", P::Main),
      direction("CachedSortAscending", &S::cachedSortAscending),
      flag("ShowHiddenFiles", &S::showHiddenFiles, false, P::FileDisplay),
      flag("ShowSystemFiles", &S::showSystemFiles, false, P::FileDisplay),
      flag("ShowShortcuts", &S::showShortcuts, true, P::FileDisplay),
      flag("ShowTHBFiles", &S::showTHBFiles, false, P::FileDisplay),
      flag("HideFileExt", &S::hideFileExt, false, P::FileDisplay),
      number("FileSizeDetailLevel", &S::fileSizeDetailLevel, 1, P::FileDisplay),
      flag("IconInfoButtonOnly", &S::iconInfoButtonOnly, false, P::FileDisplay),
      flag("ThumbnailButtons", &S::thumbnailButtons, true, P::FileDisplay),
      number("IconInfoColumnWidth", &S::iconInfoColumnWidth, -1, P::FileDisplay),
      number("FilenameColumnWidth", &S::filenameColumnWidth, -1, P::FileDisplay),
      text("LastDir", &S::lastDir, "", P::FileFunctions).withRule(R::Pictures),
      flag("SaveLastDirectory", &S::saveLastDirectory, true, P::FileFunctions),
      flag("DynamicUpdate", &S::dynamicUpdate, false, P::Advanced),
      flag("DirectoryRenaming", &S::directoryRenaming, false, P::FileFunctions),
      flag("DELAYED_DIRECTORY_CHANGE", &S::delayedDirectoryChange, true).readOnly(),
      text("CDRomDrive", &S::cdRomDrive),
      text("SelectedSourceDirs", &S::selectedSourceDirs),

      // Catalog entries and intake.
      number("DefaultDBRecordAction", &S::defaultDBRecordAction, 0, P::Main),
      flag("AlwaysDoDefaultDBRecordAction", &S::alwaysDoDefaultDBRecordAction, false, P::Database),
      number("AfterInsertDBFile", &S::afterInsertDBFile, 1, P::Main),
      flag("ConfirmFileInsert", &S::confirmFileInsert, true, P::Database),
      flag("PromptForCDName", &S::promptForCDName, true, P::Database),
      flag(TRecordSettingNames::kCreateCheckSumOnInsert, &S::createCheckSumOnInsert,
           TRecordSettingNames::kCreateCheckSumOnInsertDefault, P::Database2),
      flag(TRecordSettingNames::kCheckCheckSumOnInsert, &S::checkCheckSumOnInsert,
           TRecordSettingNames::kCheckCheckSumOnInsertDefault, P::Database2),
      number("DBThumbSetting", &S::dbThumbSetting, 0, P::Database2),
      flag("EvenShowUnavailableThumbs", &S::evenShowUnavailableThumbs, true, P::Database2),
      flag("WaitForBlobEditing", &S::waitForBlobEditing, true),
      text("FalseExtension", &S::falseExtension, ".vkl", P::Security).withRule(R::EmptyToo),
      flag("AddMP3Tags2DB", &S::addMP3Tags2DB, false, P::Database),
      flag("AddPhotoShopDesc", &S::addPhotoShopDesc, false, P::Database),
      flag("AddFoldersAsKeywords", &S::addFoldersAsKeywords, false, P::Database),
      flag("AddFiledateAsKeyword", &S::addFiledateAsKeyword, false, P::Database),
      flag("AddFilenameAsKeywords", &S::addFilenameAsKeywords, false, P::Database),
      flag("DoubleCheck_CDROM", &S::doubleCheckCDROM, false, P::Advanced),
      flag("RCAddKeywordDlg", &S::rcAddKeywordDlg, false, P::Advanced).withRule(R::ManyKeywords),
      text("WatchDirectoryDirectory", &S::watchDirectoryDirectory),
      text("CameraSource", &S::cameraSource),

      // Viewing, thumbnails and slideshow.
      number("ThumbnailWidth", &S::thumbnailWidth, -1, P::Thumbnails),
      number("ThumbnailHeight", &S::thumbnailHeight, -1, P::Thumbnails),
      number("DiskCacheMaxCount", &S::diskCacheMaxCount, 500, P::Thumbnails),
      flag("JPEGThumbnails", &S::jpegThumbnails, false, P::Thumbnails),
      flag("ThumbQualityHigh", &S::thumbQualityHigh, true, P::Thumbnails),
      flag("PreCacheThumbs", &S::preCacheThumbs, true, P::Thumbnails),
      flag("DELAYED_THUMB_PAINT", &S::delayedThumbPaint, true).readOnly(),
      number("ImagePreloading", &S::imagePreloading, 1, P::Display),
      flag("ImageFastLoading", &S::imageFastLoading, false, P::Main),
      flag("CanCancelLoading", &S::canCancelLoading, true, P::Advanced),
      number("ImageZoomQuality", &S::imageZoomQuality, 1, P::Display),
      flag("ImageShrink", &S::imageShrink, false, P::Main),
      flag("ImageStretch", &S::imageStretch, false, P::Main),
      flag("VideoShrink", &S::videoShrink, true, P::Main),
      flag("VideoStretch", &S::videoStretch, false, P::Main),
      number("DefaultVideoZoom", &S::defaultVideoZoom, 100, P::Main).withRule(R::BelowOneToo),
      TSettingEntry{"BackgroundColour", &S::backgroundColour, "#000000", P::Interface},
      number("LaunchBigMMSize", &S::launchBigMMSize, 20, P::Advanced),
      flag("Launch16bitNames", &S::launch16bitNames, false, P::Advanced),
      flag("MMLoop", &S::mmLoop, false, P::Main),
      flag("FlashAppBeforeVidCap", &S::flashAppBeforeVidCap, true, P::Advanced),
      flag("NewWindowFullSize", &S::newWindowFullSize, true, P::Display),
      flag("ShowNewWindowIcon", &S::showNewWindowIcon, true, P::Display),
      number("NewWindowWidth", &S::newWindowWidth, 400),
      number("NewWindowHeight", &S::newWindowHeight, 400),
      flag("Launch2FS", &S::launch2FS, false, P::Display),
      flag("HideFlyoversInFS", &S::hideFlyoversInFS, true, P::Display),
      flag("HideAllInFS", &S::hideAllInFS, false, P::Display),
      text("SlideshowMode", &S::slideshowMode, "Down", P::Slideshow).withRule(R::SlideshowMode),
      number("SlideshowDelay", &S::slideshowDelay, 2, P::Slideshow),
      flag("LoopSlideshow", &S::loopSlideshow, true, P::Slideshow),
      flag("ShowSSName", &S::showSSName, false, P::Slideshow),
      number("SSMultiHorz", &S::ssMultiHorz, 4, P::Slideshow),
      number("SSMultiVert", &S::ssMultiVert, 3, P::Slideshow),
      flag("ShowPositionInMultiShow", &S::showPositionInMultiShow, true, P::Slideshow),
      flag("HideAllDuringSS", &S::hideAllDuringSS, false, P::Slideshow),
      flag("HideFlyoversInSS", &S::hideFlyoversInSS, true, P::Slideshow),
      flag("ShowSSTrayIcon", &S::showSSTrayIcon, false, P::Slideshow),
      flag("BGMusicEnabled", &S::bgMusicEnabled, false, P::Slideshow),
      flag("BGMusicRandom", &S::bgMusicRandom, false, P::Slideshow),
      number("TransMode", &S::transMode, 1, P::Display),
      number("TransDuration", &S::transDuration, 1500, P::Display),
      text("TransSelection", &S::transSelection, "", P::Display),
      flag("AlternativeSSLoad", &S::alternativeSSLoad, true).readOnly(),
      number("AutoScrollInt", &S::autoScrollInt, 10, P::Main),

      // Image editing and saving.
      number("DefaultJPEGQuality", &S::defaultJPEGQuality, 85, P::Save),
      flag("UseDefaultJPEGComp", &S::useDefaultJPEGComp, true, P::Save),
      flag("AdvancedSave", &S::advancedSave, false, P::Save),
      flag("LosslessSupport", &S::losslessSupport, true, P::Advanced),
      number("defCropRatio", &S::defCropRatio, -1),
      flag("GrayCrop", &S::grayCrop, true),
      flag("ManuallyCrop", &S::manuallyCrop, false),
      flag("CropWindowShowFullSize", &S::cropWindowShowFullSize, false),
      flag("AlwaysShowDlgCrop", &S::alwaysShowDlgCrop, true, P::Advanced),

      // File operations.
      number("defMoveRefAction", &S::defMoveRefAction, 1),
      number("defCopyRefAction", &S::defCopyRefAction, 0),
      flag("UseWindowsMoveCopy", &S::useWindowsMoveCopy, false, P::Advanced),
      flag("ShowDlgProgress", &S::showDlgProgress, true, P::FileDisplay),
      flag("ConfirmDeleteFile", &S::confirmDeleteFile, true, P::FileFunctions),
      flag("MoveToRecycleBin", &S::moveToRecycleBin, true, P::FileFunctions),
      flag("ConfirmDragDrop", &S::confirmDragDrop, true, P::FileFunctions),
      flag("ConfirmQuickMoveFiles", &S::confirmQuickMoveFiles, true, P::FileFunctions),
      flag("MoveFiles", &S::moveFiles, false, P::Main),
      flag("ShowDirectoryBrowserInMove", &S::showDirectoryBrowserInMove, true),
      flag("DisplaySourceDirsInQuickMove", &S::displaySourceDirsInQuickMove, true, P::Advanced),
      text("RenameSuffix", &S::renameSuffix, "^Copy of ", P::FileFunctions),

      // Output and exchange.
      text("DelimitCharacter", &S::delimitCharacter, "#").withRule(R::EmptyToo),
      flag("HTMLLowercase", &S::htmlLowercase, false, P::Advanced),
      number("ConvertEmailFiles", &S::convertEmailFiles, -1, P::Other),
      number("ConvertEmailSizeX", &S::convertEmailSizeX, 800, P::Other),
      number("ConvertEmailSizeY", &S::convertEmailSizeY, 600, P::Other),
      text("PelmoAlbumFolder", &S::pelmoAlbumFolder).readOnly(),
      text("ExternalPrintApp", &S::externalPrintApp).readOnly(),
      text("ExternalPrintAppName", &S::externalPrintAppName).readOnly(),
      flag("AlternativePrintCode", &S::alternativePrintCode, false).readOnly(),

      // Favorites lists.
      flag("ConfirmBookmarkSaves", &S::confirmBookmarkSaves, true, P::Save),
      flag("AlwaysSaveDefaultBookmarkFile", &S::alwaysSaveDefaultBookmarkFile, true, P::Save),

      // Interface and layout.
      flag("SimpleUserInteface", &S::simpleUserInterface, false, P::Interface)
          .strictly()
          .withRule(R::FirstRunAnswer),
      number("TabLayout", &S::tabLayout, 0, P::Interface),
      number("VKLLayout", &S::vklLayout, 1, P::Interface),
      flag("LargeToolbarImages", &S::largeToolbarImages, true, P::Interface).withRule(R::WideScreen),
      flag("ToolbarTitles", &S::toolbarTitles, true, P::Interface),
      text("BackgroundImage", &S::backgroundImage, "", P::Interface),
      flag("ShowHints", &S::showHints, true, P::Advanced),
      flag("BeepOnError", &S::beepOnError, true, P::Interface),
      flag("BeepOnAction", &S::beepOnAction, true, P::Interface),
      flag("UseMouseWheel", &S::useMouseWheel, true, P::Advanced),
      flag("LegacyKeys", &S::legacyKeys, false, P::Advanced),
      flag("ConfirmClosure", &S::confirmClosure, false, P::Advanced),
      flag("TipsOnStart", &S::tipsOnStart, true, P::Main),
      flag("GetStarted", &S::getStarted, true, P::Main),
      number("CurrentIconIndex", &S::currentIconIndex, 0),
      number("OpenDlgHeight", &S::openDlgHeight, 400),
      flag("ZipSupport", &S::zipSupport, true, P::Other).strictly().withRule(R::ZipLibrary),
      flag("ZipExtractProgress", &S::zipExtractProgress, false, P::Other),
      text("ZipChecksum", &S::zipPassword, "", P::Other).inKeyring(),
      flag("RightClickDebug", &S::rightClickDebug, false).readOnly(),

      // Window placement.
      number("VKLeft", &S::vkLeft, 20).clamped(TClampRule::Screen),
      number("VKTop", &S::vkTop, 14).clamped(TClampRule::Screen),
      number("VKWidth", &S::vkWidth, 700).clamped(TClampRule::Screen),
      number("VKHeight", &S::vkHeight, 580).clamped(TClampRule::Screen),
      flag("VKMax", &S::vkMax, false),
      number("FileGridWidth", &S::fileGridWidth, -1).clamped(TClampRule::Panel),
      number("FileGridTop", &S::fileGridTop, -1).clamped(TClampRule::Panel),
      number("CurrentKeywordsHeight", &S::currentKeywordsHeight, -1).clamped(TClampRule::Panel),
      number("NotHeight", &S::notHeight, 0).clamped(TClampRule::Panel),
      number("Mode1Height", &S::mode1Height, 216).withRule(R::Scaled).clamped(TClampRule::Panel),
      number("Mode3Height", &S::mode3Height, 216).withRule(R::Scaled).clamped(TClampRule::Panel),
      number("Mode4Height", &S::mode4Height, 188).withRule(R::Scaled).clamped(TClampRule::Panel),

      // Catalog values and the version mark.
      // The catalog store writes its location itself, in its program-folder form.
      text("DBPath", &S::dbPath, "", P::Catalog).readOnly(),
      flag("TableSharing", &S::tableSharing, false, P::Database),
      // Kept by the catalog's own settings page, which writes it at once.
      flag("Temperamental", &S::temperamental, false, P::Catalog).readOnly(),
      text("Version", &S::version).withRule(R::ProgramVersion),
      flag("DoReset", &S::doReset, false).writeOnly(),

      // Per-category format records.
      text("ImageFormat", &S::imageFormat),
      text("VideoFormat", &S::videoFormat),
      text("SoundFormat", &S::soundFormat),
      text("OfficeFormat", &S::officeFormat),
      text("OtherFormat", &S::otherFormat),
      text("CustomFormat", &S::customFormat),
      text("TextFormat", &S::textFormat),
  };
}

}  // namespace

namespace TSettingsTable {

// Built on the first call under C++'s thread-safe static initialisation and kept for the program's
// lifetime; callers may hold references and pointers into it.
const std::vector<TSettingEntry>& entries() {
  static const std::vector<TSettingEntry> table = buildEntries();
  return table;
}

// Linear search comparing each entry's name in any case, so "mmloop" finds the MMLoop entry;
// returns nullptr when no name matches.
const TSettingEntry* find(QStringView name) {
  for (const TSettingEntry& entry : entries())
    if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// Key of an advisory note's flag in the warning group: note 3 gives "Warning_3_Visible"; any int
// is formatted, including ones beyond kNoteCount.
QString noteValueName(int note) {
  return QStringLiteral("Warning_%1_Visible").arg(note);
}

// Position in this list is the toolbar number used by toolbarVisible and toolbarDefaultVisible,
// and each name is also the key in the toolbars group; the two flags are the toolbar's hidden
// state under the standard and the simplified interface, in the order the toolbar entry type
// declares them.
const std::array<TToolbarEntry, TSettings::kToolbarCount>& toolbars() {
  // Static and constant, so toolbarNames() and toolbarDefaultVisible always read the same list.
  static const std::array<TToolbarEntry, TSettings::kToolbarCount> list{{
      {"Main", false, false},
      {"Status Bar", false, false},
      {"Menu", false, false},
      {"Image Editing", true, true},
      {"Text Editing", false, true},
      {"Multimedia", false, false},
      {"File Grid", true, true},
      {"Slideshow", false, true},
      {"Keywords", false, false},
      {"Description", true, true},
      {"Quick Move/Copy", true, true},
      {"Mixer", true, true},
      {"New Window Main", false, false},
      {"New Window Multimedia", false, false},
      {"New Window Status Bar", false, false},
      {"Internet", true, true},
      {"New Window Internet", false, false},
  }};
  return list;
}

// Visible unless the flag for the given interface hides it: a toolbar whose simplified-interface
// flag is set shows in the standard interface but not in the simplified one.
bool toolbarDefaultVisible(int number, bool simpleInterface) {
  // Out-of-range numbers give false instead of indexing past the array.
  if (number < 0 || number >= TSettings::kToolbarCount) return false;
  const TToolbarEntry& entry = toolbars()[static_cast<size_t>(number)];
  return !(simpleInterface ? entry.hiddenWhenSimple : entry.hidden);
}

// Starts from a default-constructed TSettings and overwrites every field the table names; fields
// outside the table keep their in-class values, and the note and toolbar arrays are set after the
// loop.
TSettings defaults(const TSettingsContext& context) {
  TSettings settings;
  for (const TSettingEntry& entry : entries()) {
    // Dispatch on the member's type, as in readEntry; each branch takes the default out of the
    // variant by its matching type.
    std::visit(
        [&](auto member) {
          using Field = std::remove_cvref_t<decltype(settings.*member)>;
          Field& field = settings.*member;
          if constexpr (std::is_same_v<Field, bool>) {
            // The table value comes first; a matching rule below replaces it entirely.
            field = std::get<bool>(entry.defaultValue);
            // LargeToolbarImages: a screen 1024 wide gives true, one 800 wide gives false.
            if (entry.rule == R::WideScreen) field = context.screen.width > 800;
            // RCAddKeywordDlg turns on only past 200 keywords; an uncounted catalog (-1) gives
            // false.
            if (entry.rule == R::ManyKeywords) field = context.catalogKeywordCount > 200;
            // ZipSupport follows whether the ZIP library is present, so a build without it
            // defaults to off.
            if (entry.rule == R::ZipLibrary) field = context.zipLibraryPresent;
          } else if constexpr (std::is_same_v<Field, std::optional<bool>>) {
            // Optional fields start unset whatever the table gives; textOf then writes them as an
            // empty text.
            field.reset();
          } else if constexpr (std::is_same_v<Field, int>) {
            field = std::get<int>(entry.defaultValue);
            // Mode heights such as 216 are passed through screen.scaled before use, so the default
            // depends on the screen in the context.
            if (entry.rule == R::Scaled) field = context.screen.scaled(field);
            // DBRecordCache: a catalog of 5000 or more files gives 5000; a smaller or uncounted
            // one (-1) gives 999999.
            if (entry.rule == R::RecordCache) field = context.catalogFileCount >= 5000 ? 5000 : 999999;
          } else if constexpr (std::is_same_v<Field, QString>) {
            // The Latin-1 literal from the table becomes the field's text, for example "^Copy of "
            // for RenameSuffix.
            field = QString::fromLatin1(std::get<const char*>(entry.defaultValue));
            // LastDir's empty literal is replaced by the pictures folder from TAppFolders.
            if (entry.rule == R::Pictures) field = TAppFolders::pictures();
          } else {
            // Colour fields parse their literal as a colour name, "#000000" for BackgroundColour.
            field = QColor(QLatin1StringView(std::get<const char*>(entry.defaultValue)));
          }
        },
        entry.field);
  }
  // Every advisory note starts visible; stored flags can hide them when read.
  settings.noteVisible.fill(true);
  // These follow the table's interface default here; TSettingsIo::read recomputes them once the
  // interface choice is known.
  for (int n = 0; n < TSettings::kToolbarCount; ++n)
    settings.toolbarVisible[static_cast<size_t>(n)] = toolbarDefaultVisible(n, settings.simpleUserInterface);
  return settings;
}

}  // namespace TSettingsTable
