// One current list, one current file: every panel and command of the real
// window follows the list the user sees, whichever tab, list or selection
// was there before.
#include "AttachedWindow.h"
#include "FileDialogAnswer.h"

#include "app/TKeyMap.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TFileRecord.h"
#include "catalog/TKeywordTreeModel.h"
#include "common/TSqlDatabase.h"
#include "keywords/TKeywordTreeView.h"
#include "keywords/TKeywordWindow.h"
#include "search/TSearchPanel.h"
#include "storage/TFileStorage.h"
#include "storage/TdlgStorageMethod.h"
#include "viewer/TPictureView.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace {

// Whether anything listens to an action (a test's look at a protected count).
struct TSignalProbe : QObject {
  static bool heard(QAction* action) {
    const auto* probe = static_cast<const TSignalProbe*>(static_cast<const QObject*>(action));
    return probe->receivers(SIGNAL(triggered(bool))) + probe->receivers(SIGNAL(toggled(bool))) > 0;
  }
};

// Five pictures a.png ... e.png, all in the catalog (FileIDs 1 ... 5); a and
// b carry "beach", nothing carries "zoo". The Folders tab lists them.
struct ContextWindow : AttachedWindow {
  QStringList files;
  qint64 beach = -1;
  qint64 zoo = -1;

  ContextWindow() {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
      files << picture(QString::fromLatin1(name));
    const QString folder = dir.file(QStringLiteral("pics/"));
    EXPECT_TRUE(catalog.db().execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"), folder));
    for (const QString& file : files)
      EXPECT_TRUE(catalog.db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, VKLFileType, "
                                                      "FileSize, StorageMethod) VALUES (?, 1, 1, 1, 0)"),
                                       QFileInfo(file).fileName()));
    TCatalogKeywords keywords(catalog);
    beach = keywords.insertnewKeyword_ID(QStringLiteral("beach"), {}, false);
    zoo = keywords.insertnewKeyword_ID(QStringLiteral("zoo"), {}, false);
    EXPECT_TRUE(keywords.assignKeywordToFiles({1, 2}, beach));
    window.keywordWindow()->refresh(false);
    window.foldersPage().selectFolderInTree(dir.file(QStringLiteral("pics")));
    settle();
  }
  template <typename T>
  T* child(const char* name) {
    auto* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QTableView* folderGrid() { return child<QTableView>("grdFolderFiles"); }
  QTableView* databaseList() { return child<QTableView>("grdSearch"); }
  QString status() { return child<QLabel>("lblSelection")->text(); }
  // Makes the row of that name current in a list, as a click does.
  void pick(QAbstractItemView* list, const QString& name) {
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (list->model()->index(row, 0).data(TListedFile::NameRole).toString() == name) {
        list->setFocus();
        list->selectionModel()->setCurrentIndex(
            list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
        return;
      }
    ADD_FAILURE() << "not listed: " << name.toStdString();
  }
  void showAllCatalogFiles() {
    child<QAction>("actDisplayAllDBFiles")->trigger();
    settle();
  }
  QList<qint64> keywordFiles(qint64 keywordID) {
    QList<qint64> ids;
    TSqlStatement rows = catalog.db().prepare(
        QStringLiteral("SELECT FileID FROM vkl_link WHERE KeywordID = ? ORDER BY FileID"));
    rows.bindAll(keywordID);
    while (rows.next()) ids << rows.value(0).toLongLong();
    return ids;
  }
  QVariant value(const char* sql) { return catalog.db().queryValue(QString::fromLatin1(sql)); }
  QStringList fileKeywords() {
    QStringList names;
    const TKeywordTreeModel* model = window.keywordWindow()->fileKeywords()->keywordModel();
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    return names;
  }
  void tagWith(const QString& keyword) {
    TKeywordTreeView* all = window.keywordWindow()->allKeywords();
    all->selectionModel()->setCurrentIndex(all->keywordModel()->indexOfName(keyword),
                                           QItemSelectionModel::ClearAndSelect);
    window.keywordWindow()->addSelectedKeywords(all);
    settle();
  }
};

// After a tab change the viewer, the keyword commands and the status line
// all act on the new tab's current file, and back again.
TEST(TfrmMainContext, ATabChangeMovesViewerKeywordsAndStatusTogether) {
  ContextWindow w;
  w.pick(w.folderGrid(), QStringLiteral("c.png"));
  EXPECT_EQ(w.window.currentFile(), w.files[2]);
  w.showAllCatalogFiles();
  ASSERT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabDatabase);
  w.pick(w.databaseList(), QStringLiteral("d.png"));
  EXPECT_EQ(w.window.currentFile(), w.files[3]);
  w.tagWith(QStringLiteral("zoo"));
  EXPECT_EQ(w.keywordFiles(w.zoo), QList<qint64>({4}));

  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFolders);
  settle();
  EXPECT_EQ(w.window.currentFile(), w.files[2]) << "the viewer shows the Folders tab's file";
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 5"));
  w.tagWith(QStringLiteral("zoo"));
  EXPECT_EQ(w.keywordFiles(w.zoo), QList<qint64>({3, 4})) << "the keyword went to the file shown";

  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  EXPECT_TRUE(w.window.currentFile().isEmpty()) << "an empty favorites list shows nothing";
  EXPECT_TRUE(w.child<QLabel>("lblFileName")->text().trimmed().isEmpty())
      << "nor names the file shown before";
  EXPECT_TRUE(w.window.selectedFileRecords().isEmpty());
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 0 of 0"));
}

// "Keywords of File" and the status line follow the Database tab's list
// through its changes of model (all files, then the files without keywords).
TEST(TfrmMainContext, PanelsFollowTheDatabaseListThroughItsModes) {
  ContextWindow w;
  w.showAllCatalogFiles();
  w.pick(w.databaseList(), QStringLiteral("b.png"));
  EXPECT_EQ(w.fileKeywords(), QStringList({"beach"}));
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 5"));

  w.child<QComboBox>("cmbDBMode")->setCurrentIndex(2);  // the files without keywords
  settle();
  QTableView* list = w.databaseList();
  ASSERT_EQ(list->model()->rowCount(), 3);
  const QModelIndex current = list->currentIndex();
  EXPECT_EQ(w.status(),
            QStringLiteral("Selected: %1 of 3").arg(list->selectionModel()->selectedRows().size()));
  EXPECT_TRUE(w.fileKeywords().isEmpty()) << "the keywords of b.png, which this list does not show";
  if (current.isValid()) {
    EXPECT_EQ(w.window.currentFile(), w.files[2 + current.row()]);
  }

  w.pick(list, QStringLiteral("e.png"));
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 3"));
  EXPECT_EQ(w.window.currentFile(), w.files[4]);
}

// Next File moves the choice rather than growing it, on every tab, so a
// Delete afterwards asks about the one file shown.
TEST(TfrmMainContext, NextFileMovesTheChoiceAndDeleteAsksAboutThatFile) {
  ContextWindow w;
  QTableView* grid = w.folderGrid();
  w.pick(grid, QStringLiteral("a.png"));
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(grid, Qt::Key_Period, Qt::ControlModifier);
    settle();
  }
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  EXPECT_EQ(w.window.currentFile(), w.files[3]);
  w.prompter.expect(QStringLiteral("Are you sure you want to delete the file, %1?").arg(w.files[3]),
                    TPrompter::Reply::No);
  QTest::keyClick(grid, Qt::Key_Delete);
  settle();
  for (const QString& file : w.files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

  // The Database tab's list moves the same way, without going to the Folders tab.
  w.showAllCatalogFiles();
  w.pick(w.databaseList(), QStringLiteral("b.png"));
  QTest::keyClick(w.databaseList(), Qt::Key_Period, Qt::ControlModifier);
  settle();
  EXPECT_EQ(w.window.tabs()->currentIndex(), TfrmMain::kTabDatabase);
  EXPECT_EQ(w.window.currentFile(), w.files[2]);
  EXPECT_EQ(w.status(), QStringLiteral("Selected: 1 of 5"));
}

// Delete in a keyword panel acts on keywords, never on the chosen files.
TEST(TfrmMainContext, DeleteInAKeywordPanelActsOnKeywords) {
  ContextWindow w;
  w.pick(w.folderGrid(), QStringLiteral("a.png"));
  TKeywordTreeView* all = w.window.keywordWindow()->allKeywords();
  all->setFocus();
  all->selectionModel()->setCurrentIndex(all->keywordModel()->indexOfName(QStringLiteral("zoo")),
                                         QItemSelectionModel::ClearAndSelect);
  w.prompter.expect(QStringLiteral("Are you sure you want to delete the keyword, zoo?"),
                    TPrompter::Reply::Yes);
  QTest::keyClick(all, Qt::Key_Delete);
  settle();
  EXPECT_EQ(w.prompter.pending(), 0) << "the keyword was asked about";
  for (const QString& file : w.files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

  // In "Keywords of File" it takes the keyword off the file.
  TKeywordTreeView* own = w.window.keywordWindow()->fileKeywords();
  ASSERT_EQ(w.fileKeywords(), QStringList({"beach"}));
  own->setFocus();
  own->selectionModel()->setCurrentIndex(own->keywordModel()->indexOfName(QStringLiteral("beach")),
                                         QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(own, Qt::Key_Delete);
  settle();
  EXPECT_EQ(w.keywordFiles(w.beach), QList<qint64>({2}));
  for (const QString& file : w.files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// A file kept inside the catalog is an ordinary row of the Database list:
// shown from a private copy, renamed and deleted.
TEST(TfrmMainContext, AStoredFileIsViewedRenamedAndDeletedFromTheDatabaseList) {
  ContextWindow w;
  ASSERT_TRUE(TFileStorage(w.catalog).store(1).isOk());
  ASSERT_TRUE(QFile::remove(w.files[0])) << "only the catalog has it now";
  w.showAllCatalogFiles();
  w.pick(w.databaseList(), QStringLiteral("a.png"));
  for (int i = 0; i < 50 && w.window.pictureLoading(); ++i) settle();
  EXPECT_NE(w.window.currentFile(), w.files[0]);
  EXPECT_TRUE(QFile::exists(w.window.currentFile())) << "a private copy is shown";
  EXPECT_FALSE(w.window.shownPicture().image.isNull());

  whenModal([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("renamed"));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  w.window.renameSelection();
  settle();
  EXPECT_EQ(w.value("SELECT Filename FROM vkl_file WHERE FileID = 1").toString(),
            QStringLiteral("renamed.png"));

  w.pick(w.databaseList(), QStringLiteral("renamed.png"));
  w.prompter.expect(QStringLiteral("renamed.png"), TPrompter::Reply::Yes);
  w.window.deleteSelection(false);
  settle();
  EXPECT_EQ(w.value("SELECT COUNT(*) FROM vkl_file WHERE FileID = 1").toInt(), 0);
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(QFile::exists(w.files[i])) << "the others stay";
}

// "Remove from DB" asks with the count and No is its default; no menu letter
// of the menu bar is also a command's Alt shortcut.
TEST(TfrmMainContext, RemovingEntriesAsksWithTheCount) {
  ContextWindow w;
  QTableView* grid = w.folderGrid();
  grid->selectAll();
  settle();
  w.prompter.expect(QStringLiteral("Remove these 5 files from the database?"), TPrompter::Reply::No);
  EXPECT_FALSE(w.window.addCurrentFileToDatabase(false));
  EXPECT_EQ(w.value("SELECT COUNT(*) FROM vkl_file").toInt(), 5);
}

// Every command of the table has a text, a handler and a way to reach it;
// no key is bound to two commands, and no Alt+letter is a menu's letter.
TEST(TfrmMainContext, TheCommandTableIsComplete) {
  ContextWindow w;
  QSet<QString> menuLetters;
  for (QAction* menu : w.window.menuBar()->actions()) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
    if (!mnemonic.isEmpty()) menuLetters.insert(mnemonic.toString());
  }
  EXPECT_TRUE(menuLetters.contains(QStringLiteral("Alt+D"))) << "the Database menu opens with Alt+D";
  const QStringList keyed = TKeyMap::commandIds();
  QHash<QString, QString> boundTo;
  for (QAction* action : w.window.commands().actions()) {
    const QString id = action->objectName();
    SCOPED_TRACE(id.toStdString());
    EXPECT_FALSE(action->text().isEmpty());
    const bool reached =
        !action->associatedObjects().isEmpty() || !action->shortcuts().isEmpty() || keyed.contains(id);
    EXPECT_TRUE(reached) << "no menu, tool bar, key or pop-up reaches it";
    EXPECT_TRUE(TSignalProbe::heard(action)) << "nothing handles it";
    for (const QKeySequence& key : action->shortcuts()) {
      const QString name = key.toString();
      EXPECT_FALSE(boundTo.contains(name))
          << name.toStdString() << " is also " << boundTo.value(name).toStdString();
      boundTo.insert(name, id);
      EXPECT_FALSE(menuLetters.contains(name)) << name.toStdString() << " opens a menu";
    }
  }
  // What the key map reaches is in the table, save the commands still to come.
  const QStringList toCome = {
      "actSlideshow",  "actStopSlideshow",   "actSlideshowSlower", "actSlideshowFaster", "actVolumeDown",
      "actVolumeUp",   "actMMPlayPause",     "actScrollSlower",    "actScrollFaster",    "actNewWindow",
      "actNextWindow", "actEditDescription", "actCloseFileGrid"};
  for (const QString& id : keyed)
    if (!toCome.contains(id)) {
      EXPECT_TRUE(w.window.commands().contains(id)) << id.toStdString();
    }
}

// The real window's key preview: which command a key reaches depends on the
// widget with the focus; typing in a text field always types.
TEST(TfrmMainContext, KeysReachTheirCommandsByFocus) {
  ContextWindow w;
  w.pick(w.folderGrid(), QStringLiteral("b.png"));
  struct Case {
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* command;  // "" for a key passed on
  };
  const Case cases[] = {
      {"edtSearchText", Qt::Key_J, Qt::NoModifier, ""},
      {"edtSearchText", Qt::Key_Space, Qt::NoModifier, ""},
      {"edtSearchText", Qt::Key_V, Qt::ControlModifier, ""},  // pastes text, not a picture
      {"edtSearchText", Qt::Key_Return, Qt::NoModifier, "actSearch"},
      {"grdFolderFiles", Qt::Key_Return, Qt::NoModifier, "actOpenFile"},
      {"grdFolderFiles", Qt::Key_Space, Qt::NoModifier, "actFullScreen"},
      {"grdFolderFiles", Qt::Key_S, Qt::NoModifier, "actJumpToLetter"},
      {"grdFolderFiles", Qt::Key_Period, Qt::ControlModifier, "actNextFile"},
      {"tvFolders", Qt::Key_Space, Qt::NoModifier, "actToggleFolder"},
      {"pnlViewer", Qt::Key_Right, Qt::NoModifier, "actNextFile"},
      {"pnlViewer", Qt::Key_Right, Qt::AltModifier, ""},
      {"cmbDBMode", Qt::Key_Space, Qt::NoModifier, ""},
      {"cmbDBMode", Qt::Key_N, Qt::NoModifier, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
    auto* focus = w.window.findChild<QWidget*>(QString::fromLatin1(c.focus));
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QKeySequence(c.key).toString().toLower());
    EXPECT_EQ(w.window.keyDecision(press, focus).command, QString::fromLatin1(c.command));
  }

  // Typed into the search field, "j" is a "j".
  auto* text = w.child<QLineEdit>("edtSearchText");
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  settle();
  text->setFocus();
  QTest::keyClicks(text, QStringLiteral("j+ 2"));
  EXPECT_EQ(text->text(), QStringLiteral("j+ 2"));
  EXPECT_FALSE(w.window.fullScreenMode());
}

// "Convert SELECTED files" in "DB Storage Method..." converts every file
// chosen in the list shown, not only the current one.
TEST(TfrmMainContext, StorageMethodConvertsEveryChosenFile) {
  ContextWindow w;
  w.showAllCatalogFiles();
  QTableView* list = w.databaseList();
  list->selectionModel()->select(list->model()->index(0, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  for (const int row : {2, 4})
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  settle();
  whenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgStorageMethod*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->selectedFiles()->isChecked());
    dialog->stored()->setChecked(true);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  w.child<QAction>("actStorageMethod")->trigger();
  settle();
  EXPECT_EQ(w.value("SELECT COUNT(*) FROM vkl_file WHERE StorageMethod = 1").toInt(), 3);
}

}  // namespace

namespace {

// The Image menu of the real window edits the file the list shows: the
// label follows the edited size and depth, the copy takes the selection on
// screen, Save As writes another file and the list's next file is shown
// without a question.
TEST(TfrmMainContext, ImageMenuEditsTheShownFileAndSavesItAsAnother) {
  ContextWindow w;
  w.pick(w.folderGrid(), QStringLiteral("b.png"));
  // The picture is decoded on a worker; the Image commands act once it is shown.
  QElapsedTimer waited;
  waited.start();
  while ((w.window.pictureLoading() || !w.window.shownPicture().ok() ||
          !w.child<QLabel>("lblFileName")->text().contains(QStringLiteral("b.png"))) &&
         waited.elapsed() < 20000) {
    QTimer::singleShot(5, qApp, [] {});
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QMenu* image = nullptr;
  for (QAction* menu : w.window.menuBar()->actions())
    if (menu->objectName() == QStringLiteral("mnuImage")) image = menu->menu();
  ASSERT_NE(image, nullptr);
  QStringList ids;
  for (QAction* action : image->actions()) ids << action->objectName();
  for (const char* id :
       {"actSaveImageAs", "actImageCopy", "actImagePaste", "actImagePasteAsNew", "actNewImage",
        "mkEditColours", "mkImageEffects", "actInsertText", "mkMergeImage", "mkAttributes"})
    EXPECT_TRUE(ids.contains(QString::fromLatin1(id))) << id;

  whenModal([](QWidget* dialog) {
    dialog->findChild<QSpinBox*>(QStringLiteral("edtAttrWidth"))->setValue(30);
    dialog->findChild<QComboBox*>(QStringLiteral("cmbColorDepth"))->setCurrentIndex(2);
    static_cast<QDialog*>(dialog)->accept();
  });
  // As the menu runs them: each checks that it can act first.
  const auto run = [&w](const char* id) { return w.window.commands().run(QString::fromLatin1(id)); };
  ASSERT_TRUE(run("mkAttributes"));
  settle();
  EXPECT_TRUE(w.child<QLabel>("lblFileName")->text().contains(QStringLiteral("30x8x8xbit")))
      << w.child<QLabel>("lblFileName")->text().toStdString();

  w.window.findChild<TPictureView*>(QStringLiteral("pnlViewer"))->select(QRect(0, 0, 5, 3));
  ASSERT_TRUE(run("actImageCopy"));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(5, 3));

  const QString copy = w.dir.file(QStringLiteral("pics/b-wide.png"));
  whenModal([copy](QWidget* dialog) {
    typeFileName(static_cast<QFileDialog*>(dialog), copy);
    static_cast<QDialog*>(dialog)->accept();
  });
  // The entry stays with b.png.
  w.prompter.expectChoice(QStringLiteral("What would you like to do with the database record"), 2);
  ASSERT_TRUE(run("actSaveImageAs"));
  settle();
  EXPECT_EQ(QImage(copy).size(), QSize(30, 8));
  EXPECT_EQ(QImage(w.files[1]).size(), QSize(8, 8));
  EXPECT_FALSE(run("actSaveImage"));
  w.pick(w.folderGrid(), QStringLiteral("c.png"));
  while (w.window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(w.window.shownPicture().image.size(), QSize(8, 8));
  EXPECT_EQ(w.prompter.pending(), 0);
}

}  // namespace
