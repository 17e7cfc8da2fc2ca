/*
 * Checks TMainState's decisions as functions of flags: what an idle pass posts, and when it ends
 * the program or shows a file. It also covers how the start-up command line is consumed once, how
 * a second start's arguments are handed over, and the order of the questions asked before closing.
 * Each idle case starts from readyFlags and changes only a few flags, and the posted message
 * numbers are compared as an ordered list.
 */
#include "app/TMainState.h"

#include "TScriptedPrompter.h"

#include <QSet>

#include <gtest/gtest.h>

namespace M = TMainMessage;

namespace {

// Clears the start-up conditions so that, in the cases below, only the flags a case sets decide
// what idle does.
TMainFlags readyFlags() {
  TMainFlags flags;
  flags.notReady = false;
  flags.displayReady = true;
  flags.commandLinePending = false;
  return flags;
}

// Keeps only the message numbers, in posting order, so the comparison checks which messages were
// posted and in what order, but not their arguments.
QList<int> numbers(const TIdleOutcome& outcome) {
  QList<int> out;
  for (const TPostedMessage& m : outcome.posts) out.append(m.number);
  return out;
}

}  // namespace

TEST(TMainState, IdleDecisions) {
  struct Case {
    const char* name;
    std::function<void(TMainFlags&)> set;
    QList<int> posts;
    bool terminate = false;
    QString showFile{};
  };
  // Suspension and termination suppress every post. A running load holds back the pending action,
  // and a keyword deletion holds back keyword refreshes. A close-windows request or a note ends
  // the pass, so later work waits. The fast reload replaces the plain one, and a slideshow holds
  // back thumbnail precaching.
  const QList<Case> cases = {
      {"quiet", [](TMainFlags&) {}, {}},
      {"suspended does nothing", [](TMainFlags& f) { f.idleSuspended = true; f.zoomPending = true; }, {}},
      {"terminate first", [](TMainFlags& f) { f.terminateRequested = true; f.zoomPending = true; }, {}, true},
      {"pending action and move", [](TMainFlags& f) { f.pendingAction = 7; f.pendingMove = "/x/"; },
       {M::kPendingAction, M::kQuickMove}},
      {"pending action waits for a load", [](TMainFlags& f) { f.pendingAction = 7; f.fileLoading = true; }, {}},
      {"folder and zoom", [](TMainFlags& f) { f.folderChangePending = true; f.zoomPending = true; },
       {M::kApplyFolderSelection, M::kApplyZoom}},
      {"keywords without dialog", [](TMainFlags& f) { f.keywordsDirty = true; }, {M::kRefreshKeywordViews}},
      {"keywords with dialog", [](TMainFlags& f) { f.groupsDirty = true; f.dialogShown = true; },
       {M::kRefreshKeywordTrees}},
      {"keywords not while deleting", [](TMainFlags& f) { f.keywordsDirty = true; f.keywordDeleteRunning = true; }, {}},
      {"close windows stops the pass", [](TMainFlags& f) { f.closeWindowsRequested = true; f.pendingFile = "/a.jpg"; },
       {M::kCloseSecondaryWindows}},
      {"pending file shown", [](TMainFlags& f) { f.pendingFile = "/a.jpg"; }, {}, false, "/a.jpg"},
      {"fast reload before plain", [](TMainFlags& f) { f.fastReloadRequested = true; f.reloadRequested = true; },
       {M::kReloadFast}},
      {"no reload while busy", [](TMainFlags& f) { f.reloadRequested = true; f.busy = true; }, {}},
      {"note stops the pass", [](TMainFlags& f) { f.noteRequested = 21; f.preloadPending = true; }, {M::kAdvisoryNote}},
      {"preload", [](TMainFlags& f) { f.preloadPending = true; }, {M::kPreload}},
      {"precache", [](TMainFlags& f) { f.precacheWanted = true; }, {M::kPrecacheThumbnails}},
      {"precache not during a slideshow", [](TMainFlags& f) { f.precacheWanted = true; f.slideshowRunning = true; }, {}},
  };
  for (const Case& c : cases) {
    TMainFlags flags = readyFlags();
    c.set(flags);
    const TIdleOutcome out = TMainState::idle(flags, {});
    EXPECT_EQ(numbers(out), c.posts) << c.name;
    EXPECT_EQ(out.terminate, c.terminate) << c.name;
    EXPECT_EQ(out.showFile, c.showFile) << c.name;
  }
}

TEST(TMainState, IdleConsumesTheCommandLineOnce) {
  TMainFlags flags = readyFlags();
  flags.commandLinePending = true;
  TIdleOutcome out = TMainState::idle(flags, "/MULTISHOW");
  ASSERT_EQ(out.posts.size(), 1);
  EXPECT_EQ(out.posts.first(), (TPostedMessage{M::kStartSlideshow, 1, 0}));
  // The same flags object is passed again, so idle must have marked the command line as consumed
  // in it; the repeat posts nothing.
  EXPECT_TRUE(TMainState::idle(flags, "/MULTISHOW").posts.isEmpty());

  flags.commandLinePending = true;
  out = TMainState::idle(flags, "/backup");
  EXPECT_TRUE(out.runBackup);
  // The first pass only asks for the backup; termination comes on the next pass.
  EXPECT_TRUE(TMainState::idle(flags, "/backup").terminate) << "the backup ends the program";
}

TEST(TMainState, HandoverOfASecondStart) {
  const QSet<QString> existing = {"/pics/a.jpg", "/Images/b.jpg"};
  const auto exists = [&](const QString& n) { return existing.contains(n); };
  using K = TMainState::THandover::Kind;
  // A file argument is handed over only if it exists. Switches match regardless of case, and an
  // empty list gives Nothing.
  EXPECT_EQ(TMainState::handover({"/pics/a.jpg"}, exists).kind, K::ShowFile);
  EXPECT_EQ(TMainState::handover({"/pics/a.jpg"}, exists).file, "/pics/a.jpg");
  EXPECT_EQ(TMainState::handover({"/Images/b.jpg"}, exists).kind, K::ShowFile);
  EXPECT_EQ(TMainState::handover({"/gone.jpg"}, exists).kind, K::Nothing);
  EXPECT_EQ(TMainState::handover({"/multishow"}, exists).kind, K::Multishow);
  EXPECT_EQ(TMainState::handover({"/SlideShow"}, exists).kind, K::Slideshow);
  EXPECT_EQ(TMainState::handover({"/BACKUP"}, exists).kind, K::Backup);
  EXPECT_EQ(TMainState::handover({}, exists).kind, K::Nothing);

  QStringList many;
  // Twelve arguments of 400 characters each: at most 10 are sent, and each is cut to 300
  // characters.
  for (int i = 0; i < 12; ++i) many << QString(400, QChar(u'a' + i));
  const QStringList sent = TMainState::handoverArguments(many);
  ASSERT_EQ(sent.size(), 10);
  EXPECT_EQ(sent.first().size(), 300);
}

TEST(TMainState, CloseQuestionsInOrder) {
  TMainFlags flags = readyFlags();
  QStringList asked;
  TMainState::TCloseQuestions questions;
  // Each question records that it was asked, so the order of the calls can be checked.
  questions.savePicture = [&] { asked << "picture"; return false; };
  questions.saveFavorites = [&] { asked << "favorites"; return true; };
  questions.confirmClosure = true;
  TScriptedPrompter prompter;
  // The picture question refused: favorites is still asked, the closing question is not.
  EXPECT_FALSE(TMainState::queryClose(flags, questions, prompter));
  EXPECT_EQ(asked, (QStringList{"picture", "favorites"}));

  // A null question is skipped.
  questions.savePicture = nullptr;
  questions.saveFavorites = [] { return false; };  // cancelled: no closing question
  EXPECT_FALSE(TMainState::queryClose(flags, questions, prompter));

  questions.saveFavorites = nullptr;
  // The scripted prompter answers the closing question No, then Yes, so the two calls below return
  // false and then true.
  prompter.expect("Are you sure you want to close Q8?", TPrompter::Reply::No)
      .expect("Are you sure you want to close Q8?", TPrompter::Reply::Yes);
  EXPECT_FALSE(TMainState::queryClose(flags, questions, prompter));
  EXPECT_TRUE(TMainState::queryClose(flags, questions, prompter));

  flags.notReady = true;  // closing during start-up is always allowed, without questions
  EXPECT_TRUE(TMainState::queryClose(flags, questions, prompter));
}
