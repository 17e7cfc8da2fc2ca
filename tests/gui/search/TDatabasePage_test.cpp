// The Database tab's page on its own: a tab widget, a context and a command
// table of the test's making, and a real catalog.
#include "StandalonePage.h"

#include "filelist/TFileListView.h"
#include "search/TDatabasePage.h"
#include "search/TSearchPanel.h"

#include <QAbstractItemView>
#include <QMenu>

namespace {

constexpr int kOtherTab = 0;
constexpr int kDatabaseTab = 1;

// "Display All DB Files" shows the page with every catalog file listed, and
// the context, with the page registered, follows the file made current in
// its list. Without a catalog there is no panel, no list and nothing to show.
TEST(TDatabasePage, DisplaysAllCatalogFilesForTheContext) {
  StandalonePage h(StandalonePage::Catalog::Closed, {QStringLiteral("Folders"), QStringLiteral("Database")});
  TDatabasePage page(h.services, h.tabs, h.page(kDatabaseTab), {});
  h.context.addPage({});
  h.context.addPage(page.contextPage());
  QObject::connect(h.tabs, &QTabWidget::currentChanged, &h.context, &TMainContext::setPage);
  h.context.setPage(kOtherTab);
  QMenu menu;
  page.buildCatalogListCommands(&menu);
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions()[0], h.commands.action(QStringLiteral("actDisplayAllDBFiles")));

  page.build();
  EXPECT_EQ(page.panel(), nullptr);
  EXPECT_TRUE(h.commands.run(QStringLiteral("actDisplayAllDBFiles")));
  EXPECT_EQ(h.tabs->currentIndex(), kOtherTab);

  h.openCatalog();
  const QStringList files{h.catalogued(QStringLiteral("a.png")), h.catalogued(QStringLiteral("b.png")),
                          h.catalogued(QStringLiteral("c.png"))};
  page.build();
  ASSERT_NE(page.panel(), nullptr);
  EXPECT_TRUE(h.commands.run(QStringLiteral("actDisplayAllDBFiles")));
  EXPECT_EQ(h.tabs->currentIndex(), kDatabaseTab);
  EXPECT_EQ(page.panel()->mode(), TSearchQuery::DBMode::AllFiles);
  ASSERT_EQ(h.context.list(), page.panel()->fileList()->currentView());
  QStringList listed;
  for (int row = 0; row < h.context.rowCount(); ++row) listed << h.context.fileAt(row).fullName;
  listed.sort();
  EXPECT_EQ(listed, files);

  QAbstractItemView* list = page.panel()->fileList()->currentView();
  list->setCurrentIndex(list->model()->index(2, 0));
  EXPECT_EQ(h.context.currentRow(), 2);
  EXPECT_EQ(h.context.currentFile().fullName, TListedFile::at(list->model()->index(2, 0)).fullName);
  EXPECT_TRUE(files.contains(h.context.currentFile().fullName));
}

}  // namespace
