/*
 * Maps one key press, together with a snapshot of the window's situation, to a Decision. A
 * Decision holds a command id to run, a scroll step, a browse direction, a request to let the list
 * move itself, or just whether the key was consumed. decide() calls firstPress(), which handles
 * global and text-field cases and then branches on the held modifiers to altKey(), controlKey(),
 * shiftKey() or plainKey(). plainKey() hands off again to the direction, Enter, Escape,
 * folder-tree, speed and legacy-letter helpers. decide() then filters auto-repeats. Nothing is
 * stored between presses, so the order of checks alone sets priority.
 */
#include "app/TKeyMap.h"

#include <algorithm>
#include <iterator>

namespace {

using Focus = TKeyMap::Focus;
using Decision = TKeyMap::Decision;
using Press = TKeyMap::Press;

constexpr int kStepScroll = 8;   // the digit keys and Alt with an arrow
constexpr int kPageScroll = 80;  // Alt with Page Up, Page Down, Home, End

// These ids are what Decision::command carries and what commandIds() lists. repeats() compares
// against the same strings.
constexpr char kPreviousFile[] = "actPreviousFile";
constexpr char kNextFile[] = "actNextFile";
constexpr char kFirstFile[] = "actFirstFile";
constexpr char kLastFile[] = "actLastFile";
constexpr char kJumpToLetter[] = "actJumpToLetter";
constexpr char kRandomFile[] = "actRandomFile";
constexpr char kOpenFile[] = "actOpenFile";
constexpr char kParentFolder[] = "actParentFolder";
constexpr char kToggleFolder[] = "actToggleFolder";
constexpr char kExpandFolder[] = "actExpandFolder";
constexpr char kExpandFolderAll[] = "actExpandFolderAll";
constexpr char kCollapseFolder[] = "actCollapseFolder";
constexpr char kRefresh[] = "actRefresh";
constexpr char kReload[] = "actReload";
constexpr char kCancelLoad[] = "actCancelLoad";
constexpr char kFullScreen[] = "actFullScreen";
constexpr char kLeaveFullScreen[] = "actLeaveFullScreen";
constexpr char kHideAll[] = "actHideAll";
constexpr char kCloseFileGrid[] = "actCloseFileGrid";
constexpr char kZoomIn[] = "actZoomIn";
constexpr char kZoomOut[] = "actZoomOut";
constexpr char kStretchToFit[] = "actStretchToFit";
constexpr char kShrinkToFit[] = "actShrinkToFit";
constexpr char kSlideshow[] = "actSlideshow";
constexpr char kStopSlideshow[] = "actStopSlideshow";
constexpr char kSlideshowSlower[] = "actSlideshowSlower";
constexpr char kSlideshowFaster[] = "actSlideshowFaster";
constexpr char kVolumeDown[] = "actVolumeDown";
constexpr char kVolumeUp[] = "actVolumeUp";
constexpr char kScrollSlower[] = "actScrollSlower";
constexpr char kScrollFaster[] = "actScrollFaster";
constexpr char kMMPlayPause[] = "actMMPlayPause";
constexpr char kBookmark[] = "actBookmark";
constexpr char kRemoveBookmark[] = "actRemoveBookmark";
constexpr char kCopyFiles[] = "actCopyFiles";
constexpr char kMoveFiles[] = "actMoveFiles";
constexpr char kQuickCopyLast[] = "actQuickCopyLast";
constexpr char kQuickMoveLast[] = "actQuickMoveLast";
constexpr char kNewWindow[] = "actNewWindow";
constexpr char kNextWindow[] = "actNextWindow";
constexpr char kEditDescription[] = "actEditDescription";
constexpr char kShowKeywords[] = "actShowKeywords";
constexpr char kUseDisplayAsThumb[] = "actUseDisplayAsThumb";
constexpr char kChooseThumbnail[] = "actChooseThumbnail";
constexpr char kAddKeyword[] = "actAddKeyword";
constexpr char kRemoveKeyword[] = "actRemoveKeyword";
constexpr char kSearch[] = "actSearch";

// Holds each id declared above once, in declaration order, which is the order commandIds()
// returns.
constexpr const char* kAllCommands[] = {
    kPreviousFile,    kNextFile,        kFirstFile,         kLastFile,        kJumpToLetter,
    kRandomFile,      kOpenFile,        kParentFolder,      kToggleFolder,    kExpandFolder,
    kExpandFolderAll, kCollapseFolder,  kRefresh,           kReload,          kCancelLoad,
    kFullScreen,      kLeaveFullScreen, kHideAll,           kCloseFileGrid,   kZoomIn,
    kZoomOut,         kStretchToFit,    kShrinkToFit,       kSlideshow,       kStopSlideshow,
    kSlideshowSlower, kSlideshowFaster, kVolumeDown,        kVolumeUp,        kScrollSlower,
    kScrollFaster,    kMMPlayPause,     kBookmark,          kRemoveBookmark,  kCopyFiles,
    kMoveFiles,       kQuickCopyLast,   kQuickMoveLast,     kNewWindow,       kNextWindow,
    kEditDescription, kShowKeywords,    kUseDisplayAsThumb, kChooseThumbnail, kAddKeyword,
    kRemoveKeyword,   kSearch};

// A held key repeats these steps; every other command acts on the first
// press only.
constexpr const char* kRepeatingCommands[] = {
    kPreviousFile,    kNextFile,        kFirstFile,  kLastFile, kJumpToLetter, kZoomIn,      kZoomOut,
    kSlideshowSlower, kSlideshowFaster, kVolumeDown, kVolumeUp, kScrollSlower, kScrollFaster};

// A linear, case-sensitive scan of the thirteen repeating ids.
bool repeats(const QString& command) {
  return std::any_of(std::begin(kRepeatingCommands), std::end(kRepeatingCommands),
                     [&command](const char* id) { return command == QLatin1String(id); });
}

// Sets only the command and consumed; scroll, browse, letter and focus fields keep their defaults.
Decision run(const char* command) {
  Decision decision;
  decision.command = QLatin1String(command);
  decision.consumed = true;
  return decision;
}

// Carries no command, so decide() never swallows a held scroll key and it keeps scrolling.
Decision scroll(int dx, int dy) {
  Decision decision;
  decision.consumed = true;
  decision.scrollX = dx;
  decision.scrollY = dy;
  return decision;
}

bool isBackwardKey(Qt::Key key) {
  return key == Qt::Key_PageUp || key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up;
}

bool isForwardKey(Qt::Key key) {
  return key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Right || key == Qt::Key_Down;
}

// Return and Enter are treated alike.
bool isEnter(Qt::Key key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keypad "+" or "=" grows, keypad or main "-" shrinks; the main keyboard's
// "+" needs Shift on many layouts and is left alone.
bool isGrowKey(const Press& press) {
  // "=" grows whether or not it comes from the keypad; "+" grows only on the keypad.
  return (press.key == Qt::Key_Plus && press.keypad) || press.key == Qt::Key_Equal;
}

bool isShrinkKey(const Press& press) {
  return press.key == Qt::Key_Minus;
}

// What a text field does itself with Control or Alt held: moving and selecting
// by characters, words and lines, deleting words, the clipboard, undo.
bool isTextEditingKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // Navigation and deletion keys count with any mix of Control and Alt. The letter keys count only
  // with Control (Shift allowed) and no Alt, so Ctrl+Shift+Z stays in the field while Alt+C goes
  // on to the quick-copy check.
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
      return true;
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
    case Qt::Key_Y:
    // Bold, italic and underline in a rich text.
    case Qt::Key_B:
    case Qt::Key_I:
    case Qt::Key_U:
      return (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier;
    default:
      return false;
  }
}

// "," and "." (Shift allowed for layouts that need it) step whatever runs by time.
Decision speedStep(const Press& press) {
  // The first running mode wins: slideshow, then multimedia volume, then text scrolling. When none
  // applies, the result is an empty, unconsumed Decision.
  const TKeyMap::Situation& s = press.situation;
  const bool up = press.key == Qt::Key_Period;
  // A slideshow's "." lengthens the delay (slower), "," shortens it.
  if (s.slideshowRunning) return run(up ? kSlideshowSlower : kSlideshowFaster);
  if (s.multimediaShown) return run(up ? kVolumeUp : kVolumeDown);
  if (s.textAutoScrolling) return run(up ? kScrollFaster : kScrollSlower);
  return {};
}

Decision altKey(const Press& press, Qt::KeyboardModifiers modifiers) {
  const Qt::Key key = press.key;
  // Alt+Shift handles only C, M and X. A press with Alt and Control fails both exact matches and
  // gets nothing.
  if (modifiers == (Qt::AltModifier | Qt::ShiftModifier)) {
    if (key == Qt::Key_C) return run(kQuickCopyLast);
    if (key == Qt::Key_M || key == Qt::Key_X) return run(kQuickMoveLast);
    return {};
  }
  if (modifiers != Qt::AltModifier) return {};
  switch (key) {
    case Qt::Key_B:
      return run(kRemoveBookmark);
    case Qt::Key_M:
      return run(kMoveFiles);
    case Qt::Key_P:
      // Without a multimedia view, Alt+P is left unconsumed.
      return press.situation.multimediaShown ? run(kMMPlayPause) : Decision{};
    case Qt::Key_PageUp:
      // Page keys scroll 80 vertically, Home and End scroll 80 horizontally, and arrows step by 8.
      return scroll(0, -kPageScroll);
    case Qt::Key_PageDown:
      return scroll(0, kPageScroll);
    case Qt::Key_Home:
      return scroll(-kPageScroll, 0);
    case Qt::Key_End:
      return scroll(kPageScroll, 0);
    case Qt::Key_Left:
      return scroll(-kStepScroll, 0);
    case Qt::Key_Right:
      return scroll(kStepScroll, 0);
    case Qt::Key_Up:
      return scroll(0, -kStepScroll);
    case Qt::Key_Down:
      return scroll(0, kStepScroll);
    default:
      return {};
  }
}

// Control keys not listed here belong to the window's menu shortcuts.
Decision controlKey(const Press& press, Qt::KeyboardModifiers modifiers) {
  const Qt::Key key = press.key;
  // Ctrl+Shift handles only T.
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
    return key == Qt::Key_T ? run(kChooseThumbnail) : Decision{};
  if (modifiers != Qt::ControlModifier) return {};
  // Ctrl+"." and Ctrl+"," never reach here when their direction is enabled; firstPress() takes
  // them first.
  if (key == Qt::Key_Space || key == Qt::Key_F11) return run(kHideAll);
  if (key == Qt::Key_B) return run(kBookmark);
  if (key == Qt::Key_O) return run(kNewWindow);
  if (key == Qt::Key_W) return run(kNextWindow);
  if (key == Qt::Key_F5) return run(kReload);
  // Ctrl with "=" or keypad "+" stretches, and Ctrl with "-" shrinks; the plain forms zoom
  // instead.
  if (isGrowKey(press)) return run(kStretchToFit);
  if (isShrinkKey(press)) return run(kShrinkToFit);
  return {};
}

Decision shiftKey(const Press& press) {
  switch (press.key) {
    case Qt::Key_D:
      return run(kEditDescription);
    case Qt::Key_K:
      return run(kShowKeywords);
    case Qt::Key_T:
      return run(kUseDisplayAsThumb);
    case Qt::Key_Comma:
    case Qt::Key_Period:
      // Shift with "," or "." acts exactly like the unshifted key.
      return speedStep(press);
    default:
      return {};
  }
}

// Page Up, Home, Left, Up go backward; Page Down, End, Right, Down forward.
Decision directionKey(const Press& press, bool fullScreen) {
  const TKeyMap::Situation& s = press.situation;
  const Focus focus = press.focus;
  Decision decision;
  // Outside full screen, direction keys act only when a grid or the picture has focus.
  const bool navigationApplies =
      fullScreen || focus == Focus::DetailGrid || focus == Focus::ThumbnailGrid || focus == Focus::Picture;
  // The returned Decision is unconsumed with no browse set, so the focused widget keeps the key.
  if (s.slideshowRunning || !navigationApplies) return decision;

  const Qt::Key key = press.key;
  const bool backward = isBackwardKey(key);
  // Only arrow keys set a browse direction; Page and Home/End keys never do.
  if (key == Qt::Key_Left || key == Qt::Key_Up) decision.browse = TKeyMap::Browse::Backward;
  if (key == Qt::Key_Right || key == Qt::Key_Down) decision.browse = TKeyMap::Browse::Forward;
  // Home and Page Up check previousEnabled, because they count as backward. When that direction is
  // disabled, the browse hint stays set but nothing is consumed.
  if (!(backward ? s.previousEnabled : s.nextEnabled)) return decision;

  // The detail grid in list mode moves its own selection. The key is reported through
  // listNavigates and left unconsumed.
  const bool listHandlesItsKeys = focus != Focus::Picture && s.detailGridList && !fullScreen;
  if (listHandlesItsKeys) {
    decision.listNavigates = true;
    return decision;
  }
  // For example, End in the thumbnail grid with next enabled gives kLastFile, consumed, with
  // keepGridFocus false.
  if (key == Qt::Key_Home)
    decision.command = QLatin1String(kFirstFile);
  else if (key == Qt::Key_End)
    decision.command = QLatin1String(kLastFile);
  else
    decision.command = QLatin1String(backward ? kPreviousFile : kNextFile);
  decision.consumed = true;
  // True in full screen and also when everything is hidden, because firstPress() folds hideAll
  // into fullScreen.
  decision.keepGridFocus = fullScreen;
  return decision;
}

Decision enterKey(const Press& press) {
  // An open file grid takes Enter before any focus-specific meaning.
  if (press.situation.fileGridShown) return run(kCloseFileGrid);
  switch (press.focus) {
    case Focus::CurrentKeywords:
      return run(kRemoveKeyword);
    case Focus::AvailableKeywords:
      return run(kAddKeyword);
    case Focus::SearchTree:
    case Focus::SearchText:
      return run(kSearch);
    case Focus::DetailGrid:
    case Focus::ThumbnailGrid:
    case Focus::Picture:
      return run(kOpenFile);
    default:
      return {};
  }
}

Decision escapeKey(const Press& press, bool fullScreen) {
  const TKeyMap::Situation& s = press.situation;
  // Escape undoes the outermost state first: it stops a slideshow before leaving full screen, and
  // closes the file grid before cancelling a load.
  if (s.slideshowRunning) return run(kStopSlideshow);
  if (fullScreen) return run(kLeaveFullScreen);
  if (s.fileGridShown) return run(kCloseFileGrid);
  if (s.fileLoading) return run(kCancelLoad);
  return {};
}

Decision folderTreeKey(const Press& press) {
  if (press.key == Qt::Key_Space) return run(kToggleFolder);
  // Only the keypad "*" expands everything; the main-keyboard "*" falls through to plainKey().
  if (press.key == Qt::Key_Asterisk && press.keypad) return run(kExpandFolderAll);
  if (isGrowKey(press)) return run(kExpandFolder);
  if (isShrinkKey(press)) return run(kCollapseFolder);
  return {};
}

// The single-letter commands of the "LegacyKeys" setting.
Decision legacyKey(const Press& press) {
  switch (press.key) {
    case Qt::Key_A:
      return run(kHideAll);
    case Qt::Key_B:
      return run(kBookmark);
    case Qt::Key_C:
      return run(kCopyFiles);
    case Qt::Key_D:
      return run(kEditDescription);
    case Qt::Key_K:
      return run(kShowKeywords);
    case Qt::Key_M:
    case Qt::Key_X:
      return run(kMoveFiles);
    case Qt::Key_N:
      return run(kNewWindow);
    case Qt::Key_S:
      return run(kSlideshow);
    case Qt::Key_W:
      return run(kNextWindow);
    case Qt::Key_0:
      // Only keypad 0 acts; the main-keyboard 0 is ignored.
      if (!press.keypad) return {};
      // Reloads, or cancels the load while a file is loading.
      return run(press.situation.fileLoading ? kCancelLoad : kReload);
    default:
      return {};
  }
}

// The character a file name may start with, for the jump in a grid; null for
// other keys.
QChar jumpCharacter(Qt::Key key) {
  // For example, Key_C gives 'C'. Digits map from 1 to 9 only, so 0 never jumps.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return QChar(u'A' + (key - Qt::Key_A));
  if (key >= Qt::Key_1 && key <= Qt::Key_9) return QChar(u'1' + (key - Qt::Key_1));
  return {};
}

// Keys without modifiers, outside text fields.
Decision plainKey(const Press& press, bool fullScreen) {
  const TKeyMap::Situation& s = press.situation;
  const Qt::Key key = press.key;
  // Direction keys always end in directionKey(), even when it consumes nothing, so they never
  // reach the zoom or jump checks below.
  if (isBackwardKey(key) || isForwardKey(key)) return directionKey(press, fullScreen);
  // Backspace does something only in folders mode and is otherwise left to the widget.
  if (key == Qt::Key_Backspace) return s.foldersMode ? run(kParentFolder) : Decision{};
  if (isEnter(key)) return enterKey(press);
  if (key == Qt::Key_Escape) return escapeKey(press, fullScreen);
  // Tree keys win only when they yield a command. For example, F5 in the tree still falls through
  // to refresh, while Space toggles the folder instead of going full screen.
  if (press.focus == Focus::FolderTree && !fullScreen) {
    Decision decision = folderTreeKey(press);
    if (!decision.command.isEmpty()) return decision;
  }
  if (key == Qt::Key_Space || key == Qt::Key_F11) return run(kFullScreen);
  // The keypad "*" or the main "/" picks a random file.
  if ((key == Qt::Key_Asterisk && press.keypad) || (key == Qt::Key_Slash && !press.keypad))
    return run(kRandomFile);
  if (isGrowKey(press)) return run(kZoomIn);
  if (isShrinkKey(press)) return run(kZoomOut);
  if (key == Qt::Key_F5) return run(kRefresh);
  if (key == Qt::Key_F6) return run(kNextWindow);
  if (key == Qt::Key_Comma || key == Qt::Key_Period) return speedStep(press);

  const bool inGrid = press.focus == Focus::DetailGrid || press.focus == Focus::ThumbnailGrid;
  const QChar jump = jumpCharacter(key);
  // In a grid, digits 2, 4, 6 and 8 jump to a name starting with that digit instead of scrolling.
  // Anywhere else, or with legacy keys on, they scroll.
  if (!s.legacyKeys && inGrid && !jump.isNull()) {
    Decision decision = run(kJumpToLetter);
    decision.letter = jump;
    return decision;
  }
  // Laid out as on the keypad: 8 up, 2 down, 4 left, 6 right.
  if (key == Qt::Key_2) return scroll(0, kStepScroll);
  if (key == Qt::Key_8) return scroll(0, -kStepScroll);
  if (key == Qt::Key_4) return scroll(-kStepScroll, 0);
  if (key == Qt::Key_6) return scroll(kStepScroll, 0);
  // Only reached for keys nothing above claimed; with legacy keys on, letters come here instead of
  // jumping.
  if (s.legacyKeys) return legacyKey(press);
  return {};
}

Decision firstPress(const Press& press) {
  const TKeyMap::Situation& s = press.situation;
  // Returned unconsumed, so the dialog or the desktop gets the key.
  if (s.dialogShown || press.modifiers.testFlag(Qt::MetaModifier)) return {};
  // Other modifiers, such as the keypad flag, are dropped here. The keypad is tracked separately
  // in press.keypad.
  const Qt::KeyboardModifiers modifiers =
      press.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool fullScreen = s.fullScreen || s.hideAll;

  // Next and previous file work everywhere, full screen and text fields too.
  const bool nextKey = press.key == Qt::Key_Period && s.nextEnabled;
  const bool previousKey = press.key == Qt::Key_Comma && s.previousEnabled;
  // Checked before the text-field rules, so Ctrl+"." and Ctrl+"," browse even while typing. When
  // that direction is disabled, the press goes on to the rules below and ends unhandled.
  if (modifiers == Qt::ControlModifier && (nextKey || previousKey)) {
    Decision decision = run(nextKey ? kNextFile : kPreviousFile);
    decision.keepGridFocus = fullScreen;
    return decision;
  }

  // A text field gets every key it types or edits with; Enter in the search
  // text runs the search.
  const bool inText = press.focus == Focus::SearchText || press.focus == Focus::TextEntry;
  const bool controlOrAlt = (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier;
  if (inText) {
    // Without Control or Alt, the field gets every key, Escape included, except plain Enter in the
    // search text.
    if (!controlOrAlt) {
      const bool searches =
          press.focus == Focus::SearchText && modifiers == Qt::NoModifier && isEnter(press.key);
      return searches ? run(kSearch) : Decision{};
    }
    // Other Control or Alt combinations go on to the global tables, so Ctrl+O opens a new window
    // even from a text field.
    if (isTextEditingKey(press.key, modifiers)) return {};
  }

  // Alt is tested before Control, so Ctrl+Alt goes to altKey(), which rejects it.
  if (modifiers.testFlag(Qt::AltModifier)) return altKey(press, modifiers);
  if (modifiers.testFlag(Qt::ControlModifier)) return controlKey(press, modifiers);
  // Only Shift held goes to shiftKey(); Shift with an arrow therefore gets nothing.
  if (modifiers == Qt::ShiftModifier) return shiftKey(press);
  return plainKey(press, fullScreen);
}

}  // namespace

TKeyMap::Decision TKeyMap::decide(const Press& press) {
  Decision decision = firstPress(press);
  // A held key repeats steps only; the repeats of one-shot commands are
  // swallowed so that nothing toggles back and forth.
  if (press.autoRepeat && !decision.command.isEmpty() && !repeats(decision.command)) {
    Decision swallowed;
    swallowed.consumed = true;
    return swallowed;
  }
  return decision;
}

QStringList TKeyMap::commandIds() {
  QStringList ids;
  // Returned in the order of kAllCommands.
  ids.reserve(static_cast<qsizetype>(std::size(kAllCommands)));
  for (const char* id : kAllCommands) ids << QLatin1String(id);
  return ids;
}
