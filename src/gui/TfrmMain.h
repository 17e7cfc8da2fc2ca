#pragma once

#include "TGuiPrompter.h"
#include "app/TCommandTable.h"
#include "app/TKeyMap.h"
#include "app/TMainContext.h"
#include "app/TMainServices.h"
#include "app/TAdvisoryNotes.h"
#include "app/TCommandLine.h"
#include "app/TGridLayout.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "fileops/TFileCommands.h"
#include "formats/TFormatRegistry.h"
#include "imaging/TPictureDecoder.h"
#include "platform/TKeyring.h"
#include "search/TModeTexts.h"
#include "search/TWorkingList.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QKeyEvent;
class TKeyRouter;
class QComboBox;
class QDockWidget;
class QItemSelectionModel;
class QFileSystemModel;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class TDimensionCache;
class TFavoritesPanel;
class TdlgSearch;
class TThumbDiskCache;
class TThumbnailLoader;
class TProgress;
class TZipArchive;
class TdmTempDB;
struct TZipResult;
class TFolderHistory;
class TFolderListModel;
class TKeywordWindow;
class TPictureView;
class TViewerPage;
struct TFileRecord;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolBar;
class TSettingsStore;
class TSearchPanel;
class TSplash;
class TdlgAddDir;
class TdmCatalogData;
struct TScanReport;

// The main window: the Database, Folders and Favorites tabs, the viewer pane,
// the menus and the status bar with its progress gauge. It owns the window
// state (the shared flags, the command line, the idle work); commands live in
// the core. GUI thread only.
//
// Deferred work never runs inside the event handler that asked for it: the
// handler sets a flag, the idle pass (run whenever the event queue is empty)
// turns flags into posted messages, and customEvent() carries them out.
class TfrmMain : public QMainWindow {
  Q_OBJECT
public:
  // The pages of the left panel, in order.
  enum Tab { kTabDatabase = 0, kTabFolders = 1, kTabFavorites = 2 };

  explicit TfrmMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  QTabWidget* tabs() const { return mTabs; }
  QProgressBar* statusGauge() const { return mGauge; }
  TPrompter& prompter() { return *mPrompter; }
  // Lets tests answer the window's questions.
  void setPrompter(TPrompter& prompter) { mPrompter = &prompter; }
  TMainFlags& flags() { return mFlags; }
  const TCommandLine& commandLine() const { return mCommandLine; }

  // Connects the window to the settings file and the open catalog; called
  // once, before the window is shown. Without it the window runs bare (tests).
  void attach(TSettingsStore& store, TdmCatalogData& catalog);
  const TSettings& settings() const { return mSettings; }
  const TFormatRegistry& formats() const { return mFormats; }

  // The splash window that start-up moves forward; the window frees it when
  // start-up is done.
  void setSplash(TSplash* splash) { mSplash = splash; }
  void startUpProgress(int percent);

  // The start-up steps after the first show; queued by the first show event.
  void setup();
  // The last start-up steps and the command-line argument.
  void setupApplicationDisplay();

  // Brackets every command that shows a dialog or runs a long loop.
  void beginDialogDisplay();
  void endDialogDisplay();

  // Posts one of the window's own messages; it is handled after the current event.
  void postMessage(int number, qint64 wParam = 0, qint64 lParam = 0);

  // Shows a file given from outside (command line, second start, drop).
  void directShow(const QString& fileName, bool onlyWithoutDialog, bool launch);

  // One pass of idle work; normally run by the event loop when it has nothing to do.
  void doIdle();

  // Ends the program at once: no closing questions (signals, unattended runs).
  void terminate();

  // --- The view (TfrmMain_view.cpp) ---------------------------------------
  // The simplified interface: fewer commands, thumbnails first. With refresh
  // the lists and buttons follow at once.
  void setSimpleUser(bool on, bool refresh);
  bool simpleUser() const { return mSimpleUser; }
  // The tool bar of a toolbar entry (0 "Main" ... 16); null for the status
  // bar, the menu bar and the bars of the secondary display window.
  QToolBar* toolbar(int entry) const { return mToolbars[static_cast<size_t>(entry)]; }
  // The View menu's switch of a toolbar entry.
  QAction* toolbarSwitch(int entry) const { return mToolbarSwitches[static_cast<size_t>(entry)]; }
  // "Reset Settings" (Shift+Esc): undoes the first thing that applies, else
  // asks and resets the whole view.
  void resetSettingsCommand();
  // Toolbars, window and panel sizes back to their defaults.
  void resetEverything();
  // Asks for an advisory note; it is shown at the next idle moment, when its
  // flags allow.
  void requestNote(int note, int option = 0);
  // Shows the end of a scan: what was added, updated, removed and skipped.
  void showScanSummary(const TScanReport& report, const QString& title);
  // "Display All DB Files": every catalog file in the Database tab's list,
  // read in portions of the record cache setting (TfrmMain_list.cpp).
  void displayAllDBFiles();

  // --- Folders tab (TfrmMain_folderlist.cpp) -------------------------------
  // Lists a folder into the file list; a new folder starts at its first
  // file, the same folder again keeps the current file.
  void setDirectory(const QString& folder, bool newFolder);
  // Selects a folder in the tree (changing place when needed) and lists it.
  void selectFolderInTree(const QString& folder);
  // Makes the listed file of that name the current one.
  void selectFolderFile(const QString& name);
  // Shows a listed file in the viewer; an archive member through a copy.
  // how: 0 a quiet selection, 1 a click, 2 a double click.
  void showListedFile(int row, int how = 1);
  // 0 "Full Details", 1 "Thumbnails", 2 "Small Thumbs", 3 "Filenames"; -1 keeps the mode.
  void setFileDisplayMode(int mode);
  int fileDisplayMode() const { return mFileDisplayMode; }
  // One step back (-1) or forward (+1) in the visited folders.
  void selectVisitedFolder(int direction);
  void addDirectoryToFavourites(const QString& folder);
  void removeDirectoryFromFavourites(const QString& folder);
  void reloadFavouriteAndRecentDirectories();
  const QString& currentDirectory() const { return mCurrentDirectory; }
  TFolderListModel* folderFiles() const { return mFolderFiles; }
  TFolderHistory& folderHistory() { return *mFolderHistory; }
  // "Clear Favourite Folders": asks, then empties the favourite and recent folders.
  void clearFavouriteFolders();

  // --- Folder list commands (TfrmMain_listcommands.cpp) --------------------
  enum class TNavigation { First, Previous, Next, Last, PreviousPage, NextPage };
  // Moves the current file of the folder list. Next at the last file
  // reports the end (true) and stays there.
  bool navigateFileList(TNavigation step);
  // Makes the listed file with that working-table key the current one.
  bool selectByKey(qint64 key);
  // The entries of the selected rows in list order; the current row's when
  // none is selected.
  QList<TWorkingEntry> selectedListEntries() const;
  // Takes entries out of the list; their files stay where they are.
  void removeFromList(const QList<qint64>& keys);
  // Moves the current entry one place towards the start or the end of the
  // list (a sorted list has no place to move in): false, with a beep, when
  // it cannot.
  bool moveInList(bool up);
  // A letter typed in the list: the next file whose name starts with it.
  bool jumpToLetter(QChar letter);
  // Lists the folder of a file and makes the file the current one.
  bool locateFile(const QString& fullName);

  // --- ZIP archives listed as folders (TfrmMain_zip.cpp) --------------------
  bool inArchive() const { return mInArchive; }
  // Extracts members of the listed archive (none: all) into folder, asking
  // before a file is replaced, then lists that folder.
  bool extractFromArchive(const QStringList& members, const QString& folder);
  // Adds files (and folders) to an archive (none: the listed one), asking
  // before a member is replaced; a new archive is made. The archive is then listed.
  bool addToArchive(const QStringList& files, const QString& archive = {});
  // Asks, then deletes members from the listed archive.
  bool deleteFromArchive(const QStringList& members);

  // --- File commands (fileops/TFileCommands) -------------------------------
  TFileCommands& fileCommands() { return *mFileCommands; }
  QStringList selectedFiles() const { return mFileCommands->selectedFiles(); }
  QStringList selectedCatalogFiles(bool storedAsFavorites) const {
    return mFileCommands->selectedCatalogFiles(storedAsFavorites);
  }
  void moveCopyFilesTo(const QStringList& files, const QString& folder, bool move, int refAction) {
    mFileCommands->moveCopyFilesTo(files, folder, move, refAction);
  }
  void renameSelection() { mFileCommands->renameSelection(); }
  void deleteSelection(bool permanent) { mFileCommands->deleteSelection(permanent); }
  QList<TDraggedFile> draggedFiles(const QAbstractItemView* list) const {
    return mFileCommands->draggedFiles(list);
  }

  // --- The viewer pane (viewer/TViewerPage) --------------------------------
  TViewerPage* viewerPage() const { return mViewerPage; }
  // The picture pane.
  TPictureView* pictureView() const;
  // Zoom and full screen, as viewer/TZoomCommands has them.
  int currentDisplayZoom() const;
  void zoomTo(int percent);
  void zoomInOut(bool in);
  bool setFullScreenMode(bool on);
  void setHideAll(bool on);
  bool fullScreenMode() const;
  bool hideAllMode() const;

  // --- Favorites tab and the modes' texts (TfrmMain_favorites.cpp) ---------
  TFavoritesPanel* favoritesPanel() const { return mFavorites; }
  // "Selected files from %s" / "All files in %s" for the list shown.
  QString selectionDescription(bool selectedOnly) const;
  // The selection status line ("Selected: n of t") of the list shown.
  void updateSelectionStatus();
  // The "Find File" window, made on first use and kept.
  TdlgSearch* findFileDialog();

signals:
  void messageHandled(int number);

public slots:
  // A second start handed its arguments over.
  void receiveArguments(const QStringList& arguments);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void customEvent(QEvent* event) override;
  // Keeps tooltips away while "Show Tooltips" is off.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildMenus();
  void buildDatabaseMenu();
  void rebuildReopenMenu();
  void readSettings();
  void applyPlacement();
  void applyToolbars();
  void writeSettings();
  void updateCaption();
  // The shown tab's header title above its list, the mode area's height per
  // tab (kept in the settings) and the tip of the mode the user picked.
  QLabel* modeHeader(int tab) const;
  QSplitter* modeSplitter(int tab) const;
  int* modeHeight(int tab);
  void rememberModeHeight(int tab);
  void restoreModeHeight(int tab);
  void startModeHeights();
  void collectModeHeights();
  void requestModeNote();
  // Opens "Options" (or "Advanced Options"), showing the page of that title when given.
  void showOptions(bool advanced, const QString& page = {});
  void buildIntakeCommands(QMenu* menu);
  // Makes the file commands, their hooks filled from the window's pages.
  void buildFileCommands();
  // File drags from the lists, drops on the folder tree, and the file
  // commands and "Add Keyword" in the file list's pop-up menu.
  void connectFileDrags();
  void buildCatalogListCommands(QMenu* menu);
  // "DB Storage Method..." and "Database Thumbnails..." (TfrmMain_storage.cpp).
  void buildStorageCommands(QMenu* menu);
  void buildViewMenu(QMenu* view);
  void buildToolbars();
  void applyPanels();
  void showNote(int note, int option);
  void connectCatalogSignals();
  void showSourceFolders();
  void editDefaultKeywords(const QList<qint64>& pathIDs, qint64 focused);
  void editFormats();
  void setupWizard(TdlgAddDir& wizard);
  void buildSearchPanel();
  void buildKeywordWindow();
  // Lets a file list take keywords dropped on it.
  void acceptKeywordDropsOn(QAbstractItemView* list);
  // Catalog entries of listed files; a folder's file not yet looked up is looked up (or offered for adding).
  QList<TFileRecord> fileRecordsOf(const QList<TListedFile>& files) const;
  void buildFoldersTab();
  void buildFavoritesTab();
  void buildFavoritesCommands(QMenu* menu);
  void startFavorites();
  bool closeFavorites();
  TModeTexts::TPlace modePlace() const;
  // Runs a file operation; a favorites list it changed counts as changed.
  void followFavorites(const std::function<void()>& operation);
  void applyFolderSettings();
  void collectFolderSettings();
  void getSortedColumn();
  void setSortedColumn();
  void updateVisitedButtons();
  void applySearchSettings();
  void collectSearchSettings();
  // The settings the folder tree and the list's views follow (ZIP support,
  // icon-only small thumbnails).
  void applyFolderViewSettings();
  // Shapes the views for the current presentation mode.
  void layoutFileViews();
  // The folder list's thumbnails: the disk cache and the worker threads
  // (made again when their settings change), the cells' requests, idle
  // pre-caching and the preload of the next picture in the browse direction.
  void applyThumbnailSettings();
  void requestFolderThumb(const TWorkingEntry& entry, const QString& file, bool visible, bool ownPicture = true);
  void preCacheFolderThumbs();
  void countVisibleThumbCells();
  void preloadNextListedFile(int row);
  // The list's context menu, keys and the navigation commands of the File List menu (may be null).
  void buildFolderListCommands(QMenu* fileList);
  void showFolderListMenu(QAbstractItemView* view, const QPoint& at);
  // The user's own thumbnails (TfrmMain_thumbs.cpp): the commands, the
  // files they act on, and the refresh after a change.
  void buildThumbnailCommands();
  QString permanentThumbFolder() const;
  // The files a command acts on: chosen, the list's chosen files, else its current one.
  QStringList thumbnailTargets(bool chosen) const;
  void choosePermanentThumb(const QStringList& files);
  void removePermanentThumbs(const QStringList& files);
  void setPermanentThumbs(const QStringList& files, const std::function<TStatus(const QString&)>& set);
  void changedPermanentThumb(const QString& fullName);
  bool folderListKey(QObject* watched, QEvent* event);
  // Lists the folder chosen in the tree (at once, or at the next idle moment).
  void applyFolderSelection();
  void refillFolderList(qint64 currentKey);
  QString listedArchive() const;
  // A copy of an archive member in the private temporary folder; empty when
  // it cannot be made. Interactive: asks for a password and tells failures.
  QString archiveMemberCopy(const TWorkingEntry& entry, bool interactive);
  // Runs an archive command, asking for the password while the archive wants one.
  TZipResult runArchiveCommand(TZipArchive& archive, const std::function<TZipResult(TProgress&)>& command);
  // Tells what an archive command skipped or why it failed.
  void reportArchiveResult(const TZipResult& result, const QString& failure);
  // Shows a file in the viewer (TViewerPage::showInViewer).
  void showInViewer(const QString& fileName, const QString& shownName = {}, int how = 1);
  // Makes the viewer pane and places it beside the tabs.
  void buildViewerPage();

public:
  // "Add Folder to Database": a source folder is checked for new files (or
  // its new sub-folders added); another folder opens the add-files wizard.
  bool addFolderToDatabase(const QString& folder);
  // "Add to DB" / "Remove from DB" for the file shown in the viewer.
  bool addCurrentFileToDatabase(bool add);
  // The file shown in the viewer.
  const QString& currentFile() const;
  // Where "Choose Thumbnail Picture..." gets its picture (empty: cancelled);
  // by default the file dialog.
  void setThumbPictureChooser(std::function<QString()> chooser) { mChooseThumbPicture = std::move(chooser); }
  // The picture in the viewer pane (null image while loading or after a failure).
  const TDecodedPicture& shownPicture() const;
  // True while the pane shows a picture smaller than the file's own (a fast
  // decode or a camera's preview): saving it would write it over the original.
  bool reducedPictureShown() const { return shownPicture().ok() && shownPicture().reduced; }
  bool pictureLoading() const;
  // The Database tab's search panel; null until a catalog is attached.
  TSearchPanel* searchPanel() const { return mSearchPanel; }
  // The "Keywords" tool window; null until a catalog is attached (TfrmMain_keywords.cpp).
  TKeywordWindow* keywordWindow() const { return mKeywordWindow; }
  QDockWidget* keywordDock() const { return mKeywordDock; }
  // The file list the user works in (the Folders tab's or the Database tab's
  // shown one), its selected files and its current file's catalog entry.
  QAbstractItemView* activeFileList() const;
  // The file list shown on the current tab, an archive's members included.
  QAbstractItemView* shownFileList() const;
  QList<TFileRecord> selectedFileRecords() const;
  // The page shown, its list, current file and chosen files: what every
  // panel and command follows.
  TMainContext& context() { return mContext; }
  // Every command of the window, by id.
  TCommandTable& commands() { return *mCommands; }
  // What the window's key preview decides for a key pressed with the focus on focus.
  TKeyMap::Decision keyDecision(const QKeyEvent& event, QWidget* focus) const;

private:
  // The commands the key map reaches that no menu made, the key preview,
  // and every action of the window taken into the command table.
  void buildKeyCommands();
  TKeyMap::Focus focusKind(QWidget* focus) const;
  TKeyMap::Situation keySituation() const;
  void carryOutKey(const TKeyMap::Decision& decision);
  void adoptCommands();
  // The next file of the list shown whose name starts with letter.
  bool jumpInList(QChar letter);
  bool runCatalogCommand(const std::function<bool()>& command);
  void handleMessage(const TPostedMessage& message);
  void runPendingHandover();
  void formClose();
  void notAvailable(const QString& what);
  void saveCatalogOnTimer();

  TGuiPrompter mGuiPrompter;
  TPrompter* mPrompter = &mGuiPrompter;
  TMainFlags mFlags;
  QStringList mArguments;
  TCommandLine mCommandLine;
  bool mSetupQueued = false;
  TSplash* mSplash = nullptr;
  bool mInIdle = false;
  int mDialogDepth = 0;
  QTimer mCatalogSaveTimer;
  TSettingsStore* mStore = nullptr;
  TdmCatalogData* mCatalog = nullptr;
  TSettings mSettings;
  TSettings mSettingsAsRead;  // as last read or written, to write back only changes
  bool mWriteAllSettings = false;
  TFormatRegistry mFormats;
  TKeyring mKeyring;

  QTabWidget* mTabs = nullptr;
  TViewerPage* mViewerPage = nullptr;
  QLabel* mStatusText = nullptr;
  QProgressBar* mGauge = nullptr;
  QMenu* mDatabaseMenu = nullptr;
  QMenu* mReopenMenu = nullptr;
  std::optional<TMainState::THandover> mPendingHandover;  // waits for an idle moment
  QToolBar* mMainToolbar = nullptr;
  QSplitter* mSplitter = nullptr;
  QMenu* mViewMenu = nullptr;
  std::array<QToolBar*, TSettings::kToolbarCount> mToolbars{};
  std::array<QAction*, TSettings::kToolbarCount> mToolbarSwitches{};
  bool mSimpleUser = false;
  TAdvisoryNotes mNotes;
  TGridLayout mGridLayout;
  TSearchPanel* mSearchPanel = nullptr;
  TKeywordWindow* mKeywordWindow = nullptr;
  QDockWidget* mKeywordDock = nullptr;
  std::unique_ptr<TFolderHistory> mFolderHistory;
  std::unique_ptr<TDimensionCache> mDimensionCache;
  // The loader's workers use the cache: it goes first.
  std::unique_ptr<TThumbDiskCache> mThumbDiskCache;
  std::unique_ptr<TThumbnailLoader> mThumbLoader;
  std::function<QString()> mChooseThumbPicture;
  int mLastShownRow = -1;
  QComboBox* mPlaces = nullptr;
  QComboBox* mDisplayMode = nullptr;
  QToolButton* mPreviousFolder = nullptr;
  QToolButton* mNextFolder = nullptr;
  QFileSystemModel* mFolderTreeModel = nullptr;
  QTreeView* mFolderTree = nullptr;
  QSplitter* mFoldersSplitter = nullptr;
  QLabel* mFoldersHeader = nullptr;
  // Heights are kept only once the window has its settings and tab.
  bool mModeHeightsReady = false;
  int mShownTab = -1;
  bool mTabPickedByUser = false;
  static constexpr int kMinModeAreaHeight = 50;
  static constexpr int kMinModeListHeight = 50;
  // The usage tips of the display modes.
  static constexpr int kNoteSearchResults = 9;
  static constexpr int kNoteCatalogFiles = 10;
  static constexpr int kNoteFolderFiles = 12;
  static constexpr int kNoteFavorites = 14;
  QStackedWidget* mFolderViews = nullptr;
  QTableView* mFolderGrid = nullptr;
  QListView* mFolderThumbs = nullptr;
  QTreeWidget* mQuickMove = nullptr;
  TFolderListModel* mFolderFiles = nullptr;
  QString mCurrentDirectory;
  int mFileDisplayMode = -1;
  bool mMovingInHistory = false;
  bool mInArchive = false;  // the list shows a ZIP archive's members
  std::unique_ptr<TdmTempDB> mTempDB;  // the working tables of the folder and favorites lists
  std::unique_ptr<TWorkingList> mFolderList;  // the listed folder's entries (tblMode3)
  QMenu* mFolderListMenu = nullptr;
  QString mPendingFolder;  // chosen in the tree, listed at the next idle moment
  QString mTreeTarget;  // the folder the tree is to show once it has loaded that far
  QTimer mTreeScroll;  // scrolls the tree to it once the model has sorted what it read
  bool mTreeTargetRead = false;  // the target's own folder was read: one last scroll
  QString mArchivePassword;  // typed for an archive; memory only, wiped at the end
  QMenu* mFileMenu = nullptr;  // the file commands go at its top
  TFileCommands* mFileCommands = nullptr;
  bool mWasMaximized = false;  // when full screen began
  TFavoritesPanel* mFavorites = nullptr;
  TdlgSearch* mFindFile = nullptr;
  QLabel* mSelectionStatus = nullptr;
  TMainContext mContext;
  TCommandTable* mCommands = nullptr;
  TKeyRouter* mKeys = nullptr;
  TMainServices mServices;  // lent to the pages and command groups
  QChar mJumpLetter;  // of the key that runs "actJumpToLetter"
};
