/*
 * Builds the main window's tool bars and the View menu's bar switches and reset commands, and
 * applies the user's settings to them. The constructor makes one QToolBar per settings entry
 * except the status bar, the menu bar and the separate window's bars. buildViewMenu() makes a
 * checkable switch for every entry, each writing its setting and calling applyToolbars(), which
 * pushes the settings back into switches, bars and the window's own bars. setSimpleUser() shows or
 * hides actions across the window by object name. Methods that show a modal dialog bracket it with
 * the services' beginDialog and endDialog.
 */
#include "TMainView.h"

#include "TIcons.h"
#include "app/TMainState.h"
#include "app/TSettingsTable.h"
#include "app/TViewReset.h"
#include "intake/TScanSummary.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Entries that are bars of the secondary display window, not of this one.
constexpr std::array<int, 4> kSecondaryWindowBars{12, 13, 14, 16};
// These two entries map to the window's own status bar and menu bar, not to tool bars.
constexpr int kStatusBarEntry = 1;
constexpr int kMenuBarEntry = 2;

// A linear search over the four listed entries.
bool isSecondaryWindowBar(int entry) {
  return std::find(kSecondaryWindowBars.begin(), kSecondaryWindowBars.end(), entry) !=
         kSecondaryWindowBars.end();
}

// Commands the simplified interface hides, by object name. Features that add
// one of them give their action this name and it follows the switch.
const QStringList& hiddenWhenSimple() {
  // Built once, at the first call.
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
  static const QStringList names{QStringLiteral("actDisplayThumbnails"),
                                 QStringLiteral("actKeywordSelector")};
  return names;
}

TScreenInfo screenOf(const QWidget* widget) {
  TScreenInfo info;
  // A widget without a screen gives a TScreenInfo with no values filled in.
  if (const QScreen* screen = widget->screen()) {
    info.width = screen->geometry().width();
    info.height = screen->geometry().height();
    // The logical DPI is rounded to a whole number.
    info.dpi = qRound(screen->logicalDotsPerInch());
  }
  return info;
}

}  // namespace

TMainView::TMainView(const TMainServices& services, QMainWindow& window, QSplitter* splitter)
    : QObject(&window), mServices(services), mWindow(window), mSplitter(splitter) {
  const auto& entries = TSettingsTable::toolbars();
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    // Skipped entries leave their mToolbars slot null; applyToolbars() checks for that.
    if (n == kStatusBarEntry || n == kMenuBarEntry || isSecondaryWindowBar(n)) continue;
    const QString name = QLatin1String(entries[static_cast<size_t>(n)].name);
    QToolBar* bar = mWindow.addToolBar(tr(entries[static_cast<size_t>(n)].name));
    // The object name comes from the untranslated name with spaces and slashes removed (e.g. "Main
    // Tools" gives "tbMainTools"), so it stays the same in every language; QMainWindow::saveState
    // needs such a name for each bar.
    bar->setObjectName(QStringLiteral("tb") + QString(name).remove(u' ').remove(u'/'));
    // The switches live in the View menu; a bar's own menu would be a second set.
    bar->toggleViewAction()->setVisible(false);
    mToolbars[static_cast<size_t>(n)] = bar;
  }
}

void TMainView::buildViewMenu(QMenu* view) {
  mViewMenu = view;
  QMenu* toolbars = view->addMenu(tr("&Toolbars"));
  toolbars->menuAction()->setObjectName(QStringLiteral("mnuToolbars"));
  const auto& entries = TSettingsTable::toolbars();
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    const QString name = tr(entries[static_cast<size_t>(n)].name);
    QAction* item = toolbars->addAction(name);
    item->setCheckable(true);
    // Checked before the connection below exists, so building fires no toggled handler;
    // applyToolbars() sets the real state later.
    item->setChecked(true);
    const auto entry = static_cast<size_t>(n);
    connect(item, &QAction::toggled, this, [this, entry](bool on) {
      // The entry is captured by value, so each switch writes its own setting.
      mServices.settings->toolbarVisible[entry] = on;
      applyToolbars();
    });
    mToolbarSwitches[entry] = item;
  }
  // These object names let the simplified-interface lists find the two switches.
  mToolbarSwitches[kStatusBarEntry]->setObjectName(QStringLiteral("actStatusBarSwitch"));
  mToolbarSwitches[kMenuBarEntry]->setObjectName(QStringLiteral("actMenuBarSwitch"));
  // The menu bar can be hidden; Ctrl+M brings it back.
  mToolbarSwitches[kMenuBarEntry]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  // Added to the window as well, so Ctrl+M still works while the menu bar that holds the switch is
  // hidden.
  mWindow.addAction(mToolbarSwitches[kMenuBarEntry]);
  for (int n : kSecondaryWindowBars) {
    mToolbarSwitches[static_cast<size_t>(n)]->setToolTip(tr("A bar of the separate viewer window"));
    // These entries have no bar in this window, so applyToolbars() skips them before changing
    // their enabled state; they stay disabled.
    mToolbarSwitches[static_cast<size_t>(n)]->setEnabled(false);
  }

  view->addSeparator();
  QAction* reset = view->addAction(TIcons::get(QStringLiteral("view-restore")), tr("&Reset Settings"), this,
                                   &TMainView::resetSettingsCommand);
  reset->setObjectName(QStringLiteral("actResetSettings"));
  reset->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
  // Added to the window so Shift+Escape works even when the menu is not shown.
  mWindow.addAction(reset);
  QAction* resetDisplay = view->addAction(tr("Reset &Display Settings"), this, &TMainView::resetEverything);
  resetDisplay->setObjectName(QStringLiteral("actResetDisplay"));
}

void TMainView::applyToolbars() {
  const TSettings& settings = *mServices.settings;
  // Large images use 32-pixel icons; otherwise 22.
  const int iconSize = settings.largeToolbarImages ? 32 : 22;
  for (int n = 0; n < TSettings::kToolbarCount; ++n) {
    const auto entry = static_cast<size_t>(n);
    const bool on = settings.toolbarVisible[entry];
    if (QAction* item = mToolbarSwitches[entry]) {
      // Blocking signals stops the switch's handler from writing the setting back and calling
      // applyToolbars() again.
      const QSignalBlocker quiet(item);
      item->setChecked(on);
    }
    QToolBar* bar = mToolbars[entry];
    // Entries without a bar here only have their switch synchronised.
    if (!bar) continue;
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setToolButtonStyle(settings.toolbarTitles ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // A bar whose feature has brought no commands yet stays out of the way;
    // its switch keeps the user's choice for when it has some.
    const bool hasCommands = !bar->actions().isEmpty();
    bar->setVisible(on && hasCommands);
    if (QAction* item = mToolbarSwitches[entry]) item->setEnabled(hasCommands);
  }
  // The status bar and menu bar follow their entries directly, whatever commands they hold.
  mWindow.statusBar()->setVisible(settings.toolbarVisible[kStatusBarEntry]);
  mWindow.menuBar()->setVisible(settings.toolbarVisible[kMenuBarEntry]);
}

void TMainView::setSimpleUser(bool on, bool refresh) {
  // An unchanged value returns at once, so repeated calls do not walk every action.
  if (on == mSimpleUser) return;
  mSimpleUser = on;
  mServices.settings->simpleUserInterface = on;
  // The search is recursive but covers only actions that exist now, so actions made later follow
  // the switch only when it is next changed.
  for (QAction* action : mWindow.findChildren<QAction*>()) {
    if (hiddenWhenSimple().contains(action->objectName()))
      action->setVisible(!on);
    else if (shownOnlyWhenSimple().contains(action->objectName()))
      action->setVisible(on);
  }
  // With refresh false the caller can apply the bars later, in one step.
  if (refresh) applyToolbars();
}

void TMainView::applyPanels() {
  if (!mSplitter) return;
  // Before the first layout the splitter's width can be 0; the window's width is used instead.
  const int total = mSplitter->width() > 0 ? mSplitter->width() : mWindow.width();
  const int grid = mServices.settings->fileGridWidth;
  // With total 900: a grid width of 0 gives left 300 and right 600; a grid width of 800 gives left
  // min(800, 700) = 700 and right max(200, 200) = 200.
  const int left = grid > 0 ? std::min(grid, total - 200) : total / 3;
  mSplitter->setSizes({left, std::max(total - left, 200)});
}

void TMainView::resetEverything() {
  TViewReset::Actions actions;
  // The reset rules are in TViewReset; these callbacks give it this window's bars, size and
  // panels.
  actions.showToolbars = [this] { applyToolbars(); };
  actions.windowSize = [this] { return mWindow.size(); };
  actions.resizeWindow = [this](QSize size) { mWindow.resize(size); };
  actions.measurePanels = [this] {
    TWindowPlacement::Panels panels;
    panels.clientHeight = mWindow.centralWidget()->height();
    panels.usableHeight = mWindow.centralWidget()->height();
    return panels;
  };
  actions.applyPanels = [this] { applyPanels(); };
  TViewReset::resetEverything(*mServices.settings, screenOf(&mWindow), actions);
}

void TMainView::resetSettingsCommand() {
  // The zoom window, search and full-screen grid come with their features.
  TViewReset::Undo undo;
  // The callbacks read the flags when called, not now. Without the full-screen hooks the window
  // counts as not full screen, and leaving does nothing.
  undo.slideshowRunning = [this] { return mServices.flags->slideshowRunning; };
  undo.stopSlideshow = [this] { mServices.flags->slideshowRunning = false; };
  undo.fullScreen = [this] { return mFullScreenShown && mFullScreenShown(); };
  undo.leaveFullScreen = [this] {
    if (mLeaveFullScreen) mLeaveFullScreen();
  };
  mServices.beginDialog();
  (void)TViewReset::resetSettingsCommand(undo, mServices.prompter(), [this] { resetEverything(); });
  mServices.endDialog();
}

void TMainView::showNote(int note, int option) {
  Q_UNUSED(option)
  TSettings& settings = *mServices.settings;
  // Both the note's rules and an empty text can suppress it, and neither opens a dialog or calls
  // beginDialog.
  if (!mNotes.shouldShow(note, settings, mServices.flags->slideshowRunning)) return;
  if (mNotes.text(note).isEmpty()) return;
  mServices.beginDialog();
  // A stack dialog shown with exec(), so the code below runs only after the user closes it.
  QDialog box(&mWindow);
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
  // An unticked box passes true, meaning the note may be shown again.
  mNotes.markShown(note, !again->isChecked(), settings);
  mServices.endDialog();
}

void TMainView::showScanSummary(const TScanReport& report, const QString& title) {
  // Not modal: the summary stays up while the user goes on working.
  auto* box = new QMessageBox(QMessageBox::Information, tr("Summary: %1").arg(title),
                              TScanSummary::text(report), QMessageBox::Ok, &mWindow);
  box->setObjectName(QStringLiteral("dlgScanSummary"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  const QString details = TScanSummary::details(report);
  // The details pane appears only when there are details.
  if (!details.isEmpty()) box->setDetailedText(details);
  box->setWindowModality(Qt::NonModal);
  box->show();
  // The status bar gets the same summary text as the box.
  mServices.statusText(TScanSummary::text(report));
}
