// The Database menu's commands that bring files into the catalog or take
// them out: the add-files wizard, "Update Database", "Add Folder to
// Database", "Add to DB" and "Remove from DB", and the duplicate check.
#include "TIntakeCommands.h"

#include "app/TCommandTable.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "formats/TdlgFormats.h"
#include "intake/TFolderScan.h"
#include "intake/TdlgAddDir.h"
#include "intake/TdlgDefaultKeywords.h"
#include "intake/TdlgDeletion.h"
#include "intake/TdlgUpdate.h"
#include "platform/TAppFolders.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>

#include <utility>

TIntakeCommands::TIntakeCommands(const TMainServices& services, TFormatRegistry& formats, THooks hooks,
                                 QObject* parent)
    : QObject(parent), mServices(services), mFormats(formats), mHooks(std::move(hooks)) {}

// The local command helper fills id, text, icon and run; an empty icon string means the command
// has no icon. The order of the adds is the order in the menu; the wizard and Update Database also
// go on the toolbar.
void TIntakeCommands::build(QMenu* menu, QToolBar* toolbar) {
  TCommandTable& commands = *mServices.commands;
  QWidget* window = mServices.window;
  const auto command = [](const char* id, const QString& text, const char* icon, std::function<void()> run) {
    TCommand made;
    made.id = QString::fromLatin1(id);
    made.text = text;
    made.icon = QString::fromLatin1(icon);
    made.run = std::move(run);
    return made;
  };
  menu->addSeparator();
  // The editing check comes first; the wizard then runs inside runCommand, and the summary appears
  // only when runCommand reports true.
  QAction* openWizard =
      commands.add(command("actAddFilesWizard", tr("Add Files to DB &Wizard..."), "list-add", [this, window] {
        TdmCatalogData& catalog = *mServices.catalog();
        if (!catalog.dbEditingCheck(tr("addition of files to your database"))) return;
        TScanReport report;
        const bool done = mHooks.runCommand([this, window, &catalog, &report] {
          TdlgAddDir wizard(catalog, mFormats, catalog.progress(), window);
          setupWizard(wizard);
          wizard.setStartFolder(TAppFolders::pictures());
          const bool accepted = wizard.exec() == QDialog::Accepted;
          // The report is copied out before the wizard is destroyed at the end of the lambda,
          // since showScanSummary runs afterwards.
          report = wizard.report();
          return accepted;
        });
        if (done) mHooks.showScanSummary(report, tr("Add Files to DB Wizard"));
      }));
  menu->addAction(openWizard);
  toolbar->addAction(openWizard);
  QAction* update = commands.add(
      command("actUpdateDatabase", tr("&Update Database..."), "view-refresh", [this] { updateDatabase(); }));
  menu->addAction(update);
  toolbar->addAction(update);
  menu->addAction(
      commands.add(command("actAddFolderToDatabase", tr("Add &Folder to Database..."), "", [this, window] {
        const QString folder =
            QFileDialog::getExistingDirectory(window, tr("Add Folder to Database"), TAppFolders::pictures());
        // An empty folder means the folder picker was cancelled.
        if (!folder.isEmpty()) addFolderToDatabase(folder);
      })));
  TCommand add = command("actAddToDB", tr("Add &to DB"), "", [this] {
    // The file lists are read again only when every insertion succeeded.
    if (addCurrentFileToDatabase(true)) mHooks.reloadFileLists();
  });
  add.shortcut = QKeySequence(Qt::CTRL | Qt::Key_D);
  add.hint = tr("Adds the selected file(s) to your DB using the default method");
  menu->addAction(commands.add(std::move(add)));
  TCommand remove =
      command("actRemoveFromDB", tr("Remove from D&B"), "", [this] { addCurrentFileToDatabase(false); });
  // No Alt+letter: those open the menus.
  remove.shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
  menu->addAction(commands.add(std::move(remove)));
  menu->addSeparator();
  menu->addAction(
      commands.add(command("actCheckDuplicates", tr("Chec&k for Duplicate Files..."), "edit-find", [this] {
        // The tip on what the check looks at comes first.
        mHooks.showNote(39, 0);
        mHooks.runCommand([this] { return mServices.catalog()->findDuplicateFiles(); });
      })));
}

// A folder the catalog does not know opens the wizard without sub-folders. For a known folder,
// Cancel returns false, No opens the wizard with sub-folders on, and Yes rescans the folder in
// place. The summary depends on scanned, not on the result of runCommand.
bool TIntakeCommands::addFolderToDatabase(const QString& folder) {
  TdmCatalogData& catalog = *mServices.catalog();
  if (!catalog.dbEditingCheck(tr("addition of a folder to your database"))) return false;
  TScanReport report;
  bool scanned = false;
  const bool done = mHooks.runCommand([this, &catalog, folder, &report, &scanned] {
    // Captures by reference, so scanned and report are set here and read after runCommand returns.
    const auto openWizard = [&](bool subFolders) {
      TdlgAddDir wizard(catalog, mFormats, catalog.progress(), mServices.window);
      setupWizard(wizard);
      wizard.setStartFolder(folder);
      wizard.setAddSubFolders(subFolders);
      scanned = wizard.exec() == QDialog::Accepted;
      report = wizard.report();
      return scanned;
    };
    // A negative ID means the catalog has no entry for the folder as fixpath returns it.
    const qint64 pathID = catalog.pathToPathID(catalog.fixpath(folder, true));
    if (pathID < 0) return openWizard(false);
    const TModalResult answer =
        mServices.prompter().confirm(tr("The folder, %1, has already been inserted into the database.  Do "
                                        "you want to check for new files in "
                                        "this folder?\n\nClick \"Yes\" to check the folder for new "
                                        "entries\nClick \"No\" to add new sub-folders "
                                        "of this folder to your database")
                                         .arg(folder),
                                     TPrompt::Yes | TPrompt::No | TPrompt::Cancel);
    if (answer == TModalResult::Cancel) return false;
    if (answer == TModalResult::No) return openWizard(true);
    catalog.askInsertionHints(false, true);
    // scanned is set before the scan, so the summary appears even when the scan fails or is
    // cancelled.
    scanned = true;
    TFolderScan scan(catalog);
    // The scan shows what it is about to remove in the deletion list.
    scan.setDeletionListPrompt(
        [this](const QStringList& names) { return TdlgDeletion::confirm(names, mServices.window); });
    // The keyword root is the folder only for this scan and is cleared after it, whatever the scan
    // returned.
    catalog.setKeywordRoot(folder);
    // The folder is passed by its path ID as a decimal string, with the mask "*.*" and the
    // addFolder options.
    const bool ok = scan.updateVKLDatabase(QString::number(pathID), QStringLiteral("*.*"),
                                           TScanOptions::addFolder(), &report);
    catalog.setKeywordRoot(QString());
    return ok;
  });
  if (scanned) mHooks.showScanSummary(report, tr("Add Folder to Database"));
  return done;
}

// Returns false for an empty list, no catalog or an inactive one. Files and folders are handled in
// the order given. Each folder goes through addFolderToDatabase with its own check and questions.
// A failure stops the loop but leaves the earlier items inserted.
bool TIntakeCommands::insertDroppedFiles(const QStringList& names) {
  TdmCatalogData* catalog = mServices.catalog();
  if (names.isEmpty() || !catalog || !catalog->active()) return false;
  if (!catalog->dbEditingCheck(tr("addition of files to your database"))) return false;
  if (mServices.settings->confirmDragDrop) {
    // One name is quoted by name; otherwise the count is used, e.g. three names give "these 3
    // files".
    const QString question =
        names.size() == 1
            ? tr("Are you sure you want to insert the file, %1, into your database?").arg(names.first())
            : tr("Are you sure you want to insert these %1 files into your database?").arg(names.size());
    if (mServices.prompter().confirm(question, TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes) return false;
  }
  for (const QString& name : names) {
    const bool inserted = QFileInfo(name).isDir()
                              ? addFolderToDatabase(name)
                              : mHooks.runCommand([catalog, &name] { return catalog->insertFileIntoDB(name); });
    if (!inserted) return false;
  }
  return true;
}

// The dialog gets the stored source folders, and an automatic mode is started before exec. The
// summary appears only when the dialog was accepted and its choices include a scan.
bool TIntakeCommands::updateDatabase(TCatalogUpdate::Automatic automatic) {
  TdmCatalogData& catalog = *mServices.catalog();
  if (!catalog.dbEditingCheck(tr("an Update"))) return false;
  TScanReport report;
  bool scanned = false;
  const bool done = mHooks.runCommand([this, &catalog, automatic, &report, &scanned] {
    TdlgUpdate dialog(catalog, mServices.settings->selectedSourceDirs, mServices.window);
    if (automatic != TCatalogUpdate::Automatic::None) dialog.startAutomatic(automatic);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    report = dialog.report();
    scanned = accepted && dialog.choices().scans();
    return accepted;
  });
  if (scanned) mHooks.showScanSummary(report, tr("Update Database"));
  return done;
}

// Both wizards route their keyword and format buttons back to this object's editors.
void TIntakeCommands::setupWizard(TdlgAddDir& wizard) {
  wizard.setKeywordEditor(
      [this](const QList<qint64>& pathIDs, qint64 focused) { editDefaultKeywords(pathIDs, focused); });
  wizard.setFormatEditor([this] { editFormats(); });
}

// Adding tries every file and reports whether all succeeded. Removing first maps the files to
// catalog IDs, asks, then removes the entries one by one.
bool TIntakeCommands::addCurrentFileToDatabase(bool add) {
  TdmCatalogData& catalog = *mServices.catalog();
  TPrompter& prompter = mServices.prompter();
  if (!catalog.dbEditingCheck(tr("addition of files to your database"))) return false;
  // The files chosen in the list shown (its current one when none is chosen).
  const QStringList files = mHooks.selectedFiles();
  if (files.isEmpty()) {
    prompter.information(tr("Please select a file first."));
    return false;
  }
  if (add) {
    return mHooks.runCommand([&catalog, &files] {
      bool all = true;
      // Several files show how far the run is; Cancel stops it between files.
      TProgress& progress = catalog.progress();
      qint64 done = 0;
      // Progress appears only for more than one file; done counts before each insert, so three
      // files report 0, 1 and 2 of 3. Cancel stops before the next file.
      for (const QString& file : files) {
        if (files.size() > 1 &&
            !progress.update(tr("Add to DB"), tr("Adding file, %1").arg(file), done++, files.size()))
          break;
        // The insert is evaluated before all, so a failure does not skip the later files.
        all = catalog.insertFileIntoDB(file) && all;
      }
      progress.hide();
      return all;
    });
  }
  QList<qint64> fileIDs;
  QStringList names;  // of the entries, for the progress
  // Files not in the catalog are dropped here; names stays parallel to fileIDs, so names[i] labels
  // fileIDs[i].
  for (const QString& file : files)
    if (const qint64 fileID = catalog.fullNameToFileID(file); fileID >= 0) {
      fileIDs.append(fileID);
      names.append(file);
    }
  if (fileIDs.isEmpty()) {
    // When none matched, the message names the first selected file.
    prompter.information(tr("%1 is not in the database.").arg(QFileInfo(files.first()).fileName()));
    return false;
  }
  return mHooks.runCommand([this, &catalog, &files, &fileIDs, &names] {
    // Entries go with their keywords, descriptions and fields: asked first,
    // and No is the answer of a key pressed by mistake.
    const QString question = fileIDs.size() == 1 ? tr("Remove %1 from the database? Its keywords and "
                                                      "description go with it; the file stays where it is.")
                                                       .arg(QFileInfo(files.first()).fileName())
                                                 : tr("Remove these %1 files from the database? Their "
                                                      "keywords and descriptions go with them; the files "
                                                      "stay where they are.")
                                                       .arg(fileIDs.size());
    if (mServices.prompter().confirm(question, TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No) !=
        TModalResult::Yes)
      return false;
    // Each entry goes in a transaction of its own: a stop leaves every entry whole.
    TProgress& progress = catalog.progress();
    bool all = true;
    // The loop ends at the first failed removal as well as on Cancel; entries already removed stay
    // removed.
    for (qsizetype i = 0; i < fileIDs.size() && all; ++i) {
      if (fileIDs.size() > 1 &&
          !progress.update(tr("Remove from DB"), tr("Removing file, %1").arg(names[i]), i, fileIDs.size()))
        break;
      all = catalog.removeFileRecord_FileID(fileIDs[i]);
    }
    progress.hide();
    return all;
  });
}

// Modal; its result is not used here.
void TIntakeCommands::editDefaultKeywords(const QList<qint64>& pathIDs, qint64 focused) {
  TdlgDefaultKeywords dialog(*mServices.catalog(), pathIDs, focused, mServices.window);
  dialog.exec();
}

// Settings are written only when the formats dialog reports OK.
void TIntakeCommands::editFormats() {
  if (TdlgFormats::edit(mFormats, mServices.prompter(), *mServices.settings, mServices.window)) mHooks.writeSettings();
}
