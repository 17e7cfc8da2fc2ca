// The Folders page on its own: a parent widget, a context, a command table
// and the services a test fills, without the main window.
#include "folders/TFoldersPage.h"

#include "StandalonePage.h"
#include "archive/TZipArchive.h"
#include "search/TFolderListModel.h"
#include "search/TdmTempDB.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct LonePage : StandalonePage {
  TdmTempDB tempDB;
  QStringList shown;  // what the page asked the viewer to show, by shown name
  std::unique_ptr<TFoldersPage> page;

  LonePage() : StandalonePage(Catalog::Closed) {
    settings.zipSupport = true;
    TFoldersPage::THooks hooks;
    hooks.show = [this](const QString& file, const QString& shownName, int) {
      shown << (shownName.isEmpty() ? file : shownName);
    };
    page = std::make_unique<TFoldersPage>(services, tempDB, new QWidget(&window), std::move(hooks));
    EXPECT_EQ(page->registerPage(), 0);
    context.setPage(0);
  }

  QStringList listedNames() const {
    QStringList names;
    for (const TWorkingEntry& entry : page->folderFiles()->entries()) names << entry.Filename;
    return names;
  }
};

}  // namespace

// Numbers in names sort as numbers; the first file becomes the context's current one.
TEST(TFoldersPage, ListsAFolderInNaturalOrderAndTellsTheContext) {
  LonePage lone;
  for (const char* name : {"shot10.png", "shot2.png", "shot1.png"}) lone.picture(QString::fromLatin1(name));
  const QString folder = lone.dir.file(QStringLiteral("pics"));
  lone.page->setDirectory(folder, true);

  EXPECT_EQ(lone.listedNames(), (QStringList{"shot1.png", "shot2.png", "shot10.png"}));
  EXPECT_EQ(lone.page->currentDirectory(), folder + u'/');
  EXPECT_TRUE(lone.context.rowsAreFiles());
  EXPECT_EQ(lone.context.rowCount(), 3);
  EXPECT_EQ(lone.context.currentFile().fullName, folder + QStringLiteral("/shot1.png"));
  EXPECT_EQ(lone.shown, QStringList{folder + QStringLiteral("/shot1.png")});

  // Moving the context moves the page's list, and the viewer follows.
  ASSERT_TRUE(lone.context.setCurrentRow(2));
  EXPECT_EQ(lone.context.currentFile().name, QStringLiteral("shot10.png"));
  EXPECT_EQ(lone.shown.last(), folder + QStringLiteral("/shot10.png"));
}

// A ZIP archive lists its members, which are no files on disk.
TEST(TFoldersPage, ListsAZipArchiveAsItsMembers) {
  LonePage lone;
  const QString first = lone.picture(QStringLiteral("b.png"));
  const QString second = lone.picture(QStringLiteral("a.png"));
  const QString zip = lone.dir.file(QStringLiteral("album.zip"));
  TNullProgress progress;
  ASSERT_TRUE(
      TZipArchive(zip).add({first, second}, progress, lone.prompter, TZipArchive::Overwrite::Skip).status);

  lone.page->setDirectory(zip, true);
  EXPECT_TRUE(lone.page->inArchive());
  QStringList members = lone.listedNames();
  members.sort();
  EXPECT_EQ(members, (QStringList{"a.png", "b.png"}));
  EXPECT_FALSE(lone.context.rowsAreFiles());
  EXPECT_EQ(lone.context.rowCount(), 2);

  // Listing a folder again makes the rows files once more.
  lone.page->setDirectory(lone.dir.file(QStringLiteral("pics")), true);
  EXPECT_FALSE(lone.page->inArchive());
  EXPECT_TRUE(lone.context.rowsAreFiles());
}
