/*
 * Keeps the stored window and panel sizes inside the screen and the measured panels, and fills
 * unset panel sizes with defaults for the current layout.
 */
#include "app/TWindowPlacement.h"

#include <algorithm>

namespace {

// The maximum is applied first, so when the maximum is below the minimum the minimum wins:
// limit(40, 80, 50) gives 80.
int limit(int value, int minimum, int maximum) {
  return std::max(std::min(value, maximum), minimum);
}

}  // namespace

void TWindowPlacement::clampToScreen(TSettings& settings, const TScreenInfo& screen) {
  settings.vkWidth = limit(settings.vkWidth, 150, screen.width);
  settings.vkHeight = limit(settings.vkHeight, 100, screen.height);
  // Screen 1920, width 800, left 1900: the first limit gives 1820, then the right-edge cap gives
  // 1920-800 = 1120.
  settings.vkLeft = std::min(limit(settings.vkLeft, 0, screen.width - 100), screen.width - settings.vkWidth);
  settings.vkTop = std::min(limit(settings.vkTop, 0, screen.height - 100), screen.height - settings.vkHeight);
}

void TWindowPlacement::fitPanels(TSettings& settings, const TScreenInfo& screen, const Panels& panels) {
  const bool stacked = isStackedLayout(settings.vklLayout);
  if (settings.fileGridWidth < 0)
    settings.fileGridWidth = stacked ? panels.clientHeight * 80 / 100 : screen.scaled(344);
  settings.fileGridWidth = limit(settings.fileGridWidth, 100, stacked ? screen.height : screen.width);

  const int leftWidth = panels.leftPanelWidth > 0 ? panels.leftPanelWidth : settings.fileGridWidth;
  if (settings.fileGridTop < 0) settings.fileGridTop = leftWidth / 2;
  // With the left panel 400 wide, the top defaults to 200 and is kept within 80..370.
  settings.fileGridTop = limit(settings.fileGridTop, 80, leftWidth - 30);

  if (settings.currentKeywordsHeight < 0) settings.currentKeywordsHeight = panels.keywordToolbarHeight / 2;
  settings.currentKeywordsHeight =
      limit(settings.currentKeywordsHeight, 50, panels.keywordToolbarHeight * 99 / 100);

  // Only a positive height is capped, and it gets no minimum.
  if (settings.notHeight > 0)
    settings.notHeight = std::min(settings.notHeight, panels.searchPanelHeight * 80 / 100);

  for (int* height : {&settings.mode1Height, &settings.mode3Height, &settings.mode4Height})
    *height = limit(*height, 50, panels.usableHeight);
}
