#include "AttachedWindow.h"
#include "TestSong.h"

#include "common/TTempFolder.h"
#include "platform/TAppFolders.h"
#include "preload/TPermanentThumbs.h"
#include "viewer/TMediaCommands.h"
#include "viewer/TMediaPane.h"
#include "viewer/TViewerPage.h"

#include <QAction>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>

namespace {

// Waits (running the event loop) until done says so or a minute has passed:
// the player starts on its own threads, and a loaded machine is slow.
bool waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(60'000);
  while (!done() && !deadline.hasExpired()) {
    QTimer::singleShot(20, qApp, [] {});
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// An H.264 film with AAC sound, made by ffmpeg.
QString makeFilm(const QString& path, int seconds = 3) {
  const QStringList arguments =
      QStringLiteral(
          "-v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 "
          "-c:v libx264 -pix_fmt yuv420p -c:a aac -t")
          .split(u' ')
      << QString::number(seconds) << path;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
  EXPECT_TRUE(ffmpeg.waitForFinished(120'000) && ffmpeg.exitCode() == 0)
      << ffmpeg.readAllStandardError().toStdString();
  return path;
}

class MediaTest : public ::testing::Test {
 protected:
  AttachedWindow w;

  TMediaPane* pane() const { return w.window.findChild<TMediaPane*>(QStringLiteral("pnlMedia")); }
  QAction* action(const char* name) const { return w.window.findChild<QAction*>(QLatin1String(name)); }
  QString shownPage() const {
    return w.window.findChild<QStackedWidget*>(QStringLiteral("stkViewer"))->currentWidget()->objectName();
  }
};

// A film picked in the window plays in the viewer once the selection rests
// on it; the frame on show becomes its own thumbnail and goes to the
// clipboard.
TEST_F(MediaTest, FilmPlaysAndItsFrameBecomesItsThumbnail) {
  // Long enough to be still running when a loaded machine gets to the capture.
  const QString film = makeFilm(w.dir.file(QStringLiteral("film.mp4")), 30);
  w.window.directShow(film, false, false);
  ASSERT_TRUE(waitFor([&] { return pane() && pane()->playing(); })) << "the film plays";
  EXPECT_EQ(shownPage(), QStringLiteral("pnlMedia"));
  ASSERT_TRUE(waitFor([&] { return pane()->position() > 200 && pane()->hasVideo(); })) << "and moves on";
  EXPECT_EQ(pane()->naturalSize(), QSize(320, 240));
  EXPECT_TRUE(action("actMMPlay")->isChecked());

  // Alt+P pauses and plays on; "," turns the sound down a step.
  QTest::keyClick(&w.window, Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(waitFor([&] { return pane()->paused(); }));
  EXPECT_TRUE(action("actMMPause")->isChecked());
  const qint64 heldAt = pane()->position();
  QTest::keyClick(&w.window, Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(waitFor([&] { return pane()->playing() && pane()->position() > heldAt; }));
  const int volume = pane()->volume();
  QTest::keyClick(&w.window, Qt::Key_Comma);
  EXPECT_EQ(pane()->volume(), volume - TMediaPane::kVolumeStep);

  const QString thumbFolder = TAppFolders::userData() + QStringLiteral("Thumbs/");
  const QString thumb = TPermanentThumbs::pathOf(thumbFolder, film);
  ASSERT_TRUE(waitFor([&] { return action("actCaptureFrameToThumb")->isEnabled(); }));
  action("actCaptureFrameToThumb")->trigger();
  EXPECT_TRUE(w.prompter.messages().isEmpty()) << qPrintable(w.prompter.messages().join(u'\n'));
  const QImage made(thumb);
  EXPECT_EQ(made.size(), QSize(256, 192)) << qPrintable(thumb);
  EXPECT_TRUE(QFile::exists(thumbFolder + QStringLiteral("info.txt")));
  EXPECT_TRUE(pane()->paused()) << "a capture holds the film on its frame";

  action("actCopyVideoFrame")->trigger();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(320, 240));

  // To a file: offered as "videocap.jpg" in the folder listed; a cancelled
  // dialog writes nothing.
  auto* commands = w.window.findChild<TMediaCommands*>();
  ASSERT_TRUE(commands);
  QString offered;
  const QString frameFile = w.dir.file(QStringLiteral("frame.png"));
  commands->setFileChooser([&](const QString& suggested) {
    offered = suggested;
    return QString();
  });
  action("actCaptureFrameToFile")->trigger();
  EXPECT_TRUE(offered.endsWith(QStringLiteral("/videocap.jpg"))) << qPrintable(offered);
  EXPECT_FALSE(QFile::exists(frameFile));
  commands->setFileChooser([&](const QString&) { return frameFile; });
  action("actCaptureFrameToFile")->trigger();
  EXPECT_EQ(QImage(frameFile, "PNG").size(), QSize(320, 240));

  // Stopped: back to the start.
  action("actMMStop")->trigger();
  ASSERT_TRUE(waitFor([&] { return !pane()->playing() && !pane()->paused(); }));
  EXPECT_TRUE(action("actMMStop")->isChecked());
}

// Moving past a film or song never starts it: a quiet selection only names
// it, and a selection that moves on before it rests lets go of it unplayed.
// "Play" then starts the file named.
TEST_F(MediaTest, MovingPastAFileNeverStartsIt) {
  const QString film = makeFilm(w.dir.file(QStringLiteral("film.mp4")));
  const QString text = w.dir.file(QStringLiteral("notes.txt"));
  TestFiles::write(text, "notes\n");
  w.window.viewerPage()->showInViewer(film, {}, 0);
  settle();
  EXPECT_TRUE(!pane() || pane()->file().isEmpty()) << "a quiet selection opens nothing";

  w.window.viewerPage()->showInViewer(film, {}, 1);
  ASSERT_TRUE(pane());
  bool started = false;
  QObject::connect(pane(), &TMediaPane::stateChanged, pane(),
                   [&] { started = started || pane()->playing(); });
  w.window.viewerPage()->showInViewer(text, {}, 1);
  const QDeadlineTimer rest(TMediaRules::kSettleMs * 3);
  while (!rest.hasExpired()) {
    QTimer::singleShot(20, qApp, [] {});
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  EXPECT_FALSE(started);
  EXPECT_TRUE(pane()->file().isEmpty());

  w.window.viewerPage()->showInViewer(film, {}, 0);
  action("actMMPlay")->trigger();
  EXPECT_TRUE(waitFor([&] { return pane()->playing(); })) << "Play opens and plays the file named";
}

// A song shows its tag's artist, title and album while it plays.
TEST_F(MediaTest, SongShowsItsTagWhilePlaying) {
  const QString song = w.dir.file(QStringLiteral("song.mp3"));
  TestFiles::song(song);
  w.window.viewerPage()->showInViewer(song, {}, 2);
  ASSERT_TRUE(pane());
  EXPECT_TRUE(pane()->caption().title.startsWith(QStringLiteral("The Testers\n")));
  EXPECT_TRUE(pane()->caption().info.contains(QStringLiteral("Album:  Seeds")));
  EXPECT_TRUE(waitFor([&] { return pane()->playing() || pane()->position() > 0; }));
  EXPECT_FALSE(pane()->hasVideo());
  EXPECT_FALSE(action("actCaptureFrameToThumb")->isEnabled()) << "no frame to capture from a song";
}

// A copy made only for playing (here: in the private temporary folder, as
// an archive member or a stored file is) is removed once another file is
// shown; the user's own file never is.
TEST_F(MediaTest, PrivateCopyIsRemovedWhenDone) {
  const QString own = makeFilm(w.dir.file(QStringLiteral("film.mp4")));
  const QString copy = TTempFolder::path() + QStringLiteral("~film.mp4");
  ASSERT_TRUE(QFile::copy(own, copy));
  const QString text = w.dir.file(QStringLiteral("notes.txt"));
  TestFiles::write(text, "notes\n");

  w.window.viewerPage()->showInViewer(copy, QStringLiteral("film.mp4 (kept in the catalog)"), 2);
  ASSERT_TRUE(waitFor([&] { return pane() && pane()->playing(); }));
  w.window.viewerPage()->showInViewer(text, {}, 1);
  EXPECT_FALSE(QFile::exists(copy));

  w.window.viewerPage()->showInViewer(own, {}, 2);
  ASSERT_TRUE(waitFor([&] { return pane()->playing(); }));
  w.window.viewerPage()->showInViewer(text, {}, 1);
  EXPECT_TRUE(QFile::exists(own));
}

}  // namespace
