// Folders tab: the folder tree from the user's places, the listed folder as
// a detail grid or thumbnail grid over one model, the visited-folder
// buttons and the Quick Move tree of favourite and recent folders.
#include "TfrmMain.h"

#include "TIcons.h"
#include "archive/TZipArchive.h"
#include "catalog/TdmCatalogData.h"
#include "common/TProgress.h"
#include "common/TTempFolder.h"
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
#include "viewer/TViewerPage.h"

#include <QActionGroup>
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
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Thumbnail edge per presentation mode: Full Details, Thumbnails, Small Thumbs, Filenames.
constexpr int kThumbEdge[] = {0, 160, 64, 0};

// Appends a slash unless one is there: /p becomes /p/, and / stays /.
QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// The largest thumbnail edge: what the disk cache keeps.
constexpr int kCachedEdge = 160;
// Idle pre-caching covers at most the first files of a folder.
constexpr int kPreCacheFiles = 300;

// The Folders tab's list view: the owner of the stack of views the window keeps.
TFileListView* listViewOf(QStackedWidget* stack) {
  // Returns null when the stack has no parent, or its parent is not a TFileListView.
  return stack ? qobject_cast<TFileListView*>(stack->parentWidget()) : nullptr;
}

}  // namespace

void TfrmMain::buildFoldersTab() {
  mFolderHistory = std::make_unique<TFolderHistory>();
  mTempDB = std::make_unique<TdmTempDB>();
  // A failed temporary database is logged now. The warning is posted for the event loop, so it
  // shows after construction has finished.
  if (!mTempDB->status()) {
    qWarning("tallyframe: %s", qPrintable(mTempDB->status().message()));
    QTimer::singleShot(0, this, [this] { mPrompter->warning(tr("An error was encountered creating your temporary tables!")); });
  }
  // The folder's working table is kept in the Mode3 table of the temporary database.
  mFolderList = std::make_unique<TWorkingList>(*mTempDB, TdmTempDB::Table::Mode3, mFormats);
  QWidget* page = mTabs->widget(kTabFolders);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);

  auto* bar = new QHBoxLayout;
  mPlaces = new QComboBox(page);
  mPlaces->setObjectName(QStringLiteral("cmbPlaces"));
  // Each place stores its folder as item data. That data is the root used by the tree and by
  // selectFolderInTree.
  for (const TdlgAddDir::TPlace& place : TdlgAddDir::places())
    mPlaces->addItem(TIcons::get(place.icon), place.caption, place.folder);
  bar->addWidget(mPlaces, 1);
  // The buttons start disabled; updateVisitedButtons enables them once the history has a
  // neighbour. The direction is -1 for back and 1 for forward.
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
  // Item positions equal the mode numbers 0 to 3 used by kThumbEdge, setFileDisplayMode and the
  // View menu actions.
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
  // Files that fail the name filters are hidden rather than shown greyed. The name filters do not
  // apply to folders, and files appear only when the model's filter includes QDir::Files.
  mFolderTreeModel->setNameFilterDisables(false);
  mFolderTree = new QTreeView(split);
  mFolderTree->setObjectName(QStringLiteral("tvFolders"));
  mFolderTree->setModel(mFolderTreeModel);
  // Only the name column is shown, with no header.
  for (int column = 1; column < mFolderTreeModel->columnCount(); ++column) mFolderTree->hideColumn(column);
  mFolderTree->header()->hide();

  mFolderFiles = new TFolderListModel(this);
  const QString cacheFolder = TAppFolders::cache();
  // The dimension cache gets an empty path when the cache folder cannot be made.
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
  auto* folderView = new TFileListView(listArea);
  folderView->setObjectName(QStringLiteral("flvFolders"));
  folderView->setViewNames(QStringLiteral("grdFolderFiles"), QStringLiteral("lvFolderThumbs"));
  folderView->setModel(mFolderFiles);
  listLayout->addWidget(folderView, 1);
  mFolderViews = folderView->stack();
  mFolderGrid = folderView->grid();
  mFolderThumbs = folderView->thumbs();
  mFolderGrid->setSortingEnabled(true);
  // Sorting is on, but the indicator starts at -1, so the list stays in listing order until a
  // header click or setSortedColumn.
  mFolderGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Thumbnails the cells ask for are always requested as visible, not as pre-caching.
  mFolderFiles->setThumbnailRequester([this](const TWorkingEntry& entry, const QString& file, bool ownPicture) {
    requestFolderThumb(entry, file, true, ownPicture);
  });
  // A file whose thumbnail failed gets the missing-image icon; any other file gets its type icon.
  mFolderFiles->setFileIcons([](const QString& fullName, bool failed) {
    return failed ? TIcons::get(QStringLiteral("image-missing")) : TIcons::fileType(fullName);
  });
  connect(folderView, &TFileListView::visibleCellsChanged, this, [this] { countVisibleThumbCells(); });
  applyThumbnailSettings();

  mQuickMove = new QTreeWidget(split);
  mQuickMove->setObjectName(QStringLiteral("tvQuickMove"));
  mQuickMove->setHeaderHidden(true);
  split->addWidget(mFolderTree);
  split->addWidget(listArea);
  split->addWidget(mQuickMove);
  split->setStretchFactor(1, 3);
  // The list area gets the largest share of the splitter; it starts at 400 of 700 pixels, between
  // the tree and Quick Move.
  split->setSizes({200, 400, 100});
  layout->addWidget(split, 1);

  connect(mPlaces, &QComboBox::currentIndexChanged, this, [this](int index) {
    const QString root = mPlaces->itemData(index).toString();
    // Choosing a place re-roots the tree at its folder and lists that folder as a new one.
    mFolderTree->setRootIndex(mFolderTreeModel->setRootPath(root));
    setDirectory(root, true);
  });
  connect(mFolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid()) return;
            mPendingFolder = mFolderTreeModel->filePath(current);
            // Clearing the target stops directoryLoaded and the scroll timer from pulling the tree
            // back to a folder selected earlier.
            mTreeTarget.clear();  // the user moves the tree now
            // Walking the tree with the keys lists only the folder stopped at.
            if (mSettings.delayedDirectoryChange)
              mFlags.folderChangePending = true;
            else
              applyFolderSelection();
          });
  // The model reads folders lazily and sorts what it read a moment later: a
  // folder chosen before its parents were read is scrolled to once they are
  // read and sorted.
  mTreeScroll.setSingleShot(true);
  mTreeScroll.setInterval(150);
  connect(mFolderTreeModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    const QString folder = QDir::cleanPath(loaded);
    // Only the target folder or one of its ancestors counts. For the target /a/b/c, loading /a
    // matches the prefix /a/ but loading /ab does not; the root test avoids a // prefix.
    if (mTreeTarget.isEmpty() ||
        (mTreeTarget != folder && !mTreeTarget.startsWith(folder == u"/" ? folder : folder + u'/')))
      return;
    // The target counts as read once its parent folder has loaded.
    if (folder == QFileInfo(mTreeTarget).path()) mTreeTargetRead = true;
    // Each matching load restarts the 150 ms timer, so a burst of loads ends in a single scroll.
    mTreeScroll.start();
  });
  connect(&mTreeScroll, &QTimer::timeout, this, [this] {
    // An index that is still invalid means the target is not read yet; the next load starts the
    // timer again.
    const QModelIndex index = mFolderTreeModel->index(mTreeTarget);
    if (!index.isValid()) return;
    {
      // Signals are blocked, so moving the current row does not trigger the listing handler for
      // the folder already listed.
      const QSignalBlocker blocker(mFolderTree->selectionModel());
      mFolderTree->setCurrentIndex(index);
    }
    mFolderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The target is kept until its parent has been read, so a later load can still correct the
    // position.
    if (mTreeTargetRead) mTreeTarget.clear();
  });
  connect(mDisplayMode, &QComboBox::currentIndexChanged, this, &TfrmMain::setFileDisplayMode);
  connect(mFolderGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // Moving through the grid opens each file that becomes current.
            if (current.isValid()) showListedFile(current.row());
          });
  // Every change of the sort indicator is copied into the settings at once.
  connect(mFolderGrid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { getSortedColumn(); });
  connect(mQuickMove, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // The Browse item opens a directory dialog that starts in the listed folder. Group headers
    // carry no portable path and do nothing.
    if (item->data(0, Qt::UserRole + 1).toBool()) {
      const QString chosen = QFileDialog::getExistingDirectory(this, tr("Browse..."), mCurrentDirectory);
      if (!chosen.isEmpty()) selectFolderInTree(chosen);
      return;
    }
    const QString portable = item->data(0, Qt::UserRole).toString();
    if (portable.isEmpty()) return;
    bool unmapped = false;
    const QString folder = mFolderHistory->fromPortable(portable, &unmapped);
    if (unmapped) {
      mPrompter->warning(tr("The path %1 could not be mapped to a local folder.").arg(portable));
      return;
    }
    selectFolderInTree(folder);
  });
  // The list of the shown tab; each tab keeps its own presentation.
  const auto shownList = [this]() -> TFileListView* {
    switch (mTabs->currentIndex()) {
      case kTabDatabase:
        return searchPanel() ? searchPanel()->fileList() : nullptr;
      case kTabFavorites:
        return favoritesPanel() ? favoritesPanel()->fileList() : nullptr;
      default:
        return listViewOf(mFolderViews);
    }
  };
  // The thumbnail loader makes pictures at the size of the shown list's
  // cells. Asks dropped by a change of size, or by a listing of the Folders
  // tab while another list waited, are made again.
  const auto followShownList = [this, shownList] {
    // The edge comes from the presentation of the shown tab's list.
    const TFileListView* shown = shownList();
    if (!shown || !mThumbLoader) return;
    const int edge = TFileListView::thumbnailEdge(shown->presentation());
    // An edge of 0 leaves the loader's size alone. When the size does change, the new size drops
    // earlier requests, so all three lists ask again.
    if (edge > 0 && mThumbLoader->options().edge != edge) {
      TThumbnailLoader::TOptions options = mThumbLoader->options();
      options.edge = edge;
      mThumbLoader->setOptions(options);
      mFolderFiles->retryThumbnails();
      if (searchPanel()) searchPanel()->retryThumbnails();
      if (favoritesPanel()) favoritesPanel()->retryThumbnails();
    } else if (mTabs->currentIndex() == kTabDatabase && searchPanel()) {
      searchPanel()->retryThumbnails();
    } else if (mTabs->currentIndex() == kTabFavorites && favoritesPanel()) {
      favoritesPanel()->retryThumbnails();
    }
  };
  connect(mTabs, &QTabWidget::currentChanged, this, followShownList);
  // The presentation modes in the View menu: F for details, T thumbnails,
  // S small thumbs, N file names.
  if (mViewMenu) {
    QMenu* list = new QMenu(tr("File &List"), mViewMenu);
    list->menuAction()->setObjectName(QStringLiteral("mnuFileList"));
    // The submenu goes before the View menu's second action, or at its end when there is none.
    mViewMenu->insertMenu(mViewMenu->actions().value(1), list);
    auto* group = new QActionGroup(list);
    const char* const names[] = {"actFullDetails", "actThumbnails", "actSmallThumbs", "actFilenames"};
    const QString captions[] = {tr("&Full Details"), tr("&Thumbnails"), tr("&Small Thumbs"), tr("File &Names")};
    // The mode number indexes the captions, the object names and the group's actions together, so
    // actions().at(mode) is the action for that mode.
    for (int mode = 0; mode < 4; ++mode) {
      QAction* action = list->addAction(captions[mode]);
      action->setObjectName(QString::fromLatin1(names[mode]));
      action->setCheckable(true);
      group->addAction(action);
      // The presentation of the shown tab's list; the tab stays.
      connect(action, &QAction::triggered, this, [this, mode, shownList, followShownList] {
        if (mTabs->currentIndex() == kTabFolders) {
          // On the Folders tab the mode goes through setFileDisplayMode, which also sets the
          // loader size and the combo box.
          setFileDisplayMode(mode);
        } else if (TFileListView* shown = shownList()) {
          shown->setPresentation(mode);
          followShownList();
        }
      });
    }
    connect(list, &QMenu::aboutToShow, this, [this, group, shownList] {
      const TFileListView* shown = shownList();
      // With no list shown the mode is -1, and the checked action stays as it was.
      const int mode = mTabs->currentIndex() == kTabFolders ? mFileDisplayMode
                       : shown                              ? shown->presentation()
                                                            : -1;
      if (mode >= 0) group->actions().at(mode)->setChecked(true);
    });
    list->addSeparator();
    QAction* favourite = list->addAction(tr("&Add Folder to Favourites"), this,
                                         [this] { addDirectoryToFavourites(mCurrentDirectory); });
    favourite->setObjectName(QStringLiteral("actAddFavouriteFolder"));
    QAction* unfavourite = list->addAction(tr("&Remove Folder from Favourites"), this,
                                           [this] { removeDirectoryFromFavourites(mCurrentDirectory); });
    unfavourite->setObjectName(QStringLiteral("actRemoveFavouriteFolder"));
    QAction* clear = list->addAction(tr("&Clear Favourite Folders"), this, &TfrmMain::clearFavouriteFolders);
    clear->setObjectName(QStringLiteral("actClearFavouriteFolders"));
    buildFolderListCommands(list);
  } else {
    // Without a View menu the folder list commands are still built, with a null menu.
    buildFolderListCommands(nullptr);
  }
  reloadFavouriteAndRecentDirectories();
}

void TfrmMain::applyFolderSelection() {
  if (mPendingFolder.isEmpty()) return;
  // The pending folder is cleared before listing, so a second call with nothing pending does
  // nothing.
  const QString folder = std::exchange(mPendingFolder, QString());
  setDirectory(folder, true);
}

void TfrmMain::applyFolderViewSettings() {
  // Archives stand in the tree only with ZIP support; hidden folders on request.
  const QDir::Filters shown =
      QDir::AllDirs | QDir::NoDotAndDotDot | (mSettings.zipSupport ? QDir::Files : QDir::Filters());
  mFolderTreeModel->setFilter(mSettings.showHiddenFiles ? shown | QDir::Hidden : shown);
  applyThumbnailSettings();
  // The small thumbnails may show their pictures alone.
  if (mFileDisplayMode >= 0) layoutFileViews();
}

void TfrmMain::clearFavouriteFolders() {
  if (mPrompter->confirm(tr("Are you sure you want to clear all your favourite and recent folders?")) !=
      TModalResult::Yes)
    return;
  mFolderHistory->clear();
  if (mStore) {
    // The cleared history is saved only when there is a settings store. If the save fails, the
    // error is shown and the tree is not rebuilt.
    if (const TStatus saved = mFolderHistory->save(TAppFolders::userData()); !saved) {
      mPrompter->error(tr("Error encountered clearing your favourite folders list!") + u'\n' + saved.message());
      return;
    }
  }
  reloadFavouriteAndRecentDirectories();
}

void TfrmMain::applyFolderSettings() {
  mFolderHistory->load(TAppFolders::userData());
  reloadFavouriteAndRecentDirectories();
  // A stored mode outside 0 to 3 falls back to 0; for example, 7 becomes 0.
  const int mode = mSettings.fileDisplayMode >= 0 && mSettings.fileDisplayMode <= 3 ? mSettings.fileDisplayMode : 0;
  mDisplayMode->setCurrentIndex(mode);
  setFileDisplayMode(mode);
  applyFolderViewSettings();
  // The sort column is restored last, after the mode and view settings have been applied.
  setSortedColumn();
}

void TfrmMain::collectFolderSettings() {
  mSettings.fileDisplayMode = mFileDisplayMode;
  // Copies the header's current sort state into the settings before the history is saved.
  getSortedColumn();
  if (mStore) {
    if (const TStatus saved = mFolderHistory->save(TAppFolders::userData()); !saved)
      qWarning("tallyframe: %s", qPrintable(saved.message()));
  }
}

void TfrmMain::setDirectory(const QString& folder, bool newFolder) {
  // A trailing slash is removed except from the root alone. /a/b/ becomes /a/b, and path then puts
  // it back as /a/b/.
  const QString bare = folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
  const bool archive = mSettings.zipSupport && TFolderFileList::isArchive(bare);
  const QString path = withSlash(bare);
  // When listing the same folder again, the selected file's full name is kept so it can be
  // selected afterwards.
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
              : TFolderFileList::list(path, QStringLiteral("*.*"), options,
                                      mCatalog && mCatalog->active() ? mCatalog : nullptr, entries);
  // The archive flag and the local-copy callback are set before the new entries reach the model,
  // so cells of archive members extract a copy.
  mInArchive = archive;
  if (archive)
    mFolderFiles->setLocalCopy([this](const TWorkingEntry& entry) { return archiveMemberCopy(entry, false); });
  else
    mFolderFiles->setLocalCopy({});
  // The listing is the folder's working table; its keys name the rows.
  if (const TStatus filled = mFolderList->fill(entries); !filled)
    qWarning("tallyframe: %s", qPrintable(filled.message()));
  // The list panel's type filter applies to the folder too; the working
  // table keeps every file, the view shows those that pass.
  const int typeCode = searchPanel() ? searchPanel()->currentTypeCode() : int(TFileTypeFilter::kAllFiles);
  entries.removeIf([typeCode](const TWorkingEntry& entry) {
    return !TWorkingList::passesTypeFilter(typeCode, entry.VKLFileType);
  });
  // Thumbnails still asked for belong to the old listing.
  mThumbLoader->abort();
  mLastShownRow = -1;
  mFolderFiles->setEntries(std::move(entries), mCatalog && mCatalog->active() ? mCatalog : nullptr);
  preCacheFolderThumbs();
  const bool changed = path != mCurrentDirectory;
  // The listed directory is updated even when listing failed; the warning then ends the call
  // before the history and selection steps.
  mCurrentDirectory = path;
  if (!listed) {
    mPrompter->warning(listed.message());
    return;
  }
  if (archive && mSettings.beepOnAction) QApplication::beep();  // the archive was read
  // A folder is added to the visited history only when it changed and was not reached by stepping
  // through that history.
  if (changed && !mMovingInHistory) mFolderHistory->addVisited(path);
  updateVisitedButtons();
  // A name that is not found gives -1, and std::max makes it row 0.
  const int row = selected.isEmpty() ? 0 : std::max(0, mFolderFiles->rowOfName(QFileInfo(selected).fileName()));
  if (mFolderFiles->rowCount() > 0) mFolderGrid->setCurrentIndex(mFolderFiles->index(row, 0));
  // The count is of the entries shown after the type filter.
  mStatusText->setText(tr("%n file(s)", nullptr, static_cast<int>(mFolderFiles->entries().size())));
  if (changed) mModeDisplay->updateCaption();
}

void TfrmMain::setFileDisplayMode(int mode) {
  if (mode < 0 || mode > 3) return;  // keeps the current mode
  // The call returns only when both the stored mode and the view's presentation already match. The
  // combo box's setCurrentIndex below therefore re-enters here and stops.
  if (mode == mFileDisplayMode && listViewOf(mFolderViews)->presentation() == mode) return;
  const bool wasDetails = mFileDisplayMode == 0;
  mFileDisplayMode = mode;
  layoutFileViews();
  preCacheFolderThumbs();
  if (mDisplayMode->currentIndex() != mode) mDisplayMode->setCurrentIndex(mode);
  if (mFlags.displayReady) {
    // Notes are shown only once the display is ready, and only when switching to mode 1 or from
    // another mode to 0.
    if (mode == 1) requestNote(23);
    else if (mode == 0 && !wasDetails) requestNote(44);
  }
}

void TfrmMain::layoutFileViews() {
  const int mode = mFileDisplayMode;
  const int edge = TFileListView::thumbnailEdge(mode);
  mFolderFiles->setThumbnailSize(edge);
  // Names are hidden only in Small Thumbs with the pictures-only setting on; type icons show only
  // in the file-names mode.
  const bool iconsOnly = mode == 2 && mSettings.iconInfoButtonOnly;
  mFolderFiles->setNamesShown(!iconsOnly);
  mFolderFiles->setTypeIconsShown(mode == 3);
  TFileListView* view = listViewOf(mFolderViews);
  view->setPicturesOnly(mSettings.iconInfoButtonOnly);
  view->setPresentation(mode);
  countVisibleThumbCells();
  // When the edge changes, the Database and Favorites lists ask again. The folder model already
  // got the new size above.
  if (mThumbLoader && edge > 0 && mThumbLoader->options().edge != edge) {
    TThumbnailLoader::TOptions options = mThumbLoader->options();
    options.edge = edge;
    mThumbLoader->setOptions(options);  // drops what was asked at the old size
    // The other lists ask again for what they were waiting for.
    if (searchPanel()) searchPanel()->retryThumbnails();
    if (favoritesPanel()) favoritesPanel()->retryThumbnails();
  }
}

void TfrmMain::applyThumbnailSettings() {
  // The Database and Favorites lists ask the same loader for the pictures
  // the catalog does not keep; its answers go to every list by full name,
  // and each list takes the ones it asked for.
  const auto requester = [this](auto* panel) {
    return [this, panel](const TThumbSubject& subject) {
      bool film = false;
      // hasOwnPicture also says whether the file is a video, which is passed on in the request.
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
  // UniqueConnection stops repeated calls of this method from connecting the same loader to a
  // panel twice.
  const auto wireLists = [this, requester] {
    if (searchPanel()) {
      connect(mThumbLoader.get(), &TThumbnailLoader::thumbnailReady, searchPanel(),
              &TSearchPanel::setThumbnail, Qt::UniqueConnection);
      searchPanel()->setThumbnailRequester(requester(searchPanel()));
    }
    if (favoritesPanel()) {
      connect(mThumbLoader.get(), &TThumbnailLoader::thumbnailReady, favoritesPanel(),
              &TFavoritesPanel::setThumbnail, Qt::UniqueConnection);
      favoritesPanel()->setThumbnailRequester(requester(favoritesPanel()));
    }
  };
  // The disk cache limit is kept between 0 and kNoLimit.
  const int limit = std::clamp(mSettings.diskCacheMaxCount, 0, int(TThumbDiskCache::kNoLimit));
  // When the loader and cache already exist with the same limit and JPEG setting, only the quality
  // changes and nothing is rebuilt.
  if (mThumbLoader && mThumbDiskCache && mThumbDiskCache->options().limit == limit &&
      mThumbDiskCache->options().jpeg == mSettings.jpegThumbnails) {
    TThumbnailLoader::TOptions options = mThumbLoader->options();
    options.highQuality = mSettings.thumbQualityHigh;
    mThumbLoader->setOptions(options);
    wireLists();
    return;
  }
  TThumbnailLoader::TOptions options;
  // A rebuilt loader keeps the previous loader's options, such as its edge; only the quality and
  // the permanent folder are set again.
  if (mThumbLoader) {
    options = mThumbLoader->options();
    mThumbLoader.reset();  // waits for its workers
  }
  options.highQuality = mSettings.thumbQualityHigh;
  options.permanentFolder = TAppFolders::userData() + QStringLiteral("Thumbs/");
  TThumbDiskCache::TOptions cacheOptions;
  cacheOptions.limit = limit;
  cacheOptions.jpeg = mSettings.jpegThumbnails;
  cacheOptions.box = QSize(kCachedEdge, kCachedEdge);
  mThumbDiskCache = std::make_unique<TThumbDiskCache>(cacheOptions);
  // Without a folder of its own the disk cache stays off; it never borrows a
  // folder others write to.
  mThumbDiskCache->setDirectory(TAppFolders::cache() + QStringLiteral("thumbnails/"));
  mThumbLoader = std::make_unique<TThumbnailLoader>(mThumbDiskCache.get());
  mThumbLoader->setOptions(options);
  connect(mThumbLoader.get(), &TThumbnailLoader::thumbnailReady, mFolderFiles, &TFolderListModel::setThumbnail);
  // Answers of the old loader will not come: the cells ask again.
  mFolderFiles->setThumbnailSize(0);
  if (mFileDisplayMode >= 0) mFolderFiles->setThumbnailSize(kThumbEdge[mFileDisplayMode]);
  wireLists();
  if (searchPanel()) searchPanel()->retryThumbnails();
  if (favoritesPanel()) favoritesPanel()->retryThumbnails();
}

// Builds one request for a folder entry. The request name is the entry's full name, which is what
// the model's setThumbnail matches answers to.
void TfrmMain::requestFolderThumb(const TWorkingEntry& entry, const QString& file, bool visible, bool ownPicture) {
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
  if (ownPicture && request.cacheable && mCatalog && mCatalog->active()) {
    // A FileID of 0 or more, or exactly -1, is used as it is. Any other negative value is looked
    // up by full name.
    const qint64 fileID = entry.FileID >= 0 || entry.FileID == -1 ? entry.FileID
                                                                   : mCatalog->fullNameToFileID(request.name);
    request.inCatalog = fileID >= 0;
    // The catalog's stored thumbnail is attached only for a visible cell, and only when
    // dbThumbSetting is not 0.
    if (visible && fileID >= 0 && mSettings.dbThumbSetting != 0)
      request.catalogThumb = TCatalogThumbs::storedThumb(*mCatalog, fileID);
  }
  // Visible cells are requested directly; anything else goes through preCache.
  if (visible)
    mThumbLoader->request(request);
  else
    mThumbLoader->preCache(request);
}

void TfrmMain::preCacheFolderThumbs() {
  // Nothing is pre-cached for archive listings, for modes with a thumbnail edge of 0, or when the
  // disk cache is off.
  if (!mSettings.preCacheThumbs || !mThumbDiskCache->enabled() || mInArchive || mFileDisplayMode < 1 ||
      kThumbEdge[mFileDisplayMode] == 0)
    return;
  const QList<TWorkingEntry>& entries = mFolderFiles->entries();
  // For example, 1000 files with a cache limit of 200 pre-cache the first 200 rows, and 50 files
  // pre-cache all 50. The rows are taken from the filtered list in its current order.
  const qsizetype count = std::min<qsizetype>({entries.size(), kPreCacheFiles, mThumbDiskCache->options().limit});
  // Only images and videos are pre-cached.
  for (qsizetype row = 0; row < count; ++row)
    if (entries.at(row).VKLFileType == int(VKLFileType::Image) || entries.at(row).VKLFileType == int(VKLFileType::Video))
      requestFolderThumb(entries.at(row), entries.at(row).Path + entries.at(row).Filename, false);
}

void TfrmMain::countVisibleThumbCells() {
  const TFileListView* view = listViewOf(mFolderViews);
  const int cells = view ? view->visibleCells() : 0;
  // A view that reports no visible cells leaves the memory limit unchanged.
  if (cells <= 0) return;
  // A screen above and below the one shown stay in memory too.
  mFolderFiles->setThumbnailMemory(3 * cells);
}

void TfrmMain::preloadNextListedFile(int row) {
  // The direction follows the last row shown. Going from row 5 to row 4 preloads row 3, and the
  // first call, with no row shown yet, preloads forward.
  const int direction = row < mLastShownRow ? -1 : 1;
  mLastShownRow = row;
  // The row is recorded even when preloading is off, so the direction is right once it is turned
  // on.
  if (mSettings.imagePreloading != 2 || mInArchive) return;
  const TWorkingEntry* next = mFolderFiles->entryAt(row + direction);
  if (!next || next->VKLFileType != int(VKLFileType::Image)) return;
  mViewerPage->preload(next->Path + next->Filename);
}

void TfrmMain::getSortedColumn() {
  const int column = mFolderGrid->horizontalHeader()->sortIndicatorSection();
  // The state counts as sorted only when the header section is a valid column and the model
  // reports a sort column. Otherwise an empty key and no order are saved.
  const bool sorted = column >= 0 && column < TFolderListModel::ColumnCount && mFolderFiles->sortColumn() >= 0;
  // The folder list is held in memory whole, so its state is the one for fully loaded lists.
  mSettings.noCacheSortColumn = sorted ? TFolderListModel::columnKey(column) : QString();
  mSettings.noCacheSortAscending =
      sorted ? std::optional<bool>(mFolderGrid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder)
             : std::nullopt;
}

void TfrmMain::setSortedColumn() {
  const int column = TFolderListModel::columnOfKey(mSettings.noCacheSortColumn);
  // An unknown key or a missing order leaves the list unsorted.
  if (column < 0 || !mSettings.noCacheSortAscending) {
    mFolderGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    mFolderFiles->sort(-1);
    return;
  }
  // sortByColumn moves the sort indicator, and its signal saves the same state back through
  // getSortedColumn.
  mFolderGrid->sortByColumn(column, *mSettings.noCacheSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TfrmMain::selectFolderInTree(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  // The tree shows the innermost place that holds the folder.
  int best = -1;
  qsizetype bestLength = -1;
  // The place with the longest root that holds the folder wins. With roots /home and
  // /home/u/Pictures, the folder /home/u/Pictures/2 picks the second.
  for (int i = 0; i < mPlaces->count(); ++i) {
    const QString root = QDir::cleanPath(mPlaces->itemData(i).toString());
    if ((clean == root || clean.startsWith(root == u"/" ? root : root + u'/')) && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  if (best >= 0 && best != mPlaces->currentIndex()) {
    // The combo box's signals are blocked so its handler does not list the root; the tree is
    // re-rooted here instead.
    const QSignalBlocker blocker(mPlaces);
    mPlaces->setCurrentIndex(best);
    mFolderTree->setRootIndex(mFolderTreeModel->setRootPath(mPlaces->itemData(best).toString()));
  }
  // The index can be invalid when a parent folder has not been read yet; the directoryLoaded
  // handler then scrolls to it later.
  const QModelIndex index = mFolderTreeModel->index(clean);
  {
    const QSignalBlocker blocker(mFolderTree->selectionModel());
    mFolderTree->setCurrentIndex(index);
  }
  if (index.isValid()) mFolderTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Folders above it may not be read yet: the tree follows when they are.
  mTreeTarget = clean;
  mTreeTargetRead = false;
  // Clearing the pending folder stops a delayed tree selection from replacing this folder.
  mPendingFolder.clear();
  mTabs->setCurrentIndex(kTabFolders);
  setDirectory(clean, true);
}

void TfrmMain::selectVisitedFolder(int direction) {
  const QString folder = mFolderHistory->stepVisited(direction);
  if (folder.isEmpty()) return;
  // While the flag is set, setDirectory does not record the step as a new visit.
  mMovingInHistory = true;
  selectFolderInTree(folder);
  mMovingInHistory = false;
}

void TfrmMain::updateVisitedButtons() {
  const QString back = mFolderHistory->visitedNeighbour(-1);
  const QString forward = mFolderHistory->visitedNeighbour(1);
  mPreviousFolder->setEnabled(!back.isEmpty());
  mNextFolder->setEnabled(!forward.isEmpty());
  // The tooltips name the folder each button would go to.
  mPreviousFolder->setToolTip(back.isEmpty() ? tr("Previous folder") : tr("Go to folder, %1").arg(back));
  mNextFolder->setToolTip(forward.isEmpty() ? tr("Next folder") : tr("Go to folder, %1").arg(forward));
}

void TfrmMain::reloadFavouriteAndRecentDirectories() {
  mQuickMove->clear();
  // Each group sorts its folders case-insensitively and keeps each folder's portable form as item
  // data; the item data is converted on use.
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
  // Without a favourites file, the standard shell folders that exist as folders, except Desktop,
  // are offered in quoted form.
  if (!mFolderHistory->hasFavouritesFile()) {
    // Until the user keeps favourites, the tree offers their own folders.
    for (const TFolderHistory::TShellFolder& shell : TFolderHistory::standardShellFolders())
      if (shell.name != u"Desktop" && !shell.folder.isEmpty() && QFileInfo(shell.folder).isDir())
        favourites << TFolderHistory::quoted(shell.name);
  }
  addGroup(tr("Favourite Folders"), favourites);
  addGroup(tr("Recent Folders"), mFolderHistory->recent());
  if (mSettings.displaySourceDirsInQuickMove && mCatalog && mCatalog->active()) {
    QStringList sources;
    TSqlStatement stmt = mCatalog->db().prepare(QStringLiteral("SELECT PathID FROM vkl_path ORDER BY PathID"));
    // All ids are read first, and then pathIDToFolder is called for each one.
    QList<qint64> ids;
    while (stmt.next()) ids << stmt.value(0).toLongLong();
    for (const qint64 id : std::as_const(ids)) sources << mCatalog->pathIDToFolder(id);
    addGroup(tr("Source Folders"), sources);
  }
  // The groups are sorted by caption, and Browse is added after the sort so it stays last.
  mQuickMove->sortItems(0, Qt::AscendingOrder);
  auto* browse = new QTreeWidgetItem(mQuickMove, {tr("Browse...")});
  // The Browse item is marked in UserRole + 1 and has no UserRole path.
  browse->setData(0, Qt::UserRole + 1, true);
}

void TfrmMain::addDirectoryToFavourites(const QString& folder) {
  // The Quick Move tree is rebuilt only when addFavourite returns true.
  if (mFolderHistory->addFavourite(folder)) reloadFavouriteAndRecentDirectories();
}

void TfrmMain::removeDirectoryFromFavourites(const QString& folder) {
  mFolderHistory->removeFavourite(folder);
  reloadFavouriteAndRecentDirectories();
}

void TfrmMain::selectFolderFile(const QString& name) {
  const int row = mFolderFiles->rowOfName(name);
  if (row < 0) return;
  const QModelIndex index = mFolderFiles->index(row, 0);
  // Both views are scrolled because they share the one model.
  mFolderGrid->setCurrentIndex(index);
  mFolderGrid->scrollTo(index);
  mFolderThumbs->scrollTo(index);
}

void TfrmMain::showListedFile(int row, int how) {
  const TWorkingEntry* entry = mFolderFiles->entryAt(row);
  if (!entry) return;
  // A right click selects the file for its pop-up menu without opening it.
  if (how == 1 && (QGuiApplication::mouseButtons() & Qt::RightButton)) how = 0;
  if (!mInArchive) {
    showInViewer(entry->Path + entry->Filename, {}, how);
    preloadNextListedFile(row);
    return;
  }
  // A member of an archive is viewed from a copy in the private temporary folder.
  const QString copy = archiveMemberCopy(*entry, true);
  // The viewer gets the extracted copy together with the member's name inside the archive.
  if (!copy.isEmpty()) showInViewer(copy, entry->Path + entry->Filename, how);
}

QString TfrmMain::archiveMemberCopy(const TWorkingEntry& entry, bool interactive) {
  if (TTempFolder::path().isEmpty()) return {};
  const QString folder = TTempFolder::path() + QStringLiteral("archive/");
  // The entry's path is the archive path plus a slash, so chopping one character gives the archive
  // file; for example, /x/a.zip/ becomes /x/a.zip.
  TZipArchive archive(entry.Path.chopped(1));
  const QString member = entry.Filename;
  const auto extract = [&](TProgress& progress) {
    return archive.extract({member}, folder, progress, *mPrompter, TZipArchive::Overwrite::Replace);
  };
  TZipResult result;
  if (interactive) {
    // Interactive extraction runs through runArchiveCommand, while thumbnails use the quiet branch
    // with the stored password.
    result = runArchiveCommand(archive, extract);
  } else {
    // Thumbnails ask nothing: a protected member shows its picture once a password was given.
    if (!mArchivePassword.isEmpty()) archive.setPassword(mArchivePassword);
    TNullProgress quiet;
    result = extract(quiet);
  }
  // A copy counts only when the status is good and something was extracted.
  if (result.status && !result.done.isEmpty()) return folder + member;
  // Only interactive calls warn, and never after a cancel. The status message is appended only
  // when the status failed, so a good status with nothing extracted gives the first line alone.
  if (interactive && result.status.code() != TStatus::Code::Cancelled)
    mPrompter->warning(tr("An error was encountered retrieving the file, %1, from your zip.").arg(member) +
                       (result.status ? QString() : u'\n' + result.status.message()));
  return {};
}
