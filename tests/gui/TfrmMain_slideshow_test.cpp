#include "AdvisoryNotes.h"
#include "AttachedWindow.h"
#include "FileDialogAnswer.h"
#include "TestSong.h"

#include "app/TdlgMusicPlaylist.h"
#include "favorites/TFavoritesPanel.h"
#include "imaging/TMultiFrameFile.h"
#include "slideshow/TBackgroundMusic.h"
#include "slideshow/TSlideshowCommands.h"
#include "slideshow/TSlideshowView.h"
#include "viewer/TMediaPane.h"
#include "viewer/TPictureView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

namespace {

using TSettingList = std::initializer_list<std::pair<const char*, const char*>>;

// The usage tips of the shows were seen before.
void tipsSeen(TMemorySettingsStore& store) {
  for (const char* note : {"Warning_1_Visible", "Warning_7_Visible"})
    store.writeString(QStringLiteral("Warning"), QLatin1String(note), QStringLiteral("False"));
}

// The real window, attached to a catalog; shows step at once, without
// looping or transitions, with a tray icon and the old keys, and the tips of
// the shows seen (unless tips); more settings after these.
struct SlideshowWindow : AttachedWindow {
  explicit SlideshowWindow(TSettingList more = {}, bool tips = false)
      : AttachedWindow([this, more, tips](TdmCatalogData&) {
          for (const auto& [name, value] : {std::pair{"SlideshowDelay", "0"}, {"LoopSlideshow", "False"},
                                           {"TransMode", "0"}, {"TransDuration", "300"},
                                           {"ShowSSTrayIcon", "True"}, {"LegacyKeys", "True"}})
            store.writeString({}, QLatin1String(name), QLatin1String(value));
          for (const auto& [name, value] : more) store.writeString({}, QLatin1String(name), QLatin1String(value));
          if (!tips) tipsSeen(store);
        }) {}
};

// Over a folder of five pictures of different colours.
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
          tipsSeen(store);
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

// A picture of one colour, 160 x 120, in the window's folder.
QString colouredPicture(AttachedWindow& w, const QString& name, const QColor& colour) {
  QImage image(160, 120, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = w.dir.file(name);
  EXPECT_TRUE(image.save(path)) << qPrintable(path);
  return path;
}

// Lists the window's folder at file and waits for it to be listed.
void listAt(AttachedWindow& w, const QString& file, int rows) {
  w.window.directShow(file, false, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.window.context().rowCount() == rows; }, 10000));
  settle();
}

// An animated GIF plays its frames in a show; the show waits until they have
// played for longer than the delay (1 s: 11 frames of a tenth of a second)
// before its delay starts, and then goes on to the next picture.
TEST(SlideshowAnimation, AnAnimationPlaysForLongerThanTheDelay) {
  SlideshowWindow w({{"SlideshowDelay", "1"}});
  TAdvisoryNoteCloser notes;  // the tip of animations in the viewer
  const auto filled = [](QRgb colour) {
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(colour);
    return frame;
  };
  QByteArray bytes;
  ASSERT_TRUE(TMultiFrameFile::write({{filled(qRgb(255, 0, 0)), 10}, {filled(qRgb(0, 255, 0)), 10},
                                      {filled(qRgb(0, 0, 255)), 10}},
                                     TMultiFrameFile::TKind::Gif, &bytes));
  const QString gif = w.dir.file(QStringLiteral("a-anim.gif"));
  TestFiles::write(gif, bytes);
  colouredPicture(w, QStringLiteral("b-still.png"), Qt::yellow);
  listAt(w, gif, 2);
  auto* show = w.window.findChild<TSlideshowCommands*>();
  auto* view = w.window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
  ASSERT_TRUE(show && view);

  QList<int> rows;
  int framesWhenDone = -1;
  QSet<QRgb> coloursPlayed;
  QObject::connect(show, &TSlideshowCommands::stepShown, view, [&](int row) {
    rows << row;
    if (row == 0) framesWhenDone = view->animationFramesShown();
  });
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, view, [&] {
    if (view->animationPlaying()) coloursPlayed.insert(view->shownFrame().pixel(view->shownFrame().rect().center()));
  });
  sample.start(10);
  w.window.commands().action(QStringLiteral("actSlideshow"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running(); }, 30000));
  EXPECT_EQ(rows, (QList<int>{0, 1}));
  EXPECT_EQ(framesWhenDone, 11) << "frames played until they outlast the delay";
  EXPECT_GE(coloursPlayed.size(), 2) << "the frames change";
  EXPECT_EQ(view->animationFramesShown(), 0) << "the animation ends with the next picture";
}

// The tip of the slideshow, and that of the multishow, comes as each starts.
TEST(SlideshowTips, TheTipOfTheKindOfShowComesAsItStarts) {
  SlideshowWindow w({{"LoopSlideshow", "True"}, {"SlideshowDelay", "10"}}, true);
  TAdvisoryNoteCloser notes;
  listAt(w, colouredPicture(w, QStringLiteral("a.png"), Qt::red), 1);
  auto* show = w.window.findChild<TSlideshowCommands*>();
  auto* view = w.window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
  w.window.commands().action(QStringLiteral("actSlideshow"))->trigger();
  ASSERT_TRUE(show->running());
  ASSERT_EQ(notes.shown.size(), 1);
  EXPECT_TRUE(notes.shown[0].startsWith(QStringLiteral("The slideshow has started."))) << qPrintable(notes.shown[0]);
  QTest::keyClick(view, Qt::Key_Escape);
  w.window.commands().action(QStringLiteral("actMultishow"))->trigger();
  ASSERT_TRUE(show->running());
  ASSERT_EQ(notes.shown.size(), 2);
  EXPECT_TRUE(notes.shown[1].startsWith(QStringLiteral("A multishow fills the screen"))) << qPrintable(notes.shown[1]);
  QTest::keyClick(view, Qt::Key_Escape);
  w.window.commands().action(QStringLiteral("actSlideshow"))->trigger();
  EXPECT_EQ(notes.shown.size(), 2) << "once a run";
  QTest::keyClick(view, Qt::Key_Escape);
}

// A show's pictures, and a multishow's cells, stand on the viewer's
// background colour.
TEST(SlideshowBackground, PicturesStandOnTheViewersBackground) {
  const QColor background(0x33, 0x66, 0x99);
  SlideshowWindow w({{"BackgroundColour", "#336699"}, {"ShowPositionInMultiShow", "False"}});
  listAt(w, colouredPicture(w, QStringLiteral("a.png"), Qt::red), 1);
  auto* show = w.window.findChild<TSlideshowCommands*>();
  auto* view = w.window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
  for (const char* command : {"actSlideshow", "actMultishow"}) {
    SCOPED_TRACE(command);
    QSignalSpy steps(show, &TSlideshowCommands::stepShown);
    w.window.commands().action(QLatin1String(command))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !steps.isEmpty(); }, 10000));
    const QImage& frame = view->shownFrame();
    ASSERT_GT(frame.width(), 200);
    EXPECT_EQ(frame.pixelColor(0, 0), background);
    EXPECT_EQ(frame.pixelColor(frame.width() - 1, frame.height() - 1), background);
    QTest::keyClick(view, Qt::Key_Escape);
  }
}

// Outside shows a picture replaces another through an effect: with
// "TransMode" 3 always, with 2 only in full screen, with 1 never. The
// change ends on the new picture.
TEST(ViewerTransitions, PicturesChangeThroughAnEffectAsTheModeSays) {
  struct Case {
    const char* mode;
    bool fullScreen;
    bool changes;
  };
  const Case cases[] = {{"3", false, true}, {"2", false, false}, {"2", true, true}, {"1", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.fullScreen ? " full screen" : ""));
    SlideshowWindow w({{"TransMode", c.mode}, {"TransDuration", "600"}});
    // The tips of full screen are answered as they come.
    TAdvisoryNoteCloser notes;
    const QString red = colouredPicture(w, QStringLiteral("a.png"), Qt::red);
    const QString green = colouredPicture(w, QStringLiteral("b.png"), Qt::green);
    listAt(w, red, 2);
    auto* viewer = w.window.findChild<TPictureView*>(QStringLiteral("pnlViewer"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->image().isNull() && !viewer->transitionRunning(); }, 10000));
    ASSERT_TRUE(w.window.setFullScreenMode(c.fullScreen));
    settle();
    w.window.directShow(green, false, false);
    // Shown once the pane holds the new picture (its change starts with it).
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const QImage& image = viewer->image();
      return !image.isNull() && image.pixelColor(image.rect().center()) == QColor(Qt::green);
    }, 10000));
    EXPECT_EQ(viewer->transitionRunning(), c.changes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->transitionRunning(); }, 10000));
    const QImage pane = viewer->viewport()->grab().toImage();
    EXPECT_EQ(pane.pixelColor(pane.rect().center()), QColor(Qt::green)) << "it ends on the new picture";
    if (c.fullScreen) {
      ASSERT_TRUE(w.window.setFullScreenMode(false));
    }
  }
}

// Full-screen viewing that steps past the last file of the list says so and
// goes back to the window.
TEST(FullScreenEndOfList, SteppingPastTheLastFileLeavesFullScreen) {
  SlideshowWindow w;
  TAdvisoryNoteCloser notes;  // the tips of full screen
  colouredPicture(w, QStringLiteral("a.png"), Qt::red);
  listAt(w, colouredPicture(w, QStringLiteral("b.png"), Qt::green), 2);
  ASSERT_TRUE(w.window.setFullScreenMode(true));
  settle();
  auto* viewer = w.window.findChild<TPictureView*>(QStringLiteral("pnlViewer"));
  QTest::keyClick(viewer, Qt::Key_Left);
  settle();
  ASSERT_EQ(w.window.context().currentRow(), 0);
  QTest::keyClick(viewer, Qt::Key_Right);
  settle();
  ASSERT_EQ(w.window.context().currentRow(), 1);
  EXPECT_TRUE(w.window.fullScreenMode());
  EXPECT_TRUE(w.prompter.messages().isEmpty());
  QTest::keyClick(viewer, Qt::Key_Right);
  settle();
  EXPECT_EQ(w.prompter.messages(),
            QStringList{QStringLiteral("There are no files remaining in this folder!  Switching to Normal mode.")});
  EXPECT_FALSE(w.window.fullScreenMode());
}

// The music playlist shown as the favorites list: a show of it plays no
// music behind it and saves the list's changes first; the playlist dialog
// reads those changes too, and the list then shows what the dialog wrote.
TEST(SlideshowMusicList, ThePlaylistOnScreenIsSavedAndReadAgain) {
  SlideshowWindow w({{"BGMusicEnabled", "True"}, {"SlideshowDelay", "10"}, {"LoopSlideshow", "True"}});
  w.store.writeString(QStringLiteral("Warning"), QStringLiteral("Warning_46_Visible"), QStringLiteral("False"));
  QStringList songs;
  for (const char* name : {"music/one.mp3", "music/two.mp3", "music/three.mp3"}) {
    songs << w.dir.file(QLatin1String(name));
    TestFiles::song(songs.last(), 20);
  }
  const QString playlist = TdlgMusicPlaylist::playlistFile();
  TestFiles::write(playlist, songs[0].toUtf8() + '\n');
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  TFavoritesPanel* panel = w.window.favoritesPanel();
  ASSERT_NE(panel, nullptr);
  whenModal([&playlist](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    typeFileName(files, playlist);
    static_cast<QDialog*>(files)->accept();
  });
  panel->openFile();
  settle();
  ASSERT_EQ(panel->rowCount(), 1);
  ASSERT_EQ(panel->addFiles({songs[1]}), 1);
  auto* show = w.window.findChild<TSlideshowCommands*>();
  auto* view = w.window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
  w.window.commands().action(QStringLiteral("actSlideshow"))->trigger();
  ASSERT_TRUE(show->running());
  EXPECT_TRUE(TestFiles::read(playlist).contains("two.mp3")) << "the change is saved before the show";
  EXPECT_TRUE(show->music().song().isEmpty()) << "no music behind a show of the playlist itself";
  EXPECT_TRUE(w.prompter.shown().isEmpty()) << qPrintable(w.prompter.shown().join(u'|'));
  QTest::keyClick(view, Qt::Key_Escape);

  ASSERT_EQ(panel->addFiles({songs[2]}), 1);
  int listed = -1;
  whenModal([&listed](QWidget* dialog) {
    listed = dialog->findChild<QListWidget*>()->count();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  w.window.commands().action(QStringLiteral("actMusicPlaylist"))->trigger();
  settle();
  EXPECT_EQ(listed, 3) << "the dialog reads the list's changes";
  EXPECT_EQ(panel->rowCount(), 3);
  EXPECT_TRUE(TestFiles::read(playlist).contains("three.mp3"));
}

}  // namespace
