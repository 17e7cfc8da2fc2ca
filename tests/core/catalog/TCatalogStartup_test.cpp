/*
 * Tests where the program looks for its catalog at start and what it remembers afterwards. The
 * order is: a `/DB:` argument first, then the remembered DBPath setting (with its program-folder
 * form), then a catalog in the program folder, and finally a default under the user data folder.
 * Further tests cover the first-start dialog that creates a catalog, the close question after a
 * cancelled dialog, and the parsing of the recent-catalogs list. `restart()` from the fixture
 * gives a fresh start over the same settings and files, so the tests can check what one run leaves
 * for the next.
 */
#include "CatalogFixture.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TRecentCatalogs.h"

#include <QDir>

namespace {

using Reply = TPrompter::Reply;
using CatalogStartup = CatalogFixture;

// The switch is matched without case and with surrounding spaces trimmed, and it wins over DBPath.
// A leading `%` means the program folder, with or without a following slash. Every result ends in
// a separator, and an argument that is not a switch is ignored.
TEST_F(CatalogStartup, ResolvesTheStartFolder) {
  TestFiles::write(home.file(QStringLiteral("program/sub/vkl_file.dat")), "");
  const struct {
    QStringList arguments;
    const char* dbPath;
    QString expected;
  } cases[] = {
      {{QStringLiteral("  /DB:  /photos/cat  ")}, "", QStringLiteral("/photos/cat/")},
      {{QStringLiteral("/db:/photos/Cat")}, "/other", QStringLiteral("/photos/Cat/")},
      {{}, "/photos/remembered", QStringLiteral("/photos/remembered/")},
      {{}, "%sub", paths.programFolder + QStringLiteral("sub/")},
      {{}, "%/sub/", paths.programFolder + QStringLiteral("sub/")},
      {{}, "", paths.userData + QStringLiteral("DB/")},
      {{QStringLiteral("picture.jpg")}, "", paths.userData + QStringLiteral("DB/")},
  };
  for (const auto& c : cases) {
    // Each case overwrites DBPath, so no case depends on the one before it.
    settings.writeString({}, QStringLiteral("DBPath"), QString::fromLatin1(c.dbPath));
    EXPECT_EQ(TdmCatalogData::resolveStartDirectory(c.arguments, settings, paths), c.expected) << c.dbPath;
  }
  // A catalog in the program folder itself is used when nothing is remembered.
  TestFiles::write(paths.programFolder + QStringLiteral("vkl_file.dat"), "");
  // With DBPath cleared, the catalog found in the program folder is chosen ahead of the default
  // under user data.
  settings.writeString({}, QStringLiteral("DBPath"), QString());
  EXPECT_EQ(TdmCatalogData::resolveStartDirectory({}, settings, paths), paths.programFolder);
}

// A catalog created under the program folder is remembered as "%catalogs/main/". That relative
// form still finds it after the whole folder is renamed.
TEST_F(CatalogStartup, ProgramFolderFormSurvivesAMoveOfTheProgram) {
  ASSERT_TRUE(data().createDatabase(paths.programFolder + QStringLiteral("catalogs/main"), QStringLiteral("Main"), false));
  data().shutdown();
  EXPECT_EQ(settings.readString({}, QStringLiteral("DBPath")), QStringLiteral("%catalogs/main/"));
  restart();
  // The whole program folder moves; the setting still finds the catalog.
  const QString movedProgram = home.file(QStringLiteral("moved-program/"));
  ASSERT_TRUE(QDir().rename(paths.programFolder, movedProgram));
  // Only the folder known to the paths changes; the setting still reads "%catalogs/main/".
  paths.programFolder = movedProgram;
  ASSERT_TRUE(data().dmCatalogDataCreate({}));
  EXPECT_EQ(data().dbRecord().directory, movedProgram + QStringLiteral("catalogs/main/"));
}

// The prompt fills in name and folder and creates the catalog itself. `asked` counts its calls.
// The `/LOG` argument must make a log.txt appear in the state folder.
TEST_F(CatalogStartup, FirstStartCreatesTheDefaultCatalogThroughTheDialog) {
  int asked = 0;
  data().setPathPrompt([&](QString& name, bool, QString& directory) {
    ++asked;
    name = QStringLiteral("VKL Default");
    directory = paths.defaultCatalog();
    return data().createDatabase(directory, name, true);
  });
  ASSERT_TRUE(data().dmCatalogDataCreate({QStringLiteral("/LOG")}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(data().dbRecord().name, QStringLiteral("VKL Default"));
  EXPECT_EQ(data().dbRecord().directory, paths.defaultCatalog());
  EXPECT_TRUE(QFile(paths.state + QStringLiteral("log.txt")).exists());
  data().shutdown();
  EXPECT_EQ(settings.readString({}, QStringLiteral("DBPath")), paths.defaultCatalog());

  // The next start opens it without asking.
  restart();
  // This prompt would raise `asked` and refuse, so `asked` staying at 1 proves the remembered
  // catalog opened without asking.
  data().setPathPrompt([&](QString&, bool, QString&) { return ++asked, false; });
  ASSERT_TRUE(data().dmCatalogDataCreate({}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(data().recentDatabases(), QStringList{QStringLiteral("VKL Default")});
}

// The same question is queued twice. After No the prompt runs again, and the Yes on the second
// round makes the start fail and mark the application as closing.
TEST_F(CatalogStartup, CancelledDialogAsksWhetherToClose) {
  data().setPathPrompt([](QString&, bool, QString&) { return false; });
  prompter.expect(QStringLiteral("Do you want to close Tallyframe Manager?"), Reply::No)
      .expect(QStringLiteral("Do you want to close Tallyframe Manager?"), Reply::Yes);
  EXPECT_FALSE(data().dmCatalogDataCreate({}));
  EXPECT_TRUE(data().applicationClosing());
}

// CRLF and LF both split lines, and blank or space-only lines and repeats are dropped. Eleven
// names keep the first ten, byte 0xE9 reads as "é", and withFirst moves an existing name to the
// front.
TEST(RecentCatalogs, ParsesAndLimitsTheList) {
  const struct {
    QByteArray bytes;
    QStringList names;
  } cases[] = {
      {"A\r\nB\r\n", {QStringLiteral("A"), QStringLiteral("B")}},
      {"A\n \n\nA\nB", {QStringLiteral("A"), QStringLiteral("B")}},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", QStringLiteral("1 2 3 4 5 6 7 8 9 10").split(u' ')},
      {"Caf\xe9\r\n", {QStringLiteral("Café")}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TRecentCatalogs::parse(c.bytes), c.names) << c.bytes.toStdString();
  EXPECT_EQ(TRecentCatalogs::withFirst({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B")),
            (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

}  // namespace
