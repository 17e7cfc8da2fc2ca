/*
 * Exercises the main window's Database menu commands for thumbnails and storage methods. Each
 * command's dialog is worked by a modal handler, and the window's prompter answers the questions
 * queued with expect, expectChoice or expectText. Results are checked in the catalog tables, in
 * the files on disk, and in the Folders and Database lists. In every test the pics folder is
 * catalogued before its file, since the file insert comes after insertpath.
 */
#include "AttachedWindow.h"

#include "fileops/TFileDrag.h"
#include "search/TFolderListModel.h"
#include "search/TListedFile.h"
#include "storage/TFileStorage.h"
#include "storage/TdlgStorageMethod.h"
#include "thumbs/TdlgDatabaseThumbnails.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

void pressOk(QWidget* dialog) {
  // Clicks OK on the first button box found in the dialog, which is how the dialog's own checks
  // are reached.
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

qint64 rows(TdmCatalogData& catalog, const char* sql) {
  // Returns the first value of the query's result as a number. It serves both for COUNT(*) and for
  // reading a single row's column.
  return catalog.db().queryValue(QString::fromLatin1(sql)).toLongLong();
}

TEST(TfrmMainStorage, DatabaseMenuBuildsAndDeletesThumbnails) {
  AttachedWindow w;
  const QString a = w.picture(QStringLiteral("a.png"));
  ASSERT_TRUE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))) > 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(a));
  QAction* thumbs = w.window.findChild<QAction*>(QStringLiteral("actDatabaseThumbnails"));
  ASSERT_NE(thumbs, nullptr);

  // Folders chosen but none selected: refused, the dialog stays; then all files.
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgDatabaseThumbnails*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Database Thumbnails"));
    ASSERT_EQ(dialog->folderList()->count(), 1);
    dialog->someFolders()->setChecked(true);
    // With Some folders chosen and no folder selected, OK is refused and the dialog stays open.
    // Selecting the only folder and pressing OK again builds the thumbnail, which leaves one row
    // in vkl_file_thumb.
    pressOk(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->folderList()->item(0)->setSelected(true);
    pressOk(dialog);
  });
  thumbs->trigger();
  EXPECT_TRUE(
      w.prompter.messages().join(u'\n').contains(QStringLiteral("You have not selected any folders")));
  EXPECT_EQ(rows(w.catalog, "SELECT COUNT(*) FROM vkl_file_thumb"), 1);

  // The two questions are answered in order: deleting all thumbnails is confirmed, and the offer
  // to optimize the database is declined.
  w.prompter.expect(QStringLiteral("delete all the thumbnails"), TPrompter::Reply::Yes);
  w.prompter.expect(QStringLiteral("optimize your database"), TPrompter::Reply::No);
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgDatabaseThumbnails*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->deleteAll()->setChecked(true);
    // Choosing Delete all disables the overwrite option, since there is nothing to overwrite.
    EXPECT_FALSE(dialog->overwrite()->isEnabled());
    pressOk(dialog);
  });
  thumbs->trigger();
  EXPECT_EQ(rows(w.catalog, "SELECT COUNT(*) FROM vkl_file_thumb"), 0);
}

// Storing and extracting every file; the Folders and Database lists show
// the result at once, and a file added later is stored with its original
// treated as the dialog's after-insertion choice says.
TEST(TfrmMainStorage, DatabaseMenuStoresAndExtractsAllFiles) {
  AttachedWindow w;
  const QString a = w.picture(QStringLiteral("a.png"));
  const QString b = w.picture(QStringLiteral("b.png"));
  const QByteArray bytes = TestFiles::read(a);
  ASSERT_TRUE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))) > 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(a));
  QAction* storage = w.window.findChild<QAction*>(QStringLiteral("actStorageMethod"));
  ASSERT_NE(storage, nullptr);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  const TFolderListModel* folder = w.window.foldersPage().folderFiles();
  ASSERT_GE(folder->rowOfName(QStringLiteral("a.png")), 0);
  w.window.displayAllDBFiles();
  settle();
  auto* database = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(database, nullptr);
  // Reads the stored flag of the Database list's first row, which is a.png, the only catalogued
  // file at this point.
  const auto storedInList = [&] { return TListedFile::at(database->model()->index(0, 0)).stored(); };
  ASSERT_FALSE(storedInList());

  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgStorageMethod*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->allFiles()->setChecked(true);  // the Database list's current file would be the choice
    dialog->stored()->setChecked(true);
    EXPECT_FALSE(dialog->falseExtension()->isEnabled());
    EXPECT_TRUE(dialog->afterInsertion()->isEnabled());
    // Index 1 of the after-insertion combo renames the original. The rename from a.png to a.~pn
    // checked below follows from this choice.
    dialog->afterInsertion()->setCurrentIndex(1);  // rename the original
    EXPECT_FALSE(dialog->defaultForNewFiles()->isChecked());
    dialog->defaultForNewFiles()->click();
    pressOk(dialog);
  });
  storage->trigger();
  // Clicking the default-for-new-files box makes method 1 the default for images, and that default
  // also governs the file dropped next.
  EXPECT_EQ(w.window.formats().GetDefaultStorageMethod(VKLType::Image), 1);
  EXPECT_EQ(rows(w.catalog, "SELECT StorageMethod FROM vkl_file"), 1);
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(w.dir.file(QStringLiteral("pics/a.~pn"))));
  EXPECT_LT(folder->rowOfName(QStringLiteral("a.png")), 0) << "the Folders list follows";
  EXPECT_TRUE(storedInList()) << "the Database list follows";

  // b.png is dragged with id -1 because it has no entry yet. The drop onto the Database list asks
  // before inserting, and the answer is OK.
  std::unique_ptr<QMimeData> dragged(TFileDrag::mimeData({{b, -1}}));
  w.prompter.expect(QStringLiteral("Are you sure you want to insert the file, "), TPrompter::Reply::Ok);
  EXPECT_TRUE(dropOn(database->viewport(), database->viewport()->rect().center(), dragged.get(), Qt::NoModifier));
  settle();
  // b gets storage method 1 and its original is renamed like a's, because images now default to
  // stored.
  EXPECT_EQ(rows(w.catalog, "SELECT StorageMethod FROM vkl_file WHERE Filename = 'b.png'"), 1);
  EXPECT_FALSE(QFile::exists(b)) << "the original is renamed as chosen";
  EXPECT_TRUE(QFile::exists(w.dir.file(QStringLiteral("pics/b.~pn"))));
  EXPECT_LT(folder->rowOfName(QStringLiteral("b.png")), 0);
  EXPECT_EQ(database->model()->rowCount(), 2);

  // Extracting asks where to save the files, and choice 0 is taken. a.png must come back with
  // exactly the bytes it had before it was stored.
  w.prompter.expectChoice(QStringLiteral("Where do you want these files to be saved"), 0);
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgStorageMethod*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->allFiles()->setChecked(true);
    dialog->link()->setChecked(true);
    EXPECT_FALSE(dialog->defaultForNewFiles()->isChecked());  // images are stored by default now
    pressOk(dialog);
  });
  storage->trigger();
  EXPECT_EQ(rows(w.catalog, "SELECT StorageMethod FROM vkl_file"), 0);
  EXPECT_EQ(TestFiles::read(a), bytes);
  EXPECT_GE(folder->rowOfName(QStringLiteral("a.png")), 0) << "back in the Folders list";
  EXPECT_FALSE(storedInList());
}

// A false-extension file whose true extension was lost and whose content is
// no picture: the user is asked for the extension; an empty answer changes nothing.
TEST(TfrmMainStorage, RestoringAnUnknownTrueExtensionAsksTheUser) {
  AttachedWindow w;
  const QString a = w.picture(QStringLiteral("a.png"));
  ASSERT_TRUE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))) > 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(a));
  ASSERT_TRUE(
      TFileStorage(w.catalog).giveFalseExtension(rows(w.catalog, "SELECT FileID FROM vkl_file")).isOk());
  const QString hidden = w.dir.file(QStringLiteral("pics/a.vkl"));
  TestFiles::write(hidden, "plain words, no picture");
  ASSERT_TRUE(w.catalog.db().execute(QStringLiteral("UPDATE vkl_file SET OriginalExtension = ''")).isOk());
  QAction* storage = w.window.findChild<QAction*>(QStringLiteral("actStorageMethod"));
  ASSERT_NE(storage, nullptr);
  // Asks for plain linked storage with the false extension unchecked, so the file must be renamed
  // back to a true extension.
  const auto toLink = [&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgStorageMethod*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->link()->setChecked(true);
    dialog->falseExtension()->setChecked(false);
    pressOk(dialog);
  };

  // An empty answer to the extension question leads to an error prompt, answered Yes. The file
  // keeps its hidden name, and StorageMethod stays at 2, the value it held after
  // giveFalseExtension.
  w.prompter.expectText(QStringLiteral("Please enter the correct extension for this file"), QString());
  w.prompter.expect(QStringLiteral("An error was encountered updating your storage method"),
                    TPrompter::Reply::Yes);
  whenModal(toLink);
  storage->trigger();
  EXPECT_TRUE(QFile::exists(hidden));
  EXPECT_EQ(rows(w.catalog, "SELECT StorageMethod FROM vkl_file"), 2);

  // With "txt" given, the file becomes a.txt with its content intact. Both the storage method and
  // the catalog's file name are updated to match.
  w.prompter.expectText(QStringLiteral("Please enter the correct extension for this file"),
                        QStringLiteral("txt"));
  whenModal(toLink);
  storage->trigger();
  const QString restored = w.dir.file(QStringLiteral("pics/a.txt"));
  EXPECT_FALSE(QFile::exists(hidden));
  EXPECT_EQ(TestFiles::read(restored), QByteArray("plain words, no picture"));
  EXPECT_EQ(rows(w.catalog, "SELECT StorageMethod FROM vkl_file"), 0);
  EXPECT_EQ(w.catalog.db().queryValue(QStringLiteral("SELECT Filename FROM vkl_file")).toString(),
            QStringLiteral("a.txt"));
}

}  // namespace
