#include "TfrmMain.h"

#include "TIcons.h"
#include "TMainMessageEvent.h"
#include "TSplash.h"
#include "app/TKeyRouter.h"
#include "catalog/TdmCatalogData.h"
#include "intake/TFolderFileList.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"
#include "preload/TThumbDiskCache.h"
#include "preload/TThumbnailLoader.h"
#include "search/TCatalogListModel.h"
#include "search/TDimensionCache.h"
#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "search/TFolderHistory.h"
#include "search/TSearchPanel.h"
#include "search/TdmTempDB.h"
#include "catalog/TCatalogCipher.h"
#include "app/TSettingsIo.h"
#include "common/TTempFolder.h"
#include "platform/TSettingsStore.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"

#include <QAbstractEventDispatcher>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeView>
#include <QStackedWidget>
#include <QTableView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <utility>

namespace {

constexpr int kCatalogSaveIntervalMs = 5 * 60 * 1000;

}  // namespace

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      mGuiPrompter(this),
      mArguments(arguments),
      mCommandLine(TCommandLine::parse(arguments)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(tr("Tallyframe Manager"));
  setAcceptDrops(true);
  resize(1024, 700);

  setWindowIcon(TIcons::application());
  auto* splitter = new QSplitter(this);
  mSplitter = splitter;
  mTabs = new QTabWidget(splitter);
  mTabs->setObjectName(QStringLiteral("pcMain"));
  for (const QString& name : {tr("Database"), tr("Folders"), tr("Favorites")}) mTabs->addTab(new QWidget(mTabs), name);
  setCentralWidget(splitter);

  mStatusText = new QLabel(this);
  mStatusText->setObjectName(QStringLiteral("lblStatusText"));
  mGauge = new QProgressBar(this);
  mGauge->setMaximumWidth(160);
  mGauge->setVisible(false);
  statusBar()->addWidget(mStatusText, 1);
  statusBar()->addPermanentWidget(mGauge);

  mCommands = new TCommandTable(this);
  mServices.window = this;
  mServices.context = &mContext;
  mServices.commands = mCommands;
  mServices.settings = &mSettings;
  mServices.formats = &mFormats;
  mServices.flags = &mFlags;
  mServices.prompter = [this]() -> TPrompter& { return *mPrompter; };
  mServices.catalog = [this] { return mCatalog; };
  mServices.beginDialog = [this] { beginDialogDisplay(); };
  mServices.endDialog = [this] { endDialogDisplay(); };
  mServices.requestNote = [this](int note, int option) { requestNote(note, option); };
  mServices.statusText = [this](const QString& text) { mStatusText->setText(text); };
  buildMenus();
  buildViewerPage();
  buildFoldersTab();
  buildFavoritesTab();
  buildFileCommands();
  qApp->installEventFilter(this);

  // The pages in tab order; the Database tab's list comes with the catalog.
  mContext.addPage(
      {[this]() -> QAbstractItemView* { return mSearchPanel ? mSearchPanel->fileList()->currentView() : nullptr; }, {}});
  mContext.addPage({[this] { return qobject_cast<QAbstractItemView*>(mFolderViews->currentWidget()); },
                    [this] { return !mInArchive; }});
  mContext.addPage({[this] { return mFavorites->fileList()->currentView(); }, {}});
  connect(mTabs, &QTabWidget::currentChanged, &mContext, &TMainContext::setPage);
  for (const auto signal : {&TMainContext::currentChanged, &TMainContext::selectionChanged, &TMainContext::listChanged})
    connect(&mContext, signal, this, &TfrmMain::updateSelectionStatus);
  mContext.setPage(mTabs->currentIndex());
  buildKeyCommands();
  adoptCommands();
  for (const auto signal : {&TMainContext::currentChanged, &TMainContext::listChanged})
    connect(&mContext, signal, mCommands, &TCommandTable::updateStates);
  connect(&mContext, &TMainContext::pageChanged, mCommands, &TCommandTable::updateStates);

  mCatalogSaveTimer.setInterval(kCatalogSaveIntervalMs);
  connect(&mCatalogSaveTimer, &QTimer::timeout, this, &TfrmMain::saveCatalogOnTimer);

  // The idle handler: the event loop is about to wait, so nothing else is queued.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TfrmMain::doIdle);
}

TfrmMain::~TfrmMain() {
  // A typed archive password leaves no copy in freed memory.
  TCatalogCipher::wipe(mArchivePassword);
}

void TfrmMain::buildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  mFileMenu = file;
  buildFavoritesCommands(file);
  QAction* exit = file->addAction(TIcons::get(QStringLiteral("application-exit")), tr("E&xit"), this, &QWidget::close);
  exit->setShortcut(QKeySequence::Quit);
  mDatabaseMenu = menuBar()->addMenu(tr("&Database"));
  mDatabaseMenu->menuAction()->setObjectName(QStringLiteral("mnuDatabase"));
  mMainToolbar = addToolBar(tr("Main"));
  buildToolbars();
  buildViewMenu(menuBar()->addMenu(tr("&View")));
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(TIcons::get(QStringLiteral("help-about")), tr("&About..."), this, [this] {
    beginDialogDisplay();
    mPrompter->information(tr("Tallyframe Manager %1\nCatalogue, find, view and process your pictures.")
                              .arg(QApplication::applicationVersion()),
                          tr("About"));
    endDialogDisplay();
  });
}

void TfrmMain::buildFileCommands() {
  // The commands work on several files: the thumbnail view selects them as the grid does.
  mFolderThumbs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TFileCommands::THooks hooks;
  hooks.folderTree = mFolderTree;
  hooks.folderTreeModel = mFolderTreeModel;
  hooks.quickMove = mQuickMove;
  hooks.folderHistory = mFolderHistory.get();
  hooks.folderTreeFocused = [this] {
    return mTabs->currentIndex() == kTabFolders && mFolderTree && mFolderTree->hasFocus() &&
           mFolderTree->currentIndex().isValid();
  };
  hooks.listedFolder = [this] { return mCurrentDirectory; };
  hooks.relistFolder = [this](const QString& folder) { setDirectory(folder, false); };
  hooks.selectFolder = [this](const QString& folder) { selectFolderInTree(folder); };
  hooks.recentFoldersChanged = [this] { reloadFavouriteAndRecentDirectories(); };
  hooks.showsArchive = [this](const QAbstractItemView* list) {
    return (list == mFolderGrid || list == mFolderThumbs) && mInArchive;
  };
  hooks.deleteArchiveMembers = [this](const QStringList& members) { deleteFromArchive(members); };
  hooks.customThumbFolder = [this] { return permanentThumbFolder(); };
  hooks.reloadCatalogLists = [this] {
    if (searchPanel()) searchPanel()->reloadList();
    for (QTableView* list : mTabs->widget(kTabDatabase)->findChildren<QTableView*>())
      if (auto* model = qobject_cast<TCatalogListModel*>(list->model())) (void)model->setQuery();
  };
  hooks.favorites = [this] { return &favoritesPanel()->list(); };
  hooks.followFavorites = [this](const std::function<void()>& operation) { followFavorites(operation); };
  hooks.shownFile = [this] { return currentFile(); };
  hooks.releaseShownFile = [this] { mViewerPage->setCurrentFile({}); };
  hooks.showCurrentFile = [this] { mViewerPage->showContextFile(0); };
  hooks.store = [this] { return mStore; };
  mFileCommands = new TFileCommands(mServices, mFileMenu, std::move(hooks));
}

void TfrmMain::connectFileDrags() {
  QList<QAbstractItemView*> lists{mFolderGrid, mFolderThumbs};
  if (searchPanel()) lists << searchPanel()->fileList()->grid() << searchPanel()->fileList()->thumbs();
  mFileCommands->connectDrags(lists);
  // The file list's pop-up menu: the keywords to add and the file commands.
  QAction* first = mFolderListMenu->actions().value(0);
  if (mKeywordWindow) mKeywordWindow->addKeywordItems(mFolderListMenu, first);
  mFileCommands->addToMenu(mFolderListMenu, first);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Setup opens dialogs, so it runs after the show, not inside it.
  if (!mSetupQueued) {
    mSetupQueued = true;
    QTimer::singleShot(0, this, &TfrmMain::setup);
  }
}

void TfrmMain::startUpProgress(int percent) {
  if (mSplash) mSplash->setProgress(percent);
}

void TfrmMain::setup() {
  if (mCommandLine.action == TCommandLine::Action::Uninstall) {
    notAvailable(QStringLiteral("/UNINSTALL"));
    terminate();
    return;
  }
  startUpProgress(50);
  if (mStore) {
    readSettings();
    applyFolderSettings();
    startFavorites();
    applyToolbars();
    startUpProgress(90);
    applyPlacement();
    startModeHeights();
  }
  startUpProgress(100);
  if (mSplash) {
    mSplash->finish(this);
    mSplash->deleteLater();
    mSplash = nullptr;
  }
  setupApplicationDisplay();
}

void TfrmMain::setupApplicationDisplay() {
  mFlags.notReady = false;
  for (const QString& error : mCommandLine.errors) mPrompter->warning(error, tr("Error encountered processing parameters"));
  switch (mCommandLine.action) {
    case TCommandLine::Action::ShowFile:
      directShow(mCommandLine.file, true, true);
      break;
    case TCommandLine::Action::Update:
      notAvailable(QStringLiteral("/UPDATE"));
      break;
    case TCommandLine::Action::Import:
      notAvailable(QStringLiteral("/IMPORT"));
      break;
    default:
      break;
  }
  mFlags.displayReady = true;
}

void TfrmMain::beginDialogDisplay() {
  ++mDialogDepth;
  mFlags.dialogShown = true;
  if (mSearchPanel) mSearchPanel->cancel();
  // Every answer-for-all belongs to one command.
  mPrompter->beginCommand();
}

void TfrmMain::endDialogDisplay() {
  if (mDialogDepth > 0) --mDialogDepth;
  mFlags.dialogShown = mDialogDepth > 0;
}

void TfrmMain::postMessage(int number, qint64 wParam, qint64 lParam) {
  QCoreApplication::postEvent(this, new TMainMessageEvent({number, wParam, lParam}));
}

void TfrmMain::doIdle() {
  if (mInIdle) return;
  mInIdle = true;
  // A page may have swapped its list's model since.
  mContext.follow();
  if (mPendingHandover && !mFlags.dialogShown && !mFlags.idleSuspended) runPendingHandover();
  const QString first = mArguments.value(0);
  const TIdleOutcome outcome = TMainState::idle(mFlags, first);
  for (const TPostedMessage& message : outcome.posts) postMessage(message.number, message.wParam, message.lParam);
  if (outcome.runBackup) notAvailable(QStringLiteral("/BACKUP"));
  if (!outcome.showFile.isEmpty()) directShow(outcome.showFile, true, true);
  mInIdle = false;
  if (outcome.terminate) terminate();
}

void TfrmMain::terminate() {
  mFlags.terminateRequested = true;
  close();
}

void TfrmMain::customEvent(QEvent* event) {
  if (event->type() != TMainMessageEvent::eventType()) {
    QMainWindow::customEvent(event);
    return;
  }
  handleMessage(static_cast<TMainMessageEvent*>(event)->message());
}

void TfrmMain::handleMessage(const TPostedMessage& message) {
  switch (message.number) {
    case TMainMessage::kStartSlideshow:
      notAvailable(message.wParam == 1 ? tr("Multishow") : tr("Slideshow"));
      break;
    case TMainMessage::kPendingAction:
      mFlags.pendingAction = 0;
      break;
    case TMainMessage::kQuickMove:
      mFlags.pendingMove.clear();
      break;
    case TMainMessage::kRefreshKeywordTrees:
    case TMainMessage::kRefreshKeywordViews:
      mFlags.keywordsDirty = false;
      mFlags.groupsDirty = false;
      if (mSearchPanel) mSearchPanel->refreshKeywords();
      if (mKeywordWindow) mKeywordWindow->refresh(false);
      break;
    case TMainMessage::kAdvisoryNote:
      showNote(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
      break;
    case TMainMessage::kCloseSecondaryWindows:
      mFlags.closeWindowsRequested = false;
      break;
    case TMainMessage::kPreload:
      mFlags.preloadPending = false;
      break;
    case TMainMessage::kApplyFolderSelection:
      applyFolderSelection();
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

void TfrmMain::directShow(const QString& fileName, bool onlyWithoutDialog, bool launch) {
  Q_UNUSED(launch)
  mFlags.pendingFile.clear();
  if (fileName.compare(QLatin1String("/debug"), Qt::CaseInsensitive) == 0) return;
  const QFileInfo info(fileName);
  if (!info.exists()) {
    mPrompter->warning(tr("Error processing file, it may be corrupted or no longer be available."));
    return;
  }
  // A file handed over while a dialog is up is dropped, not shown later.
  if (onlyWithoutDialog && mFlags.dialogShown) return;
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (info.suffix().compare(QLatin1String("bkmk"), Qt::CaseInsensitive) == 0) {
    mTabs->setCurrentIndex(kTabFavorites);
  } else {
    mTabs->setCurrentIndex(kTabFolders);
    // An archive is opened like a folder.
    if (mSettings.zipSupport && TFolderFileList::isArchive(info.absoluteFilePath())) {
      selectFolderInTree(info.absoluteFilePath());
      return;
    }
    // The file list follows: a folder is listed, a file's folder is listed at that file.
    selectFolderInTree(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    if (info.isFile()) {
      selectFolderFile(info.fileName());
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
  const TMainState::THandover handover =
      TMainState::handover(arguments, [](const QString& name) { return QFileInfo::exists(name); });
  if (handover.kind == TMainState::THandover::Kind::ShowFile) {
    // Shown at the next idle moment, or dropped when a dialog is up then.
    mFlags.pendingFile = handover.file;
  } else if (handover.kind != TMainState::THandover::Kind::Nothing || !arguments.isEmpty()) {
    // Everything else waits for an idle moment outside any dialog or long loop.
    mPendingHandover = handover;
  }
}

void TfrmMain::runPendingHandover() {
  const TMainState::THandover handover = *std::exchange(mPendingHandover, std::nullopt);
  switch (handover.kind) {
    case TMainState::THandover::Kind::Backup:
      notAvailable(QStringLiteral("/BACKUP"));
      break;
    case TMainState::THandover::Kind::Slideshow:
      postMessage(TMainMessage::kStartSlideshow, 0);
      break;
    case TMainState::THandover::Kind::Multishow:
      postMessage(TMainMessage::kStartSlideshow, 1);
      break;
    case TMainState::THandover::Kind::ShowFile:
    case TMainState::THandover::Kind::Nothing:
      mPrompter->warning(tr("A file was launched but cannot be displayed"));
      break;
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  TMainState::TCloseQuestions questions;
  questions.confirmClosure = mSettings.confirmClosure;
  if (!TMainState::queryClose(mFlags, questions, *mPrompter)) {
    event->ignore();
    return;
  }
  // A changed favorites list is saved, or the user stays.
  if (mStore && !mFlags.secondInstance && !mFlags.notReady && !mFlags.terminateRequested && !closeFavorites()) {
    event->ignore();
    return;
  }
  if (!mFlags.secondInstance && !mFlags.notReady) formClose();
  event->accept();
}

void TfrmMain::formClose() {
  mFlags.idleSuspended = true;
  beginDialogDisplay();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  mCatalogSaveTimer.stop();
  TTempFolder::cleanup();
  if (mStore) {
    // Remember the placement unless the window is maximised or minimised.
    mSettings.vkMax = isMaximized();
    if (!isMaximized() && !isMinimized()) {
      const QRect frame = geometry();
      mSettings.vkLeft = frame.x();
      mSettings.vkTop = frame.y();
      mSettings.vkWidth = frame.width();
      mSettings.vkHeight = frame.height();
    }
    writeSettings();
    if (const TStatus grid = TSettingsIo::writeGrid(*mStore, mGridLayout); !grid) mPrompter->warning(grid.message());
  }
  if (mCatalog) {
    // Settings go first; the catalog is saved next, and the user may retry.
    while (mCatalog->active() && !mCatalog->saveDatabase()) {
      QApplication::restoreOverrideCursor();
      const TModalResult again = mPrompter->confirm(
          tr("Your database may not have been saved to disk.  Do you want to try again?"),
          TPrompt::Ok | TPrompt::Cancel);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      if (again != TModalResult::Yes) break;
    }
    mCatalog->shutdown();
  }
  QApplication::restoreOverrideCursor();
}

void TfrmMain::saveCatalogOnTimer() {
  mCatalogSaveTimer.stop();
  // A dialog or a long loop may be in the middle of catalog work.
  if (mCatalog && !mFlags.busy && !mFlags.dialogShown) mCatalog->autoSave();
  mCatalogSaveTimer.start();
}

void TfrmMain::notAvailable(const QString& what) {
  mPrompter->information(tr("%1 is not available in this version.").arg(what));
}

// --- Keys and commands ---------------------------------------------------------

void TfrmMain::buildKeyCommands() {
  const auto add = [this](const char* id, const QString& text, std::function<void()> run,
                          std::function<bool()> enabled = {}) {
    TCommand command;
    command.id = QString::fromLatin1(id);
    command.text = text;
    command.run = std::move(run);
    command.enabled = std::move(enabled);
    return mCommands->add(std::move(command));
  };
  const auto haveFile = [this] { return mContext.currentRow() >= 0; };
  add("actOpenFile", tr("&Open File"), [this] {
    // An archive opens as a folder; anything else as a double click does.
    const TListedFile file = mContext.currentFile();
    if (mContext.page() == kTabFolders && mContext.rowsAreFiles() && mSettings.zipSupport &&
        TFolderFileList::isArchive(file.fullName))
      selectFolderInTree(file.fullName);
    else
      mViewerPage->showContextFile(2);
  }, haveFile);
  add("actRandomFile", tr("&Random File"), [this] {
    if (const int rows = mContext.rowCount(); rows > 0)
      mContext.setCurrentRow(static_cast<int>(QRandomGenerator::global()->bounded(rows)));
  }, [this] { return mContext.rowCount() > 1; });
  add("actJumpToLetter", tr("Jump to Letter"), [this] {
    if (!jumpInList(mJumpLetter)) QApplication::beep();
  });
  add("actParentFolder", tr("&Parent Folder"), [this] {
    if (!mCurrentDirectory.isEmpty() && mCurrentDirectory != u"/")
      selectFolderInTree(QFileInfo(QDir::cleanPath(mCurrentDirectory)).path());
  }, [this] { return mContext.page() == kTabFolders; });
  const auto treeFolder = [this] { return mFolderTree->currentIndex(); };
  add("actToggleFolder", tr("Expand or Collapse Folder"), [this, treeFolder] {
    if (const QModelIndex index = treeFolder(); index.isValid()) mFolderTree->setExpanded(index, !mFolderTree->isExpanded(index));
  });
  add("actExpandFolder", tr("Expand Folder"), [this, treeFolder] { mFolderTree->expand(treeFolder()); });
  add("actExpandFolderAll", tr("Expand Folder and Sub-folders"),
      [this, treeFolder] { mFolderTree->expandRecursively(treeFolder()); });
  add("actCollapseFolder", tr("Collapse Folder"), [this, treeFolder] { mFolderTree->collapse(treeFolder()); });
  add("actRefresh", tr("&Refresh"), [this] {
    if (mContext.page() == kTabFolders && !mCurrentDirectory.isEmpty()) setDirectory(mCurrentDirectory, false);
    else if (mContext.page() == kTabDatabase && mSearchPanel) mSearchPanel->reloadList();
  });
  add("actSearch", tr("&Search"), [this] {
    if (mSearchPanel) mSearchPanel->btnSearchClick();
  });
  add("actAddKeyword", tr("Add Chosen Keywords"), [this] {
    if (mKeywordWindow) mKeywordWindow->addSelectedKeywords(mKeywordWindow->allKeywords());
  });

  TKeyRouter::THooks hooks;
  hooks.focusOf = [this](QWidget* focus) { return focusKind(focus); };
  hooks.situation = [this] { return keySituation(); };
  hooks.carryOut = [this](const TKeyMap::Decision& decision) { carryOutKey(decision); };
  mKeys = new TKeyRouter(this, std::move(hooks));
}

TKeyMap::Decision TfrmMain::keyDecision(const QKeyEvent& event, QWidget* focus) const {
  return mKeys->decide(event, focus);
}

TKeyMap::Focus TfrmMain::focusKind(QWidget* focus) const {
  using F = TKeyMap::Focus;
  if (!focus) return F::Other;
  // Anything that takes typing keeps its keys.
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
      qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
    return mSearchPanel && mSearchPanel->isAncestorOf(focus) && focus->objectName() == u"edtSearchText"
               ? F::SearchText
               : F::TextEntry;
  // A choice box takes letters and Space, a button Space and Enter: theirs, not the window's.
  if (qobject_cast<QComboBox*>(focus) || qobject_cast<QAbstractButton*>(focus)) return F::TextEntry;
  if (focus == pictureView() || mViewerPage->widget()->isAncestorOf(focus)) return F::Picture;
  if (focus == mFolderTree) return F::FolderTree;
  if (mKeywordWindow) {
    if (focus == mKeywordWindow->fileKeywords()) return F::CurrentKeywords;
    if (focus == mKeywordWindow->allKeywords()) return F::AvailableKeywords;
  }
  if (mSearchPanel && (focus == mSearchPanel->searchTree() || focus == mSearchPanel->excludeTree())) return F::SearchTree;
  // A file list of any tab (the trees are lists too, but not of files).
  if (mTabs->isAncestorOf(focus) && !qobject_cast<QTreeView*>(focus)) {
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
  s.previousEnabled = model && row > 0;
  s.nextEnabled = model && (row + 1 < model->rowCount() || model->canFetchMore({}));
  s.fileLoading = mViewerPage->fileLoading();
  s.foldersMode = mContext.page() == kTabFolders;
  s.detailGridList = qobject_cast<const QTableView*>(list) != nullptr;
  s.dialogShown = mFlags.dialogShown;
  return s;
}

void TfrmMain::carryOutKey(const TKeyMap::Decision& decision) {
  if (decision.browse != TKeyMap::Browse::Unchanged)
    mLastShownRow = mContext.currentRow() + (decision.browse == TKeyMap::Browse::Forward ? -1 : 1);
  TPictureView* viewer = pictureView();
  if (decision.scrollX != 0)
    viewer->horizontalScrollBar()->setValue(viewer->horizontalScrollBar()->value() + decision.scrollX);
  if (decision.scrollY != 0)
    viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->value() + decision.scrollY);
  if (decision.command.isEmpty()) return;
  mJumpLetter = decision.letter;
  // A command still to come takes its key and does nothing yet.
  if (mCommands->contains(decision.command)) mCommands->run(decision.command);
}

bool TfrmMain::jumpInList(QChar letter) {
  if (mContext.page() == kTabFolders && mContext.rowsAreFiles()) return jumpToLetter(letter);
  const QAbstractItemView* list = mContext.list();
  if (!list || !list->model()) return false;
  QStringList names;
  for (int row = 0; row < list->model()->rowCount(); ++row) names << TListedFile::at(list->model()->index(row, 0)).name;
  const int row = TWorkingList::nextStartingWith(names, letter, mContext.currentRow());
  return row >= 0 && mContext.setCurrentRow(row);
}

void TfrmMain::adoptCommands() {
  for (QAction* action : findChildren<QAction*>())
    if (action->objectName().startsWith(u"act")) mCommands->adopt(action);
  // Moving through the list is possible only where there is somewhere to go.
  const auto back = [this] { return keySituation().previousEnabled; };
  const auto on = [this] { return keySituation().nextEnabled; };
  mCommands->enableWhen(QStringLiteral("actFirstFile"), back);
  mCommands->enableWhen(QStringLiteral("actPreviousFile"), back);
  mCommands->enableWhen(QStringLiteral("actNextFile"), on);
  mCommands->enableWhen(QStringLiteral("actLastFile"), on);
  mCommands->updateStates();
}
