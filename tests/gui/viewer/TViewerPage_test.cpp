#include "viewer/TViewerPage.h"
#include "StandalonePage.h"
#include "TestFiles.h"
#include "app/TCommandTable.h"
#include "app/TMainContext.h"
#include "app/TMainServices.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "formats/TFormatRegistry.h"
#include "search/TListedFile.h"
#include "viewer/TPictureView.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The viewer page on its own: a bare window, a context with two pages (the
// second shows its own rows, as the Folders tab does) over a list of two
// real pictures of different sizes.
class ViewerPageTest : public ::testing::Test {
 protected:
  StandalonePage h{StandalonePage::Catalog::Closed};
  TMainContext& context = h.context;
  const QString& status = h.status;
  QList<std::pair<int, int>> ownRowsShown;  // row, how
  QStandardItemModel model;
  QWidget& window = *h.central;
  QMenu* viewMenu = new QMenu(&window);
  QTableView* list = new QTableView(&window);
  QTableView* ownList = new QTableView(&window);
  TViewerPage* page = nullptr;
  QString first;
  QString second;

  void SetUp() override {
    first = picture(QStringLiteral("first.png"), QSize(40, 30));
    second = picture(QStringLiteral("second.png"), QSize(24, 60));
    for (const QString& path : {first, second}) {
      auto* item = new QStandardItem(QFileInfo(path).fileName());
      item->setData(QFileInfo(path).fileName(), TListedFile::NameRole);
      item->setData(path, TListedFile::FullNameRole);
      item->setData(qint64{-1}, TListedFile::FileIDRole);
      item->setData(0, TListedFile::StorageMethodRole);
      model.appendRow(item);
    }
    list->setModel(&model);
    ownList->setModel(&model);

    TMainServices services = h.services;
    TViewerPage::THooks hooks;
    hooks.ownRowsPage = 1;
    hooks.showOwnRow = [this](int row, int how) { ownRowsShown.append({row, how}); };
    hooks.openFolder = [](const QString&) {};
    hooks.inArchive = [] { return false; };
    hooks.window.viewMenu = viewMenu;
    hooks.window.mainBar = new QToolBar(&window);
    hooks.window.statusBar = new QStatusBar(&window);
    hooks.window.menuBar = new QWidget(&window);
    hooks.window.toolBars = [] { return QList<QWidget*>{}; };
    hooks.window.sideWindow = [] { return nullptr; };
    hooks.window.windowFullScreen = [](bool) {};
    page = new TViewerPage(services, std::move(hooks), &window);

    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(ownList);
    layout->addWidget(page->widget());
    context.addPage({[this]() -> QAbstractItemView* { return list; }, {}});
    context.addPage({[this]() -> QAbstractItemView* { return ownList; }, {}});
    h.window.resize(600, 700);
    h.window.show();
    context.setPage(0);
  }

  QString picture(const QString& name, QSize size) { return h.picture(name, size); }
  // Waits for the loader's worker to deliver the picture of file.
  bool shows(const QString& file) {
    return QTest::qWaitFor([&] { return page->currentFile() == file && page->shownPicture().ok(); }, 5000);
  }
};

TEST_F(ViewerPageTest, FollowsTheContextsCurrentRowAndEmptiesWithTheList) {
  ASSERT_TRUE(context.setCurrentRow(0));
  ASSERT_TRUE(shows(first)) << qPrintable(page->view()->message());
  EXPECT_EQ(page->shownPicture().image.size(), QSize(40, 30));

  ASSERT_TRUE(context.setCurrentRow(1));
  ASSERT_TRUE(shows(second)) << qPrintable(page->view()->message());
  EXPECT_EQ(page->shownPicture().image.size(), QSize(24, 60));
  EXPECT_EQ(page->view()->image().size(), QSize(24, 60));
  EXPECT_EQ(status, QDir::toNativeSeparators(second));

  // The list emptied: nothing is left in the pane or named in the status line.
  model.removeRows(0, model.rowCount());
  EXPECT_TRUE(page->currentFile().isEmpty());
  EXPECT_TRUE(page->shownPicture().image.isNull());
  EXPECT_TRUE(page->view()->image().isNull());
  EXPECT_TRUE(status.isEmpty());
  EXPECT_TRUE(ownRowsShown.isEmpty());
}

TEST_F(ViewerPageTest, APageThatShowsItsOwnRowsIsAskedInsteadOfShowing) {
  ASSERT_TRUE(context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));

  // Arriving on the page asks it quietly for its current row; moving on
  // that page is the page's own business.
  ownList->setCurrentIndex(model.index(1, 0));
  context.setPage(1);
  EXPECT_EQ(ownRowsShown, (QList<std::pair<int, int>>{{1, 0}}));
  ASSERT_TRUE(context.setCurrentRow(0));
  EXPECT_EQ(ownRowsShown.size(), 1);
  EXPECT_EQ(page->currentFile(), first);
}

}  // namespace
