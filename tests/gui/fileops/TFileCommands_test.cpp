/*
 * Tests the file commands against a bare window in which the fixture writes three distinct
 * pictures into pics/, catalogues them, and lists them in a table model as the context's only
 * page. TFileCommands gets hooks that record relisted folders and clear the viewer's file when
 * asked to release it. Tests run commands by name through the command table. They then check the
 * menu layout, the disk, the trash folder under XDG_DATA_HOME and the catalogue. Rename fills and
 * accepts its modal dialog through whenModal.
 */
#include "fileops/TFileCommands.h"
#include "AttachedWindow.h"
#include "StandalonePage.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "formats/TFormatRegistry.h"
#include "search/TFolderHistory.h"
#include "search/TListedFile.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The file commands on their own: a bare window with a File menu holding
// one item, a context of one page whose list shows three catalogued
// pictures of pics/, and hooks that record what the commands ask of the
// window's pages.
class FileCommandsTest : public ::testing::Test {
 protected:
  // Holds the folder, store, prompter, catalogue, context and command table; the references below
  // alias into it and so must be declared after it.
  StandalonePage h;
  TTestDir& dir = h.dir;
  TMemorySettingsStore& store = h.store;
  TScriptedPrompter& prompter = h.prompter;
  TdmCatalogData& catalog = h.catalog;
  TMainContext& context = h.context;
  TSettings& settings = h.settings;
  TFolderHistory history;
  QStandardItemModel model;
  QWidget& window = *h.central;
  // Exit is added before TFileCommands is built, so the menu test can show the commands and a
  // separator placed ahead of the menu's own item.
  QMenu* fileMenu = new QMenu(&window);
  QAction* exit = fileMenu->addAction(QStringLiteral("Exit"));
  QTableView* list = new QTableView(&window);
  TCommandTable* table = &h.commands;
  // Built in SetUp once the model, context page and hooks exist.
  TFileCommands* commands = nullptr;
  QString pics;
  QString shown;         // the viewer's file
  QStringList relisted;  // folders listed again
  // The harness keeps this count; a test checks it is back to zero, so no dialog is left open.
  const int& openDialogs = h.dialogsOpen;  // dialogs begun and not yet ended

  void SetUp() override {
    pics = dir.file(QStringLiteral("pics"));
    ASSERT_TRUE(QDir().mkpath(pics));
    // Pictures of their own (no two are duplicates).
    int shade = 0;
    for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}) {
      QImage image(8, 8, QImage::Format_RGB32);
      image.fill(QColor(40 * ++shade, 90, 10));
      ASSERT_TRUE(image.save(pics + u'/' + name));
    }
    // The folder is catalogued, with a trailing slash, before its files; a negative result means
    // failure.
    ASSERT_GE(catalog.insertpath(pics + u'/'), 0);
    for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}) {
      const QString path = pics + u'/' + name;
      ASSERT_TRUE(catalog.insertFileIntoDB(path));
      // Each row carries the roles the context reads to make a TListedFile: name, full path,
      // catalogue id and storage method 0.
      auto* item = new QStandardItem(name);
      item->setData(name, TListedFile::NameRole);
      item->setData(path, TListedFile::FullNameRole);
      item->setData(catalog.fullNameToFileID(path), TListedFile::FileIDRole);
      item->setData(0, TListedFile::StorageMethodRole);
      model.appendRow(item);
    }
    list->setModel(&model);
    // A single page whose view is the table; setPage(0) makes the context's selection come from
    // list.
    context.addPage({[this]() -> QAbstractItemView* { return list; }, {}});
    context.setPage(0);

    // With both settings on, delete asks first and sends files to the trash.
    settings.confirmDeleteFile = true;
    settings.moveToRecycleBin = true;
    TFileCommands::THooks hooks;
    hooks.folderHistory = &history;
    hooks.folderTreeFocused = [] { return false; };
    hooks.listedFolder = [this] { return pics; };
    hooks.relistFolder = [this](const QString& folder) { relisted << folder; };
    hooks.selectFolder = [](const QString&) {};
    hooks.recentFoldersChanged = [] {};
    hooks.showsArchive = [](const QAbstractItemView*) { return false; };
    hooks.deleteArchiveMembers = [](const QStringList&) {};
    hooks.customThumbFolder = [] { return QString(); };
    hooks.reloadCatalogLists = [] {};
    hooks.favorites = [] { return nullptr; };
    // Runs the operation at once, with no favorites to follow.
    hooks.followFavorites = [](const std::function<void()>& operation) { operation(); };
    hooks.shownFile = [this] { return shown; };
    // Clearing shown stands for the viewer releasing its file, which the delete test checks.
    hooks.releaseShownFile = [this] { shown.clear(); };
    hooks.showCurrentFile = [] {};
    hooks.store = [this] { return &store; };
    commands = new TFileCommands(h.services, fileMenu, std::move(hooks));
    h.window.show();
  }

  QString file(const QString& name) const { return pics + u'/' + name; }
};

// Seven items are expected: the five commands in order with their shortcuts, a separator, then
// Exit.
TEST_F(FileCommandsTest, TheFiveCommandsLeadTheFileMenuWithTheirKeys) {
  const QList<std::pair<const char*, QKeySequence>> expected{
      {"actMoveFiles", QKeySequence(Qt::ALT | Qt::Key_X)},
      {"actCopyFiles", QKeySequence(Qt::ALT | Qt::Key_C)},
      {"actRename", QKeySequence(Qt::Key_F2)},
      {"actDelete", QKeySequence(Qt::Key_Delete)},
      {"actDeleteNoRecycle", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
  };
  const QList<QAction*> items = fileMenu->actions();
  ASSERT_EQ(items.size(), 7);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(items[i], table->action(QString::fromLatin1(expected[i].first)));
    EXPECT_EQ(items[i]->shortcut(), expected[i].second);
  }
  EXPECT_TRUE(items[5]->isSeparator());
  EXPECT_EQ(items[6], exit) << "the menu's own items follow";
}

// XDG_DATA_HOME points into the test folder, so the trash lands at share/Trash/files.
TEST_F(FileCommandsTest, DeleteAsksOnceForTheChosenFilesAndTrashesThemWithTheirEntries) {
  const TScopedEnvironment trash("XDG_DATA_HOME", dir.file(QStringLiteral("share")));
  // a and b are selected and c is not, while the viewer shows a.
  list->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
  list->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
  shown = file(QStringLiteral("a.png"));
  // The one expected question names "these 2 files", and shown().size() being 1 proves it was
  // asked only once.
  prompter.expect(QStringLiteral("these 2 files"), TPrompter::Reply::Yes);
  ASSERT_TRUE(table->run(QStringLiteral("actDelete")));

  EXPECT_EQ(prompter.shown().size(), 1) << qPrintable(prompter.shown().join(u'\n'));
  for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(QFileInfo::exists(file(name)));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("share/Trash/files/") + name)));
    // The trashed files' catalogue entries are gone (-1), while c keeps its id.
    EXPECT_EQ(catalog.fullNameToFileID(file(name)), -1);
  }
  EXPECT_GE(catalog.fullNameToFileID(file(QStringLiteral("c.png"))), 0) << "not chosen";
  EXPECT_TRUE(shown.isEmpty()) << "the viewer let go of the deleted file";
  EXPECT_EQ(relisted, QStringList{pics}) << "the folder is listed again";
  EXPECT_EQ(openDialogs, 0);
}

TEST_F(FileCommandsTest, RenameThroughTheDialogRenamesOnDiskAndInTheCatalog) {
  // A rename keeps the catalogue id: b.png's id is found again under lake.png.
  const qint64 id = catalog.fullNameToFileID(file(QStringLiteral("b.png")));
  ASSERT_TRUE(context.setCurrentRow(1));
  // Registered before the command runs, so once the dialog opens the callback types a name without
  // an extension and accepts, and the command keeps ".png".
  whenModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("lake"));
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(table->run(QStringLiteral("actRename")));

  EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("b.png"))));
  EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("lake.png"))));
  EXPECT_EQ(catalog.fullNameToFileID(file(QStringLiteral("lake.png"))), id);
  EXPECT_EQ(catalog.fullNameToFileID(file(QStringLiteral("b.png"))), -1);
}

}  // namespace
