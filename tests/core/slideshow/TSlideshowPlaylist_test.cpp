#include "slideshow/TMultishowGrid.h"
#include "slideshow/TMusicPlaylist.h"
#include "slideshow/TSlideshowPlaylist.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using Order = TSlideshowOrder;

// The rows a show steps through until it ends, at most limit steps.
QList<int> run(TSlideshowPlaylist& list, bool loop, const TSlideshowPlaylist::TUsable& usable = {},
               int limit = 50) {
  QList<int> rows;
  for (int n = 0; n < limit; ++n) {
    const TSlideshowPlaylist::TStep step = list.stepForward(loop, usable);
    if (step.row < 0) break;
    rows.append(step.row);
    if (step.lastReached) break;
  }
  return rows;
}

TEST(TSlideshowPlaylist, OrdersLoopsAndMissingFiles) {
  const auto missing = [](QList<int> rows) {
    return [rows](int row) { return !rows.contains(row); };
  };
  struct Case {
    const char* what;
    int count;
    int current;
    Order order;
    bool loop;
    TSlideshowPlaylist::TUsable usable;
    QList<int> rows;
  };
  const Case cases[] = {
      {"forward from the first", 4, 0, Order::Forward, false, {}, {0, 1, 2, 3}},
      {"forward from the middle", 5, 2, Order::Forward, false, {}, {2, 3, 4}},
      {"forward from the middle, looping", 4, 2, Order::Forward, true, {}, {2, 3, 0, 1, 2, 3, 0, 1}},
      {"backward from the current", 5, 3, Order::Backward, false, {}, {3, 2, 1, 0}},
      {"backward, looping from the last", 3, 1, Order::Backward, true, {}, {1, 0, 2, 1, 0, 2, 1, 0}},
      {"backward from the first runs forward", 3, 0, Order::Backward, false, {}, {0, 1, 2}},
      {"no current row: forward from the first", 3, -1, Order::Forward, false, {}, {0, 1, 2}},
      {"no current row: backward from the last", 3, -1, Order::Backward, false, {}, {2, 1, 0}},
      {"missing files skipped", 6, 0, Order::Forward, false, missing({1, 4}), {0, 2, 3, 5}},
      {"a missing last file ends the show earlier", 4, 0, Order::Forward, false, missing({3}), {0, 1, 2}},
      {"missing files skipped backward, looping", 4, 3, Order::Backward, true, missing({0}), {3, 2, 1, 3, 2, 1, 3, 2}},
      {"only missing files: nothing shown", 3, 0, Order::Forward, true, missing({0, 1, 2}), {}},
      {"an empty list", 0, 0, Order::Forward, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSlideshowPlaylist list(7);
    list.build(c.count, c.current, c.order);
    EXPECT_EQ(run(list, c.loop, c.usable, 8), c.rows);
  }
}

// Each row once per round, in a new order each round when looping.
TEST(TSlideshowPlaylist, RandomShowsEachFileOncePerRound) {
  TSlideshowPlaylist list(42);
  list.build(3, 1, Order::Random);
  const QList<int> once = run(list, false);
  EXPECT_EQ(QSet<int>(once.begin(), once.end()), (QSet<int>{0, 1, 2}));
  EXPECT_EQ(once.size(), 3);

  list.build(20, 0, Order::Random);
  const QList<int> rows = run(list, true, {}, 60);
  ASSERT_EQ(rows.size(), 60);
  QList<QList<int>> rounds;
  for (int r = 0; r < 3; ++r) {
    const QList<int> round = rows.mid(r * 20, 20);
    EXPECT_EQ(QSet<int>(round.begin(), round.end()).size(), 20) << "round " << r;
    rounds.append(round);
  }
  EXPECT_NE(rounds[0], rounds[1]);
  EXPECT_NE(rounds[1], rounds[2]);
}

TEST(TSlideshowPlaylist, StepsBackNextRowAndManualMoves) {
  TSlideshowPlaylist list(1);
  list.build(5, 0, Order::Forward);
  EXPECT_EQ(list.nextRow(false), 0);
  run(list, false, {}, 3);  // 0, 1, 2
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(list.nextRow(false), 3);
  EXPECT_EQ(list.stepBackward(), 1);
  EXPECT_EQ(list.stepForward(false).row, 2);
  // Read ahead across the end of a looping round: the first row.
  list.syncTo(4);
  EXPECT_EQ(list.nextRow(true), 0);
  EXPECT_EQ(list.nextRow(false), -1);
  EXPECT_TRUE(list.stepBackward() == 3);

  // The user moved by hand: the show goes on from there.
  list.syncTo(1);
  EXPECT_EQ(list.stepForward(false).row, 2);
  // A changed order goes on from the current row.
  list.setOrder(Order::Backward);
  EXPECT_EQ(list.stepForward(false).row, 1);
  EXPECT_EQ(list.stepForward(false).row, 0);

  EXPECT_EQ(TSlideshowPlaylist::orderOf(QStringLiteral("Up")), Order::Backward);
  EXPECT_EQ(TSlideshowPlaylist::orderOf(QStringLiteral("Random")), Order::Random);
  EXPECT_EQ(TSlideshowPlaylist::orderOf(QStringLiteral("Down")), Order::Forward);
  EXPECT_EQ(TSlideshowPlaylist::orderOf(QStringLiteral("sideways")), Order::Forward);
  EXPECT_EQ(TSlideshowPlaylist::modeOf(Order::Backward), QStringLiteral("Up"));
}

// A 4 x 3 multishow over 15 pictures fills 12 cells in reading order, then
// overwrites the first three; paused, it is one cell the size of the view.
TEST(TMultishowGrid, FillsInReadingOrderThenWraps) {
  TMultishowGrid grid(4, 3);
  QList<int> cells;
  for (int n = 0; n < 15; ++n) cells.append(grid.takeCell());
  EXPECT_EQ(cells, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2}));
  EXPECT_EQ(grid.newestCell(), 2);

  const QSize view(1000, 700);
  const int b = TMultishowGrid::kBorder;
  const int w = (1000 - b * 5) / 4;
  const int h = (700 - b * 4) / 3;
  EXPECT_EQ(grid.cellRect(0, view), QRect(b, b, w, h));
  EXPECT_EQ(grid.cellRect(5, view), QRect(b + (w + b), b + (h + b), w, h));
  EXPECT_EQ(grid.cellRect(11, view), QRect(b + 3 * (w + b), b + 2 * (h + b), w, h));
  for (int cell = 0; cell < 12; ++cell) EXPECT_TRUE(QRect(QPoint(), view).contains(grid.cellRect(cell, view)));

  grid.setPaused(true);
  EXPECT_EQ(grid.cellCount(), 1);
  EXPECT_EQ(grid.takeCell(), 0);
  EXPECT_EQ(grid.takeCell(), 0);
  EXPECT_EQ(grid.cellRect(0, view), QRect(b, b, 1000 - 2 * b, 700 - 2 * b));
}

// A song on a drive that is not plugged in is passed over while it is away
// and plays again once it is back: it never leaves the playlist.
TEST(TMusicPlaylist, MissingSongsAreSkippedAndKept) {
  QSet<QString> away{QStringLiteral("/media/usb/b.mp3")};
  const auto present = [&away](const QString& file) { return !away.contains(file); };
  TMusicPlaylist music(3);
  const QStringList songs{QStringLiteral("/music/a.mp3"), QStringLiteral("/media/usb/b.mp3"),
                          QStringLiteral("/music/c.ogg")};
  music.setFiles(songs);
  QStringList played;
  for (int n = 0; n < 4; ++n) played << music.next(present);
  EXPECT_EQ(played, (QStringList{songs[0], songs[2], songs[0], songs[2]}));
  EXPECT_EQ(music.files(), songs);

  away.clear();
  EXPECT_EQ(music.next(present), songs[0]);
  EXPECT_EQ(music.next(present), songs[1]);

  // Random order draws among the songs there now; none there: nothing.
  music.setRandom(true);
  away = {songs[0], songs[2]};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(music.next(present), songs[1]);
  away.insert(songs[1]);
  EXPECT_EQ(music.next(present), QString());
  music.setRandom(false);
  EXPECT_EQ(music.next(present), QString());
  EXPECT_EQ(music.files().size(), 3);
}

}  // namespace
