/*
 * Connects the Database tab's search panel to the main window. The constructor only stores the
 * services, the tab, the page and the hooks. build() creates the panel once a catalog exists, then
 * connects it to the gauge hook, the dialog bookkeeping, tab changes and the catalog's open and
 * close. Every other method checks mPanel first, so calls made before build() do nothing.
 * applySettings() and collectSettings() copy the search settings between TSettings and the panel
 * in opposite directions.
 */
#include "TDatabasePage.h"

#include "app/TCommandTable.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "filelist/TFileListView.h"
#include "search/TSearchPanel.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>

#include <utility>

TDatabasePage::TDatabasePage(const TMainServices& services, QTabWidget* tabs, QWidget* page, THooks hooks)
    : QObject(page), mServices(services), mTabs(tabs), mPage(page), mHooks(std::move(hooks)) {}

// The lambda runs each time the context asks, so it finds the panel once built and whichever of
// its views is current.
TMainContext::TPage TDatabasePage::contextPage() const {
  // The list comes with the catalog.
  return {[this]() -> QAbstractItemView* { return mPanel ? mPanel->fileList()->currentView() : nullptr; },
          {}};
}

TModeDisplay::TTab TDatabasePage::modeTab() const {
  TModeDisplay::TTab tab;
  // 1 for search results and 2 for everything else, including "No Keywords" and the time before
  // build().
  tab.mode = [this] { return mPanel && mPanel->mode() == TSearchQuery::DBMode::Search ? 1 : 2; };
  tab.header = [this]() -> QLabel* { return mPanel ? mPanel->header() : nullptr; };
  tab.splitter = [this]() -> QSplitter* { return mPanel ? mPanel->modeSplitter() : nullptr; };
  tab.height = &TSettings::mode1Height;
  return tab;
}

void TDatabasePage::build() {
  TdmCatalogData* catalog = mServices.catalog();
  // A second call, or a call with no catalog, does nothing. A layout is made only if the page has
  // none.
  if (mPanel || !catalog) return;
  if (!mPage->layout()) new QVBoxLayout(mPage);
  mPanel = new TSearchPanel(*catalog, mServices.prompter(), *mServices.formats, mPage);
  mPage->layout()->addWidget(mPanel);
  static_cast<QBoxLayout*>(mPage->layout())->setStretchFactor(mPanel, 1);
  // kDone hides the gauge, kBusy shows it with maximum 0 as a running indicator, and any other
  // value is shown against a maximum of 100.
  connect(mPanel, &TSearchPanel::progress, this, [this](int percent) {
    // A query tells no percentage: the gauge just shows that it runs.
    if (mHooks.gauge)
      mHooks.gauge(percent != TSearchPanel::kDone, percent == TSearchPanel::kBusy ? 0 : 100, percent);
  });
  connect(mPanel, &TSearchPanel::dialogShown, this, [this](bool shown) {
    if (shown)
      mServices.beginDialog();
    else
      mServices.endDialog();
  });
  // A change of tab stops a running search.
  connect(mTabs, &QTabWidget::currentChanged, mPanel, &TSearchPanel::cancel);
  // The folder list shows the files of the chosen type as well.
  connect(mPanel, &TSearchPanel::typeFilterChosen, this, [this] {
    if (mHooks.typeFilterChosen) mHooks.typeFilterChosen();
  });
  // The caption names the list: search results or all files.
  if (auto* mode = mPanel->findChild<QComboBox*>(QStringLiteral("cmbDBMode")))
    connect(mode, &QComboBox::currentIndexChanged, this, &TDatabasePage::modeChanged);
  // Queued: the panel handles the opening from the event loop, after the catalog's emitting call
  // has returned.
  connect(catalog, &TdmCatalogData::catalogOpened, mPanel, &TSearchPanel::catalogOpened,
          Qt::QueuedConnection);
  // Closing the catalog stops a search that is still running.
  connect(catalog, &TdmCatalogData::catalogClosed, mPanel, &TSearchPanel::cancel);
  // A first filter and the keywords; applySettings() later replaces the filter with the saved
  // index.
  mPanel->createFilter(0);
  mPanel->refreshKeywords();
}

void TDatabasePage::buildCatalogListCommands(QMenu* menu) {
  TCommand all;
  all.id = QStringLiteral("actDisplayAllDBFiles");
  all.text = tr("Display All DB Files");
  all.run = [this] { displayAllDBFiles(); };
  menu->addAction(mServices.commands->add(std::move(all)));
}

void TDatabasePage::displayAllDBFiles() {
  const TdmCatalogData* catalog = mServices.catalog();
  // Needs an active catalog and a built panel. The tab is switched first so the list is visible;
  // showMode() reloads even when that mode is already shown.
  if (!catalog || !catalog->active() || !mPanel) return;
  mTabs->setCurrentWidget(mPage);
  mPanel->showMode(TSearchQuery::DBMode::AllFiles);
}

void TDatabasePage::applySettings() {
  if (!mPanel) return;
  const TSettings& settings = *mServices.settings;
  TSearchPanel::TOptions options;
  // The simplified interface counts as off when no hook is set.
  options.simpleUser = mHooks.simpleUser && mHooks.simpleUser();
  options.dbSearchOnly = settings.dbSearchOnly;
  options.hideAssignedInstantly = settings.hideAssignedInstantly;
  options.beepOnAction = settings.beepOnAction;
  options.debug = mHooks.debug;
  options.recordCache = settings.dbRecordCache;
  options.confirmDBLoad = settings.confirmDBLoad;
  // The catalog list may be read in portions: its sort is the one for partial loading.
  options.sortColumn = settings.cachedSortColumn;
  options.sortAscending = settings.cachedSortAscending;
  mPanel->setOptions(options);
  mPanel->setSearchMethod(settings.searchMethod);
  mPanel->createFilter(settings.currentFilter);
}

// Reads back what the user changed in the panel: the method, the filter index and the catalog
// list's sort.
void TDatabasePage::collectSettings() {
  if (!mPanel) return;
  TSettings& settings = *mServices.settings;
  settings.searchMethod = mPanel->searchMethod();
  settings.currentFilter = mPanel->currentFilter();
  settings.cachedSortColumn = mPanel->options().sortColumn;
  settings.cachedSortAscending = mPanel->options().sortAscending;
}

void TDatabasePage::cancelSearch() {
  // Does nothing before build().
  if (mPanel) mPanel->cancel();
}
