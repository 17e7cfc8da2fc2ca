#include "AttachedWindow.h"

#include "favorites/TFavoritesFile.h"
#include "favorites/TFavoritesPanel.h"
#include "fileops/TFileDrag.h"
#include "search/TFolderListModel.h"
#include "search/TWorkingTableModel.h"
#include "search/TdlgSearch.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {

// A data folder of the test's own, set before the window reads it: the
// tests of one program run at once and would share the favorites folder.
struct OwnDataFolder {
  TTestDir data;
  TScopedEnvironment environment{"XDG_DATA_HOME", data.path()};
};

// A window on the Folders tab listing pics/ with these pictures; the
// favorites folder starts empty.
struct FavoritesWindow : OwnDataFolder, AttachedWindow {
  explicit FavoritesWindow(const QStringList& names) {
    for (const QString& name : names) picture(name);
    window.selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
    grid = window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
    panel = window.favoritesPanel();
  }
  void selectInFolder(const QStringList& names) {
    window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
    grid->setFocus();
    grid->clearSelection();
    for (const QString& name : names)
      grid->selectionModel()->select(window.folderFiles()->index(window.folderFiles()->rowOfName(name), 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    settle();
  }
  void trigger(const char* action) {
    auto* found = window.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
    settle();
  }
  QStringList favorites() {
    QStringList names;
    for (const TWorkingEntry& e : panel->list().entries()) names.append(e.Path + e.Filename);
    return names;
  }
  QString status() { return window.findChild<QLabel*>(QStringLiteral("lblSelection"))->text(); }
  QTableView* grid = nullptr;
  TFavoritesPanel* panel = nullptr;
};

// "Add to Favorites" in the Folders tab, the Favorites tab's caption, title
// and status line, and the default list saved at close without a question.
TEST(TfrmMainFavorites, AddedFilesAreShownAndSavedAtClose) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  w.selectInFolder({QStringLiteral("a.png"), QStringLiteral("c.png")});
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 2 of 3"));
  w.trigger("actBookmark");
  w.trigger("actBookmark");  // listed already: skipped
  EXPECT_EQ(w.favorites(), (QStringList{w.dir.file(QStringLiteral("pics/a.png")), w.dir.file(QStringLiteral("pics/c.png"))}));

  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Q8 - Favorites List: Default"));
  EXPECT_EQ(w.window.findChild<QLabel*>(QStringLiteral("hdrBookmarks"))->text(), QStringLiteral("Files in Default Favorites List"));
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 2"));
  EXPECT_EQ(w.window.findChild<QComboBox*>(QStringLiteral("cmbBookmarkFile"))->currentText(),
            QStringLiteral("<Default Favorites List>"));
  EXPECT_EQ(w.window.selectionDescription(false), QStringLiteral("Selected Favorites"));

  w.window.close();
  EXPECT_EQ(TestFiles::read(TFavoritesFile::defaultFile()),
            (w.dir.file(QStringLiteral("pics/a.png")) + "\r\n" + w.dir.file(QStringLiteral("pics/c.png")) + "\r\n").toUtf8());
  EXPECT_TRUE(QFileInfo::exists(TFavoritesFile::listFile()));
}

// A file moved by the window's Move command is followed by its favorite,
// and the list counts as changed.
TEST(TfrmMainFavorites, MovedFilesAreFollowed) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  w.selectInFolder({QStringLiteral("a.png")});
  w.trigger("actBookmark");
  w.panel->lists().forgetChange();
  QDir().mkpath(w.dir.file(QStringLiteral("to")));
  w.window.moveCopyFilesTo({w.dir.file(QStringLiteral("pics/a.png"))}, w.dir.file(QStringLiteral("to")), true, 0);
  settle();
  EXPECT_EQ(w.favorites(), QStringList{w.dir.file(QStringLiteral("to/a.png"))});
  EXPECT_EQ(w.panel->lists().changedList(), TFavoritesFile::defaultFile());
}

// Dropped files are asked about ("ConfirmDragDrop") and go before the row
// under the pointer; a folder is refused with a message.
TEST(TfrmMainFavorites, DroppedFilesAreAddedWhereTheyFall) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
  w.selectInFolder({QStringLiteral("a.png")});
  w.trigger("actBookmark");
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  QTableView* view = w.panel->view();
  const QPoint onFirst = view->visualRect(w.panel->model()->index(0, 0)).center();
  std::unique_ptr<QMimeData> data(TFileDrag::mimeData(
      {{w.dir.file(QStringLiteral("pics/b.png")), -1}, {w.dir.file(QStringLiteral("pics/c.png")), -1}, {w.dir.file(QStringLiteral("pics")), -1}}));
  w.prompter.expect(QStringLiteral("Are you sure you want to add these 3 files to your Favorites?"), TPrompter::Reply::Ok);
  w.prompter.expect(QStringLiteral("Folders cannot be dropped in Favorites mode."), TPrompter::Reply::Ok);
  EXPECT_TRUE(dropOn(view->viewport(), onFirst, data.get(), Qt::NoModifier));
  settle();
  EXPECT_EQ(w.favorites(), (QStringList{w.dir.file(QStringLiteral("pics/b.png")), w.dir.file(QStringLiteral("pics/c.png")),
                                        w.dir.file(QStringLiteral("pics/a.png"))}));
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 3"));
}

// "No Keywords" shows both unassigned buttons; a rebuild on a catalog of one file works.
TEST(TfrmMainFavorites, UnassignedButtonsOnTheDatabaseTab) {
  FavoritesWindow w({QStringLiteral("a.png")});
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(w.dir.file(QStringLiteral("pics/a.png"))));
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  w.window.findChild<QComboBox*>(QStringLiteral("cmbDBMode"))->setCurrentIndex(2);
  settle();
  EXPECT_TRUE(w.window.windowTitle().startsWith(QStringLiteral("Q8 - Database: Test ("))) << w.window.windowTitle().toStdString();
  auto* rebuild = w.window.findChild<QPushButton*>(QStringLiteral("btnRebuildUnassigned"));
  auto* hide = w.window.findChild<QPushButton*>(QStringLiteral("btnUpdateUnassigned"));
  ASSERT_TRUE(rebuild && hide);
  EXPECT_TRUE(rebuild->isVisible());
  EXPECT_TRUE(hide->isVisible());
  rebuild->click();
  settle();
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  EXPECT_EQ(list->model()->rowCount(), 1);
  w.window.findChild<QComboBox*>(QStringLiteral("cmbDBMode"))->setCurrentIndex(0);
  settle();
  EXPECT_FALSE(rebuild->isVisible());
}

}  // namespace

namespace {

// "Find File..." finds a file by a name without "*" and shows it in the
// Folders tab; "Find Next..." after the last hit says there are no more.
TEST(TfrmMainFavorites, FindFileShowsHitsInTurn) {
  FavoritesWindow w({QStringLiteral("work.png")});
  TestFiles::write(w.dir.file(QStringLiteral("pics/holiday")), "no extension");
  TdlgSearch* find = w.window.findFileDialog();
  TFindFile::TQuery query;
  query.mask = QStringLiteral("holiday");
  query.folder = w.dir.file(QStringLiteral("pics"));
  find->setQuery(query);
  find->findNow();
  settle();
  EXPECT_EQ(find->lastHit(), w.dir.file(QStringLiteral("pics/holiday")));
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabFolders);
  w.trigger("actFindNext");
  EXPECT_EQ(w.prompter.messages().last(), QStringLiteral("No more files were found that match your search terms"));
  EXPECT_FALSE(find->canFindNext());
  find->setQuery({});
  find->findNow();
  EXPECT_EQ(w.prompter.messages().last(), QStringLiteral("You have not specified any text to search your files for"));
}

}  // namespace
