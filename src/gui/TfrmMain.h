#pragma once

#include "TGuiPrompter.h"
#include "app/TCommandLine.h"
#include "app/TCommandTable.h"
#include "app/TGridLayout.h"
#include "app/TKeyMap.h"
#include "app/TMainContext.h"
#include "app/TMainServices.h"
#include "app/TMainState.h"
#include "app/TModeDisplay.h"
#include "app/TSettings.h"
#include "editing/TEditCommands.h"
#include "editing/TFrameCommands.h"
#include "formats/TFormatCommands.h"
#include "viewer/TTextCommands.h"
#include "favorites/TFavoritesPage.h"
#include "search/TDatabasePage.h"
#include "fileops/TFileCommands.h"
#include "folders/TArchiveCommands.h"
#include "folders/TFolderListCommands.h"
#include "folders/TFoldersPage.h"
#include "formats/TFormatRegistry.h"
#include "imaging/TPictureDecoder.h"
#include "platform/TKeyring.h"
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
class QLabel;
class QListView;
class QTreeView;
class QTreeWidget;
class TFavoritesPanel;
class TThumbnailCommands;
class TOutputCommands;
class TWatchCommands;
class TdlgSearch;
class TProgress;
class TdmTempDB;
class TKeywordWindow;
class TKeywordPanel;
class TMainView;
class TCatalogCommands;
class TTransferCommands;
class TPictureView;
class TViewerPage;
class TSlideshowCommands;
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
class TdmCatalogData;
struct TScanReport;

// The main window, a coordinator of pages: it lays out the Database, Folders
// and Favorites pages, the viewer pane, the keyword panel, the menus and the
// status bar with its progress gauge, and owns the window state (the shared
// flags, the command line, the settings, the idle work), the one context
// (current list, file and selection), the command table and the key preview.
// Each page and command group is a class of its own that it lends
// TMainServices to; what they do lives in the core. GUI thread only.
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
  // The program's exit status: 1 after an unattended run that failed, else 0.
  int exitStatus() const { return mExitStatus; }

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
  // Whether the command line names a file or folder to show (alone or in a show).
  bool showsNamedFile() const;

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

  // --- The bars and the view (app/TMainView) ------------------------------
  // The simplified interface: fewer commands, thumbnails first. With refresh
  // the lists and buttons follow at once.
  void setSimpleUser(bool on, bool refresh);
  bool simpleUser() const;
  // The tool bar of a toolbar entry (0 "Main" ... 16); null for the status
  // bar, the menu bar and the bars of the secondary display window.
  QToolBar* toolbar(int entry) const;
  // The View menu's switch of a toolbar entry.
  QAction* toolbarSwitch(int entry) const;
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
  // "Display All DB Files": every catalog file in the Database tab's list.
  void displayAllDBFiles() { mDatabasePage->displayAllDBFiles(); }

  // --- Folders tab (folders/TFoldersPage) ----------------------------------
  // The Folders tab: its tree, list, list commands and archive commands.
  TFoldersPage& foldersPage() const { return *mFoldersPage; }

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

  // --- Favorites tab and the modes' texts ------------------------------------
  TFavoritesPanel* favoritesPanel() const { return mFavoritesPage->panel(); }
  // "Selected files from %s" / "All files in %s" for the list shown.
  QString selectionDescription(bool selectedOnly) const {
    return mModeDisplay->selectionDescription(selectedOnly);
  }
  // The "Find File" window, made on first use and kept.
  TdlgSearch* findFileDialog() { return mFavoritesPage->findFileDialog(); }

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
  void readSettings();
  // The three file grids' columns as the "Grid" settings keep them.
  QList<TGridLayout::Column> gridColumns() const;
  // The Favorites tab's type filter follows the Database tab's.
  void shareTypeFilter();
  // The Database tab's lists read again; reloadFileLists also lists the
  // Folders tab's folder again.
  void reloadCatalogLists();
  void reloadFileLists();
  void applyPlacement();
  void writeSettings();
  // The Database and Favorites pages (their widgets come later), and what
  // shows the mode: the caption, the tabs' header titles and mode heights,
  // the selection status line.
  void buildPages();
  void buildModeDisplay();
  // Opens "Options" (or "Advanced Options"), showing the page of that title when given.
  void showOptions(bool advanced, const QString& page = {});
  // Makes the file commands, their hooks filled from the window's pages.
  void buildFileCommands();
  // The Image menu: the edits of the shown picture, undo and saving.
  void buildEditCommands();
  void buildMediaCommands();
  // "Batch Conversion..." in the Image menu.
  void buildBatchCommands();
  void buildFrameCommands();
  // The text pane's editing (save, save as, a new text, the text tool bar)
  // and the commands on file types (formats, open in editor).
  void buildDocumentCommands();
  // The web tool bar, "Set Image as Wallpaper" and "E-mail File".
  void buildDesktopCommands();
  // After Save As of the shown picture: the lists showing the file read again.
  void savedPictureAs(const QString& fullName, bool makeCurrent, bool newPicture);
  // The Folders list shows an archive's members, and a member's private copy
  // (empty when it cannot be made; the reason was told).
  bool listsArchive() const;
  QString archiveMemberCopy(int row);
  // File drags from the lists, drops on the folder tree, and the file
  // commands and "Add Keyword" in the file list's pop-up menu.
  void connectFileDrags();
  // The working tables, the Folders page (with the window's steps it
  // reaches) and the custom thumbnail commands.
  void buildFoldersTab();
  // Shows a file in the viewer (TViewerPage::showInViewer).
  void showInViewer(const QString& fileName, const QString& shownName = {}, int how = 1);
  // Makes the viewer pane and places it beside the tabs.
  void buildViewerPage();
  // Slideshows and multishows: the View menu's "Slideshow" commands, the
  // Slideshow tool bar and the show's own window.
  void buildSlideshowCommands();

public:
  // "Add Folder to Database": a source folder is checked for new files (or
  // its new sub-folders added); another folder opens the add-files wizard.
  bool addFolderToDatabase(const QString& folder);
  // "Add to DB" / "Remove from DB" for the files chosen in the list shown.
  bool addCurrentFileToDatabase(bool add);
  // The file shown in the viewer.
  const QString& currentFile() const;
  // Where "Choose Thumbnail Picture..." gets its picture (empty: cancelled);
  // by default the file dialog.
  void setThumbPictureChooser(std::function<QString()> chooser);
  // The picture in the viewer pane (null image while loading or after a failure).
  const TDecodedPicture& shownPicture() const;
  // True while the pane shows a picture smaller than the file's own (a fast
  // decode or a camera's preview): saving it would write it over the original.
  bool reducedPictureShown() const { return shownPicture().ok() && shownPicture().reduced; }
  bool pictureLoading() const;
  // The Database tab's search panel; null until a catalog is attached.
  TSearchPanel* searchPanel() const { return mDatabasePage->panel(); }
  // The "Keywords" tool window and its dock (of the keyword panel); null
  // until a catalog is attached.
  TKeywordWindow* keywordWindow() const;
  QDockWidget* keywordDock() const;
  // The file list shown on the current tab, an archive's members included.
  QAbstractItemView* shownFileList() const;
  // The catalog entries of the files chosen in the list the user works in.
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
  void handleMessage(const TPostedMessage& message);
  void runPendingHandover();
  void formClose();
  void notAvailable(const QString& what);
  void saveCatalogOnTimer();
  // "/UPDATE" and its kin: the update of the command line's mode with nobody
  // answering, five beeps, then the program ends.
  void runAutomaticUpdate();

  TGuiPrompter mGuiPrompter;
  TPrompter* mPrompter = &mGuiPrompter;
  TMainFlags mFlags;
  QStringList mArguments;
  TCommandLine mCommandLine;
  bool mSetupQueued = false;
  int mExitStatus = 0;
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
  std::optional<TMainState::THandover> mPendingHandover;  // waits for an idle moment
  QToolBar* mMainToolbar = nullptr;
  QSplitter* mSplitter = nullptr;
  QMenu* mViewMenu = nullptr;
  TMainView* mView = nullptr;  // the bars, the View menu, notes and the simplified interface
  TSlideshowCommands* mSlideshow = nullptr;
  TGridLayout mGridLayout;
  TDatabasePage* mDatabasePage = nullptr;
  TCatalogCommands* mCatalogCommands = nullptr;
  TTransferCommands* mTransferCommands = nullptr;
  TKeywordPanel* mKeywordPanel = nullptr;
  TModeDisplay* mModeDisplay = nullptr;
  std::unique_ptr<TdmTempDB> mTempDB;  // the working tables of the folder and favorites lists
  TFoldersPage* mFoldersPage = nullptr;
  TThumbnailCommands* mThumbnails = nullptr;
  QMenu* mFileMenu = nullptr;  // the file commands go at its top
  TFileCommands* mFileCommands = nullptr;
  TOutputCommands* mOutputCommands = nullptr;  // web index, sheets, printing, file lists
  TWatchCommands* mWatchCommands = nullptr;    // "Watch Folder..."
  QMenu* mImageMenu = nullptr;
  std::unique_ptr<TEditCommands> mEditCommands;
  std::unique_ptr<TFrameCommands> mFrameCommands;
  std::unique_ptr<TTextCommands> mTextCommands;
  std::unique_ptr<TFormatCommands> mFormatCommands;
  bool mWasMaximized = false;  // when full screen began
  TFavoritesPage* mFavoritesPage = nullptr;
  TMainContext mContext;
  TCommandTable* mCommands = nullptr;
  TKeyRouter* mKeys = nullptr;
  TMainServices mServices;  // lent to the pages and command groups
  QChar mJumpLetter;  // of the key that runs "actJumpToLetter"
};
