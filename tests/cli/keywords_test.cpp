/*
 * Runs the command-line program's keyword commands against a fresh catalog in a temporary home,
 * checks each step's exit code, then reads the final state back through JSON and plain listings.
 * The first test is one sequence whose steps build on each other (default keywords on a folder, a
 * clash in case only, a rename that merges), so their order matters. The second feeds file names
 * through --files-from, from a list file or from standard input, and checks which files end up
 * tagged.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(CliKeywords, KeywordsGroupsTagsAndDefaults) {
  TTestDir home;
  // The catalog path ends in a slash and sits inside home, beside the pictures it will hold.
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  TestFiles::write(home.file(QStringLiteral("pics/a.jpg")), "a");
  TestFiles::write(home.file(QStringLiteral("pics/b.jpg")), "b");
  const QStringList base{QStringLiteral("--catalog"), catalog};
  // Every step gets --catalog prepended, so each one works on the same catalog.
  const auto run = [&](const QStringList& arguments) { return runCli(base + arguments); };
  const QString a = home.file(QStringLiteral("pics/a.jpg"));
  const QString b = home.file(QStringLiteral("pics/b.jpg"));

  struct Step {
    QStringList arguments;
    int exitCode;
  };
  // Exit 0 means the step succeeded and 2 that it was refused. The later listing shows what the
  // refused steps did not create: "SEA" clashes with Sea in case only, "--grup" is an unknown
  // option, and Ghost is named for a file that does not exist.
  const QList<Step> steps = {
      {{"add", a}, 0},
      {{"default-keywords", home.file(QStringLiteral("pics")), "--add", "Holiday"}, 0},
      {{"add", b}, 0},  // receives Holiday
      {{"keyword", "add", "Sea", "--group", "Places"}, 0},
      {{"keyword", "add", "SEA"}, 2},
      {{"keyword", "add", "Misspelt", "--grup", "Places"}, 2},  // creates nothing
      {{"tag", a, b, "--keyword", "Sea", "--keyword", "Sun"}, 0},
      {{"untag", b, "--keyword", "Sun"}, 0},
      {{"keyword", "rename", "Sun", "sea"}, 0},  // merges into Sea
      {{"group", "rename", "Places", "Spots"}, 0},
      {{"group", "delete", "Nothing"}, 2},
      {{"tag", home.file(QStringLiteral("pics/none.jpg")), "--keyword", "Sea"}, 2},
      {{"tag", home.file(QStringLiteral("pics/none.jpg")), "--keyword", "Ghost"}, 2},  // creates no keyword
      {{"default-keywords", home.file(QStringLiteral("elsewhere"))}, 2},
  };
  // A failing step does not stop the loop; the message names the step's arguments and its stderr.
  for (const Step& step : steps) {
    const CliResult r = run(step.arguments);
    EXPECT_EQ(r.exitCode, step.exitCode) << step.arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
  }

  // --json comes before --catalog, so it is given as a global option rather than after the
  // subcommand.
  CliResult r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("keyword"), QStringLiteral("list")});
  ASSERT_EQ(r.exitCode, 0);
  const QJsonArray keywords = QJsonDocument::fromJson(r.out.toUtf8()).array();
  // Two keywords are left: Sun was merged into Sea by the rename to "sea", and Misspelt and Ghost
  // were never made.
  ASSERT_EQ(keywords.size(), 2);
  EXPECT_EQ(keywords[0][QStringLiteral("KeywordName")].toString(), QStringLiteral("Holiday"));
  EXPECT_EQ(keywords[1][QStringLiteral("KeywordName")].toString(), QStringLiteral("Sea"));
  // Sea was added to Places, and the group rename carried it over to Spots.
  EXPECT_EQ(keywords[1][QStringLiteral("KeywordGroup")].toString(), QStringLiteral("Spots"));

  r = run({QStringLiteral("group"), QStringLiteral("list")});
  // Plain group listing prints one name per line; only Spots remains because deleting "Nothing"
  // was refused.
  EXPECT_EQ(r.out, QStringLiteral("Spots\n"));
  // Removing the folder's default keyword succeeds and prints nothing.
  r = run({QStringLiteral("default-keywords"), home.file(QStringLiteral("pics")), QStringLiteral("--remove"),
           QStringLiteral("Holiday")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.isEmpty());
}

// Names from a list (a file, one a line; standard input, NUL-separated) join
// the ones given as arguments; a name not catalogued counts as a failure.
TEST(CliKeywords, TagTakesNamesFromAList) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  QStringList names;
  // "b c.jpg" has a space, so the list lines must not be split on spaces.
  for (const char* name : {"pics/a.jpg", "pics/b c.jpg", "pics/d.jpg", "pics/e.jpg"}) {
    names << home.file(QString::fromLatin1(name));
    TestFiles::write(names.last(), name);
  }
  const QStringList base{QStringLiteral("--catalog"), catalog};
  ASSERT_EQ(runCli(base + QStringList{QStringLiteral("add"), home.file(QStringLiteral("pics"))}).exitCode, 0);
  const QString list = home.file(QStringLiteral("list.txt"));
  // The list file names a.jpg and "b c.jpg", one per line.
  TestFiles::write(list, (names[0] + u'\n' + names[1] + u'\n').toUtf8());

  struct Case {
    QStringList arguments;
    QByteArray input;
    int exitCode;
  };
  // In order: a and "b c" get Sea. e (argument) and d (standard input) get Sun, while none.jpg is
  // not catalogued, so the result is exit 1 rather than 2. "b c" loses Sea through a single name
  // on standard input with a trailing newline. A missing list file and a call with no files at all
  // are both refused with exit 2.
  const QList<Case> cases = {
      {{"tag", "--files-from", list, "--keyword", "Sea"}, {}, 0},
      {{"tag", names[3], "--files-from", "-", "--keyword", "Sun"},
       names[2].toUtf8() + '\0' + home.file(QStringLiteral("pics/none.jpg")).toUtf8(), 1},
      {{"untag", "--files-from", "-", "--keyword", "Sea"}, names[1].toUtf8() + '\n', 0},
      {{"tag", "--files-from", home.file(QStringLiteral("missing.txt")), "--keyword", "Sea"}, {}, 2},
      {{"tag", "--keyword", "Sea"}, {}, 2},
  };
  for (const Case& c : cases) {
    const CliResult r = runCli(base + c.arguments, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
  }
  const CliResult r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("files")});
  ASSERT_EQ(r.exitCode, 0);
  QStringList tagged;
  // Only entries with KeywordAssigned count. a keeps Sea, d and e hold Sun, and "b c" has nothing
  // left after the untag.
  for (const QJsonValue file : QJsonDocument::fromJson(r.out.toUtf8()).array())
    if (file[QStringLiteral("KeywordAssigned")].toBool()) tagged << file[QStringLiteral("Filename")].toString();
  // Sorted, so the comparison does not depend on the listing's order.
  tagged.sort();
  EXPECT_EQ(tagged, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("d.jpg"), QStringLiteral("e.jpg")}));
}
