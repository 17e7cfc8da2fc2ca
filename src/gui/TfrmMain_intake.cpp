// The main window's commands that bring files into the catalog or take them
// out: the add-files wizard, "Add Folder to Database", "Add to DB" and
// "Remove from DB", and the duplicate check.
#include "TfrmMain.h"

#include "TIcons.h"

#include "catalog/TdmCatalogData.h"
#include "intake/TdlgAddDir.h"
#include "intake/TdlgDeletion.h"
#include "intake/TFolderScan.h"
#include "platform/TAppFolders.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>

// Adds the intake commands to the given menu; only the wizard action also goes on the main
// toolbar, and the add and remove actions share one method through its flag.
void TfrmMain::buildIntakeCommands(QMenu* menu) {
  menu->addSeparator();
  QAction* openWizard = menu->addAction(TIcons::get(QStringLiteral("list-add")), tr("Add Files to DB &Wizard..."), this, [this] {
    if (!mCatalog->dbEditingCheck(tr("addition of files to your database"))) return;
    TScanReport report;
    // The report is filled inside the command by reference, and the scan summary appears only when
    // runCatalogCommand returns true, which for the wizard means it was accepted.
    const bool done = runCatalogCommand([this, &report] {
      TdlgAddDir wizard(*mCatalog, mFormats, mCatalog->progress(), this);
      setupWizard(wizard);
      wizard.setStartFolder(TAppFolders::pictures());
      const bool accepted = wizard.exec() == QDialog::Accepted;
      report = wizard.report();
      return accepted;
    });
    if (done) showScanSummary(report, tr("Add Files to DB Wizard"));
  });
  openWizard->setObjectName(QStringLiteral("actAddFilesWizard"));
  mMainToolbar->addAction(openWizard);
  menu->addAction(tr("Add &Folder to Database..."), this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Add Folder to Database"), TAppFolders::pictures());
    if (!folder.isEmpty()) addFolderToDatabase(folder);
  });
  // Ctrl+D adds and Ctrl+Shift+D removes, both working on the same selection.
  QAction* add = menu->addAction(tr("Add &to DB"), this, [this] { addCurrentFileToDatabase(true); });
  add->setObjectName(QStringLiteral("actAddToDB"));
  add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  add->setToolTip(tr("Adds the selected file(s) to your DB using the default method"));
  QAction* remove = menu->addAction(tr("Remove from D&B"), this, [this] { addCurrentFileToDatabase(false); });
  remove->setObjectName(QStringLiteral("actRemoveFromDB"));
  // No Alt+letter: those open the menus.
  remove->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  menu->addSeparator();
  menu->addAction(TIcons::get(QStringLiteral("edit-find")), tr("Check for D&uplicate Files..."), this, [this] {
    // The tip on what the check looks at comes first.
    showNote(39, 0);
    runCatalogCommand([this] { return mCatalog->findDuplicateFiles(); });
  });
}

// Takes one of three routes. A folder not yet in the catalog opens the wizard without sub-folders.
// For a known folder, Yes rescans it in place, No opens the wizard with sub-folders, and Cancel
// returns false.
bool TfrmMain::addFolderToDatabase(const QString& folder) {
  if (!mCatalog->dbEditingCheck(tr("addition of a folder to your database"))) return false;
  TScanReport report;
  bool scanned = false;
  const bool done = runCatalogCommand([this, folder, &report, &scanned] {
    // Records whether the wizard was accepted in scanned, so the summary after the command follows
    // the wizard's outcome and not runCatalogCommand's result.
    const auto openWizard = [&](bool subFolders) {
      TdlgAddDir wizard(*mCatalog, mFormats, mCatalog->progress(), this);
      setupWizard(wizard);
      wizard.setStartFolder(folder);
      wizard.setAddSubFolders(subFolders);
      scanned = wizard.exec() == QDialog::Accepted;
      report = wizard.report();
      return scanned;
    };
    // The folder is normalised with fixpath before the lookup; a negative ID means the catalog has
    // no such path.
    const qint64 pathID = mCatalog->pathToPathID(mCatalog->fixpath(folder, true));
    if (pathID < 0) return openWizard(false);
    const TModalResult answer = mPrompter->confirm(
        tr("The folder, %1, has already been inserted into the database.  Do you want to check for new files in "
           "this folder?\n\nClick \"Yes\" to check the folder for new entries\nClick \"No\" to add new sub-folders "
           "of this folder to your database")
            .arg(folder),
        TPrompt::Yes | TPrompt::No | TPrompt::Cancel);
    if (answer == TModalResult::Cancel) return false;
    if (answer == TModalResult::No) return openWizard(true);
    mCatalog->askInsertionHints(false, true);
    // Set before the scan runs, so the summary is shown even when updateVKLDatabase reports
    // failure.
    scanned = true;
    TFolderScan scan(*mCatalog);
    // The scan shows what it is about to remove in the deletion list.
    scan.setDeletionListPrompt([this](const QStringList& names) { return TdlgDeletion::confirm(names, this); });
    // The known path is passed by its ID as a string, with the mask *.* so every file name in it
    // is considered.
    return scan.updateVKLDatabase(QString::number(pathID), QStringLiteral("*.*"), TScanOptions::addFolder(), &report);
  });
  // Guarded by scanned rather than done, so a cancelled prompt or a rejected wizard shows no
  // summary.
  if (scanned) showScanSummary(report, tr("Add Folder to Database"));
  return done;
}

// Routes the wizard's keyword and format buttons to this window's dialogs; the format editor saves
// settings only when accepted.
void TfrmMain::setupWizard(TdlgAddDir& wizard) {
  wizard.setKeywordEditor([this](const QList<qint64>& pathIDs, qint64 focused) { editDefaultKeywords(pathIDs, focused); });
  wizard.setFormatEditor([this] { editFormats(); });
}

bool TfrmMain::addCurrentFileToDatabase(bool add) {
  if (!mCatalog->dbEditingCheck(tr("addition of files to your database"))) return false;
  // The files chosen in the list shown (its current one when none is chosen).
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    mPrompter->information(tr("Please select a file first."));
    return false;
  }
  if (add) {
    return runCatalogCommand([this, &files] {
      bool all = true;
      // The insert is called before the && so every file is tried after a failure. With three
      // files where the second fails, the third is still inserted and the result is false.
      for (const QString& file : files) all = mCatalog->insertFileIntoDB(file) && all;
      return all;
    });
  }
  QList<qint64> fileIDs;
  // Files the catalog does not know are skipped without a message; only when none is known does
  // the note name the first selected file.
  for (const QString& file : files)
    if (const qint64 fileID = mCatalog->fullNameToFileID(file); fileID >= 0) fileIDs.append(fileID);
  if (fileIDs.isEmpty()) {
    mPrompter->information(tr("%1 is not in the database.").arg(QFileInfo(files.first()).fileName()));
    return false;
  }
  return runCatalogCommand([this, &files, &fileIDs] {
    // Entries go with their keywords, descriptions and fields: asked first,
    // and No is the answer of a key pressed by mistake.
    const QString question =
        fileIDs.size() == 1
            ? tr("Remove %1 from the database? Its keywords and description go with it; the file stays where it is.")
                  .arg(QFileInfo(files.first()).fileName())
            : tr("Remove these %1 files from the database? Their keywords and descriptions go with them; the files "
                 "stay where they are.")
                  .arg(fileIDs.size());
    // The prompt's default answer is No, and any answer but Yes leaves the records untouched.
    if (mPrompter->confirm(question, TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No) != TModalResult::Yes)
      return false;
    for (const qint64 fileID : std::as_const(fileIDs))
      if (!mCatalog->removeFileRecord_FileID(fileID)) return false;
    return true;
  });
}
