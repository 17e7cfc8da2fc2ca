#include "AttachedWindow.h"
#include "TestSong.h"

#include "app/TdlgMusicPlaylist.h"
#include "slideshow/TBackgroundMusic.h"
#include "slideshow/TSlideshowCommands.h"
#include "slideshow/TSlideshowView.h"
#include "viewer/TMediaPane.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

namespace {

// The real window, attached to a catalog, over a folder of five pictures of
// different colours; shows step at once, without looping or transitions,
// with a tray icon and the old keys.
struct SlideshowWindow : AttachedWindow {
  SlideshowWindow()
      : AttachedWindow([this](TdmCatalogData&) {
          for (const auto& [name, value] : {std::pair{"SlideshowDelay", "0"}, {"LoopSlideshow", "False"},
                                           {"TransMode", "0"}, {"TransDuration", "300"},
                                           {"ShowSSTrayIcon", "True"}, {"LegacyKeys", "True"}})
            store.writeString({}, QLatin1String(name), QLatin1String(value));
        }) {}
};

class SlideshowWindowTest : public ::testing::Test {
 protected:
  SlideshowWindow w;
  TfrmMain& window = w.window;
  QStringList pictures;
  TSlideshowCommands* show = nullptr;
  TSlideshowView* view = nullptr;

  void SetUp() override {
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    for (int n = 0; n < 5; ++n) {
      QImage image(160, 120, QImage::Format_RGB32);
      image.fill(colours[n]);
      pictures << w.dir.file(QStringLiteral("p%1.png").arg(n + 1));
      ASSERT_TRUE(image.save(pictures.last()));
    }
    window.directShow(pictures.first(), false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownPicture().ok(); }, 10000));
    settle();
    ASSERT_EQ(window.context().rowCount(), 5);
    show = window.findChild<TSlideshowCommands*>();
    view = window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(view, nullptr);
  }
  void trigger(const char* id) {
    QAction* action = window.commands().action(QLatin1String(id));
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
  }
  // The colour in the middle of what the show's window shows now.
  QColor centre() const { return view->shownFrame().pixelColor(view->shownFrame().rect().center()); }
};

// Without looping the show runs through the five pictures in list order and
// ends by itself on the last, which the list then stands on.
TEST_F(SlideshowWindowTest, RunsThroughTheListAndEndsOnTheLast) {
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  trigger("actSlideshow");
  EXPECT_TRUE(window.flags().slideshowRunning);
  EXPECT_TRUE(view->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running(); }, 20000));
  QList<int> rows;
  for (const QList<QVariant>& step : steps) rows << step.at(0).toInt();
  EXPECT_EQ(rows, (QList<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(window.flags().slideshowRunning);
  EXPECT_FALSE(view->isVisible());
  settle();
  EXPECT_EQ(window.context().currentFile().fullName, pictures.last());
}

// A looping show with a transition: the keys step forward and back, "."
// lengthens the delay, and Escape stops it on the picture shown.
TEST_F(SlideshowWindowTest, KeysStepAndEscapeStops) {
  trigger("actSSLoop");
  trigger("btnTrans");
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  trigger("actSlideshow");
  ASSERT_TRUE(show->running());
  // Ten positions longer: the show waits for the keys.
  for (int n = 0; n < 10; ++n) QTest::keyClick(view, Qt::Key_Period);
  EXPECT_EQ(show->timer().position(), 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 1; }, 10000));
  EXPECT_GT(view->lastEffect(), 0) << "the first change runs through an effect";
  EXPECT_EQ(centre(), QColor(Qt::red));

  QTest::keyClick(view, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2; }, 10000));
  EXPECT_EQ(show->shownRow(), 1);
  EXPECT_EQ(centre(), QColor(Qt::green)) << "the transition ends on the new picture";
  QTest::keyClick(view, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 3; }, 10000));
  EXPECT_EQ(show->shownRow(), 2);
  QTest::keyClick(view, Qt::Key_Left);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 4; }, 10000));
  EXPECT_EQ(show->shownRow(), 1);
  EXPECT_TRUE(show->running());

  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(show->running());
  EXPECT_FALSE(window.flags().slideshowRunning);
  EXPECT_FALSE(view->isVisible());
  settle();
  EXPECT_EQ(window.context().currentFile().fullName, pictures[1]);
}

// A multishow fills its cells in reading order; the command line's message
// starts one too.
TEST_F(SlideshowWindowTest, MultishowFillsTheGrid) {
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  window.postMessage(TMainMessage::kStartSlideshow, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running() && steps.size() == 5; }, 20000))
      << show->running() << " " << steps.size() << " " << qPrintable(w.prompter.shown().join(u'|'));
  EXPECT_FALSE(window.flags().slideshowRunning);
}

// The show follows its list when the list is read again: a picture added
// comes in its place, one removed is left out. The notification-area icon
// tells paused from running, and shows only where the desktop has a tray;
// S stops the show with the old keys.
TEST_F(SlideshowWindowTest, FollowsTheListReadAgainAndShowsTheTrayIcon) {
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  trigger("actSlideshow");
  ASSERT_TRUE(show->running());
  trigger("actPauseSlideshow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 1; }, 10000));
  EXPECT_EQ(centre(), QColor(Qt::red));

  QSystemTrayIcon* tray = show->trayIcon();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->isVisible(), QSystemTrayIcon::isSystemTrayAvailable());
  EXPECT_EQ(tray->toolTip(), QStringLiteral("Slideshow paused"));

  QImage cyan(160, 120, QImage::Format_RGB32);
  cyan.fill(Qt::cyan);
  ASSERT_TRUE(cyan.save(w.dir.file(QStringLiteral("p1b.png"))));
  ASSERT_TRUE(QFile::remove(pictures[1]));
  trigger("actRefresh");
  settle();
  ASSERT_EQ(window.context().rowCount(), 5);
  QTest::keyClick(view, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2; }, 10000));
  EXPECT_EQ(centre(), QColor(Qt::cyan)) << "the new picture follows the one shown";
  QTest::keyClick(view, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 3; }, 10000));
  EXPECT_EQ(centre(), QColor(Qt::blue)) << "the removed one is left out";

  trigger("actPauseSlideshow");
  EXPECT_EQ(tray->toolTip(), QStringLiteral("Slideshow running"));
  trigger("actPauseSlideshow");
  // With the old keys S stops the show.
  ASSERT_TRUE(show->running());
  QTest::keyClick(view, Qt::Key_S);
  EXPECT_FALSE(show->running());
  EXPECT_FALSE(tray->isVisible());
}

// A changed picture is saved or dropped before a show starts: Cancel in
// "Save Changes?" keeps it and starts no show, No drops it and starts one.
TEST_F(SlideshowWindowTest, AChangedPictureIsSavedOrDroppedFirst) {
  ASSERT_TRUE(window.commands().run(QStringLiteral("mkNegative")));
  const auto answer = [](const char* button) {
    whenModal([button](QWidget* dialog) {
      ASSERT_EQ(dialog->objectName(), QStringLiteral("dlgSaveChanges"));
      dialog->findChild<QAbstractButton*>(QLatin1String(button))->click();
    });
  };
  answer("btnSaveChangesCancel");
  trigger("actSlideshow");
  EXPECT_FALSE(show->running());
  EXPECT_FALSE(window.commands().action(QStringLiteral("actSlideshow"))->isChecked());
  answer("btnSaveChangesNo");
  trigger("actSlideshow");
  EXPECT_TRUE(show->running());
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(QImage(pictures.first()).pixelColor(0, 0), QColor(Qt::red)) << "nothing was written";
}

// The real window over a folder with a picture, a film or song, and a
// picture; a 2 s delay, names shown, and background music from a playlist
// of one long song; films at half their size.
struct MediaShowWindow : AttachedWindow {
  MediaShowWindow()
      : AttachedWindow([this](TdmCatalogData&) {
          for (const auto& [name, value] : {std::pair{"SlideshowDelay", "2"}, {"LoopSlideshow", "False"},
                                           {"TransMode", "0"}, {"ShowSSName", "True"}, {"BGMusicEnabled", "True"},
                                           {"DefaultVideoZoom", "50"}})
            store.writeString({}, QLatin1String(name), QLatin1String(value));
          // The offer of a song's tags as keywords was answered before.
          store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_46_Visible"), QStringLiteral("False"));
        }) {}
};

class MediaSlideshowTest : public ::testing::Test {
 protected:
  // A new window over a-first.png (red), the middle file (made by make) and
  // c-last.png (blue).
  void open(const QString& middleName, const std::function<void(const QString&)>& make) {
    w = std::make_unique<MediaShowWindow>();
    const QString song = w->dir.file(QStringLiteral("music/long.mp3"));
    TestFiles::song(song, 30);
    TestFiles::write(TdlgMusicPlaylist::playlistFile(), song.toUtf8() + '\n');
    const QColor colours[] = {Qt::red, Qt::blue};
    const QString names[] = {QStringLiteral("a-first.png"), QStringLiteral("c-last.png")};
    for (int n = 0; n < 2; ++n) {
      QImage image(160, 120, QImage::Format_RGB32);
      image.fill(colours[n]);
      ASSERT_TRUE(image.save(w->dir.file(names[n])));
    }
    make(w->dir.file(middleName));
    // The middle file is catalogued with a description.
    ASSERT_GE(w->catalog.insertpath(w->dir.path()), 0);
    ASSERT_TRUE(w->catalog.insertFileIntoDB(w->dir.file(middleName)));
    ASSERT_TRUE(w->catalog.assignDescriptionToFileid(w->catalog.fullNameToFileID(w->dir.file(middleName)),
                                                     QStringLiteral("Harbour at dusk"), false));
    w->window.directShow(w->dir.file(names[0]), false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->window.shownPicture().ok(); }, 10000));
    settle();
    ASSERT_EQ(w->window.context().rowCount(), 3);
    show = w->window.findChild<TSlideshowCommands*>();
    view = w->window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
    ASSERT_TRUE(show && view);
  }
  void start() { w->window.commands().action(QStringLiteral("actSlideshow"))->trigger(); }

  std::unique_ptr<MediaShowWindow> w;
  TSlideshowCommands* show = nullptr;
  TSlideshowView* view = nullptr;
};

// A film in the list plays in the show with its name and description over
// it, at the video size chosen, the music held meanwhile; its end, not the
// timer, brings the next picture, and the music plays on. A song of the list
// plays the same way.
TEST_F(MediaSlideshowTest, FilmsAndSongsPlayInTheShowWithTheMusicHeld) {
  for (const char* name : {"b-film.mp4", "b-song.mp3"}) {
    SCOPED_TRACE(name);
    const bool film = QString::fromLatin1(name).endsWith(QStringLiteral(".mp4"));
    open(QLatin1String(name), [film](const QString& path) {
      if (film)
        TestFiles::film(path);
      else
        TestFiles::song(path, 2);
    });
    QStringList events;
    bool heldForMedia = false;
    bool heldAfter = true;
    QString nameShown;
    QString descriptionShown;
    QObject::connect(show, &TSlideshowCommands::stepShown, view, [&](int row) {
      events << QStringLiteral("shown %1").arg(row);
      if (row == 1) {
        heldForMedia = show->music().held() && !show->music().playing();
        nameShown = view->findChild<QLabel*>(QStringLiteral("lblssname"))->text();
        descriptionShown = view->findChild<QLabel*>(QStringLiteral("lblSSDescription"))->text();
      }
      if (row == 2) heldAfter = show->music().held();
    });
    bool framesShown = false;
    int zoom = 0;
    QObject::connect(view, &TSlideshowView::mediaEnded, view, [&] {
      events << QStringLiteral("ended");
      framesShown = view->media() && view->media()->hasVideo();
      if (view->media()) zoom = view->media()->zoom();
    });
    start();
    ASSERT_TRUE(show->running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running(); }, 60000)) << qPrintable(events.join(u','));
    EXPECT_EQ(events, (QStringList{QStringLiteral("shown 0"), QStringLiteral("shown 1"), QStringLiteral("ended"),
                                   QStringLiteral("shown 2")}));
    EXPECT_TRUE(heldForMedia) << "the music waits while the film plays";
    EXPECT_FALSE(heldAfter) << "and plays on after it";
    EXPECT_EQ(nameShown, QLatin1String(name));
    EXPECT_EQ(descriptionShown, QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(framesShown, film);
    if (film) {
      EXPECT_EQ(zoom, 50) << "the video size chosen places the film";
    }
    EXPECT_TRUE(w->prompter.shown().isEmpty()) << qPrintable(w->prompter.shown().join(u'|'));
    w.reset();
  }
}

// A film playing in the viewer waits behind a show started over it; the show
// starts from it.
TEST_F(MediaSlideshowTest, AFilmInTheViewerWaitsBehindTheShow) {
  open(QStringLiteral("b-film.mp4"), [](const QString& path) { TestFiles::film(path); });
  w->window.directShow(w->dir.file(QStringLiteral("b-film.mp4")), false, false);
  auto* viewerPane = w->window.findChild<TMediaPane*>(QStringLiteral("pnlMedia"));
  ASSERT_NE(viewerPane, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewerPane->playing(); }, 60000));
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  start();
  EXPECT_FALSE(viewerPane->playing());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !steps.isEmpty(); }, 60000));
  EXPECT_EQ(steps.first().at(0).toInt(), 1);
  EXPECT_FALSE(viewerPane->playing());
  QTest::keyClick(view, Qt::Key_Escape);
}

// A film that will not play is passed over without a word, round after
// round.
TEST_F(MediaSlideshowTest, AFilmThatWillNotPlayIsPassedOver) {
  open(QStringLiteral("b-broken.mp4"), [](const QString& path) { TestFiles::write(path, "not a film at all"); });
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running(); }, 60000));
  QList<int> rows;
  for (const QList<QVariant>& step : steps) rows << step.at(0).toInt();
  EXPECT_EQ(rows, (QList<int>{0, 2}));
  EXPECT_TRUE(w->prompter.shown().isEmpty()) << qPrintable(w->prompter.shown().join(u'|'));

  // Looping, the pictures go round and round: the film that fails each
  // round does not end the show.
  w->window.commands().action(QStringLiteral("actSSLoop"))->trigger();
  steps.clear();
  start();
  // No delay: many rounds, quickly.
  QTest::keyClick(view, Qt::Key_Comma);
  QTest::keyClick(view, Qt::Key_Comma);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 8 || !show->running(); }, 60000));
  EXPECT_TRUE(show->running());
  rows.clear();
  for (const QList<QVariant>& step : steps) rows << step.at(0).toInt();
  EXPECT_EQ(rows.mid(0, 8), (QList<int>{2, 0, 2, 0, 2, 0, 2, 0})) << "from the picture shown last";
  QTest::keyClick(view, Qt::Key_Escape);
}

}  // namespace
