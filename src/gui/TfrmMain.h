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
#include "fileops/TFileOperations.h"
#include "folders/TArchiveCommands.h"
#include "folders/TFolderListCommands.h"
#include "folders/TFoldersPage.h"
#include "formats/TFormatRegistry.h"
#include "imaging/TPictureDecoder.h"
#include "platform/TKeyring.h"
#include "search/TModeTexts.h"
#include "search/TWorkingList.h"
#include "viewer/TDisplayDispatch.h"

#include <QHash>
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
class QLabel;
class QListView;
class QTreeView;
class QTreeWidget;
class TFavoritesPanel;
class TThumbnailCommands;
class TdlgSearch;
class TProgress;
class TdmTempDB;
class TKeywordWindow;
class TPictureLoader;
class TViewerPanes;
class TPictureView;
class QActionGroup;
struct TFileRecord;
struct TDraggedFile;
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

  // --- Folders tab (folders/TFoldersPage) ----------------------------------
  // The Folders tab: its tree, list, list commands and archive commands.
  TFoldersPage& foldersPage() const { return *mFoldersPage; }

  // --- File commands (TfrmMain_fileops.cpp) -------------------------------
  // The full names of the files selected in the list of the current tab
  // (the Folders tab's file list, or a Database tab list).
  QStringList selectedFiles() const;
  // The Database tab's chosen files; with storedAsFavorites a file kept
  // inside the catalog comes as its favorites line, else it is left out.
  QStringList selectedCatalogFiles(bool storedAsFavorites) const;
  // "Move File..." / "Copy File...": the dialog, then the move or copy; with
  // the folder tree focused, the folder is moved or copied.
  void moveCopySelection(bool move);
  // Moves or copies files into a folder without the dialog.
  void moveCopyFilesTo(const QStringList& files, const QString& folder, bool move, int refAction);
  // The Quick Move tree's command: the selection into folder, asked first
  // when "ConfirmQuickMoveFiles" is on.
  void quickMoveSelection(const QString& folder, bool move);
  // "Rename..." (F2): the rename dialog per selected file, or the folder.
  void renameSelection();
  // "Delete File" (Delete) and, with permanent, Shift+Delete. In a listed
  // archive the selected members are deleted from it.
  void deleteSelection(bool permanent);
  // What a drag from a file list carries: its selected files, with their
  // catalog entries where known (none from a listed archive).
  QList<TDraggedFile> draggedFiles(const QAbstractItemView* list) const;
  // Files dropped on a folder: moved there (copied when move is false),
  // asked first when "ConfirmDragDrop" is on. Files already in that folder
  // are left alone.
  void dropFilesOnFolder(const QStringList& files, const QString& folder, bool move);

  // --- Zoom and full screen (TfrmMain_zoom.cpp) ----------------------------
  // The picture pane.
  TPictureView* pictureView() const { return mViewer; }
  // The shown picture's zoom relative to its own pixels; -1 without one.
  int currentDisplayZoom() const;
  // A fixed zoom in percent of the picture's own size.
  void zoomTo(int percent);
  // One zoom step in or out (a picture decoded small is reloaded at full
  // size once the step needs more than its pixels).
  void zoomInOut(bool in);
  // Full screen: fails with an empty file list. Leaving also leaves hide-all.
  bool setFullScreenMode(bool on);
  // Full screen with the tool bars and the status bar hidden too.
  void setHideAll(bool on);
  bool fullScreenMode() const { return mFullScreen; }
  bool hideAllMode() const { return mHideAll; }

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
  void buildFileCommands(QMenu* menu);
  void connectFileCommands();
  // File drags from the lists, drops on the folder tree, and the file
  // commands and "Add Keyword" in the file list's pop-up menu.
  void connectFileDrags();
  bool folderTreeDrop(QObject* watched, QEvent* event);
  bool folderTreeFocused() const;
  QString selectedTreeFolder() const;
  TFileOperations::TBatchResult runFileOperation(
      const std::function<TFileOperations::TBatchResult(TFileOperations&)>& operation);
  void afterFileOperation();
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
  // The working tables, the Folders page (with the window's steps it
  // reaches) and the custom thumbnail commands.
  void buildFoldersTab();
  void buildFavoritesTab();
  void buildFavoritesCommands(QMenu* menu);
  void startFavorites();
  bool closeFavorites();
  TModeTexts::TPlace modePlace() const;
  // Runs a file operation; a favorites list it changed counts as changed.
  void followFavorites(const std::function<void()>& operation);
  void applySearchSettings();
  void collectSearchSettings();
  // Shows a file in the viewer the way its type's display method says (how
  // as TDisplayDispatch::THow) and names it in the label and status bar (as
  // shownName when given: an archive member is read from a private copy but
  // named by its place in the archive). Pictures are decoded on a worker
  // thread; a request while one loads cancels it (or waits), and the latest
  // request is shown when it has ended.
  void showInViewer(const QString& fileName, const QString& shownName = {}, int how = 1);
  // Shows the context's current file (a file kept inside the catalog
  // through a private copy); with none, the viewer is emptied.
  void showContextFile(int how);
  void clearViewer();
  void buildViewerPanes();
  void displayFile(VKLType type, bool opened);
  // page is -1 for the picture itself, or the page of a file of several.
  void startPictureLoad(int page = -1);
  void showPictureFilePage(int page);
  void pictureArrived(const QString& fileName, const TDecodedPicture& picture);
  void finishDisplay(bool ok, bool cancelled, bool labelled);
  void updateViewerLabel(bool failed);
  // Opens the current file with the desktop's program for it (never one
  // that would run as a program itself).
  void launchShownFile();
  void pictureLoaded(const QString& fileName, const TDecodedPicture& picture);
  // Draws the shown picture to fit the pane (large ones shrunk, small ones as they are).
  void fitShownPicture();
  // Zoom and full screen (TfrmMain_zoom.cpp).
  void buildZoomCommands(QMenu* view);
  // What the viewer asks the decoder for (loads and preloads alike, so a
  // preload can be taken over): the pane's size in pixels, and fast or full.
  QSize pictureTarget() const;
  TPictureDecoder::TSize pictureDecodeSize() const;
  // The zoom code of a new file from the fit settings: -1 own size, -3
  // shrink, -4 stretch, -5 both; a positive code is a fixed percentage.
  int defaultZoomCode() const;
  void resetZoomForNewFile();
  // Applies the zoom code to the shown picture and refreshes the label.
  void updateDisplaySize();
  void viewZoomChanged();
  // Asks for the full-size reload of a reduced picture once the view zoom
  // passes 99 %; true when one is asked for or on its way.
  bool fastImageToOriginal(double viewZoom);
  void reloadFullSize();
  void toggleFit(bool stretch);
  void updateZoomCommands();
  int listedFileCount() const;
  void pointerBands(bool top, bool bottom);
  // The menu bar, the status bar and the tool bars.
  QList<QWidget*> fullScreenBars() const;

public:
  // "Add Folder to Database": a source folder is checked for new files (or
  // its new sub-folders added); another folder opens the add-files wizard.
  bool addFolderToDatabase(const QString& folder);
  // "Add to DB" / "Remove from DB" for the file shown in the viewer.
  bool addCurrentFileToDatabase(bool add);
  const QString& currentFile() const { return mCurrentFile; }
  // Where "Choose Thumbnail Picture..." gets its picture (empty: cancelled);
  // by default the file dialog.
  void setThumbPictureChooser(std::function<QString()> chooser);
  // The picture in the viewer pane (null image while loading or after a failure).
  const TDecodedPicture& shownPicture() const { return mShownPicture; }
  // True while the pane shows a picture smaller than the file's own (a fast
  // decode or a camera's preview): saving it would write it over the original.
  bool reducedPictureShown() const { return mShownPicture.ok() && mShownPicture.reduced; }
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
  TPictureView* mViewer = nullptr;
  QLabel* mStatusText = nullptr;
  QProgressBar* mGauge = nullptr;
  QMenu* mDatabaseMenu = nullptr;
  QMenu* mReopenMenu = nullptr;
  QString mCurrentFile;  // the file shown in the viewer
  QString mShownName;    // its name in the status bar
  QHash<qint64, QString> mStoredCopies;  // private copies of files kept inside the catalog, by FileID
  TPictureLoader* mPictureLoader = nullptr;  // made on the first picture
  TDecodedPicture mShownPicture;
  TViewerPanes* mPanes = nullptr;  // the viewer area around the picture widget
  TDisplayDispatch::TLoadState mLoadState;
  QString mWaitingShownName;  // of the file waiting for the running load
  VKLType mShownType = VKLType::Unsupported;
  TDisplayDispatch::TTextCounts mTextFacts;
  QString mFontFamily;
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
  std::unique_ptr<TdmTempDB> mTempDB;  // the working tables of the folder and favorites lists
  TFoldersPage* mFoldersPage = nullptr;
  TThumbnailCommands* mThumbnails = nullptr;
  QString mLastDestination;  // of the last move or copy, for this session
  // Zoom and full screen (TfrmMain_zoom.cpp).
  int mZoomCode = -1;  // of the shown file
  bool mZoomFromCommand = false;  // the view's zoom is being set by a command
  QString mFullSizeReloadOf;  // the file whose full-size reload is on its way
  QMenu* mZoomMenu = nullptr;
  QActionGroup* mZoomSteps = nullptr;
  QAction* mActZoomIn = nullptr;
  QAction* mActZoomOut = nullptr;
  QAction* mActStretch = nullptr;
  QAction* mActShrink = nullptr;
  QAction* mActFastLoading = nullptr;
  QAction* mActFullScreen = nullptr;
  QAction* mActLeaveFullScreen = nullptr;
  QLabel* mZoomLabel = nullptr;
  QLabel* mZoomMode = nullptr;
  bool mFullScreen = false;
  bool mHideAll = false;
  bool mWasMaximized = false;
  QHash<QWidget*, bool> mBarsBeforeFullScreen;  // shown or not when full screen began
  TFavoritesPanel* mFavorites = nullptr;
  TdlgSearch* mFindFile = nullptr;
  QLabel* mSelectionStatus = nullptr;
  TMainContext mContext;
  TCommandTable* mCommands = nullptr;
  TKeyRouter* mKeys = nullptr;
  TMainServices mServices;  // lent to the pages and command groups
  QChar mJumpLetter;  // of the key that runs "actJumpToLetter"
};
