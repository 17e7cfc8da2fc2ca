#include "AdvisoryNotes.h"
#include "AttachedWindow.h"

#include "archive/TZipArchive.h"
#include "platform/TAppFolders.h"
#include "preload/TDesktopThumbCache.h"
#include "preload/TThumbCacheKey.h"
#include "search/TFolderHistory.h"
#include "search/TFolderListModel.h"
#include "viewer/TPictureLoader.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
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
  TAdvisoryNoteCloser tips;
  // View > File List > Full Details.
  auto* details = w.window.findChild<QAction*>(QStringLiteral("actFullDetails"));
  ASSERT_NE(details, nullptr);
  details->trigger();
  w.window.foldersPage().selectFolderInTree(pics);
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
  EXPECT_EQ(w.window.foldersPage().fileDisplayMode(), 1);
  EXPECT_TRUE(thumbs->isVisible());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_EQ(thumbs->model(), grid->model());
  for (int i = 0; i < 20 && thumbs->model()->index(0, 0).data(Qt::DecorationRole).isNull(); ++i) settle();
  EXPECT_FALSE(thumbs->model()->index(0, 0).data(Qt::DecorationRole).isNull()) << "the thumbnail was decoded";

  EXPECT_GE(tips.shown.size(), 1) << "switching to thumbnails shows its tip";
  w.window.foldersPage().selectFolderInTree(other);
  settle();
  auto* back = w.window.findChild<QToolButton*>(QStringLiteral("btnPreviousFolder"));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isEnabled());
  EXPECT_TRUE(back->toolTip().contains(QStringLiteral("pics")));
  back->click();
  settle();
  EXPECT_EQ(w.window.foldersPage().currentDirectory(), pics + u'/');
  EXPECT_TRUE(w.window.findChild<QToolButton*>(QStringLiteral("btnNextFolder"))->isEnabled());

  w.window.foldersPage().addDirectoryToFavourites(pics);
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
  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  const TFolderListModel* model = w.window.foldersPage().folderFiles();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->entryAt(0)->Filename, QStringLiteral("inside.png"));
  EXPECT_EQ(model->entryAt(0)->FileID, -1);
  EXPECT_TRUE(w.window.currentFile().endsWith(QStringLiteral("/archive/inside.png")))
      << w.window.currentFile().toStdString();
  EXPECT_NE(w.window.currentFile(), picture);
  // The status bar names the member by its place in the archive, not by the copy.
  while (w.window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  settle();
  auto* status = w.window.findChild<QLabel*>(QStringLiteral("lblStatusText"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().startsWith(zip + QStringLiteral("/inside.png"))) << status->text().toStdString();
  // The selection line counts the archive's members, also after the selection changes.
  QItemSelectionModel* selection = w.window.shownFileList()->selectionModel();
  selection->clearSelection();
  selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(w.window.findChild<QLabel*>(QStringLiteral("lblSelection"))->text(),
            QStringLiteral("Selected: 1 of 1"));
  // The small thumbnails show the member's picture too.
  w.window.foldersPage().setFileDisplayMode(2);
  const QModelIndex member = model->index(0, TFolderListModel::Filename);
  for (int i = 0; i < 20 && member.data(Qt::DecorationRole).isNull(); ++i) settle();
  EXPECT_FALSE(member.data(Qt::DecorationRole).isNull());

  // An archive that cannot be read says so.
  TestFiles::write(w.dir.file(QStringLiteral("broken.zip")), "not a zip");
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("broken.zip")));
  settle();
  EXPECT_TRUE(
      w.prompter.messages().join(u'\n').contains(QStringLiteral("Error encountered opening the zip.")));
  EXPECT_EQ(w.window.foldersPage().folderFiles()->rowCount(), 0);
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
  w.window.foldersPage().selectFolderInTree(big);
  settle();
  const TFolderListModel* model = w.window.foldersPage().folderFiles();
  EXPECT_EQ(model->entries().size(), 20000);
  EXPECT_LT(model->rowCount(), 20000);
  EXPECT_GT(model->rowCount(), 0);
}

QStringList listedNames(const TfrmMain& window) {
  QStringList names;
  const TFolderListModel* model = window.foldersPage().folderFiles();
  for (int row = 0; row < model->rowCount(); ++row) names << model->entryAt(row)->Filename;
  return names;
}

// Answers the next password box with text, after checking what it asks.
void answerPassword(const QString& text, const QString& captionPart) {
  whenModal([text, captionPart](QWidget* modal) {
    auto* box = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("PasswordBox"));
    EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
    EXPECT_TRUE(box->labelText().contains(captionPart)) << box->labelText().toStdString();
    box->setTextValue(text);
    box->accept();
  });
}

// "locked.zip" beside the window's pictures, holding a.png and b.png
// under AES-256 with that password.
QString protectedArchive(AttachedWindow& w, const QString& password) {
  const QString zip = w.dir.file(QStringLiteral("locked.zip"));
  TNullProgress progress;
  TZipArchive maker(zip);
  maker.setPassword(password);
  EXPECT_TRUE(maker
                  .add({w.picture(QStringLiteral("a.png")), w.picture(QStringLiteral("b.png"))}, progress,
                       w.prompter, TZipArchive::Overwrite::Skip, TZipArchive::Encryption::Aes256)
                  .status);
  return zip;
}

// A protected archive in the Folders tab: its member is viewed after a wrong
// and then the right password, members are extracted (a file already there
// is replaced only when the person says so), files are added and members
// deleted, and the list follows each change.
TEST(TfrmMainFolders, WorksOnAProtectedArchiveFromTheList) {
  AttachedWindow w;
  const QString zip = protectedArchive(w, QStringLiteral(" secret"));  // a space is part of a password
  // The box is answered wrongly first, then rightly; it says when a password was not accepted.
  answerPassword(QStringLiteral("wrong"), QStringLiteral("locked.zip"));
  bool secondAsked = false;
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box || !box->labelText().contains(QStringLiteral("not accepted"))) return;
    secondAsked = true;
    box->setTextValue(QStringLiteral(" secret"));
    box->accept();
    poll->deleteLater();
    poll->stop();
  });
  poll->start(20);
  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  ASSERT_TRUE(w.window.foldersPage().inArchive());
  EXPECT_TRUE(secondAsked);
  EXPECT_EQ(listedNames(w.window), QStringList({QStringLiteral("a.png"), QStringLiteral("b.png")}));
  EXPECT_TRUE(w.window.currentFile().endsWith(QStringLiteral("/archive/a.png")))
      << w.window.currentFile().toStdString();

  // The password is kept for the run: extracting asks for none. The folder extracted to is listed.
  const QString out = w.dir.file(QStringLiteral("out"));
  QDir().mkpath(out);
  TestFiles::write(out + QStringLiteral("/b.png"), "mine");
  w.prompter.expect(QStringLiteral("b.png already exists"), TPrompter::Reply::No);
  ASSERT_TRUE(w.window.foldersPage().archive().extractFromArchive({}, out));
  EXPECT_EQ(w.window.foldersPage().currentDirectory(), out + u'/');
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a.png")));
  EXPECT_EQ(TestFiles::read(out + QStringLiteral("/b.png")), QByteArray("mine"))
      << "kept: the person said No";
  EXPECT_TRUE(w.prompter.messages().join(u'\n').contains(QStringLiteral("b.png")));

  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  ASSERT_TRUE(w.window.foldersPage().inArchive());
  const QString added = w.picture(QStringLiteral("c.png"));
  ASSERT_TRUE(w.window.foldersPage().archive().addToArchive({added}));
  EXPECT_EQ(listedNames(w.window).size(), 3);
  // Deleting asks first; No leaves the archive alone.
  w.prompter.expect(QStringLiteral("delete these 2 files from your zip"), TPrompter::Reply::No);
  EXPECT_FALSE(
      w.window.foldersPage().archive().deleteFromArchive({QStringLiteral("a.png"), QStringLiteral("b.png")}));
  EXPECT_EQ(listedNames(w.window).size(), 3);
  w.prompter.expect(QStringLiteral("delete these 2 files from your zip"), TPrompter::Reply::Yes);
  EXPECT_TRUE(
      w.window.foldersPage().archive().deleteFromArchive({QStringLiteral("a.png"), QStringLiteral("b.png")}));
  EXPECT_EQ(listedNames(w.window), QStringList({QStringLiteral("c.png")}));

  // A new archive is made and listed.
  const QString fresh = w.dir.file(QStringLiteral("fresh.zip"));
  ASSERT_TRUE(w.window.foldersPage().archive().addToArchive({w.dir.file(QStringLiteral("pics/a.png")), w.dir.file(QStringLiteral("pics/b.png"))}, fresh));
  EXPECT_EQ(w.window.foldersPage().currentDirectory(), fresh + u'/');
  EXPECT_EQ(listedNames(w.window), QStringList({QStringLiteral("a.png"), QStringLiteral("b.png")}));

  // The list's menu offers the archive commands only while an archive is listed.
  auto* menu = w.window.findChild<QMenu*>(QStringLiteral("mnuFolderList"));
  auto* extract = w.window.findChild<QAction*>(QStringLiteral("actExtractAll"));
  ASSERT_TRUE(menu && extract);
  emit menu->aboutToShow();
  EXPECT_TRUE(extract->isVisible());
  w.window.foldersPage().selectFolderInTree(out);
  settle();
  emit menu->aboutToShow();
  EXPECT_FALSE(extract->isVisible());
}

// The members of a protected archive show their pictures once the password
// was typed, although the list asked for them while the question was up.
TEST(TfrmMainFolders, ProtectedMembersShowTheirPicturesOnceThePasswordIsGiven) {
  AttachedWindow w;
  const QString zip = protectedArchive(w, QStringLiteral("secret"));
  w.window.foldersPage().setFileDisplayMode(1);
  bool asked = false;
  whenModal([&asked](QWidget* modal) {
    auto* box = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(box, nullptr);
    asked = true;
    // The thumbnails are asked for behind the question.
    QTest::qWait(300);
    box->setTextValue(QStringLiteral("secret"));
    box->accept();
  });
  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  ASSERT_TRUE(w.window.foldersPage().inArchive());
  ASSERT_TRUE(asked);
  const QAbstractItemModel* model = w.window.foldersPage().folderFiles();
  ASSERT_EQ(model->rowCount(), 2);
  const auto pictures = [model] {
    int shown = 0;
    for (int row = 0; row < model->rowCount(); ++row)
      if (!model->index(row, 0).data(Qt::DecorationRole).value<QImage>().isNull()) ++shown;
    return shown;
  };
  for (int i = 0; i < 200 && pictures() < 2; ++i) settle();
  EXPECT_EQ(pictures(), 2);
}

// With ZIP support off an archive is a file like any other: the tree shows
// no archives and one given by name is not opened as a folder.
TEST(TfrmMainFolders, ArchivesAreFoldersOnlyWithZipSupport) {
  // The window reads its settings when it is shown, after the catalog is made.
  AttachedWindow w([&w](TdmCatalogData&) {
    w.store.writeString({}, QStringLiteral("ZipSupport"), QStringLiteral("False"));
  });
  ASSERT_FALSE(w.window.settings().zipSupport);
  const QString picture = w.picture(QStringLiteral("inside.png"));
  const QString zip = w.dir.file(QStringLiteral("pics/holiday.zip"));
  TNullProgress progress;
  ASSERT_TRUE(TZipArchive(zip).add({picture}, progress, w.prompter, TZipArchive::Overwrite::Skip).status);
  w.window.foldersPage().selectFolderInTree(zip);
  settle();
  EXPECT_FALSE(w.window.foldersPage().inArchive());
  EXPECT_EQ(w.window.foldersPage().folderFiles()->rowCount(), 0);
  auto* tree = w.window.findChild<QTreeView*>(QStringLiteral("tvFolders"));
  ASSERT_NE(tree, nullptr);
  EXPECT_FALSE(qobject_cast<QFileSystemModel*>(tree->model())->filter() & QDir::Files);
}

// The folder list's own order and commands: natural name order, a letter
// typed in the list, moving an entry (not at the ends, not in a sorted
// list), taking entries out of the list, first/next/last, locating a file.
TEST(TfrmMainFolders, WorkingListCommandsOnTheFolderList) {
  AttachedWindow w;
  for (const char* name : {"img10.png", "img9.png", "b.png", "c1.png", "c2.png"})
    w.picture(QString::fromLatin1(name));
  const QString pics = w.dir.file(QStringLiteral("pics"));
  w.window.foldersPage().selectFolderInTree(pics);
  settle();
  EXPECT_EQ(listedNames(w.window), QStringList({"b.png", "c1.png", "c2.png", "img9.png", "img10.png"}));
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  ASSERT_NE(grid, nullptr);
  const auto current = [&] {
    return w.window.foldersPage().folderFiles()->entryAt(grid->currentIndex().row())->Filename;
  };
  // Two files chosen in the thumbnail view (it selects the first column only) are both the selection.
  auto* thumbs = w.window.findChild<QListView*>(QStringLiteral("lvFolderThumbs"));
  thumbs->selectionModel()->select(thumbs->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  thumbs->selectionModel()->select(thumbs->model()->index(3, 0), QItemSelectionModel::Select);
  ASSERT_EQ(w.window.foldersPage().selectedListEntries().size(), 2);
  EXPECT_EQ(w.window.foldersPage().selectedListEntries().at(1).Filename, QStringLiteral("img9.png"));

  struct Typed {
    char letter;
    const char* lands;
  };
  for (const Typed& typed :
       {Typed{'c', "c1.png"}, Typed{'c', "c2.png"}, Typed{'C', "c1.png"}, Typed{'i', "img9.png"}}) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::fromLatin1(typed.letter)));
    QApplication::sendEvent(grid, &key);
    EXPECT_EQ(current(), QString::fromLatin1(typed.lands)) << typed.letter;
  }
  EXPECT_FALSE(w.window.foldersPage().listCommands().jumpToLetter(u'z'));

  using N = TFolderListCommands::TNavigation;
  w.window.foldersPage().listCommands().navigateFileList(N::First);
  EXPECT_EQ(current(), QStringLiteral("b.png"));
  EXPECT_FALSE(w.window.foldersPage().listCommands().moveInList(true)) << "the first cannot go up";
  EXPECT_TRUE(w.window.foldersPage().listCommands().moveInList(false));
  EXPECT_EQ(listedNames(w.window).mid(0, 2), QStringList({"c1.png", "b.png"}));
  EXPECT_EQ(current(), QStringLiteral("b.png")) << "the moved entry stays current";
  EXPECT_FALSE(w.window.foldersPage().listCommands().navigateFileList(N::Next));
  EXPECT_EQ(current(), QStringLiteral("c2.png"));
  w.window.foldersPage().listCommands().navigateFileList(N::Last);
  EXPECT_EQ(current(), QStringLiteral("img10.png"));
  EXPECT_TRUE(w.window.foldersPage().listCommands().navigateFileList(N::Next)) << "the end is reported";
  EXPECT_FALSE(w.window.foldersPage().listCommands().moveInList(false)) << "the last cannot go down";

  w.window.foldersPage().listCommands().removeFromList(
      {w.window.foldersPage().folderFiles()->entryAt(0)->KeyID});
  EXPECT_EQ(listedNames(w.window), QStringList({"b.png", "c2.png", "img9.png", "img10.png"}));
  EXPECT_TRUE(QFile::exists(pics + QStringLiteral("/c1.png"))) << "the file stays";

  grid->sortByColumn(TFolderListModel::FileSize, Qt::DescendingOrder);
  settle();
  EXPECT_FALSE(w.window.foldersPage().listCommands().moveInList(true))
      << "a sorted list has no order of its own to change";
  grid->sortByColumn(TFolderListModel::Filename, Qt::AscendingOrder);
  EXPECT_EQ(listedNames(w.window), QStringList({"b.png", "c2.png", "img9.png", "img10.png"}));

  const QString elsewhere = w.dir.file(QStringLiteral("catalog/note.png"));
  QImage(4, 4, QImage::Format_RGB32).save(elsewhere);
  EXPECT_TRUE(w.window.foldersPage().listCommands().locateFile(elsewhere));
  // A load still running (a busy machine) is followed by this one.
  for (int i = 0; i < 80 && w.window.currentFile() != elsewhere; ++i) settle();
  EXPECT_EQ(w.window.currentFile(), elsewhere);
}

// Folders tab settings and commands: the tree's selection is listed at the
// next idle moment, the tree shows the listed folder once it has read that
// far, the small thumbnails may show pictures alone, and the favourite and
// recent folders can be cleared after a question.
TEST(TfrmMainFolders, TreeFavouritesAndIconOnlyThumbnails) {
  AttachedWindow w([&w](TdmCatalogData&) {
    w.store.writeString({}, QStringLiteral("IconInfoButtonOnly"), QStringLiteral("True"));
  });
  w.picture(QStringLiteral("a.png"));
  const QString deep = w.dir.file(QStringLiteral("pics/x/y/z"));
  QDir().mkpath(deep);
  w.window.foldersPage().selectFolderInTree(deep);
  auto* tree = w.window.findChild<QTreeView*>(QStringLiteral("tvFolders"));
  ASSERT_NE(tree, nullptr);
  auto* fs = qobject_cast<QFileSystemModel*>(tree->model());
  for (int i = 0; i < 100 && fs->filePath(tree->currentIndex()) != deep; ++i) settle();
  EXPECT_EQ(fs->filePath(tree->currentIndex()), deep) << "the tree reached the folder";

  tree->setCurrentIndex(fs->index(w.dir.file(QStringLiteral("pics"))));
  settle();
  EXPECT_EQ(w.window.foldersPage().currentDirectory(), w.dir.file(QStringLiteral("pics/")));

  const QModelIndex first = w.window.foldersPage().folderFiles()->index(0, TFolderListModel::Filename);
  w.window.foldersPage().setFileDisplayMode(2);
  EXPECT_TRUE(first.data().toString().isEmpty()) << "small thumbnails show the picture alone";
  EXPECT_EQ(first.data(Qt::ToolTipRole).toString(), w.dir.file(QStringLiteral("pics/a.png")));
  w.window.foldersPage().setFileDisplayMode(0);
  EXPECT_EQ(first.data().toString(), QStringLiteral("a.png"));

  w.window.foldersPage().addDirectoryToFavourites(deep);
  w.window.foldersPage().folderHistory().addRecent(deep);
  w.prompter.expect(QStringLiteral("clear all your favourite and recent folders"), TPrompter::Reply::Yes);
  w.window.foldersPage().clearFavouriteFolders();
  EXPECT_TRUE(w.window.foldersPage().folderHistory().favourites().isEmpty());
  EXPECT_TRUE(w.window.foldersPage().folderHistory().recent().isEmpty());
}

}  // namespace

// The list panel's type filter applies to the folder list as well; the
// folder's working table keeps every file.
TEST(TfrmMainFolders, TheTypeFilterAppliesToTheFolderList) {
  AttachedWindow w;
  w.picture(QStringLiteral("a.png"));
  w.picture(QStringLiteral("b.png"));
  TestFiles::write(w.dir.file(QStringLiteral("pics/notes.txt")), "words");
  TestFiles::write(w.dir.file(QStringLiteral("pics/blob.qqz")), "bytes");
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  auto* filter = w.window.findChild<QComboBox*>(QStringLiteral("cmbFileFilter"));
  ASSERT_TRUE(grid && filter);
  const auto shown = [&] {
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      names << grid->model()->index(row, TFolderListModel::Filename).data().toString();
    return names;
  };
  const auto choose = [&](const QString& caption) {
    const int index = filter->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    filter->setCurrentIndex(index);
    emit filter->activated(index);
    settle();
  };
  choose(QStringLiteral("All Supported Types"));
  EXPECT_FALSE(shown().contains(QStringLiteral("blob.qqz"))) << "an unknown type is not a supported one";
  EXPECT_TRUE(shown().contains(QStringLiteral("a.png")));
  choose(QStringLiteral("Image files"));
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
  choose(QStringLiteral("All files"));
  EXPECT_EQ(shown().size(), 4);
}

// A sealed catalog leaves no name or picture of its files in the caches:
// its thumbnails are kept in memory only, and none go to the shared cache.
TEST(TfrmMainFolders, ASealedCatalogLeavesNothingInTheCaches) {
  AttachedWindow w([](TdmCatalogData& data) { ASSERT_TRUE(data.encryptDatabase(QStringLiteral("secret"))); });
  const QStringList files = {w.picture(QStringLiteral("sealed-one.png")),
                             w.picture(QStringLiteral("sealed-two.png"))};
  w.window.foldersPage().setFileDisplayMode(1);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  const TFolderListModel* model = w.window.foldersPage().folderFiles();
  ASSERT_EQ(model->rowCount(), 2);
  const auto shown = [&] {
    for (int row = 0; row < 2; ++row)
      if (model->index(row, 0).data(Qt::DecorationRole).isNull()) return false;
    return true;
  };
  for (int i = 0; i < 80 && !shown(); ++i) settle();
  ASSERT_TRUE(shown());
  for (const QString& cache :
       {TAppFolders::cache(), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)}) {
    QDirIterator all(cache, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext()) {
      const QByteArray bytes = TestFiles::read(all.next());
      for (const QString& file : files) {
        EXPECT_FALSE(bytes.contains(QFileInfo(file).fileName().toUtf8())) << all.filePath().toStdString();
        EXPECT_FALSE(bytes.contains(TDesktopThumbCache::uriOf(file))) << all.filePath().toStdString();
      }
    }
  }
  for (const QString& file : files)
    EXPECT_TRUE(
        TDesktopThumbCache::read(file, QFileInfo(file).lastModified(), TDesktopThumbCache::TFlavour::Large)
            .isNull());
}

// The thumbnail grid's pictures come from the worker threads and are kept
// in the disk cache and the desktop's shared cache (the files are not in the
// catalog); with preloading on, the next picture in the list is decoded
// ahead and showing it takes that over.
TEST(TfrmMainFolders, ThumbnailsAreCachedAndTheNextPictureIsPreloaded) {
  AttachedWindow w([&w](TdmCatalogData&) {
    w.store.writeString({}, QStringLiteral("ImagePreloading"), QStringLiteral("2"));
  });
  const QStringList files = {w.picture(QStringLiteral("b1.png")), w.picture(QStringLiteral("b2.png")),
                             w.picture(QStringLiteral("b3.png"))};
  w.window.foldersPage().setFileDisplayMode(1);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  const TFolderListModel* model = w.window.foldersPage().folderFiles();
  ASSERT_EQ(model->rowCount(), 3);
  const auto shown = [&] {
    for (int row = 0; row < 3; ++row)
      if (model->index(row, 0).data(Qt::DecorationRole).isNull()) return false;
    return true;
  };
  for (int i = 0; i < 80 && !shown(); ++i) settle();
  ASSERT_TRUE(shown());
  for (const QString& file : files) {
    const QDateTime modified = QFileInfo(file).lastModified();
    EXPECT_TRUE(QFile::exists(TAppFolders::cache() + QStringLiteral("thumbnails/") +
                              TThumbCacheKey::diskCacheFileName(file, modified, 160, 160, false)))
        << file.toStdString();
    EXPECT_FALSE(TDesktopThumbCache::read(file, modified, TDesktopThumbCache::TFlavour::Large).isNull());
  }

  auto* loader = w.window.findChild<TPictureLoader*>();
  ASSERT_NE(loader, nullptr);
  const auto idle = [&] {
    for (int i = 0; i < 80 && (loader->isLoading() || loader->isPreloading()); ++i) settle();
  };
  idle();
  EXPECT_EQ(w.window.currentFile(), files[0]);
  EXPECT_EQ(loader->preloadedFile(), files[1]);
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  grid->setCurrentIndex(model->index(1, 0));
  idle();
  EXPECT_EQ(w.window.currentFile(), files[1]);
  EXPECT_EQ(loader->preloadedFile(), files[2]) << "the browse direction goes on";
  grid->setCurrentIndex(model->index(0, 0));
  idle();
  EXPECT_TRUE(loader->preloadedFile().isEmpty()) << "going back, nothing lies before the first file";
}

// A film in the thumbnail grid shows one of its frames, kept in the disk cache.
TEST(TfrmMainFolders, AFilmShowsAFrameInTheGrid) {
  AttachedWindow w;
  const QString film = w.dir.file(QStringLiteral("films/clip.mp4"));
  TestFiles::film(film);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  w.window.foldersPage().setFileDisplayMode(1);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("films")));
  const TFolderListModel* model = w.window.foldersPage().folderFiles();
  ASSERT_EQ(model->rowCount(), 1);
  for (int i = 0; i < 80 && model->index(0, 0).data(Qt::DecorationRole).isNull(); ++i) settle();
  EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isNull());
  EXPECT_TRUE(QFile::exists(
      TAppFolders::cache() + QStringLiteral("thumbnails/") +
      TThumbCacheKey::diskCacheFileName(film, QFileInfo(film).lastModified(), 160, 160, false)));
}

// The selection line counts the files chosen in the thumbnails too, where a
// click chooses the name's cell alone, not a whole row.
TEST(TfrmMainFolders, TheSelectionLineCountsClickedThumbnails) {
  AttachedWindow w;
  for (const char* name : {"a.png", "b.png", "c.png"}) w.picture(QLatin1String(name));
  w.window.resize(900, 600);
  w.window.show();
  w.window.foldersPage().setFileDisplayMode(1);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  auto* thumbs = w.window.findChild<QListView*>(QStringLiteral("lvFolderThumbs"));
  ASSERT_TRUE(thumbs);
  const auto cell = [&](int row) { return thumbs->visualRect(thumbs->model()->index(row, 0)).center(); };
  QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, cell(0));
  settle();
  QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2));
  settle();
  EXPECT_EQ(w.window.findChild<QLabel*>(QStringLiteral("lblSelection"))->text(),
            QStringLiteral("Selected: 2 of 3"));
}

// The Folders tab opens on the folder of the last session (or the one set in
// Options), and the folder shown at the end is the next start's.
TEST(TfrmMainFolders, StartsOnTheSavedFolderAndKeepsTheLastOne) {
  QString start;
  AttachedWindow w([&w, &start](TdmCatalogData&) {
    start = QDir::cleanPath(w.dir.file(QStringLiteral("start")));
    ASSERT_TRUE(QDir().mkpath(start));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(start + QStringLiteral("/first.png")));
    w.store.writeString({}, QStringLiteral("LastDir"), start);
  });
  settle();
  EXPECT_EQ(QDir::cleanPath(w.window.foldersPage().currentDirectory()), start);
  EXPECT_EQ(w.window.foldersPage().folderFiles()->rowCount(), 1);

  const QString other = QFileInfo(w.picture(QStringLiteral("other.png"))).absolutePath();
  w.window.foldersPage().selectFolderInTree(other);
  settle();
  w.window.foldersPage().collectFolderSettings();
  EXPECT_EQ(QDir::cleanPath(w.window.settings().lastDir), QDir::cleanPath(other));
}

// A folder named on the command line is the first one listed: the start
// folder is not listed before it (its names and thumbnails would reach the
// caches, and Back would lead to it).
TEST(TfrmMainFolders, AFolderNamedOnTheCommandLineTakesThePlaceOfTheStartFolder) {
  const TTestDir outside;
  const QString named = QDir::cleanPath(outside.file(QStringLiteral("named")));
  ASSERT_TRUE(QDir().mkpath(named));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(named + QStringLiteral("/named.png")));
  AttachedWindow w({named}, [&w, &picture](TdmCatalogData&) {
    const QString start = w.dir.file(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(picture.save(start + QStringLiteral("/first.png")));
    w.store.writeString({}, QStringLiteral("LastDir"), start);
  });
  settle();
  EXPECT_EQ(QDir::cleanPath(w.window.foldersPage().currentDirectory()), named);
  w.window.foldersPage().selectVisitedFolder(-1);
  settle();
  EXPECT_EQ(QDir::cleanPath(w.window.foldersPage().currentDirectory()), named)
      << "the start folder was listed before the named one";
}
