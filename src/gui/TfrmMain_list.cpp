// Database tab: the list of every catalog file.
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "search/TCatalogListModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

void TfrmMain::buildCatalogListCommands(QMenu* menu) {
  QAction* all = menu->addAction(tr("Display All DB Files"), this, &TfrmMain::displayAllDBFiles);
  all->setObjectName(QStringLiteral("actDisplayAllDBFiles"));
}

void TfrmMain::displayAllDBFiles() {
  if (!mCatalog || !mCatalog->active()) return;
  const bool everything = mSettings.dbRecordCache >= TCatalogListModel::kLoadAll;
  if (everything && mSettings.confirmDBLoad &&
      mPrompter->confirm(tr("Do you want to load all your DB records?")) != TModalResult::Yes)
    return;
  if (!mCatalogFiles) {
    QWidget* page = mTabs->widget(kTabDatabase);
    QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    mCatalogFiles = new QTableView(page);
    mCatalogFiles->setObjectName(QStringLiteral("grdCatalogFiles"));
    mCatalogFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    mCatalogFiles->verticalHeader()->hide();
    layout->addWidget(mCatalogFiles);
  }
  // The view asks for the next portion when it is scrolled to the end.
  auto* model = new TCatalogListModel(mCatalog->db(), mSettings.dbRecordCache, mCatalogFiles);
  if (const TStatus status = model->setQuery(); !status) mPrompter->warning(status.message());
  QAbstractItemModel* old = mCatalogFiles->model();
  mCatalogFiles->setModel(model);
  acceptKeywordDropsOn(mCatalogFiles);
  if (old) old->deleteLater();
  mTabs->setCurrentIndex(kTabDatabase);
}
