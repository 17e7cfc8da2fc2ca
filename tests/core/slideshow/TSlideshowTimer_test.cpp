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
    bool stepsAtMediaEnd;  // a film's end moves on at once, not after the delay
  };
  const Case cases[] = {
      {-3, 0, 1, "0 sec", false},          {0, 0, 1, "0 sec", false},
      {1, 1, 1000, "1 sec", false},        {2, 2, 2000, "2 sec", true},
      {10, 10, 10000, "10 sec", true},     {11, 15, 15000, "15 sec", true},
      {19, 55, 55000, "55 sec", true},     {20, 60, 60000, "1 min ", true},
      {24, 300, 300000, "5 min ", true},   {25, 600, 600000, "10 min ", true},
      {99, 600, 600000, "10 min ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(TSlideshowDelay::seconds(c.position), c.seconds);
    EXPECT_EQ(TSlideshowDelay::intervalMs(c.position), c.interval);
    EXPECT_EQ(TSlideshowDelay::label(c.position), QString::fromLatin1(c.label));
    EXPECT_EQ(TSlideshowDelay::stepsAtMediaEnd(c.position), c.stepsAtMediaEnd);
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
