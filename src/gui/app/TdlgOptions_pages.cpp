// The pages of the Options dialog: which controls each shows and which
// setting each control edits.
#include "TdlgOptions.h"

#include "transfer/TMetadataExchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Adds an empty form layout at the end of the page and returns it, so label and field rows are
// appended after whatever the page already holds.
QFormLayout* addForm(QVBoxLayout* page) {
  auto* form = new QFormLayout;
  page->addLayout(form);
  return form;
}

// Creates one radio button per caption in the given layout and groups them with ids equal to the
// caption's index, so button(1) is the second caption and checkedId matches the 0/1/2 codes listed
// in the header. Each radio is named after the group plus its index, e.g. StartFolder0 to
// StartFolder2. The group is a plain QObject, so owner keeps it and deletes it with itself; the
// radios get their widget parent from the layout they are added to.
QButtonGroup* addRadios(QVBoxLayout* layout, QObject* owner, const QStringList& captions,
                        const QString& name) {
  auto* group = new QButtonGroup(owner);
  group->setObjectName(name);
  for (int i = 0; i < captions.size(); ++i) {
    auto* radio = new QRadioButton(captions[i]);
    radio->setObjectName(name + QString::number(i));
    layout->addWidget(radio);
    group->addButton(radio, i);
  }
  return group;
}

// The group box is placed in the page, which owns it; callers give it a layout by passing it to a
// new layout's constructor.
QGroupBox* addGroup(QVBoxLayout* page, const QString& title) {
  auto* group = new QGroupBox(title);
  page->addWidget(group);
  return group;
}

}  // namespace

// Most rows go through mBinder, which is given each control's caption, object name and TSettings
// field. The four Hide boxes bind fields named show..., each with a trailing true argument.
void TdlgOptions::buildFileDisplayPage() {
  QVBoxLayout* page = newPage(tr("File Display"));
  mBinder.check(page, tr("Hide 'Hidden' Files"), "ShowHiddenFiles", &TSettings::showHiddenFiles, true);
  mBinder.check(page, tr("Hide System Files"), "ShowSystemFiles", &TSettings::showSystemFiles, true);
  mBinder.check(page, tr("Hide Shortcut Files"), "ShowShortcuts", &TSettings::showShortcuts, true);
  mBinder.check(page, tr("Hide Thumbnail Files (*_thb.*)"), "ShowTHBFiles", &TSettings::showTHBFiles, true);
  mBinder.check(page, tr("Hide file extensions in the thumbnail view"), "HideFileExt",
                &TSettings::hideFileExt);
  mBinder.check(page, tr("Show only images/icons when in Small Thumbs display mode"), "IconInfoButtonOnly",
                &TSettings::iconInfoButtonOnly);
  mBinder.check(page, tr("Display thumbnails as buttons"), "ThumbnailButtons", &TSettings::thumbnailButtons);
  mBinder.check(page, tr("Show progress dialog when moving, copying and deleting files"), "ShowDlgProgress",
                &TSettings::showDlgProgress);
  QFormLayout* form = addForm(page);
  mBinder.choice(form, tr("File size display:"), "FileSizeDetailLevel", &TSettings::fileSizeDetailLevel,
                 {tr("Low (Always shown in KB)"), tr("Normal (Shown in KB if over 1KB)"),
                  tr("Detailed (Shown in bytes unless over 1MB)")});
  // -1 is the low end of both column-width ranges and is paired with the text Default.
  mBinder.number(form, tr("Small thumbs column width:"), "IconInfoColumnWidth",
                 &TSettings::iconInfoColumnWidth, -1, 100000, tr("Default"));
  mBinder.number(form, tr("File names column width:"), "FilenameColumnWidth", &TSettings::filenameColumnWidth,
                 -1, 100000, tr("Default"));
  page->addStretch();
}

void TdlgOptions::buildFileFunctionsPage() {
  QVBoxLayout* page = newPage(tr("File Functions"));
  // The start-folder radios and path edit are built by hand, not through mBinder; the header lists
  // them among the controls with rules of their own, id 1 being Default to.. which uses the path.
  auto* start = new QVBoxLayout(addGroup(page, tr("Folders Mode Startup Directory")));
  mStartFolder = addRadios(start, this,
                           {tr("Remember folder from previous session"), tr("Default to.."),
                            tr("Default to 'My Pictures' folder")},
                           QStringLiteral("StartFolder"));
  auto* pathRow = new QHBoxLayout;
  mStartFolderPath = new QLineEdit;
  mStartFolderPath->setObjectName(QStringLiteral("LastDir"));
  auto* browse = new QPushButton(tr("Browse..."));
  // Cancelling the folder dialog returns an empty string and leaves both the path and the radios
  // as they were; a picked folder also selects Default to.. (id 1), so the path shown and the
  // radio choice agree.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Select Folder"), mStartFolderPath->text());
    if (folder.isEmpty()) return;
    mStartFolderPath->setText(folder);
    mStartFolder->button(1)->setChecked(true);
  });
  pathRow->addWidget(mStartFolderPath);
  pathRow->addWidget(browse);
  start->addLayout(pathRow);

  mBinder.check(page, tr("Allow in-place folder renaming"), "DirectoryRenaming",
                &TSettings::directoryRenaming);
  mBinder.check(page, tr("Confirm file deletion"), "ConfirmDeleteFile", &TSettings::confirmDeleteFile);
  mBinder.check(page, tr("Move deleted files to the trash"), "MoveToRecycleBin",
                &TSettings::moveToRecycleBin);
  mBinder.check(page, tr("Confirm drag-and-drop actions"), "ConfirmDragDrop", &TSettings::confirmDragDrop);
  mBinder.check(page, tr("Confirm Quick Move/Copy"), "ConfirmQuickMoveFiles",
                &TSettings::confirmQuickMoveFiles);

  // Ids 0 and 1 mean before and after; the text to add goes in the one line edit, named
  // RenameSuffix, whichever radio is chosen.
  auto* rename = new QVBoxLayout(addGroup(page, tr("When a file of the same name exists")));
  mRenamePlace = addRadios(rename, this, {tr("Before the filename add:"), tr("After the filename add:")},
                           QStringLiteral("RenamePlace"));
  mRenameText = new QLineEdit;
  mRenameText->setObjectName(QStringLiteral("RenameSuffix"));
  rename->addWidget(mRenameText);
  page->addStretch();
}

void TdlgOptions::buildDatabasePages() {
  QVBoxLayout* page = newPage(tr("Database"));
  mBinder.check(page, tr("Always do the default DB record action without prompting"),
                "AlwaysDoDefaultDBRecordAction", &TSettings::alwaysDoDefaultDBRecordAction);
  mBinder.check(page, tr("Confirm insertion of files into database (when not using Wizard)"),
                "ConfirmFileInsert", &TSettings::confirmFileInsert);
  mBinder.check(page, tr("Prompt for a drive name when adding new source folders"), "PromptForCDName",
                &TSettings::promptForCDName);
  mBinder.check(page, tr("Add Artist and Genre Tags from MP3 files as DB Keywords"), "AddMP3Tags2DB",
                &TSettings::addMP3Tags2DB);
  mBinder.check(page, tr("Insert Photoshop descriptions and keywords into the database"), "AddPhotoShopDesc",
                &TSettings::addPhotoShopDesc);
  mBinder.check(page, tr("Add the folders within filenames as DB keywords"), "AddFoldersAsKeywords",
                &TSettings::addFoldersAsKeywords);
  mBinder.check(page, tr("Add the file date as a DB keyword"), "AddFiledateAsKeyword",
                &TSettings::addFiledateAsKeyword);
  mBinder.check(page, tr("Add the words within filenames as DB keywords"), "AddFilenameAsKeywords",
                &TSettings::addFilenameAsKeywords);
  mBinder.check(page, tr("Share access to Tallyframe Databases (lowers performance)"), "TableSharing",
                &TSettings::tableSharing);
  page->addStretch();

  QVBoxLayout* second = newPage(tr("Database 2"));
  mBinder.check(second, tr("Generate a unique ID for files upon insertion"), "CreateCheckSumOnInsert",
                &TSettings::createCheckSumOnInsert);
  mBinder.check(second, tr("Check for duplicates when inserting a new file"), "CheckCheckSumOnInsert",
                &TSettings::checkCheckSumOnInsert);
  mBinder.check(second, tr("Files given keywords leave the unassigned files list at once"),
                "HideAssignedInstantly", &TSettings::hideAssignedInstantly);
  // The object name comes from TMetadataExchange::kWriteSetting rather than a literal, so this
  // control shares that constant with the metadata code.
  mBinder.check(second, tr("Write metadata to files when keywords change"), TMetadataExchange::kWriteSetting,
                &TSettings::writeMetadataToFiles);
  mBinder.check(second, tr("Show a default thumbnail for files that are missing/unavailable"),
                "EvenShowUnavailableThumbs", &TSettings::evenShowUnavailableThumbs, true);
  // Built by hand rather than through mBinder; its indices 0, 1 and 2 follow the captions: never,
  // images on removable drives, always.
  mThumbStorage = new QComboBox;
  mThumbStorage->setObjectName(QStringLiteral("DBThumbSetting"));
  mThumbStorage->addItems({tr("Never store thumbnails within the database"),
                           tr("Store thumbnails of images on removable drives"),
                           tr("Always store thumbnails within the database")});
  addForm(second)->addRow(tr("Catalog thumbnails:"), mThumbStorage);
  second->addStretch();
}

void TdlgOptions::buildSecurityAndThumbnailPages() {
  QVBoxLayout* security = newPage(tr("Security"));
  mBinder.text(addForm(security), tr("False extension for stored files:"), "FalseExtension",
               &TSettings::falseExtension);
  security->addStretch();

  QVBoxLayout* page = newPage(tr("Thumbnails"));
  QFormLayout* form = addForm(page);
  // Both thumbnail sizes run from -1, paired with the text Default, up to 2000.
  mBinder.number(form, tr("Thumbnail width:"), "ThumbnailWidth", &TSettings::thumbnailWidth, -1, 2000,
                 tr("Default"));
  mBinder.number(form, tr("Thumbnail height:"), "ThumbnailHeight", &TSettings::thumbnailHeight, -1, 2000,
                 tr("Default"));
  mDiskCache = new QComboBox;
  mDiskCache->setObjectName(QStringLiteral("DiskCacheMaxCount"));
  const QStringList cacheNames = {tr("No Stored Thumbnails"), tr("Low (250 Thumbnails)"),
                                  tr("Typical (1000 Thumbnails)"), tr("High (2500 Thumbnails)"),
                                  tr("Unlimited Storage")};
  // Each entry carries its thumbnail count as item data, matched to cacheNames by index: Typical
  // is index 2 with data 1000, Unlimited is index 4 with data 9999. The loop reads both arrays
  // with the same index, so a new name needs a size at the same position.
  const int cacheSizes[] = {0, 250, 1000, 2500, 9999};  // 9999: no limit
  for (int i = 0; i < cacheNames.size(); ++i) mDiskCache->addItem(cacheNames[i], cacheSizes[i]);
  form->addRow(tr("Thumbnail storage:"), mDiskCache);
  mBinder.check(page, tr("Store cached thumbnails as JPEG"), "JPEGThumbnails", &TSettings::jpegThumbnails);
  mBinder.check(page, tr("Display High Quality Thumbnails"), "ThumbQualityHigh",
                &TSettings::thumbQualityHigh);
  mBinder.check(page, tr("Pre-cache Thumbnails"), "PreCacheThumbs", &TSettings::preCacheThumbs);
  page->addStretch();
}

void TdlgOptions::buildDisplayPage() {
  QVBoxLayout* page = newPage(tr("Display"));
  QFormLayout* form = addForm(page);
  // mBinder.choice gets only captions, so a caption's position in its list is all that ties it to
  // the setting; reordering or removing one shifts every caption after it.
  mBinder.choice(
      form, tr("Image pre-loading:"), "ImagePreloading", &TSettings::imagePreloading,
      {tr("Never pre-load images"), tr("Only pre-load during a slideshow"), tr("Always pre-load images")});
  mBinder.choice(form, tr("Zoom quality:"), "ImageZoomQuality", &TSettings::imageZoomQuality,
                 {tr("Low Quality - FASTEST"), tr("Medium (Delayed)"), tr("Medium "),
                  tr("High Quality (Delayed)"), tr("High Quality - SLOWEST")});
  mBinder.choice(form, tr("Transitions:"), "TransMode", &TSettings::transMode,
                 {tr("Never display Transition Effects"), tr("Only display during a Slideshow"),
                  tr("During a Slideshow or in Full-Screen"), tr("Always display Transition Effects")});
  // The duration runs from 0 to 60000 ms, so at most one minute.
  mBinder.number(form, tr("Transition duration (ms):"), "TransDuration", &TSettings::transDuration, 0, 60000);
  mBinder.text(form, tr("Transition effects:"), "TransSelection", &TSettings::transSelection);
  mBinder.check(page, tr("Resize new image windows to fit image"), "NewWindowFullSize",
                &TSettings::newWindowFullSize, true);
  mBinder.check(page, tr("Show icon in Windows task bar for each new window"), "ShowNewWindowIcon",
                &TSettings::showNewWindowIcon);
  mBinder.check(page, tr("Always display images launched from Explorer Full-Screen"), "Launch2FS",
                &TSettings::launch2FS);
  mBinder.check(page, tr("Hide flyover tools in full-screen display"), "HideFlyoversInFS",
                &TSettings::hideFlyoversInFS);
  mBinder.check(page, tr("Hide toolbars and status bar in full-screen display"), "HideAllInFS",
                &TSettings::hideAllInFS);
  page->addStretch();
}

void TdlgOptions::buildInterfacePage() {
  QVBoxLayout* page = newPage(tr("Interface"));
  // SimpleUserInteface is the object name exactly as written; any lookup of this control by name
  // has to use the same spelling.
  mBinder.check(page, tr("Simplified &User Interface"), "SimpleUserInteface", &TSettings::simpleUserInterface);
  mBinder.check(page, tr("Display large toolbar buttons"), "LargeToolbarImages",
                &TSettings::largeToolbarImages);
  mBinder.check(page, tr("Display titles on toolbars"), "ToolbarTitles", &TSettings::toolbarTitles);
  QFormLayout* form = addForm(page);
  mBinder.choice(form, tr("Tabs:"), "TabLayout", &TSettings::tabLayout,
                 {tr("Tabs on Left, Caption and Image"), tr("Tabs on Left, Image Only"),
                  tr("Tabs at Top, Caption Only"), tr("Tabs at Top, Image Only")});
  // Screen layout is limited to the values 1 through 6.
  mBinder.number(form, tr("Screen layout:"), "VKLLayout", &TSettings::vklLayout, 1, 6);
  mBinder.text(form, tr("Toolbar background picture:"), "BackgroundImage", &TSettings::backgroundImage);
  // Built by hand rather than through mBinder; indices 0 to 2 run from never beeping to beeping on
  // errors and completed actions.
  mBeeps = new QComboBox;
  mBeeps->setObjectName(QStringLiteral("Beeps"));
  mBeeps->addItems({tr("Never Beep"), tr("Beep Only on Error"), tr("Beep on Error and Completed Action")});
  form->addRow(tr("Message Beeps:"), mBeeps);

  auto* colours = new QVBoxLayout(addGroup(page, tr("Viewer background")));
  // Ids 0, 1 and 2 stand for the default colours, the fixed grey from grayBackground and the
  // colour held in mCustomColour.
  mBackground = addRadios(colours, this, {tr("Default Colors"), tr("Gray with Shadow"), tr("Custom Color")},
                          QStringLiteral("BackgroundColour"));
  auto* pick = new QPushButton(tr("Choose Color..."));
  // The colour dialog opens on the last custom colour. Cancelling it returns an invalid colour and
  // leaves colour and radios unchanged; a picked colour is kept and also selects Custom Color (id
  // 2).
  connect(pick, &QPushButton::clicked, this, [this] {
    const QColor colour = QColorDialog::getColor(mCustomColour, this);
    if (!colour.isValid()) return;
    mCustomColour = colour;
    mBackground->button(2)->setChecked(true);
  });
  colours->addWidget(pick);

  auto* tips = new QVBoxLayout(addGroup(page, tr("Usage Tips")));
  auto* showAll = new QPushButton(tr("Set all Usage Tips to be displayed when relevant"));
  showAll->setObjectName(QStringLiteral("btnShowAllTips"));
  auto* hideAll = new QPushButton(tr("Disable the display of all Usage Tips"));
  hideAll->setObjectName(QStringLiteral("btnHideAllTips"));
  // The buttons call setAllUsageTips when clicked, with true to show every tip and false to hide
  // them all.
  connect(showAll, &QPushButton::clicked, this, [this] { setAllUsageTips(true); });
  connect(hideAll, &QPushButton::clicked, this, [this] { setAllUsageTips(false); });
  tips->addWidget(showAll);
  tips->addWidget(hideAll);
  page->addStretch();
}

void TdlgOptions::buildSlideshowPage() {
  QVBoxLayout* page = newPage(tr("Slideshow"));
  QFormLayout* form = addForm(page);
  mSlideshowOrder = new QComboBox;
  mSlideshowOrder->setObjectName(QStringLiteral("SlideshowMode"));
  // Each item carries a fixed string as data, so the captions can be translated while Down, Up and
  // Random stay the same in every language.
  mSlideshowOrder->addItem(tr("Forward"), QStringLiteral("Down"));
  mSlideshowOrder->addItem(tr("Backward"), QStringLiteral("Up"));
  mSlideshowOrder->addItem(tr("Random"), QStringLiteral("Random"));
  form->addRow(tr("Order:"), mSlideshowOrder);
  // The delay runs from 0 to 1000, and the multishow grid from 1 to 20 each way, so one grid holds
  // at most 20 × 20 = 400 images.
  mBinder.number(form, tr("Delay:"), "SlideshowDelay", &TSettings::slideshowDelay, 0, 1000);
  mBinder.number(form, tr("Multishow images across:"), "SSMultiHorz", &TSettings::ssMultiHorz, 1, 20);
  mBinder.number(form, tr("Multishow images down:"), "SSMultiVert", &TSettings::ssMultiVert, 1, 20);
  mBinder.check(page, tr("Loop Slideshow Indefinitely"), "LoopSlideshow", &TSettings::loopSlideshow);
  mBinder.check(page, tr("Display filename and description over image during slideshow"), "ShowSSName",
                &TSettings::showSSName);
  mBinder.check(page, tr("Highlight current Multishow Image"), "ShowPositionInMultiShow",
                &TSettings::showPositionInMultiShow);
  mBinder.check(page, tr("Show slideshows full screen"), "HideAllDuringSS", &TSettings::hideAllDuringSS);
  mBinder.check(page, tr("Hide flyover tools during a slideshow"), "HideFlyoversInSS",
                &TSettings::hideFlyoversInSS);
  mBinder.check(page, tr("Show a tray icon during a slideshow"), "ShowSSTrayIcon",
                &TSettings::showSSTrayIcon);
  mBinder.check(page, tr("Play Background Music during Slideshow"), "BGMusicEnabled",
                &TSettings::bgMusicEnabled);
  mBinder.check(page, tr("Play background music in random order"), "BGMusicRandom",
                &TSettings::bgMusicRandom);
  page->addStretch();
}

void TdlgOptions::buildSaveAndOtherPages() {
  QVBoxLayout* save = newPage(tr("Save"));
  // JPEG quality is a percentage limited to 1 through 100.
  mBinder.number(addForm(save), tr("JPEG quality (%):"), "DefaultJPEGQuality", &TSettings::defaultJPEGQuality,
                 1, 100);
  mBinder.check(save, tr("Always use this setting when saving JPEG's (No confirmation)"),
                "UseDefaultJPEGComp", &TSettings::useDefaultJPEGComp);
  mBinder.check(save, tr("Display advanced image save dialog"), "AdvancedSave", &TSettings::advancedSave);
  mBinder.check(save, tr("Confirm before saving Favorites list changes"), "ConfirmBookmarkSaves",
                &TSettings::confirmBookmarkSaves);
  mBinder.check(save, tr("Always save the default Favorites list"), "AlwaysSaveDefaultBookmarkFile",
                &TSettings::alwaysSaveDefaultBookmarkFile);
  save->addStretch();

  QVBoxLayout* page = newPage(tr("Other"));
  auto* email = new QFormLayout(addGroup(page, tr("E-mailing pictures")));
  // The three conversion choices are indices 0 to 2; only the last one names a size, and
  // mEmailOverKB supplies it in KB, from 1 to 1000000.
  mEmailConvert = new QComboBox;
  mEmailConvert->setObjectName(QStringLiteral("ConvertEmailFiles"));
  mEmailConvert->addItems({tr("Send files as they are"), tr("Always send JPEG versions"),
                           tr("Send JPEG versions of files larger than")});
  mEmailOverKB = new QSpinBox;
  mEmailOverKB->setRange(1, 1000000);
  mEmailOverKB->setSuffix(tr(" KB"));
  // addRow with two widgets puts the combo box in the label column and the KB spin box beside it
  // as the field.
  email->addRow(mEmailConvert, mEmailOverKB);
  mEmailReduce = new QCheckBox(tr("Reduce size to:"));
  mEmailReduce->setObjectName(QStringLiteral("ConvertEmailSize"));
  auto* size = new QHBoxLayout;
  mEmailWidth = new QSpinBox;
  mEmailHeight = new QSpinBox;
  // Width and height share the range 1 to 100000.
  for (QSpinBox* spin : {mEmailWidth, mEmailHeight}) {
    spin->setRange(1, 100000);
    size->addWidget(spin);
  }
  // Inserted at position 1, after the width box, so the row reads width × height.
  size->insertWidget(1, new QLabel(QStringLiteral("×")));
  email->addRow(mEmailReduce, size);

  mBinder.check(page, tr("Browse ZIP archives as folders"), "ZipSupport", &TSettings::zipSupport);
  mBinder.check(page, tr("Show progress while extracting from ZIP archives"), "ZipExtractProgress",
                &TSettings::zipExtractProgress);
  // Password echo masks the typed characters on screen; the control's object name is ZipChecksum.
  mZipPassword = new QLineEdit;
  mZipPassword->setObjectName(QStringLiteral("ZipChecksum"));
  mZipPassword->setEchoMode(QLineEdit::Password);
  addForm(page)->addRow(tr("Remembered ZIP password:"), mZipPassword);
  page->addStretch();
}
