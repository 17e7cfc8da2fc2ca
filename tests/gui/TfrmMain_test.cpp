/*
 * Drives a real TfrmMain window through its hand-over, idle and closing paths, and checks the
 * tabs, the flags and what the scripted prompter records. A file handed over through
 * receiveArguments is parked in flags().pendingFile and acted on only once the event loop runs.
 * While beginDialogDisplay is in force, such a file is dropped, but a slideshow request waits
 * until endDialogDisplay. Several tests connect to messageHandled to see which posted message
 * numbers reach the window. The later tests use AttachedWindow, a window bound to a test catalog.
 */
#include "AttachedWindow.h"

#include <QFile>
#include <QTabWidget>

#include <sys/stat.h>

// The tabs are checked by index and text, and later tests rely on the same order (tab 1 is
// Folders, tab 2 is Favorites), so reordering them breaks more than this test.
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
  // An empty file is enough, because all that is checked is which tab the hand-over selects.
  TestFiles::write(dir.file("a.bkmk"), "");
  TfrmMain window;
  TScriptedPrompter prompter;
  window.setPrompter(prompter);
  window.show();
  settle();
  // The window must have finished starting up, so that what follows tests the dialog rule and not
  // start-up.
  ASSERT_FALSE(window.flags().notReady);

  window.beginDialogDisplay();
  window.receiveArguments({dir.file("a.bkmk")});
  EXPECT_EQ(window.flags().pendingFile, dir.file("a.bkmk")) << "deferred, not run inside the dialog";
  settle();
  // After one pass of the loop, pendingFile is cleared whether the file was shown or, as here,
  // discarded.
  EXPECT_TRUE(window.flags().pendingFile.isEmpty());
  EXPECT_EQ(window.tabs()->currentIndex(), 0) << "dropped while the dialog was up";
  window.endDialogDisplay();
  settle();
  EXPECT_EQ(window.tabs()->currentIndex(), 0) << "and not shown later either";

  // The same file handed over with no dialog up is shown this time, which proves the earlier drop
  // came from the dialog and not from the file.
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
  settle();
  // The list fixes the order: the load error from directShow comes before the warning for the
  // hand-over of the same missing path.
  EXPECT_EQ(prompter.messages(), (QStringList{"Error processing file, it may be corrupted or no longer be available.",
                                              "A file was launched but cannot be displayed"}));
}

TEST(TfrmMain, AFifoHandedOverIsNotReadAndDoesNotHang) {
  TTestDir dir;
  const QString fifo = dir.file("picture.jpg");
  // A named pipe with a picture's name would block any read while nothing writes to it, so the
  // test passes only if directShow returns without reading it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  TfrmMain window;
  TScriptedPrompter prompter;
  window.setPrompter(prompter);
  window.show();
  settle();
  window.directShow(fifo, true, true);
  // Getting here at all is the main check; the window stays on the Folders tab.
  EXPECT_EQ(window.tabs()->currentIndex(), 1);
}

TEST(TfrmMain, HandedOverSlideshowWaitsUntilTheDialogCloses) {
  TfrmMain window;
  TScriptedPrompter prompter;
  window.setPrompter(prompter);
  QList<int> handled;
  QObject::connect(&window, &TfrmMain::messageHandled, [&](int number) { handled.append(number); });
  window.show();
  settle();
  window.beginDialogDisplay();
  // /MULTISHOW is a switch, not a file; its kStartSlideshow message is held while the dialog is up
  // and handled only after endDialogDisplay and one more pass of the loop.
  window.receiveArguments({"/MULTISHOW"});
  settle();
  EXPECT_FALSE(handled.contains(TMainMessage::kStartSlideshow)) << "never inside the dialog";
  window.endDialogDisplay();
  settle();
  EXPECT_TRUE(handled.contains(TMainMessage::kStartSlideshow));
}

TEST(TfrmMain, PostedMessagesAreHandledAfterTheCurrentEvent) {
  TfrmMain window;
  QList<int> handled;
  QObject::connect(&window, &TfrmMain::messageHandled, [&](int number) { handled.append(number); });
  // The flags are set by hand instead of calling show(); keywordsDirty is what gives doIdle work
  // to post.
  window.flags().notReady = false;
  window.flags().keywordsDirty = true;
  window.doIdle();
  EXPECT_EQ(handled.count(), 0) << "posted, not sent";
  settle();
  ASSERT_GE(handled.count(), 1);
  // The keyword refresh must be the first message handled, and handling it clears the dirty flag.
  EXPECT_EQ(handled.first(), TMainMessage::kRefreshKeywordViews);
  EXPECT_FALSE(window.flags().keywordsDirty);
}

TEST(TfrmMain, TerminateClosesWithoutQuestions) {
  TfrmMain window;
  TScriptedPrompter prompter;  // fails the test on any question
  window.setPrompter(prompter);
  window.show();
  settle();
  // No settle is needed: terminate hides the window at once, and the prompter would fail the test
  // on any question.
  window.terminate();
  EXPECT_FALSE(window.isVisible());
}

TEST(TfrmMain, AttachedWindowShowsTheCatalogInItsCaption) {
  AttachedWindow w;
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabDatabase);
  // Only the start of the caption is fixed by this catalog, so the bracketed rest is not compared.
  EXPECT_TRUE(w.window.windowTitle().startsWith(QStringLiteral("Q8 - Search on Database: Test (")));
}

TEST(TfrmMain, APasswordNotGivenWithTemperamentalClosesTheWindow) {
  AttachedWindow w;
  emit w.catalog.terminateRequested();
  EXPECT_TRUE(w.window.isVisible()) << "not inside the command that asked";
  settle();
  // The close arrives one pass of the loop after the signal, not during the emit.
  EXPECT_FALSE(w.window.isVisible());
}

TEST(TfrmMain, AddAndRemoveTheShownFile) {
  AttachedWindow w;
  const QString file = w.picture(QStringLiteral("a.png"));
  w.window.directShow(file, false, false);
  ASSERT_EQ(w.window.currentFile(), file);
  // Adding a file outside the source folders asks first; choice 0 accepts, and the prompts shown
  // are streamed on failure to explain it.
  w.prompter.expectChoice(QStringLiteral("which is not included in your source folders"), 0);
  ASSERT_TRUE(w.window.addCurrentFileToDatabase(true)) << w.prompter.shown().join('\n').toStdString();
  // fullNameToFileID gives 1 or more for a catalogued file and a negative value once it is gone.
  EXPECT_GE(w.catalog.fullNameToFileID(file), 1);
  w.prompter.expect(QStringLiteral("Remove a.png from the database?"), TPrompter::Reply::Yes);
  // With false, the same call removes the file, after a Yes to the confirmation.
  ASSERT_TRUE(w.window.addCurrentFileToDatabase(false));
  EXPECT_LT(w.catalog.fullNameToFileID(file), 0);
}

TEST(TfrmMain, AddFolderChecksAKnownSourceFolderForNewFiles) {
  AttachedWindow w;
  const QString first = w.picture(QStringLiteral("a.png"));
  w.window.directShow(first, false, false);
  w.prompter.expectChoice(QStringLiteral("which is not included in your source folders"), 0);
  ASSERT_TRUE(w.window.addCurrentFileToDatabase(true));  // the folder becomes a source folder
  const QString second = w.picture(QStringLiteral("b.png"));
  w.prompter.expect(QStringLiteral("has already been inserted into the database"), TPrompter::Reply::Yes);
  // Because pics is a source folder now, adding it again asks about the already-inserted a.png,
  // and with Yes it also picks up the new b.png.
  EXPECT_TRUE(w.window.addFolderToDatabase(w.dir.file(QStringLiteral("pics"))));
  EXPECT_GE(w.catalog.fullNameToFileID(second), 1);
}
