/*
 * Runs the Folders tab: it builds the place chooser, the history buttons, the display-mode chooser
 * and a splitter holding the folder tree, the file list and the Quick Move/Copy tree, then lists
 * the chosen folder or ZIP archive. A choice in the tree, a place, a history step or the start
 * folder leads through selectFolderInTree to setDirectory. setDirectory reads the options, fills
 * the working table and the list model, and records the visit. Thumbnails come from one loader and
 * disk cache, made again by applyThumbnailSettings when cache options change and lent through the
 * hooks to the search and favourites panels. mSettings, mTreeTarget and mInArchive are shared by
 * many handlers, so their order of updates matters.
 */
#include "TFoldersPage.h"

#include "TArchiveCommands.h"
#include "TFolderListCommands.h"
#include "TIcons.h"
#include "app/TMainContext.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "formats/VKLType.h"
#include "intake/TFolderFileList.h"
#include "intake/TdlgAddDir.h"
#include "platform/TAppFolders.h"
#include "preload/TPermanentThumbs.h"
#include "preload/TThumbDiskCache.h"
#include "preload/TThumbnailLoader.h"
#include "search/TDimensionCache.h"
#include "search/TFolderHistory.h"
#include "search/TFolderListModel.h"
#include "search/TSearchPanel.h"
#include "search/TdmTempDB.h"
#include "thumbs/TCatalogThumbs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// Thumbnail edge per presentation mode: Full Details, Thumbnails, Small Thumbs, Filenames.
constexpr int kThumbEdge[] = {0, 160, 64, 0};

// Gives folders one form, ending in a slash, so mCurrentDirectory and the visited history compare
// equal: "/home/a" becomes "/home/a/", and "/home/a/" is returned unchanged.
QString withSlash(const QString& folder) {
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The largest thumbnail edge: what the disk cache keeps.
constexpr int kCachedEdge = 160;
// Idle pre-caching covers at most the first files of a folder.
constexpr int kPreCacheFiles = 300;

}  // namespace

TFoldersPage::TFoldersPage(const TMainServices& services, TdmTempDB& tempDB, QWidget* page, THooks hooks,
                           QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)), mSettings(*services.settings) {
  // The history is empty until applyFolderSettings loads it, so the first Quick Move fill at the
  // end of construction shows no recent folders.
  mFolderHistory = std::make_unique<TFolderHistory>();
  // Every listing is written into this working table, whose keys name the rows for the list
  // commands.
  mFolderList = std::make_unique<TWorkingList>(tempDB, TdmTempDB::Table::Mode3, *mServices.formats);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);

  auto* bar = new QHBoxLayout;
  mPlaces = new QComboBox(page);
  mPlaces->setObjectName(QStringLiteral("cmbPlaces"));
  // The folder is kept as item data; the place handler and selectFolderInTree read it back as the
  // tree's root.
  for (const TdlgAddDir::TPlace& place : TdlgAddDir::places())
    mPlaces->addItem(TIcons::get(place.icon), place.caption, place.folder);
  bar->addWidget(mPlaces, 1);
  // Each button starts disabled; updateVisitedButtons enables it once the history has a neighbour
  // in its direction (-1 back, 1 forward).
  const auto historyButton = [&](const char* name, const char* icon, int direction) {
    auto* button = new QToolButton(page);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(TIcons::get(QString::fromLatin1(icon)));
    button->setEnabled(false);
    connect(button, &QToolButton::clicked, this, [this, direction] { selectVisitedFolder(direction); });
    bar->addWidget(button);
    return button;
  };
  mPreviousFolder = historyButton("btnPreviousFolder", "go-previous", -1);
  mNextFolder = historyButton("btnNextFolder", "go-next", 1);
  mDisplayMode = new QComboBox(page);
  mDisplayMode->setObjectName(QStringLiteral("cmbFileDisplayMode"));
  // The item order is the mode number used by setFileDisplayMode, kThumbEdge and
  // mSettings.fileDisplayMode: 0 Full Details to 3 Filenames.
  mDisplayMode->addItems({tr("Full Details"), tr("Thumbnails"), tr("Small Thumbs"), tr("Filenames")});
  bar->addWidget(mDisplayMode);
  layout->addLayout(bar);

  auto* split = new QSplitter(Qt::Vertical, page);
  split->setObjectName(QStringLiteral("splFoldersMode"));
  mFoldersSplitter = split;
  mFolderTreeModel = new QFileSystemModel(this);
  // With ZIP support, archives stand in the tree beside the folders and are
  // listed like them (applyFolderViewSettings).
  mFolderTreeModel->setNameFilters({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")});
  // Files failing the name filter are hidden rather than shown disabled; whether files appear at
  // all depends on the filter set in applyFolderViewSettings.
  mFolderTreeModel->setNameFilterDisables(false);
  mFolderTree = new QTreeView(split);
  mFolderTree->setObjectName(QStringLiteral("tvFolders"));
  mFolderTree->setModel(mFolderTreeModel);
  // Only the name column stays visible; size, type and date columns are hidden.
  for (int column = 1; column < mFolderTreeModel->columnCount(); ++column) mFolderTree->hideColumn(column);
  mFolderTree->header()->hide();

  mFolderFiles = new TFolderListModel(this);
  const QString cacheFolder = TAppFolders::cache();
  // When the cache folder cannot be made, the cache gets an empty name instead of a database file.
  mDimensionCache = std::make_unique<TDimensionCache>(
      TAppFolders::ensure(cacheFolder) ? cacheFolder + QStringLiteral("dimensions.db") : QString());
  mFolderFiles->setDimensionCache(mDimensionCache.get());
  // The folder's files under their header.
  auto* listArea = new QWidget(split);
  auto* listLayout = new QVBoxLayout(listArea);
  listLayout->setContentsMargins(0, 0, 0, 0);
  mFoldersHeader = new QLabel(listArea);
  mFoldersHeader->setObjectName(QStringLiteral("hdrFolders"));
  listLayout->addWidget(mFoldersHeader);
  mFolderView = new TFileListView(listArea);
  mFolderView->setObjectName(QStringLiteral("flvFolders"));
  mFolderView->setViewNames(QStringLiteral("grdFolderFiles"), QStringLiteral("lvFolderThumbs"));
  mFolderView->setModel(mFolderFiles);
  listLayout->addWidget(mFolderView, 1);
  mFolderGrid = mFolderView->grid();
  mFolderThumbs = mFolderView->thumbs();
  mFolderGrid->setSortingEnabled(true);
  // Sorting is allowed but no column is marked, so a listing keeps its listed order until
  // setSortedColumn restores the saved column.
  mFolderGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Cells ask with visible set to true; only preCacheFolderThumbs asks with it false, which sends
  // a pre-cache request instead of a shown one.
  mFolderFiles->setThumbnailRequester(
      [this](const TWorkingEntry& entry, const QString& file, bool ownPicture) {
        requestFolderThumb(entry, file, true, ownPicture);
      });
  mFolderFiles->setFileIcons([](const QString& fullName, bool failed) {
    return failed ? TIcons::get(QStringLiteral("image-missing")) : TIcons::fileType(fullName);
  });
  // Each change in the number of visible cells resizes the thumbnail memory budget.
  connect(mFolderView, &TFileListView::visibleCellsChanged, this, [this] { countVisibleThumbCells(); });
  // Runs before mArchive and the list commands exist, and before any display mode is set
  // (mFileDisplayMode still below zero).
  applyThumbnailSettings();

  // The Quick Move/Copy tool: the tree, and below it the mode and the button.
  auto* quickArea = new QWidget(split);
  quickArea->setObjectName(QStringLiteral("pnlQuickMove"));
  auto* quickLayout = new QVBoxLayout(quickArea);
  quickLayout->setContentsMargins(0, 0, 0, 0);
  mQuickMove = new QTreeWidget(quickArea);
  mQuickMove->setObjectName(QStringLiteral("tvQuickMove"));
  mQuickMove->setHeaderHidden(true);
  quickLayout->addWidget(mQuickMove, 1);
  auto* quickBar = new QHBoxLayout;
  auto* quickMoveMode = new QRadioButton(tr("Move"), quickArea);
  quickMoveMode->setObjectName(QStringLiteral("rbQuickMove"));
  auto* quickCopyMode = new QRadioButton(tr("Copy"), quickArea);
  quickCopyMode->setObjectName(QStringLiteral("rbQuickCopy"));
  mQuickMoveButton = new QPushButton(quickArea);
  mQuickMoveButton->setObjectName(QStringLiteral("btnQuickMove"));
  quickBar->addWidget(quickMoveMode);
  quickBar->addWidget(quickCopyMode);
  quickBar->addStretch();
  quickBar->addWidget(mQuickMoveButton);
  quickLayout->addLayout(quickBar);
  // Shows mSettings.moveFiles on the radio buttons and the button text; kept in mShowQuickMoveMode
  // so applyFolderViewSettings can redo it after the options change.
  const auto showQuickMode = [this, quickMoveMode, quickCopyMode] {
    (mSettings.moveFiles ? quickMoveMode : quickCopyMode)->setChecked(true);
    mQuickMoveButton->setText(mSettings.moveFiles ? tr("Move Selection") : tr("Copy Selection"));
  };
  mShowQuickMoveMode = showQuickMode;
  showQuickMode();
  // Only Move is connected: both radio buttons share a parent, so checking Copy unchecks Move, and
  // the false it sends stores copying.
  connect(quickMoveMode, &QRadioButton::toggled, this, [this, showQuickMode](bool on) {
    mSettings.moveFiles = on;
    showQuickMode();
  });
  split->addWidget(mFolderTree);
  split->addWidget(listArea);
  split->addWidget(quickArea);
  // Stretch index 1 is the list area, so extra height goes mostly to the file list.
  split->setStretchFactor(1, 3);
  split->setSizes({200, 400, 100});
  layout->addWidget(split, 1);

  // The tree is rooted at the place first, then the root itself is listed as a new folder.
  connect(mPlaces, &QComboBox::currentIndexChanged, this, [this](int index) {
    const QString root = mPlaces->itemData(index).toString();
    mFolderTree->setRootIndex(mFolderTreeModel->setRootPath(root));
    setDirectory(root, true);
  });
  // Clearing mTreeTarget stops the pending scroll timer from pulling the tree back to a folder
  // chosen earlier.
  connect(mFolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid()) return;
            // With delayed change only the flag is raised; mPendingFolder waits for
            // applyFolderSelection, and each further key step replaces it.
            mPendingFolder = mFolderTreeModel->filePath(current);
            mTreeTarget.clear();  // the user moves the tree now
            // Walking the tree with the keys lists only the folder stopped at.
            if (mSettings.delayedDirectoryChange)
              mServices.flags->folderChangePending = true;
            else
              applyFolderSelection();
          });
  // The model reads folders lazily and sorts what it read a moment later: a
  // folder chosen before its parents were read is scrolled to once they are
  // read and sorted.
  mTreeScroll.setSingleShot(true);
  mTreeScroll.setInterval(150);
  // Only folders on the way to the target count. For the target "/a/b/c", loading "/a" passes by
  // prefix and "/a/b" is its parent, which marks it read; "/x" is ignored. The root is tested as
  // "/" to avoid "//".
  connect(mFolderTreeModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    const QString folder = QDir::cleanPath(loaded);
    if (mTreeTarget.isEmpty() ||
        (mTreeTarget != folder && !mTreeTarget.startsWith(folder == u"/" ? folder : folder + u'/')))
      return;
    if (folder == QFileInfo(mTreeTarget).path()) mTreeTargetRead = true;
    // Restarting the single-shot timer lets a burst of loads end in one scroll, 150 ms after the
    // last.
    mTreeScroll.start();
  });
  // The selection signals are blocked so moving the tree here does not list the folder again. The
  // target is kept until its parent folder is read, so later loads can still re-centre it.
  connect(&mTreeScroll, &QTimer::timeout, this, [this] {
    const QModelIndex index = mFolderTreeModel->index(mTreeTarget);
    if (!index.isValid()) return;
    {
      const QSignalBlocker blocker(mFolderTree->selectionModel());
      mFolderTree->setCurrentIndex(index);
    }
    mFolderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    if (mTreeTargetRead) mTreeTarget.clear();
  });
  // The combo feeds setFileDisplayMode directly; the method's own setCurrentIndex comes back here
  // and stops at its early return.
  connect(mDisplayMode, &QComboBox::currentIndexChanged, this, &TFoldersPage::setFileDisplayMode);
  // Moving the current row shows that file with the default way of showing.
  connect(mFolderGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) showListedFile(current.row());
          });
  // The sort state is written to the settings at once, not only when settings are collected.
  connect(mFolderGrid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this] { getSortedColumn(); });
  connect(mServices.context, &TMainContext::pageChanged, this, &TFoldersPage::followShownList);
  // Both take this page, so they are made after all widgets; setDirectory and showListedFile rely
  // on mArchive being set.
  mArchive = std::make_unique<TArchiveCommands>(mServices, *this, mHooks.gauge);
  mListCommands = std::make_unique<TFolderListCommands>(mServices, *this, mHooks.viewMenu);
  // Fills the Quick Move tree from the history as it stands now; applyFolderSettings fills it
  // again after loading.
  reloadFavouriteAndRecentDirectories();
}

TFoldersPage::~TFoldersPage() = default;

// The context receives the shown view and a test that is true only outside an archive; shown()
// stays false until this stores the index.
int TFoldersPage::registerPage() {
  mIndex = mServices.context->addPage(
      {[this] { return mFolderView->currentView(); }, [this] { return !mInArchive; }});
  return mIndex;
}

bool TFoldersPage::shown() const {
  return mIndex >= 0 && mServices.context->page() == mIndex;
}

// The list of the shown tab; each tab keeps its own presentation.
TFileListView* TFoldersPage::shownList() const {
  if (shown()) return mFolderView;
  return mHooks.otherShownList ? mHooks.otherShownList() : nullptr;
}

// When the shown list needs a thumbnail edge other than the loader's, the loader is resized and
// every list asks again. Otherwise only the shown search or favourites list asks again. Details
// and Filenames give edge 0 and never resize the loader.
void TFoldersPage::followShownList() {
  // Asks dropped by a change of size, or by a listing of the Folders tab
  // while another list waited, are made again.
  const TFileListView* shown = shownList();
  if (!shown || !mThumbLoader) return;
  TSearchPanel* search = searchPanel();
  TFavoritesPanel* favorites = favoritesPanel();
  const int edge = TFileListView::thumbnailEdge(shown->presentation());
  if (edge > 0 && mThumbLoader->options().edge != edge) {
    TThumbnailLoader::TOptions options = mThumbLoader->options();
    options.edge = edge;
    mThumbLoader->setOptions(options);
    mFolderFiles->retryThumbnails();
    retryOtherLists();
  } else if (search && shown == search->fileList()) {
    search->retryThumbnails();
  } else if (favorites && shown == favorites->fileList()) {
    favorites->retryThumbnails();
  }
}

TSearchPanel* TFoldersPage::searchPanel() const {
  return mHooks.searchPanel ? mHooks.searchPanel() : nullptr;
}

TFavoritesPanel* TFoldersPage::favoritesPanel() const {
  return mHooks.favorites ? mHooks.favorites() : nullptr;
}

void TFoldersPage::retryOtherLists() {
  if (TSearchPanel* search = searchPanel()) search->retryThumbnails();
  if (TFavoritesPanel* favorites = favoritesPanel()) favorites->retryThumbnails();
}

// Null when the catalog hook is unset, returns nothing, or its catalog is not active.
TdmCatalogData* TFoldersPage::activeCatalog() const {
  TdmCatalogData* catalog = mServices.catalog ? mServices.catalog() : nullptr;
  return catalog && catalog->active() ? catalog : nullptr;
}

// std::exchange empties mPendingFolder, so a second call without a new tree move lists nothing.
void TFoldersPage::applyFolderSelection() {
  if (mPendingFolder.isEmpty()) return;
  const QString folder = std::exchange(mPendingFolder, QString());
  setDirectory(folder, true);
}

namespace {

// One name per model column, "FileGrid" followed by its key, shared by saving and restoring the
// column layout.
QStringList gridColumnNames() {
  QStringList names;
  for (int column = 0; column < TFolderListModel::ColumnCount; ++column)
    names << QStringLiteral("FileGrid") + TFolderListModel::columnKey(column);
  return names;
}

}  // namespace

QList<TGridLayout::Column> TFoldersPage::gridColumns(const QList<TGridLayout::Column>& before) const {
  return mFolderView->columnLayout(gridColumnNames(), before);
}

void TFoldersPage::applyGridColumns(const QList<TGridLayout::Column>& columns) {
  mFolderView->applyColumnLayout(gridColumnNames(), columns);
}

// Example: ZIP support off and hidden files on gives AllDirs | NoDotAndDotDot | Hidden, so
// archives leave the tree. setDirectory calls this on every listing.
void TFoldersPage::applyFolderViewSettings() {
  // Archives stand in the tree only with ZIP support; hidden folders on request.
  const QDir::Filters shown =
      QDir::AllDirs | QDir::NoDotAndDotDot | (mSettings.zipSupport ? QDir::Files : QDir::Filters());
  mFolderTreeModel->setFilter(mSettings.showHiddenFiles ? shown | QDir::Hidden : shown);
  // In-place renaming: F2 or a click on the chosen folder edits its name.
  mFolderTreeModel->setReadOnly(!mSettings.directoryRenaming);
  mFolderTree->setEditTriggers(mSettings.directoryRenaming
                                   ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                   : QAbstractItemView::NoEditTriggers);
  mShowQuickMoveMode();
  applyThumbnailSettings();
  // The small thumbnails may show their pictures alone.
  if (mFileDisplayMode >= 0) layoutFileViews();
}

// The history is cleared in memory before saving; on a failed save the error is shown and the
// Quick Move tree keeps its old folders.
void TFoldersPage::clearFavouriteFolders() {
  if (mServices.prompter().confirm(
          tr("Are you sure you want to clear all your favourite and recent folders?")) != TModalResult::Yes)
    return;
  mFolderHistory->clear();
  // Saving happens only when the stored hook exists and answers true.
  if (mHooks.stored && mHooks.stored()) {
    if (const TStatus saved = mFolderHistory->save(TAppFolders::userData()); !saved) {
      mServices.prompter().error(tr("Error encountered clearing your favourite folders list!") + u'\n' +
                                 saved.message());
      return;
    }
  }
  reloadFavouriteAndRecentDirectories();
}

// Loads the history first so the Quick Move tree and the start folder see it.
void TFoldersPage::applyFolderSettings(bool openStart) {
  mFolderHistory->load(TAppFolders::userData());
  reloadFavouriteAndRecentDirectories();
  // Any saved mode outside 0 to 3 becomes Full Details; 7, for example, gives 0.
  const int mode =
      mSettings.fileDisplayMode >= 0 && mSettings.fileDisplayMode <= 3 ? mSettings.fileDisplayMode : 0;
  mDisplayMode->setCurrentIndex(mode);
  // Called outright because the combo signals only when its index changes; setFileDisplayMode
  // returns early when nothing differs.
  setFileDisplayMode(mode);
  applyFolderViewSettings();
  setSortedColumn();
  if (openStart) openStartFolder();
}

// A trailing slash is dropped except on the root: "/a/" becomes "/a", "/" stays "/".
void TFoldersPage::openStartFolder() {
  // The last session's folder, or the one chosen in Options: an archive
  // opens as a folder, a folder that is gone leaves the tree as it is.
  const QString start = mSettings.lastDir.size() > 1 && mSettings.lastDir.endsWith(u'/')
                            ? mSettings.lastDir.chopped(1)
                            : mSettings.lastDir;
  if (start.isEmpty()) return;
  const QFileInfo info(start);
  if (info.isDir())
    selectFolderInTree(start);
  else if (info.isFile() && mSettings.zipSupport && TFolderFileList::isArchive(start))
    setDirectory(start, true);
}

// The last folder is stored only with the save-last-folder option on and a folder listed.
void TFoldersPage::collectFolderSettings() {
  mSettings.fileDisplayMode = mFileDisplayMode;
  if (mSettings.saveLastDirectory && !mCurrentDirectory.isEmpty()) mSettings.lastDir = mCurrentDirectory;
  getSortedColumn();
  if (mHooks.stored && mHooks.stored()) {
    if (const TStatus saved = mFolderHistory->save(TAppFolders::userData()); !saved)
      qWarning("tallyframe: %s", qPrintable(saved.message()));
  }
}

// Lists a folder or, with ZIP support, an archive file. With newFolder false the current file is
// remembered and chosen again after the listing; with it true the first row becomes current.
void TFoldersPage::setDirectory(const QString& folder, bool newFolder) {
  // "/a/b/" becomes "/a/b"; the root keeps its slash so it is not emptied.
  const QString bare = folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
  const bool archive = mSettings.zipSupport && TFolderFileList::isArchive(bare);
  const QString path = withSlash(bare);
  const QString selected = newFolder ? QString() : mFolderFiles->fullName(mFolderGrid->currentIndex().row());
  // The options are read for each listing, so a change needs no restart.
  applyFolderViewSettings();
  TFolderRules::Options options;
  options.showHidden = mSettings.showHiddenFiles;
  options.showTHBFiles = mSettings.showTHBFiles;
  options.fullDetails = mFileDisplayMode == 0;
  QList<TWorkingEntry> entries;
  const TStatus listed =
      archive ? TFolderFileList::listArchive(bare, options, entries)
              : TFolderFileList::list(path, QStringLiteral("*.*"), options, activeCatalog(), entries);
  // Set before the model gets the entries, so the local-copy function and later thumbnail requests
  // see the new kind of listing.
  mInArchive = archive;
  if (archive)
    mFolderFiles->setLocalCopy(
        [this](const TWorkingEntry& entry) { return mArchive->memberCopy(entry, false); });
  else
    mFolderFiles->setLocalCopy({});
  // The listing is the folder's working table; its keys name the rows.
  if (const TStatus filled = mFolderList->fill(entries); !filled)
    qWarning("tallyframe: %s", qPrintable(filled.message()));
  // The list panel's type filter applies to the folder too; the working
  // table keeps every file, the view shows those that pass.
  TSearchPanel* search = searchPanel();
  const int typeCode = search ? search->currentTypeCode() : int(TFileTypeFilter::kAllFiles);
  // Filtering happens after the fill, so the working table keeps every file and only the model
  // loses the ones the panel's type filter rejects; without a search panel every file passes.
  entries.removeIf([typeCode](const TWorkingEntry& entry) {
    return !TWorkingList::passesTypeFilter(typeCode, entry.VKLFileType);
  });
  // Thumbnails still asked for belong to the old listing.
  mThumbLoader->abort();
  mLastShownRow = -1;
  mFolderFiles->setEntries(std::move(entries), activeCatalog());
  preCacheFolderThumbs();
  // Computed before mCurrentDirectory changes. A failed listing still replaces the model and the
  // folder, but adds no visit and sets no current row.
  const bool changed = path != mCurrentDirectory;
  mCurrentDirectory = path;
  if (!listed) {
    mServices.prompter().warning(listed.message());
    return;
  }
  if (archive && mSettings.beepOnAction) QApplication::beep();  // the archive was read
  // Only a new folder is recorded, and never during a history step, which sets mMovingInHistory.
  if (changed && !mMovingInHistory) mFolderHistory->addVisited(path);
  updateVisitedButtons();
  const int row =
      selected.isEmpty() ? 0 : std::max(0, mFolderFiles->rowOfName(QFileInfo(selected).fileName()));
  if (mFolderFiles->rowCount() > 0) mFolderGrid->setCurrentIndex(mFolderFiles->index(row, 0));
  // Counts the files that passed the type filter, not the whole working table.
  mServices.statusText(tr("%n file(s)", nullptr, static_cast<int>(mFolderFiles->entries().size())));
  if (changed && mHooks.folderChanged) mHooks.folderChanged();
}

// The same mode is still laid out again when the view's presentation differs from it.
void TFoldersPage::setFileDisplayMode(int mode) {
  if (mode < 0 || mode > 3) return;  // keeps the current mode
  if (mode == mFileDisplayMode && mFolderView->presentation() == mode) return;
  const bool wasDetails = mFileDisplayMode == 0;
  mFileDisplayMode = mode;
  layoutFileViews();
  preCacheFolderThumbs();
  // Syncing the combo calls back into this method, which then stops at its early return since mode
  // and presentation now match.
  if (mDisplayMode->currentIndex() != mode) mDisplayMode->setCurrentIndex(mode);
  // Notes are asked for only once the display is ready: on choosing Thumbnails, and on coming to
  // Full Details from another mode.
  if (mServices.flags->displayReady) {
    if (mode == 1)
      mServices.requestNote(23, 0);
    else if (mode == 0 && !wasDetails)
      mServices.requestNote(44, 0);
  }
}

// Applies mFileDisplayMode to the model and the view. Mode 2 with the pictures-only option hides
// names; mode 3 shows type icons.
void TFoldersPage::layoutFileViews() {
  const int mode = mFileDisplayMode;
  const int edge = TFileListView::thumbnailEdge(mode);
  mFolderFiles->setThumbnailSize(edge);
  const bool iconsOnly = mode == 2 && mSettings.iconInfoButtonOnly;
  mFolderFiles->setNamesShown(!iconsOnly);
  mFolderFiles->setTypeIconsShown(mode == 3);
  TFileListView* view = mFolderView;
  view->setPicturesOnly(mSettings.iconInfoButtonOnly);
  view->setPresentation(mode);
  countVisibleThumbCells();
  // The loader is resized only for modes with a thumbnail edge; Details and Filenames leave its
  // size alone.
  if (mThumbLoader && edge > 0 && mThumbLoader->options().edge != edge) {
    TThumbnailLoader::TOptions options = mThumbLoader->options();
    options.edge = edge;
    mThumbLoader->setOptions(options);  // drops what was asked at the old size
    // The other lists ask again for what they were waiting for.
    retryOtherLists();
  }
}

// Keeps the loader and cache when the sealed state, the cache limit and the JPEG choice are
// unchanged, updating only the quality and the panel links. Any of those three changing builds a
// new cache and loader.
void TFoldersPage::applyThumbnailSettings() {
  // The Database and Favorites lists ask the same loader for the pictures
  // the catalog does not keep; its answers go to every list by full name,
  // and each list takes the ones it asked for.
  const auto requester = [this](auto* panel) {
    return [this, panel](const TThumbSubject& subject) {
      bool film = false;
      const bool ownPicture = TListThumbnails::hasOwnPicture(subject.vklFileType, subject.extension, &film);
      // A file without a picture can only have one of the user's.
      if (!mThumbLoader || (!ownPicture && !TPermanentThumbs::active(permanentThumbFolder()))) {
        panel->setThumbnail(subject.key, {});
        return;
      }
      TThumbnailLoader::TRequest request;
      request.name = subject.key;
      request.file = subject.key;
      request.modified = subject.modified;
      request.inCatalog = subject.fileID >= 0;
      request.ownPicture = ownPicture;
      request.video = film;
      mThumbLoader->request(request);
    };
  };
  // Qt::UniqueConnection lets this run on every settings change without linking a panel to the
  // same loader twice.
  const auto wireLists = [this, requester] {
    if (TSearchPanel* search = searchPanel()) {
      connect(mThumbLoader.get(), &TThumbnailLoader::thumbnailReady, search, &TSearchPanel::setThumbnail,
              Qt::UniqueConnection);
      search->setThumbnailRequester(requester(search));
    }
    if (TFavoritesPanel* favorites = favoritesPanel()) {
      connect(mThumbLoader.get(), &TThumbnailLoader::thumbnailReady, favorites,
              &TFavoritesPanel::setThumbnail, Qt::UniqueConnection);
      favorites->setThumbnailRequester(requester(favorites));
    }
  };
  // The limit is clamped to 0 through kNoLimit, so a negative option gives 0.
  const int limit = std::clamp(mSettings.diskCacheMaxCount, 0, int(TThumbDiskCache::kNoLimit));
  const TdmCatalogData* catalog = activeCatalog();
  // A catalog counts as sealed when its database record is encrypted; then the cache gets no
  // folder and nothing is shared with the desktop.
  const bool sealed = catalog && catalog->dbRecord().encrypted;
  if (mThumbLoader && mThumbDiskCache && mThumbsSealed == sealed &&
      mThumbDiskCache->options().limit == limit &&
      mThumbDiskCache->options().jpeg == mSettings.jpegThumbnails) {
    TThumbnailLoader::TOptions options = mThumbLoader->options();
    options.highQuality = mSettings.thumbQualityHigh;
    mThumbLoader->setOptions(options);
    wireLists();
    return;
  }
  TThumbnailLoader::TOptions options;
  if (mThumbLoader) {
    options = mThumbLoader->options();
    mThumbLoader.reset();  // waits for its workers
  }
  options.highQuality = mSettings.thumbQualityHigh;
  options.permanentFolder = TAppFolders::userData() + QStringLiteral("Thumbs/");
  options.shareWithDesktop = !sealed;
  mThumbsSealed = sealed;
  TThumbDiskCache::TOptions cacheOptions;
  cacheOptions.limit = limit;
  cacheOptions.jpeg = mSettings.jpegThumbnails;
  cacheOptions.box = QSize(kCachedEdge, kCachedEdge);
  mThumbDiskCache = std::make_unique<TThumbDiskCache>(cacheOptions);
  // Without a folder of its own the disk cache stays off; it never borrows a
  // folder others write to. A sealed catalog's names and pictures stay off
  // the disk.
  if (!sealed) mThumbDiskCache->setDirectory(TAppFolders::cache() + QStringLiteral("thumbnails/"));
  mThumbLoader = std::make_unique<TThumbnailLoader>(mThumbDiskCache.get());
  mThumbLoader->setOptions(options);
  connect(mThumbLoader.get(), &TThumbnailLoader::thumbnailReady, mFolderFiles,
          &TFolderListModel::setThumbnail);
  // Answers of the old loader will not come: the cells ask again.
  mFolderFiles->setThumbnailSize(0);
  if (mFileDisplayMode >= 0) mFolderFiles->setThumbnailSize(kThumbEdge[mFileDisplayMode]);
  wireLists();
  retryOtherLists();
}

// Asks for one folder file's thumbnail. file may be an archive member's temporary copy while name
// stays the listed full name, which is how answers find their row.
void TFoldersPage::requestFolderThumb(const TWorkingEntry& entry, const QString& file, bool visible,
                                      bool ownPicture) {
  TThumbnailLoader::TRequest request;
  request.name = entry.Path + entry.Filename;
  // A file without a picture can only have one of the user's.
  if (!ownPicture && !TPermanentThumbs::active(permanentThumbFolder())) {
    mFolderFiles->setThumbnail(request.name, {});
    return;
  }
  request.ownPicture = ownPicture;
  request.file = file;
  request.modified = entry.FileDate;
  // A member's copy is made for the moment: nothing of it is cached.
  request.cacheable = !mInArchive;
  request.video = entry.VKLFileType == int(VKLFileType::Video);
  TdmCatalogData* catalog = activeCatalog();
  if (ownPicture && request.cacheable && catalog) {
    // A FileID of zero or more, or exactly -1, is taken as is; any other negative value is looked
    // up in the catalog by full name.
    const qint64 fileID =
        entry.FileID >= 0 || entry.FileID == -1 ? entry.FileID : catalog->fullNameToFileID(request.name);
    request.inCatalog = fileID >= 0;
    // The catalog's stored thumbnail is attached only for visible cells and only when the database
    // thumbnail option is not 0.
    if (visible && fileID >= 0 && mSettings.dbThumbSetting != 0)
      request.catalogThumb = TCatalogThumbs::storedThumb(*catalog, fileID);
  }
  if (visible)
    mThumbLoader->request(request);
  else
    mThumbLoader->preCache(request);
}

// Only Thumbnails and Small Thumbs (modes 1 and 2) have a cached edge; Details, Filenames,
// archives, a cache turned off or the option turned off do nothing.
void TFoldersPage::preCacheFolderThumbs() {
  if (!mSettings.preCacheThumbs || !mThumbDiskCache->enabled() || mInArchive || mFileDisplayMode < 1 ||
      kThumbEdge[mFileDisplayMode] == 0)
    return;
  const QList<TWorkingEntry>& entries = mFolderFiles->entries();
  // Example: 1000 files and a limit of 200 walk the first 200 rows; only images and videos among
  // them are requested.
  const qsizetype count =
      std::min<qsizetype>({entries.size(), kPreCacheFiles, mThumbDiskCache->options().limit});
  for (qsizetype row = 0; row < count; ++row)
    if (entries.at(row).VKLFileType == int(VKLFileType::Image) ||
        entries.at(row).VKLFileType == int(VKLFileType::Video))
      requestFolderThumb(entries.at(row), entries.at(row).Path + entries.at(row).Filename, false);
}

// Example: 20 visible cells keep 60 thumbnails in memory; a view showing no cells leaves the
// budget alone.
void TFoldersPage::countVisibleThumbCells() {
  const TFileListView* view = mFolderView;
  const int cells = view ? view->visibleCells() : 0;
  if (cells <= 0) return;
  // A screen above and below the one shown stay in memory too.
  mFolderFiles->setThumbnailMemory(3 * cells);
}

// The direction comes from the last row shown, so moving from row 6 to row 5 preloads row 4. After
// a listing mLastShownRow is -1, so the first move counts as forward.
void TFoldersPage::preloadNextListedFile(int row) {
  const int direction = row < mLastShownRow ? -1 : 1;
  mLastShownRow = row;
  // The row is recorded even when preloading is off, so the direction stays right when it is
  // turned on. Only mode 2 of the option preloads.
  if (mSettings.imagePreloading != 2 || mInArchive || !mHooks.preload) return;
  const TWorkingEntry* next = mFolderFiles->entryAt(row + direction);
  if (!next || next->VKLFileType != int(VKLFileType::Image)) return;
  mHooks.preload(next->Path + next->Filename);
}

void TFoldersPage::getSortedColumn() {
  const int column = mFolderGrid->horizontalHeader()->sortIndicatorSection();
  // A column counts as sorted only when the header's section is a model column and the model
  // itself is sorted; otherwise both settings are cleared.
  const bool sorted =
      column >= 0 && column < TFolderListModel::ColumnCount && mFolderFiles->sortColumn() >= 0;
  // The folder list is held in memory whole, so its state is the one for fully loaded lists.
  mSettings.noCacheSortColumn = sorted ? TFolderListModel::columnKey(column) : QString();
  mSettings.noCacheSortAscending =
      sorted
          ? std::optional<bool>(mFolderGrid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder)
          : std::nullopt;
}

// An unknown column key or a missing direction leaves header and model unsorted; otherwise
// sortByColumn sets both.
void TFoldersPage::setSortedColumn() {
  const int column = TFolderListModel::columnOfKey(mSettings.noCacheSortColumn);
  if (column < 0 || !mSettings.noCacheSortAscending) {
    mFolderGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    mFolderFiles->sort(-1);
    return;
  }
  mFolderGrid->sortByColumn(column,
                            *mSettings.noCacheSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The place with the longest matching root wins: with places "/" and "/home/u", the folder
// "/home/u/pics" picks "/home/u".
void TFoldersPage::selectFolderInTree(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  // The tree shows the innermost place that holds the folder.
  int best = -1;
  qsizetype bestLength = -1;
  for (int i = 0; i < mPlaces->count(); ++i) {
    const QString root = QDir::cleanPath(mPlaces->itemData(i).toString());
    if ((clean == root || clean.startsWith(root == u"/" ? root : root + u'/')) && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  if (best >= 0 && best != mPlaces->currentIndex()) {
    // The place's signal is blocked, since its handler would list the place's root instead of the
    // folder.
    const QSignalBlocker blocker(mPlaces);
    mPlaces->setCurrentIndex(best);
    mFolderTree->setRootIndex(mFolderTreeModel->setRootPath(mPlaces->itemData(best).toString()));
  }
  // The index is invalid while the model has not read the folders above; the mTreeTarget set below
  // lets the directoryLoaded handler finish the scroll.
  const QModelIndex index = mFolderTreeModel->index(clean);
  {
    const QSignalBlocker blocker(mFolderTree->selectionModel());
    mFolderTree->setCurrentIndex(index);
  }
  if (index.isValid()) mFolderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Folders above it may not be read yet: the tree follows when they are.
  mTreeTarget = clean;
  mTreeTargetRead = false;
  // A delayed tree choice is dropped so it cannot replace this folder later.
  mPendingFolder.clear();
  if (mHooks.showPage) mHooks.showPage();
  setDirectory(clean, true);
}

// mMovingInHistory is true only during the call, so setDirectory lists the folder without adding a
// visit and the history position stays put.
void TFoldersPage::selectVisitedFolder(int direction) {
  const QString folder = mFolderHistory->stepVisited(direction);
  if (folder.isEmpty()) return;
  mMovingInHistory = true;
  selectFolderInTree(folder);
  mMovingInHistory = false;
}

void TFoldersPage::updateVisitedButtons() {
  const QString back = mFolderHistory->visitedNeighbour(-1);
  const QString forward = mFolderHistory->visitedNeighbour(1);
  mPreviousFolder->setEnabled(!back.isEmpty());
  mNextFolder->setEnabled(!forward.isEmpty());
  mPreviousFolder->setToolTip(back.isEmpty() ? tr("Previous folder") : tr("Go to folder, %1").arg(back));
  mNextFolder->setToolTip(forward.isEmpty() ? tr("Next folder") : tr("Go to folder, %1").arg(forward));
}

// Rebuilds the Quick Move tree. Each group's folders are sorted without regard to case and each
// item keeps its folder under Qt::UserRole; the groups are then sorted by caption.
void TFoldersPage::reloadFavouriteAndRecentDirectories() {
  mQuickMove->clear();
  const auto addGroup = [this](const QString& caption, const QStringList& folders) {
    auto* group = new QTreeWidgetItem(mQuickMove, {caption});
    QStringList sorted = folders;
    sorted.sort(Qt::CaseInsensitive);
    for (const QString& folder : std::as_const(sorted)) {
      auto* item = new QTreeWidgetItem(group, {folder});
      item->setData(0, Qt::UserRole, folder);
    }
    group->setExpanded(true);
  };
  QStringList favourites = mFolderHistory->favourites();
  // Until a favourites file exists, the user's standard folders other than Desktop that exist on
  // disk are offered under quoted names.
  if (!mFolderHistory->hasFavouritesFile()) {
    // Until the user keeps favourites, the tree offers their own folders.
    for (const TFolderHistory::TShellFolder& shell : TFolderHistory::standardShellFolders())
      if (shell.name != u"Desktop" && !shell.folder.isEmpty() && QFileInfo(shell.folder).isDir())
        favourites << TFolderHistory::quoted(shell.name);
  }
  addGroup(tr("Favourite Folders"), favourites);
  addGroup(tr("Recent Folders"), mFolderHistory->recent());
  TdmCatalogData* catalog = activeCatalog();
  if (mSettings.displaySourceDirsInQuickMove && catalog) {
    QStringList sources;
    // All path ids are read out before any is turned into a folder; the group appears only with
    // the option on and an active catalog.
    TSqlStatement stmt = catalog->db().prepare(QStringLiteral("SELECT PathID FROM vkl_path ORDER BY PathID"));
    QList<qint64> ids;
    while (stmt.next()) ids << stmt.value(0).toLongLong();
    for (const qint64 id : std::as_const(ids)) sources << catalog->pathIDToFolder(id);
    addGroup(tr("Source Folders"), sources);
  }
  mQuickMove->sortItems(0, Qt::AscendingOrder);
  // Added after sorting so Browse stays last; Qt::UserRole + 1 marks it apart from the folder
  // items.
  auto* browse = new QTreeWidgetItem(mQuickMove, {tr("Browse...")});
  browse->setData(0, Qt::UserRole + 1, true);
}

void TFoldersPage::addDirectoryToFavourites(const QString& folder) {
  // The tree is rebuilt only when addFavourite answers true.
  if (mFolderHistory->addFavourite(folder)) reloadFavouriteAndRecentDirectories();
}

void TFoldersPage::removeDirectoryFromFavourites(const QString& folder) {
  mFolderHistory->removeFavourite(folder);
  reloadFavouriteAndRecentDirectories();
}

// A name not in the list is ignored; both the grid and the thumbnail view scroll to it, since only
// one of them is shown.
void TFoldersPage::selectFolderFile(const QString& name) {
  const int row = mFolderFiles->rowOfName(name);
  if (row < 0) return;
  const QModelIndex index = mFolderFiles->index(row, 0);
  mFolderGrid->setCurrentIndex(index);
  mFolderGrid->scrollTo(index);
  mFolderThumbs->scrollTo(index);
}

void TFoldersPage::showListedFile(int row, int how) {
  const TWorkingEntry* entry = mFolderFiles->entryAt(row);
  if (!entry) return;
  // A right click selects the file for its pop-up menu without opening it.
  if (how == 1 && (QGuiApplication::mouseButtons() & Qt::RightButton)) how = 0;
  if (!mInArchive) {
    if (mHooks.show) mHooks.show(entry->Path + entry->Filename, {}, how);
    preloadNextListedFile(row);
    return;
  }
  // A member of an archive is viewed from a copy in the private temporary folder.
  const QString copy = mArchive->memberCopy(*entry, true);
  // The viewer gets the copy and the member's listed name; an empty copy shows nothing. No next
  // file is preloaded inside an archive.
  if (!copy.isEmpty() && mHooks.show) mHooks.show(copy, entry->Path + entry->Filename, how);
}

QList<TWorkingEntry> TFoldersPage::selectedListEntries() const {
  // The grid and the thumbnails share one selection; the thumbnails select
  // the first column only, so a row counts when any of its cells is selected.
  std::set<int> rows;
  // std::set collapses the cells of one row and keeps rows in list order; with nothing selected
  // the current row is used.
  for (const QModelIndex& index : mFolderGrid->selectionModel()->selectedIndexes()) rows.insert(index.row());
  if (rows.empty() && mFolderGrid->currentIndex().isValid()) rows.insert(mFolderGrid->currentIndex().row());
  QList<TWorkingEntry> entries;
  for (const int row : rows)
    if (const TWorkingEntry* entry = mFolderFiles->entryAt(row)) entries << *entry;
  return entries;
}

QString TFoldersPage::permanentThumbFolder() const {
  // Reads the loader's options, so the loader must exist; the constructor makes it.
  return mThumbLoader->options().permanentFolder;
}

// The disk cache entry is dropped first, so the model's refresh cannot be answered with the old
// picture.
void TFoldersPage::changedPermanentThumb(const QString& fullName) {
  if (mThumbDiskCache) mThumbDiskCache->invalidate(fullName);
  mFolderFiles->refreshThumbnail(fullName);
}
