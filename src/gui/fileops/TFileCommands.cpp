/*
 * Turns the file menu's move, copy, rename and delete commands, the Quick Move tool, the folder
 * tree's context menu and in-place renaming, and file drags and drops into disk-and-catalog
 * operations. Every operation runs through runFileOperation, which sets up a TFileOperations on
 * the open catalog, runs it under a wait cursor, reports its errors once and then has the owner
 * relist and reload. Three pieces of state are shared between the paths: mLastDestination is set
 * by moveCopyFilesTo and read by the last-folder commands and the move dialog; mMenuFolder is set
 * when the folder menu pops up; mDropLists holds the list viewports that take drops. Drops are
 * caught by eventFilter on registered viewports, and the resulting work is queued so that the drag
 * has finished before any dialog opens. The constructor builds the commands and wires the Quick
 * Move tool and the folder tree, while the file lists are wired later through connectDrags.
 */
#include "TFileCommands.h"

#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "common/TFolderPrefix.h"
#include "common/TPrompter.h"
#include "favorites/TFavoritesFile.h"
#include "fileops/TDiskTransfer.h"
#include "fileops/TFileDrag.h"
#include "fileops/TdlgMove.h"
#include "fileops/TdlgOverwrite.h"
#include "fileops/TdlgRename.h"
#include "intake/TFolderFileList.h"
#include "platform/TSettingsStore.h"
#include "preload/TPermanentThumbs.h"
#include "search/TFolderHistory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

// Parented to the main window, so it is destroyed with it. Quick Move and folder-tree wiring each
// do nothing when their hook widget is null.
TFileCommands::TFileCommands(const TMainServices& services, QMenu* fileMenu, THooks hooks)
    : QObject(services.window), mServices(services), mHooks(std::move(hooks)) {
  buildCommands(fileMenu);
  connectQuickMove();
  connectFolderTree();
}

// Finishes operations left interrupted: once on the next event-loop turn, and again each time a
// catalog is opened. The catalog is held by reference, so it must still exist when the zero-delay
// timer fires.
void TFileCommands::followCatalog(TdmCatalogData& catalog) {
  const auto settle = [this, &catalog] {
    // An inactive catalog has nothing to settle.
    if (!catalog.active()) return;
    const QStringList settled = TFileOperations(catalog).finishInterrupted();
    // Each settled item is one line of a single information message; nothing is shown when there
    // are none.
    if (!settled.isEmpty()) mServices.prompter().information(settled.join(u'\n'));
  };
  // Queued so that settling runs after the open has returned, not inside its signal.
  connect(&catalog, &TdmCatalogData::catalogOpened, this, settle, Qt::QueuedConnection);
  QTimer::singleShot(0, this, settle);
}

// Registers the commands in the shared command table. The five file commands are kept in mCommands
// for the menus; the two last-folder commands are only registered.
void TFileCommands::buildCommands(QMenu* fileMenu) {
  const auto command = [this](const char* id, const QString& text, const QKeySequence& key,
                              const QString& hint, std::function<void()> run) {
    TCommand made;
    made.id = QString::fromLatin1(id);
    made.text = text;
    made.shortcut = key;
    made.hint = hint;
    made.run = std::move(run);
    // The table hands back the action it made, which is what the menus receive.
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
  // The commands go in front of the menu's first existing action. For an empty menu value(0) is
  // null, and QMenu then appends.
  addToMenu(fileMenu, fileMenu->actions().value(0));

  // The key map's moves and copies into the last destination.
  const auto lastPlace = [this](bool move) {
    // With no earlier destination there is nowhere to go, so the key only beeps.
    if (mLastDestination.isEmpty()) {
      QApplication::beep();
      return;
    }
    // Uses the saved default reference action for moves or for copies, whichever applies.
    moveCopyFilesTo(selectedFiles(), mLastDestination, move,
                    move ? mServices.settings->defMoveRefAction : mServices.settings->defCopyRefAction);
  };
  // No shortcut and no hint, so these are reached only through a key binding set in the command
  // table.
  command("actQuickCopyLast", tr("Copy to the Last Folder"), {}, {}, [lastPlace] { lastPlace(false); });
  command("actQuickMoveLast", tr("Move to the Last Folder"), {}, {}, [lastPlace] { lastPlace(true); });
}

// Puts the five file commands and a trailing separator in front of before.
void TFileCommands::addToMenu(QMenu* menu, QAction* before) const {
  menu->insertActions(before, mCommands);
  menu->insertSeparator(before);
}

// Full paths of the selected rows; rows with an empty full name are skipped, so the result may be
// shorter than the selection.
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

// Paths for a favorites list. A stored file's line is formatted from a working entry carrying only
// its FileID, name and storage method.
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

// The owner's hook decides whether folder commands act on the tree or on the file list.
bool TFileCommands::folderTreeFocused() const {
  return mHooks.folderTreeFocused();
}

// Empty when there is no tree or it has no current item.
QString TFileCommands::selectedTreeFolder() const {
  QTreeView* tree = mHooks.folderTree;
  return tree && tree->currentIndex().isValid() ? mHooks.folderTreeModel->filePath(tree->currentIndex())
                                                : QString();
}

// Returns an empty result without running anything, and without relisting, when no catalog is
// open. Otherwise the order is: dialog bracket, overwrite dialog, operations setup, run, save the
// preview choice, one warning, end bracket, relist.
TFileOperations::TBatchResult TFileCommands::runFileOperation(
    const std::function<TFileOperations::TBatchResult(TFileOperations&)>& operation) {
  TFileOperations::TBatchResult result;
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog) return result;
  TPrompter& prompter = mServices.prompter();
  TSettingsStore* store = mHooks.store();
  mServices.beginDialog();
  // The overwrite dialog's preview choice is read from the settings store (on by default, or when
  // there is no store) and written back after the run, so it persists between operations.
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
    // The follower receives the old and new path; an empty new path marks a deletion for good, and
    // the thumbnail is then removed rather than moved. A failure is a warning and does not stop
    // the batch.
    operations.setFileFollower([&prompter, thumbs](const QString& from, const QString& to) {
      const TStatus followed =
          to.isEmpty() ? TPermanentThumbs::remove(thumbs, from) : TPermanentThumbs::move(thumbs, from, to);
      if (!followed) prompter.warning(followed.message());
    });
  }
  // The wait cursor covers only the run and is restored before any warning appears.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The run happens inside the owner's favorites hook; result is filled by reference from within
  // it.
  mHooks.followFavorites([&] { result = operation(operations); });
  QApplication::restoreOverrideCursor();
  if (store) store->writeBool({}, QStringLiteral("ShowPreview"), overwrite.showPreview());
  // What could not be done is said once, at the end.
  if (!result.errors.isEmpty()) prompter.warning(result.errors.join(u'\n'));
  mServices.endDialog();
  // Runs even when nothing was done, so the lists always reflect the disk afterwards.
  afterFileOperation();
  return result;
}

// If the listed folder still exists it is relisted. If it is gone (moved, renamed or deleted), its
// parent is selected instead: a deleted "/a/b" leads to "/a".
void TFileCommands::afterFileOperation() {
  if (const QString listed = mHooks.listedFolder(); !listed.isEmpty()) {
    if (QFileInfo(listed).isDir())
      mHooks.relistFolder(listed);
    else
      mHooks.selectFolder(QFileInfo(listed).path());
  }
  // Catalog lists are reloaded after every operation, whatever folder is listed.
  mHooks.reloadCatalogLists();
  // The viewer and the status line show the current file of the list shown
  // now, never one left over from before the operation or from another tab.
  mHooks.showCurrentFile();
}

// With the folder tree focused, the tree's current folder is moved or copied instead of the file
// selection. An empty selection, which includes archive listings, only beeps.
void TFileCommands::moveCopySelection(bool move) {
  if (!mServices.catalog()) return;
  if (folderTreeFocused()) {
    moveCopyFolder(selectedTreeFolder(), move);
    return;
  }
  const QStringList files = selectedFiles();
  if (files.isEmpty()) {
    QApplication::beep();
    return;
  }
  moveCopyWithDialog(files, move);
}

// Mount points and drive roots are refused with a beep. The dialog opens in the folder's parent,
// and cancelling returns an empty string, which ends the command.
void TFileCommands::moveCopyFolder(const QString& folder, bool move) {
  if (!mServices.catalog() || folder.isEmpty()) return;
  if (TDiskTransfer::isMountPoint(folder)) {
    QApplication::beep();
    return;
  }
  const QString question = (move ? tr("Where would you like to move the folder, %1?")
                                 : tr("Where would you like to copy the folder, %1?"))
                               .arg(folder);
  mServices.beginDialog();
  const QString parent =
      QFileDialog::getExistingDirectory(mServices.window, question, QFileInfo(folder).path());
  mServices.endDialog();
  if (parent.isEmpty()) return;
  // Before a move the list is taken off the folder. Afterwards the folder is selected at its new
  // place: "/a/b" moved into "/x" becomes "/x/b".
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
}

// Fills the move dialog from the selection, the history and the settings, then runs the move or
// copy it returns. The single-file name and in-catalog flag come from the first file only.
void TFileCommands::moveCopyWithDialog(const QStringList& files, bool move) {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || files.isEmpty()) return;
  TSettings& settings = *mServices.settings;
  TFolderHistory& history = *mHooks.folderHistory;
  TdlgMove::TSetup setup;
  setup.move = move;
  setup.count = static_cast<int>(files.size());
  setup.singleName = QFileInfo(files.first()).fileName();
  // In the catalog means the catalog is active and the first file has a FileID of 0 or above.
  setup.singleInCatalog = catalog->active() && catalog->fullNameToFileID(files.first()) >= 0;
  // Without an earlier destination: the folder listed now, else the home folder.
  const QString listed = mHooks.listedFolder();
  setup.startFolder = !mLastDestination.isEmpty() ? mLastDestination
                      : !listed.isEmpty()         ? QDir::cleanPath(listed)
                                                  : QDir::homePath();
  // Favourites come first, then recent folders, each mapped from its portable form. Paths that do
  // not map (empty) and repeats are dropped.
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
  // The dialog may switch between move and copy; the reference action it ends on becomes the
  // default for the mode actually chosen.
  if (dialog.move())
    settings.defMoveRefAction = dialog.refAction();
  else
    settings.defCopyRefAction = dialog.refAction();
  moveCopyFilesTo(files, dialog.destination(), dialog.move(), dialog.refAction());
}

// Resolves folder against the working directory and cleans it, so "sub/../x" becomes "<cwd>/x".
// The same cleaned path is used both for the operation and for the history.
void TFileCommands::moveCopyFilesTo(const QStringList& files, const QString& folder, bool move,
                                    int refAction) {
  if (files.isEmpty() || folder.isEmpty()) return;
  const QString destination = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  // The viewer lets go of the shown file only for a move; a copy leaves it open.
  if (move && files.contains(mHooks.shownFile())) mHooks.releaseShownFile();  // the viewer lets go of it
  const auto result = runFileOperation([&](TFileOperations& operations) {
    return operations.moveCopyFiles(files, destination, move, refAction);
  });
  // The destination is remembered and added to the recent history when at least one file went
  // there, or when it exists as a folder even though nothing was done. The owner is then told the
  // recent list changed.
  if (result.done > 0 || QFileInfo(destination).isDir()) {
    mLastDestination = destination;
    mHooks.folderHistory->addRecent(mHooks.folderHistory->toPortable(destination));
    mHooks.recentFoldersChanged();
  }
}

// Maps a Quick Move item to a local folder. isFolder is set only when the item carries a portable
// path in its first column's user data and that path maps; an unmappable path also raises a
// warning.
QString TFileCommands::quickMoveFolder(const QTreeWidgetItem* item, bool* isFolder) const {
  *isFolder = false;
  if (!item) return {};
  const QString portable = item->data(0, Qt::UserRole).toString();
  if (portable.isEmpty()) return {};
  bool unmapped = false;
  const QString folder = mHooks.folderHistory->fromPortable(portable, &unmapped);
  if (unmapped) {
    mServices.prompter().warning(tr("The path %1 could not be mapped to a local folder.").arg(portable));
    return {};
  }
  *isFolder = true;
  return folder;
}

// Nothing is wired when the owner has no Quick Move tree.
void TFileCommands::connectQuickMove() {
  QTreeWidget* quickMove = mHooks.quickMove;
  if (!quickMove) return;
  // A double-click (or Enter) on a folder moves or copies the selection
  // there by the tool's mode; on "Browse..." it opens the dialog.
  const auto run = [this](const QTreeWidgetItem* item) {
    if (!item) return false;
    bool isFolder = false;
    const QString folder = quickMoveFolder(item, &isFolder);
    // The second user-data role marks the "Browse..." entry.
    const bool browse = item->data(0, Qt::UserRole + 1).toBool();
    if (!isFolder && !browse) return false;
    quickMoveSelection(folder, mServices.settings->moveFiles, selectedFiles());
    return true;
  };
  // Activation ignores the outcome. The button, in contrast, reports an invalid destination when
  // run returns false.
  connect(quickMove, &QTreeWidget::itemActivated, this, [run](QTreeWidgetItem* item) { (void)run(item); });
  if (QAbstractButton* button = mHooks.quickMoveButton) {
    connect(button, &QAbstractButton::clicked, this, [this, run, quickMove] {
      if (!run(quickMove->currentItem()))
        mServices.prompter().information(tr("Please select a valid destination folder for these files."));
    });
  }
  // The menu appears only over mapped folder items.
  quickMove->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(quickMove, &QTreeWidget::customContextMenuRequested, this, [this, quickMove](const QPoint& point) {
    bool isFolder = false;
    const QString folder = quickMoveFolder(quickMove->itemAt(point), &isFolder);
    if (!isFolder) return;
    auto* menu = new QMenu(quickMove);
    // A new menu is made for each request and deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("mnuQuickMove"));
    // "This Folder" keeps the tool's mode. The other two entries set it, because
    // quickMoveSelection stores the mode it is given.
    menu->addAction(
            tr("This Folder"), this,
            [this, folder] { quickMoveSelection(folder, mServices.settings->moveFiles, selectedFiles()); })
        ->setObjectName(QStringLiteral("actQuickThisFolder"));
    menu->addAction(tr("Move Selection Here"), this,
                    [this, folder] { quickMoveSelection(folder, true, selectedFiles()); })
        ->setObjectName(QStringLiteral("actQuickMoveHere"));
    menu->addAction(tr("Copy Selection Here"), this,
                    [this, folder] { quickMoveSelection(folder, false, selectedFiles()); })
        ->setObjectName(QStringLiteral("actQuickCopyHere"));
    menu->popup(quickMove->viewport()->mapToGlobal(point));
  });
  // Drops on the tool are handled in eventFilter through its viewport.
  quickMove->viewport()->installEventFilter(this);
  quickMove->viewport()->setAcceptDrops(true);
}

// A move or copy from the Quick Move tool or from a drop on it. An empty file list shows the same
// message as an invalid destination.
void TFileCommands::quickMoveSelection(const QString& folder, bool move, const QStringList& files) {
  TSettings& settings = *mServices.settings;
  if (files.isEmpty()) {
    mServices.prompter().information(tr("Please select a valid destination folder for these files."));
    return;
  }
  // The chosen mode is saved as the tool's mode even if the user later cancels.
  settings.moveFiles = move;
  // An empty folder, from the browse entry, falls back to the move dialog.
  if (folder.isEmpty()) {
    moveCopyWithDialog(files, move);
    return;
  }
  if (settings.confirmQuickMoveFiles) {
    mServices.beginDialog();
    const bool sure =
        mServices.prompter().confirm((move ? tr("Are you sure you want to move these files to %1?")
                                           : tr("Are you sure you want to copy these files to %1?"))
                                         .arg(folder)) == TModalResult::Yes;
    mServices.endDialog();
    if (!sure) return;
  }
  // Uses the saved default reference action for the chosen mode.
  moveCopyFilesTo(files, folder, move, move ? settings.defMoveRefAction : settings.defCopyRefAction);
}

// --- The folder tree ----------------------------------------------------------------

namespace {

// Edits a folder's name in the tree; the rename itself is the commands'
// (disk and catalog together), run once the editor has closed.
class TFolderNameDelegate final : public QStyledItemDelegate {
 public:
  // Used as the folder tree's item delegate; it renames through the commands rather than through
  // the file system model.
  TFolderNameDelegate(QFileSystemModel* model, std::function<void(const QString&, const QString&)> rename,
                      QObject* parent)
      : QStyledItemDelegate(parent), mModel(model), mRename(std::move(rename)) {}

  // With no editor, the tree's edit() does nothing for mount points, drive roots and files.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // A drive root or mount point keeps its name.
    if (TDiskTransfer::isMountPoint(mModel->filePath(index)) || !mModel->isDir(index)) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

  // Never writes the model. A blank or unchanged name does nothing. Otherwise the rename is queued
  // on the delegate's parent (the commands), so it runs after the editor has closed and the tree
  // has finished editing.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const auto* field = qobject_cast<QLineEdit*>(editor);
    if (!field) return;
    const QString folder = mModel->filePath(index);
    const QString name = field->text().trimmed();
    if (name.isEmpty() || name == QFileInfo(folder).fileName()) return;
    QMetaObject::invokeMethod(
        parent(), [rename = mRename, folder, name] { rename(folder, name); }, Qt::QueuedConnection);
  }

 private:
  // Resolves an index to its path and tells folders from files.
  QFileSystemModel* mModel;
  // Called with the folder's path and the new bare name.
  std::function<void(const QString&, const QString&)> mRename;
};

}  // namespace

// The delegate and the menu are made once and owned by the commands and the tree. Each menu action
// reads mMenuFolder, which is set just before the menu is shown.
void TFileCommands::connectFolderTree() {
  QTreeView* tree = mHooks.folderTree;
  if (!tree) return;
  tree->setItemDelegate(new TFolderNameDelegate(
      mHooks.folderTreeModel,
      [this](const QString& folder, const QString& name) { renameFolderTo(folder, name); }, this));
  mFolderMenu = new QMenu(tree);
  mFolderMenu->setObjectName(QStringLiteral("mnuFolderTree"));
  const auto item = [this](const char* id, const QString& text, std::function<void(const QString&)> run) {
    mFolderMenu->addAction(text, this, [this, run = std::move(run)] { run(mMenuFolder); })
        ->setObjectName(QString::fromLatin1(id));
  };
  item("actFolderMove", tr("Move Folder..."),
       [this](const QString& folder) { moveCopyFolder(folder, true); });
  item("actFolderCopy", tr("Copy Folder..."),
       [this](const QString& folder) { moveCopyFolder(folder, false); });
  item("actFolderRename", tr("Rename Folder..."), [this](const QString& folder) { renameFolder(folder); });
  // Deletes permanently when the setting says not to use the trash.
  item("actFolderDelete", tr("Delete Folder"),
       [this](const QString& folder) { deleteFolder(folder, !mServices.settings->moveToRecycleBin); });
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& point) {
    const QModelIndex index = tree->indexAt(point);
    // No menu over empty space or while no catalog is open.
    if (!index.isValid() || !mServices.catalog()) return;
    mMenuFolder = mHooks.folderTreeModel->filePath(index);
    // A drive root or mount point is neither moved, renamed nor deleted.
    const bool root = TDiskTransfer::isMountPoint(mMenuFolder);
    for (QAction* action : mFolderMenu->actions())
      action->setEnabled(!root || action->objectName() == u"actFolderCopy");
    mFolderMenu->popup(tree->viewport()->mapToGlobal(point));
  });
}

// A focused folder tree renames a folder, in place when that setting is on, otherwise through a
// dialog. A mount point falls through to renameFolder, which beeps.
void TFileCommands::renameSelection() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog) return;
  if (folderTreeFocused()) {
    // With in-place renaming the tree edits the folder's name itself.
    if (mServices.settings->directoryRenaming && !TDiskTransfer::isMountPoint(selectedTreeFolder())) {
      mHooks.folderTree->edit(mHooks.folderTree->currentIndex());
      return;
    }
    renameFolder(selectedTreeFolder());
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
    // Only the first dialog starts on the batch page.
    if (i == 0) dialog.showBatchPage();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    mServices.endDialog();
    // Cancelling a dialog stops the remaining files; renames already done stay.
    if (!accepted) return;
    // The viewer releases the file before it is renamed, whether alone or as part of a batch.
    if (file == mHooks.shownFile()) mHooks.releaseShownFile();
    if (dialog.batch()) {
      runFileOperation([&](TFileOperations& operations) {
        return operations.batchRename(names, dialog.stem(), dialog.start(), dialog.digits());
      });
      return;
    }
    const QString newName = dialog.newName();
    // Each single rename is its own operation, so the list is relisted after every file.
    runFileOperation([&](TFileOperations& operations) {
      TFileOperations::TBatchResult result;
      // renameFile writes the file's new full name into names[i].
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

// Mount points are refused with a beep. The input dialog starts with the current name; ok is false
// when it is cancelled.
void TFileCommands::renameFolder(const QString& folder) {
  if (!mServices.catalog() || folder.isEmpty()) return;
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
  if (ok) renameFolderTo(folder, name);
}

// Blank or unchanged names do nothing. When the listed folder is this folder or lies below it, the
// list moves to the parent first. Afterwards it selects the new path if the rename worked, else
// the old one: "/p/old" renamed "new" gives "/p/new".
void TFileCommands::renameFolderTo(const QString& folder, const QString& name) {
  if (!mServices.catalog() || name.isEmpty() || name == QFileInfo(folder).fileName()) return;
  const QString parent = QFileInfo(folder).path();
  const bool shown =
      TFolderPrefix::isAtOrBelow(QDir::cleanPath(mHooks.listedFolder()), QDir::cleanPath(folder));
  if (shown) mHooks.selectFolder(parent);
  TStatus renamed;
  runFileOperation([&](TFileOperations& operations) {
    TFileOperations::TBatchResult result;
    // The name is cut to its first 230 characters, and the reselection below uses the same cut.
    renamed = operations.renameFolder(folder, name.left(230));
    if (renamed)
      ++result.done;
    else
      result.errors.append(
          tr("%1 encountered an error renaming the folder, %2").arg(QStringLiteral("Tallyframe"), folder) +
          u'\n' + renamed.message());
    return result;
  });
  if (shown) mHooks.selectFolder(renamed ? QDir(parent).filePath(name.left(230)) : folder);
}

// Counts what will go, asks twice and then deletes. Mount points and drive roots are refused with
// a beep.
void TFileCommands::deleteFolder(const QString& folder, bool permanent) {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog || folder.isEmpty()) return;
  if (TDiskTransfer::isMountPoint(folder)) {
    QApplication::beep();
    return;
  }
  // The question says what goes: the files below the folder and the
  // catalog entries (with their keywords and descriptions) among them.
  qint64 files = 0;
  // Counts every file at any depth, hidden and system files included; folders themselves are not
  // counted.
  QDirIterator below(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (below.hasNext()) {
    below.next();
    ++files;
  }
  qint64 entries = 0;
  // Entries are summed over each catalog source folder at or below the doomed folder, one count
  // query per source.
  if (catalog->active()) {
    for (const TdmCatalogData::TSourceFolder& source : catalog->sourceFolders())
      if (TFolderPrefix::isAtOrBelow(QDir::cleanPath(source.folder), QDir::cleanPath(folder)))
        entries +=
            catalog->db()
                .queryValue(QStringLiteral("SELECT COUNT(*) FROM vkl_file WHERE PathID = ?"), source.PathID)
                .toLongLong();
  }
  QString what =
      tr("It holds %1 file(s); %2 of them are in the catalog and lose their keywords and descriptions.")
          .arg(files)
          .arg(entries);
  if (permanent)
    what += QStringLiteral("\n\n") + tr("It will be deleted permanently, not moved to the trash.");
  TPrompter& prompter = mServices.prompter();
  mServices.beginDialog();
  // Both questions must be answered yes; the second offers OK and Cancel with Cancel as its
  // default.
  const bool sure =
      prompter.confirmDeletion(tr("FOLDER DELETION") + QStringLiteral("\n\n") +
                               tr("Are you sure you want to remove the folder, %1?").arg(folder) +
                               QStringLiteral("\n\n") + what) &&
      prompter.confirm(tr("FOLDER DELETION") + QStringLiteral("\n\n") +
                           tr("The FOLDER, %1, will now be deleted!").arg(folder),
                       TPrompt::Ok | TPrompt::Cancel, {}, {}, TModalResult::Cancel) == TModalResult::Yes;
  mServices.endDialog();
  if (!sure) return;
  // The list leaves the folder before it is deleted if it is showing it or something below it.
  if (TFolderPrefix::isAtOrBelow(QDir::cleanPath(mHooks.listedFolder()), QDir::cleanPath(folder)))
    mHooks.selectFolder(QFileInfo(folder).path());
  runFileOperation([&](TFileOperations& operations) {
    TFileOperations::TBatchResult result;
    const TStatus status = operations.deleteFolder(folder, permanent);
    if (status)
      ++result.done;
    else
      result.errors.append(status.message());
    return result;
  });
}

// Permanent deletion comes from Shift+Delete or from the setting. A focused tree deletes its
// folder; an archive listing passes the selected member names to the owner; otherwise the selected
// files are deleted.
void TFileCommands::deleteSelection(bool permanent) {
  if (!mServices.catalog()) return;
  TPrompter& prompter = mServices.prompter();
  const TSettings& settings = *mServices.settings;
  // Shift+Delete is this command's own choice; the saved setting stays.
  const bool lost = permanent || !settings.moveToRecycleBin;
  const QString how = lost ? tr("It will be deleted permanently, not moved to the trash.") : QString();
  if (folderTreeFocused()) {
    deleteFolder(selectedTreeFolder(), lost);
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
  // The question names the file when there is one and counts them otherwise, with the permanence
  // note appended when it applies.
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
  // The viewer releases its file first if it is among those deleted.
  if (files.contains(mHooks.shownFile())) mHooks.releaseShownFile();
  runFileOperation([&](TFileOperations& operations) { return operations.deleteFiles(files, lost); });
  // Without a confirmation dialog, a beep marks that the deletion ran.
  if (!settings.confirmDeleteFile) QApplication::beep();
}

// --- Dragging files ----------------------------------------------------------------

QList<TDraggedFile> TFileCommands::draggedFiles(const QAbstractItemView* list) const {
  // Returns nothing for an incomplete view or an archive listing. The files come out in row order.
  QList<TDraggedFile> files;
  if (!list || !list->model() || !list->selectionModel()) return files;
  if (mHooks.showsArchive(list)) return files;  // members are no files on disk
  QList<int> rows;
  // selectedIndexes gives one index per selected cell, in any order; rows are deduplicated and
  // sorted, so (3,0), (3,2), (1,0) become rows 1 and 3.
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

// Every list becomes a drag source. A viewport is registered for drops once, and only when the
// owner gives a drop-folder hook; the list's own drop indicator is turned off.
void TFileCommands::connectDrags(const QList<QAbstractItemView*>& lists) {
  for (QAbstractItemView* list : lists) {
    TFileDrag::startDragsFrom(list, [this, list] { return draggedFiles(list); });
    // A list with a folder of its own takes drops into that folder.
    if (mHooks.dropFolder && !mDropLists.contains(list->viewport())) {
      mDropLists.append(list->viewport());
      list->viewport()->installEventFilter(this);
      list->viewport()->setAcceptDrops(true);
      list->setDropIndicatorShown(false);
    }
  }
  // Drops on the folder tree are taken by eventFilter (it sees the
  // viewport's events first), never by the file system model.
  if (QTreeView* tree = mHooks.folderTree) {
    tree->viewport()->installEventFilter(this);
    tree->viewport()->setAcceptDrops(true);
  }
}

// Acts only on drag enter, drag move and drop events of the tree, Quick Move and registered list
// viewports. Every other event passes through untouched; returning true consumes the event.
bool TFileCommands::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* viewport = qobject_cast<QWidget*>(watched);
  const bool ours = viewport && ((mHooks.folderTree && viewport == mHooks.folderTree->viewport()) ||
                                 (mHooks.quickMove && viewport == mHooks.quickMove->viewport()) ||
                                 mDropLists.contains(viewport));
  return ours && dragEvent(viewport, static_cast<QDropEvent*>(event));
}

// Accepts a drag as a copy. On enter and move that is all it does. On drop the action is set to
// ignore, so the source leaves its files alone, and then is queued with the paths. Always consumes
// the event.
bool TFileCommands::takeCopies(QDropEvent* drop, const QList<TDraggedFile>& dropped,
                              const std::function<void(const QStringList& files)>& then) {
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (drop->type() != QEvent::Drop) return true;
  QStringList files;
  for (const TDraggedFile& file : dropped) files.append(file.fullName);
  // The drop is taken here, not by the program the drag came from.
  drop->setDropAction(Qt::IgnoreAction);
  QMetaObject::invokeMethod(this, [then, files] { then(files); }, Qt::QueuedConnection);
  return true;
}

// Decides, for each drag event, which folder under the pointer would take the files and whether
// they would be moved or copied.
bool TFileCommands::dragEvent(QWidget* viewport, QDropEvent* drop) {
  const QEvent::Type type = drop->type();
  const QList<TDraggedFile> dropped = TFileDrag::files(drop->mimeData());
  // What is not files (keywords dragged onto the list) is the list's own
  // business; the folder tree's model never takes a drop.
  if (dropped.isEmpty() && mDropLists.contains(viewport)) return false;
  // Non-file drags over the tree or the Quick Move tool, and any drag while no catalog is open,
  // are refused and consumed.
  if (dropped.isEmpty() || !mServices.catalog()) {
    drop->ignore();
    return true;
  }
  // Files may enter anywhere; only a folder under the pointer takes them.
  if (type == QEvent::DragEnter) {
    // Enter is accepted anywhere so that move events follow; the target is judged on each move and
    // on the drop.
    drop->accept();
    return true;
  }
  const QPoint at = drop->position().toPoint();
  QString folder;
  // The folder tree and the file list: moved, with Ctrl copied. The Quick
  // Move tool: by its mode.
  bool move = !(drop->modifiers() & Qt::ControlModifier);
  bool quick = false;
  if (QTreeView* tree = mHooks.folderTree; tree && viewport == tree->viewport()) {
    const QModelIndex index = tree->indexAt(at);
    if (index.isValid()) folder = mHooks.folderTreeModel->filePath(index);
    // An archive shown in the tree takes what is dropped on it as members.
    if (mHooks.addToArchive && mServices.settings->zipSupport && TFolderFileList::isArchive(folder) &&
        QFileInfo(folder).isFile())
      return takeCopies(drop, dropped, [this, archive = folder](const QStringList& files) {
        dropFilesOnArchive(files, archive);
      });
  } else if (QTreeWidget* quickMove = mHooks.quickMove; quickMove && viewport == quickMove->viewport()) {
    const QTreeWidgetItem* item = quickMove->itemAt(at);
    const QString portable = item ? item->data(0, Qt::UserRole).toString() : QString();
    // Starts as unmapped, so an item without a portable path yields no folder.
    bool unmapped = true;
    if (!portable.isEmpty()) folder = mHooks.folderHistory->fromPortable(portable, &unmapped);
    if (unmapped) folder.clear();
    // The tool's saved mode decides, whatever the Ctrl key says.
    move = mServices.settings->moveFiles;
    quick = true;
  } else if (auto* list = qobject_cast<QAbstractItemView*>(viewport->parentWidget())) {
    // The Database tab's lists take files into the catalog; the files stay where they are.
    if (mHooks.catalogList && mHooks.catalogList(list))
      return takeCopies(drop, dropped, [this](const QStringList& files) { mHooks.insertDropped(files); });
    // The owner's hook names the list's folder; an empty answer refuses the drop.
    folder = mHooks.dropFolder(list);
  }
  // A target that is not an existing folder refuses the drag, both while moving and on the drop.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    drop->ignore();
    return true;
  }
  drop->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
  drop->accept();
  if (type != QEvent::Drop) return true;
  QStringList files;
  for (const TDraggedFile& file : dropped) files.append(file.fullName);
  // The files are moved or copied here, not by the program the drag came from.
  drop->setDropAction(Qt::IgnoreAction);
  // Queued so that confirmations and the operation run after the drag has ended. A Quick Move drop
  // goes through quickMoveSelection, which may ask again and stores the mode.
  QMetaObject::invokeMethod(
      this,
      [this, files, folder, move, quick] {
        if (quick)
          quickMoveSelection(folder, move, files);
        else
          dropFilesOnFolder(files, folder, move);
      },
      Qt::QueuedConnection);
  return true;
}

// The archive itself is removed from the dropped paths. The question distinguishes several items,
// one folder and one file. The owner's result is not used.
void TFileCommands::dropFilesOnArchive(const QStringList& dropped, const QString& archive) {
  QStringList files;
  for (const QString& file : dropped)
    if (QDir::cleanPath(file) != QDir::cleanPath(archive)) files.append(file);  // never into itself
  if (files.isEmpty()) return;
  if (mServices.settings->confirmDragDrop) {
    const QString question = files.size() > 1 ? tr("Are you sure you want to copy these %1 files to %2?")
                                                    .arg(files.size())
                                                    .arg(archive)
                             : QFileInfo(files.first()).isDir()
                                 ? tr("Are you sure you want to copy the folder, %1 to %2?").arg(files.first(), archive)
                                 : tr("Are you sure you want to copy the file, %1 to %2?").arg(files.first(), archive);
    mServices.beginDialog();
    const bool sure =
        mServices.prompter().confirm(question, TPrompt::Ok | TPrompt::Cancel) == TModalResult::Yes;
    mServices.endDialog();
    if (!sure) return;
  }
  (void)mHooks.addToArchive(files, archive);
}

// Keeps only files, as absolute paths. A file dropped on its own folder, or a folder dropped on
// itself, is skipped: "/d/a.jpg" dropped on "/d" stays.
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
  // Asked only when drag-and-drop confirmation is on; one file is named, several are counted.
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
  // Uses the saved default reference action for the chosen mode.
  moveCopyFilesTo(files, destination, move, move ? settings.defMoveRefAction : settings.defCopyRefAction);
}
