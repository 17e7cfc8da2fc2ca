#pragma once

#include "app/TMainServices.h"
#include "fileops/TFileDrag.h"
#include "fileops/TFileOperations.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QDropEvent;
class QEvent;
class QFileSystemModel;
class QMenu;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFolderHistory;
class TSettingsStore;
class TWorkingList;

// The file commands of the main window: "Move File..." (Alt+X), "Copy
// File..." (Alt+C), "Rename..." (F2), "Delete File" (Delete) and "Delete
// File Permanently" (Shift+Delete), made through the command table and
// placed at the top of the File menu, plus "Copy/Move to the Last Folder"
// for the key map. They act on the chosen files of the context's list (the
// Folders list, a Database list); with the folder tree focused, on its
// folder; Delete in a listed archive deletes the chosen members. Also owns
// the folder tree's pop-up menu (Move/Copy/Rename/Delete Folder) and its
// in-place renaming, what the Quick Move/Copy tool does (a double-click,
// its button, its pop-up, drops onto its folders), file drags out of the
// lists and drops on the folder tree and the Folders list (moved, with Ctrl
// copied), the overwrite dialog of every operation, the custom thumbnails
// and favorites that follow moved files, the lists read again afterwards,
// and the last destination of this session.
//
// GUI thread only. Without a catalog the commands do nothing; a command
// with nothing chosen beeps; what an operation could not do is told once,
// through the prompter, when it ends.
class TFileCommands final : public QObject {
  Q_OBJECT
 public:
  // What the commands reach of the window's pages. Widgets may be null (no
  // folder tree, no Quick Move tree); every function must be set.
  struct THooks {
    // The Folders tab: the folder tree (its folders take dropped files, its
    // chosen folder is moved, renamed or deleted) and its model.
    QTreeView* folderTree = nullptr;
    QFileSystemModel* folderTreeModel = nullptr;
    // The Quick Move tree: its folders' portable names in Qt::UserRole, its
    // "Browse..." entry marked in Qt::UserRole + 1; and the tool's button.
    QTreeWidget* quickMove = nullptr;
    QAbstractButton* quickMoveButton = nullptr;
    // The favourite and recent folders: the dialog's quick links, and the
    // recent destinations a move or copy adds to.
    TFolderHistory* folderHistory = nullptr;
    // The Folders tab shown with its tree focused on a folder.
    std::function<bool()> folderTreeFocused;
    // The folder (or archive) listed now; empty: none.
    std::function<QString()> listedFolder;
    // The folder that files dropped on this list go to (empty: the list takes no drops).
    std::function<QString(const QAbstractItemView* list)> dropFolder;
    // Files dropped on this list go into the catalog (the Database tab's
    // lists), through insertDropped.
    std::function<bool(const QAbstractItemView* list)> catalogList;
    std::function<void(const QStringList& files)> insertDropped;
    // Adds files and folders to an archive (made when new), then lists it.
    std::function<bool(const QStringList& files, const QString& archive)> addToArchive;
    // Lists that folder again, keeping its current file.
    std::function<void(const QString& folder)> relistFolder;
    // Selects a folder in the tree and lists it.
    std::function<void(const QString& folder)> selectFolder;
    // The recent folders changed: the Quick Move tree shows them again.
    std::function<void()> recentFoldersChanged;
    // Whether list is the Folders list showing an archive's members.
    std::function<bool(const QAbstractItemView* list)> showsArchive;
    // Asks, then deletes members from the listed archive.
    std::function<void(const QStringList& members)> deleteArchiveMembers;
    // The custom-thumbnail folder (empty: none).
    std::function<QString()> customThumbFolder;
    // The Database tab's lists read again.
    std::function<void()> reloadCatalogLists;
    // The favorites list that follows moves, renames and deletions, and the
    // step that runs an operation so that a change to that list is noticed.
    std::function<TWorkingList*()> favorites;
    std::function<void(const std::function<void()>& operation)> followFavorites;
    // The viewer: the file it shows, letting go of it (it is about to move
    // or go) and showing the context's current file quietly.
    std::function<QString()> shownFile;
    std::function<void()> releaseShownFile;
    std::function<void()> showCurrentFile;
    // The settings file (null: none), where the overwrite dialog keeps its preview switch.
    std::function<TSettingsStore*()> store;
  };

  // The five commands go at the top of fileMenu, a separator after them.
  TFileCommands(const TMainServices& services, QMenu* fileMenu, THooks hooks);
  // Settles the file operations that an earlier run left half done, at once
  // and whenever the catalog opens another one, and tells the user.
  void followCatalog(TdmCatalogData& catalog);

  // The full names of the files selected in the list shown (the Folders
  // tab's file list, or a Database tab list).
  QStringList selectedFiles() const;
  // The Database tab's chosen files; with storedAsFavorites a file kept
  // inside the catalog comes as its favorites line, else by its entry.
  QStringList selectedCatalogFiles(bool storedAsFavorites) const;
  // "Move File..." / "Copy File...": the dialog, then the move or copy; with
  // the folder tree focused, the folder is moved or copied.
  void moveCopySelection(bool move);
  // Moves or copies files into a folder without the dialog.
  void moveCopyFilesTo(const QStringList& files, const QString& folder, bool move, int refAction);
  // The Quick Move tool's command: files (the selection) into folder,
  // asked first when "ConfirmQuickMoveFiles" is on; without a folder
  // ("Browse..."), the Move/Copy dialog in that mode.
  void quickMoveSelection(const QString& folder, bool move, const QStringList& files);
  // The folder commands of the tree's pop-up menu (and of the file commands
  // with the tree focused). Drive roots and mount points are left alone.
  void moveCopyFolder(const QString& folder, bool move);
  void renameFolder(const QString& folder);
  void renameFolderTo(const QString& folder, const QString& name);
  void deleteFolder(const QString& folder, bool permanent);
  // "Rename..." (F2): the rename dialog per selected file, or the folder.
  void renameSelection();
  // "Delete File" (Delete) and, with permanent, Shift+Delete. In a listed
  // archive the selected members are deleted from it.
  void deleteSelection(bool permanent);
  // What a drag from a file list carries: its selected files, with their
  // catalog entries where known (none from a listed archive).
  QList<TDraggedFile> draggedFiles(const QAbstractItemView* list) const;
  // Files dropped on a folder: moved there (copied when move is false),
  // asked first when "ConfirmDragDrop" is on. Files already in that folder
  // are left alone.
  void dropFilesOnFolder(const QStringList& files, const QString& folder, bool move);
  // Files and folders dropped on an archive in the folder tree join it as
  // members, asked first when "ConfirmDragDrop" is on.
  void dropFilesOnArchive(const QStringList& files, const QString& archive);

  // File drags from these lists, and drops on the folder tree.
  void connectDrags(const QList<QAbstractItemView*>& lists);
  // The five commands into a pop-up menu before before, a separator after them.
  void addToMenu(QMenu* menu, QAction* before) const;

 protected:
  // Takes the drags and drops on the folder tree before its model does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCommands(QMenu* fileMenu);
  void connectQuickMove();
  void connectFolderTree();
  // The Move/Copy dialog for files, then the operation.
  void moveCopyWithDialog(const QStringList& files, bool move);
  // The folder of a Quick Move entry; empty for "Browse..." and the group
  // headings (isFolder tells them apart).
  QString quickMoveFolder(const QTreeWidgetItem* item, bool* isFolder) const;
  // A drag over or dropped on one of the drop targets.
  bool dragEvent(QWidget* viewport, QDropEvent* drop);
  // Takes a drag as a copy; once dropped, then gets the files (after the
  // drop's own event has ended).
  bool takeCopies(QDropEvent* drop, const QList<TDraggedFile>& dropped,
                  const std::function<void(const QStringList& files)>& then);
  bool folderTreeFocused() const;
  QString selectedTreeFolder() const;
  TFileOperations::TBatchResult runFileOperation(
      const std::function<TFileOperations::TBatchResult(TFileOperations&)>& operation);
  void afterFileOperation();

  TMainServices mServices;
  THooks mHooks;
  QList<QAction*> mCommands;  // the five of the File menu, in order
  QMenu* mFolderMenu = nullptr;
  QString mMenuFolder;         // the folder the tree's pop-up menu was opened on
  QList<QWidget*> mDropLists;  // the viewports of the lists taking drops
  QString mLastDestination;    // of the last move or copy, for this session
};
