/*
 * Runs a four-page wizard on a QStackedWidget and leaves the work to the TAddDirProcess member.
 * The folder page takes a start folder from a places list and a file-system tree. The types page
 * turns the checked format choices into a scan mask and has the process discover and register
 * folders. The keywords page lists those folders and either skips them or passes their PathIDs to
 * the keyword editor hook, and Finish adds the files into mReport. mStartFolder is shared by the
 * tree, the places list and updateButtons, which gates Next. Going back from the keywords page, or
 * cancelling on the last two pages, has the process remove the folders it registered.
 */
#include "TdlgAddDir.h"

#include "common/TNaturalOrder.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "intake/TFileMask.h"
#include "platform/TSettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDirIterator>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// Makes a bold label at 1.25 times the label's default point size (10 pt becomes 12.5 pt), owned
// by parent.
QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  label->setFont(font);
  return label;
}

QLabel* paragraph(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// Makes the path absolute against the current directory and drops ".", ".." and trailing
// separators, so "/home/a/../b/" becomes "/home/b"; places and start folders are compared only in
// this form.
QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// True when folder is place itself or lies below it. The separator keeps "/home/annex" from
// counting as under "/home/ann", and "/" needs its own test because place + '/' would give "//".
bool isUnder(const QString& folder, const QString& place) {
  return folder == place || place == u"/" || folder.startsWith(place + u'/');
}

// Whether any of the folders holds a file the mask takes with that extension.
bool anyFileWithExtension(const QStringList& folders, const QString& pattern) {
  // Only each folder's own entries are read (no sub-folder flag), hidden files included, and the
  // search stops at the first match.
  for (const QString& folder : folders) {
    QDirIterator it(folder, {pattern}, QDir::Files | QDir::Hidden);
    if (it.hasNext()) return true;
  }
  return false;
}

}  // namespace

// Pages are added in the order of the Page enum, so its values double as stack indices.
// fillFormatList needs the types page's widgets, and showPage needs the buttons, so both calls
// come last.
TdlgAddDir::TdlgAddDir(TdmCatalogData& catalog, const TFormatRegistry& formats, TProgress& progress, QWidget* parent)
    : QDialog(parent), mCatalog(catalog), mFormats(formats), mProgress(progress), mProcess(catalog) {
  setWindowTitle(tr("Add Files to DB Wizard"));
  auto* layout = new QVBoxLayout(this);
  mPages = new QStackedWidget(this);
  mPages->addWidget(buildFolderPage());
  mPages->addWidget(buildTypesPage());
  mPages->addWidget(buildKeywordsPage());
  mPages->addWidget(buildFinishPage());
  layout->addWidget(mPages);

  auto* buttons = new QHBoxLayout;
  mPrevious = new QPushButton(tr("< &Previous"), this);
  mNext = new QPushButton(tr("&Next >"), this);
  mFinish = new QPushButton(tr("&Finish"), this);
  mCancel = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  for (QPushButton* button : {mPrevious, mNext, mFinish, mCancel}) {
    // With auto-default off, pressing Return does not click whichever wizard button has focus.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  connect(mPrevious, &QPushButton::clicked, this, &TdlgAddDir::previousClick);
  connect(mNext, &QPushButton::clicked, this, &TdlgAddDir::nextClick);
  connect(mFinish, &QPushButton::clicked, this, &TdlgAddDir::finishClick);
  // Cancel goes to the overridden reject, which removes folders already registered on the later
  // pages.
  connect(mCancel, &QPushButton::clicked, this, &TdlgAddDir::reject);
  fillFormatList();
  showPage(kFolderPage);
  resize(560, 460);
}

TdlgAddDir::~TdlgAddDir() = default;

QWidget* TdlgAddDir::buildFolderPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("Add Files to your Database"), page));
  layout->addWidget(paragraph(
      tr("This tool will allow you to add files to your database by scanning the folders on your computer"), page));
  layout->addWidget(paragraph(tr("Please select a folder to add to your database:"), page));
  auto* split = new QSplitter(page);
  mPlaces = new QListWidget(split);
  mPlaces->setObjectName(QStringLiteral("lstPlaces"));
  mPlaces->setMaximumWidth(200);
  for (const TPlace& place : places()) {
    auto* item = new QListWidgetItem(QIcon::fromTheme(place.icon), place.caption, mPlaces);
    item->setData(Qt::UserRole, place.folder);
    item->setToolTip(QDir::toNativeSeparators(place.folder));
  }
  // Only directories are listed, without "." and "..". The root path is the filesystem root, so
  // any folder can get an index once its parents are loaded.
  mFolderModel = new QFileSystemModel(page);
  mFolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  mFolderModel->setRootPath(QDir::rootPath());
  mFolderTree = new QTreeView(split);
  mFolderTree->setObjectName(QStringLiteral("tvFolders"));
  mFolderTree->setModel(mFolderModel);
  // Leaves only the name column; size, type and date are hidden.
  for (int column = 1; column < mFolderModel->columnCount(); ++column) mFolderTree->hideColumn(column);
  mFolderTree->setHeaderHidden(true);
  mFolderTree->setSortingEnabled(true);
  mFolderTree->sortByColumn(0, Qt::AscendingOrder);
  split->addWidget(mPlaces);
  split->addWidget(mFolderTree);
  split->setStretchFactor(1, 1);
  // Whatever the user makes current in the tree becomes the start folder, as the model's path, and
  // Next is re-checked.
  connect(mFolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            mStartFolder = mFolderModel->filePath(current);
            updateButtons();
          });
  connect(mPlaces, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // mSettingStart stops setStartFolder's own setCurrentRow from calling setStartFolder again.
    if (item && !mSettingStart) setStartFolder(item->data(Qt::UserRole).toString());
  });
  // The tree fills in as folders are read; the chosen one is brought into view then.
  connect(mFolderModel, &QFileSystemModel::directoryLoaded, this, [this] {
    // index() stays invalid until the folder's parents have been read, so the scroll is retried on
    // each directoryLoaded until the folder appears.
    const QModelIndex index = mFolderModel->index(mStartFolder);
    if (index.isValid()) mFolderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  });
  layout->addWidget(split, 1);
  mSubFolders = new QCheckBox(tr("Also add sub-folders"), page);
  mSubFolders->setChecked(true);
  mSubFolders->setToolTip(tr("If selected then Tallyframe will not only add the selected folder but will also include "
                             "any sub-folders that it contains"));
  layout->addWidget(mSubFolders);
  return page;
}

QWidget* TdlgAddDir::buildTypesPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("What file types would you like to add?"), page));
  layout->addWidget(paragraph(tr("Please choose which of your supported formats you want to add from these folders "
                                 "(Note: You can change your supported formats by selecting File|Supported Formats)"),
                              page));
  mAllFormats = new QRadioButton(tr("All supported formats"), page);
  mSelectedFormats = new QRadioButton(tr("The following selected formats:"), page);
  auto* group = new QButtonGroup(page);
  group->addButton(mAllFormats);
  group->addButton(mSelectedFormats);
  mAllFormats->setChecked(true);
  layout->addWidget(mAllFormats);
  layout->addWidget(mSelectedFormats);
  mFormatList = new QListWidget(page);
  layout->addWidget(mFormatList, 1);
  // The format list is usable only while "The following selected formats" is checked.
  connect(mSelectedFormats, &QRadioButton::toggled, mFormatList, &QWidget::setEnabled);
  auto* edit = new QPushButton(tr("Edit Formats.."), page);
  connect(edit, &QPushButton::clicked, this, &TdlgAddDir::editFormatsClick);
  layout->addWidget(edit, 0, Qt::AlignLeft);
  return page;
}

QWidget* TdlgAddDir::buildKeywordsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("Default Keywords for your folders?"), page));
  layout->addWidget(paragraph(tr("The following folders were found containing supported files.  You can add default "
                                 "keywords to each folder if you wish."),
                              page));
  layout->addWidget(paragraph(tr("If a folder has default keywords then when a file is added to your database from "
                                 "that folder it will be assigned those keywords."),
                              page));
  layout->addWidget(new QLabel(tr("Folders to be added:"), page));
  mFolderList = new QListWidget(page);
  mFolderList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(mFolderList, &QListWidget::itemDoubleClicked, this, &TdlgAddDir::editDefaultKeywordsClick);
  layout->addWidget(mFolderList, 1);
  auto* row = new QHBoxLayout;
  auto* edit = new QPushButton(tr("Edit Default Keywords.."), page);
  auto* skip = new QPushButton(tr("Skip Selected Folder"), page);
  connect(edit, &QPushButton::clicked, this, &TdlgAddDir::editDefaultKeywordsClick);
  connect(skip, &QPushButton::clicked, this, &TdlgAddDir::skipSelectedFolderClick);
  row->addWidget(edit);
  row->addWidget(skip);
  row->addStretch();
  layout->addLayout(row);
  return page;
}

QWidget* TdlgAddDir::buildFinishPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(heading(tr("Finish"), page));
  layout->addWidget(paragraph(tr("If you are satisfied with your settings, please click 'Finish' to commence "
                                 "addition of files to your database."),
                              page));
  layout->addStretch();
  return page;
}

void TdlgAddDir::fillFormatList() {
  // Row i of the list is mChoices[i], which leaveTypesPage relies on. Every row starts unchecked,
  // so a rebuild after editing formats drops earlier ticks.
  mChoices = TAddDirProcess::formatChoices(mFormats);
  mFormatList->clear();
  for (const TAddDirProcess::FormatChoice& choice : mChoices) {
    auto* item = new QListWidgetItem(choice.caption + QStringLiteral("  (") + choice.extensions + u')', mFormatList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // A choice among the categories only means something when there are some.
  mSelectedFormats->setEnabled(!mChoices.isEmpty());
  mFormatList->setEnabled(mSelectedFormats->isChecked());
}

void TdlgAddDir::fillFolderList() {
  mFolderList->clear();
  // Shown in name order; each row keeps its place in the process's lists.
  const QStringList& folders = mProcess.folders();
  // order holds 0..n-1 sorted by naturalLess on the folders. stable_sort keeps equal names in
  // process order, and each row's UserRole is the process index, not the row number.
  QList<int> order(folders.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&folders](int a, int b) { return naturalLess(folders.at(a), folders.at(b)); });
  for (const int index : order) {
    auto* item = new QListWidgetItem(QDir::toNativeSeparators(folders.at(index)), mFolderList);
    item->setToolTip(folders.at(index));
    item->setData(Qt::UserRole, index);
  }
}

// Each candidate is cleaned, and it is dropped when empty, already listed or not a directory. The
// order is Home, the XDG folders, the volumes sorted by caption, then the root.
QList<TdlgAddDir::TPlace> TdlgAddDir::places() {
  QList<TPlace> list;
  QStringList seen;
  const auto add = [&](const QString& folder, const QString& caption, const QString& icon) {
    const QString clean = folder.isEmpty() ? QString() : cleanFolder(folder);
    if (clean.isEmpty() || seen.contains(clean) || !QFileInfo(clean).isDir()) return;
    seen << clean;
    list.append({clean, caption, icon});
  };
  add(QDir::homePath(), tr("Home"), QStringLiteral("user-home"));
  const QString home = cleanFolder(QDir::homePath());
  const struct {
    QStandardPaths::StandardLocation location;
    QString caption;
    const char* icon;
  } xdg[] = {
      {QStandardPaths::PicturesLocation, tr("Pictures"), "folder-pictures"},
      {QStandardPaths::MoviesLocation, tr("Videos"), "folder-videos"},
      {QStandardPaths::MusicLocation, tr("Music"), "folder-music"},
  };
  for (const auto& place : xdg) {
    // A location that cleans to Home is skipped, so it does not appear twice under a second
    // caption.
    const QString folder = QStandardPaths::writableLocation(place.location);
    // Without a user-dirs entry the XDG folders fall back to Home itself.
    if (cleanFolder(folder) != home) add(folder, place.caption, QString::fromLatin1(place.icon));
  }
  QList<TPlace> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    // Invalid, not-ready and root volumes are left out; the root is added last as "Computer".
    if (!volume.isValid() || !volume.isReady() || root == u"/") continue;
    // Removable and extra disks; not the system's own mounts.
    if (!root.startsWith(QLatin1String("/media/")) && !root.startsWith(QLatin1String("/run/media/")) &&
        !root.startsWith(QLatin1String("/mnt")))
      continue;
    // A volume without a label is named by its mount folder's own name.
    const QString label = volume.displayName();
    // An unlabelled volume mounted at "/media/ann/disk1" is captioned "disk1".
    const QString name = label.isEmpty() || label == root ? QFileInfo(root).fileName() : label;
    volumes.append({cleanFolder(root), name, QStringLiteral("drive-removable-media")});
  }
  // The volumes are sorted by caption among themselves before add, so a volume whose folder was
  // already listed is dropped by add's duplicate check.
  std::sort(volumes.begin(), volumes.end(),
            [](const TPlace& a, const TPlace& b) { return naturalLess(a.caption, b.caption); });
  for (const TPlace& volume : volumes) add(volume.folder, volume.caption, volume.icon);
  add(QDir::rootPath(), tr("Computer"), QStringLiteral("computer"));
  return list;
}

void TdlgAddDir::setStartFolder(const QString& folder) {
  mStartFolder = cleanFolder(folder);
  // The tree starts at the innermost place that holds the folder.
  int best = -1;
  // A length of -1 lets the first matching place win, and a longer match replaces it. For
  // "/home/ann/Pictures/x" with places "/home/ann" (9) and "/home/ann/Pictures" (18), the second
  // is chosen.
  qsizetype bestLength = -1;
  for (int row = 0; row < mPlaces->count(); ++row) {
    const QString place = mPlaces->item(row)->data(Qt::UserRole).toString();
    if (isUnder(mStartFolder, place) && place.size() > bestLength && place != u"/") {
      best = row;
      bestLength = place.size();
    }
  }
  // The root place is taken only when no other place holds the folder.
  if (best < 0) {
    for (int row = 0; row < mPlaces->count(); ++row)
      if (mPlaces->item(row)->data(Qt::UserRole).toString() == u"/") best = row;
  }
  mSettingStart = true;
  if (best >= 0) {
    mPlaces->setCurrentRow(best);
    const QString root = mPlaces->item(best)->data(Qt::UserRole).toString();
    // The tree is rooted at the place's parent, so the place shows as a top item:
    // "/home/ann/Pictures" roots it at "/home/ann". The root place roots it at "/" itself.
    mFolderTree->setRootIndex(mFolderModel->index(root == u"/" ? root : QFileInfo(root).path()));
  }
  mSettingStart = false;
  // The index is invalid if the folder is not loaded yet; the directoryLoaded handler scrolls to
  // it later.
  const QModelIndex index = mFolderModel->index(mStartFolder);
  if (index.isValid()) {
    mFolderTree->setCurrentIndex(index);
    mFolderTree->expand(index);
    mFolderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  }
  // setCurrentIndex fires currentChanged, which overwrites mStartFolder with the model's path;
  // this puts back the cleaned argument.
  mStartFolder = cleanFolder(folder);
  updateButtons();
}

void TdlgAddDir::setAddSubFolders(bool on) { mSubFolders->setChecked(on); }

int TdlgAddDir::page() const { return mPages->currentIndex(); }

QString TdlgAddDir::selectedFolder() const { return mStartFolder; }

void TdlgAddDir::showPage(int page) {
  mPages->setCurrentIndex(page);
  updateButtons();
}

void TdlgAddDir::updateButtons() {
  const int current = page();
  mPrevious->setEnabled(current > kFolderPage);
  mNext->setVisible(current != kFinishPage);
  mFinish->setVisible(current == kFinishPage);
  // On the folder page Next needs an existing directory; the other pages always allow it.
  if (current == kFolderPage) mNext->setEnabled(!mStartFolder.isEmpty() && QFileInfo(mStartFolder).isDir());
  else mNext->setEnabled(true);
}

// Returns true only when both discovery and registration report Done; false keeps the wizard on
// the types page.
bool TdlgAddDir::leaveTypesPage() {
  QList<TAddDirProcess::FormatChoice> chosen;
  if (mSelectedFormats->isChecked()) {
    for (int i = 0; i < mFormatList->count(); ++i)
      if (mFormatList->item(i)->checkState() == Qt::Checked) chosen.append(mChoices.at(i));
    if (chosen.isEmpty()) {
      mCatalog.prompter().information(tr("You have not selected any file types to add!"));
      return false;
    }
  } else {
    chosen = mChoices;
  }
  // All choices count when "All supported formats" is checked, and every check box is then
  // ignored.
  const QString mask = TAddDirProcess::scanMask(chosen);
  setCursor(Qt::WaitCursor);
  const TAddDirProcess::Outcome found = mProcess.discover(mStartFolder, mSubFolders->isChecked(), mask, mProgress);
  unsetCursor();
  if (found != TAddDirProcess::Outcome::Done) return false;

  QString volumeName;
  if (mProcess.drivePromptWanted(mStartFolder)) {
    const QString noun = tr("disk");
    volumeName = mProcess.driveNameDefault(mStartFolder);
    // always starts true and only the hook can change it. With the QInputDialog fallback,
    // "PromptForCDName" is always written true.
    bool always = true;
    const QString title = tr("%1 Name").arg(noun);
    const QString prompt = tr("What name do you want to give this %1?").arg(noun);
    bool answered = false;
    if (mDriveNamePrompt) {
      answered = mDriveNamePrompt(title, prompt, volumeName, always);
    } else {
      volumeName = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, volumeName, &answered);
    }
    // A cancelled question gives an empty name, which is still cut to at most 30 characters below.
    if (!answered) volumeName.clear();
    volumeName = volumeName.left(30);
    mCatalog.settings().writeBool({}, QStringLiteral("PromptForCDName"), always);
  }
  if (mProcess.registerFolders(volumeName, false, mProgress) != TAddDirProcess::Outcome::Done) return false;
  // The folder list is filled only after registration, so each row's UserRole indexes the
  // process's current lists.
  fillFolderList();
  return true;
}

void TdlgAddDir::nextClick() {
  switch (page()) {
    case kFolderPage:
      // The same directory test as updateButtons, because this public slot can be called while
      // Next is disabled.
      if (!mStartFolder.isEmpty() && QFileInfo(mStartFolder).isDir()) showPage(kTypesPage);
      break;
    case kTypesPage:
      if (leaveTypesPage()) showPage(kKeywordsPage);
      break;
    case kKeywordsPage:
      // Skipping every folder leaves nothing to add, so the wizard stays on the keywords page.
      if (mProcess.folders().isEmpty()) {
        mCatalog.prompter().information(tr("You do not have any folders to process.  Please select a new folder!"));
      } else if (mProcess.listsOutOfStep()) {
        mCatalog.prompter().warning(tr("Error processing your selected folder.  Please select a new folder."));
      } else {
        showPage(kFinishPage);
      }
      break;
    default: break;
  }
}

void TdlgAddDir::previousClick() {
  if (page() == kKeywordsPage) {
    (void)mProcess.removeFolders();
    mFolderList->clear();
  }
  if (page() > kFolderPage) showPage(page() - 1);
}

void TdlgAddDir::finishClick() {
  // The run's one-time questions come now, not half way through the run.
  const TFileMask mask(mProcess.mask());
  // The mp3 question applies only if the mask takes a name like "a.mp3" and some listed folder
  // directly holds a *.mp3 file.
  const bool mp3 = mask.matches(u"a.mp3") && anyFileWithExtension(mProcess.folders(), QStringLiteral("*.mp3"));
  mCatalog.askInsertionHints(mp3, true);
  // The dialog is disabled while files are added, so no button can be clicked in the meantime.
  // addFiles's outcome is ignored: the dialog is accepted regardless, and results are read through
  // report().
  setEnabled(false);
  (void)mProcess.addFiles(&mReport);
  setEnabled(true);
  accept();
}

void TdlgAddDir::reject() {
  // Folders exist in the process only on pages 3 and 4. Finish accepts instead of rejecting, so on
  // that path they stay.
  if (page() == kKeywordsPage || page() == kFinishPage) (void)mProcess.removeFolders();
  QDialog::reject();
}

void TdlgAddDir::editDefaultKeywordsClick() {
  const QList<QListWidgetItem*> selected = mFolderList->selectedItems();
  if (selected.isEmpty()) {
    mCatalog.prompter().information(tr("Please select the folder(s) that you want to modify the default keywords for!"));
    return;
  }
  QList<qint64> ids;
  for (QListWidgetItem* item : selected) {
    const int row = item->data(Qt::UserRole).toInt();
    // One UserRole outside pathIDs aborts the whole edit, so the editor never gets a partial list.
    if (row < 0 || row >= mProcess.pathIDs().size()) {
      mCatalog.prompter().warning(tr("Selection Error"));
      return;
    }
    ids.append(mProcess.pathIDs().at(row));
  }
  const int focused = mFolderList->currentItem() ? mFolderList->currentItem()->data(Qt::UserRole).toInt() : -1;
  // The focused id is the current item's, or the first selected one when there is no valid current
  // item. Without a hook, nothing happens.
  const qint64 focusedID = focused >= 0 && focused < mProcess.pathIDs().size() ? mProcess.pathIDs().at(focused) : ids.first();
  if (mKeywordEditor) mKeywordEditor(ids, focusedID);
}

void TdlgAddDir::skipSelectedFolderClick() {
  const QList<QListWidgetItem*> selected = mFolderList->selectedItems();
  if (selected.isEmpty()) {
    mCatalog.prompter().information(tr("You have not selected any folders!"));
    return;
  }
  QList<int> rows;
  // rows are process indices for skipFolders; shownRows are list positions, used to keep the
  // selection nearby.
  QList<int> shownRows;
  for (QListWidgetItem* item : selected) {
    rows.append(item->data(Qt::UserRole).toInt());
    shownRows.append(mFolderList->row(item));
  }
  const int first = *std::min_element(shownRows.begin(), shownRows.end());
  (void)mProcess.skipFolders(rows);
  fillFolderList();
  // Selects the row above the first removed one, clamped into range: removing shown rows 0 and 2
  // of 5 leaves 3 rows and clamp(-1, 0, 2) selects row 0.
  if (mFolderList->count() > 0) mFolderList->setCurrentRow(std::clamp(first - 1, 0, mFolderList->count() - 1));
}

void TdlgAddDir::editFormatsClick() {
  if (mFormatEditor) mFormatEditor();
  // The list is rebuilt even without a hook, which clears the user's ticks.
  fillFormatList();
}

void TdlgAddDir::keyPressEvent(QKeyEvent* event) {
  // Delete skips the selected folders on the keywords page; every other key, Escape included, goes
  // to QDialog.
  if (page() == kKeywordsPage && event->key() == Qt::Key_Delete) {
    skipSelectedFolderClick();
    return;
  }
  QDialog::keyPressEvent(event);
}
