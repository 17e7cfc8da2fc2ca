// The frame editor in the real window: opened from the Image menu on a
// shown GIF, frames edited and saved to that file, the viewer showing it
// again; a new animation is proposed under a free name.
#include "AdvisoryNotes.h"
#include "AttachedWindow.h"

#include "editing/TdlgGIFEditor.h"
#include "folders/TFoldersPage.h"
#include "imaging/TMultiFrameFile.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Makes a 16x12 frame of one colour; the tests read pixel (3, 3), which lies inside every such
// frame, so that one pixel tells which frame is which after reordering.
QImage filled(QRgb colour) {
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// One distinct colour for each of the three frames, so their order after editing can be checked by
// colour alone.
const QRgb kRed = qRgb(220, 20, 20), kGreen = qRgb(20, 200, 40), kBlue = qRgb(30, 40, 210);

// Waits until the window's viewer has shown the file of that name.
void waitShown(TfrmMain& window, const QString& name) {
  // Times the wait so that a file which never shows ends the loop after 20 seconds instead of
  // hanging the test; the assertions after the call then report it.
  QElapsedTimer waited;
  waited.start();
  while ((window.pictureLoading() ||
          !window.findChild<QLabel*>(QStringLiteral("lblFileName"))->text().contains(name)) &&
         waited.elapsed() < 20000) {
    // The empty single-shot timer puts an event 5 ms ahead, so WaitForMoreEvents always wakes soon
    // and the condition is checked again even when nothing else happens.
    QTimer::singleShot(5, qApp, [] {});
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

QMenu* menuNamed(TfrmMain& window, const QString& name) {
  // Matches the menu bar's actions by objectName and returns their submenu, or null when none
  // matches.
  for (QAction* menu : window.menuBar()->actions())
    if (menu->objectName() == name) return menu->menu();
  return nullptr;
}

// Runs step on the frame editor once it is up (usage tips shown on the way
// are closed).
void whenEditor(std::function<void(TdlgGIFEditor*)> step) {
  // trigger() runs the editor modally and does not return until it closes, so a timer parented to
  // the application polls every 20 ms for the editor becoming the active modal widget; other modal
  // widgets are passed over.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step)] {
    auto* editor = qobject_cast<TdlgGIFEditor*>(QApplication::activeModalWidget());
    if (!editor) return;
    // The timer is stopped before step runs, so a nested event loop inside step cannot fire it
    // again; deleteLater only deletes once control is back in the event loop, so the lambda and
    // its captured step stay alive while step runs.
    poll->deleteLater();
    poll->stop();
    step(editor);
  });
  poll->start(20);
}

TEST(TfrmMainFrames, TheImageMenuEditsTheShownGifAndSavesIt) {
  AttachedWindow w;
  TAdvisoryNoteCloser notes;
  QDir().mkpath(w.dir.file(QStringLiteral("pics")));
  QByteArray bytes;
  // Red, green and blue frames with delays 10, 20 and 30.
  ASSERT_TRUE(TMultiFrameFile::write({{filled(kRed), 10}, {filled(kGreen), 20}, {filled(kBlue), 30}},
                                     TMultiFrameFile::TKind::Gif, &bytes));
  const QString gif = w.dir.file(QStringLiteral("pics/anim.gif"));
  TestFiles::write(gif, bytes);
  (void)w.picture(QStringLiteral("still.png"));
  w.window.foldersPage().selectFolderInTree(w.dir.file(QStringLiteral("pics")));
  settle();
  w.window.directShow(gif, true, false);
  waitShown(w.window, QStringLiteral("anim.gif"));

  QMenu* image = menuNamed(w.window, QStringLiteral("mnuImage"));
  ASSERT_NE(image, nullptr);
  // Emitting aboutToShow lets the menu update its items for the shown file without being opened on
  // screen.
  emit image->aboutToShow();
  QAction* edit = w.window.commands().action(QStringLiteral("mkEditGIF"));
  QAction* tiff = w.window.commands().action(QStringLiteral("mkEditTiff"));
  ASSERT_TRUE(image->actions().contains(edit));
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_FALSE(tiff->isVisible());

  // Order red, green, blue; moving frame 2 back one gives red, blue, green; deleting frame 0
  // leaves blue, green; blue then gets delay 40, which is what the read-back checks.
  whenEditor([gif](TdlgGIFEditor* editor) {
    EXPECT_EQ(editor->fileName(), gif);
    EXPECT_EQ(editor->frames().size(), 3);
    editor->selectFrame(2);
    editor->moveFrame(-1);  // blue before green
    editor->selectFrame(0);
    editor->deleteFrame();  // red goes
    editor->setDelay(0, 40);
    editor->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
  });
  edit->trigger();
  settle();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QList<TFrame> back;
  ASSERT_TRUE(TMultiFrameFile::read(TestFiles::read(gif), TMultiFrameFile::TKind::Gif, &back));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].image.pixel(3, 3), kBlue);
  EXPECT_EQ(back[0].delay, 40);
  EXPECT_EQ(back[1].image.pixel(3, 3), kGreen);
  // Saving makes the viewer load the file again, so the test waits for it before checking the
  // current file.
  waitShown(w.window, QStringLiteral("anim.gif"));
  EXPECT_EQ(w.window.currentFile(), gif);

  // On a still picture the item is there but cannot act.
  w.window.directShow(w.dir.file(QStringLiteral("pics/still.png")), true, false);
  waitShown(w.window, QStringLiteral("still.png"));
  // Outside a menu opening, updateStates is what brings the enabled state up to date for the still
  // picture.
  w.window.commands().updateStates();
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(w.prompter.pending(), 0);
}

TEST(TfrmMainFrames, ANewAnimationIsProposedUnderAFreeName) {
  AttachedWindow w;
  TAdvisoryNoteCloser notes;
  const QString working = w.dir.file(QStringLiteral("work"));
  QDir().mkpath(working);
  // The editor proposes its name in the working directory, so the test moves there and goes back
  // once the editor has closed.
  const QString before = QDir::currentPath();
  QDir::setCurrent(working);
  // "Untitled.gif" is taken, so the free name must be "Untitled 2.gif", and this file's bytes must
  // be left as they are.
  TestFiles::write(working + QStringLiteral("/Untitled.gif"), QByteArray("taken"));
  auto* newMenu = w.window.findChild<QMenu*>(QStringLiteral("mnuNew"));
  ASSERT_NE(newMenu, nullptr) << "File > New";
  QAction* animation = w.window.commands().action(QStringLiteral("mkNewGIF"));
  ASSERT_TRUE(newMenu->actions().contains(animation));
  QString proposed;
  whenEditor([&proposed](TdlgGIFEditor* editor) {
    proposed = editor->fileName();
    EXPECT_TRUE(editor->frames().isEmpty());
    // One inserted frame in an empty editor, so the saved file holds exactly one.
    editor->insertFrame(true);
    editor->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
  });
  animation->trigger();
  settle();
  QDir::setCurrent(before);
  EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Untitled 2.gif"));
  EXPECT_EQ(TestFiles::read(working + QStringLiteral("/Untitled.gif")), QByteArray("taken"));
  QList<TFrame> back;
  ASSERT_TRUE(TMultiFrameFile::read(TestFiles::read(proposed), TMultiFrameFile::TKind::Gif, &back));
  EXPECT_EQ(back.size(), 1);
}

}  // namespace
