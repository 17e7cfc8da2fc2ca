// The Favorites tab's page on its own: a tab widget, a context and a command
// table of the test's making, and a working table of its own.
#include "StandalonePage.h"

#include "favorites/TFavoritesFile.h"
#include "favorites/TFavoritesPage.h"
#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "search/TdmTempDB.h"

#include <QAbstractItemView>
#include <QMenu>

#include <utility>

namespace {

constexpr int kOtherTab = 0;
constexpr int kFavoritesTab = 1;

// "Add to Favorites" takes the files chosen on another tab into the default
// list (on the Favorites tab itself it adds nothing); the context's selection
// on the page names them; closing saves the default list without a question.
TEST(TFavoritesPage, AddsChosenFilesToTheDefaultList) {
  // A data folder of the test's own: the favorites files live there.
  TTestDir data;
  TScopedEnvironment environment{"XDG_DATA_HOME", data.path()};
  StandalonePage h(StandalonePage::Catalog::Closed, {QStringLiteral("Folders"), QStringLiteral("Favorites")});
  TdmTempDB temp;
  ASSERT_TRUE(temp.status());
  const QString a = h.picture(QStringLiteral("a.png"));
  const QString b = h.picture(QStringLiteral("b.png"));
  QStringList chosen{a, b};
  TFavoritesPage::THooks hooks;
  hooks.chosenFiles = [&chosen] { return chosen; };
  TFavoritesPage page(h.services, h.tabs, h.page(kFavoritesTab), std::move(hooks));
  page.build(temp);
  h.context.addPage({});
  h.context.addPage(page.contextPage());
  QObject::connect(h.tabs, &QTabWidget::currentChanged, &h.context, &TMainContext::setPage);
  h.context.setPage(kOtherTab);
  QMenu menu;
  page.buildCommands(&menu);
  page.start();

  EXPECT_TRUE(h.commands.run(QStringLiteral("actBookmark")));
  EXPECT_EQ(h.dialogsOpen, 0);
  h.tabs->setCurrentIndex(kFavoritesTab);
  chosen = {h.picture(QStringLiteral("c.png"))};
  EXPECT_TRUE(h.commands.run(QStringLiteral("actBookmark")));

  ASSERT_EQ(h.context.list(), page.panel()->fileList()->currentView());
  h.context.list()->selectAll();
  QStringList named;
  for (const TListedFile& file : h.context.selectedFiles(false)) named << file.fullName;
  EXPECT_EQ(named, (QStringList{a, b}));

  EXPECT_TRUE(page.close());
  EXPECT_EQ(TestFiles::read(TFavoritesFile::defaultFile()), (a + "\r\n" + b + "\r\n").toUtf8());
}

}  // namespace
