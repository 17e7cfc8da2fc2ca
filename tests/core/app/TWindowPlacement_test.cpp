/*
 * Tests how TWindowPlacement pulls a saved window onto the screen and sizes the panels inside it.
 * clampToScreen changes vkLeft, vkTop, vkWidth and vkHeight in place for a given screen; fitPanels
 * fills or limits the panel sizes in the settings from measured Panels, with defaults that depend
 * on the layout and the screen's pixels per inch.
 */
#include "app/TWindowPlacement.h"
#include "app/TSettingsTable.h"

#include <gtest/gtest.h>

namespace {

// The stored position and size, then what clampToScreen should leave.
struct PlacementCase {
  int left, top, width, height;
  int wantLeft, wantTop, wantWidth, wantHeight;
};

class TWindowPlacementScreen : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TWindowPlacementScreen, PullsTheWindowOntoA1024x768Screen) {
  const PlacementCase& c = GetParam();
  TSettings settings;
  settings.vkLeft = c.left;
  settings.vkTop = c.top;
  settings.vkWidth = c.width;
  settings.vkHeight = c.height;
  TWindowPlacement::clampToScreen(settings, {1024, 768, 96});
  EXPECT_EQ(settings.vkLeft, c.wantLeft);
  EXPECT_EQ(settings.vkTop, c.wantTop);
  EXPECT_EQ(settings.vkWidth, c.wantWidth);
  EXPECT_EQ(settings.vkHeight, c.wantHeight);
}

// Traces on 1024 by 768: a 700 by 580 window at 5000,5000 moves to 1024 - 700 = 324 and 768 - 580
// = 188; a 10 by 10 window grows to 150 by 100 and negative edges go to 0; a 3000 by 2000 window
// shrinks to the screen and so starts at 0,0; a 150 by 100 window at 950,700 moves to 874,668.
INSTANTIATE_TEST_SUITE_P(Cases, TWindowPlacementScreen,
                         ::testing::Values(PlacementCase{20, 14, 700, 580, 20, 14, 700, 580},
                                           PlacementCase{5000, 5000, 700, 580, 324, 188, 700, 580},
                                           PlacementCase{-50, -50, 10, 10, 0, 0, 150, 100},
                                           PlacementCase{900, 100, 3000, 2000, 0, 0, 1024, 768},
                                           PlacementCase{950, 700, 150, 100, 874, 668, 150, 100}));

TEST(TWindowPlacement, PanelDefaultsFollowTheLayout) {
  // 144 pixels per inch is 1.5 times 96, so the scaled 344 becomes 516.
  const TScreenInfo screen{1920, 1080, 144};
  TWindowPlacement::Panels panels;
  panels.clientHeight = 800;
  panels.keywordToolbarHeight = 300;
  panels.searchPanelHeight = 400;
  panels.usableHeight = 600;

  // Layouts 1 and 5 take the file grid width from different sources, so the same panels give
  // different widths.
  TSettings side;
  side.vklLayout = 1;
  TWindowPlacement::fitPanels(side, screen, panels);
  EXPECT_EQ(side.fileGridWidth, 516);  // scaled 344 at 144 pixels per inch
  EXPECT_EQ(side.fileGridTop, 258);
  EXPECT_EQ(side.currentKeywordsHeight, 150);

  TSettings stacked;
  stacked.vklLayout = 5;
  TWindowPlacement::fitPanels(stacked, screen, panels);
  EXPECT_EQ(stacked.fileGridWidth, 640);  // 80 % of the client height
}

TEST(TWindowPlacement, PanelSizesStayInsideTheWindow) {
  TSettings settings;
  settings.vklLayout = 2;
  settings.fileGridWidth = 50;
  settings.fileGridTop = 900;
  settings.currentKeywordsHeight = 10;
  settings.notHeight = 1000;
  settings.mode1Height = 5000;
  settings.mode3Height = 10;
  settings.mode4Height = 300;
  TWindowPlacement::Panels panels;
  panels.leftPanelWidth = 300;
  panels.keywordToolbarHeight = 200;
  panels.searchPanelHeight = 500;
  panels.usableHeight = 600;
  // Each size outside its range is pulled in: the grid width of 50 rises to 100, heights of 10
  // rise to 50, mode1Height 5000 is cut to the usable height of 600, while mode4Height 300 already
  // fits and stays.
  TWindowPlacement::fitPanels(settings, {1024, 768, 96}, panels);
  EXPECT_EQ(settings.fileGridWidth, 100);
  EXPECT_EQ(settings.fileGridTop, 270);
  EXPECT_EQ(settings.currentKeywordsHeight, 50);
  EXPECT_EQ(settings.notHeight, 400);
  EXPECT_EQ(settings.mode1Height, 600);
  EXPECT_EQ(settings.mode3Height, 50);
  EXPECT_EQ(settings.mode4Height, 300);
}

}  // namespace
