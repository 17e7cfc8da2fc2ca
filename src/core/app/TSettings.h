#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// Every user preference of the program, in memory. The main window fills it
// once at start (TSettingsIo::read) and writes it back on Options OK and at
// exit; between those points these values are authoritative and the rest of
// the program reads them from here, never from the settings file.
//
// Plain data: no invariants beyond the ranges that reading applies. Its
// defaults come from TSettingsTable::defaults(). GUI thread only, like the
// windows that use it.
struct TSettings {
  static constexpr int kNoteCount = 55;
  static constexpr int kToolbarCount = 17;

  // Search, lists and folders.
  int mode = 0;
  int searchMethod = 0;
  int currentFilter = 0;
  int fileDisplayMode = 0;
  int dbRecordCache = 0;
  bool cacheAllSearchRec = false;
  bool dbSearchOnly = false;
  bool hideAssignedInstantly = false;
  bool writeMetadataToFiles = false;
  bool confirmDBLoad = false;
  QString noCacheSortColumn;
  std::optional<bool> noCacheSortAscending;  // none: no sorting
  QString cachedSortColumn;
  std::optional<bool> cachedSortAscending;
  bool showHiddenFiles = false;
  bool showSystemFiles = false;
  bool showShortcuts = false;
  bool showTHBFiles = false;
  bool hideFileExt = false;
  int fileSizeDetailLevel = 0;
  bool iconInfoButtonOnly = false;
  bool thumbnailButtons = false;
  int iconInfoColumnWidth = 0;
  int filenameColumnWidth = 0;
  QString lastDir;
  bool saveLastDirectory = false;
  bool dynamicUpdate = false;
  bool directoryRenaming = false;
  bool delayedDirectoryChange = false;
  QString cdRomDrive;
  QString selectedSourceDirs;

  // Catalog entries and intake.
  int defaultDBRecordAction = 0;
  bool alwaysDoDefaultDBRecordAction = false;
  int afterInsertDBFile = 0;
  bool confirmFileInsert = false;
  bool promptForCDName = false;
  bool createCheckSumOnInsert = true;
  bool checkCheckSumOnInsert = true;
  int dbThumbSetting = 0;
  bool evenShowUnavailableThumbs = false;
  bool waitForBlobEditing = false;
  QString falseExtension;
  bool addMP3Tags2DB = false;
  bool addPhotoShopDesc = false;
  bool addFoldersAsKeywords = false;
  bool addFiledateAsKeyword = false;
  bool addFilenameAsKeywords = false;
  bool doubleCheckCDROM = false;
  bool rcAddKeywordDlg = false;
  QString watchDirectoryDirectory;
  QString cameraSource;

  // Viewing, thumbnails and slideshow.
  int thumbnailWidth = 0;
  int thumbnailHeight = 0;
  int diskCacheMaxCount = 0;
  bool jpegThumbnails = false;
  bool thumbQualityHigh = false;
  bool preCacheThumbs = false;
  bool delayedThumbPaint = false;
  int imagePreloading = 0;
  bool imageFastLoading = false;
  bool canCancelLoading = false;
  int imageZoomQuality = 0;
  bool imageShrink = false;
  bool imageStretch = false;
  bool videoShrink = false;
  bool videoStretch = false;
  int defaultVideoZoom = 0;
  QColor backgroundColour;
  int launchBigMMSize = 0;
  bool launch16bitNames = false;
  bool mmLoop = false;
  bool flashAppBeforeVidCap = false;
  bool newWindowFullSize = false;
  bool showNewWindowIcon = false;
  int newWindowWidth = 0;
  int newWindowHeight = 0;
  bool launch2FS = false;
  bool hideFlyoversInFS = false;
  bool hideAllInFS = false;
  QString slideshowMode;  // "Up", "Random" or "Down"
  int slideshowDelay = 0;
  bool loopSlideshow = false;
  bool showSSName = false;
  int ssMultiHorz = 0;
  int ssMultiVert = 0;
  bool showPositionInMultiShow = false;
  bool hideAllDuringSS = false;
  bool hideFlyoversInSS = false;
  bool showSSTrayIcon = false;
  bool bgMusicEnabled = false;
  bool bgMusicRandom = false;
  int transMode = 0;
  int transDuration = 0;
  QString transSelection;
  bool alternativeSSLoad = false;
  int autoScrollInt = 0;

  // Image editing and saving.
  int defaultJPEGQuality = 0;
  bool useDefaultJPEGComp = false;
  bool advancedSave = false;
  bool losslessSupport = false;
  int defCropRatio = 0;
  bool grayCrop = false;
  bool manuallyCrop = false;
  bool cropWindowShowFullSize = false;
  bool alwaysShowDlgCrop = false;

  // File operations.
  int defMoveRefAction = 0;
  int defCopyRefAction = 0;
  bool useWindowsMoveCopy = false;
  bool showDlgProgress = false;
  bool confirmDeleteFile = false;
  bool moveToRecycleBin = false;
  bool confirmDragDrop = false;
  bool confirmQuickMoveFiles = false;
  bool moveFiles = false;
  bool showDirectoryBrowserInMove = false;
  bool displaySourceDirsInQuickMove = false;
  QString renameSuffix;  // a leading "^" puts the text before the name

  // Output and exchange.
  QString delimitCharacter;
  bool htmlLowercase = false;
  int convertEmailFiles = 0;
  int convertEmailSizeX = 0;
  int convertEmailSizeY = 0;
  QString pelmoAlbumFolder;
  QString externalPrintApp;
  QString externalPrintAppName;
  bool alternativePrintCode = false;

  // Favorites lists.
  bool confirmBookmarkSaves = false;
  bool alwaysSaveDefaultBookmarkFile = false;

  // Interface and layout.
  bool simpleUserInterface = false;
  int tabLayout = 0;
  int vklLayout = 0;
  bool largeToolbarImages = false;
  bool toolbarTitles = false;
  QString backgroundImage;
  bool showHints = false;
  bool beepOnError = false;
  bool beepOnAction = false;
  bool useMouseWheel = false;
  bool legacyKeys = false;
  bool confirmClosure = false;
  bool tipsOnStart = false;
  bool getStarted = false;
  int currentIconIndex = 0;
  int openDlgHeight = 0;
  bool zipSupport = false;
  bool zipExtractProgress = false;
  // The remembered ZIP password: kept in the desktop keyring, never in the
  // settings file; empty when none is remembered.
  QString zipPassword;
  bool rightClickDebug = false;

  // Window placement. The panel sizes are -1 until the window has measured
  // them (TWindowPlacement::fitPanels fills and limits them).
  int vkLeft = 0;
  int vkTop = 0;
  int vkWidth = 0;
  int vkHeight = 0;
  bool vkMax = false;
  int fileGridWidth = -1;
  int fileGridTop = -1;
  int currentKeywordsHeight = -1;
  int notHeight = 0;
  int mode1Height = 0;
  int mode3Height = 0;
  int mode4Height = 0;

  // Catalog values (read by the catalog store) and the version mark. An empty
  // version marks the first start.
  QString dbPath;
  bool tableSharing = false;
  bool temperamental = false;
  QString version;
  // A reset request for older versions; always written as "False".
  bool doReset = false;

  // Per-category format records, kept in the format registry's own text form.
  QString imageFormat;
  QString videoFormat;
  QString soundFormat;
  QString officeFormat;
  QString otherFormat;
  QString customFormat;
  QString textFormat;

  // Show flag of each advisory note ("Warning" group).
  std::array<bool, kNoteCount> noteVisible{};
  // Visibility of each toolbar ("Toolbars" group), by entry number.
  std::array<bool, kToolbarCount> toolbarVisible{};

  bool isFirstStart() const { return version.isEmpty(); }
};
