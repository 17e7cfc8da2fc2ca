// The main window's side of the keywords: the "Keywords" tool window in a
// dock, its menu, and the files its commands act on.
#include "TKeywordPanel.h"

#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TFileRecord.h"
#include "catalog/TdmCatalogData.h"
#include "filelist/TFileListView.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"
#include "search/TSearchPanel.h"

#include <QAction>
#include <QListView>
#include <QTableView>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

TKeywordPanel::TKeywordPanel(const TMainServices& services, const TPlaces& places, QObject* parent)
    : QObject(parent), mServices(services) {
  TMainContext* context = mServices.context;
  TSettings* settings = mServices.settings;
  TKeywordWindow::THooks hooks;
  hooks.selectedFiles = [this] { return selectedFileRecords(); };
  hooks.haveSelectedFiles = [this, context] { return activeFileList() && context->selectedCount() > 0; };
  hooks.currentFileID = [this, context]() -> qint64 {
    if (!activeFileList()) return -1;
    // The current file when it is chosen, else the first chosen one.
    const int row = context->firstChosenRow();
    if (row < 0) return -1;
    const QList<TFileRecord> records = fileRecordsOf({context->fileAt(row)});
    return records.isEmpty() ? -1 : records.first().FileID;
  };
  hooks.beginDialog = mServices.beginDialog;
  hooks.endDialog = mServices.endDialog;
  hooks.useKeywordPicker = [settings] { return settings->rcAddKeywordDlg; };
  hooks.setUseKeywordPicker = [settings](bool on) { settings->rcAddKeywordDlg = on; };
  TdmCatalogData* catalog = mServices.catalog();
  QMainWindow* window = places.window;
  mWindow = new TKeywordWindow(*catalog, std::move(hooks), window);

  mDock = new QDockWidget(tr("Keywords"), window);
  mDock->setObjectName(QStringLiteral("dckKeywords"));
  mDock->setWidget(mWindow);
  window->addDockWidget(Qt::RightDockWidgetArea, mDock);
  QAction* show = mDock->toggleViewAction();
  show->setObjectName(QStringLiteral("actShowKeywords"));
  show->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_K));

  QMenu* menu = new QMenu(tr("Ke&ywords"), window);  // Alt+K creates a keyword
  menu->menuAction()->setObjectName(QStringLiteral("mnuKeywords"));
  window->menuBar()->insertMenu(places.menuBefore, menu);
  menu->addAction(show);
  menu->addSeparator();
  menu->addActions(mWindow->commands());
  window->addActions(mWindow->commands());
  if (QToolBar* bar = places.toolbar) {
    bar->addAction(show);
    for (QAction* action : mWindow->commands())
      if (action->objectName() == u"actNewKeyword" || action->objectName() == u"actEditKeywords")
        bar->addAction(action);
  }

  for (QAbstractItemView* list : places.fileLists) acceptKeywordDropsOn(list);
  if (TSearchPanel* search = places.searchPanel) {
    acceptKeywordDropsOn(search->fileList()->grid());
    acceptKeywordDropsOn(search->fileList()->thumbs());
    // The search trees show "All Keywords" itself, with selections of their own.
    search->shareKeywordModel(mWindow->allKeywordsModel());
    mWindow->addTree(search->searchTree());
    mWindow->addTree(search->excludeTree());
  }
  connect(
      catalog, &TdmCatalogData::catalogOpened, mWindow, [this] { mWindow->refresh(false); },
      Qt::QueuedConnection);
  // "Keywords of File" follows the current file of the list shown, whichever
  // it is (a new list brings a selection change of its own).
  for (const auto signal : {&TMainContext::currentChanged, &TMainContext::selectionChanged})
    connect(context, signal, mWindow, [this] { mWindow->refresh(true); });
  mWindow->refresh(false);
}

void TKeywordPanel::acceptKeywordDropsOn(QAbstractItemView* list) {
  if (!list) return;
  mWindow->acceptKeywordDrops(list, [this, list](const QPoint& at) {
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

QAbstractItemView* TKeywordPanel::activeFileList() const {
  const TMainContext& context = *mServices.context;
  // Members of an archive carry no keywords.
  if (!context.rowsAreFiles()) return nullptr;
  return context.list();
}

QList<TFileRecord> TKeywordPanel::selectedFileRecords() const {
  if (!activeFileList()) return {};
  return fileRecordsOf(mServices.context->selectedFiles(false));
}

QList<TFileRecord> TKeywordPanel::fileRecordsOf(const QList<TListedFile>& files) const {
  QList<TFileRecord> records;
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || !catalog->active()) return records;
  records.reserve(files.size());
  for (const TListedFile& file : files) {
    TFileRecord record;
    if (file.fileID >= 0)
      record.FileID = file.fileID;
    else if (!file.fullName
                  .isEmpty())  // not looked up yet, or not in the catalog: the insertion question follows
      catalog->setFileRecordByFileName(record, file.fullName, true);
    if (record.FileID >= 0 || !record.FullName.isEmpty()) records.append(record);
  }
  return records;
}
