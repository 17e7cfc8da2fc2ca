/*
 * A page that lists the catalog's source folders with their volume and file count, plus buttons
 * that act on the selected folder at once. reload() rebuilds the list from the catalog and a
 * per-folder count query, keeping the selection by PathID. It runs after each action and whenever
 * the catalog emits pathCacheStale. The selected row's PathID, stored in the folder column's user
 * data, drives every action, and each editing action first passes dbEditingCheck. Questions go
 * through replaceable function members; adding folders, archiving and default keywords go through
 * optional callbacks that do nothing when unset.
 */
#include "TdlgSourceFolders.h"

#include "common/TNaturalOrder.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the tree; the files column also holds its count as a number under UserRole for
// sorting.
enum Column { kFolderColumn = 0, kVolumeColumn = 1, kFilesColumn = 2 };

// Drops one trailing slash but keeps a lone "/", e.g. "/photos/" becomes "/photos" while "/" stays
// "/".
QString withoutSlash(const QString& folder) {
  return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// Items sort by number in the count column, by name elsewhere.
class TFolderItem : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // In the files column the UserRole numbers are compared, so 9 sorts before 10; every other
  // column compares its shown text with naturalLess.
  bool operator<(const QTreeWidgetItem& other) const override {
    // An item not yet in a tree sorts as if by the folder column.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == kFilesColumn) return data(column, Qt::UserRole).toLongLong() < other.data(column, Qt::UserRole).toLongLong();
    return naturalLess(text(column), other.text(column));
  }
};

}  // namespace

TdlgSourceFolders::TdlgSourceFolders(TdmCatalogData& catalog, QWidget* parent) : QWidget(parent), mCatalog(catalog) {
  setObjectName(QStringLiteral("dlgSourceFolders"));
  setWindowTitle(tr("Source Folders"));
  auto* layout = new QVBoxLayout(this);
  mList = new QTreeWidget(this);
  mList->setObjectName(QStringLiteral("lstSourceFolders"));
  mList->setHeaderLabels({tr("Folder"), tr("Volume"), tr("Files")});
  mList->setRootIsDecorated(false);
  // The end of a long path is the part that tells folders apart.
  mList->setTextElideMode(Qt::ElideLeft);
  mList->setSelectionMode(QAbstractItemView::SingleSelection);
  mList->setSortingEnabled(true);
  mList->sortByColumn(kFolderColumn, Qt::AscendingOrder);
  mList->header()->setStretchLastSection(false);
  mList->header()->setSectionResizeMode(kFolderColumn, QHeaderView::Stretch);
  mList->header()->setSectionResizeMode(kVolumeColumn, QHeaderView::ResizeToContents);
  mList->header()->setSectionResizeMode(kFilesColumn, QHeaderView::ResizeToContents);
  layout->addWidget(mList, 1);
  mTotals = new QLabel(this);
  layout->addWidget(mTotals);

  auto* row = new QHBoxLayout;
  mAdd = new QPushButton(tr("&Add.."), this);
  mAdd->setObjectName(QStringLiteral("btnAdd"));
  mAdd->setToolTip(tr("Adds folders of files to the database"));
  mArchiveButton = new QPushButton(tr("Arc&hived to CD"), this);
  mArchiveButton->setObjectName(QStringLiteral("btnArchivedToCD"));
  mArchiveButton->setToolTip(tr("Points the folder at the CD-ROM you copied it to"));
  mRename = new QPushButton(tr("Re&name..."), this);
  mRelocate = new QPushButton(tr("Re&locate..."), this);
  mRemove = new QPushButton(tr("&Remove"), this);
  mDriveName = new QPushButton(tr("&Edit Drive Name"), this);
  mClear = new QPushButton(tr("Clear &Database"), this);
  mInformation = new QPushButton(tr("&Information.."), this);
  mKeywords = new QPushButton(tr("De&fault Keywds.."), this);
  mInformation->setObjectName(QStringLiteral("btnInformation"));
  mKeywords->setObjectName(QStringLiteral("btnDefaultKeywords"));
  mRename->setToolTip(tr("Renames the folder on disk and in the database"));
  mRelocate->setToolTip(tr("Points the database at the place the folder was moved to"));
  mRemove->setToolTip(tr("Removes the folder and its entries from the database; files on disk are not touched"));
  mDriveName->setToolTip(tr("The name the folder's drive is shown with"));
  mClear->setToolTip(tr("Removes every file, folder and keyword from the database; files on disk are not touched"));
  for (QPushButton* button :
       {mAdd, mRename, mRelocate, mArchiveButton, mRemove, mDriveName, mInformation, mKeywords, mClear}) {
    // Return closes the dialog; changes need their own button.
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  row->addStretch();
  layout->addLayout(row);

  auto* wildcardRow = new QHBoxLayout;
  auto* wildcardLabel = new QLabel(tr("&Wildcard (%):"), this);
  // The field starts with the stored wildcard, and each reload() writes it again.
  mWildcard = new QLineEdit(mCatalog.wildcard(), this);
  // The 250-character limit matches the cut that clearWildcard() applies to its answer.
  mWildcard->setMaxLength(250);
  wildcardLabel->setBuddy(mWildcard);
  auto* apply = new QPushButton(tr("A&pply Wildcard to Folders"), this);
  auto* clear = new QPushButton(tr("&Clear Wildcard from All Folders"), this);
  apply->setAutoDefault(false);
  clear->setAutoDefault(false);
  wildcardRow->addWidget(wildcardLabel);
  wildcardRow->addWidget(mWildcard, 1);
  wildcardRow->addWidget(apply);
  wildcardRow->addWidget(clear);
  layout->addLayout(wildcardRow);

  connect(mAdd, &QPushButton::clicked, this, [this] {
    // Adding is left to the optional mAddFolders callback; when it is unset updateButtons() keeps
    // the button disabled.
    if (mAddFolders) mAddFolders();
  });
  connect(mArchiveButton, &QPushButton::clicked, this, &TdlgSourceFolders::archiveToCD);
  connect(mRename, &QPushButton::clicked, this, &TdlgSourceFolders::renameSelected);
  connect(mRelocate, &QPushButton::clicked, this, &TdlgSourceFolders::relocateSelected);
  connect(mRemove, &QPushButton::clicked, this, &TdlgSourceFolders::removeSelected);
  connect(mDriveName, &QPushButton::clicked, this, &TdlgSourceFolders::editDriveName);
  connect(mClear, &QPushButton::clicked, this, &TdlgSourceFolders::clearDatabase);
  // A message appears only when information() returns text, which needs a selected folder that is
  // still among the catalog's folders.
  const auto showInformation = [this] {
    const QString text = information();
    if (!text.isEmpty()) mCatalog.prompter().information(text, tr("Information"));
  };
  connect(mInformation, &QPushButton::clicked, this, showInformation);
  // The double-clicked item argument is not used; the text comes from the current selection.
  connect(mList, &QTreeWidget::itemDoubleClicked, this, showInformation);
  connect(mKeywords, &QPushButton::clicked, this, &TdlgSourceFolders::editDefaultKeywords);
  // The relocation question goes through this member so it can be replaced; by default it runs
  // askRelocation().
  mAskRelocation = [this](const QString& folder) { return askRelocation(folder); };
  connect(apply, &QPushButton::clicked, this, &TdlgSourceFolders::applyWildcard);
  connect(clear, &QPushButton::clicked, this, &TdlgSourceFolders::clearWildcard);
  connect(mList, &QTreeWidget::itemSelectionChanged, this, &TdlgSourceFolders::updateButtons);
  // Folder records changed by anyone (this dialog, a scan) show at once.
  connect(&mCatalog, &TdmCatalogData::pathCacheStale, this, &TdlgSourceFolders::reload);
  // Cancel returns an empty string, so callers treat a cancel and an emptied field alike.
  mAskText = [this](const QString& caption, const QString& label, const QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, caption, label, QLineEdit::Normal, value, &ok);
    return ok ? text : QString();
  };
  // Cancel returns a default DriveName; the 30-character limit here matches the cut in
  // editDriveName().
  mAskDriveName = [this](const QString& folder, const QString& current) {
    QDialog ask(this);
    ask.setWindowTitle(tr("Drive Name"));
    auto* form = new QFormLayout(&ask);
    auto* name = new QLineEdit(current, &ask);
    name->setMaxLength(30);
    auto* sameVolume = new QCheckBox(tr("Rename all Source Folders of the same volume name"), &ask);
    form->addRow(new QLabel(tr("What name would you like to use to refer to the drive, %1?").arg(folder), &ask));
    form->addRow(name);
    form->addRow(sameVolume);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    return ask.exec() == QDialog::Accepted ? DriveName{name->text(), sameVolume->isChecked()} : DriveName{};
  };
  reload();
  resize(860, 460);
}

void TdlgSourceFolders::reload() {
  // The selection is remembered by PathID before clearing, because every item is rebuilt.
  const qint64 selected = selectedPathID();
  QHash<qint64, qint64> counts;
  // One grouped query gives all file counts; a folder with no files has no row and gets 0 from
  // value().
  TSqlStatement stmt = mCatalog.db().prepare(QStringLiteral("SELECT PathID, COUNT(*) FROM vkl_file GROUP BY PathID"));
  while (stmt.next()) counts.insert(stmt.int64(0), stmt.int64(1));
  // Sorting is off while items are added so rows don't move during the fill, then turned on again
  // to sort once.
  mList->setSortingEnabled(false);
  mList->clear();
  qint64 files = 0;
  const QList<TdmCatalogData::TSourceFolder> folders = mCatalog.sourceFolders();
  for (const TdmCatalogData::TSourceFolder& folder : folders) {
    auto* item = new TFolderItem(mList);
    item->setText(kFolderColumn, QDir::toNativeSeparators(withoutSlash(folder.folder)));
    item->setToolTip(kFolderColumn, folder.Path);
    QString volume = folder.DriveDisplayName;
    // A display name "Photos" with volume "DISK1" shows "Photos (DISK1)"; an empty display name
    // shows the volume name alone, and equal names show once.
    if (!folder.VolumeName.isEmpty() && folder.VolumeName != volume)
      volume = volume.isEmpty() ? folder.VolumeName : tr("%1 (%2)").arg(volume, folder.VolumeName);
    if (volume.isEmpty()) {
      // Folders on fixed disks carry no volume of their own.
      volume = tr("fixed disk");
      // A folder with neither name is shown as fixed disk, in the disabled text colour.
      item->setForeground(kVolumeColumn, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    item->setText(kVolumeColumn, volume);
    const qint64 count = counts.value(folder.PathID);
    // The total is summed over the listed folders only, so files of a PathID with no folder record
    // are not counted.
    files += count;
    item->setText(kFilesColumn, QString::number(count));
    item->setData(kFilesColumn, Qt::UserRole, count);
    item->setTextAlignment(kFilesColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(kFolderColumn, Qt::UserRole, folder.PathID);
    // The remembered PathID restores the selection; it is -1 when nothing was selected before.
    if (folder.PathID == selected) item->setSelected(true);
  }
  mList->setSortingEnabled(true);
  // The first folder is chosen to begin with, so the buttons work at once.
  if (mList->selectedItems().isEmpty() && mList->topLevelItemCount() > 0) {
    mList->setCurrentItem(mList->topLevelItem(0));
    mList->topLevelItem(0)->setSelected(true);
  }
  // Example: three folders holding 10, 0 and 5 files show "3 folders, 15 files".
  mTotals->setText(tr("%1 folders, %2 files").arg(folders.size()).arg(files));
  mWildcard->setText(mCatalog.wildcard());
  updateButtons();
}

bool TdlgSourceFolders::selectFolder(const QString& folder) {
  // The path is cleaned, stripped of its trailing slash and given native separators, which is the
  // form the folder column shows; e.g. "/a/b/" matches the row "/a/b". Returns false when no row
  // matches.
  const QString wanted = QDir::toNativeSeparators(withoutSlash(QDir::cleanPath(folder)));
  for (int i = 0; i < mList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = mList->topLevelItem(i);
    if (item->text(kFolderColumn) == wanted) {
      mList->setCurrentItem(item);
      item->setSelected(true);
      return true;
    }
  }
  return false;
}

qint64 TdlgSourceFolders::selectedPathID() const {
  const QList<QTreeWidgetItem*> items = mList ? mList->selectedItems() : QList<QTreeWidgetItem*>{};
  // -1 stands for no selection; with single selection at most one item is selected.
  return items.isEmpty() ? -1 : items.first()->data(kFolderColumn, Qt::UserRole).toLongLong();
}

QString TdlgSourceFolders::selectedFolder() const {
  const qint64 pathID = selectedPathID();
  // The folder is taken from the catalog by PathID, not from the row text, which uses native
  // separators.
  return pathID < 0 ? QString() : withoutSlash(mCatalog.pathIDToFolder(pathID));
}

void TdlgSourceFolders::updateButtons() {
  const bool chosen = selectedPathID() >= 0;
  const bool editable = !mCatalog.dbRecord().readOnly;
  // Actions on one folder need a selection and a writable catalog; Information needs only a
  // selection, and Clear needs at least one listed folder.
  for (QPushButton* button : {mRename, mRelocate, mArchiveButton, mRemove, mDriveName, mKeywords})
    button->setEnabled(chosen && editable);
  mAdd->setEnabled(editable && mAddFolders);
  mInformation->setEnabled(chosen);
  mClear->setEnabled(editable && mList->topLevelItemCount() > 0);
}

bool TdlgSourceFolders::renameSelected() {
  const QString folder = selectedFolder();
  // On a refused edit nothing is asked.
  if (folder.isEmpty() || !mCatalog.dbEditingCheck(tr("renaming of a source folder"))) return false;
  const QFileInfo old(folder);
  const QString name = mAskText(tr("Rename Folder"), tr("New name of the folder, %1:").arg(folder), old.fileName());
  // A cancel, which gives an empty name, or the unchanged name ends without any change.
  if (name.isEmpty() || name == old.fileName()) return false;
  // "." and ".." are refused along with any slash, though the message names only the slash.
  if (name.contains(u'/') || name == u"." || name == u"..") {
    mCatalog.prompter().warning(tr("A folder name cannot contain \"/\"."));
    return false;
  }
  const QString renamed = old.dir().filePath(name);
  // Three cases: the new name exists and the old folder is gone, so only the catalog is updated;
  // both exist, so the rename is refused; the new name is free, so the folder is renamed on disk
  // first and the catalog follows only if that works.
  if (QFileInfo::exists(renamed)) {
    // Renamed outside the program: only the catalog follows.
    if (QFileInfo::exists(folder)) {
      mCatalog.prompter().warning(tr("The folder, %1, already exists.").arg(renamed));
      return false;
    }
  } else if (!QDir().rename(folder, renamed)) {
    mCatalog.prompter().warning(tr("The folder, %1, could not be renamed.").arg(folder));
    return false;
  }
  const bool done = mCatalog.renamePathReferenceInDB(folder, renamed, false);
  // The list is rebuilt even when the catalog update failed; the renamed folder is selected only
  // on success.
  reload();
  if (done) selectFolder(renamed);
  return done;
}

bool TdlgSourceFolders::relocateSelected() {
  const QString folder = selectedFolder();
  if (folder.isEmpty() || !mCatalog.dbEditingCheck(tr("relocation of a source folder"))) return false;
  const Relocation relocation = mAskRelocation(folder);
  // For example "/new/place/" becomes "/new/place"; a cancelled question, a target of "." or the
  // current folder itself all mean nothing to do.
  const QString target = withoutSlash(QDir::cleanPath(relocation.target));
  if (relocation.target.isEmpty() || target == u"." || target == folder) return false;
  const qint64 pathID = selectedPathID();
  // The target is checked first, with a flag for removable media; a refusal stops before any
  // record changes.
  if (!mCatalog.checkForDBFileInNewFolder(pathID, target, mCatalog.isRemovableFolder(target))) return false;
  // With its sub-folders every record at or below the folder moves; without, this record alone.
  const bool moved = relocation.subFolders ? !mCatalog.batchRelocate(folder, target).isEmpty()
                                           : mCatalog.changeSourceDirectory(pathID, target);
  reload();
  // The target is searched for even when nothing moved; then simply no row matches.
  selectFolder(target);
  return moved;
}

TdlgSourceFolders::Relocation TdlgSourceFolders::askRelocation(const QString& folder) {
  QDialog ask(this);
  ask.setWindowTitle(tr("Relocate Source Folders"));
  auto* grid = new QGridLayout(&ask);
  grid->addWidget(new QLabel(tr("Change the Source Folder:"), &ask), 0, 0, 1, 2);
  auto* from = new QLineEdit(folder, &ask);
  from->setReadOnly(true);
  grid->addWidget(from, 1, 0, 1, 2);
  grid->addWidget(new QLabel(tr("To the location:"), &ask), 2, 0, 1, 2);
  auto* to = new QLineEdit(&ask);
  to->setObjectName(QStringLiteral("edtNewLocation"));
  to->setMinimumWidth(360);
  grid->addWidget(to, 3, 0);
  auto* browse = new QPushButton(tr("Browse..."), &ask);
  browse->setAutoDefault(false);
  grid->addWidget(browse, 3, 1);
  auto* subFolders = new QCheckBox(tr("Also relocate any sub-folders"), &ask);
  subFolders->setChecked(true);
  grid->addWidget(subFolders, 4, 0, 1, 2);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
  grid->addWidget(box, 5, 0, 1, 2);
  // The chooser starts in the folder if it still exists on disk, otherwise in its parent.
  const QString start = QFileInfo::exists(folder) ? folder : QFileInfo(folder).path();
  connect(browse, &QPushButton::clicked, &ask, [&] {
    const QString chosen = mChooseFolder(&ask, tr("Please select the new location of this folder"), start);
    if (!chosen.isEmpty()) to->setText(chosen);
  });
  // An empty new location keeps the question open with a hint instead of accepting.
  connect(box, &QDialogButtonBox::accepted, &ask, [&] {
    if (to->text().trimmed().isEmpty()) {
      mCatalog.prompter().information(tr("You have not selected a new location!"));
      return;
    }
    ask.accept();
  });
  connect(box, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  // A cancel returns a Relocation with an empty target, which makes relocateSelected() stop.
  if (ask.exec() != QDialog::Accepted) return {};
  return {to->text().trimmed(), subFolders->isChecked()};
}

QString TdlgSourceFolders::information() {
  const qint64 pathID = selectedPathID();
  if (pathID < 0) return {};
  for (const TdmCatalogData::TSourceFolder& row : mCatalog.sourceFolders()) {
    if (row.PathID != pathID) continue;
    QString text = tr("Source Folder: ") + withoutSlash(row.folder) + u'\n' + tr("Drive Name: ") + row.DriveDisplayName;
    // The volume name is added in parentheses only when it differs from the drive name.
    if (row.VolumeName != row.DriveDisplayName) text += tr(" (Volume Name: ") + row.VolumeName + u')';
    text += u'\n' + tr("Status: ");
    // A count that cannot be read leaves the status empty.
    if (const qint64 files = mCatalog.getFileCountofPathID(pathID); files >= 0)
      text += tr("Contains %1 file references").arg(files);
    return text;
  }
  // A PathID that is no longer among the folders gives no text, so nothing is shown.
  return {};
}

bool TdlgSourceFolders::editDefaultKeywords() {
  const qint64 pathID = selectedPathID();
  // Without a selection or a callback nothing is called; the callback's own outcome is not
  // reported.
  if (pathID < 0 || !mEditKeywords) return false;
  mEditKeywords(pathID);
  return true;
}

bool TdlgSourceFolders::archiveToCD() {
  const qint64 pathID = selectedPathID();
  // Archiving passes the same edit check, with the same wording, as relocation.
  if (pathID < 0 || !mArchive || !mCatalog.dbEditingCheck(tr("relocation of a source folder"))) return false;
  const bool done = mArchive(pathID);
  // The list is rebuilt whatever the callback returned, since the folder records may have changed.
  reload();
  return done;
}

bool TdlgSourceFolders::removeSelected() {
  const QString folder = selectedFolder();
  if (folder.isEmpty() || !mCatalog.dbEditingCheck(tr("removal of a source folder"))) return false;
  if (mCatalog.prompter().confirm(tr("Do you want to delete the reference to the source folder, %1, and the files it "
                                     "contains from your database?\n\nFiles on disk are not touched; files stored "
                                     "inside the database are written back to the folder first.")
                                      .arg(folder)) != TModalResult::Yes)
    return false;
  // The list is rebuilt whatever the outcome of the removal.
  const bool done = mCatalog.deleteSourceDirectory(selectedPathID(), true, true);
  reload();
  return done;
}

bool TdlgSourceFolders::editDriveName() {
  const qint64 pathID = selectedPathID();
  if (pathID < 0 || !mCatalog.dbEditingCheck(tr("renaming of a drive"))) return false;
  QString current;
  for (const TdmCatalogData::TSourceFolder& folder : mCatalog.sourceFolders())
    if (folder.PathID == pathID) current = folder.DriveDisplayName;
  const DriveName answer = mAskDriveName(selectedFolder(), current);
  // The answer is trimmed and cut to 30 characters, e.g. "  Photos  " becomes "Photos"; an empty
  // answer, which is also what a cancel gives, or an unchanged one leaves everything as it is.
  const QString name = answer.name.trimmed().left(30);
  if (name.isEmpty() || name == current) return false;
  // The box's choice is passed on, so one answer can rename every folder on the same volume.
  const bool done = mCatalog.setDriveDisplayName(pathID, name, answer.sameVolume).isOk();
  if (!done) mCatalog.prompter().warning(tr("Error encountered while renaming the drive of this system."));
  reload();
  return done;
}

bool TdlgSourceFolders::clearDatabase() {
  // The edit check is the only gate here; reload() follows either way.
  if (!mCatalog.dbEditingCheck(tr("clearing of your database"))) return false;
  const bool done = mCatalog.clearDatabase();
  reload();
  return done;
}

bool TdlgSourceFolders::applyWildcard() {
  if (!mCatalog.dbEditingCheck(tr("changing of your source folders"))) return false;
  QString value = mWildcard->text().trimmed();
  while (value.size() > 1 && (value.endsWith(u'/') || value.endsWith(u'\\'))) value.chop(1);
  if (value.isEmpty()) {
    mCatalog.prompter().information(tr("Please enter the folder that the wildcard symbol (%) stands for."));
    return false;
  }
  // The wildcard is stored before the conversion, so it is kept even if the conversion fails; the
  // conversion replaces the value with "%" in the source folders.
  mCatalog.setWildcard(value);
  const bool done = mCatalog.convertSourceDirectories(value, QStringLiteral("%"));
  reload();
  return done;
}

bool TdlgSourceFolders::clearWildcard() {
  if (!mCatalog.dbEditingCheck(tr("changing of your source folders"))) return false;
  // The stored wildcard is offered as the default answer, and the answer is cut to 250 characters,
  // the field's limit.
  const QString value = mAskText(tr("Clear Wildcard"),
                                 tr("What value should be used to replace the wildcard symbol (%) in your source folders?"),
                                 mCatalog.wildcard())
                            .left(250);
  // A cancel or an emptied answer stops before anything is converted.
  if (value.isEmpty()) return false;
  // Here the conversion runs the other way, replacing "%" with the entered value, and the list is
  // rebuilt afterwards.
  const bool done = mCatalog.convertSourceDirectories(QStringLiteral("%"), value);
  reload();
  return done;
}
