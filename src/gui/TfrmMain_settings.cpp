// The main window's side of the settings: reading them at start, applying
// the tool bars and the placement, the Options dialogs, and writing back.
#include "TfrmMain.h"

#include "TSplash.h"
#include "app/TSettingsIo.h"
#include "app/TdlgInterfaceChoice.h"
#include "app/TdlgOptions.h"
#include "app/TdlgOptions2.h"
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
    TdlgOptions dialog(mSettings, *mPrompter, hooks, this);
    if (mCatalog && mCatalog->active()) {
      auto* catalogPage = new TDatabaseSettingsPage(*mCatalog, *mStore, &dialog);
      dialog.addPage(catalogPage, tr("Database Settings"), [catalogPage] { return catalogPage->apply(); });
    }
    if (!page.isEmpty()) (void)dialog.showPage(page);
    if (dialog.exec() == QDialog::Accepted) updateCaption();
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
  // The format records; a damaged one offers to rebuild the defaults.
  (void)mFormats.loadAtStartUp(*mStore, *mPrompter, TAppFolders::programData() + QStringLiteral("formats.sdl"),
                               mSettings.isFirstStart());
}

void TfrmMain::applyToolbars() {
  // Entries 0-2 are the main tool bar, the status bar and the menu bar; the
  // others belong to features that bring their own tool bars.
  mMainToolbar->setVisible(mSettings.toolbarVisible[0]);
  statusBar()->setVisible(mSettings.toolbarVisible[1]);
  menuBar()->setVisible(mSettings.toolbarVisible[2]);
}

void TfrmMain::applyPlacement() {
  if (mSettings.vkHeight > 0) setGeometry(mSettings.vkLeft, mSettings.vkTop, mSettings.vkWidth, mSettings.vkHeight);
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
