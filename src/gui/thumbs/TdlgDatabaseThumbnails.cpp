/*
 * Builds the database-thumbnails dialog and, on OK, runs the chosen action through TCatalogThumbs.
 * It either deletes every thumbnail after a confirmation, or builds thumbnails for all files or
 * only for the selected source folders. Each folder row carries its PathID under Qt::UserRole, and
 * run() joins these into a comma-separated list for TCatalogThumbs::parsePathIDList. The dialog
 * closes only when run() returns true.
 */
#include "TdlgDatabaseThumbnails.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "thumbs/TCatalogThumbs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgDatabaseThumbnails::TdlgDatabaseThumbnails(TdmCatalogData& catalog, QWidget* parent)
    : QDialog(parent), mData(catalog) {
  setWindowTitle(tr("Database Thumbnails"));
  auto* layout = new QVBoxLayout(this);
  mAll = new QRadioButton(tr("Build thumbnails for all files referenced by the current database"), this);
  mFolders = new QRadioButton(tr("Build thumbnails only for database files in these directories:"), this);
  mFolderList = new QListWidget(this);
  mFolderList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const TdmCatalogData::TSourceFolder& folder : mData.sourceFolders()) {
    auto* item = new QListWidgetItem(folder.folder, mFolderList);
    // The PathID, not the shown folder text, is what run() passes on.
    item->setData(Qt::UserRole, folder.PathID);
  }
  mDelete = new QRadioButton(tr("Delete all thumbnails"), this);
  mOverwrite = new QCheckBox(tr("Overwrite current thumbnails"), this);
  mAll->setChecked(true);
  layout->addWidget(mAll);
  layout->addWidget(mFolders);
  layout->addWidget(mFolderList);
  layout->addWidget(mDelete);
  layout->addWidget(mOverwrite);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (run()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QRadioButton* button : {mAll, mFolders, mDelete})
    connect(button, &QRadioButton::toggled, this, &TdlgDatabaseThumbnails::updateEnabled);
  // Picking a folder means building for folders.
  connect(mFolderList, &QListWidget::itemSelectionChanged, this, [this] {
    // Only a non-empty selection switches the option; clearing the selection leaves the choice as
    // it is.
    if (!mFolderList->selectedItems().isEmpty()) mFolders->setChecked(true);
  });
  updateEnabled();
  resize(520, 420);
}

// Overwriting has no meaning when deleting.
void TdlgDatabaseThumbnails::updateEnabled() { mOverwrite->setEnabled(!mDelete->isChecked()); }

bool TdlgDatabaseThumbnails::run() {
  TCatalogThumbs thumbs(mData);
  if (mDelete->isChecked()) {
    if (mData.prompter().confirm(tr("Are you sure you want to delete all the thumbnails from your database?")) !=
        TModalResult::Yes)
      return false;
    // The clearing result is returned as is, so a failed deletion keeps the dialog open.
    return thumbs.clearAllDBThumbs(true);
  }
  QString folders;
  if (mFolders->isChecked()) {
    for (const QListWidgetItem* item : mFolderList->selectedItems())
      folders += u',' + QString::number(item->data(Qt::UserRole).toLongLong());
    // No selected rows leave the string empty; the dialog stays open after the warning.
    if (folders.isEmpty()) {
      mData.prompter().warning(tr("You have not selected any folders to create thumbnails for."));
      return false;
    }
    folders += u',';
  }
  const TCatalogThumbs::TBuildResult result =
      thumbs.createDBThumbs(TCatalogThumbs::parsePathIDList(folders), mOverwrite->isChecked());
  // A build that was not cancelled closes the dialog.
  return !result.cancelled;
}
