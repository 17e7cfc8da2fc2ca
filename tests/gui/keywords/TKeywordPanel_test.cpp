// The keyword panel on its own: the files its commands act on come from the
// context's list, and "Keywords of File" follows the context's current file.
#include "StandalonePage.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TFileRecord.h"
#include "catalog/TKeywordTreeModel.h"
#include "keywords/TKeywordPanel.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <memory>

namespace {

// Three catalogued files a, b, c (FileIDs 1 ... 3), a tagged "beach". Page 0
// lists a with its FileID and b, c not looked up yet; page 1 lists the same
// files (another tab's list); page 2 lists an archive's members.
struct KeywordPage : StandalonePage {
  QListView* files = nullptr;
  QToolBar toolbar;
  QAction* viewMenu = nullptr;
  std::unique_ptr<TKeywordPanel> panel;

  KeywordPage() {
    const QString folder = dir.file(QStringLiteral("pics/"));
    EXPECT_TRUE(catalog.db().execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"), folder));
    QList<TListedFile> listed;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      EXPECT_TRUE(catalog.db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, VKLFileType, "
                                                      "FileSize, StorageMethod) VALUES (?, 1, 1, 1, 0)"),
                                       QString::fromLatin1(name)));
      TListedFile file;
      file.fileID = listed.isEmpty() ? 1 : -5;
      file.fullName = folder + QLatin1String(name);
      file.name = QLatin1String(name);
      listed << file;
    }
    TCatalogKeywords keywords(catalog);
    EXPECT_TRUE(
        keywords.assignKeywordToFiles({1}, keywords.insertnewKeyword_ID(QStringLiteral("beach"), {}, false)));
    files = addListPage(listed);
    addListPage(listed);
    addListPage(listed, false);
    context.setPage(0);
    viewMenu = window.menuBar()->addMenu(QStringLiteral("&View"))->menuAction();
    TKeywordPanel::TPlaces places;
    places.window = &window;
    places.menuBefore = viewMenu;
    places.toolbar = &toolbar;
    places.fileLists = {files};
    panel = std::make_unique<TKeywordPanel>(services, places);
  }
  QList<qint64> selectedIDs() const {
    QList<qint64> ids;
    for (const TFileRecord& record : panel->selectedFileRecords()) ids << record.FileID;
    return ids;
  }
  QStringList fileKeywords() const {
    QStringList names;
    const TKeywordTreeModel* model = panel->keywordWindow()->fileKeywords()->keywordModel();
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    return names;
  }
};

TEST(TKeywordPanel, PutsTheDockMenuAndToolBarEntriesIntoTheWindow) {
  KeywordPage page;
  EXPECT_EQ(page.window.findChild<QDockWidget*>(QStringLiteral("dckKeywords")), page.panel->dock());
  const QList<QAction*> bar = page.window.menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar.first()->objectName(), QStringLiteral("mnuKeywords")) << "before the View menu";
  QAction* show = page.panel->dock()->toggleViewAction();
  EXPECT_EQ(show->objectName(), QStringLiteral("actShowKeywords"));
  EXPECT_EQ(page.toolbar.actions().size(), 3) << "the switch, New Keyword and Edit Keywords";
  EXPECT_TRUE(page.toolbar.actions().contains(show));
}

// Chosen files become catalog entries (looked up when the list has not),
// on whichever list page is shown; an archive's members give none.
TEST(TKeywordPanel, SelectedRecordsComeFromTheContextsList) {
  KeywordPage page;
  StandalonePage::choose(page.files, {0, 2});
  EXPECT_EQ(page.selectedIDs(), (QList<qint64>{1, 3}));
  EXPECT_EQ(page.panel->activeFileList(), page.files);
  page.context.setPage(1);
  StandalonePage::choose(static_cast<QListView*>(page.context.list()), {0, 1});
  EXPECT_EQ(page.panel->activeFileList(), page.context.list());
  EXPECT_EQ(page.selectedIDs(), (QList<qint64>{1, 2}));
  page.context.setPage(2);
  StandalonePage::choose(static_cast<QListView*>(page.context.list()), {0, 1});
  EXPECT_EQ(page.panel->activeFileList(), nullptr) << "an archive's members carry no keywords";
  EXPECT_TRUE(page.selectedIDs().isEmpty());
}

TEST(TKeywordPanel, KeywordsOfFileFollowTheContextsCurrentFile) {
  KeywordPage page;
  ASSERT_TRUE(page.context.setCurrentRow(0));
  EXPECT_EQ(page.fileKeywords(), QStringList{QStringLiteral("beach")});
  ASSERT_TRUE(page.context.setCurrentRow(1));
  EXPECT_TRUE(page.fileKeywords().isEmpty());
  page.context.setPage(2);
  page.context.setCurrentRow(0);
  EXPECT_TRUE(page.fileKeywords().isEmpty()) << "an archive's members carry no keywords";
}

}  // namespace
