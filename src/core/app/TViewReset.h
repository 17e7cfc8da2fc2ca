#pragma once

#include "app/TScreenInfo.h"
#include "app/TSettings.h"
#include "app/TWindowPlacement.h"

#include <QSize>

#include <functional>

class TPrompter;

// Putting the view back the way it was meant to be. The settings side lives
// here; the window side is done by callbacks the main window provides (an
// unset callback is skipped). GUI thread only.
class TViewReset {
 public:
  // The window-side steps of resetting the whole view, in the order they run.
  struct Actions {
    std::function<void()> resetHeaderPanel;  // the current mode's header panel
    std::function<void()> showToolbars;      // leave full screen or refresh the toolbars
    std::function<QSize()> windowSize;
    std::function<void(QSize)> resizeWindow;
    std::function<TWindowPlacement::Panels()> measurePanels;
    std::function<void()> applyPanels;  // lay the panels out from the settings
    std::function<void()> recomputeColumnWidths;
    std::function<void()> enableDataSources;  // reattach the catalog's views
  };

  // What the Reset Settings command may undo, checked in this order; each pair
  // says whether it applies and undoes it.
  struct Undo {
    std::function<bool()> zoomWindowActive;
    std::function<void()> closeZoomWindow;
    std::function<bool()> searchRunning;
    std::function<void()> cancelSearch;
    std::function<bool()> fileGridFullScreen;
    std::function<void()> leaveFileGridFullScreen;
    std::function<bool()> slideshowRunning;
    std::function<void()> stopSlideshow;
    std::function<bool()> fullScreen;
    std::function<void()> leaveFullScreen;
  };

  enum class Outcome {
    ClosedZoomWindow,
    CancelledSearch,
    LeftFileGridFullScreen,
    StoppedSlideshow,
    LeftFullScreen,
    ResetView,
    Declined
  };

  // Toolbars to their defaults, a tiny window enlarged, the mode areas and the
  // left panel back to their default sizes for the current layout.
  static void resetEverything(TSettings& settings, const TScreenInfo& screen, const Actions& actions);

  // The Reset Settings command: undoes the first thing that applies; when
  // nothing does, asks and resets the whole view on Yes.
  static Outcome resetSettingsCommand(const Undo& undo, TPrompter& prompter,
                                      const std::function<void()>& resetEverything);
};
