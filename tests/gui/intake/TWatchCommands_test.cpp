/*
 * Tests the watch-folder feature in two parts: the check TdlgWatchFolder makes on the entered
 * folder when accepted, and TWatchCommands run against a real temporary folder. The command test
 * records each file passed to its callback and sets the watch with setWatch. It then writes files
 * while pumping the event loop so the watcher can notice them.
 */
#include "StandalonePage.h"

#include "intake/TWatchCommands.h"
#include "intake/TdlgWatchFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

namespace {

TEST(WatchFolderDialog, OkChecksTheWatchedFolder) {
  TTestDir dir;
  TScriptedPrompter prompter;
  const struct {
    bool active;
    QString folder;
    const char* warning;  // "" when accepted
  } cases[] = {
      {true, QString(), "You have not entered a directory to watch!"},
      {true, dir.file(QStringLiteral("missing")), "The folder you have entered cannot be located!"},
      {true, dir.path(), ""},
      {false, QString(), ""},  // turning the watch off needs no folder
  };
  for (const auto& c : cases) {
    TdlgWatchFolder dialog(prompter, c.folder, c.active);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtWatchFolder"))->isEnabled(), c.active);
    // Counting messages first lets the check below see only what this accept added.
    const qsizetype before = prompter.messages().size();
    dialog.accept();
    const bool accepted = dialog.result() == QDialog::Accepted;
    EXPECT_EQ(accepted, !*c.warning) << c.warning;
    if (*c.warning) {
      ASSERT_GT(prompter.messages().size(), before);
      EXPECT_TRUE(prompter.messages().last().contains(QLatin1String(c.warning))) << c.warning;
    }
  }
}

// The command shows each new file once it is complete, never one still
// being written, and nothing while a dialog is up.
TEST(WatchCommands, ShowsEachCompleteNewFile) {
  StandalonePage page;
  QStringList shown;
  TWatchCommands commands(page.services, {[&shown](const QString& file) { shown << file; }});
  QMenu menu;
  commands.build(&menu);
  EXPECT_EQ(menu.actions().value(0), page.commands.action(QStringLiteral("actWatchFolder")));

  TTestDir folder;
  ASSERT_TRUE(commands.setWatch(folder.path()));
  EXPECT_EQ(page.settings.watchDirectoryDirectory, folder.path());
  // processEvents returns once nothing is pending, so this keeps pumping until the full time has
  // passed, which gives file-system notices and timers the chance to fire.
  const auto spin = [](int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  QFile file(folder.file(QStringLiteral("one.jpg")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("half");
  file.flush();
  // The file is still open after the flush, so after 200 ms nothing has been shown; only the close
  // makes it complete.
  spin(200);
  EXPECT_TRUE(shown.isEmpty());
  file.close();
  spin(300);
  EXPECT_EQ(shown, QStringList{folder.file(QStringLiteral("one.jpg"))});

  page.flags.dialogShown = true;
  TestFiles::write(folder.file(QStringLiteral("two.jpg")), "two");
  spin(300);
  EXPECT_EQ(shown.size(), 1) << "shown while a dialog was up";
  page.flags.dialogShown = false;
  TestFiles::write(folder.file(QStringLiteral("three.jpg")), "three");
  spin(300);
  // Index 1 is three.jpg, so two.jpg, written while the dialog was up, was dropped rather than
  // held back for later.
  EXPECT_EQ(shown.value(1), folder.file(QStringLiteral("three.jpg")));

  // An empty folder turns watching off and still succeeds, after which four.jpg is ignored.
  ASSERT_TRUE(commands.setWatch({}));
  TestFiles::write(folder.file(QStringLiteral("four.jpg")), "four");
  spin(200);
  EXPECT_EQ(shown.size(), 2);

  // A folder that does not exist makes setWatch fail and report an error through the prompter.
  EXPECT_FALSE(commands.setWatch(folder.file(QStringLiteral("missing"))));
  ASSERT_FALSE(page.prompter.messages().isEmpty());
  EXPECT_TRUE(page.prompter.messages().last().startsWith(QLatin1String("Error setting Watch Folder")));
}

}  // namespace
