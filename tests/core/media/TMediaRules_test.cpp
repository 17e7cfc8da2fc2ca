#include "media/TMediaRules.h"

#include "common/TTempFolder.h"

#include <gtest/gtest.h>

using namespace TMediaRules;

// Moving past a file never starts it; a file opened or stepped to by a
// slideshow starts at once; a plain selection starts once it rests.
TEST(TMediaRules, PlaybackStartsOnlyWhenTheUserStaysOrOpens) {
  const struct {
    TAsk ask;
    TStart start;
  } cases[] = {
      {TAsk::Quiet, TStart::Never},
      {TAsk::Select, TStart::AfterSettle},
      {TAsk::Open, TStart::Now},
      {TAsk::Slideshow, TStart::Now},
  };
  for (const auto& c : cases) EXPECT_EQ(playbackStart(c.ask), c.start) << int(c.ask);
}

// Playback standing still for more than 3 s (15 ticks of 200 ms) once it has
// moved is a stall; loading before the first move is not, and any move
// starts the count again.
TEST(TMediaRules, PlaybackThatStopsMovingStalls) {
  TStallWatch watch;
  for (int n = 0; n < 40; ++n) EXPECT_FALSE(watch.tick(0)) << "still loading at tick " << n;
  EXPECT_FALSE(watch.tick(200));
  for (int n = 0; n < 15; ++n) EXPECT_FALSE(watch.tick(200)) << n;
  EXPECT_FALSE(watch.tick(400)) << "a move starts the count again";
  for (int n = 0; n < 15; ++n) EXPECT_FALSE(watch.tick(400)) << n;
  EXPECT_TRUE(watch.tick(400)) << "the sixteenth still tick is more than 3 s";
  watch.reset();
  for (int n = 0; n < 20; ++n) EXPECT_FALSE(watch.tick(400)) << "after a new start it waits for a move again";
  TStallWatch quick(1);
  quick.tick(0);
  quick.tick(100);
  for (int n = 0; n < 5; ++n) EXPECT_FALSE(quick.tick(100));
  EXPECT_TRUE(quick.tick(100));
}

// The panel's border of one pixel is part of the layout: a 320 x 240 video
// stretched into a 640 x 480 panel fills the 638 x 478 inside by its height,
// which is 199 % of its own size; 200 % needs a panel two pixels larger.
TEST(TMediaRules, VideoIsPlacedByZoomStretchAndShrink) {
  const struct {
    QSize natural, panel;
    TVideoFit fit;
    QRect rect;
    int zoom;
  } cases[] = {
      // Stretched: fits the inside by the side that reaches further.
      {{320, 240}, {640, 480}, {100, 100, true, false, true, 1}, {2, 1, 637, 478}, 199},
      {{320, 240}, {642, 482}, {100, 100, true, false, true, 1}, {1, 1, 640, 480}, 200},
      // Neither: the zoom as it is, centred.
      {{320, 240}, {640, 480}, {100, 100, false, false, true, 1}, {160, 120, 320, 240}, 100},
      {{320, 240}, {640, 480}, {50, 100, false, false, true, 1}, {240, 180, 160, 120}, 50},
      // Not centred: at the border.
      {{320, 240}, {640, 480}, {100, 100, false, false, false, 1}, {1, 1, 320, 240}, 100},
      // Shrunk: a large one fits the width; stretching leaves it alone.
      {{1920, 1080}, {962, 802}, {100, 100, false, true, true, 1}, {1, 131, 960, 540}, 50},
      {{1920, 1080}, {962, 802}, {100, 100, true, false, true, 1}, {1, 1, 1920, 1080}, 100},
      // With a fit on, the layout starts from the default zoom, not the current one.
      {{320, 240}, {1002, 1002}, {300, 50, false, true, true, 1}, {421, 441, 160, 120}, 50},
      // Absurd sizes fall back to the whole inside.
      {{20000, 20000}, {202, 102}, {200, 100, false, false, true, 1}, {1, 1, 200, 100}, 1},
  };
  for (const auto& c : cases) {
    const TVideoPlace place = placeVideo(c.natural, c.panel, c.fit);
    EXPECT_EQ(place.rect, c.rect) << c.natural.width() << "x" << c.natural.height() << " in "
                                  << c.panel.width() << "x" << c.panel.height();
    EXPECT_EQ(place.zoom, c.zoom);
  }
  // Nothing before the size is known (sound has none).
  EXPECT_TRUE(placeVideo({0, 0}, {640, 480}, {}).rect.isNull());
  EXPECT_TRUE(placeVideo({2, 2}, {640, 480}, {}).rect.isNull());
}

TEST(TMediaRules, SizeChoicesAndPositionTexts) {
  EXPECT_EQ(sizeChoice(50), TSizeChoice::Half);
  EXPECT_EQ(sizeChoice(100), TSizeChoice::Normal);
  EXPECT_EQ(sizeChoice(200), TSizeChoice::Double);
  EXPECT_EQ(sizeChoice(150), TSizeChoice::Custom);
  for (const TSizeChoice choice : {TSizeChoice::Half, TSizeChoice::Normal, TSizeChoice::Double})
    EXPECT_EQ(sizeChoice(percentOf(choice)), choice);

  const struct {
    qint64 ms;
    const char* text;
  } times[] = {{0, "0:00"},       {-5, "0:00"},         {999, "0:00"},          {61'000, "1:01"},
               {599'999, "9:59"}, {3'599'000, "59:59"}, {3'600'000, "1:00:00"}, {36'125'000, "10:02:05"}};
  for (const auto& t : times) EXPECT_EQ(positionText(t.ms), QLatin1String(t.text)) << t.ms;
  EXPECT_EQ(progressText(1'500, 183'000), QStringLiteral("0:01 / 3:03"));
}

TEST(TMediaRules, SoundCaptionFromTheTagElseTheFileName) {
  TMusicTag tag;
  EXPECT_EQ(caption(QStringLiteral("/music/song.mp3"), tag).title, QStringLiteral("song.mp3"));
  EXPECT_TRUE(caption(QStringLiteral("/music/song.mp3"), tag).info.isEmpty());
  // An album alone names no song: still the file name.
  tag.album = QStringLiteral("Seeds");
  EXPECT_EQ(caption(QStringLiteral("/music/song.mp3"), tag).title, QStringLiteral("song.mp3"));
  tag.artist = QStringLiteral("The Testers");
  tag.title = QStringLiteral("Zażółć");
  tag.track = 3;
  const TCaption made = caption(QStringLiteral("/music/song.mp3"), tag);
  EXPECT_EQ(made.title, QStringLiteral("The Testers\nZażółć"));
  EXPECT_EQ(made.info, QStringLiteral("Artist:  The Testers\nTitle:  Zażółć\nAlbum:  Seeds\nTrack #:  3\n"));
  // A comment is the last line, unless it is a ripping tool's stamp.
  tag.comment = QStringLiteral("Live");
  EXPECT_TRUE(caption(QStringLiteral("/music/song.mp3"), tag).info.endsWith(QStringLiteral("Track #:  3\nComment:  Live\n")));
  tag.comment = QStringLiteral("RealJuk stamp 4");
  EXPECT_EQ(caption(QStringLiteral("/music/song.mp3"), tag).info, made.info);
}

TEST(TMediaRules, OnlyCopiesInThePrivateFolderAreTheirs) {
  const QString folder = TTempFolder::path();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(isPrivateCopy(folder + QStringLiteral("archive/film.mp4")));
  EXPECT_TRUE(isPrivateCopy(folder + QStringLiteral("~film.mp4")));
  EXPECT_FALSE(isPrivateCopy(folder + QStringLiteral("../film.mp4")));
  EXPECT_FALSE(isPrivateCopy(QStringLiteral("/home/user/film.mp4")));
  EXPECT_FALSE(isPrivateCopy({}));
}
