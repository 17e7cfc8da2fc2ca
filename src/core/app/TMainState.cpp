/*
 * Decides the main window's deferred work as plain functions over TMainFlags. idle checks the
 * flags in a fixed order, clears the one-shot requests it acts on, and lists the messages to post.
 * Several branches return early, so later work waits for a later pass. handover maps the first
 * argument of a second start to an action, handoverArguments limits the arguments before they are
 * passed on, and queryClose runs the close questions in order.
 */
#include "TMainState.h"

#include "TCommandLine.h"
#include "common/TPrompter.h"

#include <QCoreApplication>

namespace TMainState {

TIdleOutcome idle(TMainFlags& flags, const QString& firstArgument) {
  TIdleOutcome out;
  if (flags.idleSuspended) return out;
  if (flags.terminateRequested) {
    flags.terminateRequested = false;
    out.terminate = true;
    return out;
  }
  if (flags.commandLinePending) {
    flags.commandLinePending = false;
    // The existence check always answers false when the command line is parsed here.
    const TCommandLine line = TCommandLine::parse({firstArgument}, [](const QString&) { return false; });
    if (line.action == TCommandLine::Action::Backup) {
      out.runBackup = true;
      // Setting terminateRequested makes the next pass terminate once the backup has been started.
      flags.terminateRequested = true;
      return out;
    }
    if (line.action == TCommandLine::Action::Slideshow || line.action == TCommandLine::Action::Multishow)
      out.posts.append({TMainMessage::kStartSlideshow, line.action == TCommandLine::Action::Multishow ? 1 : 0, 0});
  }
  if (!flags.fileLoading) {
    // pendingAction and pendingMove are not cleared here, so they are posted again on every pass,
    // outside file loading, while they stay set.
    if (flags.pendingAction != 0) out.posts.append({TMainMessage::kPendingAction, flags.pendingAction, 0});
    if (!flags.pendingMove.isEmpty()) out.posts.append({TMainMessage::kQuickMove, 0, 0});
    if (flags.folderChangePending) {
      flags.folderChangePending = false;
      out.posts.append({TMainMessage::kApplyFolderSelection, 0, 0});
    }
  }
  if (flags.zoomPending) {
    flags.zoomPending = false;
    out.posts.append({TMainMessage::kApplyZoom, 0, 0});
  }
  // The dirty flags are not cleared here, so a refresh is posted on each pass while they remain
  // set. With a dialog open or keyword editing under way, the message is the tree refresh;
  // otherwise it is the view refresh.
  if (!flags.notReady && !flags.keywordDeleteRunning && (flags.keywordsDirty || flags.groupsDirty)) {
    out.posts.append({flags.dialogShown || flags.keywordEditing ? TMainMessage::kRefreshKeywordTrees
                                                                 : TMainMessage::kRefreshKeywordViews,
                      0, 0});
  }
  // The request is not cleared here, and the early return holds back file showing, reloads, notes
  // and preloading while it stays set.
  if (flags.closeWindowsRequested) {
    out.posts.append({TMainMessage::kCloseSecondaryWindows, 0, 0});
    return out;
  }
  if (!flags.fileLoading && !flags.pendingFile.isEmpty()) {
    out.showFile = flags.pendingFile;
    flags.pendingFile.clear();
  }
  if (!flags.fileLoading && !flags.slideshowRunning) {
    // A fast reload takes priority over a full reload. When the full-screen grid is shown, the
    // fast request stays pending and a pending full reload runs instead. Requests that are not
    // acted on keep their flags for a later pass.
    if (flags.fastReloadRequested && flags.displayReady && !flags.busy && !flags.fullScreenGrid) {
      flags.fastReloadRequested = false;
      out.posts.append({TMainMessage::kReloadFast, 0, 0});
    } else if (flags.reloadRequested && flags.displayReady && !flags.busy) {
      flags.reloadRequested = false;
      out.posts.append({TMainMessage::kReload, 0, 0});
    }
  }
  if (flags.noteRequested >= 0) {
    out.posts.append({TMainMessage::kAdvisoryNote, flags.noteRequested, flags.noteOption});
    flags.noteRequested = -1;
    // Returning after a note keeps preloading and precaching for a later pass.
    return out;
  }
  // Preloading and precaching run only when nothing else is pending or loading. preloadPending is
  // not cleared here.
  if (!flags.fileLoading && flags.displayReady && !flags.notReady && flags.pendingAction == 0 &&
      !flags.reloadRequested && !flags.fastReloadRequested && !flags.listBusy) {
    if (flags.preloadPending) {
      out.posts.append({TMainMessage::kPreload, 0, 0});
    } else if (flags.precacheWanted && !flags.slideshowRunning) {
      out.posts.append({TMainMessage::kPrecacheThumbnails, 0, 0});
    }
  }
  return out;
}

THandover handover(const QStringList& arguments, const std::function<bool(const QString&)>& exists) {
  THandover result;
  if (arguments.isEmpty()) return result;
  const TCommandLine line = TCommandLine::parse({arguments.first()}, exists);
  switch (line.action) {
    case TCommandLine::Action::Backup:
      result.kind = THandover::Kind::Backup;
      break;
    case TCommandLine::Action::Slideshow:
      result.kind = THandover::Kind::Slideshow;
      break;
    case TCommandLine::Action::Multishow:
      result.kind = THandover::Kind::Multishow;
      break;
    case TCommandLine::Action::ShowFile:
      // A file that exists gives ShowFile; a missing file leaves the kind as Nothing. Any other
      // action also gives Nothing.
      if (exists(line.file)) {
        result.kind = THandover::Kind::ShowFile;
        result.file = line.file;
      }
      break;
    default:
      break;
  }
  return result;
}

QStringList handoverArguments(const QStringList& arguments) {
  QStringList out;
  // For example, 12 arguments of 400 characters each come out as 10 arguments of 300 characters
  // each. Shorter lists pass through unchanged in count.
  for (const QString& argument : arguments.mid(0, 10)) out.append(argument.left(300));
  return out;
}

bool queryClose(const TMainFlags& flags, const TCloseQuestions& questions, TPrompter& prompter) {
  // A requested termination, a second instance or a window that is not yet ready closes without
  // any questions.
  if (flags.terminateRequested || flags.secondInstance || flags.notReady) return true;
  bool allowed = true;
  if (questions.savePicture) allowed = questions.savePicture();
  // The favorites list is asked about even when the picture question refused.
  if (questions.saveFavorites) allowed = questions.saveFavorites() && allowed;
  // The closing confirmation is asked only when neither save question refused.
  if (allowed && questions.confirmClosure) {
    allowed = prompter.confirm(QCoreApplication::translate("TfrmMain", "Are you sure you want to close %1?")
                                   .arg(QStringLiteral("Q8"))) == TModalResult::Yes;
  }
  return allowed;
}

}  // namespace TMainState
