/*
 * Resets the view in two layers: it puts the settings back to their defaults and leaves every
 * window change to callbacks, skipping any that are unset. resetEverything resets toolbar
 * visibility, restores the three mode heights from a fresh defaults table, and marks the file grid
 * size as unset so TWindowPlacement::fitPanels recomputes it from measured panels.
 * resetSettingsCommand undoes at most one active state per call, and resets only when none applies
 * and the user answers Yes.
 */
#include "app/TViewReset.h"

#include "app/TSettingsTable.h"
#include "common/TPrompter.h"

#include <QCoreApplication>

namespace {

// Lets every optional callback be called without a null check at each use.
void run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

void TViewReset::resetEverything(TSettings& settings, const TScreenInfo& screen, const Actions& actions) {
  run(actions.resetHeaderPanel);
  // Visibility comes from the table's per-toolbar default, and the simplified-interface default
  // applies whenever that setting is on.
  for (int n = 0; n < TSettings::kToolbarCount; ++n)
    settings.toolbarVisible[static_cast<size_t>(n)] =
        TSettingsTable::toolbarDefaultVisible(n, settings.simpleUserInterface);
  run(actions.showToolbars);

  if (actions.windowSize && actions.resizeWindow) {
    const QSize size = actions.windowSize();
    // A window of 240×300 or 300×190 is under the 250×200 floor and becomes 624×460. Nothing
    // happens unless both callbacks are set.
    if (size.width() < 250 || size.height() < 200) actions.resizeWindow(QSize(624, 460));
  }

  TSettingsContext context;
  context.screen = screen;
  const TSettings fresh = TSettingsTable::defaults(context);
  settings.mode1Height = fresh.mode1Height;
  settings.mode3Height = fresh.mode3Height;
  settings.mode4Height = fresh.mode4Height;
  // -1 marks both values as unset so that fitPanels fills them with the defaults for the current
  // layout.
  settings.fileGridWidth = -1;
  settings.fileGridTop = -1;
  // When measurePanels is unset, the -1 values stay in the settings.
  if (actions.measurePanels) TWindowPlacement::fitPanels(settings, screen, actions.measurePanels());
  run(actions.applyPanels);
  run(actions.recomputeColumnWidths);
  run(actions.enableDataSources);
}

TViewReset::Outcome TViewReset::resetSettingsCommand(const Undo& undo, TPrompter& prompter,
                                                     const std::function<void()>& resetEverything) {
  const struct {
    const std::function<bool()>& applies;
    const std::function<void()>& step;
    Outcome outcome;
  } steps[] = {
      {undo.zoomWindowActive, undo.closeZoomWindow, Outcome::ClosedZoomWindow},
      {undo.searchRunning, undo.cancelSearch, Outcome::CancelledSearch},
      {undo.fileGridFullScreen, undo.leaveFileGridFullScreen, Outcome::LeftFileGridFullScreen},
      {undo.slideshowRunning, undo.stopSlideshow, Outcome::StoppedSlideshow},
      {undo.fullScreen, undo.leaveFullScreen, Outcome::LeftFullScreen},
  };
  // Only the first step that applies runs. With a zoom window open and a search running, this call
  // closes the zoom window and a later call cancels the search. A step whose applies callback is
  // set but whose undo is not still returns its outcome.
  for (const auto& s : steps) {
    if (s.applies && s.applies()) {
      run(s.step);
      return s.outcome;
    }
  }
  const QString question =
      QCoreApplication::translate("TViewReset", "Are you sure you want to reset all your view settings?");
  if (prompter.confirm(question) != TModalResult::Yes) return Outcome::Declined;
  run(resetEverything);
  return Outcome::ResetView;
}
