// The main window's side of the catalog: attaching it, the caption, the
// Database menu and its Re-open list.
#include "TfrmMain.h"

#include "TIcons.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TdlgCreateOpenDatabase.h"
#include "catalog/TdlgDatabaseInfo.h"
#include "catalog/TdlgManageDatabases.h"
#include "catalog/TdmCatalogData.h"
#include "thumbs/TInsertionFollowUp.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QToolBar>

// Both pointers are stored before anything else because the menu, signal, drag and keyword
// builders below reach the catalog through mCatalog. adoptCommands comes after every builder, so
// the actions they made are in place when the window's actions are taken into the command table.
void TfrmMain::attach(TSettingsStore& store, TdmCatalogData& catalog) {
  mStore = &store;
  mCatalog = &catalog;
  mCatalog->setFormatRegistry(&mFormats);
  TInsertionFollowUp::attach(*mCatalog);
  buildDatabaseMenu();
  connectCatalogSignals();
  mDatabasePage->build();
  buildKeywordWindow();
  connectFileDrags();
  adoptCommands();
  // This connection is direct, so the save timer starts as soon as the catalog reports being open.
  // The caption and Re-open list wait for the queued connection below.
  connect(mCatalog, &TdmCatalogData::catalogOpened, this, [this] { mCatalogSaveTimer.start(); });
  // The catalog's name and the Re-open list are read after it reports being
  // open, so the caption and the menu follow once that is done.
  connect(mCatalog, &TdmCatalogData::catalogOpened, this, [this] {
    mModeDisplay->updateCaption();
    rebuildReopenMenu();
  }, Qt::QueuedConnection);
  // Closing updates the caption at once so the catalog's name leaves it, and stops the save timer.
  // The Re-open list is left as it is.
  connect(mCatalog, &TdmCatalogData::catalogClosed, this, [this] {
    mCatalogSaveTimer.stop();
    mModeDisplay->updateCaption();
  });
  // "Temperamental": a catalog password not given ends the program, once
  // the command that asked for it has returned.
  connect(mCatalog, &TdmCatalogData::terminateRequested, this, &TfrmMain::terminate, Qt::QueuedConnection);
  // A catalog that was already open before attach emits no catalogOpened. For it, the timer and
  // caption are set up here by hand; buildDatabaseMenu has already filled the Re-open list.
  if (mCatalog->active()) {
    mCatalogSaveTimer.start();
    mModeDisplay->updateCaption();
  }
}

// Every Database-menu command runs through here, inside the dialog bracket. The caption and
// Re-open list are refreshed whether or not the command reports success, and the command's own
// result is passed back unchanged.
bool TfrmMain::runCatalogCommand(const std::function<bool()>& command) {
  beginDialogDisplay();
  const bool done = command();
  endDialogDisplay();
  // Creating, switching or renaming the catalog shows in the caption at once.
  mModeDisplay->updateCaption();
  rebuildReopenMenu();
  return done;
}

void TfrmMain::buildDatabaseMenu() {
  // The menu is refilled from empty. The tool bar buttons are added to mMainToolbar on each call.
  mDatabaseMenu->clear();
  QAction* createOpen = mDatabaseMenu->addAction(tr("&Create/Open Database..."), this, [this] {
    runCatalogCommand([this] {
      QString name;
      QString directory;
      // If the create/open dialog is cancelled, false is returned without the catalog being
      // touched. Otherwise the catalog opens the directory the dialog filled in.
      if (!TdlgCreateOpenDatabase::prompt(*mCatalog, name, true, directory, this)) return false;
      return mCatalog->openDatabase(directory);
    });
  });
  createOpen->setIcon(TIcons::get(QStringLiteral("document-open")));
  mMainToolbar->addAction(createOpen);
  // mReopenMenu has to exist before rebuildReopenMenu runs, because that method returns early
  // while the menu is null.
  mReopenMenu = mDatabaseMenu->addMenu(tr("&Re-open"));
  rebuildReopenMenu();
  mDatabaseMenu->addSeparator();
  QAction* info = mDatabaseMenu->addAction(tr("Database &Info..."), this, [this] {
    runCatalogCommand([this] {
      TdlgDatabaseInfo dialog(*mCatalog, this);
      // The info dialog's change request opens Options on its "Database Settings" page while the
      // info dialog is still open.
      connect(&dialog, &TdlgDatabaseInfo::changeRequested, this,
              [this] { showOptions(false, tr("Database Settings")); });
      return dialog.exec() == QDialog::Accepted;
    });
  });
  info->setIcon(TIcons::get(QStringLiteral("document-properties")));
  mMainToolbar->addAction(info);
  QAction* manage = mDatabaseMenu->addAction(tr("&Manage Databases..."), this, [this] {
    runCatalogCommand([this] {
      TdlgManageDatabases dialog(*mCatalog, this);
      return dialog.exec() == QDialog::Accepted;
    });
  });
  manage->setObjectName(QStringLiteral("actManageDatabases"));
  mDatabaseMenu->addSeparator();
  mDatabaseMenu->addAction(tr("R&epair Database"), this, [this] {
    runCatalogCommand([this] { return mCatalog->repairDatabase(true); });
  });
  mDatabaseMenu->addAction(tr("&Optimise Database"), this, [this] {
    runCatalogCommand([this] {
      // The data file's size is read from the same path before and after optimising. If optimising
      // fails, no message is shown and false is returned. Otherwise both sizes are shown in the
      // user's locale format.
      const QString file = TCatalogFile::dataFilePath(mCatalog->dbRecord().directory);
      const qint64 before = QFileInfo(file).size();
      if (!mCatalog->optimiseDatabase(true)) return false;
      const QLocale locale;
      mPrompter->information(tr("Your database has been optimised: %1 before, %2 now.")
                                 .arg(locale.formattedDataSize(before), locale.formattedDataSize(QFileInfo(file).size())),
                             tr("Optimise Database"));
      return true;
    });
  });
  // The intake, storage and catalog-list groups add their items to this menu in the order of these
  // calls, between Optimise and Source Folders.
  buildIntakeCommands(mDatabaseMenu);
  buildStorageCommands(mDatabaseMenu);
  mDatabasePage->buildCatalogListCommands(mDatabaseMenu);
  QAction* folders = mDatabaseMenu->addAction(TIcons::get(QStringLiteral("folder")), tr("&Source Folders..."), this,
                                              &TfrmMain::showSourceFolders);
  folders->setObjectName(QStringLiteral("actSourceFolders"));
  mMainToolbar->addAction(folders);
  mDatabaseMenu->addSeparator();
  QAction* options = mDatabaseMenu->addAction(tr("O&ptions..."), this, [this] { showOptions(false); });
  options->setObjectName(QStringLiteral("actOptions"));
  options->setIcon(TIcons::get(QStringLiteral("preferences-system")));
  mMainToolbar->addAction(options);
  mDatabaseMenu->addAction(tr("&Advanced Options..."), this, [this] { showOptions(true); });
}

void TfrmMain::rebuildReopenMenu() {
  // Returns without doing anything before the menu is made or while no catalog is attached.
  // Otherwise there is one item for each recent database name, and each item captures its name by
  // value.
  if (!mReopenMenu || !mCatalog) return;
  mReopenMenu->clear();
  for (const QString& name : mCatalog->recentDatabases()) {
    QAction* item = mReopenMenu->addAction(name);
    item->setToolTip(name);
    connect(item, &QAction::triggered, this, [this, name] {
      runCatalogCommand([this, name] {
        // A name whose recorded directory is empty, or holds no database, is reported to the user.
        // It is then dropped from the recent list and the menu is rebuilt without it.
        // runCatalogCommand rebuilds the menu once more afterwards.
        const QString directory = mCatalog->loadDBLocationInReg(name);
        if (directory.isEmpty() || !TCatalogFile::databaseExistsInDirectory(directory)) {
          mPrompter->information(tr("%1 cannot locate the database, %2.  Please use Database|Open Database to load it.")
                                     .arg(QStringLiteral("Q8"), name));
          mCatalog->removeFromRecentDatabaseDirectoriesList(name);
          rebuildReopenMenu();
          return false;
        }
        return mCatalog->openDatabase(directory);
      });
    });
  }
  // The current catalog is always the first item, so the menu is of use from the second on.
  mReopenMenu->setEnabled(mCatalog->recentDatabases().size() >= 2);
}
