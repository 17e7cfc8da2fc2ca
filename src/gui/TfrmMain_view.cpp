// The main window's view: the viewer pane's place and forwards, the tool
// bars and their switches, the simplified interface, Reset Settings, advisory
// notes and the end-of-scan summary.
#include "TfrmMain.h"

#include "TIcons.h"
#include "app/TSettingsTable.h"
#include "app/TViewReset.h"
#include "intake/TScanSummary.h"
#include "viewer/TViewerPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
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
// Table index whose switch controls the window's status bar rather than a tool bar: buildToolbars
// makes no bar for it, and applyToolbars shows or hides statusBar() from its setting.
constexpr int kStatusBarEntry = 1;
// Table index whose switch controls the menu bar; like the status bar entry it gets no QToolBar,
// and its switch also carries the Ctrl+M shortcut.
constexpr int kMenuBarEntry = 2;

// Linear search of the four listed entries: 13 gives true, 15 gives false. These entries get
// neither a bar nor a working switch in this window.
bool isSecondaryWindowBar(int entry) {
  return std::find(kSecondaryWindowBars.begin(), kSecondaryWindowBars.end(), entry) != kSecondaryWindowBars.end();
}

// Commands the simplified interface hides, by object name. Features that add
// one of them give their action this name and it follows the switch.
const QStringList& hiddenWhenSimple() {
  // Built once on the first call and shared by every later one. setSimpleUser matches action
  // object names against it, so an action whose name is not listed keeps its visibility.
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

// A widget with no screen yields a default-constructed TScreenInfo. The sizes are the screen
// geometry's; the DPI is the logical value rounded to a whole number.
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

// Fills mToolbars for the plain bars only; skipped entries leave their slot untouched, and
// applyToolbars passes over any empty slot. Entry 0 reuses the existing main tool bar instead of
// adding one.
void TfrmMain::buildToolbars() {
  const auto& entries = TSettingsTable::toolbars();
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    if (n == kStatusBarEntry || n == kMenuBarEntry || isSecondaryWindowBar(n)) continue;
    const QString name = QLatin1String(entries[static_cast<size_t>(n)].name);
    QToolBar* bar = n == 0 ? mMainToolbar : addToolBar(tr(entries[static_cast<size_t>(n)].name));
    // The object name comes from the untranslated table name with spaces and slashes removed, so a
    // name such as "Image Tools" becomes "tbImageTools" in every language.
    bar->setObjectName(QStringLiteral("tb") + QString(name).remove(u' ').remove(u'/'));
    // The switches live in the View menu; a bar's own menu would be a second set.
    bar->toggleViewAction()->setVisible(false);
    mToolbars[static_cast<size_t>(n)] = bar;
  }
}

// Every table entry gets a checkable switch, including the status bar, the menu bar and the
// secondary window's bars. A toggle stores the choice in mSettings and reapplies all bars; the
// initial checked state is later brought in line with the settings by applyToolbars.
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
    // Switches are indexed like mToolbars and toolbarVisible, so one entry number addresses all
    // three.
    mToolbarSwitches[entry] = item;
  }
  // These object names are in the simplified interface's hidden list, so the two switches follow
  // that mode.
  mToolbarSwitches[kStatusBarEntry]->setObjectName(QStringLiteral("actStatusBarSwitch"));
  mToolbarSwitches[kMenuBarEntry]->setObjectName(QStringLiteral("actMenuBarSwitch"));
  // The menu bar can be hidden; Ctrl+M brings it back.
  mToolbarSwitches[kMenuBarEntry]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  // Added to the window as well so the shortcut still fires while the menu bar, and the menu
  // holding the switch, is hidden.
  addAction(mToolbarSwitches[kMenuBarEntry]);
  // These switches stay disabled: applyToolbars only re-enables switches of entries that have a
  // bar, and these entries never get one.
  for (int n : kSecondaryWindowBars) {
    mToolbarSwitches[static_cast<size_t>(n)]->setToolTip(tr("A bar of the separate viewer window"));
    mToolbarSwitches[static_cast<size_t>(n)]->setEnabled(false);
  }

  view->addSeparator();
  // Shift+Escape reaches the command from anywhere because the action is also added to the window.
  QAction* reset = view->addAction(TIcons::get(QStringLiteral("view-restore")), tr("&Reset Settings"), this,
                                   &TfrmMain::resetSettingsCommand);
  reset->setObjectName(QStringLiteral("actResetSettings"));
  reset->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
  addAction(reset);
  // Runs the reset directly, without the question and the slideshow undo that the Reset Settings
  // command goes through.
  QAction* resetDisplay = view->addAction(tr("Reset &Display Settings"), this, &TfrmMain::resetEverything);
  resetDisplay->setObjectName(QStringLiteral("actResetDisplay"));
}

// Pushes the settings out to the switches, the bars, the status bar and the menu bar; icons are 32
// pixels square when large images are set, otherwise 22.
void TfrmMain::applyToolbars() {
  const int iconSize = mSettings.largeToolbarImages ? 32 : 22;
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    const auto entry = static_cast<size_t>(n);
    const bool on = mSettings.toolbarVisible[entry];
    if (QAction* item = mToolbarSwitches[entry]) {
      // Blocking signals keeps setChecked from firing the toggled slot, which would write the
      // setting back and call this method again.
      const QSignalBlocker quiet(item);
      item->setChecked(on);
    }
    QToolBar* bar = mToolbars[entry];
    // Status bar, menu bar and secondary entries have no bar; their switch has been synced and
    // nothing more is done for them.
    if (!bar) continue;
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setToolButtonStyle(mSettings.toolbarTitles ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // A bar whose feature has brought no commands yet stays out of the way;
    // its switch keeps the user's choice for when it has some.
    const bool hasCommands = !bar->actions().isEmpty();
    // For example, a bar set visible but still empty stays hidden and its switch is disabled yet
    // remains checked.
    bar->setVisible(on && hasCommands);
    if (QAction* item = mToolbarSwitches[entry]) item->setEnabled(hasCommands);
  }
  statusBar()->setVisible(mSettings.toolbarVisible[kStatusBarEntry]);
  menuBar()->setVisible(mSettings.toolbarVisible[kMenuBarEntry]);
}

// Returning true swallows the event. Tool tips are dropped only once mStore is set and hints are
// off; key presses go to folderListKey first.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && mStore && !mSettings.showHints) return true;
  if (event->type() == QEvent::KeyPress && folderListKey(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

// Does nothing when the mode is unchanged. Every QAction child of the window is checked by object
// name; with refresh false the caller is left to call applyToolbars later.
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
  // Before the splitter has a width the window's width stands in.
  const int total = mSplitter->width() > 0 ? mSplitter->width() : width();
  // A saved width is capped so the right pane keeps 200 pixels; with none the left gets a third.
  // With total 1000: saved 900 gives 800 and 200, saved 0 gives 333 and 667.
  const int left = mSettings.fileGridWidth > 0 ? std::min(mSettings.fileGridWidth, total - 200) : total / 3;
  mSplitter->setSizes({left, std::max(total - left, 200)});
}

// TViewReset reaches the window only through these callbacks; the client and usable heights are
// both taken from the central widget.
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

// Only the slideshow can be undone so far; the command's result is not used.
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

// Only records the note; a later request overwrites an earlier one not yet shown.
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
  // Read after exec returns, so the box's final state counts: a ticked box stores that the note is
  // not to be shown again.
  mNotes.markShown(note, !again->isChecked(), mSettings);
  endDialogDisplay();
}

// Created on the heap and deleted when closed, since it outlives this call; the same summary text
// goes to the status bar.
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

void TfrmMain::buildViewerPage() {
  TViewerPage::THooks hooks;
  // The Folders list shows its own rows (an archive member through a copy).
  hooks.ownRowsPage = kTabFolders;
  // Rows of the Folders tab are shown through showListedFile; folder requests select the folder in
  // the tree.
  hooks.showOwnRow = [this](int row, int how) { showListedFile(row, how); };
  hooks.openFolder = [this](const QString& folder) { selectFolderInTree(folder); };
  hooks.inArchive = [this] { return mInArchive; };
  hooks.window.viewMenu = mViewMenu;
  hooks.window.mainBar = mMainToolbar;
  hooks.window.statusBar = statusBar();
  hooks.window.menuBar = menuBar();
  hooks.window.toolBars = [this] {
    QList<QWidget*> bars;
    for (QToolBar* bar : mToolbars)
      if (bar) bars.append(bar);
    return bars;
  };
  hooks.window.sideWindow = [this]() -> QWidget* { return mKeywordDock; };
  // Entering full screen remembers whether the window was maximized, so leaving restores that
  // state and the tabs.
  hooks.window.windowFullScreen = [this](bool on) {
    if (on) {
      mWasMaximized = isMaximized();
      mTabs->hide();
      showFullScreen();
      return;
    }
    if (mWasMaximized) showMaximized();
    else showNormal();
    mTabs->show();
  };
  mViewerPage = new TViewerPage(mServices, std::move(hooks), this);
  mSplitter->addWidget(mViewerPage->widget());
  // The viewer, the splitter's second widget, takes all extra width; the sizes are only a starting
  // split.
  mSplitter->setStretchFactor(1, 1);
  mSplitter->setSizes({320, 700});
}

void TfrmMain::showInViewer(const QString& fileName, const QString& shownName, int how) {
  mViewerPage->showInViewer(fileName, shownName, how);
}

// These all forward to mViewerPage, so they need buildViewerPage to have run first.
TPictureView* TfrmMain::pictureView() const { return mViewerPage->view(); }
const QString& TfrmMain::currentFile() const { return mViewerPage->currentFile(); }
const TDecodedPicture& TfrmMain::shownPicture() const { return mViewerPage->shownPicture(); }
bool TfrmMain::pictureLoading() const { return mViewerPage->pictureLoading(); }
int TfrmMain::currentDisplayZoom() const { return mViewerPage->zoom().currentDisplayZoom(); }
void TfrmMain::zoomTo(int percent) { mViewerPage->zoom().zoomTo(percent); }
void TfrmMain::zoomInOut(bool in) { mViewerPage->zoom().zoomInOut(in); }
bool TfrmMain::setFullScreenMode(bool on) { return mViewerPage->zoom().setFullScreenMode(on); }
void TfrmMain::setHideAll(bool on) { mViewerPage->zoom().setHideAll(on); }
bool TfrmMain::fullScreenMode() const { return mViewerPage->zoom().fullScreenMode(); }
bool TfrmMain::hideAllMode() const { return mViewerPage->zoom().hideAllMode(); }
