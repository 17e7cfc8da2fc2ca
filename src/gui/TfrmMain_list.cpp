// The Database menu's catalog lists: they are shown by the search panel's one
// file list, which reads the catalog in portions.
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "search/TSearchPanel.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

void TfrmMain::buildCatalogListCommands(QMenu* menu) {
  QAction* all = menu->addAction(tr("Display All DB Files"), this, &TfrmMain::displayAllDBFiles);
  all->setObjectName(QStringLiteral("actDisplayAllDBFiles"));
}

void TfrmMain::displayAllDBFiles() {
  if (!mCatalog || !mCatalog->active() || !mSearchPanel) return;
  mTabs->setCurrentIndex(kTabDatabase);
  mSearchPanel->showMode(TSearchQuery::DBMode::AllFiles);
}
