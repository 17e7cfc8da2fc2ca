/*
 * Moves, copies or deletes a catalog in a folder other than the open one. Each action button first
 * makes sure a catalog is chosen, calling chooseCatalog() when mCatalog is empty, then runs its
 * member function. The chosen folder stays in mCatalog and in the label for later actions. Move
 * and copy share transfer(), which asks for a destination and a confirmation before calling
 * TCatalogTransfer. After a move mCatalog points at the new place, and after a delete it is
 * cleared so the next action asks again. Failures are shown through the catalog's prompter and
 * return false.
 */
#include "TdlgManageDatabases.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogTransfer.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// canonicalFilePath is empty for a path that does not exist, so a missing folder never counts as
// the same; symlinks and "." or ".." parts resolve before comparing.
bool sameFolder(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

TdlgManageDatabases::TdlgManageDatabases(TdmCatalogData& catalog, QWidget* parent) : QDialog(parent), mData(catalog) {
  setObjectName(QStringLiteral("dlgManageDatabases"));
  setWindowTitle(tr("Manage Databases"));
  auto* layout = new QVBoxLayout(this);
  mChosen = new QLabel(this);
  layout->addWidget(mChosen);
  // action points to one of the bool members below; the button ignores its result.
  const auto add = [&](const QString& caption, bool (TdlgManageDatabases::*action)()) {
    auto* button = new QPushButton(caption, this);
    connect(button, &QPushButton::clicked, this, [this, action] {
      // When choosing fails or is cancelled, the action is not run.
      if (mCatalog.isEmpty() && !chooseCatalog()) return;
      (this->*action)();
    });
    layout->addWidget(button);
  };
  add(tr("Move the database to.."), &TdlgManageDatabases::moveTo);
  add(tr("Copy the database to.."), &TdlgManageDatabases::copyTo);
  add(tr("Delete the database"), &TdlgManageDatabases::deleteCatalog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

bool TdlgManageDatabases::chooseCatalog() {
  const QString folder =
      mChooseFolder(this, tr("Please select the folder where the database you would like to manage is located"), QString());
  if (folder.isEmpty()) return false;
  // The open catalog is refused by canonical comparison, so a differently written path to the same
  // folder is caught too.
  if (mData.active() && sameFolder(folder, mData.dbRecord().directory)) {
    mData.prompter().information(tr("You cannot alter the database that Tallyframe is currently using.  Please switch to "
                                    "another database before trying to alter this one."));
    return false;
  }
  if (!TCatalogFile::databaseExistsInDirectory(folder)) {
    mData.prompter().information(tr("Tallyframe could not locate any database files in the folder you specified."));
    return false;
  }
  // Only a folder that passed both checks is stored, and it is stored in normalized form.
  mCatalog = TCatalogFile::normalizeDirectory(folder);
  mChosen->setText(mCatalog);
  return true;
}

QString TdlgManageDatabases::chooseDestination() {
  return mChooseFolder(this, tr("Please select the destination folder"), QString());
}

bool TdlgManageDatabases::moveTo() { return transfer(true); }

bool TdlgManageDatabases::copyTo() { return transfer(false); }

bool TdlgManageDatabases::transfer(bool move) {
  const QString target = chooseDestination();
  const QString question =
      move ? tr("Are you sure you want to move the database in the folder, %1, to the folder, %2?")
           : tr("Are you sure you want to copy the database in the folder, %1, to the folder, %2?");
  // A cancelled destination skips the confirmation; the question shows the catalog and the target
  // as given.
  if (target.isEmpty() ||
      mData.prompter().confirm(question.arg(mCatalog, target), TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes)
    return false;
  const TStatus status = move ? TCatalogTransfer::move(mCatalog, target) : TCatalogTransfer::copy(mCatalog, target);
  if (!status) {
    // Any failure shows the free-space advice followed by the status message.
    mData.prompter().warning(tr("Tallyframe encountered an error while transferring your database.  Please free up some "
                                "space on the destination drive and try again.") +
                             QStringLiteral("\n\n") + status.message());
    return false;
  }
  // After a move later actions act on the target folder; after a copy mCatalog still names the
  // source, and only the renaming advice is shown.
  if (move) {
    mCatalog = TCatalogFile::normalizeDirectory(target);
    mChosen->setText(mCatalog);
  } else {
    mData.prompter().information(
        tr("It is advised that you rename this database the next time you open it (under Database settings)"));
  }
  return true;
}

bool TdlgManageDatabases::deleteCatalog() {
  if (mData.prompter().confirm(
          tr("Are you sure you want to delete the database in the folder, %1?").arg(mCatalog) + QStringLiteral("\n\n") +
              tr("  If this database is not using 'Normal Image Storage' the files that it references may become "
                 "unusable or be deleted.  If you want to keep these images ensure that you convert the database to "
                 "Normal Storage before deleting it."),
          TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes)
    return false;
  // A failed delete keeps mCatalog, so the user can try again on the same folder.
  if (const TStatus status = TCatalogTransfer::remove(mCatalog); !status) {
    mData.prompter().warning(status.message());
    return false;
  }
  // Clearing the choice makes the next button ask for a catalog again.
  mCatalog.clear();
  mChosen->clear();
  return true;
}
