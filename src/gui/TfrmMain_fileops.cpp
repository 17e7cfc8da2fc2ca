// File commands: move, copy, rename and delete the selected files of the
// Folders tab list or of the Database tab lists; with the folder tree
// focused, the same commands act on its folder.
#include "TfrmMain.h"

#include "catalog/TdmCatalogData.h"
#include "favorites/TFavoritesFile.h"
#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "fileops/TFileDrag.h"
#include "fileops/TFileOperations.h"
#include "fileops/TdlgMove.h"
#include "fileops/TdlgOverwrite.h"
#include "fileops/TdlgRename.h"
#include "keywords/TKeywordWindow.h"
#include "platform/TSettingsStore.h"
#include "preload/TPermanentThumbs.h"
#include "search/TCatalogListModel.h"
#include "search/TFolderHistory.h"
#include "search/TFolderListModel.h"
#include "search/TSearchPanel.h"
#include "viewer/TViewerPage.h"
#include "search/TSearchResultModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

// Each command's object name is what connectFileDrags looks up with findChild to put the same
// action into the file list's pop-up menu, so a renamed object name drops that command from that
// menu.
void TfrmMain::buildFileCommands(QMenu* menu) {
  // Adds one action to the menu, with the hint used as both status tip and tooltip, and returns
  // the action.
  const auto command = [&](const QString& text, const char* name, const QKeySequence& key, const QString& hint,
                           const std::function<void()>& run) {
    QAction* action = menu->addAction(text, this, run);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    return action;
  };
  command(tr("Move File..."), "actMoveFiles", QKeySequence(Qt::ALT | Qt::Key_X), tr("Move the selected file(s)"),
          [this] { moveCopySelection(true); });
  command(tr("Copy File..."), "actCopyFiles", QKeySequence(Qt::ALT | Qt::Key_C), tr("Copy the selected file(s)"),
          [this] { moveCopySelection(false); });
  command(tr("Rename..."), "actRename", QKeySequence(Qt::Key_F2), tr("Rename the selected file(s)"),
          [this] { renameSelection(); });
  command(tr("Delete File"), "actDelete", QKeySequence(Qt::Key_Delete), tr("Delete the selected file(s)"),
          [this] { deleteSelection(false); });
  command(tr("Delete File Permanently"), "actDeleteNoRecycle", QKeySequence(Qt::SHIFT | Qt::Key_Delete),
          tr("Delete the selected file(s) without the trash"), [this] { deleteSelection(true); });
  menu->addSeparator();
}

// Collects the full names of the selected rows, skipping rows whose full name is empty; the result
// is empty when the rows are not files.
QStringList TfrmMain::selectedFiles() const {
  QStringList files;
  // The members of a listed archive are no files on disk: these commands
  // leave them alone. A file kept inside the catalog is named as its entry
  // is, and the operations treat it by its storage.
  if (!mContext.rowsAreFiles()) return files;
  for (const TListedFile& file : mContext.selectedFiles(true))
    if (!file.fullName.isEmpty()) files.append(file.fullName);
  return files;
}

// Unlike selectedFiles this does not check whether the rows are files; it keeps stored entries
// even when their full name is empty, as long as a favorite line is wanted.
QStringList TfrmMain::selectedCatalogFiles(bool storedAsFavorites) const {
  QStringList files;
  // As a favorite, a file kept inside the catalog is named by its FileID and
  // name; elsewhere by its entry.
  for (const TListedFile& file : mContext.selectedFiles(true)) {
    // With storedAsFavorites false, a stored file that has a full name is listed by that name, and
    // one without a full name is dropped.
    if (file.stored() && storedAsFavorites) {
      TWorkingEntry stored;
      stored.FileID = file.fileID;
      stored.Filename = file.name;
      stored.StorageMethod = 1;
      files.append(TFavoritesFile::lineOf(stored));
    } else if (!file.fullName.isEmpty()) {
      files.append(file.fullName);
    }
  }
  return files;
}

// Move, copy, rename and delete act on a folder only when this is true: the Folders tab is shown,
// the tree has keyboard focus and the tree has a current row. Otherwise they act on the selected
// files.
bool TfrmMain::folderTreeFocused() const {
  const QTreeView* tree = mFoldersPage->tree();
  return mTabs->currentIndex() == kTabFolders && tree->hasFocus() && tree->currentIndex().isValid();
}

// Returns an empty string when the tree has no current row.
QString TfrmMain::selectedTreeFolder() const {
  const QTreeView* tree = mFoldersPage->tree();
  return tree->currentIndex().isValid() ? mFoldersPage->treeModel()->filePath(tree->currentIndex())
                                        : QString();
}

// Builds one TFileOperations for one batch and hands it to the operation. It then reports any
// errors in a single warning and refreshes every list. Without a catalog nothing runs, and the
// empty result has zero done and no errors.
TFileOperations::TBatchResult TfrmMain::runFileOperation(
    const std::function<TFileOperations::TBatchResult(TFileOperations&)>& operation) {
  TFileOperations::TBatchResult result;
  if (!mCatalog) return result;
  beginDialogDisplay();
  // The overwrite dialog's preview choice starts from the stored ShowPreview value, or true when
  // there is no store. It is written back after the batch, so the user's last choice carries over.
  TdlgOverwrite overwrite(*mPrompter, mStore ? mStore->readBool({}, QStringLiteral("ShowPreview"), true) : true, this);
  TFileOperations operations(*mCatalog);
  operations.setOverwriteDialog(&overwrite);
  operations.setRenamePattern(mSettings.renameSuffix);
  operations.setFavorites(&favoritesPanel()->list());
  // A custom thumbnail follows its file; a file deleted for good loses it.
  // Until the first custom thumbnail makes their folder there is nothing to
  // follow, and a moved folder's files are not even listed.
  if (const QString thumbs = mFoldersPage->permanentThumbFolder();
      !thumbs.isEmpty() && QFileInfo::exists(thumbs)) {
    // An empty destination means the file was deleted, so its custom thumbnail is removed;
    // otherwise the thumbnail moves with the file. A failure is warned about at once, apart from
    // the batch's errors.
    operations.setFileFollower([this, thumbs](const QString& from, const QString& to) {
      const TStatus followed =
          to.isEmpty() ? TPermanentThumbs::remove(thumbs, from) : TPermanentThumbs::move(thumbs, from, to);
      if (!followed) mPrompter->warning(followed.message());
    });
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The operation runs inside the callback given to followFavorites, and the lambda captures
  // result by reference, so the result is only filled once that callback has run.
  mFavoritesPage->followFavorites([&] { result = operation(operations); });
  QApplication::restoreOverrideCursor();
  if (mStore) mStore->writeBool({}, QStringLiteral("ShowPreview"), overwrite.showPreview());
  // What could not be done is said once, at the end.
  if (!result.errors.isEmpty()) mPrompter->warning(result.errors.join(u'\n'));
  endDialogDisplay();
  // Runs after every batch, even one that did nothing or failed, so the lists never show files
  // from before the operation.
  afterFileOperation();
  return result;
}

void TfrmMain::afterFileOperation() {
  // The folder is listed again with newFolder false, so setDirectory keeps the selected file by
  // name. If the folder itself was moved or deleted, its parent is selected in the tree.
  if (const QString folder = mFoldersPage->currentDirectory(); !folder.isEmpty()) {
    if (QFileInfo(folder).isDir())
      mFoldersPage->setDirectory(folder, false);
    else
      mFoldersPage->selectFolderInTree(QFileInfo(folder).path());
  }
  if (searchPanel()) searchPanel()->reloadList();
  // Every table on the Database tab whose model is a catalog list runs its query again; the
  // query's status is ignored.
  for (QTableView* list : mTabs->widget(kTabDatabase)->findChildren<QTableView*>())
    if (auto* model = qobject_cast<TCatalogListModel*>(list->model())) (void)model->setQuery();
  // The viewer and the status line show the current file of the list shown
  // now, never one left over from before the operation or from another tab.
  mViewerPage->showContextFile(0);
}

void TfrmMain::moveCopySelection(bool move) {
  if (!mCatalog) return;
  // A focused tree folder is handled apart from files: the directory dialog asks for the new
  // parent and starts in the folder's current parent. Cancelling the dialog returns.
  if (folderTreeFocused()) {
    const QString folder = selectedTreeFolder();
    const QString question = (move ? tr("Where would you like to move the folder, %1?")
                                   : tr("Where would you like to copy the folder, %1?")).arg(folder);
    const QString parent = QFileDialog::getExistingDirectory(this, question, QFileInfo(folder).path());
    if (parent.isEmpty()) return;
    // For a move, the parent is listed first, so the listed folder is not the one being moved
    // away.
    if (move) mFoldersPage->selectFolderInTree(QFileInfo(folder).path());
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.moveCopyFolder(folder, parent, move);
      if (status) ++result.done;
      else result.errors.append(status.message());
      return result;
    });
    // For example, moving /a/b into /c selects /c/b, built from the chosen parent and the folder's
    // own name.
    if (move) mFoldersPage->selectFolderInTree(QDir(parent).filePath(QFileInfo(folder).fileName()));
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  TdlgMove::TSetup setup;
  setup.move = move;
  setup.count = static_cast<int>(files.size());
  // The dialog's one-file wording uses the first file's name. singleInCatalog is true only when
  // the catalog is active and that file has a FileID of 0 or more.
  setup.singleName = QFileInfo(files.first()).fileName();
  setup.singleInCatalog = mCatalog->active() && mCatalog->fullNameToFileID(files.first()) >= 0;
  // Without an earlier destination: the folder listed now, else the home folder.
  setup.startFolder = !mLastDestination.isEmpty() ? mLastDestination
                      : !mFoldersPage->currentDirectory().isEmpty()
                          ? QDir::cleanPath(mFoldersPage->currentDirectory())
                          : QDir::homePath();
  // Favourites come first, then recent folders, each converted from portable form. Folders that
  // convert to an empty path, and repeats, are left out.
  for (const QString& folder :
       mFoldersPage->folderHistory().favourites() + mFoldersPage->folderHistory().recent()) {
    const QString real = mFoldersPage->folderHistory().fromPortable(folder);
    if (!real.isEmpty() && !setup.quickLinks.contains(real)) setup.quickLinks.append(real);
  }
  setup.moveAction = mSettings.defMoveRefAction;
  setup.copyAction = mSettings.defCopyRefAction;
  setup.foldersFirst = mSettings.showDirectoryBrowserInMove;
  beginDialogDisplay();
  TdlgMove dialog(*mPrompter, setup, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  endDialogDisplay();
  if (!accepted) return;
  // The chosen reference action is remembered for the direction the dialog ended on, which can
  // differ from the command's move argument, and that direction is also what runs below.
  if (dialog.move())
    mSettings.defMoveRefAction = dialog.refAction();
  else
    mSettings.defCopyRefAction = dialog.refAction();
  moveCopyFilesTo(files, dialog.destination(), dialog.move(), dialog.refAction());
}

void TfrmMain::moveCopyFilesTo(const QStringList& files, const QString& folder, bool move, int refAction) {
  if (files.isEmpty() || folder.isEmpty()) return;
  // A relative destination resolves against the process's current directory and is cleaned. For
  // example, with /home/u as current directory, pics/../out becomes /home/u/out.
  const QString destination = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  if (move && files.contains(currentFile())) mViewerPage->setCurrentFile({});  // the viewer lets go of it
  const auto result = runFileOperation([&](TFileOperations& operations) {
    return operations.moveCopyFiles(files, destination, move, refAction);
  });
  // The destination becomes the next starting folder and a recent folder if any file was done, or
  // if it exists as a folder even though every file failed.
  if (result.done > 0 || QFileInfo(destination).isDir()) {
    mLastDestination = destination;
    mFoldersPage->folderHistory().addRecent(mFoldersPage->folderHistory().toPortable(destination));
    mFoldersPage->reloadFavouriteAndRecentDirectories();
  }
}

void TfrmMain::connectFileCommands() {
  // The commands work on several files: the thumbnail view selects them as the grid does.
  mFoldersPage->thumbs()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QTreeWidget* quickMove = mFoldersPage->quickMove();
  quickMove->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(quickMove, &QTreeWidget::customContextMenuRequested, this, [this, quickMove](const QPoint& point) {
    QTreeWidgetItem* item = quickMove->itemAt(point);
    // Group headers carry no UserRole data and the Browse item keeps its flag in UserRole + 1, so
    // only folder items open this menu.
    const QString portable = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (portable.isEmpty()) return;
    bool unmapped = false;
    const QString folder = mFoldersPage->folderHistory().fromPortable(portable, &unmapped);
    // A portable path that maps to no local folder gets no menu at all.
    if (unmapped) return;
    QMenu menu(quickMove);
    menu.addAction(tr("Move Selection Here"), this, [this, folder] { quickMoveSelection(folder, true); })
        ->setObjectName(QStringLiteral("actQuickMoveHere"));
    menu.addAction(tr("Copy Selection Here"), this, [this, folder] { quickMoveSelection(folder, false); })
        ->setObjectName(QStringLiteral("actQuickCopyHere"));
    menu.exec(quickMove->viewport()->mapToGlobal(point));
  });
}

// Shares the move dialog's remembered reference actions, picked by direction, and records the
// direction in mSettings.moveFiles before asking.
void TfrmMain::quickMoveSelection(const QString& folder, bool move) {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    // An empty selection shows this message instead of a beep.
    mPrompter->information(tr("Please select a valid destination folder for these files."));
    return;
  }
  mSettings.moveFiles = move;
  if (mSettings.confirmQuickMoveFiles &&
      mPrompter->confirm((move ? tr("Are you sure you want to move these files to %1?")
                               : tr("Are you sure you want to copy these files to %1?")).arg(folder)) !=
          TModalResult::Yes)
    return;
  moveCopyFilesTo(files, folder, move, move ? mSettings.defMoveRefAction : mSettings.defCopyRefAction);
}

void TfrmMain::renameSelection() {
  if (!mCatalog) return;
  if (folderTreeFocused()) {
    const QString folder = selectedTreeFolder();
    // A mount point is never renamed; the command only beeps.
    if (TDiskTransfer::isMountPoint(folder)) {
      QApplication::beep();
      return;
    }
    bool ok = false;
    beginDialogDisplay();
    const QString name = QInputDialog::getText(this, tr("Rename Folder"),
                                               tr("What would you like to rename the selected folder?"),
                                               QLineEdit::Normal, QFileInfo(folder).fileName(), &ok);
    endDialogDisplay();
    // Nothing happens when the dialog is cancelled, or the new name is empty or the same as the
    // old one.
    if (!ok || name.isEmpty() || name == QFileInfo(folder).fileName()) return;
    // The parent is listed before the rename, so the listed folder is not the one whose name
    // changes. Afterwards the renamed folder is selected; for example, /a/b renamed to c selects
    // /a/c.
    mFoldersPage->selectFolderInTree(QFileInfo(folder).path());
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      // Only the first 230 characters of the typed name are passed on.
      const TStatus status = operations.renameFolder(folder, name.left(230));
      if (status) ++result.done;
      else result.errors.append(tr("%1 encountered an error renaming the folder, %2").arg(QStringLiteral("Tallyframe"), folder) +
                                u'\n' + status.message());
      return result;
    });
    mFoldersPage->selectFolderInTree(QDir(QFileInfo(folder).path()).filePath(name));
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  // The dialog for each selected file in turn, until one is not answered OK;
  // its batch page renames them all at once.
  for (const QString& file : files) {
    beginDialogDisplay();
    // The dialog gets the file, the size of the whole selection and whether the file has a catalog
    // FileID.
    TdlgRename dialog(*mPrompter, file, static_cast<int>(files.size()),
                      mCatalog->active() && mCatalog->fullNameToFileID(file) >= 0, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    endDialogDisplay();
    if (!accepted) return;
    // Only the file the dialog is on is released from the viewer, including before a batch rename.
    if (file == currentFile()) mViewerPage->setCurrentFile({});
    // A batch rename covers the whole list with the dialog's stem, start number and digit count,
    // and ends the loop.
    if (dialog.batch()) {
      runFileOperation([&](TFileOperations& operations) {
        return operations.batchRename(files, dialog.stem(), dialog.start(), dialog.digits());
      });
      return;
    }
    const QString newName = dialog.newName();
    // Each single rename runs its own batch, so the lists are refreshed after every file.
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.renameFile(file, newName);
      if (status) ++result.done;
      else if (status.code() != TStatus::Code::Cancelled)
        result.errors.append(tr("An error was encountered renaming the file, %1.  Please ensure that you have write "
                                "access to the folder").arg(file) + u'\n' + status.message());
      return result;
    });
  }
}

void TfrmMain::deleteSelection(bool permanent) {
  if (!mCatalog) return;
  // Shift+Delete is this command's own choice; the saved setting stays.
  const bool lost = permanent || !mSettings.moveToRecycleBin;
  const QString how = lost ? tr("It will be deleted permanently, not moved to the trash.") : QString();
  if (folderTreeFocused()) {
    const QString folder = selectedTreeFolder();
    if (TDiskTransfer::isMountPoint(folder)) {
      QApplication::beep();
      return;
    }
    beginDialogDisplay();
    // A folder is deleted only after two confirmations. The second one offers OK and Cancel, has
    // Cancel as its default, and must return Yes.
    const bool sure =
        mPrompter->confirmDeletion(tr("FOLDER DELETION") + QStringLiteral("\n\n") +
                                   tr("Are you sure you want to remove the folder, %1?").arg(folder) +
                                   (how.isEmpty() ? QString() : QStringLiteral("\n\n") + how)) &&
        mPrompter->confirm(tr("FOLDER DELETION") + QStringLiteral("\n\n") + tr("The FOLDER, %1, will now be deleted!").arg(folder),
                           TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) == TModalResult::Yes;
    endDialogDisplay();
    if (!sure) return;
    // The parent is listed first, so the listed folder is not the one being deleted.
    mFoldersPage->selectFolderInTree(QFileInfo(folder).path());
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.deleteFolder(folder, lost);
      if (status) ++result.done;
      else result.errors.append(status.message());
      return result;
    });
    return;
  }
  // When an archive is listed on the Folders tab, the selected entries are members. They are
  // deleted by name through the archive, and selectedFiles would return nothing for them.
  if (mTabs->currentIndex() == kTabFolders && mFoldersPage->inArchive()) {
    // Members go from the archive itself (it asks first).
    QStringList members;
    for (const TWorkingEntry& entry : mFoldersPage->selectedListEntries()) members << entry.Filename;
    if (members.isEmpty())
      QApplication::beep();
    else
      mFoldersPage->archive().deleteFromArchive(members);
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  if (mSettings.confirmDeleteFile) {
    // For example, one file is named in full, while three files read "these 3 files". The
    // permanent-deletion note is added when it applies.
    const QString question = files.size() == 1
                                 ? tr("Are you sure you want to delete the file, %1?").arg(files.first())
                                 : tr("Are you sure you want to delete these %1 files?").arg(files.size());
    beginDialogDisplay();
    const bool sure = mPrompter->confirmDeletion(how.isEmpty() ? question : question + QStringLiteral("\n\n") + how);
    endDialogDisplay();
    if (!sure) return;
  }
  if (files.contains(currentFile())) mViewerPage->setCurrentFile({});
  runFileOperation([&](TFileOperations& operations) { return operations.deleteFiles(files, lost); });
  // When no confirmation was asked, a beep is the only sign that the deletion ran.
  if (!mSettings.confirmDeleteFile) QApplication::beep();
}

// --- Dragging files ----------------------------------------------------------------

QList<TDraggedFile> TfrmMain::draggedFiles(const QAbstractItemView* list) const {
  QList<TDraggedFile> files;
  // A list with no model or selection model hands over nothing.
  if (!list || !list->model() || !list->selectionModel()) return files;
  if ((list == mFoldersPage->grid() || list == mFoldersPage->thumbs()) && mFoldersPage->inArchive())
    return files;  // members are no files on disk
  QList<int> rows;
  // A selection holds one index for each selected cell, so rows are made unique and sorted. The
  // files then go in list order, each read from column 0.
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
    if (!rows.contains(index.row())) rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  for (const int row : rows) {
    const TListedFile file = TListedFile::at(list->model()->index(row, 0));
    // A file kept inside the catalog has no file on disk to hand over.
    if (file.fullName.isEmpty() || file.stored()) continue;
    // An entry not looked up yet is looked up now.
    const qint64 id = file.fileID >= 0 || !mCatalog || !mCatalog->active() ? file.fileID
                                                                          : mCatalog->fullNameToFileID(file.fullName);
    files.append({file.fullName, id});
  }
  return files;
}

void TfrmMain::connectFileDrags() {
  // The drag provider is a lambda, so the files are read from the list's selection when the drag
  // starts, not when it is wired up.
  QList<QAbstractItemView*> lists{mFoldersPage->grid(), mFoldersPage->thumbs()};
  if (searchPanel()) lists << searchPanel()->fileList()->grid() << searchPanel()->fileList()->thumbs();
  for (QAbstractItemView* list : lists) TFileDrag::startDragsFrom(list, [this, list] { return draggedFiles(list); });
  // Drops on the folder tree are taken by folderTreeDrop (the window sees
  // every event first), never by the file system model.
  mFoldersPage->tree()->viewport()->setAcceptDrops(true);

  // The file list's pop-up menu: the keywords to add and the file commands.
  QMenu* listMenu = mFoldersPage->listCommands().menu();
  // value(0) is null on an empty menu, and Qt then appends each insert. Otherwise the keyword
  // items, then the five commands in their order, then a separator all come before the menu's
  // first action.
  QAction* first = listMenu->actions().value(0);
  if (TKeywordWindow* keywords = keywordWindow()) keywords->addKeywordItems(listMenu, first);
  for (const char* name : {"actMoveFiles", "actCopyFiles", "actRename", "actDelete", "actDeleteNoRecycle"})
    if (QAction* command = findChild<QAction*>(QString::fromLatin1(name)))
      listMenu->insertAction(first, command);
  listMenu->insertSeparator(first);
}

// Returning true consumes the event, so the tree's own drag handling never sees events for its
// viewport.
bool TfrmMain::folderTreeDrop(QObject* watched, QEvent* event) {
  QTreeView* tree = mFoldersPage->tree();
  if (watched != tree->viewport()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QModelIndex index = tree->indexAt(drop->position().toPoint());
  const QString folder = index.isValid() ? mFoldersPage->treeModel()->filePath(index) : QString();
  const QList<TDraggedFile> dropped = TFileDrag::files(drop->mimeData());
  // A drag without files from TFileDrag, or with no catalog open, is refused, and the event is
  // still consumed.
  if (dropped.isEmpty() || !mCatalog) {
    drop->ignore();
    return true;
  }
  // Files may enter anywhere; only a folder under the pointer takes them.
  if (type == QEvent::DragEnter) {
    // DragEnter is accepted wherever the pointer is, so DragMove events keep coming and the target
    // can be judged folder by folder.
    drop->accept();
    return true;
  }
  // A move or drop over empty space, or over an archive or file row, is refused.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    drop->ignore();
    return true;
  }
  // Ctrl copies; otherwise the files move.
  const bool move = !(drop->modifiers() & Qt::ControlModifier);
  drop->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
  drop->accept();
  if (type != QEvent::Drop) return true;
  QStringList files;
  for (const TDraggedFile& file : dropped) files.append(file.fullName);
  // The files are moved or copied here, not by the program the drag came from.
  drop->setDropAction(Qt::IgnoreAction);
  // The work is queued, so it runs after this drop event has been handled and not inside the
  // drag's event handling.
  QMetaObject::invokeMethod(this, [this, files, folder, move] { dropFilesOnFolder(files, folder, move); },
                            Qt::QueuedConnection);
  return true;
}

void TfrmMain::dropFilesOnFolder(const QStringList& dropped, const QString& folder, bool move) {
  // The folder is compared in cleaned form.
  const QString destination = QDir::cleanPath(folder);
  QStringList files;
  for (const QString& file : dropped) {
    const QFileInfo info(file);
    // A file dropped on its own folder, or a folder on itself, stays.
    if (QDir::cleanPath(info.absolutePath()) == destination || QDir::cleanPath(info.absoluteFilePath()) == destination)
      continue;
    // Only regular files go on; dropped folders are skipped.
    if (info.isFile()) files.append(info.absoluteFilePath());
  }
  if (files.isEmpty()) return;
  if (mSettings.confirmDragDrop) {
    const QString question =
        files.size() == 1
            ? (move ? tr("Are you sure you want to move the file, %1 to %2?")
                    : tr("Are you sure you want to copy the file, %1 to %2?")).arg(files.first(), destination)
            : (move ? tr("Are you sure you want to move these %1 files to %2?")
                    : tr("Are you sure you want to copy these %1 files to %2?")).arg(files.size()).arg(destination);
    beginDialogDisplay();
    const bool sure = mPrompter->confirm(question, TPrompt::Ok | TPrompt::Cancel) == TModalResult::Yes;
    endDialogDisplay();
    if (!sure) return;
  }
  // Dropped files use the remembered reference action for their direction, the same as Quick Move.
  moveCopyFilesTo(files, destination, move, move ? mSettings.defMoveRefAction : mSettings.defCopyRefAction);
}
