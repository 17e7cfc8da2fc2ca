#include "AttachedWindow.h"

#include "search/TCatalogListModel.h"

#include <QAction>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// A catalog of a million files opens on the Database tab with one portion
// read; scrolling to the end reads the next one.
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
  auto* view = w.window.findChild<QTableView*>(QStringLiteral("grdCatalogFiles"));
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
}

}  // namespace
