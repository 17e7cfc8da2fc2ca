// The main window's side of the settings: reading them at start, applying
// the tool bars and the placement, the Options dialogs, and writing back.
#include "TfrmMain.h"

#include "TSplash.h"
#include "app/TSettingsIo.h"
#include "app/TdlgInterfaceChoice.h"
#include "app/TdlgMusicPlaylist.h"
#include "app/TdlgOptions.h"
#include "app/TdlgOptions2.h"
#include "app/TMainView.h"
#include "catalog/TDatabaseSettingsPage.h"
#include "catalog/TdmCatalogData.h"
#include "platform/TAppFolders.h"
#include "platform/TSettingsStore.h"

#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

void TfrmMain::showOptions(bool advanced, const QString& page) {
  beginDialogDisplay();
  if (advanced) {
    TdlgOptions2 dialog(mSettings, this);
    if (dialog.exec() == QDialog::Accepted) writeSettings();
  } else {
    TdlgOptions::Hooks hooks;
    hooks.writeSettings = [this] { writeSettings(); };
    hooks.backgroundMusicCount = [] { return TdlgMusicPlaylist::entryCount(); };
    hooks.openBackgroundMusicList = [this] {
      TdlgMusicPlaylist playlist(mFormats.GetSoundFormatFilter(), mSettings.bgMusicRandom, this);
      if (playlist.exec() == QDialog::Accepted) mSettings.bgMusicRandom = playlist.randomOrder();
    };
    hooks.switchInterface = [this](bool simple) {
      mView->setSimpleUser(simple, true);
      mView->resetEverything();
    };
    hooks.deleteCatalogThumbnails = [this] {
      if (!mCatalog || !mCatalog->active()) return;
      if (mCatalog->emptyTheTable(QStringLiteral("vkl_file_thumb"))) mCatalog->setThumbnailsStored(false);
    };
    TdlgOptions dialog(mSettings, *mPrompter, hooks, this);
    if (mCatalog && mCatalog->active()) {
      auto* catalogPage = new TDatabaseSettingsPage(*mCatalog, *mStore, &dialog);
      dialog.addPage(catalogPage, tr("Database Settings"), [catalogPage] { return catalogPage->apply(); });
    }
    if (!page.isEmpty()) (void)dialog.showPage(page);
    if (dialog.exec() == QDialog::Accepted) {
      mModeDisplay->updateCaption();
      mView->applyToolbars();
      mDatabasePage->applySettings();
      mFoldersPage->applyFolderViewSettings();
    }
  }
  endDialogDisplay();
}

void TfrmMain::readSettings() {
  TSettingsContext context;
  if (const QScreen* screen = this->screen()) {
    context.screen.width = screen->geometry().width();
    context.screen.height = screen->geometry().height();
    context.screen.dpi = qRound(screen->logicalDotsPerInch());
  }
  if (mCatalog && mCatalog->active()) {
    context.catalogFileCount = mCatalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_file")).toInt();
    context.catalogKeywordCount = mCatalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_keyw")).toInt();
  }
  context.askSimpleInterface = [this] {
    if (mSplash) mSplash->hide();
    return TdlgInterfaceChoice::askSimpleInterface(this);
  };
  context.keyring = mKeyring.isAvailable() ? &mKeyring : nullptr;
  mSettings = TSettingsIo::read(*mStore, context);
  mSettingsAsRead = mSettings;
  // A first start writes every value once, the answers of its questions among them.
  mWriteAllSettings = mSettings.isFirstStart();
  // The advisory notes' texts; without the file no note is shown.
  if (const TStatus notes = mView->notes().load(TAdvisoryNotes::defaultPath()); !notes)
    qWarning("tallyframe: %s", qPrintable(notes.message()));
  mGridLayout = TSettingsIo::readGrid(*mStore, mGridLayout);
  mView->setSimpleUser(mSettings.simpleUserInterface, false);
  // A screen of few colours cannot show fine thumbnails.
  if (const QScreen* screen = this->screen(); screen && screen->depth() < 16) {
    mSettings.thumbQualityHigh = false;
    requestNote(21);
  }
  // The format records; a damaged one offers to rebuild the defaults.
  (void)mFormats.loadAtStartUp(*mStore, *mPrompter, TAppFolders::programData() + QStringLiteral("formats.sdl"),
                               mSettings.isFirstStart());
  mDatabasePage->applySettings();
}

void TfrmMain::applyPlacement() {
  // A first start has no placement of its own yet: the window stays where
  // and as large as it came up, rather than jumping to the stored defaults.
  if (!mSettings.isFirstStart() && mSettings.vkHeight > 0)
    setGeometry(mSettings.vkLeft, mSettings.vkTop, mSettings.vkWidth, mSettings.vkHeight);
  if (mSettings.vkMax) showMaximized();
  // Display modes 1 and 2 live on the Database tab, 3 on Folders, 4 on Favorites.
  switch (mSettings.mode) {
    case 3:
      mTabs->setCurrentIndex(kTabFolders);
      break;
    case 4:
      mTabs->setCurrentIndex(kTabFavorites);
      break;
    default:
      mTabs->setCurrentIndex(kTabDatabase);
      break;
  }
}

void TfrmMain::writeSettings() {
  if (!mStore) return;
  mDatabasePage->collectSettings();
  mFoldersPage->collectFolderSettings();
  mModeDisplay->collectModeHeights();
  // Only what changed here is written: the core stores some values itself
  // (one-time answers, hint flags) while the program runs.
  TStatus written = TSettingsIo::write(*mStore, mSettings, mKeyring.isAvailable() ? &mKeyring : nullptr, false,
                                       mWriteAllSettings ? nullptr : &mSettingsAsRead);
  if (written) {
    mSettingsAsRead = mSettings;
    mWriteAllSettings = false;
  }
  // The format registry owns the format records: its values go last.
  if (written) {
    mFormats.writeSettings(*mStore);
    written = mStore->sync();
  }
  if (!written) mPrompter->warning(written.message());
}
