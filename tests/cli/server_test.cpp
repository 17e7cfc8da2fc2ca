#include "CliRunner.h"
#include "TPgTestCluster.h"
#include "TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The settings and data folders of a test's own, so that no run changes the
// catalogs another knows.
QStringList settingsIn(const TTestDir& home) {
  return {QStringLiteral("XDG_CONFIG_HOME=") + home.file(QStringLiteral("config")),
          QStringLiteral("XDG_DATA_HOME=") + home.file(QStringLiteral("data"))};
}

// A catalog on a server: made and inspected from the command line; what
// does not work on one yet says so, and no password is ever taken from the
// address.
TEST(CliServer, CreateInfoAndWhatIsRefused) {
  const QString address = TPgTestCluster::newDatabase();
  ASSERT_FALSE(address.isEmpty());
  TTestDir home;
  const QStringList environment = settingsIn(home);
  CliResult r = runCli({"catalog", "create", address, "--name", "Studio"}, {}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("Created catalog Studio in ") + address)) << r.out.toStdString();

  r = runCli({"--catalog", address, "catalog", "info", "--json"}, {}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject info = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(info.value(QStringLiteral("DBName")).toString(), QStringLiteral("Studio"));
  EXPECT_EQ(info.value(QStringLiteral("Files")).toInt(), 0);

  r = runCli({"--catalog", address, "catalog", "optimise"}, {}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* command : {"check", "repair"}) {
    r = runCli({"--catalog", address, "catalog", command}, {}, environment);
    EXPECT_EQ(r.exitCode, 2) << command;
    EXPECT_TRUE(r.err.contains(QStringLiteral("administrator"))) << command << ": " << r.err.toStdString();
  }

  r = runCli({"catalog", "create", address, "--name", "Again"}, {}, environment);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("already holds"))) << r.err.toStdString();

  r = runCli({"--catalog", address, "files"}, {}, environment);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("is a catalog on a server"))) << r.err.toStdString();

  r = runCli({"catalog", "create", "postgresql://me:hunter2@localhost/photos", "--name", "X"}, {}, environment);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("~/.pgpass"))) << r.err.toStdString();
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("hunter2")));
  r = runCli({"--catalog", "postgresql://me:hunter2@localhost/photos", "catalog", "info"}, {}, environment);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("hunter2"))) << r.err.toStdString();
}

// A catalog moved to a server and back: the same counts at each step.
TEST(CliServer, CopyBothWays) {
  const QString address = TPgTestCluster::newDatabase();
  ASSERT_FALSE(address.isEmpty());
  TTestDir home;
  const QStringList environment = settingsIn(home);
  const QString folder = home.file(QStringLiteral("cat"));
  ASSERT_EQ(runCli({"catalog", "create", folder, "--name", "Home", "--examples"}, {}, environment).exitCode, 0);
  CliResult r = runCli({"catalog", "copy", folder, address, "--json"}, {}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject rows = QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("Rows")).toObject();
  EXPECT_EQ(rows.value(QStringLiteral("vkl_file")).toInt(), 5);
  const QString back = home.file(QStringLiteral("back"));
  r = runCli({"catalog", "copy", address, back}, {}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("Copied the catalog ") + address)) << r.out.toStdString();
  for (const QString& copy : {address, back}) {
    r = runCli({"--catalog", copy, "catalog", "info", "--json"}, {}, environment);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(info.value(QStringLiteral("DBName")).toString(), QStringLiteral("Home"));
    EXPECT_EQ(info.value(QStringLiteral("Files")).toInt(), 5);
    EXPECT_EQ(info.value(QStringLiteral("Keywords")).toInt(), 5);
  }
  // Never over a catalog.
  r = runCli({"catalog", "copy", back, folder}, {}, environment);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("holds a catalog already"))) << r.err.toStdString();
}

// Keywords and groups, kept the same way in a folder and on a server.
TEST(CliServer, KeywordsAndGroupsOnBothEngines) {
  TTestDir home;
  const QStringList environment = settingsIn(home);
  const QString server = TPgTestCluster::newDatabase();
  ASSERT_FALSE(server.isEmpty());
  for (const QString& catalog : {home.file(QStringLiteral("cat")), server}) {
    SCOPED_TRACE(catalog.toStdString());
    ASSERT_EQ(runCli({"catalog", "create", catalog, "--name", "Words"}, {}, environment).exitCode, 0);
    const struct {
      QStringList arguments;
      int exitCode;
    } steps[] = {
        {{"keyword", "add", "Sea", "--group", "Places"}, 0},
        {{"keyword", "add", "SEA"}, 2},
        {{"keyword", "add", u"Élan"_qs}, 0},
        {{"keyword", "add", u"éLAN"_qs}, 2},
        {{"keyword", "add", "Sun"}, 0},
        {{"keyword", "rename", "Sun", "sea"}, 0},  // merges into Sea
        {{"group", "add", "Colours"}, 0},
        {{"group", "rename", "Places", "Spots"}, 0},
        {{"group", "delete", "Nothing"}, 2},
        {{"keyword", "delete", u"élan"_qs}, 0},
    };
    for (const auto& step : steps) {
      const CliResult r = runCli(QStringList{QStringLiteral("--catalog"), catalog} + step.arguments, {}, environment);
      EXPECT_EQ(r.exitCode, step.exitCode) << step.arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
    }
    CliResult r = runCli({"--catalog", catalog, "keyword", "list", "--json"}, {}, environment);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray keywords = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(keywords.size(), 1);
    EXPECT_EQ(keywords.at(0)[QStringLiteral("KeywordName")].toString(), QStringLiteral("Sea"));
    EXPECT_EQ(keywords.at(0)[QStringLiteral("KeywordGroup")].toString(), QStringLiteral("Spots"));
    r = runCli({"--catalog", catalog, "group", "list"}, {}, environment);
    EXPECT_EQ(r.out, QStringLiteral("Colours\nSpots\n"));
  }
}

}  // namespace
