/*
 * The main window: three tabs (Database, Folders, Favorites) beside the viewer in a splitter, plus
 * the menus and command groups, each group wired to the window through hook lambdas and the shared
 * services record. The constructor builds widgets and commands without a settings store or
 * catalog; attach() supplies both, and the first show queues setup(), which reads settings,
 * applies placement, closes the splash and carries out the command-line action. Posted messages
 * arrive as custom events, and the dispatcher's aboutToBlock signal drives the idle handler, which
 * posts messages, runs handovers from other launches and shows files. Closing asks its questions,
 * then writes settings and the grid layout and saves the catalog, offering a retry.
 */
#include "TfrmMain.h"

#include "TIcons.h"
#include "TMainMessageEvent.h"
#include "TSplash.h"
#include "app/TKeyRouter.h"
#include "app/TMainView.h"
#include "app/TSettingsIo.h"
#include "app/TdlgInterfaceChoice.h"
#include "app/TdlgMusicPlaylist.h"
#include "app/TdlgOptions.h"
#include "app/TdlgOptions2.h"
#include "catalog/TCatalogCommands.h"
#include "catalog/TDatabaseSettingsPage.h"
#include "catalog/TdmCatalogData.h"
#include "common/TTempFolder.h"
#include "editing/TBatchCommands.h"
#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "folders/TArchiveCommands.h"
#include "folders/TThumbnailCommands.h"
#include "intake/TAcquireCommands.h"
#include "intake/TFolderFileList.h"
#include "intake/TIntakeCommands.h"
#include "intake/TWatchCommands.h"
#include "keywords/TKeywordPanel.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"
#include "output/TOutputCommands.h"
#include "platform/TAppFolders.h"
#include "platform/TSettingsStore.h"
#include "preload/TPermanentThumbs.h"
#include "search/TCatalogListModel.h"
#include "search/TFolderListModel.h"
#include "search/TFolderHistory.h"
#include "search/TSearchPanel.h"
#include "search/TWorkingTableModel.h"
#include "search/TdmTempDB.h"
#include "slideshow/TSlideshowCommands.h"
#include "slideshow/TTransitions.h"
#include "storage/TFileStorage.h"
#include "thumbs/TInsertionFollowUp.h"
#include "transfer/TTransferCommands.h"
#include "viewer/TMediaCommands.h"
#include "viewer/TDesktopCommands.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"
#include "viewer/TViewerPanes.h"
#include "viewer/TWebCommands.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Five minutes between catalog autosaves; attach() starts the timer when a catalog opens or is
// already open, and closing the catalog stops it.
constexpr int kCatalogSaveIntervalMs = 5 * 60 * 1000;
// Index of the tool bar that attach() hands to the keyword panel, as TMainView numbers its tool
// bars.
constexpr int kKeywordsToolbar = 8;

}  // namespace

// Builds every widget and command group without a settings store or catalog; those arrive through
// attach(), and settings are read only in setup() after the first show.
TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      mGuiPrompter(this),
      mArguments(arguments),
      mCommandLine(TCommandLine::parse(arguments)) {
  setObjectName(QStringLiteral("frmMain"));
  // Nobody answers an unattended run: its questions get the safe answer.
  if (mCommandLine.action == TCommandLine::Action::Update) mGuiPrompter.setUnattended(true);
  setWindowTitle(tr("Tallyframe Manager"));
  setAcceptDrops(true);
  // Starting size; applyPlacement replaces it with the stored placement after the first start.
  resize(1024, 700);

  setWindowIcon(TIcons::application());
  // The splitter holds the tabs on the left and, once buildViewerPage has added it, the viewer on
  // the right.
  auto* splitter = new QSplitter(this);
  mSplitter = splitter;
  mTabs = new QTabWidget(splitter);
  mTabs->setObjectName(QStringLiteral("pcMain"));
  // The tabs go in the order of the kTab indices; mTabs->widget(kTabFolders) and every other
  // lookup by index rely on it.
  for (const QString& name : {tr("Database"), tr("Folders"), tr("Favorites")})
    mTabs->addTab(new QWidget(mTabs), name);
  setCentralWidget(splitter);

  mStatusText = new QLabel(this);
  mStatusText->setObjectName(QStringLiteral("lblStatusText"));
  mGauge = new QProgressBar(this);
  mGauge->setObjectName(QStringLiteral("pbStatusGauge"));
  mGauge->setMaximumWidth(160);
  // The gauge stays hidden until some work shows it through one of the gauge hooks.
  mGauge->setVisible(false);
  statusBar()->addWidget(mStatusText, 1);
  statusBar()->addPermanentWidget(mGauge);

  // Every command group gets mServices; the lambdas capture this, so each call reads the members
  // as they are at that moment.
  mCommands = new TCommandTable(this);
  mServices.window = this;
  mServices.context = &mContext;
  mServices.commands = mCommands;
  mServices.settings = &mSettings;
  mServices.formats = &mFormats;
  mServices.flags = &mFlags;
  // Prompter and catalog are passed as getters: mCatalog stays null until attach(), and a getter
  // sees the value it holds at call time.
  mServices.prompter = [this]() -> TPrompter& { return *mPrompter; };
  mServices.catalog = [this] { return mCatalog; };
  mServices.beginDialog = [this] { beginDialogDisplay(); };
  mServices.endDialog = [this] { endDialogDisplay(); };
  mServices.requestNote = [this](int note, int option) { requestNote(note, option); };
  mServices.showNote = [this](int note) { mView->showNote(note, 0); };
  mServices.statusText = [this](const QString& text) { mStatusText->setText(text); };
  // The order of these calls matters: buildMenus takes the Favorites page made in buildPages and
  // makes the menus, view and tool bars that later steps use; buildFoldersTab reads pictureView(),
  // so the viewer page must exist, and it makes the temporary database that the Favorites page's
  // build takes.
  buildPages();
  buildMenus();
  buildViewerPage();
  buildFoldersTab();
  mFavoritesPage->build(*mTempDB);
  // The mode display takes the three pages' mode tabs, so it comes after all of them.
  buildModeDisplay();
  buildFileCommands();
  buildEditCommands();
  buildMediaCommands();
  buildSlideshowCommands();
  buildBatchCommands();
  buildDocumentCommands();
  buildDesktopCommands();
  // Filters the events of every object in the application, so tool tips and Folders list keys
  // reach eventFilter wherever they arise; the destructor removes the filter.
  qApp->installEventFilter(this);

  // The pages in tab order; the Database tab's list comes with the catalog.
  mContext.addPage(mDatabasePage->contextPage());
  mFoldersPage->registerPage();
  mContext.addPage(mFavoritesPage->contextPage());
  // The tab index goes straight to setPage, which matches it to the pages in the order they were
  // added above.
  connect(mTabs, &QTabWidget::currentChanged, &mContext, &TMainContext::setPage);
  for (const auto signal :
       {&TMainContext::currentChanged, &TMainContext::selectionChanged, &TMainContext::listChanged})
    connect(&mContext, signal, mModeDisplay, &TModeDisplay::updateSelectionStatus);
  // Adding the first tab changed the current tab before this connection existed, so the page shown
  // is handed over once here.
  mContext.setPage(mTabs->currentIndex());
  // Key commands are made before adoptCommands so the table sees them; attach() calls
  // adoptCommands again for the commands it adds.
  buildKeyCommands();
  adoptCommands();
  for (const auto signal : {&TMainContext::currentChanged, &TMainContext::listChanged})
    connect(&mContext, signal, mCommands, &TCommandTable::updateStates);
  // A page switch, a new current row or a changed list each recompute which commands are enabled.
  connect(&mContext, &TMainContext::pageChanged, mCommands, &TCommandTable::updateStates);

  mCatalogSaveTimer.setInterval(kCatalogSaveIntervalMs);
  connect(&mCatalogSaveTimer, &QTimer::timeout, this, &TfrmMain::saveCatalogOnTimer);

  // The idle handler: the event loop is about to wait, so nothing else is queued.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmMain::doIdle);
}

TfrmMain::~TfrmMain() {
  // Nothing is filtered for a window on its way out.
  qApp->removeEventFilter(this);
  // The Folders page keeps its listing in the working tables: it goes before them.
  delete mThumbnails;
  delete mFoldersPage;
}

void TfrmMain::setThumbPictureChooser(std::function<QString()> chooser) {
  // mThumbnails is made in buildFoldersTab, so this works any time after construction.
  mThumbnails->setPictureChooser(std::move(chooser));
}

void TfrmMain::buildFoldersTab() {
  // The working tables live in a temporary database held by the window; the Folders and Favorites
  // pages both take it.
  mTempDB = std::make_unique<TdmTempDB>();
  // A failure is logged at once, but the warning waits for the event loop so that it is not shown
  // from inside the constructor.
  if (!mTempDB->status()) {
    qWarning("tallyframe: %s", qPrintable(mTempDB->status().message()));
    QTimer::singleShot(0, this, [this] {
      mPrompter->warning(tr("An error was encountered creating your temporary tables!"));
    });
  }
  TFoldersPage::THooks folderHooks;
  // Each hook reads members at call time, so panels made later, such as the search panel, are
  // found once they exist.
  folderHooks.show = [this](const QString& file, const QString& shownName, int how) {
    showInViewer(file, shownName, how);
  };
  folderHooks.preload = [this](const QString& file) { mViewerPage->preload(file); };
  folderHooks.showPage = [this] { mTabs->setCurrentIndex(kTabFolders); };
  folderHooks.folderChanged = [this] {
    if (mModeDisplay) mModeDisplay->updateCaption();
  };
  // True once attach() has supplied a settings store.
  folderHooks.stored = [this] { return mStore != nullptr; };
  folderHooks.searchPanel = [this] { return searchPanel(); };
  folderHooks.favorites = [this] { return favoritesPanel(); };
  // The file list of the Database or Favorites tab when that tab is shown, else null; a panel that
  // does not exist also gives null.
  folderHooks.otherShownList = [this]() -> TFileListView* {
    switch (mTabs->currentIndex()) {
      case kTabDatabase:
        return searchPanel() ? searchPanel()->fileList() : nullptr;
      case kTabFavorites:
        return favoritesPanel() ? favoritesPanel()->fileList() : nullptr;
      default:
        return nullptr;
    }
  };
  folderHooks.viewMenu = mViewMenu;
  folderHooks.gauge = mGauge;
  mFoldersPage =
      new TFoldersPage(mServices, *mTempDB, mTabs->widget(kTabFolders), std::move(folderHooks), this);
  TThumbnailCommands::THooks thumbHooks;
  thumbHooks.currentFile = [this] { return currentFile(); };
  thumbHooks.shownDisplay = [this] { return mViewerPage->panes()->shownPage(); };
  thumbHooks.viewMenu = mViewMenu;
  // pictureView() is read now, not through a hook, which is why buildViewerPage must have run
  // first.
  mThumbnails = new TThumbnailCommands(mServices, *mFoldersPage, pictureView(), std::move(thumbHooks), this);
}

void TfrmMain::buildPages() {
  TDatabasePage::THooks database;
  // A maximum of zero turns the QProgressBar into a busy indicator; a negative value leaves the
  // bar's value as it was.
  database.gauge = [this](bool shown, int maximum, int value) {
    mGauge->setVisible(shown);
    mGauge->setRange(0, maximum);
    if (value >= 0) mGauge->setValue(value);
  };
  // The folder list shows the files of the chosen type as well.
  database.typeFilterChosen = [this] {
    // An empty current directory means nothing is listed, so there is nothing to relist.
    if (!mFoldersPage->currentDirectory().isEmpty())
      mFoldersPage->setDirectory(mFoldersPage->currentDirectory(), false);
  };
  database.simpleUser = [this] { return mView->simpleUser(); };
  // Debug mode is on only when the first argument is exactly "/debug", letter case included.
  database.debug = mArguments.value(0) == u"/debug";
  mDatabasePage = new TDatabasePage(mServices, mTabs, mTabs->widget(kTabDatabase), std::move(database));

  TFavoritesPage::THooks favorites;
  favorites.chosenFiles = [this] {
    // A file kept inside the catalog is listed by its FileID and name.
    return mTabs->currentIndex() == kTabDatabase ? selectedCatalogFiles(true) : selectedFiles();
  };
  favorites.locate = [this](const QString& file) {
    // Switches to Folders first, so the file is located in the list that is then shown.
    mTabs->setCurrentIndex(kTabFolders);
    mFoldersPage->listCommands().locateFile(file);
  };
  // While busy, the tabs, the viewer and the menu bar take no input.
  favorites.busy = [this](bool busy) {
    centralWidget()->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
  };
  mFavoritesPage = new TFavoritesPage(mServices, mTabs, mTabs->widget(kTabFavorites), std::move(favorites));
}

void TfrmMain::buildModeDisplay() {
  TModeDisplay::THooks hooks;
  TModeDisplay::TTab folders;
  // The Folders tab is display mode 3; the Database and Favorites pages supply their own mode
  // tabs.
  folders.mode = [] { return 3; };
  folders.header = [this] { return mFoldersPage->header(); };
  folders.splitter = [this] { return mFoldersPage->splitter(); };
  // A member pointer: the mode display reads and writes this settings field for the Folders tab's
  // height.
  folders.height = &TSettings::mode3Height;
  // Listed in tab order, Database, Folders, Favorites, to match the tab indices.
  hooks.tabs = {mDatabasePage->modeTab(), std::move(folders), mFavoritesPage->modeTab()};
  hooks.folder = [this] { return mFoldersPage->currentDirectory(); };
  hooks.shownFolder = [this] {
    const QString& folder = mFoldersPage->currentDirectory();
    // An empty folder stays empty; any other goes through the folder history's toPortable form
    // before it is shown.
    return folder.isEmpty() ? folder : mFoldersPage->folderHistory().toPortable(folder);
  };
  hooks.favoritesName = [this] { return favoritesPanel()->shownName(); };
  hooks.defaultFavorites = [this] { return favoritesPanel()->shownIsDefault(); };
  mModeDisplay = new TModeDisplay(mServices, mTabs, statusBar(), std::move(hooks));
  // Favorites changes redraw the selection status; switching lists or database modes redraws the
  // caption.
  connect(favoritesPanel(), &TFavoritesPanel::stateChanged, mModeDisplay,
          &TModeDisplay::updateSelectionStatus);
  connect(favoritesPanel(), &TFavoritesPanel::listSwitched, mModeDisplay, &TModeDisplay::updateCaption);
  connect(mDatabasePage, &TDatabasePage::modeChanged, mModeDisplay, &TModeDisplay::updateCaption);
}

QAbstractItemView* TfrmMain::shownFileList() const {
  return mContext.list();
}

// Connects the settings store and catalog and builds everything that needs the catalog; several
// methods check mStore or mCatalog for null before this has run.
void TfrmMain::attach(TSettingsStore& store, TdmCatalogData& catalog) {
  mStore = &store;
  mCatalog = &catalog;
  // The format registry is set on the catalog before any follow-up or command can reach it.
  mCatalog->setFormatRegistry(&mFormats);
  // Files stored as they are added: their originals as the storage dialog's
  // choice says, except in a run nobody watches (an update at start).
  TInsertionFollowUp::attach(*mCatalog, mCommandLine.action == TCommandLine::Action::Update
                                            ? TInsertionFollowUp::Originals::Keep
                                            : TInsertionFollowUp::Originals::AsChosen);
  TFileStorage::attach(*mCatalog);
  mFileCommands->followCatalog(*mCatalog);
  TCatalogCommands::THooks hooks;
  hooks.updateCaption = [this] { mModeDisplay->updateCaption(); };
  hooks.showOptions = [this](bool advanced, const QString& page) { showOptions(advanced, page); };
  hooks.writeSettings = [this] { writeSettings(); };
  hooks.showNote = [this](int note, int option) { mView->showNote(note, option); };
  hooks.showScanSummary = [this](const TScanReport& report, const QString& title) {
    showScanSummary(report, title);
  };
  hooks.selectedFiles = [this] { return selectedFiles(); };
  hooks.addListCommands = [this](QMenu* menu) { mDatabasePage->buildCatalogListCommands(menu); };
  hooks.reloadFileLists = [this] { reloadFileLists(); };
  // The catalog commands place their items in the Database menu, the main tool bar and the
  // Database tab.
  const TCatalogCommands::TPlaces places{mDatabaseMenu, mMainToolbar, mTabs->widget(kTabDatabase)};
  mCatalogCommands = new TCatalogCommands(mServices, mFormats, places, std::move(hooks), this);
  mCatalogCommands->buildDatabaseMenu();
  mTransferCommands = new TTransferCommands(mServices, mFileMenu, mDatabaseMenu, {}, this);
  mDatabasePage->build();
  // The type filter is shared only when a search panel exists; otherwise shareTypeFilter returns
  // at once.
  shareTypeFilter();
  TKeywordPanel::TPlaces keywords;
  keywords.window = this;
  // The keyword panel's menu goes before View when that menu exists.
  keywords.menuBefore = mViewMenu ? mViewMenu->menuAction() : nullptr;
  keywords.toolbar = mView->toolbar(kKeywordsToolbar);
  // The keyword panel works on the grid and the thumbnails of both the Folders and the Favorites
  // lists.
  keywords.fileLists = {mFoldersPage->grid(), mFoldersPage->thumbs(), favoritesPanel()->fileList()->grid(),
                        favoritesPanel()->fileList()->thumbs()};
  keywords.searchPanel = searchPanel();
  mKeywordPanel = new TKeywordPanel(mServices, keywords, this);
  // The drags and the list's pop-up menu need the keyword window made just above.
  connectFileDrags();
  // Picks up the "act" actions created by the objects made in this method.
  adoptCommands();
  // Both opening and closing a catalog re-apply the Folders page's thumbnail settings.
  for (auto opened : {&TdmCatalogData::catalogOpened, &TdmCatalogData::catalogClosed})
    connect(mCatalog, opened, mFoldersPage, &TFoldersPage::applyThumbnailSettings);
  connect(mCatalog, &TdmCatalogData::catalogOpened, this, [this] { mCatalogSaveTimer.start(); });
  connect(mCatalog, &TdmCatalogData::catalogClosed, this, [this] {
    mCatalogSaveTimer.stop();
    mModeDisplay->updateCaption();
  });
  // "Temperamental": a catalog password not given ends the program, once
  // the command that asked for it has returned.
  connect(mCatalog, &TdmCatalogData::terminateRequested, this, &TfrmMain::terminate, Qt::QueuedConnection);
  // A catalog opened before attach() sent its catalogOpened signal before these connections
  // existed, so that signal's work is done here by hand.
  if (mCatalog->active()) {
    mCatalogSaveTimer.start();
    mFoldersPage->applyThumbnailSettings();
    mModeDisplay->updateCaption();
  }
}

bool TfrmMain::addFolderToDatabase(const QString& folder) {
  // mCatalogCommands is made only in attach(), so these two delegate to its intake part once
  // attach() has run.
  return mCatalogCommands->intake().addFolderToDatabase(folder);
}

bool TfrmMain::addCurrentFileToDatabase(bool add) {
  return mCatalogCommands->intake().addCurrentFileToDatabase(add);
}

TKeywordWindow* TfrmMain::keywordWindow() const {
  // Null, or an empty list, until attach() has made the keyword panel.
  return mKeywordPanel ? mKeywordPanel->keywordWindow() : nullptr;
}

QDockWidget* TfrmMain::keywordDock() const {
  return mKeywordPanel ? mKeywordPanel->dock() : nullptr;
}

QList<TFileRecord> TfrmMain::selectedFileRecords() const {
  return mKeywordPanel ? mKeywordPanel->selectedFileRecords() : QList<TFileRecord>{};
}

void TfrmMain::buildMenus() {
  // The File menu is built in this order: favorites commands, output commands, a separator, watch
  // and acquire commands, a separator and Exit; later steps insert their items relative to Exit.
  QMenu* file = menuBar()->addMenu(tr("&File"));
  mFileMenu = file;
  mFavoritesPage->buildCommands(file);
  TOutputCommands::THooks output;
  output.describe = [this](bool selectedOnly) { return selectionDescription(selectedOnly); };
  mOutputCommands = new TOutputCommands(mServices, file, std::move(output), this);
  file->addSeparator();
  TWatchCommands::THooks watch;
  // The folder is listed again at the file, which the viewer shows.
  watch.showFile = [this](const QString& fullName) { directShow(fullName, true, false); };
  // Both showFile hooks pass true for onlyWithoutDialog, so a file arriving while a dialog is up
  // is dropped.
  mWatchCommands = new TWatchCommands(mServices, std::move(watch), this);
  mWatchCommands->build(file);
  TAcquireCommands::THooks acquire;
  acquire.showFile = [this](const QString& fullName) { directShow(fullName, true, false); };
  acquire.workingFolder = [this] { return mFoldersPage->currentDirectory(); };
  (new TAcquireCommands(mServices, std::move(acquire), this))->build(file);
  file->addSeparator();
  // Exit goes through close(), so closeEvent asks its questions as for any other close.
  QAction* exit =
      file->addAction(TIcons::get(QStringLiteral("application-exit")), tr("E&xit"), this, &QWidget::close);
  // buildDesktopCommands finds Exit by this shortcut.
  exit->setShortcut(QKeySequence::Quit);
  mDatabaseMenu = menuBar()->addMenu(tr("&Database"));
  mDatabaseMenu->menuAction()->setObjectName(QStringLiteral("mnuDatabase"));
  // TMainView holds the tool bars and the View menu; toolbar(0) is taken as the main tool bar.
  mView = new TMainView(mServices, *this, mSplitter);
  mMainToolbar = mView->toolbar(0);
  mView->buildViewMenu(menuBar()->addMenu(tr("&View")));
  // The view asks whether full screen is on and leaves it through these; the result of
  // setFullScreenMode is dropped.
  mView->setFullScreenDisplay([this] { return fullScreenMode(); },
                              [this] { (void)setFullScreenMode(false); });
  mViewMenu = mView->viewMenu();
  // The edit, frame, batch and desktop commands fill the Image menu in the order they are built.
  mImageMenu = menuBar()->addMenu(tr("&Image"));
  mImageMenu->menuAction()->setObjectName(QStringLiteral("mnuImage"));
  // Help is added last; buildMediaCommands inserts Multimedia before the menu bar's last action,
  // which is this one.
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(TIcons::get(QStringLiteral("help-about")), tr("&About..."), this, [this] {
    // The About box counts as a dialog, so pending handovers and autosave wait, and handed-over
    // files are dropped, while it is up.
    beginDialogDisplay();
    mPrompter->information(tr("Tallyframe Manager %1\nCatalogue, find, view and process your pictures.")
                               .arg(QApplication::applicationVersion()),
                           tr("About"));
    endDialogDisplay();
  });
}

void TfrmMain::buildFileCommands() {
  TFoldersPage& folders = *mFoldersPage;
  // The commands work on several files: the thumbnail view selects them as the grid does.
  folders.thumbs()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TFileCommands::THooks hooks;
  hooks.folderTree = folders.tree();
  hooks.folderTreeModel = folders.treeModel();
  hooks.quickMove = folders.quickMove();
  hooks.quickMoveButton = folders.quickMoveButton();
  hooks.folderHistory = &folders.folderHistory();
  hooks.folderTreeFocused = [this] {
    const QTreeView* tree = mFoldersPage->tree();
    // True only when the Folders tab is shown, its tree has focus and a folder in it is current.
    return mTabs->currentIndex() == kTabFolders && tree->hasFocus() && tree->currentIndex().isValid();
  };
  hooks.listedFolder = [this] { return mFoldersPage->currentDirectory(); };
  // Files dropped on the Folders list go into the folder listed (not into an archive).
  hooks.dropFolder = [this](const QAbstractItemView* list) {
    // An empty folder name tells the file commands there is no folder to drop into: the list is
    // another one, or an archive is listed.
    const bool folderList = list == mFoldersPage->grid() || list == mFoldersPage->thumbs();
    return folderList && !mFoldersPage->inArchive() ? mFoldersPage->currentDirectory() : QString();
  };
  hooks.catalogList = [this](const QAbstractItemView* list) {
    const TSearchPanel* search = searchPanel();
    // True only for the search panel's grid or thumbnail view; false while there is no search
    // panel.
    return search && (list == search->fileList()->grid() || list == search->fileList()->thumbs());
  };
  hooks.addToArchive = [this](const QStringList& files, const QString& archive) {
    return mFoldersPage->archive().addToArchive(files, archive);
  };
  hooks.insertDropped = [this](const QStringList& files) {
    // Without a catalog nothing is inserted, but the lists are reloaded anyway.
    if (mCatalog) (void)mCatalogCommands->intake().insertDroppedFiles(files);
    reloadFileLists();
  };
  hooks.relistFolder = [this](const QString& folder) { mFoldersPage->setDirectory(folder, false); };
  hooks.selectFolder = [this](const QString& folder) { mFoldersPage->selectFolderInTree(folder); };
  hooks.recentFoldersChanged = [this] { mFoldersPage->reloadFavouriteAndRecentDirectories(); };
  hooks.showsArchive = [this](const QAbstractItemView* list) {
    // True only for the Folders page's own lists while an archive is listed.
    return (list == mFoldersPage->grid() || list == mFoldersPage->thumbs()) && mFoldersPage->inArchive();
  };
  hooks.deleteArchiveMembers = [this](const QStringList& members) {
    mFoldersPage->archive().deleteFromArchive(members);
  };
  hooks.customThumbFolder = [this] { return mFoldersPage->permanentThumbFolder(); };
  hooks.reloadCatalogLists = [this] { reloadCatalogLists(); };
  hooks.favorites = [this] { return &favoritesPanel()->list(); };
  hooks.followFavorites = [this](const std::function<void()>& operation) {
    mFavoritesPage->followFavorites(operation);
  };
  hooks.shownFile = [this] { return currentFile(); };
  // Clears the viewer's current file.
  hooks.releaseShownFile = [this] { mViewerPage->setCurrentFile({}); };
  hooks.showCurrentFile = [this] { mViewerPage->showContextFile(0); };
  hooks.store = [this] { return mStore; };
  mFileCommands = new TFileCommands(mServices, mFileMenu, std::move(hooks));
}

void TfrmMain::buildMediaCommands() {
  TMediaCommands::THooks hooks;
  hooks.thumbFolder = [this] { return mFoldersPage->permanentThumbFolder(); };
  hooks.thumbnailChanged = [this](const QString& fullName) {
    mFoldersPage->changedPermanentThumb(fullName);
    if (searchPanel()) searchPanel()->refreshThumbnail(fullName);
  };
  hooks.listedFolder = [this] { return mFoldersPage->currentDirectory(); };
  hooks.fileWritten = [this](const QString& written) {
    const QString folder = mFoldersPage->currentDirectory();
    // The Folders list is relisted only when the written file lies in the folder listed; QDir
    // compares the two folders by path.
    if (!folder.isEmpty() && QDir(folder) == QFileInfo(written).absoluteDir()) mFoldersPage->setDirectory(folder, false);
  };
  // The Multimedia menu goes before Help (Alt+M moves files, so Alt+U opens it).
  auto* menu = new QMenu(tr("M&ultimedia"), this);
  menu->menuAction()->setObjectName(QStringLiteral("mnuMedia"));
  // Help's action is the last in the menu bar at this point, so Multimedia lands just before it.
  menuBar()->insertMenu(menuBar()->actions().constLast(), menu);
  // The commands object is parented to the window and not kept in a member.
  new TMediaCommands(mServices, *mViewerPage, std::move(hooks), menu, this);
}

void TfrmMain::buildEditCommands() {
  TEditCommands::THooks hooks;
  // Shared by several hooks: the Folders page's permanent thumbnail and the search panel's
  // thumbnail are both refreshed for the file.
  const auto thumbnailChanged = [this](const QString& fullName) {
    mFoldersPage->changedPermanentThumb(fullName);
    if (searchPanel()) searchPanel()->refreshThumbnail(fullName);
  };
  hooks.thumbnailChanged = thumbnailChanged;
  hooks.savedAs = [this](const QString& fullName, bool makeCurrent, bool newPicture) {
    // Read again once the save's question or dialog is over.
    QTimer::singleShot(0, this, [this, fullName, makeCurrent, newPicture] {
      savedPictureAs(fullName, makeCurrent, newPicture);
    });
  };
  hooks.store = [this] { return mStore; };
  mEditCommands = std::make_unique<TEditCommands>(mServices, *mViewerPage, std::move(hooks));
  // Enabled states are recomputed each time the Image menu opens.
  connect(mImageMenu, &QMenu::aboutToShow, mCommands, &TCommandTable::updateStates);
  for (const QString& id : TEditCommands::menuIds()) {
    // An empty id in the list marks a separator.
    if (id.isEmpty())
      mImageMenu->addSeparator();
    else
      mImageMenu->addAction(mCommands->action(id));
  }
  // The frame commands follow the edit items in the Image menu.
  buildFrameCommands();
}

void TfrmMain::buildFrameCommands() {
  TFrameCommands::THooks hooks;
  hooks.shownFile = [this] {
    const TListedFile file = mContext.currentFile();
    // Names the file only when the viewer shows the context's current file; otherwise the result
    // is empty.
    return file.valid() && mViewerPage->currentFile() == file.fullName ? file.fullName : QString();
  };
  hooks.thumbnailChanged = [this](const QString& fullName) {
    // The viewer forgets its stored copy of the file before the thumbnails are refreshed.
    mViewerPage->forgetStoredCopy(fullName);
    mFoldersPage->changedPermanentThumb(fullName);
    if (searchPanel()) searchPanel()->refreshThumbnail(fullName);
  };
  hooks.setThumbnail = [this](const QString& fullName, const QImage& picture) {
    // A failed write shows its message; only a successful one refreshes the Folders thumbnail.
    if (const TStatus made = TPermanentThumbs::set(mFoldersPage->permanentThumbFolder(), fullName, picture); !made)
      mPrompter->error(made.message());
    else
      mFoldersPage->changedPermanentThumb(fullName);
  };
  hooks.showAgain = [this](int page) {
    mViewerPage->showContextFile(-1);
    // Page 0 or below only shows the file again.
    if (page <= 0) return;
    // The page asked for, with the page bar set for it.
    const int count = QImageReader(mViewerPage->currentFile()).imageCount();
    // Valid pages run from 1 to count-1: for a three-page file, page 2 sets the page bar to 2 of 3
    // and asks for that page, while page 3 is ignored; a count of 0 or 1 asks for nothing.
    if (page >= count) return;
    mViewerPage->panes()->showPageBar(page, count);
    emit mViewerPage->panes()->pageWanted(page);
  };
  hooks.refreshFolder = [this] {
    // While an archive is listed, the folder is not relisted.
    if (!mFoldersPage->inArchive()) mFoldersPage->setDirectory(mFoldersPage->currentDirectory(), false);
  };
  mFrameCommands = std::make_unique<TFrameCommands>(mServices, std::move(hooks));
  mImageMenu->addSeparator();
  for (const QString& id : TFrameCommands::imageMenuIds()) mImageMenu->addAction(mCommands->action(id));
  mFrameCommands->followMenu(mImageMenu);
  // File > New, made with the favorites' New List.
  if (auto* newMenu = mFileMenu->findChild<QMenu*>(QStringLiteral("mnuNew"))) mFrameCommands->addToNewMenu(newMenu);
}

void TfrmMain::buildSlideshowCommands() {
  constexpr int kSlideshowToolbar = 7;
  mSlideshow = new TSlideshowCommands(mServices, mViewMenu, mView->toolbar(kSlideshowToolbar), this);
  // The slideshow leaves the current picture only when the viewer's leave checks pass, the same
  // checks closeEvent runs first.
  mSlideshow->setLeaveCheck([this] { return mViewerPage->leaveChecksPass(); });
  TSlideshowCommands::TMusicListHooks musicList;
  musicList.shown = [this] {
    const TFavoritesPanel* panel = favoritesPanel();
    // True only on the Favorites page when the shown list is the background-music playlist file,
    // compared by absolute path.
    if (mContext.page() != kTabFavorites || !panel || panel->shownFile().isEmpty()) return false;
    return QFileInfo(panel->shownFile()).absoluteFilePath() ==
           QFileInfo(TdlgMusicPlaylist::playlistFile()).absoluteFilePath();
  };
  musicList.save = [this] { favoritesPanel()->saveShownChanges(); };
  musicList.reload = [this] { favoritesPanel()->reloadShown(); };
  mSlideshow->setMusicListHooks(std::move(musicList));
}

void TfrmMain::buildBatchCommands() {
  TBatchCommands::THooks hooks;
  hooks.listedFolder = [this] {
    const QString folder = mFoldersPage->currentDirectory();
    // An archive listed as a folder stands for the folder that holds it.
    return mFoldersPage->inArchive() || QFileInfo(folder).isFile() ? QFileInfo(folder).absolutePath() : folder;
  };
  hooks.archiveCopies = [this] {
    QList<TBatchConvert::TSource> copies;
    for (const TWorkingEntry& entry : mFoldersPage->selectedListEntries()) {
      const QString copy = mFoldersPage->archive().memberCopy(entry, true);
      // Archive members are worked on through copies; a member without a copy is left out, and
      // each copy carries the member's path and name as its source name.
      if (!copy.isEmpty()) copies.append({copy, entry.Path + entry.Filename, true});
    }
    return copies;
  };
  hooks.showFolder = [this](const QString& folder) {
    mTabs->setCurrentIndex(kTabFolders);
    mFoldersPage->selectFolderInTree(folder);
  };
  hooks.reloadLists = [this] { reloadFileLists(); };
  hooks.gauge = mGauge;
  auto* batch = new TBatchCommands(mServices, std::move(hooks), this);
  mImageMenu->addSeparator();
  // Only the batch command's action goes to the Image menu; the object lives on as a child of the
  // window.
  mImageMenu->addAction(mCommands->action(batch->commandId()));
}

void TfrmMain::buildDocumentCommands() {
  TTextCommands::THooks hooks;
  const auto thumbnailChanged = [this](const QString& fullName) {
    mFoldersPage->changedPermanentThumb(fullName);
    if (searchPanel()) searchPanel()->refreshThumbnail(fullName);
  };
  hooks.thumbnailChanged = thumbnailChanged;
  // Saved documents are made current, while edits saved from the picture viewer pass their own
  // choice.
  hooks.savedAs = [this](const QString& fullName, bool newDocument) {
    // Read again once the save's question or dialog is over.
    QTimer::singleShot(0, this, [this, fullName, newDocument] { savedPictureAs(fullName, true, newDocument); });
  };
  mTextCommands = std::make_unique<TTextCommands>(mServices, *mViewerPage, *this, std::move(hooks));
  TFormatCommands::THooks formats;
  formats.shownFile = [this] { return currentFile(); };
  formats.fullScreen = [this] { return fullScreenMode(); };
  formats.inArchive = [this] { return listsArchive(); };
  formats.archiveCopy = [this](int row) { return archiveMemberCopy(row); };
  formats.thumbnailChanged = thumbnailChanged;
  formats.writeSettings = [this] { writeSettings(); };
  formats.simpleUser = [this] { return simpleUser(); };
  formats.formatsChanged = [this] { reloadFileLists(); };
  // The format commands reload the file lists when the registry changes.
  mFormatCommands = std::make_unique<TFormatCommands>(mServices, mFormats, std::move(formats));
  // Above "Exit" and the line before it.
  const QList<QAction*> items = mFileMenu->actions();
  // The second-to-last item is the separator above Exit, as buildMenus left it; with fewer than
  // two items a null position appends at the end.
  QAction* before = items.size() >= 2 ? items.at(items.size() - 2) : nullptr;
  for (const QString& id : TTextCommands::menuIds() + TFormatCommands::menuIds())
    mFileMenu->insertAction(before, mCommands->action(id));
  // The separator ends up below the inserted items and above the separator that precedes Exit.
  mFileMenu->insertSeparator(before);
}

void TfrmMain::buildDesktopCommands() {
  // The web tool bar is the "Internet" bar of View > Toolbars.
  constexpr int kInternetToolbar = 15;
  TWebCommands::THooks web;
  web.showLocal = [this](const QString& path) { directShow(path, false, false); };
  QToolBar* webBar = mView->toolbar(kInternetToolbar);
  new TWebCommands(mServices, *mViewerPage, webBar, std::move(web), this);
  // The address box wants the width of a row of its own.
  insertToolBarBreak(webBar);
  TDesktopCommands::THooks desktop;
  desktop.inArchive = [this] { return listsArchive(); };
  desktop.archiveCopy = [this](int row) { return archiveMemberCopy(row); };
  desktop.gauge = mGauge;
  auto* commands = new TDesktopCommands(mServices, *mViewerPage, std::move(desktop), this);
  mImageMenu->addSeparator();
  // The wallpaper choices form a submenu at the end of the Image menu.
  mImageMenu->addMenu(commands->wallpaperMenu());
  // "E-mail File" goes above the group that ends with Exit.
  const QList<QAction*> items = mFileMenu->actions();
  const auto exit = std::find_if(items.begin(), items.end(), [](const QAction* item) {
    return item->shortcut() == QKeySequence(QKeySequence::Quit);
  });
  // The item goes above the action before Exit, that is above the separator; if Exit is not found
  // or comes first, the item is appended.
  QAction* before = exit != items.begin() && exit != items.end() ? *(exit - 1) : nullptr;
  mFileMenu->insertAction(before, mCommands->action(QStringLiteral("actEmailFile")));
}

bool TfrmMain::listsArchive() const {
  // True only while the Folders page is shown and lists an archive.
  return mFoldersPage->shown() && mFoldersPage->inArchive();
}

QString TfrmMain::archiveMemberCopy(int row) {
  // A row with no entry gives an empty string.
  const TWorkingEntry* entry = mFoldersPage->folderFiles()->entryAt(row);
  return entry ? mFoldersPage->archive().memberCopy(*entry, true) : QString();
}

// Otherwise a new picture is offered to the catalog only on the Database tab with an open catalog,
// when the file has no FileID yet and editing is allowed, asking first when confirmFileInsert is
// set; the conditions are checked in that order and stop at the first that fails.
void TfrmMain::savedPictureAs(const QString& fullName, bool makeCurrent, bool newPicture) {
  const QFileInfo file(fullName);
  // The folder is relisted only when it is a real folder holding the saved file; the file is
  // selected only when asked for and the page is shown.
  if (!mFoldersPage->inArchive() && QDir(mFoldersPage->currentDirectory()) == file.absoluteDir()) {
    mFoldersPage->setDirectory(mFoldersPage->currentDirectory(), false);
    if (makeCurrent && mFoldersPage->shown()) mFoldersPage->selectFolderFile(file.fileName());
  }
  // The Favorites list shown gains the file (current when the edits went
  // with it); a new picture saved from the catalog's list is offered to it.
  if (mTabs->currentIndex() == kTabFavorites) {
    TFavoritesPanel* favorites = favoritesPanel();
    const QModelIndex current = favorites->view()->currentIndex();
    // The key of the current Favorites row, or -1 when no row is current.
    const qint64 stay = current.isValid() ? favorites->model()->keyAt(current.row()) : -1;
    // When the file was added and the edits did not move the current row to it, refresh keeps the
    // row that was current.
    if (favorites->addFiles({fullName}) > 0 && !makeCurrent && stay >= 0) favorites->refresh(stay);
  } else if (newPicture && mTabs->currentIndex() == kTabDatabase && mCatalog && mCatalog->active() &&
             mCatalog->fullNameToFileID(fullName) < 0 &&
             mCatalog->dbEditingCheck(tr("addition of files to your database")) &&
             (!mSettings.confirmFileInsert ||
              prompter().confirm(tr("Do you want to add the new file, %1, to your database?").arg(fullName),
                                 TPrompt::Yes | TPrompt::No) == TModalResult::Yes)) {
    (void)mCatalog->insertFileIntoDB(fullName);
  }
  // An entry moved to the file or made for it shows in the catalog's lists.
  reloadCatalogLists();
}

void TfrmMain::reloadCatalogLists() {
  if (searchPanel()) searchPanel()->reloadList();
  // Every table on the Database tab whose model is a TCatalogListModel reruns its query; other
  // tables are skipped.
  for (QTableView* list : mTabs->widget(kTabDatabase)->findChildren<QTableView*>())
    if (auto* model = qobject_cast<TCatalogListModel*>(list->model())) (void)model->setQuery();
}

void TfrmMain::reloadFileLists() {
  reloadCatalogLists();
  // Originals stored, renamed or written back change the folder listed.
  if (!mFoldersPage->currentDirectory().isEmpty())
    mFoldersPage->setDirectory(mFoldersPage->currentDirectory(), false);
}

void TfrmMain::shareTypeFilter() {
  TSearchPanel* search = searchPanel();
  if (!search) return;
  // One choice for every list: the Favorites tab shows the Database tab's entries.
  TFavoritesPanel* favorites = favoritesPanel();
  // Favorites uses the search panel's type filter model, so both boxes offer the same entries.
  favorites->shareTypeFilter(search->typeFilter()->model());
  // A choice in the search box sets the Favorites box's index; a choice made on the Favorites side
  // goes back through the search panel.
  connect(search->typeFilter(), &QComboBox::currentIndexChanged, favorites->typeFilter(),
          &QComboBox::setCurrentIndex);
  connect(favorites, &TFavoritesPanel::typeFilterChosen, search, &TSearchPanel::chooseTypeFilter);
  // Starts both boxes on the same entry.
  favorites->typeFilter()->setCurrentIndex(search->typeFilter()->currentIndex());
}

void TfrmMain::connectFileDrags() {
  // Drags are connected for the Folders lists and, when it exists, for the search panel's lists.
  QList<QAbstractItemView*> lists{mFoldersPage->grid(), mFoldersPage->thumbs()};
  if (searchPanel()) lists << searchPanel()->fileList()->grid() << searchPanel()->fileList()->thumbs();
  mFileCommands->connectDrags(lists);
  // The file list's pop-up menu: the keywords to add and the file commands.
  QMenu* listMenu = mFoldersPage->listCommands().menu();
  // Null when the menu is empty, and inserting before null appends.
  QAction* first = listMenu->actions().value(0);
  if (TKeywordWindow* keywords = keywordWindow()) keywords->addKeywordItems(listMenu, first);
  // Both groups go before the first original item, the keywords above the file commands.
  mFileCommands->addToMenu(listMenu, first);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Setup opens dialogs, so it runs after the show, not inside it.
  if (!mSetupQueued) {
    // The flag keeps setup to the first show; later shows, such as leaving full screen or the
    // minimised state, skip it.
    mSetupQueued = true;
    QTimer::singleShot(0, this, &TfrmMain::setup);
  }
}

void TfrmMain::startUpProgress(int percent) {
  // Does nothing once the splash is gone.
  if (mSplash) mSplash->setProgress(percent);
}

void TfrmMain::setup() {
  // An uninstall request is reported as not available, and the program closes without reading
  // settings.
  if (mCommandLine.action == TCommandLine::Action::Uninstall) {
    notAvailable(QStringLiteral("/UNINSTALL"));
    terminate();
    return;
  }
  startUpProgress(50);
  // Without a store, settings, folders, favorites and placement are all skipped; the splash still
  // closes and the display is set up.
  if (mStore) {
    readSettings();
    // A file or folder named on the command line is shown in place of the
    // start folder, which would otherwise be listed (and its thumbnails
    // made) first.
    mFoldersPage->applyFolderSettings(!showsNamedFile());
    mFavoritesPage->start();
    mView->applyToolbars();
    startUpProgress(90);
    // Placement comes after the tool bars are applied.
    applyPlacement();
    mModeDisplay->startModeHeights();
  }
  startUpProgress(100);
  if (mSplash) {
    // finish() closes the splash once the window is shown; mSplash is cleared so later progress
    // calls do nothing.
    mSplash->finish(this);
    mSplash->deleteLater();
    mSplash = nullptr;
  }
  setupApplicationDisplay();
}

bool TfrmMain::showsNamedFile() const {
  using A = TCommandLine::Action;
  // True only for a non-empty name with ShowFile, Slideshow or Multishow.
  return !mCommandLine.file.isEmpty() && (mCommandLine.action == A::ShowFile || mCommandLine.action == A::Slideshow ||
                                          mCommandLine.action == A::Multishow);
}

void TfrmMain::setupApplicationDisplay() {
  // closeEvent saves state only after this has cleared notReady.
  mFlags.notReady = false;
  // Each parameter error found by parse gets its own warning.
  for (const QString& error : mCommandLine.errors)
    mPrompter->warning(error, tr("Error encountered processing parameters"));
  // A show given a folder or file shows that folder's list.
  if (showsNamedFile()) directShow(mCommandLine.file, true, true);
  switch (mCommandLine.action) {
    case TCommandLine::Action::Update:
      runAutomaticUpdate();
      break;
    case TCommandLine::Action::Import:
      // Import runs only when attach() has made the transfer commands.
      if (mTransferCommands) mTransferCommands->autoImport(mCommandLine.importFile);
      break;
    default:
      break;
  }
  // displayReady is set only after the command-line action has run.
  mFlags.displayReady = true;
}

void TfrmMain::beginDialogDisplay() {
  // Dialogs nest: the depth counts them, and dialogShown stays true until the outermost one ends.
  ++mDialogDepth;
  mFlags.dialogShown = true;
  mDatabasePage->cancelSearch();
  // Every answer-for-all belongs to one command.
  mPrompter->beginCommand();
}

void TfrmMain::endDialogDisplay() {
  // An extra end call cannot take the depth below zero.
  if (mDialogDepth > 0) --mDialogDepth;
  mFlags.dialogShown = mDialogDepth > 0;
}

void TfrmMain::postMessage(int number, qint64 wParam, qint64 lParam) {
  // Qt takes ownership of the posted event; customEvent handles it later from the event loop,
  // never inside this call.
  QCoreApplication::postEvent(this, new TMainMessageEvent({number, wParam, lParam}));
}

void TfrmMain::doIdle() {
  // aboutToBlock can fire again while a dialog opened from here runs its own event loop; the flag
  // keeps that from re-entering.
  if (mInIdle) return;
  mInIdle = true;
  // A page may have swapped its list's model since.
  mContext.follow();
  // A pending handover waits while a dialog is up or while idle work is suspended, as it is during
  // a close.
  if (mPendingHandover && !mFlags.dialogShown && !mFlags.idleSuspended) runPendingHandover();
  const QString first = mArguments.value(0);
  // The state core decides from the flags and the first argument what to post, back up, show or
  // end.
  const TIdleOutcome outcome = TMainState::idle(mFlags, first);
  for (const TPostedMessage& message : outcome.posts)
    postMessage(message.number, message.wParam, message.lParam);
  if (outcome.runBackup && mTransferCommands) mTransferCommands->backup();
  if (!outcome.showFile.isEmpty()) directShow(outcome.showFile, true, true);
  // The flag is cleared before terminate(), whose close may run dialogs with their own loops.
  mInIdle = false;
  if (outcome.terminate) terminate();
}

void TfrmMain::terminate() {
  // The flag goes with mFlags into the close questions.
  mFlags.terminateRequested = true;
  close();
}

void TfrmMain::customEvent(QEvent* event) {
  // Other custom events go to the base class.
  if (event->type() != TMainMessageEvent::eventType()) {
    QMainWindow::customEvent(event);
    return;
  }
  handleMessage(static_cast<TMainMessageEvent*>(event)->message());
}

void TfrmMain::handleMessage(const TPostedMessage& message) {
  // Several messages only clear the flag in mFlags that belongs to them; messageHandled is emitted
  // for every number, known or not.
  switch (message.number) {
    case TMainMessage::kStartSlideshow:
      // wParam 1 starts a multishow and 0 a slideshow, as runPendingHandover posts them.
      mSlideshow->startWhenListed(message.wParam == 1);
      break;
    case TMainMessage::kPendingAction:
      mFlags.pendingAction = 0;
      break;
    case TMainMessage::kQuickMove:
      mFlags.pendingMove.clear();
      break;
    // Both refresh messages clear both dirty flags and refresh the search panel's keywords and the
    // keyword window.
    case TMainMessage::kRefreshKeywordTrees:
    case TMainMessage::kRefreshKeywordViews:
      mFlags.keywordsDirty = false;
      mFlags.groupsDirty = false;
      if (searchPanel()) searchPanel()->refreshKeywords();
      if (mKeywordPanel) mKeywordPanel->keywordWindow()->refresh(false);
      break;
    case TMainMessage::kAdvisoryNote:
      // wParam is the note and lParam its option.
      mView->showNote(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
      break;
    case TMainMessage::kCloseSecondaryWindows:
      mFlags.closeWindowsRequested = false;
      break;
    case TMainMessage::kPreload:
      mFlags.preloadPending = false;
      break;
    case TMainMessage::kApplyFolderSelection:
      mFoldersPage->applyFolderSelection();
      break;
    case TMainMessage::kReloadFast:
      mViewerPage->zoom().reloadFullSize();
      break;
    case TMainMessage::kPrecacheThumbnails:
      mFlags.precacheWanted = false;
      break;
    default:
      break;
  }
  emit messageHandled(message.number);
}

// Shows a file or folder by name: a .bkmk name switches to Favorites, an archive or folder is
// listed on the Folders tab, and a file is listed at itself and shown in the viewer.
void TfrmMain::directShow(const QString& fileName, bool onlyWithoutDialog, bool launch) {
  Q_UNUSED(launch)
  mFlags.pendingFile.clear();
  // "/debug", in any letter case, is a switch rather than a file and shows nothing.
  if (fileName.compare(QLatin1String("/debug"), Qt::CaseInsensitive) == 0) return;
  const QFileInfo info(fileName);
  if (!info.exists()) {
    mPrompter->warning(tr("Error processing file, it may be corrupted or no longer be available."));
    return;
  }
  // A file handed over while a dialog is up is dropped, not shown later.
  if (onlyWithoutDialog && mFlags.dialogShown) return;
  // The window is brought forward before the file is shown.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (info.suffix().compare(QLatin1String("bkmk"), Qt::CaseInsensitive) == 0) {
    // Only a .bkmk name reaches the last two lines, which set the viewer's current file and the
    // status text; every other name returns from the Folders branch.
    mTabs->setCurrentIndex(kTabFavorites);
  } else {
    mTabs->setCurrentIndex(kTabFolders);
    // An archive is opened like a folder.
    if (mSettings.zipSupport && TFolderFileList::isArchive(info.absoluteFilePath())) {
      mFoldersPage->selectFolderInTree(info.absoluteFilePath());
      return;
    }
    // The file list follows: a folder is listed, a file's folder is listed at that file.
    mFoldersPage->selectFolderInTree(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    // A folder is listed without anything shown in the viewer.
    if (info.isFile()) {
      mFoldersPage->selectFolderFile(info.fileName());
      showInViewer(info.absoluteFilePath());
    }
    // A listed folder shows its first file itself (its picture arrives later).
    return;
  }
  mViewerPage->setCurrentFile(info.isDir() ? QString() : info.absoluteFilePath());
  mStatusText->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
}

void TfrmMain::receiveArguments(const QStringList& arguments) {
  qInfo("tallyframe: received %s", qPrintable(arguments.join(QLatin1Char(' '))));
  // Names in the list are checked for existence on disk.
  const TMainState::THandover handover =
      TMainState::handover(arguments, [](const QString& name) { return QFileInfo::exists(name); });
  // A file to show becomes pendingFile for the idle pass; anything else, including a non-empty
  // list that yields nothing, is kept in mPendingHandover; an empty list with nothing to do is
  // ignored.
  if (handover.kind == TMainState::THandover::Kind::ShowFile) {
    // Shown at the next idle moment, or dropped when a dialog is up then.
    mFlags.pendingFile = handover.file;
  } else if (handover.kind != TMainState::THandover::Kind::Nothing || !arguments.isEmpty()) {
    // Everything else waits for an idle moment outside any dialog or long loop.
    mPendingHandover = handover;
  }
}

void TfrmMain::runPendingHandover() {
  // The handover is taken out before it runs, so a nested idle pass finds none; doIdle calls this
  // only when one is pending.
  const TMainState::THandover handover = *std::exchange(mPendingHandover, std::nullopt);
  switch (handover.kind) {
    case TMainState::THandover::Kind::Backup:
      if (mTransferCommands) mTransferCommands->backup();
      break;
    case TMainState::THandover::Kind::Slideshow:
      // Slideshows are posted rather than started, so they begin from handleMessage, with wParam 0
      // for a slideshow and 1 for a multishow.
      postMessage(TMainMessage::kStartSlideshow, 0);
      break;
    case TMainState::THandover::Kind::Multishow:
      postMessage(TMainMessage::kStartSlideshow, 1);
      break;
    case TMainState::THandover::Kind::ShowFile:
    case TMainState::THandover::Kind::Nothing:
      // A ShowFile kind reaching this point, or nothing recognised, gets the warning.
      mPrompter->warning(tr("A file was launched but cannot be displayed"));
      break;
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // In this order: a changed picture is saved or dropped as the user says,
  // or the user stays; a changed favorites list is saved, or the user stays; then the closing
  // question of "ConfirmClosure".
  TMainState::TCloseQuestions questions;
  // Each question returns false when the user chooses to stay.
  questions.savePicture = [this] { return mViewerPage->leaveChecksPass(); };
  // Without a store the favorites question passes at once.
  questions.saveFavorites = [this] { return !mStore || mFavoritesPage->close(); };
  questions.confirmClosure = mSettings.confirmClosure;
  // Declining any question ignores the close event, and the window stays open.
  if (!TMainState::queryClose(mFlags, questions, *mPrompter)) {
    event->ignore();
    return;
  }
  // A second instance, or a window closed before setup finished, saves nothing.
  if (!mFlags.secondInstance && !mFlags.notReady) formClose();
  event->accept();
}

void TfrmMain::formClose() {
  // Idle handovers stop for the rest of the close, and dialogShown is set as for a dialog.
  mFlags.idleSuspended = true;
  beginDialogDisplay();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  mCatalogSaveTimer.stop();
  TTempFolder::cleanup();
  if (mStore) {
    // Remember the placement unless the window is maximised or minimised.
    mSettings.vkMax = isMaximized();
    // A maximised or minimised window keeps the normal placement stored last; only the maximised
    // flag changes.
    if (!isMaximized() && !isMinimized()) {
      const QRect frame = geometry();
      mSettings.vkLeft = frame.x();
      mSettings.vkTop = frame.y();
      mSettings.vkWidth = frame.width();
      mSettings.vkHeight = frame.height();
    }
    writeSettings();
    // Column widths are collected from the lists just before the grid is written.
    mGridLayout.columns = gridColumns();
    if (const TStatus grid = TSettingsIo::writeGrid(*mStore, mGridLayout); !grid)
      mPrompter->warning(grid.message());
  }
  if (mCatalog) {
    // Settings go first; the catalog is saved next, and the user may retry.
    while (mCatalog->active() && !mCatalog->saveDatabase()) {
      // The wait cursor is lifted while the question is up and set again afterwards.
      QApplication::restoreOverrideCursor();
      const TModalResult again =
          mPrompter->confirm(tr("Your database may not have been saved to disk.  Do you want to try again?"),
                             TPrompt::Ok | TPrompt::Cancel);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The loop ends when a save succeeds, the catalog is no longer active, or the answer is not
      // to try again.
      if (again != TModalResult::Yes) break;
    }
    // The catalog is shut down whether or not the save succeeded.
    mCatalog->shutdown();
  }
  QApplication::restoreOverrideCursor();
}

void TfrmMain::saveCatalogOnTimer() {
  // Stopping and restarting puts the next autosave a full interval after this one ends.
  mCatalogSaveTimer.stop();
  // A dialog or a long loop may be in the middle of catalog work.
  if (mCatalog && !mFlags.busy && !mFlags.dialogShown) mCatalog->autoSave();
  mCatalogSaveTimer.start();
}

void TfrmMain::runAutomaticUpdate() {
  const auto mode = static_cast<TCatalogUpdate::Automatic>(mCommandLine.updateMode);
  // Without a catalog the update counts as not done.
  const bool done = mCatalog && mCatalogCommands->intake().updateDatabase(mode);
  // The summary went to the status line; nobody reads the screen.
  if (done) std::printf("tallyframe: %s\n", qPrintable(mStatusText->text()));
  else std::fprintf(stderr, "tallyframe: the update of the catalog did not complete\n");
  // Five beeps mark the end of an unattended update.
  for (int i = 0; i < 5; ++i) QApplication::beep();
  // 0 when the update completed, 1 otherwise.
  mExitStatus = done ? 0 : 1;
  terminate();
}

void TfrmMain::notAvailable(const QString& what) {
  mPrompter->information(tr("%1 is not available in this version.").arg(what));
}

// --- Keys and commands ---------------------------------------------------------

void TfrmMain::buildKeyCommands() {
  // Registers a command with an id, a text, an action and an optional enabled test, and returns
  // what the command table's add returns.
  const auto add = [this](const char* id, const QString& text, std::function<void()> run,
                          std::function<bool()> enabled = {}) {
    TCommand command;
    command.id = QString::fromLatin1(id);
    command.text = text;
    command.run = std::move(run);
    command.enabled = std::move(enabled);
    return mCommands->add(std::move(command));
  };
  // A file is at hand when the context has a current row.
  const auto haveFile = [this] { return mContext.currentRow() >= 0; };
  add(
      "actOpenFile", tr("&Open File"),
      [this] {
        // An archive opens as a folder; anything else as a double click does.
        const TListedFile file = mContext.currentFile();
        // An archive opens as a folder only on Folders, with file rows and archive support on.
        if (mContext.page() == kTabFolders && mContext.rowsAreFiles() && mSettings.zipSupport &&
            TFolderFileList::isArchive(file.fullName))
          mFoldersPage->selectFolderInTree(file.fullName);
        else
          mViewerPage->showContextFile(2);
      },
      haveFile);
  add(
      "actRandomFile", tr("&Random File"),
      [this] {
        // Enabled only with more than one row; bounded(rows) gives 0 to rows-1, so with 5 rows any
        // of rows 0 to 4 may come up, the current one included.
        if (const int rows = mContext.rowCount(); rows > 0)
          mContext.setCurrentRow(static_cast<int>(QRandomGenerator::global()->bounded(rows)));
      },
      [this] { return mContext.rowCount() > 1; });
  add("actJumpToLetter", tr("Jump to Letter"), [this] {
    // carryOutKey set mJumpLetter before the command runs; a letter that matches nothing beeps.
    if (!jumpInList(mJumpLetter)) QApplication::beep();
  });
  add(
      "actParentFolder", tr("&Parent Folder"),
      [this] {
        const QString& folder = mFoldersPage->currentDirectory();
        // The root and an empty folder have no parent to go to; otherwise cleanPath drops a
        // trailing slash first, so "/a/b/" goes to "/a".
        if (!folder.isEmpty() && folder != u"/")
          mFoldersPage->selectFolderInTree(QFileInfo(QDir::cleanPath(folder)).path());
      },
      [this] { return mContext.page() == kTabFolders; });
  // The tree is captured now, so the Folders page must exist before this runs.
  QTreeView* tree = mFoldersPage->tree();
  const auto treeFolder = [tree] { return tree->currentIndex(); };
  add("actToggleFolder", tr("Expand or Collapse Folder"), [tree, treeFolder] {
    // Toggling needs a valid current folder; the other three pass the current index as it is.
    if (const QModelIndex index = treeFolder(); index.isValid())
      tree->setExpanded(index, !tree->isExpanded(index));
  });
  add("actExpandFolder", tr("Expand Folder"), [tree, treeFolder] { tree->expand(treeFolder()); });
  add("actExpandFolderAll", tr("Expand Folder and Sub-folders"),
      [tree, treeFolder] { tree->expandRecursively(treeFolder()); });
  add("actCollapseFolder", tr("Collapse Folder"), [tree, treeFolder] { tree->collapse(treeFolder()); });
  add("actRefresh", tr("&Refresh"), [this] {
    // Folders relists, Database reloads the search list, and the Favorites tab does nothing.
    if (mContext.page() == kTabFolders && !mFoldersPage->currentDirectory().isEmpty())
      mFoldersPage->setDirectory(mFoldersPage->currentDirectory(), false);
    else if (mContext.page() == kTabDatabase && searchPanel())
      searchPanel()->reloadList();
  });
  add("actSearch", tr("&Search"), [this] {
    if (searchPanel()) searchPanel()->btnSearchClick();
  });
  add("actAddKeyword", tr("Add Chosen Keywords"), [this] {
    if (TKeywordWindow* keywords = keywordWindow()) keywords->addSelectedKeywords(keywords->allKeywords());
  });

  // The key router asks these hooks which kind of widget has focus and what the window is doing,
  // then hands its decision back.
  TKeyRouter::THooks hooks;
  hooks.focusOf = [this](QWidget* focus) { return focusKind(focus); };
  hooks.situation = [this] { return keySituation(); };
  hooks.carryOut = [this](const TKeyMap::Decision& decision) { carryOutKey(decision); };
  mKeys = new TKeyRouter(this, std::move(hooks));
}

TKeyMap::Decision TfrmMain::keyDecision(const QKeyEvent& event, QWidget* focus) const {
  return mKeys->decide(event, focus);
}

// The checks run in order and the first match wins, so a text entry counts as such whichever page
// holds it.
TKeyMap::Focus TfrmMain::focusKind(QWidget* focus) const {
  using F = TKeyMap::Focus;
  if (!focus) return F::Other;
  // Anything that takes typing keeps its keys.
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
      qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
    return searchPanel() && searchPanel()->isAncestorOf(focus) && focus->objectName() == u"edtSearchText"
               ? F::SearchText
               : F::TextEntry;
  // A choice box takes letters and Space, a button Space and Enter: theirs, not the window's.
  if (qobject_cast<QComboBox*>(focus) || qobject_cast<QAbstractButton*>(focus)) return F::TextEntry;
  // Any widget inside the viewer page counts as the picture.
  if (focus == pictureView() || mViewerPage->widget()->isAncestorOf(focus)) return F::Picture;
  if (focus == mFoldersPage->tree()) return F::FolderTree;
  if (const TKeywordWindow* keywords = keywordWindow()) {
    if (focus == keywords->fileKeywords()) return F::CurrentKeywords;
    if (focus == keywords->allKeywords()) return F::AvailableKeywords;
  }
  // The search panel's search and exclude trees.
  if (searchPanel() && (focus == searchPanel()->searchTree() || focus == searchPanel()->excludeTree()))
    return F::SearchTree;
  // A file list of any tab (the trees are lists too, but not of files).
  if (mTabs->isAncestorOf(focus) && !qobject_cast<QTreeView*>(focus)) {
    // Inside the tabs, a table is the detail grid and a list view the thumbnail grid; a tree or
    // any other widget there falls to LeftPanel.
    if (qobject_cast<QTableView*>(focus)) return F::DetailGrid;
    if (qobject_cast<QListView*>(focus)) return F::ThumbnailGrid;
  }
  if (mTabs->isAncestorOf(focus)) return F::LeftPanel;
  return F::Other;
}

TKeyMap::Situation TfrmMain::keySituation() const {
  TKeyMap::Situation s;
  s.fullScreen = fullScreenMode();
  s.hideAll = hideAllMode();
  s.slideshowRunning = mFlags.slideshowRunning;
  s.legacyKeys = mSettings.legacyKeys;
  const int row = mContext.currentRow();
  const QAbstractItemView* list = mContext.list();
  const QAbstractItemModel* model = list ? list->model() : nullptr;
  // Previous needs a row after the first; with no current row (-1) it is off.
  s.previousEnabled = model && row > 0;
  // Next needs a later row or more rows the model can fetch: row 9 of 10 has no later row, so Next
  // is on only while canFetchMore says so.
  s.nextEnabled = model && (row + 1 < model->rowCount() || model->canFetchMore({}));
  s.fileLoading = mViewerPage->fileLoading();
  s.multimediaShown = mViewerPage->panes()->openMedia() != nullptr;
  s.foldersMode = mContext.page() == kTabFolders;
  s.detailGridList = qobject_cast<const QTableView*>(list) != nullptr;
  s.dialogShown = mFlags.dialogShown;
  return s;
}

void TfrmMain::carryOutKey(const TKeyMap::Decision& decision) {
  if (decision.browse != TKeyMap::Browse::Unchanged)
    mFoldersPage->setLastShownRow(mContext.currentRow() +
                                  (decision.browse == TKeyMap::Browse::Forward ? -1 : 1));
  TPictureView* viewer = pictureView();
  // Scroll amounts are added to the viewer's current scroll positions.
  if (decision.scrollX != 0)
    viewer->horizontalScrollBar()->setValue(viewer->horizontalScrollBar()->value() + decision.scrollX);
  if (decision.scrollY != 0)
    viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->value() + decision.scrollY);
  // Without a command the decision is only a browse step or scrolling.
  if (decision.command.isEmpty()) {
    // Full-screen viewing stepped past the last file: back to the window.
    if (decision.browse == TKeyMap::Browse::Forward && fullScreenMode() && !mFlags.slideshowRunning &&
        !keySituation().nextEnabled) {
      beginDialogDisplay();
      mPrompter->information(mModeDisplay->endOfListText());
      endDialogDisplay();
      (void)setFullScreenMode(false);
    }
    return;
  }
  // The letter is stored before the command runs, so actJumpToLetter reads it.
  mJumpLetter = decision.letter;
  // A command still to come takes its key and does nothing yet.
  if (mCommands->contains(decision.command)) mCommands->run(decision.command);
}

bool TfrmMain::jumpInList(QChar letter) {
  // Folders file lists jump through their own commands.
  if (mContext.page() == kTabFolders && mContext.rowsAreFiles())
    return mFoldersPage->listCommands().jumpToLetter(letter);
  const QAbstractItemView* list = mContext.list();
  if (!list || !list->model()) return false;
  QStringList names;
  // Names come from column 0 of every row; nextStartingWith searches from the current row and
  // returns -1 when none matches.
  for (int row = 0; row < list->model()->rowCount(); ++row)
    names << TListedFile::at(list->model()->index(row, 0)).name;
  const int row = TWorkingList::nextStartingWith(names, letter, mContext.currentRow());
  // False when nothing matched or the row could not be made current.
  return row >= 0 && mContext.setCurrentRow(row);
}

void TfrmMain::adoptCommands() {
  // Every child action whose name starts with "act" goes into the command table, those made by the
  // command groups included.
  for (QAction* action : findChildren<QAction*>())
    if (action->objectName().startsWith(u"act")) mCommands->adopt(action);
  // Moving through the list is possible only where there is somewhere to go.
  const auto back = [this] { return keySituation().previousEnabled; };
  const auto on = [this] { return keySituation().nextEnabled; };
  // First and Previous share one test, Next and Last another.
  mCommands->enableWhen(QStringLiteral("actFirstFile"), back);
  mCommands->enableWhen(QStringLiteral("actPreviousFile"), back);
  mCommands->enableWhen(QStringLiteral("actNextFile"), on);
  mCommands->enableWhen(QStringLiteral("actLastFile"), on);
  mCommands->updateStates();
}

// --- The view ------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Tool tips are swallowed when hints are off, but only once a store is attached.
  if (event->type() == QEvent::ToolTip && mStore && !mSettings.showHints) return true;
  // The Folders page's list commands may consume a key press sent to any watched object.
  if (event->type() == QEvent::KeyPress && mFoldersPage->listCommands().folderListKey(watched, event))
    return true;
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::requestNote(int note, int option) {
  // Only recorded here; nothing is shown by this call.
  mFlags.noteRequested = note;
  mFlags.noteOption = option;
}

void TfrmMain::buildViewerPage() {
  TViewerPage::THooks hooks;
  // The Folders list shows its own rows (an archive member through a copy).
  hooks.ownRowsPage = kTabFolders;
  // On the Folders tab the viewer lets the page show its own rows.
  hooks.showOwnRow = [this](int row, int how) { mFoldersPage->showListedFile(row, how); };
  hooks.openFolder = [this](const QString& folder) { mFoldersPage->selectFolderInTree(folder); };
  hooks.inArchive = [this] { return mFoldersPage && mFoldersPage->inArchive(); };
  // Outside a show, pictures change through an effect in full screen
  // ("TransMode" 2) or whenever one replaces another (3).
  hooks.transition = [this](bool holdsPicture) {
    TPictureView::TTransition transition;
    const int mode = mSettings.transMode;
    // No effect during a slideshow, nor unless mode 2 is on in full screen or mode 3 with a
    // picture already shown; the empty transition means a plain change.
    if (mFlags.slideshowRunning || !((mode == 2 && fullScreenMode()) || (mode == 3 && holdsPicture)))
      return transition;
    const int effect = TTransitions::choose(mSettings.transSelection, *QRandomGenerator::global());
    if (effect <= 0) return transition;
    // The effect number is captured by value, so a transition already made keeps its effect.
    transition.draw = [effect](const QImage& from, const QImage& to, double t, QImage& frame) {
      TTransitions::render(effect, from, to, t, frame);
    };
    transition.durationMs = TTransitions::durationMs(mSettings.transDuration);
    return transition;
  };
  // Reading a large picture tells no percentage: the gauge just runs.
  hooks.decodeGauge = [this](bool busy) {
    // A range of 0 to 0 turns the gauge into a busy indicator; it goes back to 0 to 100 when
    // hidden.
    mGauge->setRange(0, busy ? 0 : 100);
    mGauge->setVisible(busy);
  };
  hooks.window.viewMenu = mViewMenu;
  hooks.window.mainBar = mMainToolbar;
  hooks.window.statusBar = statusBar();
  hooks.window.menuBar = menuBar();
  hooks.window.toolBars = [this] {
    QList<QWidget*> bars;
    // Entries without a tool bar are skipped.
    for (int entry = 0; entry < TSettings::kToolbarCount; ++entry)
      if (QToolBar* bar = mView->toolbar(entry)) bars.append(bar);
    return bars;
  };
  hooks.window.sideWindow = [this]() -> QWidget* { return keywordDock(); };
  hooks.window.windowFullScreen = [this](bool on) {
    if (on) {
      // Remembered so that leaving full screen returns to a maximised or normal window as before.
      mWasMaximized = isMaximized();
      // The tabs are hidden so the viewer fills the screen.
      mTabs->hide();
      showFullScreen();
      return;
    }
    if (mWasMaximized)
      showMaximized();
    else
      showNormal();
    mTabs->show();
  };
  mViewerPage = new TViewerPage(mServices, std::move(hooks), this);
  mSplitter->addWidget(mViewerPage->widget());
  // Extra width goes to the viewer; the tabs start 320 pixels wide beside 700 for the viewer.
  mSplitter->setStretchFactor(1, 1);
  mSplitter->setSizes({320, 700});
}

void TfrmMain::showInViewer(const QString& fileName, const QString& shownName, int how) {
  mViewerPage->showInViewer(fileName, shownName, how);
}

// These forward to the viewer page, its zoom part or TMainView.
TPictureView* TfrmMain::pictureView() const {
  return mViewerPage->view();
}
const QString& TfrmMain::currentFile() const {
  return mViewerPage->currentFile();
}
const TDecodedPicture& TfrmMain::shownPicture() const {
  return mViewerPage->shownPicture();
}
bool TfrmMain::pictureLoading() const {
  return mViewerPage->pictureLoading();
}
int TfrmMain::currentDisplayZoom() const {
  return mViewerPage->zoom().currentDisplayZoom();
}
void TfrmMain::zoomTo(int percent) {
  mViewerPage->zoom().zoomTo(percent);
}
void TfrmMain::zoomInOut(bool in) {
  mViewerPage->zoom().zoomInOut(in);
}
bool TfrmMain::setFullScreenMode(bool on) {
  return mViewerPage->zoom().setFullScreenMode(on);
}
void TfrmMain::setHideAll(bool on) {
  mViewerPage->zoom().setHideAll(on);
}
bool TfrmMain::fullScreenMode() const {
  return mViewerPage->zoom().fullScreenMode();
}
bool TfrmMain::hideAllMode() const {
  return mViewerPage->zoom().hideAllMode();
}

void TfrmMain::setSimpleUser(bool on, bool refresh) {
  mView->setSimpleUser(on, refresh);
}
bool TfrmMain::simpleUser() const {
  return mView->simpleUser();
}
QToolBar* TfrmMain::toolbar(int entry) const {
  return mView->toolbar(entry);
}
QAction* TfrmMain::toolbarSwitch(int entry) const {
  return mView->toolbarSwitch(entry);
}
void TfrmMain::resetSettingsCommand() {
  mView->resetSettingsCommand();
}
void TfrmMain::resetEverything() {
  mView->resetEverything();
}
void TfrmMain::showScanSummary(const TScanReport& report, const QString& title) {
  mView->showScanSummary(report, title);
}

// --- Settings: read at start, applied, Options, written back --------------------

void TfrmMain::showOptions(bool advanced, const QString& page) {
  beginDialogDisplay();
  if (advanced) {
    // The advanced dialog's settings are written only when it is accepted.
    TdlgOptions2 dialog(mSettings, this);
    if (dialog.exec() == QDialog::Accepted) writeSettings();
  } else {
    TdlgOptions::Hooks hooks;
    hooks.writeSettings = [this] { writeSettings(); };
    hooks.backgroundMusicCount = [] { return TdlgMusicPlaylist::entryCount(); };
    hooks.openBackgroundMusicList = [this] {
      // The playlist dialog gets the sound formats' filter; its random-order choice is kept only
      // on accept.
      TdlgMusicPlaylist playlist(mFormats.GetSoundFormatFilter(), mSettings.bgMusicRandom, this);
      if (playlist.exec() == QDialog::Accepted) mSettings.bgMusicRandom = playlist.randomOrder();
    };
    hooks.switchInterface = [this](bool simple) {
      mView->setSimpleUser(simple, true);
      mView->resetEverything();
    };
    hooks.deleteCatalogThumbnails = [this] {
      if (!mCatalog || !mCatalog->active()) return;
      // The stored-thumbnails flag is cleared only when the table was emptied.
      if (mCatalog->emptyTheTable(QStringLiteral("vkl_file_thumb"))) mCatalog->setThumbnailsStored(false);
    };
    TdlgOptions dialog(mSettings, *mPrompter, hooks, this);
    // The catalog's settings page is added only with an open catalog; its apply runs through the
    // dialog.
    if (mCatalog && mCatalog->active()) {
      auto* catalogPage = new TDatabaseSettingsPage(*mCatalog, *mStore, &dialog);
      dialog.addPage(catalogPage, tr("Database Settings"), [catalogPage] { return catalogPage->apply(); });
    }
    if (!page.isEmpty()) (void)dialog.showPage(page);
    // Accepting re-applies the caption, the tool bars, the Database page and the Folders view from
    // the new settings.
    if (dialog.exec() == QDialog::Accepted) {
      mModeDisplay->updateCaption();
      mView->applyToolbars();
      mDatabasePage->applySettings();
      mFoldersPage->applyFolderViewSettings();
    }
  }
  endDialogDisplay();
}

QList<TGridLayout::Column> TfrmMain::gridColumns() const {
  // Each list adds its columns, each given the columns held so far: Folders first, then the search
  // panel when present, then Favorites.
  QList<TGridLayout::Column> columns = mFoldersPage->gridColumns(mGridLayout.columns);
  if (const TSearchPanel* search = searchPanel()) columns += search->gridColumns(mGridLayout.columns);
  columns += favoritesPanel()->gridColumns(mGridLayout.columns);
  return columns;
}

void TfrmMain::readSettings() {
  TSettingsContext context;
  // Screen size and dots per inch go to the settings reader; without a screen they keep their
  // defaults.
  if (const QScreen* screen = this->screen()) {
    context.screen.width = screen->geometry().width();
    context.screen.height = screen->geometry().height();
    context.screen.dpi = qRound(screen->logicalDotsPerInch());
  }
  // The counts of files and keywords in the open catalog go in too.
  if (mCatalog && mCatalog->active()) {
    context.catalogFileCount =
        mCatalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_file")).toInt();
    context.catalogKeywordCount =
        mCatalog->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_keyw")).toInt();
  }
  context.askSimpleInterface = [this] {
    // Nobody answers an unattended run: the answer of Cancel, the standard interface.
    if (mCommandLine.action == TCommandLine::Action::Update) return false;
    // The splash is hidden so it does not cover the question.
    if (mSplash) mSplash->hide();
    return TdlgInterfaceChoice::askSimpleInterface(this);
  };
  context.keyring = mKeyring.isAvailable() ? &mKeyring : nullptr;
  mSettings = TSettingsIo::read(*mStore, context);
  // The copy as read is what writeSettings compares against, so only changed values are written.
  mSettingsAsRead = mSettings;
  // A first start writes every value once, the answers of its questions among them.
  mWriteAllSettings = mSettings.isFirstStart();
  // The advisory notes' texts; without the file no note is shown.
  if (const TStatus notes = mView->notes().load(TAdvisoryNotes::defaultPath()); !notes)
    qWarning("tallyframe: %s", qPrintable(notes.message()));
  // The detail grid's columns as they were left.
  mGridLayout.columns = gridColumns();
  // The grid read starts from the columns the lists have now.
  mGridLayout = TSettingsIo::readGrid(*mStore, mGridLayout);
  mFoldersPage->applyGridColumns(mGridLayout.columns);
  if (TSearchPanel* search = searchPanel()) search->applyGridColumns(mGridLayout.columns);
  favoritesPanel()->applyGridColumns(mGridLayout.columns);
  mView->setSimpleUser(mSettings.simpleUserInterface, false);
  // A screen of few colours cannot show fine thumbnails.
  if (const QScreen* screen = this->screen(); screen && screen->depth() < 16) {
    mSettings.thumbQualityHigh = false;
    // The note is requested, not shown here.
    requestNote(21);
  }
  // The format records; a damaged one offers to rebuild the defaults.
  (void)mFormats.loadAtStartUp(*mStore, *mPrompter,
                               TAppFolders::programData() + QStringLiteral("formats.sdl"),
                               mSettings.isFirstStart());
  mDatabasePage->applySettings();
}

void TfrmMain::applyPlacement() {
  // A first start has no placement of its own yet: the window stays where
  // and as large as it came up, rather than jumping to the stored defaults.
  if (!mSettings.isFirstStart() && mSettings.vkHeight > 0)
    setGeometry(mSettings.vkLeft, mSettings.vkTop, mSettings.vkWidth, mSettings.vkHeight);
  // Maximising comes after setGeometry, so the normal placement is kept for when the window is
  // restored.
  if (mSettings.vkMax) showMaximized();
  // Display modes 1 and 2 live on the Database tab, 3 on Folders, 4 on Favorites.
  switch (mSettings.mode) {
    case 3:
      mTabs->setCurrentIndex(kTabFolders);
      break;
    case 4:
      mTabs->setCurrentIndex(kTabFavorites);
      break;
    default:
      mTabs->setCurrentIndex(kTabDatabase);
      break;
  }
}

void TfrmMain::writeSettings() {
  // Without a store there is nowhere to write.
  if (!mStore) return;
  // The pages' current values are collected into mSettings before writing.
  mDatabasePage->collectSettings();
  mFoldersPage->collectFolderSettings();
  mModeDisplay->collectModeHeights();
  // Only what changed here is written: the core stores some values itself
  // (one-time answers, hint flags) while the program runs.
  TStatus written = TSettingsIo::write(*mStore, mSettings, mKeyring.isAvailable() ? &mKeyring : nullptr,
                                       false, &mSettingsAsRead, mWriteAllSettings);
  // On success the written values become the new baseline and later writes go back to changes
  // only; after a failure the next call tries the same changes again.
  if (written) {
    mSettingsAsRead = mSettings;
    mWriteAllSettings = false;
  }
  // The format registry owns the format records: its values go last.
  if (written) {
    mFormats.writeSettings(*mStore);
    // The sync result replaces the write result, so a failed sync also warns.
    written = mStore->sync();
  }
  if (!written) mPrompter->warning(written.message());
}
