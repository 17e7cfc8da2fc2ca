#include "AttachedWindow.h"

#include "fileops/TFileDrag.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// A window on the Folders tab listing pics/ with the pictures given, the
// first of them catalogued.
struct FolderWindow : AttachedWindow {
  explicit FolderWindow(const QStringList& names) {
    for (const QString& name : names) picture(name);
    EXPECT_GE(catalog.insertpath(dir.file(QStringLiteral("pics/"))), 0);
    EXPECT_TRUE(catalog.insertFileIntoDB(dir.file(QStringLiteral("pics/")) + names.first()));
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
    grid = window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  }
  // Selects the listed files of these names, one cell each, as the
  // thumbnail view does.
  void select(const QStringList& names) {
    window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
    grid->setFocus();
    grid->clearSelection();
    for (const QString& name : names) {
      const int row = window.foldersPage().folderFiles()->rowOfName(name);
      EXPECT_GE(row, 0) << name.toStdString();
      grid->selectionModel()->select(window.foldersPage().folderFiles()->index(row, 0),
                                     QItemSelectionModel::Select);
    }
  }
  void trigger(const char* action) {
    auto* found = window.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
    settle();
  }
  QStringList listed() {
    QStringList names;
    for (const auto& entry : window.foldersPage().folderFiles()->entries()) names.append(entry.Filename);
    names.sort();
    return names;
  }
  QTableView* grid = nullptr;
};

template <typename T>
T* child(QWidget* parent, const char* name) {
  auto* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(TfrmMainFileOps, MoveDialogMovesTheSelectionAndTheEntryFollows) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  const QString to = w.dir.file(QStringLiteral("to"));
  QDir().mkpath(to);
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
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actMoveFiles");
  EXPECT_EQ(heading, QStringLiteral("Where would you like to move these 2 files?"));
  EXPECT_TRUE(overwriteShown);
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/a.png")));
  EXPECT_EQ(TestFiles::read(to + QStringLiteral("/b.png")), "older b");
  EXPECT_EQ(w.catalog.fullNameToFileID(to + QStringLiteral("/a.png")), id);
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}))
      << "the list follows";
}

TEST(TfrmMainFileOps, F2RenamesOneFileOrTheSelectionByStem) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  auto* rename = w.window.findChild<QAction*>(QStringLiteral("actRename"));
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->shortcut(), QKeySequence(Qt::Key_F2));

  w.select({QStringLiteral("a.png")});
  whenModal([&](QWidget* dialog) {
    child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("lake"));
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actRename");
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/lake.png"))), id);
  EXPECT_EQ(w.listed(),
            (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("lake.png")}));

  w.select({QStringLiteral("c.png"), QStringLiteral("lake.png")});
  QString example;
  whenModal([&](QWidget* dialog) {
    auto* pages = dialog->findChild<QTabWidget*>();
    pages->setCurrentIndex(1);
    child<QLineEdit>(dialog, "edtStem")->setText(QStringLiteral("Holiday"));
    example = child<QLabel>(dialog, "lblExample")->text();
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkBatch")->isChecked());
    static_cast<QDialog*>(dialog)->accept();
  });
  w.trigger("actRename");
  EXPECT_EQ(example, QStringLiteral("(e.g. Holiday1.png, Holiday2.png, Holiday3.png...)"));
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("Holiday1.png"), QStringLiteral("Holiday2.png"),
                                     QStringLiteral("b.png")}));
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
    EXPECT_EQ(dialog->focusWidget(), stem);
    QTest::keyClicks(stem, QStringLiteral("Sea"));
    QTest::keyClick(stem, Qt::Key_Return);
  });
  w.trigger("actRename");
  EXPECT_EQ(w.listed(),
            (QStringList{QStringLiteral("Sea1.png"), QStringLiteral("Sea2.png"), QStringLiteral("c.png")}));
}

// The batch page after a single rename covers every chosen file, the one
// just renamed by its new name.
TEST(TfrmMainFileOps, BatchRenameAfterOneRenameTakesTheNewName) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  const qint64 id = w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/a.png")));
  w.select({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  whenModal([&](QWidget* dialog) {
    dialog->findChild<QTabWidget*>()->setCurrentIndex(0);
    child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("lake"));
    static_cast<QDialog*>(dialog)->accept();
    whenModal([](QWidget* next) {
      next->findChild<QTabWidget*>()->setCurrentIndex(1);
      child<QLineEdit>(next, "edtStem")->setText(QStringLiteral("Trip"));
      static_cast<QDialog*>(next)->accept();
    });
  });
  w.trigger("actRename");
  EXPECT_EQ(w.listed(), (QStringList{QStringLiteral("Trip1.png"), QStringLiteral("Trip2.png"),
                                     QStringLiteral("Trip3.png")}));
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("pics/Trip1.png"))), id);
}

TEST(TfrmMainFileOps, DeleteTrashesAndShiftDeleteIsPermanentForThisCommandOnly) {
  FolderWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  const TScopedEnvironment trash("XDG_DATA_HOME", w.dir.file(QStringLiteral("share")));
  w.select({QStringLiteral("a.png")});
  w.prompter.expect(QStringLiteral("Are you sure you want to delete the file"), TPrompter::Reply::Yes);
  w.trigger("actDelete");
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("share/Trash/files/a.png"))));
  EXPECT_EQ(w.catalog.fullNameToFileID(w.dir.file(QStringLiteral("share/Trash/files/a.png"))), -1);
  EXPECT_EQ(w.catalog.getFileCountofPathID(w.catalog.pathToPathID(w.dir.file(QStringLiteral("pics/")))), 0);

  w.select({QStringLiteral("b.png")});
  w.prompter.expect(QStringLiteral("deleted permanently"), TPrompter::Reply::No);
  w.trigger("actDeleteNoRecycle");
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/b.png")))) << "declined";
  w.prompter.expect(QStringLiteral("deleted permanently"), TPrompter::Reply::Yes);
  w.trigger("actDeleteNoRecycle");
  EXPECT_FALSE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/b.png"))));
  EXPECT_FALSE(QFileInfo::exists(w.dir.file(QStringLiteral("share/Trash/files/b.png"))));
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
  ASSERT_EQ(list->model()->rowCount(), 1);
  list->setFocus();
  list->selectRow(0);
  EXPECT_EQ(w.window.selectedFiles(), QStringList{w.dir.file(QStringLiteral("pics/a.png"))});
  w.prompter.expect(QStringLiteral("Are you sure you want to delete the file"), TPrompter::Reply::Yes);
  w.trigger("actDelete");
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("share/Trash/files/a.png"))));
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
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData(w.window.draggedFiles(w.grid)));
  ASSERT_EQ(dragged->urls().size(), 2);
  EXPECT_EQ(dragged->urls().first().toLocalFile(), pics + QStringLiteral("/a.png"));
  const QList<TDraggedFile> files = TFileDrag::files(dragged.get());
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].FileID, id);
  EXPECT_EQ(files[1].FileID, -1);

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

  w.prompter.expect(QStringLiteral("Are you sure you want to move these 2 files to"), TPrompter::Reply::Ok);
  dropOnFolder(to, dragged.get(), Qt::NoModifier);
  EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("/a.png")));
  EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("/b.png")));
  EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/b.png")));
  EXPECT_EQ(w.catalog.fullNameToFileID(to + QStringLiteral("/a.png")), id) << "the entry follows";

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
  ASSERT_TRUE(w.window.foldersPage().archive().addToArchive(
      {w.dir.file(QStringLiteral("pics/a.png")), w.dir.file(QStringLiteral("pics/b.png"))}, archive));
  settle();
  ASSERT_TRUE(w.window.foldersPage().inArchive());
  w.select({QStringLiteral("a.png")});
  w.prompter.expect(QStringLiteral("delete these 1 files from your zip"), TPrompter::Reply::Yes);
  w.trigger("actDelete");
  EXPECT_EQ(w.listed(), QStringList{QStringLiteral("b.png")});
  EXPECT_TRUE(QFileInfo::exists(w.dir.file(QStringLiteral("pics/a.png")))) << "the file on disk stays";
}
