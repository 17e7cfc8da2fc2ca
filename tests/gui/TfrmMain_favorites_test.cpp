#include "AdvisoryNotes.h"
#include "AttachedWindow.h"

#include "TIcons.h"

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
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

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
  explicit FavoritesWindow(const QStringList& names,
                           const std::function<void(TdmCatalogData&)>& beforeAttach = {})
      : AttachedWindow(beforeAttach) {
    for (const QString& name : names) picture(name);
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
    grid = window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
    panel = window.favoritesPanel();
  }
  void selectInFolder(const QStringList& names) {
    window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
    grid->setFocus();
    grid->clearSelection();
    for (const QString& name : names)
      grid->selectionModel()->select(
          window.foldersPage().folderFiles()->index(window.foldersPage().folderFiles()->rowOfName(name), 0),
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
  EXPECT_EQ(w.favorites(), (QStringList{w.dir.file(QStringLiteral("pics/a.png")),
                                        w.dir.file(QStringLiteral("pics/c.png"))}));

  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Q8 - Favorites List: Default"));
  EXPECT_EQ(w.window.findChild<QLabel*>(QStringLiteral("hdrBookmarks"))->text(),
            QStringLiteral("Files in Default Favorites List"));
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 2"));
  EXPECT_EQ(w.window.findChild<QComboBox*>(QStringLiteral("cmbBookmarkFile"))->currentText(),
            QStringLiteral("<Default Favorites List>"));
  EXPECT_EQ(w.window.selectionDescription(false), QStringLiteral("Selected Favorites"));

  w.window.close();
  EXPECT_EQ(
      TestFiles::read(TFavoritesFile::defaultFile()),
      (w.dir.file(QStringLiteral("pics/a.png")) + "\r\n" + w.dir.file(QStringLiteral("pics/c.png")) + "\r\n")
          .toUtf8());
  EXPECT_TRUE(QFileInfo::exists(TFavoritesFile::listFile()));
}

// A file another program added to the list on disk while the window showed
// it (a "favorites add" from a terminal) is kept by the window's save, and
// one it took out stays out.
TEST(TfrmMainFavorites, TheSaveKeepsWhatAnotherProgramChanged) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"),
                     QStringLiteral("d.png")});
  const auto line = [&](const char* name) { return w.dir.file(QStringLiteral("pics/") + QLatin1String(name)); };
  const auto save = [&] {
    auto* menu = w.window.findChild<QMenu*>(QStringLiteral("PopBookmarkFile"));
    ASSERT_NE(menu, nullptr);
    for (QAction* item : menu->actions())
      if (item->text() == QStringLiteral("Save Favorites file")) item->trigger();
    settle();
  };
  w.selectInFolder({QStringLiteral("a.png"), QStringLiteral("c.png")});
  w.trigger("actBookmark");
  save();
  ASSERT_EQ(TestFiles::read(TFavoritesFile::defaultFile()), (line("a.png") + "\r\n" + line("c.png") + "\r\n").toUtf8());

  // Meanwhile another program takes c.png out and puts b.png in.
  ASSERT_TRUE(TFavoritesFile::writeLines(TFavoritesFile::defaultFile(), {line("a.png"), line("b.png")}));
  w.selectInFolder({QStringLiteral("d.png")});
  w.trigger("actBookmark");
  save();
  EXPECT_EQ(TestFiles::read(TFavoritesFile::defaultFile()),
            (line("a.png") + "\r\n" + line("d.png") + "\r\n" + line("b.png") + "\r\n").toUtf8());
  EXPECT_EQ(w.favorites(), (QStringList{line("a.png"), line("d.png"), line("b.png")})) << "the list shown follows";
}

// File > New > "New Favorites File" (the same command as in the "File.."
// pop-up) saves the default list and shows a new, empty list.
TEST(TfrmMainFavorites, NewFavoritesListFromTheFileMenu) {
  FavoritesWindow w({QStringLiteral("a.png")});
  w.selectInFolder({QStringLiteral("a.png")});
  w.trigger("actBookmark");
  auto* newMenu = w.window.findChild<QMenu*>(QStringLiteral("mnuNew"));
  ASSERT_NE(newMenu, nullptr);
  // File > New also makes a new animation.
  QAction* command = nullptr;
  for (QAction* item : newMenu->actions())
    if (item->objectName() == QStringLiteral("actNewBookmarkFile")) command = item;
  ASSERT_NE(command, nullptr);
  ASSERT_EQ(newMenu->actions().size(), 2);
  EXPECT_TRUE(w.window.findChild<QMenu*>(QStringLiteral("PopBookmarkFile"))->actions().contains(command));
  command->trigger();
  settle();
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabFavorites);
  EXPECT_EQ(w.window.findChild<QComboBox*>(QStringLiteral("cmbBookmarkFile"))->currentText(),
            QStringLiteral("<New Favorites List>"));
  EXPECT_TRUE(w.favorites().isEmpty());
  EXPECT_EQ(TestFiles::read(TFavoritesFile::defaultFile()),
            (w.dir.file(QStringLiteral("pics/a.png")) + "\r\n").toUtf8());
}

// A file moved by the window's Move command is followed by its favorite,
// and the list counts as changed.
TEST(TfrmMainFavorites, MovedFilesAreFollowed) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  w.selectInFolder({QStringLiteral("a.png")});
  w.trigger("actBookmark");
  w.panel->lists().forgetChange();
  QDir().mkpath(w.dir.file(QStringLiteral("to")));
  w.window.moveCopyFilesTo({w.dir.file(QStringLiteral("pics/a.png"))}, w.dir.file(QStringLiteral("to")), true,
                           0);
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
  std::unique_ptr<QMimeData> data(TFileDrag::mimeData({{w.dir.file(QStringLiteral("pics/b.png")), -1},
                                                       {w.dir.file(QStringLiteral("pics/c.png")), -1},
                                                       {w.dir.file(QStringLiteral("pics")), -1}}));
  w.prompter.expect(QStringLiteral("Are you sure you want to add these 3 files to your Favorites?"),
                    TPrompter::Reply::Ok);
  w.prompter.expect(QStringLiteral("Folders cannot be dropped in Favorites mode."), TPrompter::Reply::Ok);
  EXPECT_TRUE(dropOn(view->viewport(), onFirst, data.get(), Qt::NoModifier));
  settle();
  EXPECT_EQ(w.favorites(),
            (QStringList{w.dir.file(QStringLiteral("pics/b.png")), w.dir.file(QStringLiteral("pics/c.png")),
                         w.dir.file(QStringLiteral("pics/a.png"))}));
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 3"));
}

// The Favorites tab has the file-type filter of the other lists: a choice
// there shows only that type and is the Database tab's choice too; Promote
// on a filtered list asks to show every file first and moves nothing.
TEST(TfrmMainFavorites, TheTypeFilterAppliesToTheFavoritesList) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  const QString notes = w.dir.file(QStringLiteral("pics/notes.txt"));
  TestFiles::write(notes, "words");
  ASSERT_EQ(w.panel->addFiles({w.dir.file(QStringLiteral("pics/a.png")), notes,
                               w.dir.file(QStringLiteral("pics/b.png"))}),
            3);
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  auto* filter = w.window.findChild<QComboBox*>(QStringLiteral("cmbFavoritesFilter"));
  auto* shared = w.window.findChild<QComboBox*>(QStringLiteral("cmbFileFilter"));
  ASSERT_TRUE(filter && shared);
  ASSERT_TRUE(filter->isVisible());
  const auto shown = [&] {
    QStringList names;
    const QAbstractItemModel* model = w.panel->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names << model->index(row, TWorkingTableModel::Filename).data().toString();
    return names;
  };
  const int images = filter->findText(QStringLiteral("Image files"));
  ASSERT_GE(images, 0);
  filter->setCurrentIndex(images);
  emit filter->activated(images);
  settle();
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
  EXPECT_EQ(shared->currentIndex(), images) << "one choice for every list";
  EXPECT_EQ(w.favorites().size(), 3) << "the list itself keeps every file";

  w.panel->view()->setCurrentIndex(w.panel->model()->index(1, 0));
  w.prompter.expect(QStringLiteral("Your Favorites are currently sorted or grouped."), TPrompter::Reply::Yes);
  w.panel->promote(true);
  settle();
  EXPECT_EQ(w.prompter.pending(), 0);
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("a.png"), QStringLiteral("notes.txt"), QStringLiteral("b.png")}))
      << "every file again, in the list's own order";
  EXPECT_EQ(filter->currentText(), QStringLiteral("All files"));
}

// "No Keywords" shows both unassigned buttons; a rebuild on a catalog of one file works.
TEST(TfrmMainFavorites, UnassignedButtonsOnTheDatabaseTab) {
  FavoritesWindow w({QStringLiteral("a.png")});
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(w.dir.file(QStringLiteral("pics/a.png"))));
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  w.window.findChild<QComboBox*>(QStringLiteral("cmbDBMode"))->setCurrentIndex(2);
  settle();
  EXPECT_TRUE(w.window.windowTitle().startsWith(QStringLiteral("Q8 - Database: Test (")))
      << w.window.windowTitle().toStdString();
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

// Each tab's list has its header; only the shown mode's carries a title,
// and it follows the Database tab's own mode too.
TEST(TfrmMainFavorites, HeaderTitlesFollowTheMode) {
  FavoritesWindow w({QStringLiteral("a.png")});
  auto* dbMode = w.window.findChild<QComboBox*>(QStringLiteral("cmbDBMode"));
  const auto headers = [&w] {
    QStringList texts;
    for (const char* name : {"hdrDatabase", "hdrFolders", "hdrBookmarks"}) {
      auto* header = w.window.findChild<QLabel*>(QString::fromLatin1(name));
      texts.append(header ? header->text() : QStringLiteral("<none>"));
    }
    return texts;
  };
  const QString pics = headers().value(1);
  EXPECT_TRUE(pics.contains(QStringLiteral("pics"))) << pics.toStdString();
  EXPECT_EQ(headers(), (QStringList{{}, pics, {}}));
  const struct {
    int tab;
    int dbMode;  // -1: left as it is
    QStringList shown;
  } steps[] = {
      {TfrmMain::kTabDatabase, 1, {QStringLiteral("Search on DB: Test"), {}, {}}},
      {TfrmMain::kTabDatabase, 0, {QStringLiteral("Files in DB: Test"), {}, {}}},
      {TfrmMain::kTabFavorites, -1, {{}, {}, QStringLiteral("Files in Default Favorites List")}},
      {TfrmMain::kTabFolders, -1, {{}, pics, {}}},
  };
  for (const auto& step : steps) {
    w.window.tabs()->setCurrentIndex(step.tab);
    if (step.dbMode >= 0) dbMode->setCurrentIndex(step.dbMode);
    settle();
    EXPECT_EQ(headers(), step.shown) << "tab " << step.tab << ", DB mode " << step.dbMode;
  }
}

// The mode area's height is kept per tab: taken when the tab is left,
// given back when it is shown again, and kept in the settings.
TEST(TfrmMainFavorites, ModeAreaHeightsArePerTab) {
  FavoritesWindow w({QStringLiteral("a.png")});
  w.window.resize(900, 700);
  settle();
  auto* folders = w.window.findChild<QSplitter*>(QStringLiteral("splFoldersMode"));
  auto* favorites = w.window.findChild<QSplitter*>(QStringLiteral("splFavoritesMode"));
  ASSERT_TRUE(folders && favorites);
  const auto withTop = [](QSplitter* splitter, int top) {
    QList<int> sizes = splitter->sizes();
    sizes[1] += sizes[0] - top;
    sizes[0] = top;
    splitter->setSizes(sizes);
  };
  withTop(folders, 120);
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  EXPECT_EQ(w.window.settings().mode3Height, 120);
  withTop(favorites, 90);
  withTop(folders, 200);  // the hidden tab's layout moved meanwhile
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
  settle();
  EXPECT_EQ(w.window.settings().mode4Height, 90);
  EXPECT_EQ(folders->sizes().value(0), 120);
  withTop(folders, 150);
  w.window.close();
  EXPECT_EQ(w.window.settings().mode3Height, 150) << "the shown tab's height is kept at close";
}

// A tab picked on the tab bar brings its mode's usage tip, once a run; a
// tab the program turns to brings none.
TEST(TfrmMainFavorites, TabPickedByTheUserShowsItsTip) {
  FavoritesWindow w({QStringLiteral("a.png")});
  TAdvisoryNoteCloser closer;
  const QStringList& tips = closer.shown;
  QTabBar* bar = w.window.tabs()->tabBar();
  const auto pick = [&](int tab) {
    const QPointF at = bar->tabRect(tab).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent click(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(bar, &click);
    }
    settle();
  };
  pick(TfrmMain::kTabFavorites);
  ASSERT_EQ(tips.size(), 1);
  EXPECT_TRUE(tips[0].startsWith(QStringLiteral("Favorites lists hold files"))) << tips[0].toStdString();
  pick(TfrmMain::kTabFavorites);  // already shown: no change of mode
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  settle();
  EXPECT_EQ(tips.size(), 1);
  pick(TfrmMain::kTabFolders);
  pick(TfrmMain::kTabFavorites);
  ASSERT_EQ(tips.size(), 2) << "the Favorites tip came already in this run";
  EXPECT_TRUE(tips[1].startsWith(QStringLiteral("Here you browse the folders"))) << tips[1].toStdString();
}

// "Add to Favorites" on the Database tab lists a file kept inside the
// catalog by its FileID and name, and writes it so.
TEST(TfrmMainFavorites, StoredCatalogFileIsAddedByItsID) {
  FavoritesWindow w({QStringLiteral("a.png"), QStringLiteral("b.png")});
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  for (const char* name : {"pics/a.png", "pics/b.png"})
    ASSERT_TRUE(w.catalog.insertFileIntoDB(w.dir.file(QString::fromLatin1(name))));
  const qint64 stored =
      w.catalog.db()
          .queryValue(QStringLiteral("SELECT FileID FROM vkl_file WHERE Filename = 'b.png'"))
          .toLongLong();
  ASSERT_GT(stored, 0);
  ASSERT_TRUE(w.catalog.db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1 WHERE FileID = ?"),
                                     stored));
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  w.window.findChild<QComboBox*>(QStringLiteral("cmbDBMode"))->setCurrentIndex(0);
  settle();
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_EQ(list->model()->rowCount(), 2);
  list->setFocus();
  list->selectAll();
  settle();
  w.trigger("actBookmark");
  const QList<TWorkingEntry> entries = w.panel->list().entries();
  ASSERT_EQ(entries.size(), 2);
  QStringList lines;
  for (const TWorkingEntry& e : entries) lines.append(TFavoritesFile::lineOf(e));
  lines.sort();
  const QString blob = QStringLiteral("BLOB#%1/b.png").arg(stored);
  EXPECT_EQ(lines, (QStringList{w.dir.file(QStringLiteral("pics/a.png")), blob}));
  for (const TWorkingEntry& e : entries)
    if (e.StorageMethod == 1) {
      EXPECT_EQ(e.Path, QStringLiteral("(Current Database)"));
    }
  w.window.close();
  EXPECT_TRUE(TestFiles::read(TFavoritesFile::defaultFile()).contains(blob.toUtf8() + "\r\n"));
}

// Promote and Demote show arrows of their own, not a letter tile.
TEST(TfrmMainFavorites, PromoteAndDemoteHaveArrowIcons) {
  FavoritesWindow w({});
  const auto image = [](const QIcon& icon) { return icon.pixmap(22, 22).toImage(); };
  auto* up = w.window.findChild<QToolButton*>(QStringLiteral("btnBkmkUp"));
  auto* down = w.window.findChild<QToolButton*>(QStringLiteral("btnBkmkDown"));
  ASSERT_TRUE(up && down);
  const QImage tile = image(TIcons::fallback(QStringLiteral("g")));
  EXPECT_NE(image(up->icon()), tile);
  EXPECT_NE(image(down->icon()), tile);
  EXPECT_NE(image(up->icon()), image(down->icon()));
  EXPECT_NE(image(TIcons::fallback(QStringLiteral("go-up"))), tile) << "drawn where the theme has none";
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
  EXPECT_EQ(w.prompter.messages().last(),
            QStringLiteral("No more files were found that match your search terms"));
  EXPECT_FALSE(find->canFindNext());
  find->setQuery({});
  find->findNow();
  EXPECT_EQ(w.prompter.messages().last(),
            QStringLiteral("You have not specified any text to search your files for"));
}

}  // namespace

// Closing asks about the changed favorites list before the closing question
// of "ConfirmClosure"; No to that keeps the window open.
TEST(TfrmMainFavorites, ClosingAsksAboutTheListBeforeTheClosingQuestion) {
  FavoritesWindow w({QStringLiteral("a.png")}, [&w](TdmCatalogData&) {
    w.store.writeString({}, QStringLiteral("ConfirmClosure"), QStringLiteral("True"));
    w.store.writeString({}, QStringLiteral("AlwaysSaveDefaultBookmarkFile"), QStringLiteral("False"));
  });
  w.selectInFolder({QStringLiteral("a.png")});
  w.trigger("actBookmark");
  w.prompter.expect(QStringLiteral("has changed.  Do you want to save it?"), TPrompter::Reply::Yes)
      .expect(QStringLiteral("Are you sure you want to close Q8?"), TPrompter::Reply::No);
  EXPECT_FALSE(w.window.close());
  EXPECT_TRUE(w.window.isVisible());
  EXPECT_TRUE(QFileInfo::exists(TFavoritesFile::defaultFile())) << "the list was saved";
}
