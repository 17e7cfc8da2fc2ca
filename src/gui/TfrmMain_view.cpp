// The main window's view: the viewer's dispatcher (each file to its pane or
// to the desktop's program) and the picture in the viewer pane, the tool bars
// and their switches, the simplified interface, Reset Settings, advisory notes
// and the end-of-scan summary.
#include "TfrmMain.h"

#include "TIcons.h"
#include "app/TSettingsTable.h"
#include "app/TViewReset.h"
#include "catalog/TdmCatalogData.h"
#include "formats/TFormatSupport.h"
#include "intake/TFolderFileList.h"
#include "intake/TScanSummary.h"
#include "platform/TLauncher.h"
#include "storage/TFileStorage.h"
#include "search/TFolderListModel.h"
#include "viewer/TPictureLoader.h"
#include "viewer/TViewerPanes.h"
#include "viewer/TZoomSteps.h"
#include "viewer/TPictureView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Entries that are bars of the secondary display window, not of this one.
constexpr std::array<int, 4> kSecondaryWindowBars{12, 13, 14, 16};
constexpr int kStatusBarEntry = 1;
constexpr int kMenuBarEntry = 2;

bool isSecondaryWindowBar(int entry) {
  return std::find(kSecondaryWindowBars.begin(), kSecondaryWindowBars.end(), entry) != kSecondaryWindowBars.end();
}

// Commands the simplified interface hides, by object name. Features that add
// one of them give their action this name and it follows the switch.
const QStringList& hiddenWhenSimple() {
  static const QStringList names{
      QStringLiteral("actWatchFolder"),      QStringLiteral("actManageDatabases"),
      QStringLiteral("actCursorAction"),     QStringLiteral("actImageAttributes"),
      QStringLiteral("actAdjustColours"),    QStringLiteral("actImageEffects"),
      QStringLiteral("actNegative"),         QStringLiteral("actMergeImage"),
      QStringLiteral("mnuToolbars"),         QStringLiteral("actFlyoverTools"),
      QStringLiteral("actMenuBarSwitch"),    QStringLiteral("actStatusBarSwitch"),
      QStringLiteral("mnuFileDisplay"),      QStringLiteral("mnuFileTypeFilter"),
      QStringLiteral("actToggleThumbnails"), QStringLiteral("actSetDateTime"),
      QStringLiteral("actMergeFavorites"),   QStringLiteral("actGroupByField"),
      QStringLiteral("actBestFit"),          QStringLiteral("actBestFitAll"),
      QStringLiteral("actBatchConvert"),
  };
  return names;
}

// Commands only the simplified interface shows.
const QStringList& shownOnlyWhenSimple() {
  static const QStringList names{QStringLiteral("actDisplayThumbnails"), QStringLiteral("actKeywordSelector")};
  return names;
}

// Sets the commands that follow the shown file, found by object name: a
// feature that adds one of them gives its action that name.
void applyCommandStates(const QObject* window, const TDisplayDispatch::TCommandFacts& facts) {
  const TDisplayDispatch::TCommandStates states = TDisplayDispatch::commandStates(facts);
  for (const char* name : {"actAdjustColours", "actImageEffects", "actNegative", "actMergeImage", "actImageAttributes"}) {
    if (auto* action = window->findChild<QAction*>(QLatin1String(name))) action->setEnabled(states.imageCommandsEnabled);
  }
  for (const char* name : {"actAddToDB", "actRemoveFromDB"}) {
    if (auto* action = window->findChild<QAction*>(QLatin1String(name))) action->setVisible(states.addToDbVisible);
  }
}

TScreenInfo screenOf(const QWidget* widget) {
  TScreenInfo info;
  if (const QScreen* screen = widget->screen()) {
    info.width = screen->geometry().width();
    info.height = screen->geometry().height();
    info.dpi = qRound(screen->logicalDotsPerInch());
  }
  return info;
}

}  // namespace

void TfrmMain::buildToolbars() {
  const auto& entries = TSettingsTable::toolbars();
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    if (n == kStatusBarEntry || n == kMenuBarEntry || isSecondaryWindowBar(n)) continue;
    const QString name = QLatin1String(entries[static_cast<size_t>(n)].name);
    QToolBar* bar = n == 0 ? mMainToolbar : addToolBar(tr(entries[static_cast<size_t>(n)].name));
    bar->setObjectName(QStringLiteral("tb") + QString(name).remove(u' ').remove(u'/'));
    // The switches live in the View menu; a bar's own menu would be a second set.
    bar->toggleViewAction()->setVisible(false);
    mToolbars[static_cast<size_t>(n)] = bar;
  }
}

void TfrmMain::buildViewMenu(QMenu* view) {
  mViewMenu = view;
  QMenu* toolbars = view->addMenu(tr("&Toolbars"));
  toolbars->menuAction()->setObjectName(QStringLiteral("mnuToolbars"));
  const auto& entries = TSettingsTable::toolbars();
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    const QString name = tr(entries[static_cast<size_t>(n)].name);
    QAction* item = toolbars->addAction(name);
    item->setCheckable(true);
    item->setChecked(true);
    const auto entry = static_cast<size_t>(n);
    connect(item, &QAction::toggled, this, [this, entry](bool on) {
      mSettings.toolbarVisible[entry] = on;
      applyToolbars();
    });
    mToolbarSwitches[entry] = item;
  }
  mToolbarSwitches[kStatusBarEntry]->setObjectName(QStringLiteral("actStatusBarSwitch"));
  mToolbarSwitches[kMenuBarEntry]->setObjectName(QStringLiteral("actMenuBarSwitch"));
  // The menu bar can be hidden; Ctrl+M brings it back.
  mToolbarSwitches[kMenuBarEntry]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  addAction(mToolbarSwitches[kMenuBarEntry]);
  for (int n : kSecondaryWindowBars) {
    mToolbarSwitches[static_cast<size_t>(n)]->setToolTip(tr("A bar of the separate viewer window"));
    mToolbarSwitches[static_cast<size_t>(n)]->setEnabled(false);
  }

  view->addSeparator();
  QAction* reset = view->addAction(TIcons::get(QStringLiteral("view-restore")), tr("&Reset Settings"), this,
                                   &TfrmMain::resetSettingsCommand);
  reset->setObjectName(QStringLiteral("actResetSettings"));
  reset->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
  addAction(reset);
  QAction* resetDisplay = view->addAction(tr("Reset &Display Settings"), this, &TfrmMain::resetEverything);
  resetDisplay->setObjectName(QStringLiteral("actResetDisplay"));
}

void TfrmMain::applyToolbars() {
  const int iconSize = mSettings.largeToolbarImages ? 32 : 22;
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    const auto entry = static_cast<size_t>(n);
    const bool on = mSettings.toolbarVisible[entry];
    if (QAction* item = mToolbarSwitches[entry]) {
      const QSignalBlocker quiet(item);
      item->setChecked(on);
    }
    QToolBar* bar = mToolbars[entry];
    if (!bar) continue;
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setToolButtonStyle(mSettings.toolbarTitles ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // A bar whose feature has brought no commands yet stays out of the way;
    // its switch keeps the user's choice for when it has some.
    const bool hasCommands = !bar->actions().isEmpty();
    bar->setVisible(on && hasCommands);
    if (QAction* item = mToolbarSwitches[entry]) item->setEnabled(hasCommands);
  }
  statusBar()->setVisible(mSettings.toolbarVisible[kStatusBarEntry]);
  menuBar()->setVisible(mSettings.toolbarVisible[kMenuBarEntry]);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && mStore && !mSettings.showHints) return true;
  if (event->type() == QEvent::KeyPress && mFoldersPage->listCommands().folderListKey(watched, event))
    return true;
  if (folderTreeDrop(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::setSimpleUser(bool on, bool refresh) {
  if (on == mSimpleUser) return;
  mSimpleUser = on;
  mSettings.simpleUserInterface = on;
  for (QAction* action : findChildren<QAction*>()) {
    if (hiddenWhenSimple().contains(action->objectName())) action->setVisible(!on);
    else if (shownOnlyWhenSimple().contains(action->objectName())) action->setVisible(on);
  }
  if (refresh) applyToolbars();
}

void TfrmMain::applyPanels() {
  if (!mSplitter) return;
  const int total = mSplitter->width() > 0 ? mSplitter->width() : width();
  const int left = mSettings.fileGridWidth > 0 ? std::min(mSettings.fileGridWidth, total - 200) : total / 3;
  mSplitter->setSizes({left, std::max(total - left, 200)});
}

void TfrmMain::resetEverything() {
  TViewReset::Actions actions;
  actions.showToolbars = [this] { applyToolbars(); };
  actions.windowSize = [this] { return size(); };
  actions.resizeWindow = [this](QSize size) { resize(size); };
  actions.measurePanels = [this] {
    TWindowPlacement::Panels panels;
    panels.clientHeight = centralWidget()->height();
    panels.usableHeight = centralWidget()->height();
    return panels;
  };
  actions.applyPanels = [this] { applyPanels(); };
  TViewReset::resetEverything(mSettings, screenOf(this), actions);
}

void TfrmMain::resetSettingsCommand() {
  // Zoom window, search, full-screen grid, slideshow and full screen come
  // with their features; until then the command goes straight to the question.
  TViewReset::Undo undo;
  undo.slideshowRunning = [this] { return mFlags.slideshowRunning; };
  undo.stopSlideshow = [this] { mFlags.slideshowRunning = false; };
  beginDialogDisplay();
  (void)TViewReset::resetSettingsCommand(undo, *mPrompter, [this] { resetEverything(); });
  endDialogDisplay();
}

void TfrmMain::requestNote(int note, int option) {
  mFlags.noteRequested = note;
  mFlags.noteOption = option;
}

void TfrmMain::showNote(int note, int option) {
  Q_UNUSED(option)
  if (!mNotes.shouldShow(note, mSettings, mFlags.slideshowRunning)) return;
  if (mNotes.text(note).isEmpty()) return;
  beginDialogDisplay();
  QDialog box(this);
  box.setObjectName(QStringLiteral("dlgAdvisoryNote"));
  box.setWindowTitle(mNotes.title(note).isEmpty() ? tr("Usage Tip") : mNotes.title(note));
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(mNotes.text(note), &box);
  text->setWordWrap(true);
  text->setMinimumWidth(360);
  layout->addWidget(text);
  auto* again = new QCheckBox(tr("&Do not show this tip again"), &box);
  layout->addWidget(again);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
  mNotes.markShown(note, !again->isChecked(), mSettings);
  endDialogDisplay();
}

void TfrmMain::showScanSummary(const TScanReport& report, const QString& title) {
  // Not modal: the summary stays up while the user goes on working.
  auto* box = new QMessageBox(QMessageBox::Information, tr("Summary: %1").arg(title), TScanSummary::text(report),
                              QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("dlgScanSummary"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  const QString details = TScanSummary::details(report);
  if (!details.isEmpty()) box->setDetailedText(details);
  box->setWindowModality(Qt::NonModal);
  box->show();
  mStatusText->setText(TScanSummary::text(report));
}

void TfrmMain::buildViewerPanes() {
  const int at = mSplitter->indexOf(mViewer);
  mPanes = new TViewerPanes(mViewer, nullptr);
  mSplitter->insertWidget(at, mPanes);
  mSplitter->setStretchFactor(at, 1);
  connect(mPanes, &TViewerPanes::pageWanted, this, &TfrmMain::showPictureFilePage);
}

void TfrmMain::showInViewer(const QString& fileName, const QString& shownName, int how) {
  using namespace TDisplayDispatch;
  const QFileInfo info(fileName);
  const QString file = info.absoluteFilePath();
  const auto request = static_cast<THow>(how);
  VKLType type = mFormats.getvkltype(info.fileName());
  TFormatRecord record = mFormats.GetFormatRecordbyVKLType(type);
  // A picture a decoder knows is shown even while its category is switched off.
  if (type != VKLType::Image && !info.isDir() && TFormatSupport::canDecodeImage(info.suffix())) {
    type = VKLType::Image;
    record = TFormatRecord::defaults(type);
  }
  const std::uint8_t method = displayMethod(record, type, request);
  const bool view = method == TFormatRecord::kActionView || method == TFormatRecord::kActionFullScreen;
  if (view) {
    // Opening the named document again (it is only named while selected)
    // starts its program.
    if (request == THow::Double && type == VKLType::Common && paneFor(type, file) == TPane::None &&
        file == mCurrentFile && !mLoadState.loading()) {
      launchShownFile();
      return;
    }
    switch (mLoadState.request(file, request, mSettings.canCancelLoading, mFlags.slideshowRunning)) {
      case TLoadState::TAction::Nothing:
      case TLoadState::TAction::RefreshStatus: return;
      case TLoadState::TAction::Cancel:
        mWaitingShownName = shownName;
        if (mPictureLoader) mPictureLoader->cancel();
        return;
      case TLoadState::TAction::Wait: mWaitingShownName = shownName; return;
      case TLoadState::TAction::Start: break;
    }
  }
  mCurrentFile = file;
  mShownName = shownName.isEmpty() ? file : shownName;
  mShownType = type;
  mStatusText->setText(QDir::toNativeSeparators(mShownName));
  mShownPicture = {};
  mViewer->clearPicture();
  resetZoomForNewFile();
  mPanes->clear();
  mPanes->showPicturePage();
  mTextFacts = {};
  mFontFamily.clear();
  if (!info.exists()) {
    // Nothing to show or open: the label says so.
    mLoadState.unload();
    if (mPictureLoader && mLoadState.loading()) mPictureLoader->cancel();
    const QString message = tr("Unable to locate the file, %1").arg(QDir::toNativeSeparators(mShownName));
    mPanes->setLabel(QStringLiteral("  ") + message, {});
    mStatusText->setText(message);
    return;
  }
  if (view) {
    displayFile(type, request == THow::Double);
    return;
  }
  // Not shown here: the label still names the file, then its program may
  // open it. A picture still loading ends as cancelled.
  mLoadState.unload();
  if (mPictureLoader && mLoadState.loading()) mPictureLoader->cancel();
  updateViewerLabel(false);
  if (method == TFormatRecord::kActionDefaultProgram && !mFlags.slideshowRunning) launchShownFile();
  else if (method == TFormatRecord::kActionEditor && !mFlags.slideshowRunning) {
    const TStatus started = TLauncher::startProgram(record.editor, {file});
    if (!started) mPrompter->warning(started.message());
  }
}

void TfrmMain::displayFile(VKLType type, bool opened) {
  using namespace TDisplayDispatch;
  const QString file = mCurrentFile;
  mLoadState.started(file);
  QString error;
  bool shown = false;
  switch (paneFor(type, file)) {
    case TPane::Animation: {
      QSize size;
      if (mPanes->showAnimation(file, size, error)) {
        mShownPicture.fullSize = size;
        requestNote(25);
        shown = true;
        break;
      }
      // One frame is a still picture; a file the animation reader refuses
      // gets the picture decoder's reason.
      return startPictureLoad();
    }
    case TPane::Pages: {
      QImageReader reader(file);
      if (reader.imageCount() > 1) {
        mPanes->showPageBar(0, reader.imageCount());
        requestNote(45);
        return showPictureFilePage(0);
      }
      return startPictureLoad();
    }
    case TPane::Picture: return startPictureLoad();
    case TPane::Text: shown = mPanes->showText(file, mTextFacts, error); break;
    case TPane::RichText: shown = mPanes->showWebDocument(file, mTextFacts, error); break;
    case TPane::Pdf: shown = mPanes->showPdf(file, error); break;
    case TPane::FontSample: shown = mPanes->showFontSample(file, mFontFamily, error); break;
    case TPane::Media:
      // Sounds and videos have no player here yet: the label names them.
      shown = true;
      break;
    case TPane::None:
      // A document no pane draws goes to its program, but only when the
      // user opens it (a double click or Enter): selecting it, or moving
      // through the list past it, only names it.
      shown = true;
      if (type == VKLType::Common && opened) launchShownFile();
      break;
  }
  if (shown) {
    finishDisplay(true, false, true);
    return;
  }
  // Shown like an undecodable picture: the placeholder with the reason.
  TDecodedPicture failure;
  failure.error = error;
  pictureArrived(file, failure);
}

void TfrmMain::startPictureLoad(int page) {
  if (!mPictureLoader) {
    mPictureLoader = new TPictureLoader(this);
    connect(mPictureLoader, &TPictureLoader::loaded, this, &TfrmMain::pictureArrived);
  }
  mPictureLoader->load(mCurrentFile, pictureTarget(), pictureDecodeSize(), page);
}

void TfrmMain::showPictureFilePage(int page) {
  // Another file is on its way in: the page bar goes with this one.
  if (mLoadState.cancelRequested()) return;
  // Pages are decoded one at a time on the loader's worker, like any picture;
  // a page asked for while another loads supersedes it.
  if (!mLoadState.loading()) mLoadState.started(mCurrentFile);
  startPictureLoad(page);
}

void TfrmMain::pictureArrived(const QString& fileName, const TDecodedPicture& picture) {
  if (!mLoadState.loading() || fileName != mLoadState.loadingFile()) return;
  // A file that is no longer current (one not shown here was chosen since)
  // only ends its load.
  const bool current = fileName == mCurrentFile;
  if (current) pictureLoaded(fileName, picture);
  finishDisplay(current && picture.ok(), picture.cancelled, current);
}

void TfrmMain::finishDisplay(bool ok, bool cancelled, bool labelled) {
  const QString next = mLoadState.finished(ok, cancelled);
  if (labelled) updateViewerLabel(!ok);
  if (!next.isEmpty()) showInViewer(next, std::exchange(mWaitingShownName, {}));
}

void TfrmMain::updateViewerLabel(bool failed) {
  TDisplayDispatch::TLabelFacts facts;
  facts.name = mShownName;
  facts.type = mShownType;
  facts.failed = failed;
  const QString name = QFileInfo(mShownName).fileName();
  facts.message = mLoadState.cancelled() ? tr("File loading was cancelled for: %1").arg(name)
                                         : tr("Error encountered loading the file, %1").arg(name);
  facts.pictureSize = mShownPicture.fullSize;
  const QImage& image = mShownPicture.image;
  // Decoded pictures are held in 32 bits; without alpha they carry 24.
  facts.bitsPerPixel = image.isNull() ? 8 : image.depth() == 32 && !image.hasAlphaChannel() ? 24 : image.depth();
  facts.scale = mShownPicture.ok() ? mShownPicture.scale : 1;
  facts.chars = mTextFacts.chars;
  facts.lines = mTextFacts.lines;
  facts.fontFamily = mFontFamily;
  const QFileInfo info(mCurrentFile);
  if (info.isFile()) facts.size = info.size();
  const TDisplayDispatch::TLabel label = TDisplayDispatch::label(facts, mSettings.fileSizeDetailLevel);
  mPanes->setLabel(label.text, label.hint);

  TDisplayDispatch::TCommandFacts commands;
  commands.type = mShownType;
  commands.current = !mCurrentFile.isEmpty();
  commands.failed = failed;
  commands.loading = mLoadState.loading();
  commands.inArchive = mFoldersPage->inArchive();
  commands.listed = mFoldersPage->folderFiles()->rowCount() > 0;
  commands.animating = mPanes->animating();
  applyCommandStates(this, commands);
}

void TfrmMain::launchShownFile() {
  // Folders and archives open in the file list.
  const QFileInfo info(mCurrentFile);
  if (info.isDir() || (mSettings.zipSupport && TFolderFileList::isArchive(mCurrentFile))) {
    mFoldersPage->selectFolderInTree(mCurrentFile);
    return;
  }
  const TStatus opened = TLauncher::openDocument(mCurrentFile);
  if (opened) return;
  mStatusText->setText(opened.message());
  mPrompter->warning(opened.message());
}

bool TfrmMain::pictureLoading() const { return mPictureLoader && mPictureLoader->isLoading(); }

void TfrmMain::pictureLoaded(const QString& fileName, const TDecodedPicture& picture) {
  if (fileName != mCurrentFile) return;
  mShownPicture = picture;
  if (picture.ok()) {
    fitShownPicture();
    return;
  }
  const QString name = QFileInfo(fileName).fileName();
  QString message = picture.cancelled ? tr("File loading was cancelled for: %1").arg(name)
                                      : tr("Error encountered loading the file, %1").arg(name);
  mStatusText->setText(message);
  if (!picture.cancelled) message = tr("Load Error!") + QStringLiteral("\n\n") + message + QStringLiteral("\n") + picture.error;
  mViewer->setMessage(message);
  updateDisplaySize();
}

void TfrmMain::fitShownPicture() {
  if (!mShownPicture.ok()) return;
  mViewer->setImage(mShownPicture.image);
  updateDisplaySize();
  QString status = QDir::toNativeSeparators(mShownName);
  if (mShownPicture.reduced) status += QStringLiteral("    ") + tr("(reduced for speed)");
  mStatusText->setText(status);
}

void TfrmMain::showContextFile(int how) {
  const int row = mContext.currentRow();
  if (row < 0) {
    clearViewer();
    return;
  }
  if (mContext.page() == kTabFolders) {
    mFoldersPage->showListedFile(row, how);
    return;
  }
  const TListedFile file = mContext.fileAt(row);
  if (!file.stored()) {
    showInViewer(file.fullName, {}, how);
    return;
  }
  // A file kept inside the catalog is viewed from a private copy, made once
  // per run; a favorite kept in another catalog has nothing here to show.
  const auto entry = mCatalog && mCatalog->active() ? mCatalog->fileEntry(file.fileID) : std::nullopt;
  if (!entry || entry->Filename != file.name || entry->StorageMethod != 1) {
    clearViewer();
    mStatusText->setText(tr("Unable to locate the file, %1").arg(file.name));
    return;
  }
  QString copy = mStoredCopies.value(file.fileID);
  if ((copy.isEmpty() || !QFileInfo::exists(copy)) && mCatalog) {
    if (const TStatus made = TFileStorage(*mCatalog).extractTemporaryBlob(file.fileID, copy); !made) {
      clearViewer();
      mStatusText->setText(made.message());
      return;
    }
    mStoredCopies.insert(file.fileID, copy);
  }
  showInViewer(copy, tr("%1 (kept in the catalog)").arg(file.name), how);
}

void TfrmMain::clearViewer() {
  mLoadState.unload();
  if (mPictureLoader && mPictureLoader->isLoading()) mPictureLoader->cancel();
  mCurrentFile.clear();
  mShownName.clear();
  mShownType = VKLType::Unsupported;
  mShownPicture = {};
  mViewer->clearPicture();
  mPanes->clear();
  mPanes->showPicturePage();
  mTextFacts = {};
  mFontFamily.clear();
  mStatusText->clear();
}
