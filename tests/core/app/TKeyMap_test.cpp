/*
 * Runs a table of key presses through TKeyMap::decide and compares every field of the returned
 * Decision with the expected one. A case builds its Press from a key, the focused area, a
 * Situation and modifiers, optionally marked as a keypad or auto-repeat press. Its expected
 * Decision is built by wrapping kPassed, swallowed or runs in the small helpers below. Any command
 * decided must also appear in TKeyMap::commandIds, and a separate test checks that those ids are
 * unique.
 */
#include "app/TKeyMap.h"

#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Focus = TKeyMap::Focus;
using Situation = TKeyMap::Situation;
using Decision = TKeyMap::Decision;
using Browse = TKeyMap::Browse;

// Single-modifier values that the cases combine with |, as in kCtrl | kShift.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// Both file commands enabled: a list with files before and after the current one.
constexpr Situation kBrowsing{.previousEnabled = true, .nextEnabled = true};
// Full screen with both file commands enabled. Like kBrowsing, it uses designated initializers, so
// every other Situation field keeps its default.
constexpr Situation kFullScreen{.fullScreen = true, .previousEnabled = true, .nextEnabled = true};

// Builds a press with autoRepeat and keypad left at their defaults; onKeypad and repeated set
// those flags by wrapping the result.
TKeyMap::Press press(Qt::Key key, Focus focus, Situation situation = {},
                     Qt::KeyboardModifiers modifiers = kNone) {
  TKeyMap::Press p;
  p.key = key;
  p.modifiers = modifiers;
  p.focus = focus;
  p.situation = situation;
  return p;
}

// Takes the press by value and returns the changed copy, so the wrappers nest, as in
// repeated(onKeypad(press(...))).
TKeyMap::Press onKeypad(TKeyMap::Press p) {
  p.keypad = true;
  return p;
}

// Marks the press as a held key, which the table uses to separate steps that repeat from toggles
// that must not.
TKeyMap::Press repeated(TKeyMap::Press p) {
  p.autoRepeat = true;
  return p;
}

// The default Decision: not consumed and no command, which the cases read as the key passing on to
// the focused widget.
const Decision kPassed{};

// Consumed with no command: the key is eaten and nothing runs, as for an auto-repeated toggle.
Decision swallowed() {
  Decision d;
  d.consumed = true;
  return d;
}

// Consumed and running the named command. The name must also be in commandIds, or the
// parameterized test fails.
Decision runs(const char* command) {
  Decision d = swallowed();
  d.command = QLatin1String(command);
  return d;
}

// A letter jump is a consumed actJumpToLetter decision that also carries the letter, for example S
// for Key_S in the thumbnail grid.
Decision jumpsTo(char letter) {
  Decision d = runs("actJumpToLetter");
  d.letter = QLatin1Char(letter);
  return d;
}

// Consumed with no command and a scroll step. The table expects (8, 0) for Alt+Right, (0, -80) for
// Alt+PageUp and (0, -8) for the digit 8.
Decision scrolls(int dx, int dy) {
  Decision d = swallowed();
  d.scrollX = dx;
  d.scrollY = dy;
  return d;
}

// Adds a browse direction to any decision, including kPassed, because the table expects Left at
// the first file to pass yet still record Backward.
Decision browsing(Decision d, Browse browse) {
  d.browse = browse;
  return d;
}

// keepGridFocus is expected only in full-screen cases that step to another file.
Decision keepingGridFocus(Decision d) {
  d.keepGridFocus = true;
  return d;
}

// Not consumed and no command: the list handles the key itself, while the browse direction is
// still reported.
Decision toTheList(Browse browse) {
  Decision d;
  d.listNavigates = true;
  d.browse = browse;
  return d;
}

// name labels the case in generated test names and in failure output.
struct KeyCase {
  const char* name;
  TKeyMap::Press press;
  Decision expected;
};

// Googletest calls this to print a parameter in failure messages, so a failing case shows its name
// instead of a byte dump.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// More rules the table fixes: keypad plus and minus zoom, main plus passes, and main minus zooms
// out. The keypad 0 reloads under legacyKeys while the main 0 passes. Space toggles full screen,
// or toggles the folder in the folder tree unless in full screen. Comma and period change
// slideshow speed, Shift+comma lowers the volume when multimedia is shown, and comma with nothing
// running passes. Enter closes the file grid first, then acts on the focused area.
class TKeyMapDecide : public ::testing::TestWithParam<KeyCase> {};

// Each field is compared separately, so a failure names the field that differs.
TEST_P(TKeyMapDecide, DecidesAsTheKeyMapSays) {
  const KeyCase& c = GetParam();
  const Decision decision = TKeyMap::decide(c.press);
  EXPECT_EQ(decision.command, c.expected.command);
  EXPECT_EQ(decision.letter, c.expected.letter);
  EXPECT_EQ(decision.consumed, c.expected.consumed);
  EXPECT_EQ(decision.listNavigates, c.expected.listNavigates);
  EXPECT_EQ(decision.keepGridFocus, c.expected.keepGridFocus);
  EXPECT_EQ(decision.browse, c.expected.browse);
  EXPECT_EQ(decision.scrollX, c.expected.scrollX);
  EXPECT_EQ(decision.scrollY, c.expected.scrollY);
  // Only decisions that run something are checked against the known command ids.
  if (!decision.command.isEmpty()) {
    EXPECT_TRUE(TKeyMap::commandIds().contains(decision.command));
  }
}

// The search text passes typing and editing keys but runs actSearch on Enter and actNextFile on
// Ctrl+period. Text entry passes every key shown, Ctrl+B included. In grids, letters jump unless
// legacyKeys maps them to commands. Home, End and arrows pass when the matching file command is
// disabled. The folder tree, a running slideshow and an open dialog let arrows pass. Escape undoes
// the first of: slideshow, full screen or hide-all, file grid, loading. The last argument names
// each test after its case, so case names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Keys, TKeyMapDecide,
    ::testing::Values(
        // Typing into the search text: every key reaches the field, Enter searches.
        KeyCase{"SearchTextTypesJ", press(Qt::Key_J, Focus::SearchText, kBrowsing), kPassed},
        KeyCase{"SearchTextTypesPlus", press(Qt::Key_Plus, Focus::SearchText, kBrowsing, kShift), kPassed},
        KeyCase{"SearchTextTypesKeypadPlus", onKeypad(press(Qt::Key_Plus, Focus::SearchText)), kPassed},
        KeyCase{"SearchTextTypesSpace", press(Qt::Key_Space, Focus::SearchText, kFullScreen), kPassed},
        KeyCase{"SearchTextTypes2", press(Qt::Key_2, Focus::SearchText), kPassed},
        KeyCase{"SearchTextBackspace", press(Qt::Key_Backspace, Focus::SearchText, {.foldersMode = true}),
                kPassed},
        KeyCase{"SearchTextHome", press(Qt::Key_Home, Focus::SearchText, kFullScreen), kPassed},
        KeyCase{"SearchTextEscape", press(Qt::Key_Escape, Focus::SearchText, kFullScreen), kPassed},
        KeyCase{"SearchTextEnterSearches", press(Qt::Key_Return, Focus::SearchText), runs("actSearch")},
        KeyCase{"TextEntryEnter", press(Qt::Key_Return, Focus::TextEntry), kPassed},
        KeyCase{"TextEntryCtrlV", press(Qt::Key_V, Focus::TextEntry, {}, kCtrl), kPassed},
        // The text pane's formatting keys, not the window's bookmark.
        KeyCase{"TextEntryCtrlBMakesBold", press(Qt::Key_B, Focus::TextEntry, {}, kCtrl), kPassed},
        KeyCase{"TextEntryCtrlShiftLeft", press(Qt::Key_Left, Focus::TextEntry, kBrowsing, kCtrl | kShift),
                kPassed},
        KeyCase{"TextEntryAltRight", press(Qt::Key_Right, Focus::TextEntry, kBrowsing, kAlt), kPassed},
        // Letters in a grid: a jump, or with LegacyKeys the letter's command.
        KeyCase{"ThumbnailGridSJumps", press(Qt::Key_S, Focus::ThumbnailGrid), jumpsTo('S')},
        KeyCase{"DetailGrid7Jumps", press(Qt::Key_7, Focus::DetailGrid), jumpsTo('7')},
        KeyCase{"LegacyThumbnailGridS", press(Qt::Key_S, Focus::ThumbnailGrid, {.legacyKeys = true}),
                runs("actSlideshow")},
        KeyCase{"LegacyKeypad0Reloads", onKeypad(press(Qt::Key_0, Focus::Picture, {.legacyKeys = true})),
                runs("actReload")},
        KeyCase{"LegacyMain0Passes", press(Qt::Key_0, Focus::Picture, {.legacyKeys = true}), kPassed},
        KeyCase{"PictureLetterPasses", press(Qt::Key_S, Focus::Picture), kPassed},
        // Direction keys.
        KeyCase{"PictureHome", press(Qt::Key_Home, Focus::Picture, kBrowsing), runs("actFirstFile")},
        KeyCase{"PictureHomeAtFirst", press(Qt::Key_Home, Focus::Picture, {.nextEnabled = true}), kPassed},
        KeyCase{"PictureEndAtLast", press(Qt::Key_End, Focus::Picture, {.previousEnabled = true}), kPassed},
        KeyCase{"PictureRight", press(Qt::Key_Right, Focus::Picture, kBrowsing),
                browsing(runs("actNextFile"), Browse::Forward)},
        KeyCase{"PictureRightOverDetailList",
                press(Qt::Key_Right, Focus::Picture,
                      {.previousEnabled = true, .nextEnabled = true, .detailGridList = true}),
                browsing(runs("actNextFile"), Browse::Forward)},
        KeyCase{"PicturePageUp", press(Qt::Key_PageUp, Focus::Picture, kBrowsing), runs("actPreviousFile")},
        KeyCase{"PictureLeftAtFirstSetsBrowse", press(Qt::Key_Left, Focus::Picture, {.nextEnabled = true}),
                browsing(kPassed, Browse::Backward)},
        KeyCase{"DetailGridRightToTheList",
                press(Qt::Key_Right, Focus::DetailGrid,
                      {.previousEnabled = true, .nextEnabled = true, .detailGridList = true}),
                toTheList(Browse::Forward)},
        KeyCase{"ThumbnailGridUp", press(Qt::Key_Up, Focus::ThumbnailGrid, kBrowsing),
                browsing(runs("actPreviousFile"), Browse::Backward)},
        KeyCase{
            "FullScreenRight",
            press(Qt::Key_Right, Focus::Other,
                  {.fullScreen = true, .previousEnabled = true, .nextEnabled = true, .detailGridList = true}),
            keepingGridFocus(browsing(runs("actNextFile"), Browse::Forward))},
        KeyCase{"FolderTreeRightPasses", press(Qt::Key_Right, Focus::FolderTree, kBrowsing), kPassed},
        KeyCase{"SlideshowRightPasses",
                press(Qt::Key_Right, Focus::Picture,
                      {.slideshowRunning = true, .previousEnabled = true, .nextEnabled = true}),
                kPassed},
        // Control and Alt.
        KeyCase{"CtrlPeriodInFolderTree", press(Qt::Key_Period, Focus::FolderTree, kBrowsing, kCtrl),
                runs("actNextFile")},
        KeyCase{"CtrlPeriodInSearchText", press(Qt::Key_Period, Focus::SearchText, kBrowsing, kCtrl),
                runs("actNextFile")},
        KeyCase{"CtrlCommaInFullScreen", press(Qt::Key_Comma, Focus::Picture, kFullScreen, kCtrl),
                keepingGridFocus(runs("actPreviousFile"))},
        KeyCase{"CtrlEqualStretches", press(Qt::Key_Equal, Focus::Picture, {}, kCtrl),
                runs("actStretchToFit")},
        KeyCase{"CtrlOtherPasses", press(Qt::Key_Q, Focus::Picture, {}, kCtrl), kPassed},
        KeyCase{"CtrlShiftTChoosesThumbnail", press(Qt::Key_T, Focus::DetailGrid, {}, kCtrl | kShift),
                runs("actChooseThumbnail")},
        KeyCase{"AltRightScrolls", press(Qt::Key_Right, Focus::Picture, kBrowsing, kAlt), scrolls(8, 0)},
        KeyCase{"AltPageUpScrolls", press(Qt::Key_PageUp, Focus::Picture, kBrowsing, kAlt), scrolls(0, -80)},
        KeyCase{"AltShiftXQuickMove", press(Qt::Key_X, Focus::ThumbnailGrid, {}, kAlt | kShift),
                runs("actQuickMoveLast")},
        KeyCase{"AltPWithoutMultimedia", press(Qt::Key_P, Focus::Picture, {}, kAlt), kPassed},
        KeyCase{"MetaSpacePasses", press(Qt::Key_Space, Focus::Picture, {}, Qt::MetaModifier), kPassed},
        // Zoom, scrolling and the folder tree's own keys.
        KeyCase{"KeypadPlusZoomsIn", onKeypad(press(Qt::Key_Plus, Focus::Picture)), runs("actZoomIn")},
        KeyCase{"MainPlusPasses", press(Qt::Key_Plus, Focus::Picture, {}, kShift), kPassed},
        KeyCase{"MainMinusZoomsOut", press(Qt::Key_Minus, Focus::DetailGrid), runs("actZoomOut")},
        KeyCase{"Digit8ScrollsUp", press(Qt::Key_8, Focus::Picture), scrolls(0, -8)},
        KeyCase{"SpaceFullScreen", press(Qt::Key_Space, Focus::Picture), runs("actFullScreen")},
        KeyCase{"SpaceInFolderTree", press(Qt::Key_Space, Focus::FolderTree), runs("actToggleFolder")},
        KeyCase{"SpaceInFolderTreeFullScreen", press(Qt::Key_Space, Focus::FolderTree, kFullScreen),
                runs("actFullScreen")},
        KeyCase{"KeypadMinusInFolderTree", onKeypad(press(Qt::Key_Minus, Focus::FolderTree)),
                runs("actCollapseFolder")},
        KeyCase{"BackspaceInFolders", press(Qt::Key_Backspace, Focus::ThumbnailGrid, {.foldersMode = true}),
                runs("actParentFolder")},
        // "," and "." step what runs by time.
        KeyCase{"PeriodInSlideshow", press(Qt::Key_Period, Focus::Picture, {.slideshowRunning = true}),
                runs("actSlideshowSlower")},
        KeyCase{"CommaInSlideshow", press(Qt::Key_Comma, Focus::Picture, {.slideshowRunning = true}),
                runs("actSlideshowFaster")},
        KeyCase{"ShiftCommaWithMultimedia",
                press(Qt::Key_Comma, Focus::Picture, {.multimediaShown = true}, kShift),
                runs("actVolumeDown")},
        KeyCase{"CommaWithNothingRunning", press(Qt::Key_Comma, Focus::Picture), kPassed},
        // Escape undoes one thing, in this order.
        KeyCase{
            "EscapeStopsSlideshow",
            press(Qt::Key_Escape, Focus::Picture,
                  {.fullScreen = true, .fileGridShown = true, .slideshowRunning = true, .fileLoading = true}),
            runs("actStopSlideshow")},
        KeyCase{"EscapeLeavesFullScreen",
                press(Qt::Key_Escape, Focus::Picture,
                      {.fullScreen = true, .fileGridShown = true, .fileLoading = true}),
                runs("actLeaveFullScreen")},
        KeyCase{"EscapeLeavesHideAll", press(Qt::Key_Escape, Focus::Picture, {.hideAll = true}),
                runs("actLeaveFullScreen")},
        KeyCase{"EscapeClosesFileGrid",
                press(Qt::Key_Escape, Focus::Picture, {.fileGridShown = true, .fileLoading = true}),
                runs("actCloseFileGrid")},
        KeyCase{"EscapeCancelsLoad", press(Qt::Key_Escape, Focus::Picture, {.fileLoading = true}),
                runs("actCancelLoad")},
        KeyCase{"EscapeWithNothingToUndo", press(Qt::Key_Escape, Focus::Picture), kPassed},
        // Enter acts on what has the focus, after closing the file grid.
        KeyCase{"EnterClosesFileGrid", press(Qt::Key_Return, Focus::CurrentKeywords, {.fileGridShown = true}),
                runs("actCloseFileGrid")},
        KeyCase{"EnterInCurrentKeywords", press(Qt::Key_Return, Focus::CurrentKeywords),
                runs("actRemoveKeyword")},
        KeyCase{"EnterInAvailableKeywords", press(Qt::Key_Enter, Focus::AvailableKeywords),
                runs("actAddKeyword")},
        KeyCase{"EnterInSearchTree", press(Qt::Key_Return, Focus::SearchTree), runs("actSearch")},
        KeyCase{"EnterInDetailGrid", press(Qt::Key_Return, Focus::DetailGrid), runs("actOpenFile")},
        KeyCase{"EnterInPicture", press(Qt::Key_Return, Focus::Picture), runs("actOpenFile")},
        KeyCase{"EnterInLeftPanel", press(Qt::Key_Return, Focus::LeftPanel), kPassed},
        // A held key repeats steps, never toggles.
        KeyCase{"SpaceRepeatSwallowed", repeated(press(Qt::Key_Space, Focus::Picture)), swallowed()},
        KeyCase{"SearchEnterRepeatSwallowed", repeated(press(Qt::Key_Return, Focus::SearchText)),
                swallowed()},
        KeyCase{"RightRepeats", repeated(press(Qt::Key_Right, Focus::Picture, kBrowsing)),
                browsing(runs("actNextFile"), Browse::Forward)},
        KeyCase{"ZoomRepeats", repeated(onKeypad(press(Qt::Key_Minus, Focus::Picture))), runs("actZoomOut")},
        KeyCase{"TypingRepeats", repeated(press(Qt::Key_J, Focus::SearchText)), kPassed},
        // A dialog takes every key.
        KeyCase{
            "DialogRight",
            press(Qt::Key_Right, Focus::Picture,
                  {.fullScreen = true, .previousEnabled = true, .nextEnabled = true, .dialogShown = true}),
            kPassed},
        KeyCase{"DialogEscape",
                press(Qt::Key_Escape, Focus::Picture, {.fullScreen = true, .dialogShown = true}), kPassed}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// The set built from the list must be as large as the list itself, so no id may appear twice.
TEST(TKeyMap, CommandIdsAreUnique) {
  const QStringList ids = TKeyMap::commandIds();
  EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
}

}  // namespace
