/*
 * Keeps the window caption, the shown tab's header title, each tab's mode-area height and the
 * selection status label in step with the display mode. Tab changes drive most of it. The
 * currentChanged handler stores the height of the tab being left, restores the height of the tab
 * arriving, redraws the caption and, when the change came from a click, asks for that mode's usage
 * tip. Heights move only after startModeHeights, so call it once the window has its settings and
 * its first tab. collectModeHeights saves the shown tab, which no tab change has stored yet. All
 * texts come from TModeTexts, fed by modePlace.
 */
#include "TModeDisplay.h"

#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"

#include <QDir>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMinModeAreaHeight = 50;
constexpr int kMinModeListHeight = 50;
// The usage tips of the display modes.
constexpr int kNoteSearchResults = 9;
constexpr int kNoteCatalogFiles = 10;
constexpr int kNoteFolderFiles = 12;
constexpr int kNoteFavorites = 14;

}  // namespace

TModeDisplay::TModeDisplay(const TMainServices& services, QTabWidget* tabs, QStatusBar* statusBar,
                           THooks hooks)
    : QObject(tabs),
      mServices(services),
      mTabs(tabs),
      mHooks(std::move(hooks)),
      mSelectionStatus(new QLabel(statusBar)) {
  mSelectionStatus->setObjectName(QStringLiteral("lblSelection"));
  statusBar->addPermanentWidget(mSelectionStatus);
  // A tab the user picks brings its mode's usage tip.
  connect(mTabs, &QTabWidget::tabBarClicked, this,
          [this](int tab) { mTabPickedByUser = tab != mTabs->currentIndex(); });
  // The click flag is set only when the clicked tab differs from the shown one, so clicking the
  // shown tab brings no tip. std::exchange clears the flag, so a later change made by code brings
  // no tip either.
  connect(mTabs, &QTabWidget::currentChanged, this, [this](int tab) {
    // The mode area keeps the height it had on each tab.
    if (mModeHeightsReady && mShownTab >= 0 && mShownTab != tab) rememberModeHeight(mShownTab);
    mShownTab = tab;
    if (mModeHeightsReady) restoreModeHeight(tab);
    updateCaption();
    if (std::exchange(mTabPickedByUser, false)) requestModeNote();
  });
}

const TModeDisplay::TTab* TModeDisplay::tab(int index) const {
  // Out-of-range indexes, including -1 from a tab widget with no current tab, give null, and every
  // caller checks for it.
  return index >= 0 && index < static_cast<int>(mHooks.tabs.size()) ? &mHooks.tabs[static_cast<size_t>(index)]
                                                                    : nullptr;
}

TModeTexts::TPlace TModeDisplay::modePlace() const {
  TModeTexts::TPlace place;
  if (const TTab* shown = tab(mTabs->currentIndex()); shown && shown->mode) place.mode = shown->mode();
  if (const TdmCatalogData* catalog = mServices.catalog(); catalog && catalog->active()) {
    place.catalogName = catalog->dbRecord().name;
    place.catalogFolder = QDir::toNativeSeparators(catalog->dbRecord().directory);
  }
  if (mHooks.folder) place.folder = mHooks.folder();
  if (mHooks.shownFolder) place.shownFolder = mHooks.shownFolder();
  if (mHooks.favoritesName) place.favoritesName = mHooks.favoritesName();
  if (mHooks.defaultFavorites) place.defaultFavorites = mHooks.defaultFavorites();
  return place;
}

void TModeDisplay::updateCaption() {
  const TModeTexts::TPlace place = modePlace();
  // Before a catalog is open the Database tab has nothing to name.
  const bool nothingShown = place.mode <= 2 && place.catalogName.isEmpty();
  mServices.window->setWindowTitle(nothingShown ? tr("Tallyframe Manager") : TModeTexts::caption(place));
  // Only the shown tab's list has a title; the others' are reset.
  const QString title = nothingShown ? QString() : TModeTexts::headerTitle(place);
  const int shown = mTabs->currentIndex();
  for (int index = 0; index < static_cast<int>(mHooks.tabs.size()); ++index) {
    const TTab& each = mHooks.tabs[static_cast<size_t>(index)];
    if (QLabel* header = each.header ? each.header() : nullptr)
      header->setText(index == shown ? title : QString());
  }
}

void TModeDisplay::rememberModeHeight(int index) {
  const TTab* shown = tab(index);
  QSplitter* splitter = shown && shown->splitter ? shown->splitter() : nullptr;
  if (!splitter || !shown->height) return;
  // A splitter that was never laid out has no height to keep.
  if (const int height = splitter->sizes().value(0); height > 0) mServices.settings->*shown->height = height;
}

void TModeDisplay::restoreModeHeight(int index) {
  const TTab* shown = tab(index);
  QSplitter* splitter = shown && shown->splitter ? shown->splitter() : nullptr;
  if (!splitter || !shown->height) return;
  const int height = mServices.settings->*shown->height;
  if (height <= 0) return;
  QList<int> sizes = splitter->sizes();
  if (sizes.size() < 2) return;
  int total = 0;
  for (const int size : sizes) total += size;
  if (total <= 0) return;
  // The list keeps room of its own; further panes (quick move) keep theirs.
  const int others = total - sizes[0] - sizes[1];
  const int room = total - others - kMinModeListHeight;
  sizes[0] = std::clamp(height, std::min(kMinModeAreaHeight, room), std::max(room, 0));
  sizes[1] = total - others - sizes[0];
  splitter->setSizes(sizes);
}

void TModeDisplay::startModeHeights() {
  mShownTab = mTabs->currentIndex();
  mModeHeightsReady = true;
  restoreModeHeight(mShownTab);
}

void TModeDisplay::collectModeHeights() {
  if (mModeHeightsReady) rememberModeHeight(mTabs->currentIndex());
}

void TModeDisplay::requestModeNote() {
  // Mode 4 and any other value fall to the favorites tip.
  switch (modePlace().mode) {
    case 1:
      mServices.requestNote(kNoteSearchResults, 0);
      break;
    case 2:
      mServices.requestNote(kNoteCatalogFiles, 0);
      break;
    case 3:
      mServices.requestNote(kNoteFolderFiles, 0);
      break;
    default:
      mServices.requestNote(kNoteFavorites, 0);
      break;
  }
}

QString TModeDisplay::endOfListText() const {
  return TModeTexts::endOfListText(modePlace().mode);
}

QString TModeDisplay::selectionDescription(bool selectedOnly) const {
  return TModeTexts::selectionDescription(modePlace(), selectedOnly);
}

void TModeDisplay::updateSelectionStatus() {
  const TMainContext& context = *mServices.context;
  TModeTexts::TSelection s;
  s.total = context.rowCount();
  s.selected = context.selectedCount();
  // Rows are one-based in the status line, so a current row of -1 shows as 0.
  s.position = context.currentRow() + 1;
  mSelectionStatus->setText(TModeTexts::statusLine(s));
}
