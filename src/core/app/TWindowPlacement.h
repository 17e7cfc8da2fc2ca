#pragma once

#include "app/TScreenInfo.h"
#include "app/TSettings.h"

// Keeps the stored window and panel sizes usable: a window moved off a
// screen that has since shrunk comes back, and panels stay inside the window.
// Limits are applied maximum first, then minimum. Pure functions; any thread.
class TWindowPlacement {
 public:
  // Sizes the main window measures once it is laid out; the panel limits and
  // the panel defaults depend on them.
  struct Panels {
    int clientHeight = 0;          // the main window's client area
    int leftPanelWidth = 0;        // 0: the file-grid width is the left panel's width
    int keywordToolbarHeight = 0;  // client height of the keyword toolbar
    int searchPanelHeight = 0;
    int usableHeight = 0;  // the window height the mode areas may use
  };

  // Limits VKLeft, VKTop, VKWidth and VKHeight to the screen.
  static void clampToScreen(TSettings& settings, const TScreenInfo& screen);

  // Fills the left panel and mode-tab sizes still unset (-1) with their
  // defaults for the current layout, then limits every panel size to the window.
  static void fitPanels(TSettings& settings, const TScreenInfo& screen, const Panels& panels);

  // Layouts 4 to 6 stack the file grid above the viewer.
  static bool isStackedLayout(int layout) { return layout >= 4 && layout <= 6; }
};
