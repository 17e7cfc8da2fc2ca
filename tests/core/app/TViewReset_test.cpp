/*
 * Tests the Reset Settings command and the full view reset. resetSettingsCommand receives five
 * pairs of a condition and an undo action and undoes only the first that applies, in the order
 * zoom window, search, file grid in full screen, slideshow, full screen; with nothing to undo it
 * asks before calling the reset action. resetEverything restores toolbars, panel sizes and the
 * window size through the callbacks in TViewReset::Actions, called in a fixed order.
 */
#include "app/TViewReset.h"
#include "app/TSettingsTable.h"

#include "TScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

using Outcome = TViewReset::Outcome;

// Which of the five undo steps apply, as bits in the Reset Settings order.
struct UndoCase {
  // Bit 1 is the zoom window, 2 the search, 4 the file grid in full screen, 8 the slideshow and 16
  // full screen.
  int applying;
  Outcome expected;
};

class TViewResetCommand : public ::testing::TestWithParam<UndoCase> {};

TEST_P(TViewResetCommand, UndoesTheFirstThingThatApplies) {
  const UndoCase& c = GetParam();
  QStringList done;
  // Each condition reads its bit from c.applying; c and done are captured by reference and outlive
  // every call made inside this test.
  const auto applies = [&](int bit) {
    return std::function<bool()>([&c, bit] { return (c.applying & bit) != 0; });
  };
  const auto record = [&](const char* what) {
    return std::function<void()>([&done, what] { done << what; });
  };
  // Each step is given as its condition followed by its undo action.
  TViewReset::Undo undo{applies(1),  record("zoom"),      applies(2), record("search"),
                        applies(4),  record("grid"),      applies(8), record("slideshow"),
                        applies(16), record("fullscreen")};
  TScriptedPrompter prompter;
  EXPECT_EQ(TViewReset::resetSettingsCommand(undo, prompter, record("reset")), c.expected);
  // Exactly one step ran, so later steps that also apply and the reset itself were left alone; for
  // example 30 sets bits 2, 4, 8 and 16 and only the search is cancelled.
  EXPECT_EQ(done.size(), 1);
  // Undoing a step never asks a question.
  EXPECT_TRUE(prompter.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Order, TViewResetCommand,
                         ::testing::Values(UndoCase{31, Outcome::ClosedZoomWindow},
                                           UndoCase{30, Outcome::CancelledSearch},
                                           UndoCase{28, Outcome::LeftFileGridFullScreen},
                                           UndoCase{24, Outcome::StoppedSlideshow},
                                           UndoCase{16, Outcome::LeftFullScreen}));

TEST(TViewReset, WithNothingToUndoItAsksBeforeResetting) {
  int resets = 0;
  TScriptedPrompter prompter;
  // The scripted replies are used in order, so the first call is declined and the second accepted.
  prompter.expect(QStringLiteral("reset all your view settings"), TPrompter::Reply::No)
      .expect(QStringLiteral("reset all your view settings"), TPrompter::Reply::Yes);
  // {} gives an Undo in which no step applies.
  EXPECT_EQ(TViewReset::resetSettingsCommand({}, prompter, [&] { ++resets; }), Outcome::Declined);
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(TViewReset::resetSettingsCommand({}, prompter, [&] { ++resets; }), Outcome::ResetView);
  EXPECT_EQ(resets, 1);
}

TEST(TViewReset, ResetEverythingRestoresToolbarsSizesAndATinyWindow) {
  TSettings settings = TSettingsTable::defaults();
  settings.simpleUserInterface = true;
  settings.toolbarVisible.fill(true);
  settings.mode1Height = 70;
  settings.mode4Height = 70;
  settings.fileGridWidth = 900;
  QStringList steps;
  QSize resized;
  TViewReset::Actions actions;
  actions.resetHeaderPanel = [&] { steps << "header"; };
  actions.showToolbars = [&] { steps << "toolbars"; };
  actions.windowSize = [] { return QSize(240, 400); };
  actions.resizeWindow = [&](QSize size) { resized = size; };
  actions.measurePanels = [] {
    TWindowPlacement::Panels panels;
    panels.keywordToolbarHeight = 200;
    panels.searchPanelHeight = 300;
    panels.usableHeight = 1000;
    return panels;
  };
  actions.applyPanels = [&] { steps << "panels"; };
  actions.recomputeColumnWidths = [&] { steps << "columns"; };
  actions.enableDataSources = [&] { steps << "sources"; };

  // 192 pixels per inch is twice 96, so scaled sizes double: the file grid width of 344 becomes
  // 688.
  TViewReset::resetEverything(settings, {1920, 1080, 192}, actions);
  EXPECT_EQ(steps, QStringList({"header", "toolbars", "panels", "columns", "sources"}));
  // The window is resized to 624 by 460 rather than left at the 240 by 400 that windowSize
  // reports.
  EXPECT_EQ(resized, QSize(624, 460));
  EXPECT_FALSE(settings.toolbarVisible[4]);  // hidden in the simplified interface
  // Though every toolbar was shown beforehand, the reset shows toolbar 5 and hides 3 and 4.
  EXPECT_TRUE(settings.toolbarVisible[5]);
  EXPECT_FALSE(settings.toolbarVisible[3]);
  // Heights are worked out again from the measured panels rather than kept at 70.
  EXPECT_EQ(settings.mode1Height, 432);
  EXPECT_EQ(settings.mode3Height, 432);
  EXPECT_EQ(settings.mode4Height, 376);
  EXPECT_EQ(settings.fileGridWidth, 688);  // scaled 344 again
}

}  // namespace
