#include "TFileCommands.h"

#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "favorites/TFavoritesFile.h"
#include "fileops/TDiskTransfer.h"
#include "fileops/TFileDrag.h"
#include "fileops/TdlgMove.h"
#include "fileops/TdlgOverwrite.h"
#include "fileops/TdlgRename.h"
#include "platform/TSettingsStore.h"
#include "preload/TPermanentThumbs.h"
#include "search/TFolderHistory.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

TFileCommands::TFileCommands(const TMainServices& services, QMenu* fileMenu, THooks hooks)
    : QObject(services.window), mServices(services), mHooks(std::move(hooks)) {
  buildCommands(fileMenu);
  connectQuickMove();
}

void TFileCommands::buildCommands(QMenu* fileMenu) {
  const auto command = [this](const char* id, const QString& text, const QKeySequence& key,
                              const QString& hint, std::function<void()> run) {
    TCommand made;
    made.id = QString::fromLatin1(id);
    made.text = text;
    made.shortcut = key;
    made.hint = hint;
    made.run = std::move(run);
    return mServices.commands->add(std::move(made));
  };
  mCommands = {
      command("actMoveFiles", tr("Move File..."), QKeySequence(Qt::ALT | Qt::Key_X),
              tr("Move the selected file(s)"), [this] { moveCopySelection(true); }),
      command("actCopyFiles", tr("Copy File..."), QKeySequence(Qt::ALT | Qt::Key_C),
              tr("Copy the selected file(s)"), [this] { moveCopySelection(false); }),
      command("actRename", tr("Rename..."), QKeySequence(Qt::Key_F2), tr("Rename the selected file(s)"),
              [this] { renameSelection(); }),
      command("actDelete", tr("Delete File"), QKeySequence(Qt::Key_Delete), tr("Delete the selected file(s)"),
              [this] { deleteSelection(false); }),
      command("actDeleteNoRecycle", tr("Delete File Permanently"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
              tr("Delete the selected file(s) without the trash"), [this] { deleteSelection(true); }),
  };
  addToMenu(fileMenu, fileMenu->actions().value(0));

  // The key map's moves and copies into the last destination.
  const auto lastPlace = [this](bool move) {
    if (mLastDestination.isEmpty()) {
      QApplication::beep();
      return;
    }
    moveCopyFilesTo(selectedFiles(), mLastDestination, move,
                    move ? mServices.settings->defMoveRefAction : mServices.settings->defCopyRefAction);
  };
  command("actQuickCopyLast", tr("Copy to the Last Folder"), {}, {}, [lastPlace] { lastPlace(false); });
  command("actQuickMoveLast", tr("Move to the Last Folder"), {}, {}, [lastPlace] { lastPlace(true); });
}

void TFileCommands::addToMenu(QMenu* menu, QAction* before) const {
  menu->insertActions(before, mCommands);
  menu->insertSeparator(before);
}

QStringList TFileCommands::selectedFiles() const {
  QStringList files;
  // The members of a listed archive are no files on disk: these commands
  // leave them alone. A file kept inside the catalog is named as its entry
  // is, and the operations treat it by its storage.
  if (!mServices.context->rowsAreFiles()) return files;
  for (const TListedFile& file : mServices.context->selectedFiles(true))
    if (!file.fullName.isEmpty()) files.append(file.fullName);
  return files;
}

QStringList TFileCommands::selectedCatalogFiles(bool storedAsFavorites) const {
  QStringList files;
  // As a favorite, a file kept inside the catalog is named by its FileID and
  // name; elsewhere by its entry.
  for (const TListedFile& file : mServices.context->selectedFiles(true)) {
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

bool TFileCommands::folderTreeFocused() const {
  return mHooks.folderTreeFocused();
}

QString TFileCommands::selectedTreeFolder() const {
  QTreeView* tree = mHooks.folderTree;
  return tree && tree->currentIndex().isValid() ? mHooks.folderTreeModel->filePath(tree->currentIndex())
                                                : QString();
}

TFileOperations::TBatchResult TFileCommands::runFileOperation(
    const std::function<TFileOperations::TBatchResult(TFileOperations&)>& operation) {
  TFileOperations::TBatchResult result;
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog) return result;
  TPrompter& prompter = mServices.prompter();
  TSettingsStore* store = mHooks.store();
  mServices.beginDialog();
  TdlgOverwrite overwrite(prompter, store ? store->readBool({}, QStringLiteral("ShowPreview"), true) : true,
                          mServices.window);
  TFileOperations operations(*catalog);
  operations.setOverwriteDialog(&overwrite);
  operations.setRenamePattern(mServices.settings->renameSuffix);
  operations.setFavorites(mHooks.favorites());
  // A custom thumbnail follows its file; a file deleted for good loses it.
  // Until the first custom thumbnail makes their folder there is nothing to
  // follow, and a moved folder's files are not even listed.
  if (const QString thumbs = mHooks.customThumbFolder(); !thumbs.isEmpty() && QFileInfo::exists(thumbs)) {
    operations.setFileFollower([&prompter, thumbs](const QString& from, const QString& to) {
      const TStatus followed =
          to.isEmpty() ? TPermanentThumbs::remove(thumbs, from) : TPermanentThumbs::move(thumbs, from, to);
      if (!followed) prompter.warning(followed.message());
    });
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  mHooks.followFavorites([&] { result = operation(operations); });
  QApplication::restoreOverrideCursor();
  if (store) store->writeBool({}, QStringLiteral("ShowPreview"), overwrite.showPreview());
  // What could not be done is said once, at the end.
  if (!result.errors.isEmpty()) prompter.warning(result.errors.join(u'\n'));
  mServices.endDialog();
  afterFileOperation();
  return result;
}

void TFileCommands::afterFileOperation() {
  if (const QString listed = mHooks.listedFolder(); !listed.isEmpty()) {
    if (QFileInfo(listed).isDir())
      mHooks.relistFolder(listed);
    else
      mHooks.selectFolder(QFileInfo(listed).path());
  }
  mHooks.reloadCatalogLists();
  // The viewer and the status line show the current file of the list shown
  // now, never one left over from before the operation or from another tab.
  mHooks.showCurrentFile();
}

void TFileCommands::moveCopySelection(bool move) {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog) return;
  if (folderTreeFocused()) {
    const QString folder = selectedTreeFolder();
    const QString question = (move ? tr("Where would you like to move the folder, %1?")
                                   : tr("Where would you like to copy the folder, %1?"))
                                 .arg(folder);
    const QString parent =
        QFileDialog::getExistingDirectory(mServices.window, question, QFileInfo(folder).path());
    if (parent.isEmpty()) return;
    if (move) mHooks.selectFolder(QFileInfo(folder).path());
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.moveCopyFolder(folder, parent, move);
      if (status)
        ++result.done;
      else
        result.errors.append(status.message());
      return result;
    });
    if (move) mHooks.selectFolder(QDir(parent).filePath(QFileInfo(folder).fileName()));
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  TSettings& settings = *mServices.settings;
  TFolderHistory& history = *mHooks.folderHistory;
  TdlgMove::TSetup setup;
  setup.move = move;
  setup.count = static_cast<int>(files.size());
  setup.singleName = QFileInfo(files.first()).fileName();
  setup.singleInCatalog = catalog->active() && catalog->fullNameToFileID(files.first()) >= 0;
  // Without an earlier destination: the folder listed now, else the home folder.
  const QString listed = mHooks.listedFolder();
  setup.startFolder = !mLastDestination.isEmpty() ? mLastDestination
                      : !listed.isEmpty()         ? QDir::cleanPath(listed)
                                                  : QDir::homePath();
  for (const QString& folder : history.favourites() + history.recent()) {
    const QString real = history.fromPortable(folder);
    if (!real.isEmpty() && !setup.quickLinks.contains(real)) setup.quickLinks.append(real);
  }
  setup.moveAction = settings.defMoveRefAction;
  setup.copyAction = settings.defCopyRefAction;
  setup.foldersFirst = settings.showDirectoryBrowserInMove;
  mServices.beginDialog();
  TdlgMove dialog(mServices.prompter(), setup, mServices.window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  if (!accepted) return;
  if (dialog.move())
    settings.defMoveRefAction = dialog.refAction();
  else
    settings.defCopyRefAction = dialog.refAction();
  moveCopyFilesTo(files, dialog.destination(), dialog.move(), dialog.refAction());
}

void TFileCommands::moveCopyFilesTo(const QStringList& files, const QString& folder, bool move,
                                    int refAction) {
  if (files.isEmpty() || folder.isEmpty()) return;
  const QString destination = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  if (move && files.contains(mHooks.shownFile())) mHooks.releaseShownFile();  // the viewer lets go of it
  const auto result = runFileOperation([&](TFileOperations& operations) {
    return operations.moveCopyFiles(files, destination, move, refAction);
  });
  if (result.done > 0 || QFileInfo(destination).isDir()) {
    mLastDestination = destination;
    mHooks.folderHistory->addRecent(mHooks.folderHistory->toPortable(destination));
    mHooks.recentFoldersChanged();
  }
}

void TFileCommands::connectQuickMove() {
  QTreeWidget* quickMove = mHooks.quickMove;
  if (!quickMove) return;
  quickMove->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(quickMove, &QTreeWidget::customContextMenuRequested, this, [this, quickMove](const QPoint& point) {
    QTreeWidgetItem* item = quickMove->itemAt(point);
    const QString portable = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (portable.isEmpty()) return;
    bool unmapped = false;
    const QString folder = mHooks.folderHistory->fromPortable(portable, &unmapped);
    if (unmapped) return;
    QMenu menu(quickMove);
    menu.addAction(tr("Move Selection Here"), this, [this, folder] { quickMoveSelection(folder, true); })
        ->setObjectName(QStringLiteral("actQuickMoveHere"));
    menu.addAction(tr("Copy Selection Here"), this, [this, folder] { quickMoveSelection(folder, false); })
        ->setObjectName(QStringLiteral("actQuickCopyHere"));
    menu.exec(quickMove->viewport()->mapToGlobal(point));
  });
}

void TFileCommands::quickMoveSelection(const QString& folder, bool move) {
  TSettings& settings = *mServices.settings;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    mServices.prompter().information(tr("Please select a valid destination folder for these files."));
    return;
  }
  settings.moveFiles = move;
  if (settings.confirmQuickMoveFiles &&
      mServices.prompter().confirm((move ? tr("Are you sure you want to move these files to %1?")
                                         : tr("Are you sure you want to copy these files to %1?"))
                                       .arg(folder)) != TModalResult::Yes)
    return;
  moveCopyFilesTo(files, folder, move, move ? settings.defMoveRefAction : settings.defCopyRefAction);
}

void TFileCommands::renameSelection() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog) return;
  if (folderTreeFocused()) {
    const QString folder = selectedTreeFolder();
    if (TDiskTransfer::isMountPoint(folder)) {
      QApplication::beep();
      return;
    }
    bool ok = false;
    mServices.beginDialog();
    const QString name = QInputDialog::getText(mServices.window, tr("Rename Folder"),
                                               tr("What would you like to rename the selected folder?"),
                                               QLineEdit::Normal, QFileInfo(folder).fileName(), &ok);
    mServices.endDialog();
    if (!ok || name.isEmpty() || name == QFileInfo(folder).fileName()) return;
    mHooks.selectFolder(QFileInfo(folder).path());
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.renameFolder(folder, name.left(230));
      if (status)
        ++result.done;
      else
        result.errors.append(
            tr("%1 encountered an error renaming the folder, %2").arg(QStringLiteral("Tallyframe"), folder) +
            u'\n' + status.message());
      return result;
    });
    mHooks.selectFolder(QDir(QFileInfo(folder).path()).filePath(name));
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  // The dialog for each selected file in turn, until one is not answered OK;
  // its batch page renames them all at once, by the names they have by then.
  // Several files open it on that page: Enter renames them all.
  QStringList names = files;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString file = names[i];
    mServices.beginDialog();
    TdlgRename dialog(mServices.prompter(), file, static_cast<int>(names.size()),
                      catalog->active() && catalog->fullNameToFileID(file) >= 0, mServices.window);
    if (i == 0) dialog.showBatchPage();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    mServices.endDialog();
    if (!accepted) return;
    if (file == mHooks.shownFile()) mHooks.releaseShownFile();
    if (dialog.batch()) {
      runFileOperation([&](TFileOperations& operations) {
        return operations.batchRename(names, dialog.stem(), dialog.start(), dialog.digits());
      });
      return;
    }
    const QString newName = dialog.newName();
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.renameFile(file, newName, &names[i]);
      if (status)
        ++result.done;
      else if (status.code() != TStatus::Code::Cancelled && status.code() != TStatus::Code::Exists)
        result.errors.append(
            tr("An error was encountered renaming the file, %1.  Please ensure that you have write "
               "access to the folder")
                .arg(file) +
            u'\n' + status.message());
      return result;
    });
  }
}

void TFileCommands::deleteSelection(bool permanent) {
  if (!mServices.catalog()) return;
  TPrompter& prompter = mServices.prompter();
  const TSettings& settings = *mServices.settings;
  // Shift+Delete is this command's own choice; the saved setting stays.
  const bool lost = permanent || !settings.moveToRecycleBin;
  const QString how = lost ? tr("It will be deleted permanently, not moved to the trash.") : QString();
  if (folderTreeFocused()) {
    const QString folder = selectedTreeFolder();
    if (TDiskTransfer::isMountPoint(folder)) {
      QApplication::beep();
      return;
    }
    mServices.beginDialog();
    const bool sure =
        prompter.confirmDeletion(tr("FOLDER DELETION") + QStringLiteral("\n\n") +
                                 tr("Are you sure you want to remove the folder, %1?").arg(folder) +
                                 (how.isEmpty() ? QString() : QStringLiteral("\n\n") + how)) &&
        prompter.confirm(tr("FOLDER DELETION") + QStringLiteral("\n\n") +
                             tr("The FOLDER, %1, will now be deleted!").arg(folder),
                         TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) == TModalResult::Yes;
    mServices.endDialog();
    if (!sure) return;
    mHooks.selectFolder(QFileInfo(folder).path());
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      const TStatus status = operations.deleteFolder(folder, lost);
      if (status)
        ++result.done;
      else
        result.errors.append(status.message());
      return result;
    });
    return;
  }
  if (mHooks.showsArchive(mServices.context->list())) {
    // Members go from the archive itself (it asks first).
    QStringList members;
    for (const TListedFile& member : mServices.context->selectedFiles(true)) members << member.name;
    if (members.isEmpty())
      QApplication::beep();
    else
      mHooks.deleteArchiveMembers(members);
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  if (settings.confirmDeleteFile) {
    const QString question = files.size() == 1
                                 ? tr("Are you sure you want to delete the file, %1?").arg(files.first())
                                 : tr("Are you sure you want to delete these %1 files?").arg(files.size());
    mServices.beginDialog();
    const bool sure =
        prompter.confirmDeletion(how.isEmpty() ? question : question + QStringLiteral("\n\n") + how);
    mServices.endDialog();
    if (!sure) return;
  }
  if (files.contains(mHooks.shownFile())) mHooks.releaseShownFile();
  runFileOperation([&](TFileOperations& operations) { return operations.deleteFiles(files, lost); });
  if (!settings.confirmDeleteFile) QApplication::beep();
}

// --- Dragging files ----------------------------------------------------------------

QList<TDraggedFile> TFileCommands::draggedFiles(const QAbstractItemView* list) const {
  QList<TDraggedFile> files;
  if (!list || !list->model() || !list->selectionModel()) return files;
  if (mHooks.showsArchive(list)) return files;  // members are no files on disk
  QList<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
    if (!rows.contains(index.row())) rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  TdmCatalogData* catalog = mServices.catalog();
  for (const int row : rows) {
    const TListedFile file = TListedFile::at(list->model()->index(row, 0));
    // A file kept inside the catalog has no file on disk to hand over.
    if (file.fullName.isEmpty() || file.stored()) continue;
    // An entry not looked up yet is looked up now.
    const qint64 id = file.fileID >= 0 || !catalog || !catalog->active()
                          ? file.fileID
                          : catalog->fullNameToFileID(file.fullName);
    files.append({file.fullName, id});
  }
  return files;
}

void TFileCommands::connectDrags(const QList<QAbstractItemView*>& lists) {
  for (QAbstractItemView* list : lists)
    TFileDrag::startDragsFrom(list, [this, list] { return draggedFiles(list); });
  // Drops on the folder tree are taken by eventFilter (it sees the
  // viewport's events first), never by the file system model.
  if (QTreeView* tree = mHooks.folderTree) {
    tree->viewport()->installEventFilter(this);
    tree->viewport()->setAcceptDrops(true);
  }
}

bool TFileCommands::eventFilter(QObject* watched, QEvent* event) {
  QTreeView* tree = mHooks.folderTree;
  if (!tree || watched != tree->viewport()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QModelIndex index = tree->indexAt(drop->position().toPoint());
  const QString folder = index.isValid() ? mHooks.folderTreeModel->filePath(index) : QString();
  const QList<TDraggedFile> dropped = TFileDrag::files(drop->mimeData());
  if (dropped.isEmpty() || !mServices.catalog()) {
    drop->ignore();
    return true;
  }
  // Files may enter anywhere; only a folder under the pointer takes them.
  if (type == QEvent::DragEnter) {
    drop->accept();
    return true;
  }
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
  QMetaObject::invokeMethod(
      this, [this, files, folder, move] { dropFilesOnFolder(files, folder, move); }, Qt::QueuedConnection);
  return true;
}

void TFileCommands::dropFilesOnFolder(const QStringList& dropped, const QString& folder, bool move) {
  const TSettings& settings = *mServices.settings;
  const QString destination = QDir::cleanPath(folder);
  QStringList files;
  for (const QString& file : dropped) {
    const QFileInfo info(file);
    // A file dropped on its own folder, or a folder on itself, stays.
    if (QDir::cleanPath(info.absolutePath()) == destination ||
        QDir::cleanPath(info.absoluteFilePath()) == destination)
      continue;
    if (info.isFile()) files.append(info.absoluteFilePath());
  }
  if (files.isEmpty()) return;
  if (settings.confirmDragDrop) {
    const QString question = files.size() == 1
                                 ? (move ? tr("Are you sure you want to move the file, %1 to %2?")
                                         : tr("Are you sure you want to copy the file, %1 to %2?"))
                                       .arg(files.first(), destination)
                                 : (move ? tr("Are you sure you want to move these %1 files to %2?")
                                         : tr("Are you sure you want to copy these %1 files to %2?"))
                                       .arg(files.size())
                                       .arg(destination);
    mServices.beginDialog();
    const bool sure =
        mServices.prompter().confirm(question, TPrompt::Ok | TPrompt::Cancel) == TModalResult::Yes;
    mServices.endDialog();
    if (!sure) return;
  }
  moveCopyFilesTo(files, destination, move, move ? settings.defMoveRefAction : settings.defCopyRefAction);
}
