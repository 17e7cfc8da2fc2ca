#include "CliCatalog.h"
#include "CliRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(CliSearch, KeywordsTextFiltersAndErrors) {
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QStringList base{QStringLiteral("--catalog"), catalog};
  const auto run = [&](const QStringList& arguments) { return runCli(base + arguments); };
  const auto pic = [&](const char* name) {
    return home.file(QStringLiteral("pics/") + QString::fromLatin1(name));
  };
  TestFiles::write(pic("a.jpg"), QByteArray(3000, 'a'));
  TestFiles::write(pic("b.jpg"), "b");
  TestFiles::write(pic("c.jpg"), "c");
  for (const QStringList& step :
       QList<QStringList>{{"add", home.file(QStringLiteral("pics"))},
                          {"keyword", "add", "Sun", "--group", "Sky"},
                          {"keyword", "add", "Moon", "--group", "Sky"},
                          {"tag", pic("a.jpg"), "--keyword", "Sun", "--keyword", "Moon"},
                          {"tag", pic("b.jpg"), "--keyword", "Sun"},
                          {"describe", pic("c.jpg"), "--text", "say \"Description\" 100%"}}) {
    const CliResult r = run(step);
    ASSERT_EQ(r.exitCode, 0) << step.join(u' ').toStdString() << ": " << r.err.toStdString();
  }

  struct Case {
    QStringList arguments;
    int exitCode;
    QStringList names;  // file names in the order printed
  };
  const QList<Case> cases = {
      {{"--any", "Sun,Moon"}, 0, {"a.jpg", "b.jpg"}},
      {{"--all", "Sky"}, 0, {"a.jpg"}},
      {{"--exclude", "Moon"}, 0, {"b.jpg", "c.jpg"}},
      {{"--text", "DESCRIPTION", "--field", "description"}, 0, {"c.jpg"}},
      {{"--text", "\"Description\"", "--field", "description", "--match-case"}, 0, {"c.jpg"}},
      {{"--text", "%", "--field", "description"}, 0, {"c.jpg"}},
      {{"--text", "'", "--field", "description"}, 0, {}},
      {{"--min-size", "2048"}, 0, {"a.jpg"}},
      {{"--ext", "*.JPG", "--max-size", "10"}, 0, {"b.jpg", "c.jpg"}},
      {{"--no-keywords"}, 0, {"c.jpg"}},
      {{"--no-keywords", "--min-size", "2"}, 0, {}},
      {{"--no-keywords", "--any", "Sun"}, 2, {}},
      {{"--any", "Nothing"}, 2, {}},
      {{"--after", "13/12/2026"}, 2, {}},
      {{"--field", "colour", "--text", "x"}, 2, {}},
      {{"--any", "Sun", "--text", "x"}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const CliResult r = run(QStringList{QStringLiteral("--json"), QStringLiteral("search")} + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    if (c.exitCode != 0) {
      EXPECT_TRUE(r.err.startsWith(u"tallyframe-cli: search: ")) << r.err.toStdString();
      continue;
    }
    QStringList names;
    for (const QJsonValue& row : QJsonDocument::fromJson(r.out.toUtf8()).array())
      names << row[QStringLiteral("Filename")].toString();
    EXPECT_EQ(names, c.names);
  }

  // The plain form: Score first for --any, then FileID, size, date and full name.
  const CliResult r = run({QStringLiteral("search"), QStringLiteral("--any"), QStringLiteral("Sun,Moon")});
  ASSERT_EQ(r.exitCode, 0);
  const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(u"2\t")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(pic("a.jpg")));
  EXPECT_TRUE(lines[1].startsWith(u"1\t"));
}
