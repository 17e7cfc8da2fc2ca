// The folder list's commands: moving through the list, jumping to a letter,
// taking entries out of the list and reordering them, locating a file, and
// the list's context menu (with the archive commands when an archive is
// listed).
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "intake/TFolderFileList.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>

#include <algorithm>
#include <set>

// Fills the File List menu (when one is given) with six navigation commands, then builds the
// folder list's context menu and wires it to the grid and thumbnail views. The context menu's
// archive actions, remove action and move actions are captured by the aboutToShow handler, so the
// menu is re-evaluated on each popup.
void TfrmMain::buildFolderListCommands(QMenu* fileList) {
  // Moving through the list, from the File List menu (so the keys work
  // wherever the focus is).
  if (fileList) {
    fileList->addSeparator();
    // One navigation command. The caption is only marked with QT_TR_NOOP here and is translated by
    // tr() when the action is created.
    struct Step {
      const char* name;
      const char* caption;
      TNavigation step;
      QKeySequence keys;
    };
    const Step steps[] = {
        {"actFirstFile", QT_TR_NOOP("F&irst File"), TNavigation::First, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"actPreviousFile", QT_TR_NOOP("&Previous File"), TNavigation::Previous, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"actNextFile", QT_TR_NOOP("Ne&xt File"), TNavigation::Next, QKeySequence(Qt::CTRL | Qt::Key_Period)},
        {"actLastFile", QT_TR_NOOP("&Last File"), TNavigation::Last, QKeySequence(Qt::CTRL | Qt::Key_End)},
        {"actPreviousPage", QT_TR_NOOP("Previous Pa&ge"), TNavigation::PreviousPage,
         QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"actNextPage", QT_TR_NOOP("Next Pag&e"), TNavigation::NextPage, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
    };
    for (const Step& step : steps) {
      QAction* action = fileList->addAction(tr(step.caption));
      action->setObjectName(QString::fromLatin1(step.name));
      action->setShortcut(step.keys);
      const TNavigation where = step.step;
      // The list shown moves, whichever tab shows it.
      connect(action, &QAction::triggered, this, [this, where] {
        // navigateFileList returns true only when Next cannot advance (no model, or the last row
        // is current even after fetching more), so the beep marks the end of the list.
        if (navigateFileList(where) && where == TNavigation::Next) QApplication::beep();
      });
    }
  }

  mFolderListMenu = new QMenu(this);
  mFolderListMenu->setObjectName(QStringLiteral("mnuFolderList"));
  // Creates an action in the context menu, connects it to the given callable on this window, names
  // it, and returns it so callers can keep a pointer.
  const auto add = [this](const char* name, const QString& caption, auto&& slot) {
    QAction* action = mFolderListMenu->addAction(caption, this, std::forward<decltype(slot)>(slot));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  // What an archive offers; hidden while a folder is listed.
  QList<QAction*> archiveActions;
  // An empty selection (with no current row) stops before the folder dialog is shown, and
  // cancelling the dialog yields an empty path, which also does nothing.
  archiveActions << add("actExtractSelected", tr("E&xtract Selected..."), [this] {
    QStringList members;
    for (const TWorkingEntry& entry : selectedListEntries()) members << entry.Filename;
    if (members.isEmpty()) return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Extract to"), QDir::homePath());
    if (!folder.isEmpty()) extractFromArchive(members, folder);
  });
  archiveActions << add("actExtractAll", tr("Extract &All..."), [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Extract to"), QDir::homePath());
    if (!folder.isEmpty()) extractFromArchive({}, folder);
  });
  archiveActions << add("actAddToArchive", tr("A&dd Files to Zip..."), [this] {
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add Files to Zip"), QDir::homePath());
    if (!files.isEmpty()) addToArchive(files);
  });
  archiveActions << add("actDeleteFromArchive", tr("De&lete from Zip"), [this] {
    QStringList members;
    for (const TWorkingEntry& entry : selectedListEntries()) members << entry.Filename;
    if (!members.isEmpty()) deleteFromArchive(members);
  });
  // The separator is kept with the archive actions so it is hidden along with them while a folder
  // is listed.
  archiveActions << mFolderListMenu->addSeparator();
  // Not among the archive actions, so it stays visible for folders too.
  add("actAddToNewArchive", tr("Add Files to &New Zip..."), [this] {
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add Files to New Zip"), mCurrentDirectory);
    if (files.isEmpty()) return;
    QString archive = QFileDialog::getSaveFileName(this, tr("New Zip"), mCurrentDirectory, tr("ZIP archives (*.zip)"));
    if (archive.isEmpty()) return;
    // The extension test ignores case: "pics" becomes "pics.zip", while "A.ZIP" is left as it is.
    if (!archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) archive += QStringLiteral(".zip");
    addToArchive(files, archive);
  });

  QAction* remove = add("actRemoveFromList", tr("&Remove from List"), [this] {
    QList<qint64> keys;
    for (const TWorkingEntry& entry : selectedListEntries()) keys << entry.KeyID;
    removeFromList(keys);
  });
  QAction* up = add("actMoveUp", tr("Move &Up"), [this] { moveInList(true); });
  up->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
  QAction* down = add("actMoveDown", tr("Move Do&wn"), [this] { moveInList(false); });
  down->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
  add("actLocateFile", tr("L&ocate File..."), [this] {
    const QString file = QFileDialog::getOpenFileName(this, tr("Locate File"), mCurrentDirectory);
    if (!file.isEmpty() && !locateFile(file)) QApplication::beep();
  });
  buildThumbnailCommands();
  // The keys of the list's own commands work while the list has the focus.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(mFolderGrid), static_cast<QAbstractItemView*>(mFolderThumbs)}) {
    for (QAction* action : {up, down}) {
      // Each action is added to both views, so its shortcut fires only while one of them or a
      // child of it has the focus.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      view->addAction(action);
    }
    // Opening a listed archive lists its members.
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
      const TWorkingEntry* entry = mFolderFiles->entryAt(index.row());
      // Archives are opened only from a plain folder listing with zip support on; inside an
      // archive an archive-named member is shown like any other file.
      if (entry && !mInArchive && mSettings.zipSupport && TFolderFileList::isArchive(entry->Path + entry->Filename))
        selectFolderInTree(entry->Path + entry->Filename);
      else if (entry) showListedFile(index.row(), 2);
    });
    // With a custom policy the view emits customContextMenuRequested with viewport coordinates,
    // which showFolderListMenu maps to global ones.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { showFolderListMenu(view, at); });
  }
  connect(mFolderListMenu, &QMenu::aboutToShow, this, [this, archiveActions, remove, up, down] {
    for (QAction* action : archiveActions) action->setVisible(mInArchive);
    const bool any = mFolderFiles->rowCount() > 0;
    remove->setEnabled(any);
    // A sorted list shows the sort, not the list's own order.
    up->setEnabled(any && mFolderFiles->sortColumn() < 0);
    down->setEnabled(any && mFolderFiles->sortColumn() < 0);
  });
}

void TfrmMain::showFolderListMenu(QAbstractItemView* view, const QPoint& at) {
  mFolderListMenu->popup(view->viewport()->mapToGlobal(at));
}

// Handles typed characters for the grid and thumbnails and returns true when the key is consumed.
// The event is cast without a type check, so only key events may be passed in.
bool TfrmMain::folderListKey(QObject* watched, QEvent* event) {
  if (watched != mFolderGrid && watched != mFolderThumbs) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Shift is not in the mask, so a capital letter still jumps while Ctrl, Alt or Meta combinations
  // go on to shortcuts.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  // Keys such as arrows or Enter have empty text and fall through to the view.
  if (text.size() != 1 || !text.at(0).isLetterOrNumber()) return false;
  // A letter goes to the next file whose name starts with it (the views'
  // own search would look for a typed word instead).
  jumpToLetter(text.at(0));
  return true;
}

// Moves the current row of whichever list mContext shows. Returns true only when Next has nowhere
// to go, and false for every other outcome.
bool TfrmMain::navigateFileList(TNavigation step) {
  const QAbstractItemView* view = mContext.list();
  QAbstractItemModel* model = view ? view->model() : nullptr;
  if (!model) return step == TNavigation::Next;
  if (step == TNavigation::Next) {
    // A model filled in portions may hold more rows than it shows: with 100 rows loaded and row 99
    // current, one more portion is fetched before the end is decided.
    if (mContext.currentRow() + 1 >= model->rowCount() && model->canFetchMore({})) model->fetchMore({});
    if (mContext.currentRow() + 1 >= model->rowCount()) return true;
  }
  // A page is what the list shows at once.
  const QRect room = view->viewport()->rect();
  // The corners are inset by 2 pixels so the probes land inside rows rather than on borders. With
  // top row 5 and bottom row 24, a page is 19 rows; an empty view or one showing a single row
  // falls back to 10.
  const int top = view->indexAt(room.topLeft() + QPoint(2, 2)).row();
  const int bottom = view->indexAt(room.bottomRight() - QPoint(2, 2)).row();
  const int pageRows = top >= 0 && bottom > top ? bottom - top : 10;
  using TStep = TMainContext::TStep;
  // Indexed by TNavigation's underlying value, so this order must follow that enum's order.
  static constexpr TStep kSteps[] = {TStep::First, TStep::Previous, TStep::Next,
                                     TStep::Last,  TStep::PreviousPage, TStep::NextPage};
  // A list without a current file starts at its first.
  if (!mContext.step(kSteps[static_cast<int>(step)], pageRows) && mContext.currentRow() < 0) mContext.setCurrentRow(0);
  return false;
}

// Makes the entry with the given key current in the grid and scrolls both views to it. Returns
// false when no listed row carries that key.
bool TfrmMain::selectByKey(qint64 key) {
  const int row = mFolderFiles->rowOfKey(key);
  if (row < 0) return false;
  const QModelIndex index = mFolderFiles->index(row, 0);
  mFolderGrid->setCurrentIndex(index);
  mFolderGrid->scrollTo(index);
  mFolderThumbs->scrollTo(index);
  return true;
}

QList<TWorkingEntry> TfrmMain::selectedListEntries() const {
  // The grid and the thumbnails share one selection; the thumbnails select
  // the first column only, so a row counts when any of its cells is selected.
  std::set<int> rows;
  // The set removes duplicate rows and keeps them ascending, so entries come back in list order.
  for (const QModelIndex& index : mFolderGrid->selectionModel()->selectedIndexes()) rows.insert(index.row());
  // Nothing selected falls back to the current row, so commands still act on one file.
  if (rows.empty() && mFolderGrid->currentIndex().isValid()) rows.insert(mFolderGrid->currentIndex().row());
  QList<TWorkingEntry> entries;
  for (const int row : rows)
    if (const TWorkingEntry* entry = mFolderFiles->entryAt(row)) entries << *entry;
  return entries;
}

// Rebuilds the model from the folder list, then restores a position: the entry with currentKey
// when it is positive and still listed, else the previous row clamped to the new size. Example:
// row 7 current and 5 rows left gives row 4; no current row (-1) gives row 0.
void TfrmMain::refillFolderList(qint64 currentKey) {
  const int row = mFolderGrid->currentIndex().row();
  mFolderFiles->setEntries(mFolderList->entries(), mCatalog && mCatalog->active() ? mCatalog : nullptr);
  if (currentKey > 0 && selectByKey(currentKey)) return;
  if (mFolderFiles->rowCount() > 0)
    mFolderGrid->setCurrentIndex(mFolderFiles->index(std::clamp(row, 0, mFolderFiles->rowCount() - 1), 0));
}

void TfrmMain::removeFromList(const QList<qint64>& keys) {
  if (keys.isEmpty()) return;
  for (const qint64 key : keys) {
    // The first failed removal stops the loop with a warning; keys removed before it stay removed.
    if (const TStatus removed = mFolderList->remove(key); !removed) {
      mPrompter->warning(removed.message());
      break;
    }
  }
  // No key is passed, so the current position is kept by row number.
  refillFolderList(-1);
  mStatusText->setText(tr("%n file(s)", nullptr, static_cast<int>(mFolderFiles->entries().size())));
}

bool TfrmMain::moveInList(bool up) {
  const TWorkingEntry* entry = mFolderFiles->entryAt(mFolderGrid->currentIndex().row());
  // Moving only makes sense in the list's own order, so a sorted list or no current entry beeps.
  if (!entry || mFolderFiles->sortColumn() >= 0) {
    QApplication::beep();
    return false;
  }
  const qint64 key = entry->KeyID;
  // At either end, or where both entries list one file, a beep says so.
  if (!mFolderList->move(key, up)) {
    QApplication::beep();
    return false;
  }
  // Refilling with the moved key keeps that entry current at its new place.
  refillFolderList(key);
  return true;
}

bool TfrmMain::jumpToLetter(QChar letter) {
  QStringList names;
  for (const TWorkingEntry& entry : mFolderFiles->entries()) names << entry.Filename;
  // The search starts from the current row and covers every entry, which can be more names than
  // rowCount() reports.
  const int row = TWorkingList::nextStartingWith(names, letter, mFolderGrid->currentIndex().row());
  if (row < 0) return false;
  if (row >= mFolderFiles->rowCount()) mFolderFiles->rowOfName(names.at(row));  // hands the row to the views
  const QModelIndex index = mFolderFiles->index(row, 0);
  mFolderGrid->setCurrentIndex(index);
  mFolderGrid->scrollTo(index);
  mFolderThumbs->scrollTo(index);
  return true;
}

// Requires the file to exist, selects its folder in the tree so the list shows that folder, then
// selects the file. Returns false when the file is missing or its name is not in the resulting
// list.
bool TfrmMain::locateFile(const QString& fullName) {
  const QFileInfo file(fullName);
  if (!file.exists()) return false;
  selectFolderInTree(file.absolutePath());
  const int row = mFolderFiles->rowOfName(file.fileName());
  if (row < 0) return false;
  selectFolderFile(file.fileName());
  return true;
}
