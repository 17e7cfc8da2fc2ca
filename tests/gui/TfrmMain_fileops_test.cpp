/*
 * Drives the main window's file commands as a user would: moving, renaming, deleting and dropping
 * files, renaming and deleting folders from the tree's pop-up menu, the Quick Move/Copy tool, and
 * the members of a listed archive. FolderWindow gives each test a window on the Folders tab that
 * lists pics/, with only the first picture catalogued. Its select, trigger and listed helpers
 * choose files, fire a named action and read back the list. Each test sets up the answers to its
 * dialogs before the action that opens them: whenModal callbacks for dialogs and input boxes,
 * prompter expectations for questions. Afterwards it checks the disk, the catalog's FileIDs and
 * the refreshed list.
 */
#include "AttachedWindow.h"

#include "archive/TZipArchive.h"
#include "fileops/TFileDrag.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// A window on the Folders tab listing pics/ with the pictures given, the
// first of them catalogued.
struct FolderWindow : AttachedWindow {
  // beforeAttach is handed unchanged to AttachedWindow. Tests use it to write settings the window
  // has read by the time it is built; the in-place renaming test then finds
  // settings().directoryRenaming true.
  explicit FolderWindow(const QStringList& names,
                        const std::function<void(TdmCatalogData&)>& beforeAttach = {})
      : AttachedWindow(beforeAttach) {
    // Each name becomes a picture file in pics/, which the drop tests reach as pics + "/a.png".
    for (const QString& name : names) picture(name);
    // Only names.first() is catalogued, so names must not be empty. A test can then tell a
    // catalogued file (a FileID of 0 or more) from the others (-1), as the drag test does with
    // a.png and b.png.
    EXPECT_GE(catalog.insertpath(dir.file(QStringLiteral("pics/"))), 0);
    EXPECT_TRUE(catalog.insertFileIntoDB(dir.file(QStringLiteral("pics/")) + names.first()));
    // Listing pics/ and settling before the grid is looked up lets the list hold the files that
    // select() searches by name.
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
    grid = window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  }
  // Selects the listed files of these names, one cell each, as the
  // thumbnail view does.
  void select(const QStringList& names) {
    // The tab and the focus are set before selecting. The Database-list test likewise focuses its
    // own list before reading selectedFiles().
    window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
    grid->setFocus();
    // Clearing first keeps an earlier test step's selection from adding to this one. For example,
    // the batch step selects c.png and lake.png right after a.png was chosen.
    grid->clearSelection();
    for (const QString& name : names) {
      // rowOfName gives a negative row for a name not listed. EXPECT_GE reports that name and lets
      // the loop go on.
      const int row = window.foldersPage().folderFiles()->rowOfName(name);
      EXPECT_GE(row, 0) << name.toStdString();
      // Only column 0 of each row is selected, and Select adds to the selection rather than
      // replacing it.
      grid->selectionModel()->select(window.foldersPage().folderFiles()->index(row, 0),
                                     QItemSelectionModel::Select);
    }
  }
  // ASSERT_NE inside this void helper returns only from the helper, so a missing action fails the
  // test without stopping it here.
  void trigger(const char* action) {
    auto* found = window.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
    // Settling after the trigger lets the list and catalog updates the command starts finish
    // before the test reads them.
    settle();
  }
  QStringList listed() {
    QStringList names;
    for (const auto& entry : window.foldersPage().folderFiles()->entries()) names.append(entry.Filename);
    // Sorting makes every comparison of listed() independent of the order in which the list shows
    // its rows.
    names.sort();
    return names;
  }
  // Set in the constructor once pics/ is listed; null until then.
  QTableView* grid = nullptr;
};

// Uses EXPECT rather than ASSERT so it can sit inside expressions in modal callbacks. It reports
// the missing name and returns whatever findChild found.
template <typename T>
T* child(QWidget* parent, const char* name) {
  auto* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Moves a.png and b.png to a folder that already holds a b.png, and declines the overwrite.
TEST(TfrmMainFileOps, MoveDialogMovesTheSelectionAndTheEntryFollows) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  const QString to = w.dir.file(QStringLiteral("to"));
  QDir().mkpath(to);
  // The existing b.png has its own content, so reading "older b" afterwards shows the overwrite
  // was refused.
  TestFiles::write(to + QStringLiteral("/b.png"), "older b");
  w.select({QStringLiteral("a.png"), QStringLiteral("b.png")});
  EXPECT_EQ(w.window.selectedFiles().size(), 2);
  QString heading;
  bool overwriteShown = false;
  whenModal([&](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), QStringLiteral("dlgMove"));
    heading = dialog->findChild<QLabel*>(QStringLiteral("lblHeading"))->text();
    child<QLineEdit>(dialog, "edtDestination")->setText(to);
    child<QRadioButton>(dialog, "rbReference1")->setChecked(true);
    // b.png is there already: the overwrite dialog comes next; Enter gives
    // its default answer, "No", which keeps it.
    whenModal([&](QWidget* overwrite) {
      overwriteShown = overwrite->objectName() == QStringLiteral("dlgOverwrite");
      EXPECT_TRUE(child<QPushButton>(overwrite, "btnNo")->isDefault());
      QTest::keyClick(overwrite, Qt::Key_Return);
    });
    // The overwrite dialog's callback is registered before the Move dialog is accepted, so it is
    // waiting when that dialog comes up.
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actMoveFiles");
  EXPECT_EQ(heading, QStringLiteral("Where would you like to move these 2 files?"));
  EXPECT_TRUE(overwriteShown);
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/a.png")));
  EXPECT_EQ(TestFiles::read(to + QStringLiteral("/b.png")), "older b");
  // The same FileID under the new path shows the catalog entry moved with the file instead of
  // being removed and added again.
  EXPECT_EQ(w.catalog.fullNameToFileID(to + QStringLiteral("/a.png")), id);
  // Trace: a, b and c are listed; a moves out; b stays because its overwrite was declined. That
  // leaves b.png and c.png.
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}))
      << "the list follows";
}

TEST(TfrmMainFileOps, F2RenamesOneFileOrTheSelectionByStem) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  auto* rename = w.window.findChild<QAction*>(QStringLiteral("actRename"));
  ASSERT_NE(rename, nullptr);
  // The rename command is bound to F2, which later tests rely on.
  EXPECT_EQ(rename->shortcut(), QKeySequence(Qt::Key_F2));

  w.select({QStringLiteral("a.png")});
  whenModal([&](QWidget* dialog) {
    child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("lake"));
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actRename");
  // Renaming keeps the FileID, now found under lake.png.
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/lake.png"))), id);
  EXPECT_EQ(w.listed(),
            (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("lake.png")}));

  // Two files selected, so the second dialog is set up on its batch page with the stem Holiday.
  w.select({QStringLiteral("c.png"), QStringLiteral("lake.png")});
  QString example;
  whenModal([&](QWidget* dialog) {
    auto* pages = dialog->findChild<QTabWidget*>();
    // Page 1 of the rename dialog's tabs is the batch page that holds edtStem and chkBatch.
    pages->setCurrentIndex(1);
    child<QLineEdit>(dialog, "edtStem")->setText(QStringLiteral("Holiday"));
    example = child<QLabel>(dialog, "lblExample")->text();
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkBatch")->isChecked());
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actRename");
  // The example always shows three numbered names, here with the .png extension of the chosen
  // files, even though two files are chosen.
  EXPECT_EQ(example, QStringLiteral("(e.g. Holiday1.png, Holiday2.png, Holiday3.png...)"));
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("Holiday1.png"), QStringLiteral("Holiday2.png"),
                                     QStringLiteral("b.png")}));
  // Trace: c.png became Holiday1.png and lake.png became Holiday2.png, so a's FileID now sits
  // under Holiday2.png.
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/Holiday2.png"))), id);
}

// F2 on several files opens the batch page with its stem focused: Enter
// renames them all, not only the first.
TEST(TfrmMainFileOps, F2OnSeveralFilesOpensTheBatchPage) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  w.select({QStringLiteral("a.png"), QStringLiteral("b.png")});
  whenModal([&](QWidget* dialog) {
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkBatch")->isChecked());
    auto* stem = child<QLineEdit>(dialog, "edtStem");
    // The stem has the focus when the dialog opens, so keyClicks type into it and Return accepts
    // the whole batch.
    EXPECT_EQ(dialog->focusWidget(), stem);
    QTest::keyClicks(stem, QStringLiteral("Sea"));
    QTest::keyClick(stem, Qt::Key_Return);
  });
  w.trigger("actRename");
  // Trace: a.png becomes Sea1.png and b.png becomes Sea2.png; c.png, not selected, keeps its name.
  EXPECT_EQ(w.listed(),
            (QStringList{QStringLiteral("Sea1.png"), QStringLiteral("Sea2.png"), QStringLiteral("c.png")}));
}

// The batch page after a single rename covers every chosen file, the one
// just renamed by its new name.
TEST(TfrmMainFileOps, BatchRenameAfterOneRenameTakesTheNewName) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  // All three files are selected, but the first dialog is sent to page 0 and renames a single
  // file. A second rename dialog then follows.
  w.select({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  whenModal([&](QWidget* dialog) {
    dialog->findChild<QTabWidget*>()->setCurrentIndex(0);
    child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("lake"));
    static_cast<QDialog*>(dialog)->accept();
    // The second dialog's callback is registered from inside the first, after its accept, so it is
    // ready before the next dialog opens.
    whenModal([](QWidget* next) {
      next->findChild<QTabWidget*>()->setCurrentIndex(1);
      child<QLineEdit>(next, "edtStem")->setText(QStringLiteral("Trip"));
      static_cast<QDialog*>(next)->accept();
    });
  });
  w.trigger("actRename");
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("Trip1.png"), QStringLiteral("Trip2.png"),
                                     QStringLiteral("Trip3.png")}));
  // Trace: a.png became lake.png, then the batch over lake, b and c numbered lake first. a's
  // FileID ends up on Trip1.png.
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/Trip1.png"))), id);
}

TEST(TfrmMainFileOps, DeleteTrashesAndShiftDeleteIsPermanentForThisCommandOnly) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  // XDG_DATA_HOME points the trash at share/ under the test folder. The freedesktop layout then
  // puts trashed files in share/Trash/files.
  const TScopedEnvironment trash("XDG_DATA_HOME", w.dir.file(QStringLiteral("share")));
  w.select({QStringLiteral("a.png")});
  w.prompter.expect(QStringLiteral("Are you sure you want to delete the file"), TPrompter::Reply::Yes);
  w.trigger("actDelete");
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("share/Trash/files/a.png"))));
  // The trashed copy is not in the catalog (-1), and the next line shows pics/ no longer counts it
  // either.
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("share/Trash/files/a.png"))), -1);
  EXPECT_EQ(w.catalog.getFileCountofPathID(w.catalog.pathToPathID(w.dir.file(QStringLiteral("pics/")))), 0);

  w.select({QStringLiteral("b.png")});
  // Declining the permanent-delete question leaves b.png in place. The next trigger answers Yes.
  w.prompter.expect(QStringLiteral("deleted permanently"), TPrompter::Reply::No);
  w.trigger("actDeleteNoRecycle");
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/b.png")))) << "declined";
  w.prompter.expect(QStringLiteral("deleted permanently"), TPrompter::Reply::Yes);
  w.trigger("actDeleteNoRecycle");
  EXPECT_FALSE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/b.png"))));
  EXPECT_FALSE(QFileInfo::exists(w.dir.file(QStringLiteral("share/Trash/files/b.png"))));
  // Shift-Delete skips the trash for this one command; the saved moveToRecycleBin setting is still
  // true afterwards.
  EXPECT_TRUE(w.window.settings().moveToRecycleBin) << "the saved setting stays";
  EXPECT_TRUE(w.listed().isEmpty());
}

// The Database tab's list gives its selection to the same commands.
TEST(TfrmMainFileOps, TheDatabaseListsSelectionIsDeletedWithItsEntry) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  const TScopedEnvironment trash("XDG_DATA_HOME", w.dir.file(QStringLiteral("share")));
  w.window.displayAllDBFiles();
  settle();
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(list, nullptr);
  // Only a.png was catalogued by FolderWindow, so the Database list has one row.
  ASSERT_EQ(list->model()->rowCount(), 1);
  list->setFocus();
  list->selectRow(0);
  // With the Database list focused, selectedFiles() returns that list's selected file.
  EXPECT_EQ(w.window.selectedFiles(), QStringList{w.dir.file(QStringLiteral("pics/a.png"))});
  w.prompter.expect(QStringLiteral("Are you sure you want to delete the file"), TPrompter::Reply::Yes);
  w.trigger("actDelete");
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("share/Trash/files/a.png"))));
  // The deleted entry's row leaves the Database list too.
  EXPECT_EQ(list->model()->rowCount(), 0) << "the list follows";
}

}  // namespace

// Files dragged from the list onto a folder of the tree: moved (Ctrl: copied)
// with their entries following; a file on its own folder stays.
TEST(TfrmMainFileOps, FilesDroppedOnTheFolderTreeMoveOrCopy) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  const QString pics = w.dir.file(QStringLiteral("pics"));
  const QString to = w.dir.file(QStringLiteral("to"));
  QDir().mkpath(to);
  auto* tree = w.window.findChild<QTreeView*>(QStringLiteral("tvFolders"));
  ASSERT_NE(tree, nullptr);
  auto* folders = static_cast<QFileSystemModel*>(tree->model());

  // The drag: file URLs other programs take, and the entry where there is one.
  w.select({QStringLiteral("a.png"), QStringLiteral("b.png")});
  // draggedFiles collects the grid's selected files. mimeData carries them as file URLs together
  // with their FileIDs.
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData(w.window.draggedFiles(w.grid)));
  ASSERT_EQ(dragged->urls().size(), 2);
  EXPECT_EQ(dragged->urls().first().toLocalFile(), pics + QStringLiteral("/a.png"));
  const QList<TDraggedFile> files = TFileDrag::files(dragged.get());
  ASSERT_EQ(files.size(), 2);
  // a.png is catalogued, so it carries its FileID; b.png is not, so it carries -1.
  EXPECT_EQ(files[0].FileID, id);
  EXPECT_EQ(files[1].FileID, -1);

  // The folder is selected in the tree first so the model has a valid index for it. An ASSERT
  // failure inside the lambda returns only from the lambda.
  const auto dropOnFolder = [&](const QString& folder, QMimeData* data, Qt::KeyboardModifiers keys) {
    w.window.foldersPage().selectFolderInTree(folder);
    settle();
    const QModelIndex index = folders->index(folder);
    ASSERT_TRUE(index.isValid());
    tree->scrollTo(index);
    EXPECT_TRUE(::dropOn(tree->viewport(), tree->visualRect(index).center(), data, keys));
    settle();
  };
  // On their own folder: nothing happens, nothing is asked.
  dropOnFolder(pics, dragged.get(), Qt::NoModifier);
  EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("/a.png")));

  // The question is expected before the drop because the drop asks it at once; Ok confirms the
  // move.
  w.prompter.expect(QStringLiteral("Are you sure you want to move these 2 files to"), TPrompter::Reply::Ok);
  dropOnFolder(to, dragged.get(), Qt::NoModifier);
  EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("/a.png")));
  EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("/b.png")));
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/b.png")));
  EXPECT_EQ(w.catalog.fullNameToFileID(to + QStringLiteral("/a.png")), id) << "the entry follows";

  // A single uncatalogued file (FileID -1). Ctrl turns the drop into a copy, so c.png stays in
  // pics/.
  std::unique_ptr<QMimeData> one(TFileDrag::mimeData({{pics + QStringLiteral("/c.png"), -1}}));
  w.prompter.expect(QStringLiteral("Are you sure you want to copy the file"), TPrompter::Reply::Ok);
  dropOnFolder(to, one.get(), Qt::ControlModifier);
  EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("/c.png")));
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/c.png")));
}

// Delete on a listed archive's members deletes them from the archive.
TEST(TfrmMainFileOps, DeleteActsOnTheMembersOfAListedArchive) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  const QString archive = w.dir.file(QStringLiteral("pics/set.zip"));
  // Packing a.png and b.png into set.zip inside pics/ switches the Folders page into that
  // archive's listing, as inArchive() confirms.
  ASSERT_TRUE(w.window.foldersPage().archive().addToArchive(
      {w.dir.file(QStringLiteral("pics/a.png")), w.dir.file(QStringLiteral("pics/b.png"))}, archive));
  settle();
  ASSERT_TRUE(w.window.foldersPage().inArchive());
  w.select({QStringLiteral("a.png")});
  // The question counts the selected members ("these 1 files") and names the zip.
  w.prompter.expect(QStringLiteral("delete these 1 files from your zip"), TPrompter::Reply::Yes);
  w.trigger("actDelete");
  // listed() now reads the archive's members, so only b.png is left there.
  EXPECT_EQ(w.listed(), QStringList{QStringLiteral("b.png")});
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/a.png")))) << "the file on disk stays";
}

namespace {

// The folder tree's row of folder, shown.
QRect folderRow(QTreeView* tree, const QString& folder) {
  // The cast relies on the folder tree's model being a QFileSystemModel. scrollTo brings the row
  // into view so the returned rectangle lies inside the viewport.
  auto* model = static_cast<QFileSystemModel*>(tree->model());
  const QModelIndex index = model->index(folder);
  EXPECT_TRUE(index.isValid()) << folder.toStdString();
  tree->scrollTo(index);
  return tree->visualRect(index);
}

// Answers the next input box with text.
void answerInput(const QString& text) {
  // text is captured by value because the callback runs after answerInput has returned.
  whenModal([text](QWidget* modal) {
    auto* input = qobject_cast<QInputDialog*>(modal);
    // Anything other than a QInputDialog fails here and names the widget's class.
    ASSERT_NE(input, nullptr) << modal->metaObject()->className();
    input->setTextValue(text);
    input->accept();
  });
}

}  // namespace

// The folder tree's pop-up menu renames and deletes the folder it was opened
// on, the catalog following; deleting says how much goes and keeps the
// folder unless both questions are answered yes.
TEST(TfrmMainFileOps, TheFolderTreePopUpRenamesAndDeletesFolders) {
  FolderWindow w({QStringLiteral("a.png")});
  const TScopedEnvironment trash("XDG_DATA_HOME", w.dir.file(QStringLiteral("share")));
  const QString sub = w.dir.file(QStringLiteral("pics/sub"));
  QDir().mkpath(sub);
  // sub/ gets an uncatalogued note.txt and a catalogued b.png. That is what makes the delete
  // question say "2 file(s); 1 of them are in the catalog".
  TestFiles::write(sub + QStringLiteral("/note.txt"), "n");
  ASSERT_TRUE(QFile::rename(w.picture(QStringLiteral("b.png")), sub + QStringLiteral("/b.png")));
  // The path is registered with a trailing slash, as FolderWindow does for pics/, before its file
  // is inserted.
  ASSERT_GE(w.catalog.insertpath(sub + u'/'), 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(sub + QStringLiteral("/b.png")));
  const qint64 id = w.catalog.fullNameToFileID(sub + QStringLiteral("/b.png"));
  auto* tree = w.window.findChild<QTreeView*>(QStringLiteral("tvFolders"));
  ASSERT_NE(tree, nullptr);
  settle();
  // Sends a real context-menu event at the middle of the folder's row, so the pop-up's actions
  // apply to that folder.
  const auto popUpOn = [&](const QString& folder) {
    const QPoint at = folderRow(tree, folder).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    settle();
  };

  popUpOn(sub);
  // The input box's answer is set up before the rename action opens it.
  answerInput(QStringLiteral("renamed"));
  w.trigger("actFolderRename");
  const QString renamed = w.dir.file(QStringLiteral("pics/renamed"));
  EXPECT_TRUE(QFileInfo(renamed).isDir());
  EXPECT_EQ(w.catalog.fullNameToFileID(renamed + QStringLiteral("/b.png")), id) << "the entry follows";

  popUpOn(renamed);
  w.prompter.expect(QStringLiteral("It holds 2 file(s); 1 of them are in the catalog"), TPrompter::Reply::No);
  w.trigger("actFolderDelete");
  EXPECT_TRUE(QFileInfo(renamed).isDir()) << "declined";
  // Two questions in a row: Yes to the first, then Cancel to the second, which keeps the folder.
  w.prompter
      .expect(QStringLiteral("Are you sure you want to remove the folder, ") + renamed, TPrompter::Reply::Yes)
      .expect(QStringLiteral("will now be deleted"), TPrompter::Reply::Cancel);
  w.trigger("actFolderDelete");
  EXPECT_TRUE(QFileInfo(renamed).isDir()) << "cancelled at the second question";
  // Both questions answered yes, with Ok at the second, sends the folder to the trash configured
  // above.
  w.prompter.expect(QStringLiteral("FOLDER DELETION"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("will now be deleted"), TPrompter::Reply::Ok);
  w.trigger("actFolderDelete");
  EXPECT_FALSE(QFileInfo::exists(renamed));
  EXPECT_TRUE(QFileInfo(w.dir.file(QStringLiteral("share/Trash/files/renamed"))).isDir()) << "trashed";
  // The catalog entry of b.png under the deleted folder is gone.
  EXPECT_EQ(w.catalog.fullNameToFileID(renamed + QStringLiteral("/b.png")), -1);
}

// With "DirectoryRenaming" the folder's name is edited in the tree (F2);
// the catalog follows and the list shows the renamed folder.
TEST(TfrmMainFileOps, InPlaceFolderRenamingCarriesTheCatalog) {
  FolderWindow w({QStringLiteral("a.png")}, [&w](TdmCatalogData&) {
    // Written in the callback handed to AttachedWindow, so the setting is already read when the
    // test checks settings().directoryRenaming.
    w.store.writeString({}, QStringLiteral("DirectoryRenaming"), QStringLiteral("True"));
  });
  ASSERT_TRUE(w.window.settings().directoryRenaming);
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  auto* tree = w.window.findChild<QTreeView*>(QStringLiteral("tvFolders"));
  ASSERT_NE(tree, nullptr);
  // The window is activated and the tree focused so that actRename edits the folder's name in the
  // tree rather than renaming files.
  w.window.activateWindow();
  tree->setFocus();
  (void)folderRow(tree, w.dir.file(QStringLiteral("pics")));
  w.trigger("actRename");
  // The in-place editor is a QLineEdit created inside the tree's viewport.
  auto* editor = tree->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr) << "F2 edits the name in place";
  EXPECT_EQ(editor->text(), QStringLiteral("pics"));
  editor->setText(QStringLiteral("lake"));
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  const QString lake = w.dir.file(QStringLiteral("lake"));
  EXPECT_TRUE(QFileInfo::exists(lake + QStringLiteral("/a.png")));
  EXPECT_EQ(w.catalog.fullNameToFileID(lake + QStringLiteral("/a.png")), id);
  // cleanPath lets a different spelling of the same folder path still match lake.
  EXPECT_EQ(QDir::cleanPath(w.window.foldersPage().currentDirectory()), lake);
}

// The Quick Move/Copy tool: a double-click, its button and a drop on a
// folder move or copy by its mode; the button without a folder says so.
TEST(TfrmMainFileOps, TheQuickMoveToolMovesOrCopiesByItsMode) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const QString pics = w.dir.file(QStringLiteral("pics"));
  const QString to = w.dir.file(QStringLiteral("to"));
  QDir().mkpath(to);
  // Adding "to" as a favourite gives it an entry in the tvQuickMove tree.
  w.window.foldersPage().addDirectoryToFavourites(to);
  auto* quick = child<QTreeWidget>(&w.window, "tvQuickMove");
  auto* button = child<QPushButton>(&w.window, "btnQuickMove");
  auto* moveMode = child<QRadioButton>(&w.window, "rbQuickMove");
  ASSERT_TRUE(quick && button && moveMode);
  // The favourite's entry (the tree is built again after every move).
  const auto target = [&] {
    // Searches by the item's exact text, the full path, at any depth. value(0) yields null when
    // nothing matches.
    const QList<QTreeWidgetItem*> found = quick->findItems(to, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_FALSE(found.isEmpty());
    return found.value(0);
  };
  // The button's text reflects the copy mode that is active before any choice is made.
  EXPECT_EQ(button->text(), QStringLiteral("Copy Selection")) << "a first run copies";

  w.select({QStringLiteral("a.png")});
  w.prompter.expect(QStringLiteral("Are you sure you want to copy these files to ") + to,
                    TPrompter::Reply::Yes);
  quick->scrollToItem(target());
  const QPoint onTarget = quick->visualItemRect(target()).center();
  // A single click first makes the target the current item, then the double-click copies onto it.
  QTest::mouseClick(quick->viewport(), Qt::LeftButton, {}, onTarget);
  QTest::mouseDClick(quick->viewport(), Qt::LeftButton, {}, onTarget);
  settle();
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/a.png")));
  EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("/a.png")));

  moveMode->click();
  EXPECT_EQ(button->text(), QStringLiteral("Move Selection"));
  // Choosing move mode is saved in the window's settings as moveFiles.
  EXPECT_TRUE(w.window.settings().moveFiles);
  w.select({QStringLiteral("b.png")});
  quick->setCurrentItem(target());
  w.prompter.expect(QStringLiteral("Are you sure you want to move these files to"), TPrompter::Reply::Yes);
  button->click();
  settle();
  // On failure the message lists every question shown and the selected files.
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/b.png")))
      << w.prompter.shown().join(u'\n').toStdString() << w.window.selectedFiles().join(u',').toStdString();
  EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("/b.png")));

  quick->setCurrentItem(quick->topLevelItem(0));  // a heading, no folder
  button->click();
  // Without a folder no question is asked; the prompter records this message instead.
  EXPECT_TRUE(w.prompter.messages().contains(
      QStringLiteral("Please select a valid destination folder for these files.")));

  // Dropping on the target uses the tool's current mode, move, so c.png leaves pics/.
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData({{pics + QStringLiteral("/c.png"), -1}}));
  w.prompter.expect(QStringLiteral("Are you sure you want to move these files to"), TPrompter::Reply::Yes);
  EXPECT_TRUE(
      ::dropOn(quick->viewport(), quick->visualItemRect(target()).center(), dragged.get(), Qt::NoModifier));
  settle();
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/c.png")));
  EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("/c.png")));
}

// Files dropped on the Folders list go into the folder it lists.
TEST(TfrmMainFileOps, FilesDroppedOnTheFolderListGoIntoItsFolder) {
  FolderWindow w({QStringLiteral("a.png")});
  const QString elsewhere = w.dir.file(QStringLiteral("elsewhere"));
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::rename(w.picture(QStringLiteral("x.png")), elsewhere + QStringLiteral("/x.png")));
  w.window.foldersPage().setDirectory(w.dir.file(QStringLiteral("pics")), false);
  settle();
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData({{elsewhere + QStringLiteral("/x.png"), -1}}));
  // Only one file is dropped, so the question says "the file" and begins with its folder.
  w.prompter.expect(QStringLiteral("Are you sure you want to move the file, ") + elsewhere,
                    TPrompter::Reply::Ok);
  EXPECT_TRUE(
      ::dropOn(w.grid->viewport(), w.grid->viewport()->rect().center(), dragged.get(), Qt::NoModifier));
  settle();
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/x.png"))));
  // The list of pics/ now shows the dropped x.png beside a.png.
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("a.png"), QStringLiteral("x.png")}));
}

// Files dropped on the Database list go into the catalog once the user
// agrees; the files stay where they are, and Cancel inserts nothing.
TEST(TfrmMainFileOps, FilesDroppedOnTheDatabaseListAreCatalogued) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  w.window.displayAllDBFiles();
  settle();
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(list, nullptr);
  // Before the drop only a.png, the catalogued file, is listed.
  ASSERT_EQ(list->model()->rowCount(), 1);
  const QString b = w.dir.file(QStringLiteral("pics/b.png"));
  const QString c = w.dir.file(QStringLiteral("pics/c.png"));
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData({{b, -1}, {c, -1}}));
  const QString question = QStringLiteral("Are you sure you want to insert these 2 files into your database?");
  w.prompter.expect(question, TPrompter::Reply::Cancel);
  EXPECT_TRUE(::dropOn(list->viewport(), list->viewport()->rect().center(), dragged.get(), Qt::NoModifier));
  settle();
  EXPECT_LT(w.catalog.fullNameToFileID(b), 0);
  // No expectation is left pending, so the question was really asked and cancelled.
  EXPECT_EQ(w.prompter.pending(), 0);

  w.prompter.expect(question, TPrompter::Reply::Ok);
  EXPECT_TRUE(::dropOn(list->viewport(), list->viewport()->rect().center(), dragged.get(), Qt::NoModifier));
  settle();
  EXPECT_GE(w.catalog.fullNameToFileID(b), 0);
  EXPECT_GE(w.catalog.fullNameToFileID(c), 0);
  EXPECT_TRUE(QFileInfo::exists(b) && QFileInfo::exists(c)) << "the files stay where they are";
  // Trace: a.png, plus b.png and c.png once inserted, gives 3 rows.
  EXPECT_EQ(list->model()->rowCount(), 3) << "the list shows the new entries";
}

// A folder dropped on an archive in the folder tree joins it, files and
// sub-folders, once the user agrees; the folder stays where it is.
TEST(TfrmMainFileOps, AFolderDroppedOnAnArchiveInTheTreeJoinsIt) {
  FolderWindow w({QStringLiteral("a.png")});
  const QString archive = w.dir.file(QStringLiteral("pics/set.zip"));
  ASSERT_TRUE(w.window.foldersPage().archive().addToArchive({w.dir.file(QStringLiteral("pics/a.png"))}, archive));
  const QString trip = w.dir.file(QStringLiteral("trip"));
  QDir().mkpath(trip + QStringLiteral("/day2"));
  TestFiles::write(trip + QStringLiteral("/notes.txt"), "sea");
  TestFiles::write(trip + QStringLiteral("/day2/more.txt"), "sand");
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  auto* tree = w.window.findChild<QTreeView*>(QStringLiteral("tvFolders"));
  ASSERT_NE(tree, nullptr);
  auto* model = static_cast<QFileSystemModel*>(tree->model());
  // QFileSystemModel fills in folders asynchronously, so this settles up to 100 times until
  // set.zip has an index.
  for (int i = 0; i < 100 && !model->index(archive).isValid(); ++i) settle();
  ASSERT_TRUE(model->index(archive).isValid());
  tree->scrollTo(model->index(archive));
  const QPoint on = tree->visualRect(model->index(archive)).center();
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData({{trip, -1}}));
  // The question names the dropped folder; Ok lets it join the archive.
  w.prompter.expect(QStringLiteral("Are you sure you want to copy the folder, ") + trip, TPrompter::Reply::Ok);
  EXPECT_TRUE(::dropOn(tree->viewport(), on, dragged.get(), Qt::NoModifier));
  settle();
  EXPECT_EQ(w.prompter.pending(), 0);
  QList<TZipEntry> entries;
  ASSERT_TRUE(TZipArchive(archive).list(entries));
  QStringList names;
  for (const TZipEntry& entry : entries) names << entry.name;
  names.sort();
  // Members keep the dropped folder's name as a prefix, down through day2/, beside the archive's
  // earlier a.png.
  EXPECT_EQ(names, (QStringList{"a.png", "trip/day2/more.txt", "trip/notes.txt"}));
  EXPECT_TRUE(QFileInfo::exists(trip + QStringLiteral("/notes.txt"))) << "the folder stays where it is";
}

// The Move dialog's folder tree: "New Folder" makes one in the destination,
// "Go to.." shows a typed folder, "Refresh" keeps the destination shown.
TEST(TfrmMainFileOps, TheMoveDialogMakesAndGoesToFolders) {
  FolderWindow w({QStringLiteral("a.png")});
  const QString to = w.dir.file(QStringLiteral("to"));
  QDir().mkpath(to);
  w.select({QStringLiteral("a.png")});
  QString made, goneTo, shown;
  whenModal([&](QWidget* dialog) {
    auto* destination = child<QLineEdit>(dialog, "edtDestination");
    auto* folders = child<QTreeView>(dialog, "tvMoveFolders");
    // Reads the path of the tree item that is current at the time of each call.
    const auto current = [folders] {
      return static_cast<QFileSystemModel*>(folders->model())->filePath(folders->currentIndex());
    };
    // "Go to.." opens an input box, so its answer is set up before the button is clicked.
    answerInput(w.dir.file(QStringLiteral("pics")));
    child<QPushButton>(dialog, "btnGoTo")->click();
    // The field text and the tree's current path are joined with '|' so one comparison checks that
    // both show pics.
    goneTo = destination->text() + u'|' + current();
    destination->setText(to);
    // New Folder asks for a name and creates it inside the folder typed as destination, here "to".
    answerInput(QStringLiteral("made"));
    child<QPushButton>(dialog, "btnNewFolder")->click();
    made = destination->text();
    // After Refresh the tree's current item is still the new folder, which the test compares with
    // made.
    child<QPushButton>(dialog, "btnRefresh")->click();
    shown = current();
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actMoveFiles");
  const QString pics = w.dir.file(QStringLiteral("pics"));
  EXPECT_EQ(goneTo, pics + u'|' + pics);
  EXPECT_EQ(made, to + QStringLiteral("/made"));
  EXPECT_EQ(shown, made);
  // The destination field held to/made when the dialog was accepted, so a.png ends up in the new
  // folder.
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/made/a.png")));
}
