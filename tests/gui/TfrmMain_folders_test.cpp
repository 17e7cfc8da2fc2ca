#include "AttachedWindow.h"

#include "archive/TZipArchive.h"
#include "search/TFolderListModel.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QListView>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// The Folders tab lists a folder of pictures, shows the current one, turns
// to thumbnails over the same rows and goes back through the visited folders.
TEST(TfrmMainFolders, ListsAFolderAsGridAndThumbnailsAndGoesBack) {
  AttachedWindow w;
  const QString first = w.picture(QStringLiteral("a.png"));
  w.picture(QStringLiteral("b.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(w.dir.file(QStringLiteral("pics/pipe.png"))).constData(), 0600), 0);
  const QString pics = w.dir.file(QStringLiteral("pics"));
  const QString other = w.dir.file(QStringLiteral("catalog"));

  // The tips that come with a change of presentation are answered as they come up.
  int tips = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        modal && modal->objectName() == QStringLiteral("dlgAdvisoryNote")) {
      ++tips;
      modal->accept();
    }
  });
  closer.start(20);
  // View > File List > Full Details.
  auto* details = w.window.findChild<QAction*>(QStringLiteral("actFullDetails"));
  ASSERT_NE(details, nullptr);
  details->trigger();
  w.window.selectFolderInTree(pics);
  settle();
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabFolders);
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  auto* thumbs = w.window.findChild<QListView*>(QStringLiteral("lvFolderThumbs"));
  ASSERT_TRUE(grid && thumbs);
  EXPECT_TRUE(grid->isVisible());
  ASSERT_EQ(grid->model()->rowCount(), 2) << "the FIFO is not listed";
  EXPECT_EQ(w.window.currentFile(), first);
  EXPECT_EQ(grid->model()->index(0, TFolderListModel::InCatalog).data().toString(), QStringLiteral("No"));

  auto* mode = w.window.findChild<QComboBox*>(QStringLiteral("cmbFileDisplayMode"));
  ASSERT_NE(mode, nullptr);
  mode->setCurrentIndex(1);
  settle();
  EXPECT_EQ(w.window.fileDisplayMode(), 1);
  EXPECT_TRUE(thumbs->isVisible());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_EQ(thumbs->model(), grid->model());
  for (int i = 0; i < 20 && thumbs->model()->index(0, 0).data(Qt::DecorationRole).isNull(); ++i) settle();
  EXPECT_FALSE(thumbs->model()->index(0, 0).data(Qt::DecorationRole).isNull()) << "the thumbnail was decoded";

  EXPECT_GE(tips, 1) << "switching to thumbnails shows its tip";
  w.window.selectFolderInTree(other);
  settle();
  auto* back = w.window.findChild<QToolButton*>(QStringLiteral("btnPreviousFolder"));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isEnabled());
  EXPECT_TRUE(back->toolTip().contains(QStringLiteral("pics")));
  back->click();
  settle();
  EXPECT_EQ(w.window.currentDirectory(), pics + u'/');
  EXPECT_TRUE(w.window.findChild<QToolButton*>(QStringLiteral("btnNextFolder"))->isEnabled());

  w.window.addDirectoryToFavourites(pics);
  auto* quick = w.window.findChild<QTreeWidget*>(QStringLiteral("tvQuickMove"));
  ASSERT_NE(quick, nullptr);
  EXPECT_FALSE(quick->findItems(pics, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
}

// A ZIP archive is listed like a folder; its member is viewed through a copy.
TEST(TfrmMainFolders, ListsAZipArchiveLikeAFolder) {
  AttachedWindow w;
  const QString picture = w.picture(QStringLiteral("inside.png"));
  const QString zip = w.dir.file(QStringLiteral("holiday.zip"));
  TNullProgress progress;
  ASSERT_TRUE(TZipArchive(zip).add({picture}, progress, w.prompter, TZipArchive::Overwrite::Skip).status);
  w.window.selectFolderInTree(zip);
  settle();
  const TFolderListModel* model = w.window.folderFiles();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->entryAt(0)->Filename, QStringLiteral("inside.png"));
  EXPECT_EQ(model->entryAt(0)->FileID, -1);
  EXPECT_TRUE(w.window.currentFile().endsWith(QStringLiteral("/archive/inside.png"))) << w.window.currentFile().toStdString();
  EXPECT_NE(w.window.currentFile(), picture);

  // An archive that cannot be read says so.
  TestFiles::write(w.dir.file(QStringLiteral("broken.zip")), "not a zip");
  w.window.selectFolderInTree(w.dir.file(QStringLiteral("broken.zip")));
  settle();
  EXPECT_TRUE(w.prompter.messages().join(u'\n').contains(QStringLiteral("Error encountered opening the zip.")));
  EXPECT_EQ(w.window.folderFiles()->rowCount(), 0);
}

// A folder of 20,000 files opens with the first portion of rows in the views.
TEST(TfrmMainFolders, ALargeFolderShowsItsFirstScreenFirst) {
  AttachedWindow w;
  const QString big = w.dir.file(QStringLiteral("big/"));
  QDir().mkpath(big);
  for (int i = 0; i < 20000; ++i) {
    QFile file(big + QStringLiteral("f%1.jpg").arg(i));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  w.window.selectFolderInTree(big);
  settle();
  const TFolderListModel* model = w.window.folderFiles();
  EXPECT_EQ(model->entries().size(), 20000);
  EXPECT_LT(model->rowCount(), 20000);
  EXPECT_GT(model->rowCount(), 0);
}

}  // namespace
