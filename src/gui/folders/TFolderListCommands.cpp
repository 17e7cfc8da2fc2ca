/*
 * Wires the menus and keys of the folders page's file list. This covers the File List submenu of
 * the View menu, with presentation modes, favourite folders and navigation, and the list's context
 * menu, with archive commands, removing and reordering entries, and locating a file. It also
 * handles row activation and letter jumps. Commands act through TFoldersPage on its working list
 * and list model, and archive work goes to the page's TArchiveCommands. After the working list
 * changes, refillFolderList() rebuilds the model and restores the current row by key, or by the
 * old row clamped to the new size.
 */
#include "TFolderListCommands.h"

#include "TArchiveCommands.h"
#include "TFoldersPage.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "filelist/TFileListView.h"
#include "intake/TFolderFileList.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QTableView>

#include <algorithm>

TFolderListCommands::TFolderListCommands(const TMainServices& services, TFoldersPage& page, QMenu* viewMenu)
    : mServices(services), mPage(page) {
  // Without a View menu, the File List submenu and its navigation shortcuts are not made.
  if (viewMenu) buildFileListMenu(viewMenu);

  mFolderListMenu = new QMenu(mServices.window);
  mFolderListMenu->setObjectName(QStringLiteral("mnuFolderList"));
  // Adds one named action with its slot on this object, and returns it for later enabling, hiding
  // or shortcuts.
  const auto add = [this](const char* name, const QString& caption, auto&& slot) {
    QAction* action = mFolderListMenu->addAction(caption, this, std::forward<decltype(slot)>(slot));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  // What an archive offers; hidden while a folder is listed.
  QList<QAction*> archiveActions;
  // Members are named by the selected entries' file names; with nothing selected, no folder is
  // asked for.
  archiveActions << add("actExtractSelected", tr("E&xtract Selected..."), [this] {
    QStringList members;
    for (const TWorkingEntry& entry : mPage.selectedListEntries()) members << entry.Filename;
    if (members.isEmpty()) return;
    const QString folder =
        QFileDialog::getExistingDirectory(mServices.window, tr("Extract to"), QDir::homePath());
    if (!folder.isEmpty()) mPage.archive().extractFromArchive(members, folder);
  });
  archiveActions << add("actExtractAll", tr("Extract &All..."), [this] {
    const QString folder =
        QFileDialog::getExistingDirectory(mServices.window, tr("Extract to"), QDir::homePath());
    if (!folder.isEmpty()) mPage.archive().extractFromArchive({}, folder);
  });
  archiveActions << add("actAddToArchive", tr("A&dd Files to Zip..."), [this] {
    const QStringList files =
        QFileDialog::getOpenFileNames(mServices.window, tr("Add Files to Zip"), QDir::homePath());
    if (!files.isEmpty()) mPage.archive().addToArchive(files);
  });
  archiveActions << add("actAddFolderToArchive", tr("Add &Folder to Zip..."), [this] {
    const QString folder =
        QFileDialog::getExistingDirectory(mServices.window, tr("Add Folder to Zip"), QDir::homePath());
    if (!folder.isEmpty()) mPage.archive().addToArchive({folder});
  });
  archiveActions << add("actDeleteFromArchive", tr("De&lete from Zip"), [this] {
    QStringList members;
    for (const TWorkingEntry& entry : mPage.selectedListEntries()) members << entry.Filename;
    if (!members.isEmpty()) mPage.archive().deleteFromArchive(members);
  });
  // The separator is collected with the archive actions so it hides with them.
  archiveActions << mFolderListMenu->addSeparator();
  add("actAddToNewArchive", tr("Add Files to &New Zip..."), [this] {
    const QStringList files =
        QFileDialog::getOpenFileNames(mServices.window, tr("Add Files to New Zip"), mPage.currentDirectory());
    if (files.isEmpty()) return;
    QString archive = QFileDialog::getSaveFileName(mServices.window, tr("New Zip"), mPage.currentDirectory(),
                                                   tr("ZIP archives (*.zip)"));
    if (archive.isEmpty()) return;
    // A name without the .zip ending gets one. The check ignores case, so "Photos.ZIP" is kept as
    // it is.
    if (!archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) archive += QStringLiteral(".zip");
    mPage.archive().addToArchive(files, archive);
  });

  QAction* remove = add("actRemoveFromList", tr("&Remove from List"), [this] {
    QList<qint64> keys;
    // Entries are removed by their keys, not by their rows.
    for (const TWorkingEntry& entry : mPage.selectedListEntries()) keys << entry.KeyID;
    removeFromList(keys);
  });
  QAction* up = add("actMoveUp", tr("Move &Up"), [this] { moveInList(true); });
  up->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
  QAction* down = add("actMoveDown", tr("Move Do&wn"), [this] { moveInList(false); });
  down->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
  add("actLocateFile", tr("L&ocate File..."), [this] {
    const QString file =
        QFileDialog::getOpenFileName(mServices.window, tr("Locate File"), mPage.currentDirectory());
    // The beep means the file does not exist, or its folder's listing has no row with its name.
    if (!file.isEmpty() && !locateFile(file)) QApplication::beep();
  });
  // The keys of the list's own commands work while the list has the focus.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(mPage.grid()), static_cast<QAbstractItemView*>(mPage.thumbs())}) {
    // The move shortcuts are attached to each view with a widget-with-children context, so
    // Ctrl+Shift+Up and Ctrl+Shift+Down work only while that view has focus.
    for (QAction* action : {up, down}) {
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      view->addAction(action);
    }
    // Opening a listed archive lists its members.
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
      // Activating a ZIP listed in a folder, with ZIP support on, opens it as a folder in the
      // tree. Any other entry, including one inside an archive, goes to showListedFile().
      const TWorkingEntry* entry = mPage.folderFiles()->entryAt(index.row());
      if (entry && !mPage.inArchive() && mServices.settings->zipSupport &&
          TFolderFileList::isArchive(entry->Path + entry->Filename))
        mPage.selectFolderInTree(entry->Path + entry->Filename);
      else if (entry)
        mPage.showListedFile(index.row(), 2);
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { showFolderListMenu(view, at); });
  }
  // Runs before the context menu opens. Archive actions show only inside an archive, Remove needs
  // at least one row, and Move Up and Move Down also need the list to be unsorted.
  connect(mFolderListMenu, &QMenu::aboutToShow, this, [this, archiveActions, remove, up, down] {
    for (QAction* action : archiveActions) action->setVisible(mPage.inArchive());
    const bool any = mPage.folderFiles()->rowCount() > 0;
    remove->setEnabled(any);
    // A sorted list shows the sort, not the list's own order.
    up->setEnabled(any && mPage.folderFiles()->sortColumn() < 0);
    down->setEnabled(any && mPage.folderFiles()->sortColumn() < 0);
  });
}

void TFolderListCommands::buildFileListMenu(QMenu* viewMenu) {
  // The presentation modes in the View menu: F for details, T thumbnails,
  // S small thumbs, N file names.
  QMenu* list = new QMenu(tr("File &List"), viewMenu);
  list->menuAction()->setObjectName(QStringLiteral("mnuFileList"));
  // The submenu goes before the View menu's second action. When there is no second action,
  // value(1) yields null and insertMenu appends instead.
  viewMenu->insertMenu(viewMenu->actions().value(1), list);
  auto* group = new QActionGroup(list);
  // The array index is the mode number passed to setFileDisplayMode() and setPresentation(): 0
  // full details, 1 thumbnails, 2 small thumbs, 3 file names.
  const char* const names[] = {"actFullDetails", "actThumbnails", "actSmallThumbs", "actFilenames"};
  const QString captions[] = {tr("&Full Details"), tr("&Thumbnails"), tr("&Small Thumbs"), tr("File &Names")};
  for (int mode = 0; mode < 4; ++mode) {
    QAction* action = list->addAction(captions[mode]);
    action->setObjectName(QString::fromLatin1(names[mode]));
    action->setCheckable(true);
    group->addAction(action);
    // The presentation of the shown tab's list; the tab stays.
    connect(action, &QAction::triggered, this, [this, mode] {
      // When the folders page is shown, it switches its own mode. Otherwise the shown tab's list
      // switches and the page follows it. With neither, nothing happens.
      if (mPage.shown()) {
        mPage.setFileDisplayMode(mode);
      } else if (TFileListView* other = mPage.shownList()) {
        other->setPresentation(mode);
        mPage.followShownList();
      }
    });
  }
  connect(list, &QMenu::aboutToShow, this, [this, group] {
    const TFileListView* other = mPage.shownList();
    // The tick follows the list on screen; when no list is shown, the previous tick stays.
    const int mode = mPage.shown() ? mPage.fileDisplayMode() : other ? other->presentation() : -1;
    if (mode >= 0) group->actions().at(mode)->setChecked(true);
  });
  list->addSeparator();
  QAction* favourite = list->addAction(tr("&Add Folder to Favourites"), this,
                                       [this] { mPage.addDirectoryToFavourites(mPage.currentDirectory()); });
  favourite->setObjectName(QStringLiteral("actAddFavouriteFolder"));
  QAction* unfavourite = list->addAction(tr("&Remove Folder from Favourites"), this, [this] {
    mPage.removeDirectoryFromFavourites(mPage.currentDirectory());
  });
  unfavourite->setObjectName(QStringLiteral("actRemoveFavouriteFolder"));
  QAction* clear =
      list->addAction(tr("&Clear Favourite Folders"), this, [this] { mPage.clearFavouriteFolders(); });
  clear->setObjectName(QStringLiteral("actClearFavouriteFolders"));
  // Moving through the list, from the File List menu (so the keys work
  // wherever the focus is).
  list->addSeparator();
  struct Step {
    const char* name;
    const char* caption;
    TNavigation step;
    QKeySequence keys;
  };
  // Captions are only marked for translation here; they are translated when each action is made
  // below.
  const Step steps[] = {
      {"actFirstFile", QT_TR_NOOP("F&irst File"), TNavigation::First, QKeySequence(Qt::CTRL | Qt::Key_Home)},
      {"actPreviousFile", QT_TR_NOOP("&Previous File"), TNavigation::Previous,
       QKeySequence(Qt::CTRL | Qt::Key_Comma)},
      {"actNextFile", QT_TR_NOOP("Ne&xt File"), TNavigation::Next, QKeySequence(Qt::CTRL | Qt::Key_Period)},
      {"actLastFile", QT_TR_NOOP("&Last File"), TNavigation::Last, QKeySequence(Qt::CTRL | Qt::Key_End)},
      {"actPreviousPage", QT_TR_NOOP("Previous Pa&ge"), TNavigation::PreviousPage,
       QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
      {"actNextPage", QT_TR_NOOP("Next Pag&e"), TNavigation::NextPage,
       QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
  };
  // navigateFileList() returns true only for Next at the end of the list, and that case beeps.
  for (const Step& step : steps) {
    QAction* action = list->addAction(tr(step.caption));
    action->setObjectName(QString::fromLatin1(step.name));
    action->setShortcut(step.keys);
    const TNavigation where = step.step;
    // The list shown moves, whichever tab shows it.
    connect(action, &QAction::triggered, this, [this, where] {
      if (navigateFileList(where) && where == TNavigation::Next) QApplication::beep();
    });
  }
}

// The point arrives in viewport coordinates, so it is mapped from the viewport rather than from
// the view.
void TFolderListCommands::showFolderListMenu(QAbstractItemView* view, const QPoint& at) {
  mFolderListMenu->popup(view->viewport()->mapToGlobal(at));
}

// Serves an event filter, whose caller passes only key events, since the cast has no type check.
// It takes keys only on the grid or thumbnails, without Ctrl, Alt or Meta, that type one letter or
// digit. Returning true keeps the key from the view.
bool TFolderListCommands::folderListKey(QObject* watched, QEvent* event) {
  if (watched != mPage.grid() && watched != mPage.thumbs()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  if (text.size() != 1 || !text.at(0).isLetterOrNumber()) return false;
  // A letter goes to the next file whose name starts with it (the views'
  // own search would look for a typed word instead).
  jumpToLetter(text.at(0));
  return true;
}

// Steps the current row of the context's list. It returns true only when Next cannot go on: there
// is no model, or the current row is still the last one after fetching more. Otherwise it steps
// through the context and returns false.
bool TFolderListCommands::navigateFileList(TNavigation step) {
  const QAbstractItemView* view = mServices.context->list();
  QAbstractItemModel* model = view ? view->model() : nullptr;
  // With no list or model, Next reports the end and other steps do nothing.
  if (!model) return step == TNavigation::Next;
  if (step == TNavigation::Next) {
    // A lazily filled model is asked once for more rows before the end is reported.
    if (mServices.context->currentRow() + 1 >= model->rowCount() && model->canFetchMore({}))
      model->fetchMore({});
    if (mServices.context->currentRow() + 1 >= model->rowCount()) return true;
  }
  // A page is what the list shows at once.
  const QRect room = view->viewport()->rect();
  const int top = view->indexAt(room.topLeft() + QPoint(2, 2)).row();
  const int bottom = view->indexAt(room.bottomRight() - QPoint(2, 2)).row();
  // Rows per page are the distance between the items found 2 pixels inside the top-left and
  // bottom-right corners of the viewport. For example, rows 4 to 19 visible give 15. If either
  // probe misses, or only one row is visible, 10 is used.
  const int pageRows = top >= 0 && bottom > top ? bottom - top : 10;
  using TStep = TMainContext::TStep;
  // Indexed by the TNavigation value cast to int, so its order has to follow that enum's order.
  static constexpr TStep kSteps[] = {TStep::First, TStep::Previous,     TStep::Next,
                                     TStep::Last,  TStep::PreviousPage, TStep::NextPage};
  // A list without a current file starts at its first.
  if (!mServices.context->step(kSteps[static_cast<int>(step)], pageRows) &&
      mServices.context->currentRow() < 0)
    mServices.context->setCurrentRow(0);
  return false;
}

// Makes the row with this entry key current and scrolls both views to it; returns false when no
// row has the key.
bool TFolderListCommands::selectByKey(qint64 key) {
  const int row = mPage.folderFiles()->rowOfKey(key);
  if (row < 0) return false;
  const QModelIndex index = mPage.folderFiles()->index(row, 0);
  // Only the grid gets the current index; the thumbnail view is just scrolled to the same row.
  mPage.grid()->setCurrentIndex(index);
  mPage.grid()->scrollTo(index);
  mPage.thumbs()->scrollTo(index);
  return true;
}

// Reloads the model from the working list. The old row is read before setEntries replaces the
// rows. A positive key that is still listed becomes current. Otherwise the old row, clamped to the
// new size, does: row 7 with 5 rows left becomes row 4. An empty list leaves no current row.
void TFolderListCommands::refillFolderList(qint64 currentKey) {
  const int row = mPage.grid()->currentIndex().row();
  mPage.folderFiles()->setEntries(mPage.workingList().entries(), mPage.activeCatalog());
  if (currentKey > 0 && selectByKey(currentKey)) return;
  if (mPage.folderFiles()->rowCount() > 0)
    mPage.grid()->setCurrentIndex(
        mPage.folderFiles()->index(std::clamp(row, 0, mPage.folderFiles()->rowCount() - 1), 0));
}

void TFolderListCommands::removeFromList(const QList<qint64>& keys) {
  if (keys.isEmpty()) return;
  // Stops at the first removal that fails, after a warning. Entries removed before it stay
  // removed, and the list is refilled either way.
  for (const qint64 key : keys) {
    if (const TStatus removed = mPage.workingList().remove(key); !removed) {
      mServices.prompter().warning(removed.message());
      break;
    }
  }
  // -1 restores the current row by its old position, since the removed entries have no rows left.
  refillFolderList(-1);
  mServices.statusText(tr("%n file(s)", nullptr, static_cast<int>(mPage.folderFiles()->entries().size())));
}

bool TFolderListCommands::moveInList(bool up) {
  const TWorkingEntry* entry = mPage.folderFiles()->entryAt(mPage.grid()->currentIndex().row());
  // Moving is refused with a beep when no row is current or a sort column is set.
  if (!entry || mPage.folderFiles()->sortColumn() >= 0) {
    QApplication::beep();
    return false;
  }
  const qint64 key = entry->KeyID;
  // At either end, or where both entries list one file, a beep says so.
  if (!mPage.workingList().move(key, up)) {
    QApplication::beep();
    return false;
  }
  // The moved entry stays current by its key, wherever it now sits.
  refillFolderList(key);
  return true;
}

// Finds the next entry name starting with the letter after the current row, through
// TWorkingList::nextStartingWith(), and makes it current in the grid, scrolling both views.
bool TFolderListCommands::jumpToLetter(QChar letter) {
  QStringList names;
  for (const TWorkingEntry& entry : mPage.folderFiles()->entries()) names << entry.Filename;
  const int row = TWorkingList::nextStartingWith(names, letter, mPage.grid()->currentIndex().row());
  if (row < 0) return false;
  // For a row at or past the model's row count, rowOfName() is called with that name before an
  // index is made for the row.
  if (row >= mPage.folderFiles()->rowCount())
    mPage.folderFiles()->rowOfName(names.at(row));  // hands the row to the views
  const QModelIndex index = mPage.folderFiles()->index(row, 0);
  mPage.grid()->setCurrentIndex(index);
  mPage.grid()->scrollTo(index);
  mPage.thumbs()->scrollTo(index);
  return true;
}

// Lists the file's folder in the tree, then selects the file by name. Returns false when the file
// does not exist or the listing has no row with its name.
bool TFolderListCommands::locateFile(const QString& fullName) {
  const QFileInfo file(fullName);
  if (!file.exists()) return false;
  mPage.selectFolderInTree(file.absolutePath());
  const int row = mPage.folderFiles()->rowOfName(file.fileName());
  if (row < 0) return false;
  mPage.selectFolderFile(file.fileName());
  return true;
}
