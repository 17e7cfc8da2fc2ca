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

constexpr int kKeywordsToolbar = 8;

}  // namespace

void TfrmMain::buildKeywordWindow() {
  TKeywordWindow::THooks hooks;
  hooks.selectedFiles = [this] { return selectedFileRecords(); };
  hooks.haveSelectedFiles = [this] { return activeFileList() && mContext.selectedCount() > 0; };
  hooks.currentFileID = [this]() -> qint64 {
    if (!activeFileList()) return -1;
    // The current file when it is chosen, else the first chosen one.
    const QList<int> rows = mContext.selectedRows(false);
    int row = mContext.currentRow();
    if (row < 0 || !rows.contains(row)) row = rows.isEmpty() ? -1 : rows.first();
    if (row < 0) return -1;
    const QList<TFileRecord> records = fileRecordsOf({mContext.fileAt(row)});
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

  acceptKeywordDropsOn(mFoldersPage->grid());
  acceptKeywordDropsOn(mFoldersPage->thumbs());
  if (mSearchPanel) {
    acceptKeywordDropsOn(mSearchPanel->resultList());
    // The search trees show "All Keywords" itself, with selections of their own.
    mSearchPanel->shareKeywordModel(mKeywordWindow->allKeywordsModel());
    mKeywordWindow->addTree(mSearchPanel->searchTree());
    mKeywordWindow->addTree(mSearchPanel->excludeTree());
  }
  connect(mCatalog, &TdmCatalogData::catalogOpened, mKeywordWindow, [this] { mKeywordWindow->refresh(false); },
          Qt::QueuedConnection);
  // "Keywords of File" follows the current file of the list shown, whichever it is.
  for (const auto signal : {&TMainContext::currentChanged, &TMainContext::selectionChanged, &TMainContext::listChanged})
    connect(&mContext, signal, mKeywordWindow, [this] { mKeywordWindow->refresh(true); });
  mKeywordWindow->refresh(false);
}

void TfrmMain::acceptKeywordDropsOn(QAbstractItemView* list) {
  if (!mKeywordWindow || !list) return;
  mKeywordWindow->acceptKeywordDrops(list, [this, list](const QPoint& at) {
    // A drop on a chosen file acts on the whole choice, elsewhere on that file alone.
    const QModelIndex under = list->indexAt(at);
    if (!under.isValid() || !list->selectionModel()) return QList<TFileRecord>{};
    QList<TListedFile> files;
    if (list->selectionModel()->isSelected(under)) {
      QList<int> rows;
      for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row())) rows.append(index.row());
      std::sort(rows.begin(), rows.end());
      for (const int row : rows) files.append(TListedFile::at(list->model()->index(row, 0)));
    } else {
      files.append(TListedFile::at(under));
    }
    return fileRecordsOf(files);
  });
}

QAbstractItemView* TfrmMain::activeFileList() const {
  // Members of an archive carry no keywords; favorites are worked in their own tab.
  if (mContext.page() == kTabFavorites || !mContext.rowsAreFiles()) return nullptr;
  return mContext.list();
}

QList<TFileRecord> TfrmMain::selectedFileRecords() const {
  if (!activeFileList()) return {};
  return fileRecordsOf(mContext.selectedFiles(false));
}

QList<TFileRecord> TfrmMain::fileRecordsOf(const QList<TListedFile>& files) const {
  QList<TFileRecord> records;
  if (!mCatalog || !mCatalog->active()) return records;
  records.reserve(files.size());
  for (const TListedFile& file : files) {
    TFileRecord record;
    if (file.fileID >= 0)
      record.FileID = file.fileID;
    else if (!file.fullName.isEmpty())  // not looked up yet, or not in the catalog: the insertion question follows
      mCatalog->setFileRecordByFileName(record, file.fullName, true);
    if (record.FileID >= 0 || !record.FullName.isEmpty()) records.append(record);
  }
  return records;
}
