// The Database menu: the catalog's own commands, its Re-open list, the
// storage and thumbnail commands, Source Folders, and the catalog's "read
// again" signals reaching the views.
#include "TCatalogCommands.h"

#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainState.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TdlgCDArchive.h"
#include "catalog/TdlgCreateOpenDatabase.h"
#include "catalog/TdlgDatabaseInfo.h"
#include "catalog/TdlgManageDatabases.h"
#include "catalog/TdlgSourceDir.h"
#include "catalog/TdlgSourceFolders.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "intake/TIntakeCommands.h"
#include "intake/TdlgDefaultKeywords.h"
#include "storage/TdlgStorageMethod.h"
#include "thumbs/TdlgDatabaseThumbnails.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

TCatalogCommands::TCatalogCommands(const TMainServices& services, TFormatRegistry& formats, TPlaces places,
                                   THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mFormats(formats), mPlaces(places), mHooks(std::move(hooks)) {
  // Intake commands get the same hooks as this class, except that their runCommand goes through
  // runCatalogCommand, so they too run between beginDialog and endDialog and refresh the caption
  // and Re-open menu afterwards. mHooks is read here after the member initialiser has moved hooks
  // into it.
  TIntakeCommands::THooks intake;
  intake.runCommand = [this](const std::function<bool()>& command) { return runCatalogCommand(command); };
  intake.selectedFiles = mHooks.selectedFiles;
  intake.showScanSummary = mHooks.showScanSummary;
  intake.showNote = mHooks.showNote;
  intake.writeSettings = mHooks.writeSettings;
  intake.reloadFileLists = mHooks.reloadFileLists;
  mIntake = std::make_unique<TIntakeCommands>(mServices, mFormats, std::move(intake));
}

TCatalogCommands::~TCatalogCommands() = default;

// Registers the command in the shared command table and appends the returned action to the
// Database menu, so the order of addCommand calls is the menu's order; callers wanting a toolbar
// button add the same action there.
QAction* TCatalogCommands::addCommand(const char* id, const QString& text, const QString& icon,
                                      std::function<void()> run) {
  TCommand command;
  command.id = QString::fromLatin1(id);
  command.text = text;
  command.icon = icon;
  command.run = std::move(run);
  QAction* action = mServices.commands->add(std::move(command));
  mPlaces.databaseMenu->addAction(action);
  return action;
}

// Runs a command between beginDialog and endDialog and passes its result on; the caption update
// and the Re-open rebuild follow whether it succeeded or not.
bool TCatalogCommands::runCatalogCommand(const std::function<bool()>& command) {
  mServices.beginDialog();
  const bool done = command();
  mServices.endDialog();
  // Creating, switching or renaming the catalog shows in the caption at once.
  mHooks.updateCaption();
  rebuildReopenMenu();
  return done;
}

void TCatalogCommands::buildDatabaseMenu() {
  QMenu* menu = mPlaces.databaseMenu;
  QWidget* window = mServices.window;
  // Returns false when the create/open prompt is cancelled; otherwise the result is whether
  // openDatabase succeeds with the directory the prompt filled in.
  QAction* createOpen =
      addCommand("actCreateOpenDatabase", tr("&Create/Open Database..."), QStringLiteral("document-open"),
                 [this, window] {
                   runCatalogCommand([this, window] {
                     TdmCatalogData& catalog = *mServices.catalog();
                     QString name;
                     QString directory;
                     if (!TdlgCreateOpenDatabase::prompt(catalog, name, true, directory, window))
                       return false;
                     return catalog.openDatabase(directory);
                   });
                 });
  mPlaces.mainToolbar->addAction(createOpen);
  // The submenu must exist before rebuildReopenMenu runs, since that returns early while
  // mReopenMenu is null.
  mReopenMenu = menu->addMenu(tr("&Re-open"));
  rebuildReopenMenu();
  menu->addSeparator();
  QAction* info = addCommand("actDatabaseInfo", tr("Database &Info..."),
                             QStringLiteral("document-properties"), [this, window] {
                               runCatalogCommand([this, window] {
                                 TdlgDatabaseInfo dialog(*mServices.catalog(), window);
                                 // A change request from the info dialog opens the ordinary
                                 // Options dialog (false, where Advanced Options passes true) on
                                 // its Database Settings page.
                                 connect(&dialog, &TdlgDatabaseInfo::changeRequested, this,
                                         [this] { mHooks.showOptions(false, tr("Database Settings")); });
                                 return dialog.exec() == QDialog::Accepted;
                               });
                             });
  mPlaces.mainToolbar->addAction(info);
  addCommand("actManageDatabases", tr("&Manage Databases..."), {}, [this, window] {
    runCatalogCommand([this, window] {
      TdlgManageDatabases dialog(*mServices.catalog(), window);
      return dialog.exec() == QDialog::Accepted;
    });
  });
  menu->addSeparator();
  addCommand("actRepairDatabase", tr("R&epair Database"), {},
             [this] { runCatalogCommand([this] { return mServices.catalog()->repairDatabase(true); }); });
  addCommand("actOptimiseDatabase", tr("&Optimise Database"), {}, [this] {
    runCatalogCommand([this] {
      TdmCatalogData& catalog = *mServices.catalog();
      const QString file = TCatalogFile::dataFilePath(catalog.dbRecord().directory);
      // The size is read before optimising and again through a fresh QFileInfo afterwards, so the
      // message compares two sizes of the same data file, each formatted for the user's locale. A
      // failed optimise shows no message.
      const qint64 before = QFileInfo(file).size();
      if (!catalog.optimiseDatabase(true)) return false;
      const QLocale locale;
      mServices.prompter().information(
          tr("Your database has been optimised: %1 before, %2 now.")
              .arg(locale.formattedDataSize(before), locale.formattedDataSize(QFileInfo(file).size())),
          tr("Optimise Database"));
      return true;
    });
  });
  // Intake, storage, list and Source Folders commands follow in this order, each appending to the
  // same menu.
  mIntake->build(menu, mPlaces.mainToolbar);
  buildStorageCommands();
  mHooks.addListCommands(menu);
  QAction* folders = addCommand("actSourceFolders", tr("&Source Folders..."), QStringLiteral("folder"),
                                [this] { showSourceFolders(); });
  mPlaces.mainToolbar->addAction(folders);
  menu->addSeparator();
  QAction* options = addCommand("actOptions", tr("O&ptions..."), QStringLiteral("preferences-system"),
                                [this] { mHooks.showOptions(false, {}); });
  mPlaces.mainToolbar->addAction(options);
  addCommand("actAdvancedOptions", tr("&Advanced Options..."), {}, [this] { mHooks.showOptions(true, {}); });
  connectCatalogSignals();
}

void TCatalogCommands::rebuildReopenMenu() {
  TdmCatalogData* catalog = mServices.catalog();
  // Nothing happens before the submenu is built or while there is no catalog. clear drops the
  // previous items so names are not repeated on each rebuild.
  if (!mReopenMenu || !catalog) return;
  mReopenMenu->clear();
  for (const QString& name : catalog->recentDatabases()) {
    QAction* item = mReopenMenu->addAction(name);
    item->setToolTip(name);
    // Each item captures its own name by value and looks the directory up only when clicked. An
    // empty directory, or one holding no database, shows a message, is removed from the recent
    // list and the menu is rebuilt.
    connect(item, &QAction::triggered, this, [this, catalog, name] {
      runCatalogCommand([this, catalog, name] {
        const QString directory = catalog->loadDBLocationInReg(name);
        if (directory.isEmpty() || !TCatalogFile::databaseExistsInDirectory(directory)) {
          mServices.prompter().information(
              tr("%1 cannot locate the database, %2.  Please use Database|Open Database to load it.")
                  .arg(QStringLiteral("Q8"), name));
          catalog->removeFromRecentDatabaseDirectoriesList(name);
          rebuildReopenMenu();
          return false;
        }
        return catalog->openDatabase(directory);
      });
    });
  }
  // The current catalog is always the first item, so the menu is of use from the second on.
  mReopenMenu->setEnabled(catalog->recentDatabases().size() >= 2);
}

void TCatalogCommands::buildStorageCommands() {
  QWidget* window = mServices.window;
  addCommand("actStorageMethod", tr("DB Stora&ge Method..."), {}, [this, window] {
    runCatalogCommand([this, window] {
      TdmCatalogData& catalog = *mServices.catalog();
      // When dbEditingCheck returns false the command ends before the dialog opens.
      if (!catalog.dbEditingCheck(tr("DB Storage Method"))) return false;
      // Every chosen file of the list shown, the current one when none is chosen.
      QList<qint64> chosen;
      // Files are gathered only when the list rows are files; otherwise chosen stays empty.
      if (mServices.context->rowsAreFiles())
        for (const TListedFile& file : mServices.context->selectedFiles(true)) {
          // A listed file without an ID is looked up by its full name; one still unknown is
          // skipped and repeats are dropped, so IDs 5, -1 (resolving to 5) and 7 give [5, 7].
          const qint64 fileID = file.fileID >= 0 ? file.fileID : catalog.fullNameToFileID(file.fullName);
          if (fileID >= 0 && !chosen.contains(fileID)) chosen.append(fileID);
        }
      TdlgStorageMethod dialog(catalog, mFormats, std::move(chosen), window);
      if (dialog.exec() != QDialog::Accepted) return false;
      // Files went into the catalog or out of it, or were renamed: the lists show them as they are.
      mHooks.reloadFileLists();
      // The category defaults may have changed: they are settings.
      mHooks.writeSettings();
      return true;
    });
  });
  addCommand("actDatabaseThumbnails", tr("Database T&humbnails..."), {}, [this, window] {
    runCatalogCommand([this, window] {
      TdmCatalogData& catalog = *mServices.catalog();
      if (!catalog.dbEditingCheck(tr("Database Thumbnails"))) return false;
      TdlgDatabaseThumbnails dialog(catalog, window);
      return dialog.exec() == QDialog::Accepted;
    });
  });
}

void TCatalogCommands::connectCatalogSignals() {
  TdmCatalogData* catalog = mServices.catalog();
  // The Database tab's summary stands for the catalog's file views until the
  // file list comes; it follows every change of files or folders.
  QWidget* page = mPlaces.databasePage;
  // A layout is made only when the page has none, so a page that already has one keeps it and gets
  // the label appended.
  if (!page->layout()) new QVBoxLayout(page);
  auto* summary = new QLabel(page);
  summary->setObjectName(QStringLiteral("lblCatalogSummary"));
  summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  summary->setWordWrap(true);
  page->layout()->addWidget(summary);
  // Counts the rows of the file and path tables on every call, e.g. "120 files in 8 source
  // folders"; an inactive catalog clears the label instead of querying.
  const auto refreshSummary = [catalog, summary] {
    if (!catalog->active()) {
      summary->clear();
      return;
    }
    const qint64 files =
        catalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_file")).toLongLong();
    const qint64 folders =
        catalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_path")).toLongLong();
    summary->setText(tr("%1 files in %2 source folders").arg(files).arg(folders));
  };
  refreshSummary();
  // The label is the context object, so these four connections end when it is destroyed.
  connect(catalog, &TdmCatalogData::catalogOpened, summary, refreshSummary);
  connect(catalog, &TdmCatalogData::catalogClosed, summary, refreshSummary);
  connect(catalog, &TdmCatalogData::pathCacheStale, summary, refreshSummary);
  connect(catalog, &TdmCatalogData::filesRefreshRequested, summary, refreshSummary);
  // Keyword views are rebuilt at the next idle moment, never inside the change.
  TMainFlags* flags = mServices.flags;
  // Keyword-list and link-view changes both set the same keywordsDirty flag; group changes set
  // their own flag.
  connect(catalog, &TdmCatalogData::keywordListsStale, this, [flags] { flags->keywordsDirty = true; });
  connect(catalog, &TdmCatalogData::linkViewsStale, this, [flags] { flags->keywordsDirty = true; });
  connect(catalog, &TdmCatalogData::groupCacheStale, this, [flags] { flags->groupsDirty = true; });
  // The catalog's name and the Re-open list are read after it reports being
  // open, so the caption and the menu follow once that is done.
  connect(
      catalog, &TdmCatalogData::catalogOpened, this,
      [this] {
        // Queued, so this runs from the event loop after the direct catalogOpened receivers, the
        // summary refresh among them, have already run.
        mHooks.updateCaption();
        rebuildReopenMenu();
      },
      Qt::QueuedConnection);
}

void TCatalogCommands::showSourceFolders() {
  TdmCatalogData* catalog = mServices.catalog();
  // With no catalog, or one that is not open, the command does nothing and no
  // beginDialog/endDialog pair is entered.
  if (!catalog || !catalog->active()) return;
  mServices.beginDialog();
  TdlgSourceDir dialog(*catalog, TdlgSourceDir::kSourceFolders, mServices.window);
  TdlgSourceFolders& folders = *dialog.foldersPage();
  // The keyword and CD-archive dialogs are parented to the Source Folders dialog, so they open
  // over it.
  folders.setKeywordEditor([catalog, &dialog](qint64 pathID) {
    TdlgDefaultKeywords keywords(*catalog, {pathID}, pathID, &dialog);
    keywords.exec();
  });
  folders.setCDArchiver([catalog, &dialog](qint64 pathID) {
    TdlgCDArchive archive(*catalog, pathID, &dialog);
    return archive.exec() == QDialog::Accepted;
  });
  // Triggers the registered Add Files Wizard action when the command table has one, then reloads
  // the folder list either way.
  folders.setAddFolders([this, &folders] {
    if (QAction* wizard = mServices.commands->action(QStringLiteral("actAddFilesWizard"))) wizard->trigger();
    folders.reload();
  });
  dialog.exec();
  mServices.endDialog();
}
