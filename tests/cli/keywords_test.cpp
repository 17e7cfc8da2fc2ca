#include "CliCatalog.h"
#include "CliRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(CliKeywords, KeywordsGroupsTagsAndDefaults) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  TestFiles::write(home.file(QStringLiteral("pics/a.jpg")), "a");
  TestFiles::write(home.file(QStringLiteral("pics/b.jpg")), "b");
  const QStringList base{QStringLiteral("--catalog"), catalog};
  const auto run = [&](const QStringList& arguments) { return runCli(base + arguments); };
  const QString a = home.file(QStringLiteral("pics/a.jpg"));
  const QString b = home.file(QStringLiteral("pics/b.jpg"));

  struct Step {
    QStringList arguments;
    int exitCode;
  };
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
  for (const Step& step : steps) {
    const CliResult r = run(step.arguments);
    EXPECT_EQ(r.exitCode, step.exitCode) << step.arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
  }

  CliResult r = runCli(QStringList{QStringLiteral("--json")} + base + QStringList{QStringLiteral("keyword"), QStringLiteral("list")});
  ASSERT_EQ(r.exitCode, 0);
  const QJsonArray keywords = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(keywords.size(), 2);
  EXPECT_EQ(keywords[0][QStringLiteral("KeywordName")].toString(), QStringLiteral("Holiday"));
  EXPECT_EQ(keywords[1][QStringLiteral("KeywordName")].toString(), QStringLiteral("Sea"));
  EXPECT_EQ(keywords[1][QStringLiteral("KeywordGroup")].toString(), QStringLiteral("Spots"));

  r = run({QStringLiteral("group"), QStringLiteral("list")});
  EXPECT_EQ(r.out, QStringLiteral("Spots\n"));
  r = run({QStringLiteral("default-keywords"), home.file(QStringLiteral("pics")), QStringLiteral("--remove"),
           QStringLiteral("Holiday")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.isEmpty());
}
