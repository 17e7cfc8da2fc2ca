// The main window's side of the keywords: the "Keywords" tool window in a
// dock, its menu, and the files its commands act on.
#include "TfrmMain.h"

#include "catalog/TFileRecord.h"
#include "catalog/TdmCatalogData.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"
#include "search/TCatalogListModel.h"
#include "search/TFolderListModel.h"
#include "search/TSearchPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace {

// The rows a list's selection covers, in order.
QList<int> selectedRows(const QAbstractItemView* list) {
  QList<int> rows;
  if (!list || !list->selectionModel()) return rows;
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
    if (!rows.contains(index.row())) rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

constexpr int kKeywordsToolbar = 8;

}  // namespace

void TfrmMain::buildKeywordWindow() {
  TKeywordWindow::THooks hooks;
  hooks.selectedFiles = [this] { return selectedFileRecords(); };
  hooks.haveSelectedFiles = [this] { return !selectedRows(activeFileList()).isEmpty(); };
  hooks.currentFileID = [this]() -> qint64 {
    const QAbstractItemView* list = activeFileList();
    if (!list) return -1;
    int row = list->currentIndex().row();
    if (row < 0 || !list->selectionModel()->isRowSelected(row, {})) {
      const QList<int> rows = selectedRows(list);
      row = rows.isEmpty() ? -1 : rows.first();
    }
    if (row < 0) return -1;
    const QList<TFileRecord> records = fileRecordsOf(list, {row});
    return records.isEmpty() ? -1 : records.first().FileID;
  };
  hooks.beginDialog = [this] { beginDialogDisplay(); };
  hooks.endDialog = [this] { endDialogDisplay(); };
  hooks.useKeywordPicker = [this] { return mSettings.rcAddKeywordDlg; };
  hooks.setUseKeywordPicker = [this](bool on) { mSettings.rcAddKeywordDlg = on; };
  mKeywordWindow = new TKeywordWindow(*mCatalog, std::move(hooks), this);

  mKeywordDock = new QDockWidget(tr("Keywords"), this);
  mKeywordDock->setObjectName(QStringLiteral("dckKeywords"));
  mKeywordDock->setWidget(mKeywordWindow);
  addDockWidget(Qt::RightDockWidgetArea, mKeywordDock);
  QAction* show = mKeywordDock->toggleViewAction();
  show->setObjectName(QStringLiteral("actShowKeywords"));
  show->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_K));

  QMenu* menu = new QMenu(tr("Ke&ywords"), this);  // Alt+K creates a keyword
  menu->menuAction()->setObjectName(QStringLiteral("mnuKeywords"));
  menuBar()->insertMenu(mViewMenu ? mViewMenu->menuAction() : nullptr, menu);
  menu->addAction(show);
  menu->addSeparator();
  menu->addActions(mKeywordWindow->commands());
  addActions(mKeywordWindow->commands());
  if (QToolBar* bar = mToolbars[kKeywordsToolbar]) {
    bar->addAction(show);
    for (QAction* action : mKeywordWindow->commands())
      if (action->objectName() == u"actNewKeyword" || action->objectName() == u"actEditKeywords") bar->addAction(action);
  }

  acceptKeywordDropsOn(mFolderGrid);
  acceptKeywordDropsOn(mFolderThumbs);
  if (mSearchPanel) {
    acceptKeywordDropsOn(mSearchPanel->resultList());
    // The search trees show "All Keywords" itself, with selections of their own.
    mSearchPanel->shareKeywordModel(mKeywordWindow->allKeywordsModel());
    mKeywordWindow->addTree(mSearchPanel->searchTree());
    mKeywordWindow->addTree(mSearchPanel->excludeTree());
  }
  connect(mCatalog, &TdmCatalogData::catalogOpened, mKeywordWindow, [this] { mKeywordWindow->refresh(false); },
          Qt::QueuedConnection);
  connect(mTabs, &QTabWidget::currentChanged, mKeywordWindow, [this] { mKeywordWindow->refresh(true); });
  mKeywordWindow->refresh(false);
}

void TfrmMain::acceptKeywordDropsOn(QAbstractItemView* list) {
  if (!mKeywordWindow || !list) return;
  mKeywordWindow->acceptKeywordDrops(list, [this, list](const QPoint& at) {
    // A drop on a selected file acts on the whole selection, elsewhere on that file alone.
    const int row = list->indexAt(at).row();
    if (row < 0) return QList<TFileRecord>{};
    const QList<int> rows = selectedRows(list);
    return fileRecordsOf(list, rows.contains(row) ? rows : QList<int>{row});
  });
}

QAbstractItemView* TfrmMain::activeFileList() const {
  // Members of an archive carry no keywords; favorites are worked in their own tab.
  if ((mTabs->currentIndex() == kTabFolders && mInArchive) || mTabs->currentIndex() == kTabFavorites) return nullptr;
  return shownFileList();
}

QList<TFileRecord> TfrmMain::selectedFileRecords() const {
  const QAbstractItemView* list = activeFileList();
  return fileRecordsOf(list, selectedRows(list));
}

QList<TFileRecord> TfrmMain::fileRecordsOf(const QAbstractItemView* list, const QList<int>& rows) const {
  QList<TFileRecord> records;
  if (!list || !mCatalog || !mCatalog->active()) return records;
  records.reserve(rows.size());
  for (const int row : rows) {
    TFileRecord record;
    if (list == mFolderGrid || list == mFolderThumbs) {
      const TWorkingEntry* entry = mFolderFiles->entryAt(row);
      if (!entry) continue;
      if (entry->FileID >= 0)
        record.FileID = entry->FileID;
      else  // not looked up yet, or not in the catalog: the insertion question follows
        mCatalog->setFileRecordByFileName(record, mFolderFiles->fullName(row), true);
    } else if (mSearchPanel && list == mSearchPanel->resultList()) {
      // Search results or a catalog list, whichever the list shows.
      record.FileID = mSearchPanel->fileIDAt(row);
    }
    if (record.FileID >= 0 || !record.FullName.isEmpty()) records.append(record);
  }
  return records;
}
