/*
 * Tests that drive the main window's keyword features through its real widgets: the Keywords dock,
 * the "All Keywords" and "Keywords of File" trees, the new-keyword and edit-keywords dialogs, drag
 * and drop, the file list's pop-up menu and full screen. The KeywordWindow fixture seeds the
 * catalog with groups turned on, "beach" and "Autumn" under "Places", "zoo" in no group and a
 * group "Empty" with no keywords; it then lists three pictures and selects them all. The helpers
 * names and selectName read and set tree rows by their shown text. Dialogs are answered by
 * callbacks registered with whenModal before the action that opens them, because triggering that
 * action blocks until the dialog closes. Each step is followed by settle() before its results are
 * read.
 */
#include "AttachedWindow.h"
#include "TGuiPrompter.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TKeywordTreeModel.h"
#include "favorites/TFavoritesPanel.h"
#include "fileops/TFileDrag.h"
#include "keywords/TKeywordDialogs.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"
#include "search/TFolderListModel.h"
#include "search/TSearchPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {

// Collects the shown text of the parent's direct children in row order, from column 0; the default
// parent gives the top level.
QStringList names(const TKeywordTreeModel& model, const QModelIndex& parent = {}) {
  QStringList list;
  for (int row = 0; row < model.rowCount(parent); ++row) list << model.index(row, 0, parent).data().toString();
  return list;
}

// indexOfName finds the name at any depth and the row is made current, replacing any selection; as
// a void helper, a failed ASSERT returns only from here, not from the test.
void selectName(TKeywordTreeView* tree, const QString& name) {
  const QModelIndex index = tree->keywordModel()->indexOfName(name);
  ASSERT_TRUE(index.isValid()) << name.toStdString();
  tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Three pictures listed on the Folders tab, all selected, and keywords in
// two groups (one of them empty) and none.
struct KeywordWindow : AttachedWindow {
  KeywordWindow()
      : AttachedWindow([](TdmCatalogData& data) {
          // Groups are on, so a keyword with no group is shown under "Other" (see the expectations
          // below).
          data.setUseGroups(true);
          TCatalogKeywords made(data);
          made.insertnewKeyword_ID(QStringLiteral("beach"), QStringLiteral("Places"), false);
          made.insertnewKeyword_ID(QStringLiteral("Autumn"), QStringLiteral("Places"), false);
          made.insertnewKeyword_ID(QStringLiteral("zoo"), {}, false);
          // A group with no keywords; it appears in the edit dialog's tree but not in "All
          // Keywords".
          made.insertGroup(QStringLiteral("Empty"), false);
        }) {
    for (const char* name : {"a.png", "b.png", "c.png"}) picture(QString::fromLatin1(name));
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
    grid = window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
    keywords = window.keywordWindow();
    // With every row selected, each keyword action applies to all three files.
    grid->selectAll();
    settle();
  }
  // Counts the keyword-to-file links; two keywords on three files gives 6.
  qint64 links() { return catalog.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_link")).toLongLong(); }
  QTableView* grid = nullptr;
  TKeywordWindow* keywords = nullptr;
};

TEST(TfrmMainKeywords, TheKeywordsWindowTagsAndUntagsTheSelectedFiles) {
  KeywordWindow w;
  ASSERT_TRUE(w.keywords && w.grid);
  auto* dock = w.window.findChild<QDockWidget*>(QStringLiteral("dckKeywords"));
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->isVisible());
  auto* show = w.window.findChild<QAction*>(QStringLiteral("actShowKeywords"));
  ASSERT_NE(show, nullptr);
  // The action toggles the dock: the first trigger hides it, the second shows it again for the
  // rest of the test.
  show->trigger();
  EXPECT_FALSE(dock->isVisible());
  show->trigger();

  // Sorted without regard to case; empty groups only in the editor. The
  // search trees show the same model, rebuilt only when the keywords changed.
  TKeywordTreeModel& all = w.keywords->allKeywordsModel();
  EXPECT_EQ(w.window.searchPanel()->searchTree()->keywordModel(), &all);
  EXPECT_EQ(w.window.searchPanel()->excludeTree()->keywordModel(), &all);
  // Counts rebuilds of the shared model: none after a settle with nothing changed, and exactly one
  // after one keyword is inserted.
  int rebuilt = 0;
  QObject::connect(&all, &TKeywordTreeModel::treeReplaced, [&] { ++rebuilt; });
  settle();
  EXPECT_EQ(rebuilt, 0);
  TCatalogKeywords(w.catalog).insertnewKeyword_ID(QStringLiteral("Yak"), {}, false);
  settle();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(names(all, all.index(0, 0)), QStringList({"Yak", "zoo"}));
  EXPECT_EQ(names(all), QStringList({"Other", "Places"}));
  EXPECT_EQ(names(all, all.index(1, 0)), QStringList({"Autumn", "beach"}));

  // Add: the selection of "All Keywords" to the three selected files, which
  // are catalogued first when the user agrees.
  selectName(w.keywords->allKeywords(), QStringLiteral("Places"));
  // Queued answers: "All" to the question about files missing from the database, so it is asked
  // once for all of them, and the first choice to the source-folder question.
  w.prompter.expect(QStringLiteral("is not referenced by your database"), TPrompter::Reply::All)
      .expectChoice(QStringLiteral("not included in your source folders"), 0);
  // With the group "Places" selected, both its keywords go to all three files: 2 × 3 = 6 links.
  w.window.findChild<QPushButton*>(QStringLiteral("btnAddKeyword"))->click();
  settle();
  EXPECT_EQ(w.links(), 6);
  const TKeywordTreeModel* fileModel = w.keywords->fileKeywords()->keywordModel();
  ASSERT_EQ(names(*fileModel), QStringList({"Places"}));
  EXPECT_EQ(names(*fileModel, fileModel->index(0, 0)), QStringList({"Autumn", "beach"}));
  EXPECT_TRUE(w.keywords->fileKeywords()->isEnabled());

  // The pop-up menu of "Keywords of File" offers removal, not the second "Add Keyword".
  w.keywords->preparePopup(w.keywords->fileKeywords());
  EXPECT_TRUE(w.window.findChild<QAction*>(QStringLiteral("actRemoveKeyword"))->isVisible());
  EXPECT_FALSE(w.keywords->findChild<QAction*>(QStringLiteral("actAddSelectedKeywords"))->isVisible());

  // Remove: one keyword from all three.
  selectName(w.keywords->fileKeywords(), QStringLiteral("beach"));
  // Removing "beach" from all three files leaves 6 − 3 = 3 links, with "Autumn" alone under
  // "Places".
  w.window.findChild<QPushButton*>(QStringLiteral("btnRemoveKeyword"))->click();
  settle();
  EXPECT_EQ(w.links(), 3);
  EXPECT_EQ(names(*fileModel, fileModel->index(0, 0)), QStringList({"Autumn"}));
}

// The Favorites tab's files show their keywords in "Keywords of File" and
// take keywords from the Keywords window, as the other lists' files do.
TEST(TfrmMainKeywords, FavoritesShowAndTakeKeywords) {
  TTestDir data;
  // Points the XDG user data location at a scratch folder for this test, so nothing is written to
  // the real one.
  TScopedEnvironment environment{"XDG_DATA_HOME", data.path()};
  KeywordWindow w;
  const QString pics = w.dir.file(QStringLiteral("pics/"));
  ASSERT_GE(w.catalog.insertpath(pics), 0);
  // The files are catalogued directly so that a has an ID to tag with "zoo" before it is shown in
  // Favorites.
  for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(w.catalog.insertFileIntoDB(pics + QString::fromLatin1(name)));
  const qint64 a = w.catalog.fullNameToFileID(pics + QStringLiteral("a.png"));
  TCatalogKeywords keywords(w.catalog);
  ASSERT_TRUE(keywords.assignKeywordToFiles({a}, keywords.keywordToKeywordID(QStringLiteral("zoo"))));
  TFavoritesPanel* favorites = w.window.favoritesPanel();
  ASSERT_EQ(favorites->addFiles({pics + QStringLiteral("a.png"), pics + QStringLiteral("b.png")}), 2);
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  QTableView* list = favorites->view();
  list->setFocus();
  list->selectRow(0);
  settle();
  const TKeywordTreeModel* fileModel = w.keywords->fileKeywords()->keywordModel();
  // File a has only "zoo", which is in no group, so its tree is "Other" holding "zoo".
  ASSERT_EQ(names(*fileModel), QStringList({"Other"}));
  EXPECT_EQ(names(*fileModel, fileModel->index(0, 0)), QStringList({"zoo"}));

  // Both rows of Favorites are selected, so adding "beach" must reach both a and b, as the loop
  // below checks.
  list->selectAll();
  settle();
  selectName(w.keywords->allKeywords(), QStringLiteral("beach"));
  w.window.findChild<QPushButton*>(QStringLiteral("btnAddKeyword"))->click();
  settle();
  const qint64 b = w.catalog.fullNameToFileID(pics + QStringLiteral("b.png"));
  for (const qint64 file : {a, b}) {
    QStringList named;
    for (const auto& row : keywords.fileKeywords(file)) named << row.KeywordName;
    EXPECT_TRUE(named.contains(QStringLiteral("beach"))) << file;
  }
}

TEST(TfrmMainKeywords, NewKeywordDialogCreatesInTheFocusedGroupAndFocusesIt) {
  KeywordWindow w;
  selectName(w.keywords->allKeywords(), QStringLiteral("beach"));
  // Pressing "All Keywords" makes it the focused tree, so the dialog proposes the group of its
  // current keyword: "beach" gives "Places".
  emit w.keywords->allKeywords()->pressedTree(w.keywords->allKeywords());
  // "E" plus a combining acute accent; the keyword is later looked up and shown in its precomposed
  // form, so the dialog stores the composed form.
  const QString decomposed = QStringLiteral("E\u0301te\u0301");
  bool shown = false;
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgNewKeyword*>(modal);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->groupField()->currentText(), QStringLiteral("Places"));
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    dialog->keywordField()->setText(decomposed);
    // setText does not emit textEdited, so the signal is sent by hand to run the dialog's logic
    // that enables the button.
    emit dialog->keywordField()->textEdited(decomposed);  // as typing does
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    dialog->createButton()->click();
  });
  w.window.findChild<QAction*>(QStringLiteral("actNewKeyword"))->trigger();
  settle();
  EXPECT_TRUE(shown);
  TCatalogKeywords keywords(w.catalog);
  const qint64 id = keywords.keywordToKeywordID(QStringLiteral("\u00C9t\u00E9"));
  ASSERT_GE(id, 0);
  EXPECT_EQ(keywords.keywordName(id), QStringLiteral("\u00C9t\u00E9"));
  const QModelIndex focused = w.keywords->allKeywords()->currentIndex();
  EXPECT_EQ(focused.data().toString(), QStringLiteral("\u00C9t\u00E9"));
  EXPECT_EQ(focused.parent().data().toString(), QStringLiteral("Places"));
}

TEST(TfrmMainKeywords, EditKeywordsShowsEmptyGroupsAndCopiesAndPrintsTheList) {
  KeywordWindow w;
  const QString pdf = w.dir.file(QStringLiteral("keywords.pdf"));
  bool shown = false;
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgEditKeywords*>(modal);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(names(*dialog->tree()->keywordModel()), QStringList({"Empty", "Other", "Places"}));
    // While the dialog is open its tree is the one the keyword window's pop-up menu acts on.
    EXPECT_EQ(w.keywords->popupTree(), dialog->tree());
    dialog->findChild<QPushButton*>(QStringLiteral("btnCopy"))->click();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The copied list is printed to a PDF file in place of a printer; the file's "%PDF" header is
    // checked after the dialog closes.
    TdlgEditKeywords::printKeywordList(QApplication::clipboard()->text(), printer);
    // The check box turns groups off; the editor's tree follows at the next idle step.
    dialog->findChild<QCheckBox*>(QStringLiteral("chkUseGroups"))->click();
    settle();
    EXPECT_FALSE(w.catalog.dbRecord().useGroups);
    EXPECT_EQ(names(*dialog->tree()->keywordModel()), QStringList({"Autumn", "beach", "zoo"}));
    dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  });
  w.window.findChild<QAction*>(QStringLiteral("actEditKeywords"))->trigger();
  settle();
  ASSERT_TRUE(shown);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("Keywords\n\n+--Empty\n+--Other\n        +--zoo\n+--Places\n        +--Autumn\n        +--beach\n"));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
  EXPECT_TRUE(w.window.findChild<QAction*>(QStringLiteral("actEditKeywords"))->isVisible());
  EXPECT_FALSE(w.window.findChild<QAction*>(QStringLiteral("actGroupKeywords"))->isChecked());
  EXPECT_EQ(names(w.keywords->allKeywordsModel()), QStringList({"Autumn", "beach", "zoo"}));
}

// A name that looks like markup or holds "&" shows as typed: in the trees,
// the "Add Keyword" menus and the messages that name it.
TEST(TfrmMainKeywords, NamesShowAsPlainText) {
  KeywordWindow w;
  // "&" would otherwise become a shortcut marker and "<b>" would be read as rich text.
  const QString name = QStringLiteral("Rock & <b>Roll</b>");
  TCatalogKeywords(w.catalog).insertnewKeyword_ID(name, {}, false);
  settle();
  TKeywordTreeModel& all = w.keywords->allKeywordsModel();
  EXPECT_EQ(all.indexOfName(name).data().toString(), name);
  auto* menu = w.keywords->findChild<QMenu*>(QStringLiteral("mnuAddKeyword"));
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (QAction* group : menu->actions())
    if (group->menu())
      for (QAction* item : group->menu()->actions()) captions << item->text();
  // In menu captions "&" is doubled so that Qt shows a literal ampersand.
  EXPECT_TRUE(captions.contains(QStringLiteral("Rock && <b>Roll</b>"))) << captions.join(u'|').toStdString();

  // A real on-screen prompter, so that the message box it opens can be checked for its text
  // format.
  TGuiPrompter prompter(&w.window);
  Qt::TextFormat format = Qt::AutoText;
  whenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    format = box->textFormat();
    box->accept();
  });
  prompter.information(QStringLiteral("Are you sure you want to delete the keyword, %1?").arg(name));
  EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace

// Files dragged from a list onto a keyword of "All Keywords" get it; the
// file list's pop-up menu offers the same keywords.
TEST(TfrmMainKeywords, FilesDroppedOnAKeywordOrChosenFromTheListMenuGetIt) {
  KeywordWindow w;
  ASSERT_TRUE(w.keywords && w.grid);
  const QString pics = w.dir.file(QStringLiteral("pics/"));
  ASSERT_GE(w.catalog.insertpath(pics), 0);
  for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(w.catalog.insertFileIntoDB(pics + QString::fromLatin1(name)));
  const qint64 a = w.catalog.fullNameToFileID(pics + QStringLiteral("a.png"));
  const qint64 b = w.catalog.fullNameToFileID(pics + QStringLiteral("b.png"));
  TCatalogKeywords keywords(w.catalog);
  const auto named = [&](qint64 file) {
    QStringList list;
    for (const auto& row : keywords.fileKeywords(file)) list << row.KeywordName;
    list.sort();
    return list;
  };

  // The drop names a's entry; b's entry is found by its name.
  std::unique_ptr<QMimeData> data(TFileDrag::mimeData({{pics + QStringLiteral("a.png"), a}, {pics + QStringLiteral("b.png"), -1}}));
  TKeywordTreeView* all = w.keywords->allKeywords();
  const QModelIndex beach = all->keywordModel()->indexOfName(QStringLiteral("beach"));
  ASSERT_TRUE(beach.isValid());
  // Drops at the centre of the "beach" row with no modifier keys held.
  EXPECT_TRUE(dropOn(all->viewport(), all->visualRect(beach).center(), data.get(), Qt::NoModifier));
  settle();
  EXPECT_EQ(named(a), QStringList{QStringLiteral("beach")});
  EXPECT_EQ(named(b), QStringList{QStringLiteral("beach")});
  EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("a.png"))) << "the files stay where they are";

  // The list's pop-up: "Add Keyword" with the keywords, and the file commands.
  auto* menu = w.window.findChild<QMenu*>(QStringLiteral("mnuFolderList"));
  ASSERT_NE(menu, nullptr);
  for (const char* name : {"actMoveFiles", "actCopyFiles", "actRename", "actDelete", "actDeleteNoRecycle"})
    EXPECT_TRUE(menu->actions().contains(w.window.findChild<QAction*>(QString::fromLatin1(name)))) << name;
  auto* add = menu->findChild<QMenu*>(QStringLiteral("mnuListAddKeyword"));
  ASSERT_NE(add, nullptr);
  // Only a is selected, so the keyword chosen from the menu reaches a alone and b keeps just
  // "beach".
  w.grid->clearSelection();
  w.grid->selectRow(w.window.foldersPage().folderFiles()->rowOfName(QStringLiteral("a.png")));
  settle();
  // The submenu of keywords is filled when the menu is about to show.
  emit menu->aboutToShow();
  EXPECT_TRUE(add->menuAction()->isVisible());
  QAction* zoo = nullptr;
  // Keywords sit in per-group submenus; "zoo" is under "Other", so every submenu is searched.
  for (QAction* item : add->actions()) {
    if (item->menu()) {
      for (QAction* inner : item->menu()->actions())
        if (inner->text() == QStringLiteral("zoo")) zoo = inner;
    }
  }
  ASSERT_NE(zoo, nullptr);
  zoo->trigger();
  settle();
  EXPECT_EQ(named(a), (QStringList{QStringLiteral("beach"), QStringLiteral("zoo")}));
  EXPECT_EQ(named(b), QStringList{QStringLiteral("beach")});
}

// Full screen gives the keyword window's room to the picture and gives it back.
TEST(TfrmMainKeywords, FullScreenHidesTheKeywordWindowUntilItEnds) {
  KeywordWindow w;
  QDockWidget* dock = w.window.keywordDock();
  ASSERT_NE(dock, nullptr);
  ASSERT_TRUE(dock->isVisible());
  // setFullScreenMode reports whether the switch happened; the dock is hidden only while in full
  // screen.
  ASSERT_TRUE(w.window.setFullScreenMode(true));
  EXPECT_FALSE(dock->isVisible());
  ASSERT_TRUE(w.window.setFullScreenMode(false));
  EXPECT_TRUE(dock->isVisible());
}
