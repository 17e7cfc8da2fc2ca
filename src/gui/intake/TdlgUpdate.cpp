// "Update Database" and its folder selection.
#include "TdlgUpdate.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "intake/TFolderScan.h"
#include "intake/TPathIdList.h"
#include "intake/TdlgDeletion.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// mSelected is a reference to the caller's string, so that string must outlive the dialog.
TdlgUpdate::TdlgUpdate(TdmCatalogData& catalog, QString& selected, QWidget* parent)
    : QDialog(parent), mCatalog(catalog), mSelected(selected) {
  setWindowTitle(tr("Update Database"));
  // By default the folder choice runs TdlgSelectSourceDirs modally, and a cancel yields an empty
  // list. setFolderChooser can replace this.
  mChooseFolders = [this](const QList<qint64>& chosen) {
    TdlgSelectSourceDirs dialog(mCatalog, chosen, this);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QList<qint64>{};
  };
  auto* layout = new QVBoxLayout(this);
  auto* addBox = new QGroupBox(this);
  auto* addLayout = new QGridLayout(addBox);
  mAddNew = new QCheckBox(tr("&Add references for new files"), addBox);
  mAddNew->setObjectName(QStringLiteral("chkAddNew"));
  mScanAll = new QRadioButton(tr("Scan a&ll source folders"), addBox);
  mScanAll->setObjectName(QStringLiteral("rdbScanAll"));
  mScanSelected = new QRadioButton(tr("Scan &selected folders.."), addBox);
  mScanSelected->setObjectName(QStringLiteral("rdbScanSelected"));
  mSelect = new QPushButton(tr("Select.."), addBox);
  mSelect->setObjectName(QStringLiteral("btnSelectFolders"));
  addLayout->addWidget(mAddNew, 0, 0, 1, 2);
  addLayout->addWidget(mScanAll, 1, 0);
  addLayout->addWidget(mScanSelected, 2, 0);
  addLayout->addWidget(mSelect, 2, 1);
  layout->addWidget(addBox);
  auto* removeBox = new QGroupBox(this);
  auto* removeLayout = new QVBoxLayout(removeBox);
  mRemove = new QCheckBox(tr("&Remove references for files that no longer exist"), removeBox);
  mRemove->setObjectName(QStringLiteral("chkRemove"));
  mKeepHardDisk = new QCheckBox(tr("Ignore files in hard drive folders that cannot be located"), removeBox);
  mKeepHardDisk->setObjectName(QStringLiteral("chkKeepHardDisk"));
  mKeepRemovable = new QCheckBox(
      tr("Ignore files in Network, CD-ROM or Removable drive folders that are unavailable"), removeBox);
  mKeepRemovable->setObjectName(QStringLiteral("chkKeepRemovable"));
  removeLayout->addWidget(mRemove);
  removeLayout->addWidget(mKeepHardDisk);
  removeLayout->addWidget(mKeepRemovable);
  layout->addWidget(removeBox);
  mWithoutConfirmation = new QCheckBox(tr("Perform update &without prompting for confirmation"), this);
  mWithoutConfirmation->setObjectName(QStringLiteral("chkWithoutConfirmation"));
  layout->addWidget(mWithoutConfirmation);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgUpdate::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(mSelect, &QPushButton::clicked, this, &TdlgUpdate::chooseFolders);
  // mScanAll needs no connection of its own. It and mScanSelected share a parent box and are
  // exclusive radio buttons, so checking one unchecks the other, and mScanSelected's toggled
  // signal fires in both cases.
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(mAddNew), static_cast<QAbstractButton*>(mRemove),
        static_cast<QAbstractButton*>(mScanSelected)})
    connect(button, &QAbstractButton::toggled, this, &TdlgUpdate::updateControls);

  TUpdateChoices choices;
  // Folders chosen earlier this session are scanned again unless the user says otherwise.
  choices.scanSelected = !mSelected.isEmpty();
  // setChoices also runs updateControls, so the enabled state matches the initial boxes.
  setChoices(choices);
}

TUpdateChoices TdlgUpdate::choices() const {
  TUpdateChoices choices;
  choices.addNew = mAddNew->isChecked();
  choices.removeVanished = mRemove->isChecked();
  choices.keepMissingHardDiskFolders = mKeepHardDisk->isChecked();
  choices.keepUnavailableRemovable = mKeepRemovable->isChecked();
  choices.scanSelected = mScanSelected->isChecked();
  choices.withoutConfirmation = mWithoutConfirmation->isChecked();
  return choices;
}

void TdlgUpdate::setChoices(const TUpdateChoices& choices) {
  mAddNew->setChecked(choices.addNew);
  mRemove->setChecked(choices.removeVanished);
  mKeepHardDisk->setChecked(choices.keepMissingHardDiskFolders);
  mKeepRemovable->setChecked(choices.keepUnavailableRemovable);
  (choices.scanSelected ? mScanSelected : mScanAll)->setChecked(true);
  mWithoutConfirmation->setChecked(choices.withoutConfirmation);
  updateControls();
}

// Starts from the current boxes and lets the mode override them. The zero-delay timer defers
// accept to the event loop, so the caller can call exec() after startAutomatic and the update then
// runs inside it.
void TdlgUpdate::startAutomatic(TCatalogUpdate::Automatic mode) {
  setChoices(TCatalogUpdate::automaticChoices(mode, choices()));
  mAutomatic = true;
  QTimer::singleShot(0, this, &TdlgUpdate::accept);
}

// The scan radios follow "add new" and Select follows "add new" plus "selected". The two Ignore
// boxes follow "remove".
void TdlgUpdate::updateControls() {
  const bool adding = mAddNew->isChecked();
  mScanAll->setEnabled(adding);
  mScanSelected->setEnabled(adding);
  mSelect->setEnabled(adding && mScanSelected->isChecked());
  mKeepHardDisk->setEnabled(mRemove->isChecked());
  mKeepRemovable->setEnabled(mRemove->isChecked());
}

// Any parse failure is ignored, so the chooser starts from whatever list holds. An empty result
// means cancel and leaves mSelected untouched. Otherwise mSelected is rewritten in the chooser's
// order; for example, choosing PathIDs 4 and 9 gives "4,9".
bool TdlgUpdate::chooseFolders() {
  TPathIdList list;
  (void)TPathIdList::parse(mSelected, list);
  const QList<qint64> chosen = mChooseFolders(list.ids());
  if (chosen.isEmpty()) return false;
  list.clear();
  for (const qint64 pathID : chosen) list.append(pathID);
  mSelected = list.toString();
  return true;
}

void TdlgUpdate::accept() {
  // The dialog stays for the user to choose again; nobody is there to do so
  // for an automatic update, which ends as cancelled.
  const auto stay = [this] {
    if (mAutomatic) reject();
  };
  TUpdateChoices chosen = choices();
  // The folder choice belongs to adding new files.
  chosen.scanSelected = chosen.addNew && chosen.scanSelected;
  // Scanning all folders drops the session's folder selection.
  if (chosen.addNew && !chosen.scanSelected) mSelected.clear();
  TPathIdList list;
  // A selection that fails to parse or is empty leads to the prompt. The dialog stays if the user
  // declines or the chooser returns nothing. Otherwise mSelected has just been rewritten and is
  // parsed again into list.
  if (chosen.scanSelected && (!TPathIdList::parse(mSelected, list) || list.isEmpty())) {
    if (mCatalog.prompter().confirm(
            tr("You have chosen to scan selected folders for new files, but have not chosen "
               "any source folders to scan.  Would you like to select these now?"),
            TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes ||
        !chooseFolders())
      return stay();
    (void)TPathIdList::parse(mSelected, list);
  }
  // The dialog is disabled while the update runs, so no box or button can be used until it
  // returns.
  setEnabled(false);
  // The report is reset, so report() describes only this run.
  mReport = {};
  TFolderScan scan(mCatalog);
  // The scan shows what it is about to remove in the deletion list.
  scan.setDeletionListPrompt([this](const QStringList& names) { return TdlgDeletion::confirm(names, this); });
  // list is still empty when scanSelected is off, so an empty folder string is passed then.
  const bool done = TCatalogUpdate::run(mCatalog, scan, chosen, list.toString(), &mReport);
  setEnabled(true);
  // The dialog stays only when the run failed, something was scanned, and the user did not cancel.
  // Every other outcome closes it as Accepted, including a failure without scans or a run
  // cancelled by the user.
  if (!done && chosen.scans() && !mReport.cancelled) return stay();
  QDialog::accept();
}

// Adds one item per source folder with its PathID in Qt::UserRole and preselects those in chosen.
// IDs in chosen that are not current source folders are dropped.
TdlgSelectSourceDirs::TdlgSelectSourceDirs(TdmCatalogData& catalog, const QList<qint64>& chosen,
                                           QWidget* parent)
    : QDialog(parent), mCatalog(catalog) {
  setWindowTitle(tr("Select Source Directories"));
  auto* layout = new QVBoxLayout(this);
  mList = new QListWidget(this);
  mList->setObjectName(QStringLiteral("lstSourceDirs"));
  mList->setToolTip(
      tr("Select the directories that you would like to scan for files that have not been inserted "
         "into the database"));
  mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const TdmCatalogData::TSourceFolder& folder : mCatalog.sourceFolders()) {
    auto* item = new QListWidgetItem(folder.folder, mList);
    item->setData(Qt::UserRole, folder.PathID);
    item->setSelected(chosen.contains(folder.PathID));
  }
  mList->setMinimumWidth(420);
  layout->addWidget(mList);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgSelectSourceDirs::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns IDs in list order, not in the order they were passed in.
QList<qint64> TdlgSelectSourceDirs::chosen() const {
  QList<qint64> ids;
  for (int row = 0; row < mList->count(); ++row)
    if (mList->item(row)->isSelected()) ids.append(mList->item(row)->data(Qt::UserRole).toLongLong());
  return ids;
}

// OK with nothing selected shows a message and keeps the dialog open.
void TdlgSelectSourceDirs::accept() {
  if (chosen().isEmpty()) {
    mCatalog.prompter().information(tr("You have not selected any folders!"));
    return;
  }
  QDialog::accept();
}
