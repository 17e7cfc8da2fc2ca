// The Database menu's commands on their own: the menu they build, the
// Re-open list, and "Add to DB" / "Remove from DB" on the context's files.
#include "StandalonePage.h"

#include "catalog/TCatalogCommands.h"
#include "intake/TIntakeCommands.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QToolBar>

#include <memory>

namespace {

// Fixture for one page: it writes three 8 x 8 PNGs under pics/, shows them in a list page, and
// builds TCatalogCommands over that page. It counts caption updates and keeps the menu handed to
// addListCommands so the tests can check both. The Database menu is built in the constructor, so
// every test starts with it filled.
struct CatalogCommandsPage : StandalonePage {
  QMenu menu;
  QToolBar toolbar;
  QWidget databasePage;
  QMenu* listCommandsMenu = nullptr;
  int captions = 0;
  QStringList pictures;
  QListView* list = nullptr;
  std::unique_ptr<TCatalogCommands> database;

  CatalogCommandsPage() {
    QDir().mkpath(dir.file(QStringLiteral("pics")));
    QList<TListedFile> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      QImage image(8, 8, QImage::Format_RGB32);
      // Each picture gets its own colour: pictures.size() is read before the append, so the
      // factors are 1, 2 and 3, giving 0x102030, 0x204060 and 0x306090.
      image.fill(QColor::fromRgb(static_cast<QRgb>(0x102030u * (pictures.size() + 1))));
      pictures << dir.file(QStringLiteral("pics/") + QLatin1String(name));
      EXPECT_TRUE(image.save(pictures.last()));
      TListedFile file;
      file.fileID = -5;  // not looked up yet, as a folder list has them
      file.fullName = pictures.last();
      file.name = QLatin1String(name);
      files << file;
    }
    list = addListPage(files);
    // The list page must be current, because the selectedFiles hook reads the context and not the
    // list directly.
    context.setPage(0);
    TCatalogCommands::THooks hooks;
    hooks.updateCaption = [this] { ++captions; };
    hooks.showOptions = [](bool, const QString&) {};
    hooks.writeSettings = [] {};
    hooks.showNote = [](int, int) {};
    hooks.showScanSummary = [](const TScanReport&, const QString&) {};
    // This hook is the only way the Add/Remove commands see the list: it turns the context's
    // chosen files into full names.
    hooks.selectedFiles = [this] {
      QStringList names;
      for (const TListedFile& file : context.selectedFiles(true)) names << file.fullName;
      return names;
    };
    hooks.addListCommands = [this](QMenu* into) { listCommandsMenu = into; };
    hooks.reloadFileLists = [] {};
    database = std::make_unique<TCatalogCommands>(
        services, formats, TCatalogCommands::TPlaces{&menu, &toolbar, &databasePage}, hooks);
    // The commands' actions and the Re-open submenu exist only after this call.
    database->buildDatabaseMenu();
  }
  // Returns the first action of the menu that carries a submenu, or nullptr if none does.
  QMenu* reopenMenu() const {
    for (QAction* item : menu.actions())
      if (item->menu()) return item->menu();
    return nullptr;
  }
};

TEST(TCatalogCommands, BuildsTheDatabaseMenuFromTheCommandTable) {
  CatalogCommandsPage page;
  for (const char* id :
       {"actCreateOpenDatabase", "actDatabaseInfo", "actManageDatabases", "actRepairDatabase",
        "actOptimiseDatabase", "actAddFilesWizard", "actUpdateDatabase", "actAddFolderToDatabase", "actAddToDB", "actRemoveFromDB",
        "actCheckDuplicates", "actStorageMethod", "actDatabaseThumbnails", "actSourceFolders", "actOptions",
        "actAdvancedOptions"}) {
    QAction* action = page.commands.action(QString::fromLatin1(id));
    ASSERT_NE(action, nullptr) << id;
    EXPECT_TRUE(page.menu.actions().contains(action)) << id;
  }
  EXPECT_EQ(page.listCommandsMenu, &page.menu) << "the list commands go into the same menu";
  // Six of the menu's commands also go on the toolbar.
  EXPECT_EQ(page.toolbar.actions().size(), 6);
  EXPECT_EQ(page.commands.action(QStringLiteral("actAddToDB"))->shortcut(),
            QKeySequence(Qt::CTRL | Qt::Key_D));
  ASSERT_NE(page.reopenMenu(), nullptr);
  // The Re-open list is disabled while the catalog that is open is the only one known.
  EXPECT_FALSE(page.reopenMenu()->isEnabled()) << "only the open catalog is known";
}

// A known catalog whose folder is gone is reported and leaves the list.
TEST(TCatalogCommands, ReopenForgetsACatalogThatIsGone) {
  CatalogCommandsPage page;
  ASSERT_TRUE(
      page.catalog.createDatabase(page.dir.file(QStringLiteral("second/")), QStringLiteral("Second"), false));
  // The new catalog shows in the Re-open list only after it is rebuilt; entry 1 is then the
  // fixture's own catalog "Test".
  page.database->rebuildReopenMenu();
  QMenu* reopen = page.reopenMenu();
  ASSERT_EQ(reopen->actions().size(), 2);
  EXPECT_TRUE(reopen->isEnabled());
  ASSERT_EQ(reopen->actions().at(1)->text(), QStringLiteral("Test"));
  // Deleting the catalog folder makes "Test" a known catalog that is now gone.
  ASSERT_TRUE(QDir(page.dir.file(QStringLiteral("catalog"))).removeRecursively());

  // Reset so that the check below counts only the update caused by the failed re-open.
  page.captions = 0;
  reopen->actions().at(1)->trigger();
  ASSERT_FALSE(page.prompter.messages().isEmpty());
  EXPECT_TRUE(page.prompter.messages().last().contains(QStringLiteral("cannot locate the database, Test")));
  EXPECT_EQ(page.catalog.recentDatabases(), QStringList{QStringLiteral("Second")});
  EXPECT_EQ(reopen->actions().size(), 1);
  EXPECT_FALSE(reopen->isEnabled());
  EXPECT_EQ(page.captions, 1);
  EXPECT_EQ(page.dialogsOpen, 0);
}

// The commands act on the files chosen in the context's list, whatever the
// list is; with nothing chosen or current they say so.
TEST(TCatalogCommands, AddAndRemoveActOnTheContextsChosenFiles) {
  CatalogCommandsPage page;
  // The pics folder is registered first, so adding the files has a source folder to go under.
  ASSERT_GE(page.catalog.insertpath(page.dir.file(QStringLiteral("pics/"))), 0);
  TIntakeCommands& intake = page.database->intake();
  // With no selection and no current file, the add is refused and explains why.
  page.list->selectionModel()->clear();
  EXPECT_FALSE(intake.addCurrentFileToDatabase(true));
  EXPECT_TRUE(page.prompter.messages().last().contains(QStringLiteral("Please select a file first.")));

  // Rows 0 and 2 are chosen, so b.png must stay out of the catalog.
  StandalonePage::choose(page.list, {0, 2});
  EXPECT_TRUE(page.commands.run(QStringLiteral("actAddToDB")));
  EXPECT_GE(page.catalog.fullNameToFileID(page.pictures[0]), 1);
  EXPECT_LT(page.catalog.fullNameToFileID(page.pictures[1]), 0) << "not chosen";
  EXPECT_GE(page.catalog.fullNameToFileID(page.pictures[2]), 1);
  EXPECT_EQ(page.dialogsOpen, 0);
  // A dialog was run and closed again, so none is left open.
  EXPECT_GE(page.dialogsRun, 1);

  StandalonePage::choose(page.list, {0, 1, 2});
  // All three are chosen but only two are catalogued, so the question names 2 files.
  page.prompter.expect(QStringLiteral("Remove these 2 files from the database?"), TPrompter::Reply::Yes);
  // Passing false takes the remove path of this method.
  EXPECT_TRUE(intake.addCurrentFileToDatabase(false)) << "only the entries that exist are counted";
  for (const QString& picture : page.pictures) {
    EXPECT_LT(page.catalog.fullNameToFileID(picture), 0);
    EXPECT_TRUE(QFile::exists(picture)) << "the files stay";
  }
}

}  // namespace
