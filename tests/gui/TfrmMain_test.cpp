#include "TScriptedPrompter.h"
#include "TestFiles.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Lets the event loop run and go idle a few times, as the real loop does
// (the idle pass runs only when the loop is about to wait).
void settle() {
  for (int i = 0; i < 5; ++i) {
    QTimer::singleShot(5, qApp, [] {});
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

TEST(TfrmMain, HasTitleAndThreeTabs) {
  TfrmMain window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Tallyframe Manager");
  ASSERT_EQ(window.tabs()->count(), 3);
  EXPECT_EQ(window.tabs()->tabText(0), "Database");
  EXPECT_EQ(window.tabs()->tabText(1), "Folders");
  EXPECT_EQ(window.tabs()->tabText(2), "Favorites");
}

TEST(TfrmMain, HandedOverFileIsShownAtIdleButDroppedUnderADialog) {
  TTestDir dir;
  TestFiles::write(dir.file("a.bkmk"), "");
  TfrmMain window;
  TScriptedPrompter prompter;
  window.setPrompter(prompter);
  window.show();
  settle();
  ASSERT_FALSE(window.flags().notReady);

  window.beginDialogDisplay();
  window.receiveArguments({dir.file("a.bkmk")});
  EXPECT_EQ(window.flags().pendingFile, dir.file("a.bkmk")) << "deferred, not run inside the dialog";
  settle();
  EXPECT_TRUE(window.flags().pendingFile.isEmpty());
  EXPECT_EQ(window.tabs()->currentIndex(), 0) << "dropped while the dialog was up";
  window.endDialogDisplay();
  settle();
  EXPECT_EQ(window.tabs()->currentIndex(), 0) << "and not shown later either";

  window.receiveArguments({dir.file("a.bkmk")});
  settle();
  EXPECT_EQ(window.tabs()->currentIndex(), 2) << "a favorites file opens the Favorites tab";
}

TEST(TfrmMain, MissingFileAndUnknownHandOverWarn) {
  TfrmMain window;
  TScriptedPrompter prompter;
  window.setPrompter(prompter);
  window.show();
  settle();
  window.directShow("/no/such/file.jpg", true, true);
  window.receiveArguments({"/no/such/file.jpg"});
  EXPECT_EQ(prompter.messages(), (QStringList{"Error processing file, it may be corrupted or no longer be available.",
                                              "A file was launched but cannot be displayed"}));
}

TEST(TfrmMain, PostedMessagesAreHandledAfterTheCurrentEvent) {
  TfrmMain window;
  QList<int> handled;
  QObject::connect(&window, &TfrmMain::messageHandled, [&](int number) { handled.append(number); });
  window.flags().notReady = false;
  window.flags().keywordsDirty = true;
  window.doIdle();
  EXPECT_EQ(handled.count(), 0) << "posted, not sent";
  settle();
  ASSERT_GE(handled.count(), 1);
  EXPECT_EQ(handled.first(), TMainMessage::kRefreshKeywordViews);
  EXPECT_FALSE(window.flags().keywordsDirty);
}

TEST(TfrmMain, TerminateClosesWithoutQuestions) {
  TfrmMain window;
  TScriptedPrompter prompter;  // fails the test on any question
  window.setPrompter(prompter);
  window.show();
  settle();
  window.terminate();
  EXPECT_FALSE(window.isVisible());
}
