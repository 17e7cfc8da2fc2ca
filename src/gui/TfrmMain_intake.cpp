// The main window's commands that bring files into the catalog or take them
// out: the add-files wizard, "Add Folder to Database", "Add to DB" and
// "Remove from DB", and the duplicate check.
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "intake/TdlgAddDir.h"
#include "intake/TdlgDeletion.h"
#include "intake/TFolderScan.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

void TfrmMain::buildIntakeCommands(QMenu* menu) {
  menu->addSeparator();
  menu->addAction(tr("Add Files to DB Wizard..."), this, [this] {
    if (!mCatalog->dbEditingCheck(tr("addition of files to your database"))) return;
    runCatalogCommand([this] {
      TdlgAddDir wizard(*mCatalog, mFormats, mCatalog->progress(), this);
      return wizard.exec() == QDialog::Accepted;
    });
  });
  menu->addAction(tr("Add Folder to Database..."), this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Add Folder to Database"));
    if (!folder.isEmpty()) addFolderToDatabase(folder);
  });
  QAction* add = menu->addAction(tr("Add to DB"), this, [this] { addCurrentFileToDatabase(true); });
  add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  add->setToolTip(tr("Adds the selected file(s) to your DB using the default method"));
  QAction* remove = menu->addAction(tr("Remove from DB"), this, [this] { addCurrentFileToDatabase(false); });
  remove->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
  menu->addSeparator();
  menu->addAction(tr("Check for Duplicate Files..."), this, [this] {
    runCatalogCommand([this] { return mCatalog->findDuplicateFiles(); });
  });
}

bool TfrmMain::addFolderToDatabase(const QString& folder) {
  if (!mCatalog->dbEditingCheck(tr("addition of a folder to your database"))) return false;
  return runCatalogCommand([this, folder] {
    const qint64 pathID = mCatalog->pathToPathID(mCatalog->fixpath(folder, true));
    if (pathID < 0) return TdlgAddDir::specialdirectoryinsert(*mCatalog, mFormats, mCatalog->progress(), folder, false, this);
    const TModalResult answer = mPrompter->confirm(
        tr("The folder, %1, has already been inserted into the database.  Do you want to check for new files in "
           "this folder?\n\nClick \"Yes\" to check the folder for new entries\nClick \"No\" to add new sub-folders "
           "of this folder to your database")
            .arg(folder),
        TPrompt::Yes | TPrompt::No | TPrompt::Cancel);
    if (answer == TModalResult::Cancel) return false;
    if (answer == TModalResult::No)
      return TdlgAddDir::specialdirectoryinsert(*mCatalog, mFormats, mCatalog->progress(), folder, true, this);
    TFolderScan scan(*mCatalog);
    // The scan shows what it is about to remove in the deletion list.
    scan.setDeletionListPrompt([this](const QStringList& names) { return TdlgDeletion::confirm(names, this); });
    return scan.updateVKLDatabase(QString::number(pathID), QStringLiteral("*.*"), TScanOptions::addFolder());
  });
}

bool TfrmMain::addCurrentFileToDatabase(bool add) {
  if (!mCatalog->dbEditingCheck(tr("addition of files to your database"))) return false;
  if (mCurrentFile.isEmpty()) {
    mPrompter->information(tr("Please select a file first."));
    return false;
  }
  return runCatalogCommand([this, add] {
    if (add) return mCatalog->insertFileIntoDB(mCurrentFile);
    const qint64 fileID = mCatalog->fullNameToFileID(mCurrentFile);
    if (fileID < 0) {
      mPrompter->information(tr("%1 is not in the database.").arg(QFileInfo(mCurrentFile).fileName()));
      return false;
    }
    return mCatalog->removeFileRecord_FileID(fileID);
  });
}
