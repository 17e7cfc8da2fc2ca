/*
 * Exercises TFolderHistory's bounded list of visited folders and stepping through it. It checks
 * the portable form that swaps a shell folder's path for its quoted name, and shell folders read
 * from the XDG user-dirs file. It also checks that recent and favourite folders are saved to a
 * folder and loaded back. Histories are built from explicit shell-folder lists, except in one test
 * that points HOME and XDG_CONFIG_HOME at a temporary folder before calling standardShellFolders.
 */
#include "search/TFolderHistory.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The second folder has an empty path, so its portable name cannot be turned back into a real
// folder.
TFolderHistory withPictures(const QString& pictures) {
  return TFolderHistory({{QStringLiteral("My Pictures"), pictures}, {QStringLiteral("My Documents"), QString()}});
}

}  // namespace

TEST(FolderHistory, VisitedFoldersKeepThirtyAndMoveRevisitsToTheEnd) {
  TFolderHistory history(QList<TFolderHistory::TShellFolder>{});
  // After 31 visits only the newest kVisitedLimit remain, starting at /f2, so /f1 was dropped; the
  // stored names lose their trailing slash.
  for (int i = 1; i <= 31; ++i) history.addVisited(QStringLiteral("/f%1/").arg(i));
  ASSERT_EQ(history.visited().size(), TFolderHistory::kVisitedLimit);
  EXPECT_EQ(history.visited().first(), QStringLiteral("/f2"));
  EXPECT_EQ(history.visited().last(), QStringLiteral("/f31"));

  // Revisiting a listed folder moves it to the end instead of adding a copy, so the size stays at
  // the limit.
  history.addVisited(QStringLiteral("/f5"));
  EXPECT_EQ(history.visited().size(), TFolderHistory::kVisitedLimit);
  EXPECT_EQ(history.visited().last(), QStringLiteral("/f5"));
  EXPECT_EQ(history.visitedNeighbour(1), QString());
  // Stepping back from the newest entry gives /f31, a step forward returns to /f5, and a step past
  // the end gives an empty string.
  EXPECT_EQ(history.stepVisited(-1), QStringLiteral("/f31"));
  EXPECT_EQ(history.stepVisited(1), QStringLiteral("/f5"));
  EXPECT_EQ(history.stepVisited(1), QString());
}

TEST(FolderHistory, PortableFormReplacesWholeFolderNamesOnly) {
  const TFolderHistory history = withPictures(QStringLiteral("/home/ann/Pictures"));
  const struct {
    const char* real;
    const char* portable;
  } cases[] = {
      {"/home/ann/Pictures", "\"My Pictures\""},
      {"/home/ann/Pictures/", "\"My Pictures\""},
      {"/home/ann/Pictures/2024/Kyōto", "\"My Pictures\"/2024/Kyōto"},
      {"/home/ann/Pictures2", "/home/ann/Pictures2"},
      {"/home/ann/pictures/x", "/home/ann/pictures/x"},  // names compare exactly
      {"/srv/photos", "/srv/photos"},
  };
  // Pictures2 shares the prefix but not a whole folder name, and a difference in case is no match,
  // so both stay unchanged.
  for (const auto& c : cases) {
    const QString real = QString::fromUtf8(c.real);
    const QString portable = QString::fromUtf8(c.portable);
    EXPECT_EQ(history.toPortable(real), portable) << c.real;
    // And back: the real folder without its trailing "/".
    EXPECT_EQ(history.fromPortable(portable), real.endsWith(u'/') ? real.chopped(1) : real) << c.portable;
  }
  // My Documents maps to an empty path, so fromPortable returns empty and sets the flag.
  bool unmapped = false;
  EXPECT_EQ(history.fromPortable(QStringLiteral("\"My Documents\"/Letters"), &unmapped), QString());
  EXPECT_TRUE(unmapped);
}

TEST(FolderHistory, UserFolderThatIsHomeItselfClaimsNothing) {
  TTestDir home;
  const QByteArray oldHome = qgetenv("HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  // HOME is set without its trailing slash, and the user-dirs file puts pictures at home itself
  // and music one level below it.
  qputenv("HOME", home.path().chopped(1).toUtf8());
  qputenv("XDG_CONFIG_HOME", home.file(".config").toUtf8());
  TestFiles::write(home.file(".config/user-dirs.dirs"),
                   "XDG_PICTURES_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
  const QList<TFolderHistory::TShellFolder> folders = TFolderHistory::standardShellFolders();
  // The environment is restored right after standardShellFolders, the only call here that reads
  // it.
  qputenv("HOME", oldHome);
  if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", oldConfig);

  const TFolderHistory history(folders);
  const QString inHome = home.file("Letters");
  EXPECT_EQ(history.toPortable(inHome), inHome);
  EXPECT_EQ(history.toPortable(home.file("Music/Bach")), QStringLiteral("\"My Music\"/Bach"));
}

TEST(FolderHistory, RecentAndFavouriteFilesRoundTripInUtf8) {
  TTestDir dir;
  TFolderHistory history = withPictures(QStringLiteral("/home/ann/Pictures"));
  for (int i = 0; i < 20; ++i) history.addRecent(QStringLiteral("/data/%1").arg(i));
  history.addRecent(QStringLiteral("/home/ann/Pictures/Фото"));
  EXPECT_EQ(history.recent().size(), TFolderHistory::kRecentLimit);
  // The newest recent folder comes first, stored in its portable form.
  EXPECT_EQ(history.recent().first(), QStringLiteral("\"My Pictures\"/Фото"));
  EXPECT_TRUE(history.addFavourite(QStringLiteral("/mnt/写真")));
  // The same folder with a trailing slash counts as already present.
  EXPECT_FALSE(history.addFavourite(QStringLiteral("/mnt/写真/")));
  EXPECT_TRUE(history.addFavourite(QStringLiteral("/data/3")));
  ASSERT_TRUE(history.save(dir.path()));
  EXPECT_TRUE(TestFiles::read(dir.file("favdir.txt")).startsWith(QStringLiteral("/mnt/写真").toUtf8()));

  TFolderHistory again = withPictures(QStringLiteral("/home/ann/Pictures"));
  EXPECT_FALSE(again.hasFavouritesFile());
  again.load(dir.path());
  EXPECT_TRUE(again.hasFavouritesFile());
  EXPECT_EQ(again.recent(), history.recent());
  EXPECT_EQ(again.favourites(), history.favourites());
  // Removing a favourite takes it out of the recent folders too.
  again.removeFavourite(QStringLiteral("/data/3"));
  EXPECT_EQ(again.favourites(), QStringList{QStringLiteral("/mnt/写真")});
  EXPECT_FALSE(again.recent().contains(QStringLiteral("/data/3")));
}
