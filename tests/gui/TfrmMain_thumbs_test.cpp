/*
 * Checks the permanent thumbnails the window keeps in the Thumbs folder under the user data
 * folder. Ctrl+Shift+T and the folder list's menu set a chosen picture as a file's thumbnail, the
 * menu's remove item deletes it, and the picture view's menu and Shift+T make one from a selection
 * or from the display. Thumbnails reach the grid after the calls return, so the helpers re-run the
 * event loop up to a limit and compare colours with a tolerance.
 */
#include "AttachedWindow.h"
#include "platform/TAppFolders.h"
#include "preload/TPermanentThumbs.h"
#include "search/TFolderListModel.h"
#include "viewer/TPictureView.h"

#include <QAction>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QTest>

namespace {

// This is the same folder that TPermanentThumbs::pathOf is given below, so the paths built here
// match where the window writes.
QString thumbFolder() {
  return TAppFolders::userData() + QStringLiteral("Thumbs/");
}

// Each channel must differ by less than 16, which absorbs JPEG and scaling changes: (0,128,0)
// matches (10,120,5). An invalid colour never matches.
bool near(const QColor& a, const QColor& b) {
  return a.isValid() && std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
         std::abs(a.blue() - b.blue()) < 16;
}

QColor middleOf(const QImage& image) {
  // A null image gives an invalid colour, which near rejects, so waiting on a thumbnail that has
  // not arrived simply keeps looping.
  return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

template <typename Done>
void waitFor(Done done) {
  // This stops at the first success or after 100 passes of the loop, and does not fail by itself;
  // the EXPECT that follows reports a timeout.
  for (int i = 0; i < 100 && !done(); ++i) settle();
}

}  // namespace

// Ctrl+Shift+T makes a chosen picture the thumbnail of the current file, the
// list's menu that of the chosen files, pictures and files without a picture
// alike; the grid shows it at once, and the files' own pictures (or icons)
// are back once it is removed. A file that is no picture changes nothing and
// says why.
TEST(TfrmMainThumbs, AChosenPictureIsAFilesThumbnailUntilRemoved) {
  AttachedWindow w;
  const QString own = w.picture(QStringLiteral("own.png"));
  const QString letter = w.dir.file(QStringLiteral("pics/letter.odt"));
  TestFiles::write(letter, "not a picture");
  const QString choice = solidPicture(w.dir, QStringLiteral("choice.jpg"), QSize(900, 600), "JPEG");
  const QString notes = w.dir.file(QStringLiteral("notes.jpg"));
  TestFiles::write(notes, "no picture either");
  w.window.foldersPage().setFileDisplayMode(1);
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  TFolderListModel* model = w.window.foldersPage().folderFiles();
  // Only the two files under pics are listed; choice.jpg and notes.jpg lie outside that folder.
  ASSERT_EQ(model->rowCount(), 2);
  const QModelIndex ownCell = model->index(model->rowOfName(QStringLiteral("own.png")), 0);
  const QModelIndex letterCell = model->index(model->rowOfName(QStringLiteral("letter.odt")), 0);
  const auto picture = [](const QModelIndex& cell) { return cell.data(Qt::DecorationRole).value<QImage>(); };
  const auto showsIcon = [](const QModelIndex& cell) {
    // A file with no picture shows a QIcon in the decoration role, while a picture shows a QImage.
    return cell.data(Qt::DecorationRole).typeId() == QMetaType::QIcon;
  };
  waitFor([&] { return !picture(ownCell).isNull() && showsIcon(letterCell); });
  // own.png's own picture is dark green, and choice.jpg is dark yellow; later checks tell the
  // thumbnail from the file's picture by this colour.
  ASSERT_TRUE(near(middleOf(picture(ownCell)), Qt::darkGreen));
  EXPECT_TRUE(showsIcon(letterCell)) << "a file without a picture shows its type's icon";

  QString answer = notes;
  int asked = 0;
  // The chooser replaces the file dialog: it counts its calls and returns answer, which the test
  // switches between a bad and a good picture.
  w.window.setThumbPictureChooser([&] {
    ++asked;
    return answer;
  });
  auto* thumbs = w.window.findChild<QListView*>(QStringLiteral("lvFolderThumbs"));
  const auto choose = [&](const QModelIndexList& cells, const QModelIndex& current) {
    // The current cell is set with NoUpdate and the selection is built separately, so the current
    // file and the selected files can differ.
    thumbs->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    thumbs->selectionModel()->clearSelection();
    for (const QModelIndex& cell : cells) thumbs->selectionModel()->select(cell, QItemSelectionModel::Select);
    settle();
  };
  // The key acts on the current file alone, whatever else is chosen.
  choose({ownCell, letterCell}, ownCell);
  QTest::keyClick(&w.window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  settle();
  ASSERT_EQ(asked, 1) << "Ctrl+Shift+T asks for the picture";
  ASSERT_FALSE(w.prompter.messages().isEmpty());
  EXPECT_TRUE(w.prompter.messages().last().contains(QStringLiteral("notes.jpg"))) << qPrintable(w.prompter.messages().last());
  // notes.jpg holds no picture, so the prompter names it and no thumbnail file is written.
  EXPECT_FALSE(QFile::exists(TPermanentThumbs::pathOf(thumbFolder(), own)));

  answer = choice;
  QTest::keyClick(&w.window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  // No settle is done first: the thumbnail and info.txt must exist as soon as the key is handled.
  EXPECT_TRUE(QFile::exists(thumbFolder() + QStringLiteral("info.txt")));
  // The 900 by 600 choice is scaled to 256 wide, and 600 × 256 / 900 = 170.67 is kept as 170.
  EXPECT_EQ(QImage(TPermanentThumbs::pathOf(thumbFolder(), own)).size(), QSize(256, 170));
  waitFor([&] { return near(middleOf(picture(ownCell)), Qt::darkYellow); });
  EXPECT_TRUE(near(middleOf(picture(ownCell)), Qt::darkYellow)) << "the chosen picture is shown";

  EXPECT_FALSE(QFile::exists(TPermanentThumbs::pathOf(thumbFolder(), letter))) << "not the current file";

  // From the list's menu, for the chosen file without a picture.
  auto* menu = w.window.findChild<QMenu*>(QStringLiteral("mnuFolderList"));
  QAction* chooseAction = w.window.findChild<QAction*>(QStringLiteral("actListChooseThumbnail"));
  ASSERT_TRUE(menu->actions().contains(chooseAction));
  choose({letterCell}, letterCell);
  // The menu item acts on the selection, and the chooser still returns choice.jpg.
  chooseAction->trigger();
  waitFor([&] { return near(middleOf(picture(letterCell)), Qt::darkYellow); });
  EXPECT_TRUE(near(middleOf(picture(letterCell)), Qt::darkYellow));

  // Removed for both chosen files.
  choose({ownCell, letterCell}, letterCell);
  QAction* remove = w.window.findChild<QAction*>(QStringLiteral("actListRemoveThumbnail"));
  ASSERT_TRUE(menu->actions().contains(remove));
  // Removal covers every selected file, here both, whichever of them is current.
  remove->trigger();
  EXPECT_FALSE(QFile::exists(TPermanentThumbs::pathOf(thumbFolder(), own)));
  EXPECT_FALSE(QFile::exists(TPermanentThumbs::pathOf(thumbFolder(), letter)));
  waitFor([&] { return near(middleOf(picture(ownCell)), Qt::darkGreen) && showsIcon(letterCell); });
  EXPECT_TRUE(near(middleOf(picture(ownCell)), Qt::darkGreen)) << "the file's own picture is back";
  EXPECT_TRUE(showsIcon(letterCell));
}

// The selected part of the shown picture, or what the viewer shows of a
// text, becomes the shown file's thumbnail, from the picture's pop-up menu.
TEST(TfrmMainThumbs, TheSelectionOrTheDisplayBecomesTheThumbnail) {
  AttachedWindow w;
  QImage halves(400, 200, QImage::Format_RGB32);
  halves.fill(Qt::red);
  // The left half is red and the right half blue, so the colour of a thumbnail's middle shows
  // which half it came from.
  for (int y = 0; y < 200; ++y)
    for (int x = 200; x < 400; ++x) halves.setPixelColor(x, y, Qt::blue);
  const QString path = w.dir.file(QStringLiteral("halves.png"));
  ASSERT_TRUE(halves.save(path));
  w.window.directShow(path, false, false);
  waitFor([&] { return !w.window.pictureLoading() && w.window.shownPicture().ok(); });
  ASSERT_TRUE(w.window.shownPicture().ok());

  auto* view = w.window.findChild<TPictureView*>(QStringLiteral("pnlViewer"));
  QAction* use = w.window.findChild<QAction*>(QStringLiteral("actUseSelectionAsThumb"));
  ASSERT_TRUE(view->actions().contains(use)) << "on the picture's pop-up menu";
  EXPECT_FALSE(use->isEnabled()) << "nothing is selected";
  // A drag in the right half of the centred picture (Shift: a selection
  // even where the picture could scroll).
  view->setFit(false, true);
  settle();
  const QPoint centre = view->viewport()->rect().center();
  // The drag runs from 10 to 60 pixels right of the viewport's centre, inside the blue half of the
  // centred picture.
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre + QPoint(10, -20));
  QTest::mouseMove(view->viewport(), centre + QPoint(60, 20));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre + QPoint(60, 20));
  ASSERT_FALSE(view->selection().isEmpty());
  ASSERT_TRUE(use->isEnabled());
  use->trigger();
  const QImage kept(TPermanentThumbs::pathOf(thumbFolder(), path));
  // The thumbnail keeps the selection's size, unscaled.
  EXPECT_EQ(kept.size(), view->selection().size());
  EXPECT_TRUE(near(middleOf(kept), Qt::blue)) << "the selected part, not the whole picture";

  const QString text = w.dir.file(QStringLiteral("read me.txt"));
  TestFiles::write(text, "Some words to show.\n");
  w.window.directShow(text, false, false);
  settle();
  ASSERT_EQ(w.window.currentFile(), text);
  // Shift+T without Ctrl takes the picture from what the viewer shows of the text.
  QTest::keyClick(&w.window, Qt::Key_T, Qt::ShiftModifier);
  const QImage display(TPermanentThumbs::pathOf(thumbFolder(), text));
  EXPECT_FALSE(display.isNull()) << "Shift+T uses the display";
}
