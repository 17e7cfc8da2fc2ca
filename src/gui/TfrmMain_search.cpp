// The main window's side of the Database tab's search: the panel, its
// settings, the viewer following the result list, and what stops a search.
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "search/TSearchPanel.h"

#include <QLayout>
#include <QProgressBar>
#include <QTabWidget>

void TfrmMain::buildSearchPanel() {
  auto* page = mTabs->widget(kTabDatabase);
  mSearchPanel = new TSearchPanel(*mCatalog, *mPrompter, mFormats, page);
  page->layout()->addWidget(mSearchPanel);
  static_cast<QBoxLayout*>(page->layout())->setStretchFactor(mSearchPanel, 1);
  connect(mSearchPanel, &TSearchPanel::progress, this, [this](int percent) {
    mGauge->setVisible(percent != TSearchPanel::kDone);
    // A query tells no percentage: the gauge just shows that it runs.
    mGauge->setRange(0, percent == TSearchPanel::kBusy ? 0 : 100);
    if (percent >= 0) mGauge->setValue(percent);
  });
  connect(mSearchPanel, &TSearchPanel::dialogShown, this, [this](bool shown) {
    if (shown)
      beginDialogDisplay();
    else
      endDialogDisplay();
  });
  // A change of tab stops a running search.
  connect(mTabs, &QTabWidget::currentChanged, mSearchPanel, &TSearchPanel::cancel);
  // The folder list shows the files of the chosen type as well.
  connect(mSearchPanel, &TSearchPanel::typeFilterChosen, this, [this] {
    if (!mFoldersPage->currentDirectory().isEmpty())
      mFoldersPage->setDirectory(mFoldersPage->currentDirectory(), false);
  });
  connect(mCatalog, &TdmCatalogData::catalogOpened, mSearchPanel, &TSearchPanel::catalogOpened,
          Qt::QueuedConnection);
  connect(mCatalog, &TdmCatalogData::catalogClosed, mSearchPanel, &TSearchPanel::cancel);
  mSearchPanel->createFilter(0);
  mSearchPanel->refreshKeywords();
}

void TfrmMain::applySearchSettings() {
  if (!mSearchPanel) return;
  TSearchPanel::TOptions options;
  options.simpleUser = mSimpleUser;
  options.dbSearchOnly = mSettings.dbSearchOnly;
  options.hideAssignedInstantly = mSettings.hideAssignedInstantly;
  options.beepOnAction = mSettings.beepOnAction;
  options.debug = mArguments.value(0) == u"/debug";
  options.recordCache = mSettings.dbRecordCache;
  options.confirmDBLoad = mSettings.confirmDBLoad;
  // The catalog list may be read in portions: its sort is the one for partial loading.
  options.sortColumn = mSettings.cachedSortColumn;
  options.sortAscending = mSettings.cachedSortAscending;
  mSearchPanel->setOptions(options);
  mSearchPanel->setSearchMethod(mSettings.searchMethod);
  mSearchPanel->createFilter(mSettings.currentFilter);
}

void TfrmMain::collectSearchSettings() {
  if (!mSearchPanel) return;
  mSettings.searchMethod = mSearchPanel->searchMethod();
  mSettings.currentFilter = mSearchPanel->currentFilter();
  mSettings.cachedSortColumn = mSearchPanel->options().sortColumn;
  mSettings.cachedSortAscending = mSearchPanel->options().sortAscending;
}
