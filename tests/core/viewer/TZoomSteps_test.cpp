/*
 * Checks the zoom steps in each direction and how a zoom drawn on a reduced decode is shown.
 */
#include "viewer/TZoomSteps.h"

#include <gtest/gtest.h>

// A value between steps moves to the nearest step in that direction, such as 24 to 25 or 26 to 25;
// going out stops at 5, and 1 stays at 1.
TEST(ZoomStepsTest, StepsInAndOut) {
  const struct {
    int from;
    bool in;
    int to;
  } cases[] = {
      {5, true, 10},    {19, true, 20},    {20, true, 25},    {24, true, 25},  {25, true, 50},
      {100, true, 125}, {274, true, 275},  {275, true, 300},  {299, true, 300}, {300, true, 400},
      {1, true, 5},     {100, false, 75},  {25, false, 20},   {26, false, 25}, {30, false, 25},
      {400, false, 300}, {301, false, 300}, {6, false, 5},    {5, false, 5},   {1, false, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TZoomSteps::next(c.from, c.in), c.to) << c.from << (c.in ? " in" : " out");
}

TEST(ZoomStepsTest, ShownZoomIsRelativeToThePicturesOwnSize) {
  // The zoom is divided by the scale and truncated, so 99.9 shows 99, and scale 0 counts as 1.
  EXPECT_EQ(TZoomSteps::shown(50.0, 4), 12);  // a quarter-scale decode drawn at half
  EXPECT_EQ(TZoomSteps::shown(99.9, 1), 99);
  EXPECT_EQ(TZoomSteps::shown(100.0, 8), 12);
  EXPECT_EQ(TZoomSteps::shown(100.0, 0), 100);
}
