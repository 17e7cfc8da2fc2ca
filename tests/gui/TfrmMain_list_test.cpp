#include "AttachedWindow.h"

#include "search/TCatalogListModel.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// A catalog of a million files opens in the Database tab's one file list
// with one portion read; scrolling to the end reads the next one.
TEST(TfrmMainList, AMillionCatalogFilesOpenWithoutLoadingThemAll) {
  AttachedWindow w([](TdmCatalogData& catalog) {
    ASSERT_TRUE(catalog.db().exec(QStringLiteral(
        "INSERT INTO vkl_path (Path) VALUES ('/photos/');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
        " INSERT INTO vkl_file (Filename, PathID, VKLFileType, FileSize) SELECT 'img' || i || '.jpg', 1, 1, i FROM n")));
  });
  QAction* all = w.window.findChild<QAction*>(QStringLiteral("actDisplayAllDBFiles"));
  ASSERT_NE(all, nullptr);
  all->trigger();
  settle();
  auto* view = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabDatabase);
  auto* model = qobject_cast<TCatalogListModel*>(view->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(w.window.settings().dbRecordCache, 5000) << "a large catalog reads in portions by default";
  EXPECT_EQ(model->rowsFetched(), 5000);
  EXPECT_EQ(model->data(model->index(0, TCatalogListModel::Filename)).toString(), QStringLiteral("img1.jpg"));

  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  settle();
  EXPECT_EQ(model->rowsFetched(), 10000);

  // Each mode keeps its place: back from another mode, the list reads up to
  // the file it was left at and makes it current again.
  view->selectRow(7000);
  auto* mode = w.window.findChild<QComboBox*>(QStringLiteral("cmbDBMode"));
  ASSERT_NE(mode, nullptr);
  mode->setCurrentIndex(2);  // the files without keywords: every one here
  settle();
  auto* unassigned = qobject_cast<TCatalogListModel*>(view->model());
  ASSERT_NE(unassigned, nullptr);
  EXPECT_EQ(unassigned->rowsFetched(), 5000);
  EXPECT_EQ(view->currentIndex().row(), 0);
  all->trigger();
  settle();
  auto* again = qobject_cast<TCatalogListModel*>(view->model());
  ASSERT_NE(again, nullptr);
  // Read to the remembered file (the view may ask for one more portion), not to the end.
  EXPECT_GE(again->rowsFetched(), 10000);
  EXPECT_LE(again->rowsFetched(), 15000);
  EXPECT_EQ(again->fileIDAt(view->currentIndex().row()), 7001);
  EXPECT_TRUE(w.window.currentFile().endsWith(QStringLiteral("/photos/img7001.jpg"))) << w.window.currentFile().toStdString();

  // A header click sorts through the catalog's index, still one portion at a
  // time; a column without an index is refused and the order stays.
  QHeaderView* header = view->horizontalHeader();
  header->setSortIndicator(TCatalogListModel::Filename, Qt::DescendingOrder);
  settle();
  EXPECT_EQ(again->rowsFetched(), 5000);
  EXPECT_EQ(again->index(0, TCatalogListModel::Filename).data().toString(), QStringLiteral("img999999.jpg"));
  header->setSortIndicator(TCatalogListModel::FileSize, Qt::AscendingOrder);
  settle();
  EXPECT_EQ(header->sortIndicatorSection(), TCatalogListModel::Filename);
  EXPECT_EQ(again->index(0, TCatalogListModel::Filename).data().toString(), QStringLiteral("img999999.jpg"));
}

}  // namespace
