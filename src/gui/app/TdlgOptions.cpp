/*
 * Runs the Options dialog: a page list beside a stacked widget, filled by the build functions.
 * Plain controls are bound through mBinder, and the rest are read and written by loadSpecial and
 * applySpecial. OK goes through applyAndAccept, which runs the checks that can keep the dialog
 * open and then the page appliers. It then copies the controls into the settings, reacts to what
 * changed against a snapshot and writes the settings through a hook.
 */
#include "TdlgOptions.h"

#include "TdlgOptions2.h"
#include "app/TAdvisoryNotes.h"
#include "common/TPrompter.h"
#include "platform/TAppFolders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>

TdlgOptions::TdlgOptions(TSettings& settings, TPrompter& prompter, Hooks hooks, QWidget* parent)
    : QDialog(parent), mSettings(settings), mPrompter(prompter), mHooks(std::move(hooks)) {
  setWindowTitle(tr("Options"));
  mPageList = new QListWidget;
  mPageList->setMaximumWidth(170);
  mPages = new QStackedWidget;
  // Rows and pages line up because addPage adds both together, so list row n shows stacked page n.
  connect(mPageList, &QListWidget::currentRowChanged, mPages, &QStackedWidget::setCurrentIndex);

  buildFileDisplayPage();
  buildFileFunctionsPage();
  buildDatabasePages();
  buildSecurityAndThumbnailPages();
  buildDisplayPage();
  buildInterfacePage();
  buildSlideshowPage();
  buildSaveAndOtherPages();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* advanced = buttons->addButton(tr("Advanced Options.."), QDialogButtonBox::ActionRole);
  advanced->setObjectName(QStringLiteral("btnAdvanced"));
  connect(advanced, &QPushButton::clicked, this, [this] {
    TdlgOptions2 dialog(mSettings, this);
    dialog.exec();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgOptions::applyAndAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* body = new QHBoxLayout;
  body->addWidget(mPageList);
  body->addWidget(mPages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(buttons);

  // Loading runs after every build call, since those calls make the controls that load and
  // loadSpecial fill.
  mBinder.load(mSettings);
  loadSpecial();
  mPageList->setCurrentRow(0);
}

QVBoxLayout* TdlgOptions::newPage(const QString& title) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(page);
  addPage(scroll, title);
  return layout;
}

void TdlgOptions::addPage(QWidget* page, const QString& title, std::function<bool()> apply) {
  // Only given appliers are kept; applyAndAccept runs them in page order and stops at the first
  // false.
  if (apply) mPageAppliers.push_back(std::move(apply));
  page->setObjectName(title);
  mPages->addWidget(page);
  mPageList->addItem(title);
}

bool TdlgOptions::showPage(const QString& title) {
  const QList<QListWidgetItem*> found = mPageList->findItems(title, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  mPageList->setCurrentItem(found.first());
  return true;
}

void TdlgOptions::loadSpecial() {
  const TSettings& s = mSettings;
  // Start-folder buttons: 0 remembers the last directory, 1 uses a fixed path, and 2 the pictures
  // folder, chosen when lastDir equals it after cleanPath. applySpecial maps them back.
  const bool pictures = QDir::cleanPath(s.lastDir) == QDir::cleanPath(TAppFolders::pictures());
  mStartFolder->button(s.saveLastDirectory ? 0 : (pictures ? 2 : 1))->setChecked(true);
  mStartFolderPath->setText(s.lastDir);

  // A leading ^ picks place button 0 and is stripped for the edit, so "^old" shows button 0 with
  // "old". applySpecial puts the ^ back only for button 0.
  const bool before = s.renameSuffix.startsWith(u'^');
  mRenamePlace->button(before ? 0 : 1)->setChecked(true);
  mRenameText->setText(before ? s.renameSuffix.mid(1) : s.renameSuffix);

  // A stored value outside 0 to 2 shows as 0 and is written back as 0 on OK.
  mThumbStorage->setCurrentIndex(s.dbThumbSetting >= 0 && s.dbThumbSetting <= 2 ? s.dbThumbSetting : 0);
  int cache = mDiskCache->findData(s.diskCacheMaxCount);
  if (cache < 0) {
    // A size the list does not offer stays as it is unless the user picks another.
    mDiskCache->addItem(tr("%1 Thumbnails").arg(s.diskCacheMaxCount), s.diskCacheMaxCount);
    cache = mDiskCache->count() - 1;
  }
  mDiskCache->setCurrentIndex(cache);
  // Beep index 0 is neither, 1 is errors only, 2 is actions. beepOnAction alone loads as 2 and
  // comes back with beepOnError set too, since apply sets beepOnError for index 1 and up.
  mBeeps->setCurrentIndex(!s.beepOnError && !s.beepOnAction ? 0 : (s.beepOnAction ? 2 : 1));

  // The custom colour is kept apart, so choosing black or gray and then button 2 again still gives
  // it back. Any colour other than black or grayBackground selects button 2.
  mCustomColour = s.backgroundColour;
  const int background =
      s.backgroundColour == QColor(Qt::black) ? 0 : (s.backgroundColour == grayBackground() ? 1 : 2);
  mBackground->button(background)->setChecked(true);

  mSlideshowOrder->setCurrentIndex(std::max(0, mSlideshowOrder->findData(s.slideshowMode)));
  // convertEmailFiles -1 is entry 0, 0 is entry 1, and a positive value is entry 2 with that value
  // in the spin box, which shows 500 otherwise. apply maps the three back the same way.
  mEmailConvert->setCurrentIndex(s.convertEmailFiles < 0 ? 0 : (s.convertEmailFiles == 0 ? 1 : 2));
  mEmailOverKB->setValue(s.convertEmailFiles > 0 ? s.convertEmailFiles : 500);
  // Either size other than -1 turns reduction on. Otherwise the spin boxes show 800 by 600, and
  // apply writes -1 for both.
  const bool reduce = s.convertEmailSizeX != -1 || s.convertEmailSizeY != -1;
  mEmailReduce->setChecked(reduce);
  mEmailWidth->setValue(reduce ? s.convertEmailSizeX : 800);
  mEmailHeight->setValue(reduce ? s.convertEmailSizeY : 600);
  mZipPassword->setText(s.zipPassword);
}

void TdlgOptions::applySpecial(TSettings& s) const {
  switch (mStartFolder->checkedId()) {
    case 0:
      s.saveLastDirectory = true;
      break;
    case 1:
      s.saveLastDirectory = false;
      s.lastDir = mStartFolderPath->text().trimmed();
      break;
    // Covers button 2 and also -1, when no button is checked.
    default:
      s.saveLastDirectory = false;
      s.lastDir = TAppFolders::pictures();
      break;
  }
  s.renameSuffix = (mRenamePlace->checkedId() == 0 ? QStringLiteral("^") : QString()) + mRenameText->text();
  s.dbThumbSetting = mThumbStorage->currentIndex();
  s.diskCacheMaxCount = mDiskCache->currentData().toInt();
  s.beepOnError = mBeeps->currentIndex() >= 1;
  s.beepOnAction = mBeeps->currentIndex() == 2;
  s.backgroundColour = mBackground->checkedId() == 0   ? QColor(Qt::black)
                       : mBackground->checkedId() == 1 ? grayBackground()
                                                       : mCustomColour;
  s.slideshowMode = mSlideshowOrder->currentData().toString();
  s.convertEmailFiles = mEmailConvert->currentIndex() == 0   ? -1
                        : mEmailConvert->currentIndex() == 1 ? 0
                                                             : mEmailOverKB->value();
  s.convertEmailSizeX = mEmailReduce->isChecked() ? mEmailWidth->value() : -1;
  s.convertEmailSizeY = mEmailReduce->isChecked() ? mEmailHeight->value() : -1;
  s.zipPassword = mZipPassword->text();
}

bool TdlgOptions::confirmBackgroundMusic() {
  auto* music = findChild<QCheckBox*>(QStringLiteral("BGMusicEnabled"));
  // Passes when the box is off, there is no count hook, or the playlist has entries. Yes opens the
  // playlist and keeps Options open; any other answer unchecks the box and lets OK go on.
  if (!music->isChecked() || !mHooks.backgroundMusicCount || mHooks.backgroundMusicCount() > 0) return true;
  const TModalResult answer = mPrompter.confirm(tr(
      "You have selected the option to play background music during a slideshow, but have not selected any "
      "files to play!  Do you want to do this now?"));
  if (answer == TModalResult::Yes) {
    if (mHooks.openBackgroundMusicList) mHooks.openBackgroundMusicList();
    return false;
  }
  music->setChecked(false);
  return true;
}

bool TdlgOptions::checkStartFolder() {
  // Only the fixed-path choice is checked. An empty or non-folder path warns, turns to the File
  // Functions page and focuses the path.
  if (mStartFolder->checkedId() != 1) return true;
  const QFileInfo folder(mStartFolderPath->text().trimmed());
  if (!mStartFolderPath->text().trimmed().isEmpty() && folder.isDir()) return true;
  mPrompter.warning(
      tr("The folder that you have entered as the default folder for Browse mode is not valid."));
  showPage(tr("File Functions"));
  mStartFolderPath->setFocus();
  return false;
}

void TdlgOptions::runFollowUps(const TSettings& before) {
  // Each follow-up runs only for a value that differs from before. Thumbnail deletion is offered
  // only when switching to 0 from another value.
  if (mSettings.simpleUserInterface != before.simpleUserInterface && mHooks.switchInterface)
    mHooks.switchInterface(mSettings.simpleUserInterface);
  if (mSettings.tableSharing != before.tableSharing)
    mPrompter.information(
        tr("Changes to Database sharing will not take effect until you restart Tallyframe Manager"));
  if (mSettings.dbThumbSetting == 0 && before.dbThumbSetting != 0) {
    const TModalResult answer = mPrompter.confirm(tr("You are no longer using database thumbnail storage, do "
                                                     "you want to delete all the thumbnails that are "
                                                     "currently in your database?"),
                                                  TPrompt::Ok | TPrompt::Cancel);
    if (answer == TModalResult::Yes && mHooks.deleteCatalogThumbnails) mHooks.deleteCatalogThumbnails();
  }
  // A new, non-empty background image that cannot be read only warns, and the setting is kept.
  if (!mSettings.backgroundImage.isEmpty() && mSettings.backgroundImage != before.backgroundImage &&
      !QImageReader(mSettings.backgroundImage).canRead())
    mPrompter.warning(tr("Error loading your background file!"));
}

bool TdlgOptions::applyAndAccept() {
  // Everything that keeps the dialog open is asked before anything changes.
  if (!confirmBackgroundMusic() || !checkStartFolder()) return false;
  // Appliers run before the snapshot, so anything they write into mSettings is already in before
  // and brings no follow-up.
  for (const auto& applyPage : mPageAppliers)
    if (!applyPage()) return false;
  const TSettings before = mSettings;
  mBinder.apply(mSettings);
  applySpecial(mSettings);
  runFollowUps(before);
  // Settings are written only after every change and follow-up, and the dialog closes only after
  // that.
  if (mHooks.writeSettings) mHooks.writeSettings();
  accept();
  return true;
}

void TdlgOptions::setAllUsageTips(bool visible) {
  // This changes mSettings at once, so Cancel does not undo it.
  TAdvisoryNotes::setAllVisible(mSettings, visible);
  mPrompter.information(visible ? tr("Every usage tip will be shown again when it is relevant.")
                                : tr("Usage tips will no longer be shown."));
}
