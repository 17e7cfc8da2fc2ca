#include "slideshow/TSlideshowTimer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

TEST(TSlideshowDelay, PositionsSecondsAndLabels) {
  struct Case {
    int position;
    int seconds;
    int interval;
    const char* label;
  };
  const Case cases[] = {
      {-3, 0, 1, "0 sec"},      {0, 0, 1, "0 sec"},         {2, 2, 2000, "2 sec"},
      {10, 10, 10000, "10 sec"}, {11, 15, 15000, "15 sec"},   {19, 55, 55000, "55 sec"},
      {20, 60, 60000, "1 min "}, {24, 300, 300000, "5 min "}, {25, 600, 600000, "10 min "},
      {99, 600, 600000, "10 min "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(TSlideshowDelay::seconds(c.position), c.seconds);
    EXPECT_EQ(TSlideshowDelay::intervalMs(c.position), c.interval);
    EXPECT_EQ(TSlideshowDelay::label(c.position), QString::fromLatin1(c.label));
  }
}

// A delay changed during a show applies to the step already waited for: a
// longer one pushes the step back, a shorter one brings it forward.
TEST(TSlideshowTimer, DelayChangeDuringAShow) {
  TSlideshowTimer timer;
  QSignalSpy steps(&timer, &TSlideshowTimer::step);
  timer.setPosition(0);
  EXPECT_FALSE(timer.isActive());
  timer.start();
  ASSERT_TRUE(steps.wait(5000));
  EXPECT_FALSE(timer.isActive()) << "one step per arming";

  timer.setPosition(1);
  timer.start();
  timer.setPosition(10);
  EXPECT_GT(timer.remainingMs(), 5000);
  EXPECT_EQ(timer.intervalMs(), 10000);
  timer.setPosition(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2; }, 5000));

  // Not armed: a change waits for the next start.
  timer.setPosition(25);
  EXPECT_FALSE(timer.isActive());
  timer.start();
  EXPECT_GT(timer.remainingMs(), 590000);
  timer.stop();
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(steps.size(), 2);
}

}  // namespace
