#pragma once

#include "app/TGridLayout.h"
#include "app/TMainServices.h"
#include "search/TWorkingList.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeView;
class QTreeWidget;
class TArchiveCommands;
class TDimensionCache;
class TFavoritesPanel;
class TFileListView;
class TFolderHistory;
class TFolderListCommands;
class TFolderListModel;
class TSearchPanel;
class TThumbDiskCache;
class TThumbnailLoader;
class TdmTempDB;

// The Folders tab: the folder tree from the user's places, the listed
// folder (or ZIP archive) as a detail grid or thumbnail grid over one
// model, the visited-folder buttons and the Quick Move/Copy tool (its tree
// of favourite, recent and source folders, its Move/Copy mode and button;
// TFileCommands carries out what it is asked). It owns those widgets, the
// folder's working table, the visited and favourite folders, and the
// thumbnail loader with its disk cache, which the Database and Favorites
// lists use as well. The list's
// commands and the archive commands are its parts.
//
// GUI thread only. A folder that cannot be listed is told through the
// window's prompter and leaves the list empty; the page stays usable.
class TFoldersPage final : public QObject {
  Q_OBJECT

 public:
  // The window's steps the page reaches; any may be unset (a page alone).
  struct THooks {
    // Shows a file in the viewer, named shownName when given; how: 0 a quiet
    // selection, 1 a click, 2 a double click.
    std::function<void(const QString& file, const QString& shownName, int how)> show;
    // Starts reading the picture the user will likely look at next.
    std::function<void(const QString& file)> preload;
    // Brings the Folders tab to the front.
    std::function<void()> showPage;
    // Another folder is listed (the caption names it).
    std::function<void()> folderChanged;
    // Whether the window keeps its settings in a file (the folder lists are saved beside them).
    std::function<bool()> stored;
    // The other pages' lists, which share the thumbnail loader (null while absent),
    // and the file list shown on another page than this one.
    std::function<TSearchPanel*()> searchPanel;
    std::function<TFavoritesPanel*()> favorites;
    std::function<TFileListView*()> otherShownList;
    // The View menu, where the "File List" menu goes (null: none), and the
    // status bar's progress gauge for long archive commands.
    QMenu* viewMenu = nullptr;
    QProgressBar* gauge = nullptr;
  };

  // Builds the tab's widgets into page. tempDB holds the folder's working table.
  TFoldersPage(const TMainServices& services, TdmTempDB& tempDB, QWidget* page, THooks hooks,
               QObject* parent = nullptr);
  ~TFoldersPage() override;

  // Registers the list with the context as the next page; returns its number.
  int registerPage();
  // Whether the context shows this page.
  bool shown() const;
  // The file list of the shown tab (this page's or another's; null: none).
  TFileListView* shownList() const;
  // The thumbnail loader makes pictures at the size of the shown list's cells.
  void followShownList();

  // Lists a folder into the file list; a new folder starts at its first
  // file, the same folder again keeps the current file.
  void setDirectory(const QString& folder, bool newFolder);
  // Selects a folder in the tree (changing place when needed) and lists it.
  void selectFolderInTree(const QString& folder);
  // Lists the folder chosen in the tree (at once, or at the next idle moment).
  void applyFolderSelection();
  // Makes the listed file of that name the current one.
  void selectFolderFile(const QString& name);
  // Shows a listed file in the viewer; an archive member through a copy.
  // how: 0 a quiet selection, 1 a click, 2 a double click.
  void showListedFile(int row, int how = 1);
  // The row the browse direction of the next preload is counted from.
  void setLastShownRow(int row) { mLastShownRow = row; }
  // 0 "Full Details", 1 "Thumbnails", 2 "Small Thumbs", 3 "Filenames"; -1 keeps the mode.
  void setFileDisplayMode(int mode);
  int fileDisplayMode() const { return mFileDisplayMode; }
  // One step back (-1) or forward (+1) in the visited folders.
  void selectVisitedFolder(int direction);
  void addDirectoryToFavourites(const QString& folder);
  void removeDirectoryFromFavourites(const QString& folder);
  void reloadFavouriteAndRecentDirectories();
  // "Clear Favourite Folders": asks, then empties the favourite and recent folders.
  void clearFavouriteFolders();
  const QString& currentDirectory() const { return mCurrentDirectory; }
  bool inArchive() const { return mInArchive; }
  // The entries of the selected rows in list order; the current row's when
  // none is selected.
  QList<TWorkingEntry> selectedListEntries() const;

  // The Folders grid's columns in the "Grid" settings ("FileGrid" + the
  // column's key), and applying them (order, widths, shown columns).
  QList<TGridLayout::Column> gridColumns(const QList<TGridLayout::Column>& before) const;
  void applyGridColumns(const QList<TGridLayout::Column>& columns);

  // The settings: read at start-up, written back at the end, and the ones
  // the tree and the views follow (ZIP support, icon-only small thumbnails).
  // `openStart` is false when the command line names what to show first:
  // the start folder is then not listed (nor its thumbnails made) at all.
  void applyFolderSettings(bool openStart = true);
  void collectFolderSettings();
  void applyFolderViewSettings();

  // Where the user's own thumbnails are kept, and the refresh after one changed.
  QString permanentThumbFolder() const;
  void changedPermanentThumb(const QString& fullName);

  // The open catalog; null until one is attached or while it is closed.
  TdmCatalogData* activeCatalog() const;
  // The thumbnail loader and its caches as the settings and the catalog
  // say: a sealed catalog's pictures are cached in memory only, and never
  // in the desktop's shared cache.
  void applyThumbnailSettings();

  TFolderListModel* folderFiles() const { return mFolderFiles; }
  TFolderHistory& folderHistory() { return *mFolderHistory; }
  TWorkingList& workingList() { return *mFolderList; }
  QTableView* grid() const { return mFolderGrid; }
  QListView* thumbs() const { return mFolderThumbs; }
  QTreeView* tree() const { return mFolderTree; }
  QFileSystemModel* treeModel() const { return mFolderTreeModel; }
  QTreeWidget* quickMove() const { return mQuickMove; }
  // The Quick Move/Copy tool's button ("Move Selection" or "Copy Selection"
  // by the mode of its radio buttons, "MoveFiles").
  QPushButton* quickMoveButton() const { return mQuickMoveButton; }
  QLabel* header() const { return mFoldersHeader; }
  QSplitter* splitter() const { return mFoldersSplitter; }
  TFolderListCommands& listCommands() { return *mListCommands; }
  TArchiveCommands& archive() { return *mArchive; }

 private:
  // Shows the start folder of the settings ("LastDir") when it is there.
  void openStartFolder();
  void getSortedColumn();
  void setSortedColumn();
  void updateVisitedButtons();
  // Shapes the views for the current presentation mode.
  void layoutFileViews();
  // The folder list's thumbnails: the disk cache and the worker threads
  // (made again when their settings change), the cells' requests, idle
  // pre-caching and the preload of the next picture in the browse direction.
  void requestFolderThumb(const TWorkingEntry& entry, const QString& file, bool visible,
                          bool ownPicture = true);
  void preCacheFolderThumbs();
  void countVisibleThumbCells();
  void preloadNextListedFile(int row);
  TSearchPanel* searchPanel() const;
  TFavoritesPanel* favoritesPanel() const;
  // The other lists ask the loader again for what they were waiting for.
  void retryOtherLists();

  TMainServices mServices;
  THooks mHooks;
  TSettings& mSettings;
  int mIndex = -1;  // in the context
  std::unique_ptr<TFolderHistory> mFolderHistory;
  std::unique_ptr<TDimensionCache> mDimensionCache;
  // The loader's workers use the cache: it goes first.
  std::unique_ptr<TThumbDiskCache> mThumbDiskCache;
  bool mThumbsSealed = false;  // the loader was made for a sealed catalog
  std::unique_ptr<TThumbnailLoader> mThumbLoader;
  int mLastShownRow = -1;
  QComboBox* mPlaces = nullptr;
  QComboBox* mDisplayMode = nullptr;
  QToolButton* mPreviousFolder = nullptr;
  QToolButton* mNextFolder = nullptr;
  QFileSystemModel* mFolderTreeModel = nullptr;
  QTreeView* mFolderTree = nullptr;
  QSplitter* mFoldersSplitter = nullptr;
  QLabel* mFoldersHeader = nullptr;
  TFileListView* mFolderView = nullptr;
  QTableView* mFolderGrid = nullptr;
  QListView* mFolderThumbs = nullptr;
  QTreeWidget* mQuickMove = nullptr;
  QPushButton* mQuickMoveButton = nullptr;
  std::function<void()> mShowQuickMoveMode;  // the radio buttons and the button follow "MoveFiles"
  TFolderListModel* mFolderFiles = nullptr;
  QString mCurrentDirectory;
  int mFileDisplayMode = -1;
  bool mMovingInHistory = false;
  bool mInArchive = false;                    // the list shows a ZIP archive's members
  std::unique_ptr<TWorkingList> mFolderList;  // the listed folder's entries (tblMode3)
  QString mPendingFolder;                     // chosen in the tree, listed at the next idle moment
  QString mTreeTarget;                        // the folder the tree is to show once it has loaded that far
  QTimer mTreeScroll;                         // scrolls the tree to it once the model has sorted what it read
  bool mTreeTargetRead = false;               // the target's own folder was read: one last scroll
  std::unique_ptr<TArchiveCommands> mArchive;
  std::unique_ptr<TFolderListCommands> mListCommands;
};
