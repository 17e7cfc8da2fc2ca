#pragma once

#include "common/TModalResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TPrompter;

// The main window's own messages. They are always posted, never sent, and
// the window handles them when the program is idle.
namespace TMainMessage {
inline constexpr int kAdvanceSlideshow = 2023;
inline constexpr int kStartSlideshow = 2024;  // wParam 1: multishow
inline constexpr int kGettingStarted = 2025;
inline constexpr int kTipOfTheDay = 2026;
inline constexpr int kAdvisoryNote = 2027;  // wParam note, lParam option
inline constexpr int kRefreshKeywordTrees = 2028;
inline constexpr int kRefreshKeywordViews = 2029;
inline constexpr int kQuickMove = 2030;
inline constexpr int kPendingAction = 2031;
inline constexpr int kTipFocus = 2032;
inline constexpr int kFolderRename = 2033;
inline constexpr int kPreload = 2034;
inline constexpr int kFolderTreeToRemembered = 2035;
inline constexpr int kCloseSecondaryWindows = 2036;
inline constexpr int kReload = 2037;
inline constexpr int kReloadFast = 2038;
inline constexpr int kPrecacheThumbnails = 2039;
inline constexpr int kHidePointer = 2040;
inline constexpr int kApplyZoom = 2041;
inline constexpr int kApplyFolderSelection = 2042;
inline constexpr int kFocusFileList = 2043;
inline constexpr int kFontPreview = 2045;
inline constexpr int kUseAsThumbnail = 2046;
inline constexpr int kDeleteFolder = 2047;
}  // namespace TMainMessage

// One posted message with its two values.
struct TPostedMessage {
  int number = 0;
  qint64 wParam = 0;
  qint64 lParam = 0;
  bool operator==(const TPostedMessage&) const = default;
};

// The shared flags of the main window that decide deferred work. Plain data,
// owned by the main window, read and changed on the GUI thread only.
struct TMainFlags {
  bool notReady = true;
  bool displayReady = false;
  bool idleSuspended = false;
  bool terminateRequested = false;
  bool commandLinePending = true;
  bool fileLoading = false;
  QString pendingFile;
  int pendingAction = 0;  // 0 = none
  QString pendingMove;
  bool folderChangePending = false;
  bool zoomPending = false;
  bool keywordsDirty = false;
  bool groupsDirty = false;
  bool keywordDeleteRunning = false;
  bool keywordEditing = false;
  bool dialogShown = false;
  bool closeWindowsRequested = false;
  bool reloadRequested = false;
  bool fastReloadRequested = false;
  int noteRequested = -1;
  int noteOption = 0;
  bool preloadPending = false;
  // State that other parts report.
  bool busy = false;
  bool slideshowRunning = false;
  bool listBusy = false;
  bool fullScreenGrid = false;
  bool precacheWanted = false;
  bool secondInstance = false;
};

// What one idle pass decided: messages to post and work to start now.
struct TIdleOutcome {
  QList<TPostedMessage> posts;
  bool terminate = false;
  bool runBackup = false;
  QString showFile;  // a file given from outside, to show now
};

namespace TMainState {

// One pass of the idle handler over the flags; clears what it consumes.
// firstArgument is the program's first command-line argument.
TIdleOutcome idle(TMainFlags& flags, const QString& firstArgument);

// What the running program does with the arguments of a second start.
struct THandover {
  enum class Kind { Nothing, Backup, Slideshow, Multishow, ShowFile };
  Kind kind = Kind::Nothing;
  QString file;
};
THandover handover(const QStringList& arguments, const std::function<bool(const QString&)>& exists);

// The arguments a second start hands over: at most the first 10, each cut to
// 300 characters.
QStringList handoverArguments(const QStringList& arguments);

// May the main window close? Questions come in order: an unsaved picture, an
// unsaved favorites list (asked even when the first was refused), then, with
// ConfirmClosure on, "Are you sure you want to close Q8?". Each ask function
// returns false to keep the program open.
struct TCloseQuestions {
  std::function<bool()> savePicture;    // null when nothing is unsaved
  std::function<bool()> saveFavorites;  // null when nothing is unsaved
  bool confirmClosure = false;
};
bool queryClose(const TMainFlags& flags, const TCloseQuestions& questions, TPrompter& prompter);

}  // namespace TMainState
