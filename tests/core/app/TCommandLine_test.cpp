/*
 * Tests TCommandLine::parse, which sorts arguments into an action, a file and option values. File
 * existence is supplied as a predicate, so no disk is touched. The file also covers the switches
 * rebuilt for a later start and the path rewriting done when a second start hands over its
 * arguments.
 */
#include "app/TCommandLine.h"

#include <QSet>

#include <gtest/gtest.h>

using Action = TCommandLine::Action;

TEST(TCommandLine, SortsSwitchesAndPaths) {
  // Files and folders that "exist" in this table.
  const QSet<QString> existing = {"/Images/a.jpg", "/home/u/db:x/p.png", "/LOG", "/tmp/photos/"};
  const auto exists = [&](const QString& name) { return existing.contains(name); };
  // Fields after the last one a case gives keep their defaults, so each case lists values only up
  // to its last differing field.
  struct Case {
    QStringList arguments;
    Action action;
    QString file{};
    QString catalogDir{};
    int updateMode = 0;
    QString importFile{};
    bool log = false;
    bool debug = false;
    int errors = 0;
  };
  // An argument that exists is a file even when it looks like a switch, while a non-switch
  // argument becomes the file even when it does not exist. /DB: trims its value but keeps inner
  // spaces. /UPDATE and /UPDATENEW give mode 1, /UPDATEGONE 2 and --update=all 3. An unknown
  // switch, a second action (the first is kept) and --db without a value each count as one error.
  const QList<Case> cases = {
      {{}, Action::None, {}, {}},
      {{"/Images/a.jpg"}, Action::ShowFile, "/Images/a.jpg", {}},          // not the import switch
      {{"/home/u/db:x/p.png"}, Action::ShowFile, "/home/u/db:x/p.png", {}}, // not a catalog switch
      {{"/LOG"}, Action::ShowFile, "/LOG", {}},                             // an existing folder wins
      {{"/log"}, Action::None, {}, {}, 0, {}, true},
      {{"/DB:  /data/Cat A/  "}, Action::None, {}, "/data/Cat A/"},
      {{"--db", "/data/c/", "/tmp/photos/"}, Action::ShowFile, "/tmp/photos/", "/data/c/"},
      {{"--db=/data/c/"}, Action::None, {}, "/data/c/"},
      {{"/update"}, Action::Update, {}, {}, 1},
      {{"/UPDATENEW"}, Action::Update, {}, {}, 1},
      {{"/UpdateGone"}, Action::Update, {}, {}, 2},
      {{"--update=all"}, Action::Update, {}, {}, 3},
      {{"/IMPORT:/home/u/Export.csv"}, Action::Import, {}, {}, 0, "/home/u/Export.csv"},
      {{"--import", "/home/u/e.csv"}, Action::Import, {}, {}, 0, "/home/u/e.csv"},
      {{"/MULTISHOW"}, Action::Multishow, {}, {}},
      {{"--slideshow"}, Action::Slideshow, {}, {}},
      {{"/backup"}, Action::Backup, {}, {}},
      {{"/UNINSTALL"}, Action::Uninstall, {}, {}},
      {{"/debug", "/missing.jpg"}, Action::ShowFile, "/missing.jpg", {}, 0, {}, false, true},
      {{"--frobnicate"}, Action::None, {}, {}, 0, {}, false, false, 1},
      {{"/backup", "/update"}, Action::Backup, {}, {}, 0, {}, false, false, 1},
      {{"--db"}, Action::None, {}, {}, 0, {}, false, false, 1},
  };
  for (const Case& c : cases) {
    const TCommandLine line = TCommandLine::parse(c.arguments, exists);
    const std::string label = c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.action, c.action) << label;
    EXPECT_EQ(line.file, c.file) << label;
    EXPECT_EQ(line.catalogDir, c.catalogDir) << label;
    EXPECT_EQ(line.updateMode, c.updateMode) << label;
    EXPECT_EQ(line.importFile, c.importFile) << label;
    EXPECT_EQ(line.log, c.log) << label;
    EXPECT_EQ(line.debug, c.debug) << label;
    EXPECT_EQ(line.errors.size(), c.errors) << label;
  }
}

TEST(TCommandLine, UnattendedRuns) {
  const auto none = [](const QString&) { return false; };
  EXPECT_TRUE(TCommandLine::parse({"/UPDATEALL"}, none).unattended());
  EXPECT_TRUE(TCommandLine::parse({"/BACKUP"}, none).unattended());
  EXPECT_FALSE(TCommandLine::parse({"/SLIDESHOW"}, none).unattended());
}

TEST(TCommandLine, StartSwitchesComeOnlyFromUnderstoodArguments) {
  const auto exists = [](const QString& name) { return name == "/home/u/db:x/p.png"; };
  EXPECT_EQ(TCommandLine::parse({"/home/u/db:x/p.png"}, exists).startSwitches(), QStringList());
  // The switches are rebuilt in a fixed slash form, /LOG before /db:, whatever their order on the
  // command line.
  EXPECT_EQ(TCommandLine::parse({"--db", "/c/", "--log"}, exists).startSwitches(), (QStringList{"/LOG", "/db:/c/"}));
}

TEST(TCommandLine, ASecondStartSendsItsPathsAbsolute) {
  const QString cwd = QStringLiteral("/home/anna/trip");
  const struct {
    QStringList given;
    QStringList sent;
  } cases[] = {
      {{"a.jpg"}, {"/home/anna/trip/a.jpg"}},
      {{"../b.jpg"}, {"/home/anna/b.jpg"}},
      {{"/srv/c.jpg"}, {"/srv/c.jpg"}},
      {{"/SLIDESHOW", "--log"}, {"/SLIDESHOW", "--log"}},
      {{"/db:cats", "x.png"}, {"/db:/home/anna/trip/cats", "/home/anna/trip/x.png"}},
      {{"/DB: /srv/cats"}, {"/DB: /srv/cats"}},
      {{"--db", "cats"}, {"--db", "/home/anna/trip/cats"}},
      {{"--import=list.txt"}, {"--import=/home/anna/trip/list.txt"}},
      {{"--import", "/srv/list.txt"}, {"--import", "/srv/list.txt"}},
  };
  // Relative paths, including the values of /db:, --db and --import, are resolved against cwd with
  // .. collapsed. Absolute paths and plain switches pass unchanged, and /DB: with a space before
  // an absolute path is sent as written.
  for (const auto& c : cases)
    EXPECT_EQ(TCommandLine::withAbsolutePaths(c.given, cwd), c.sent) << c.given.join(u' ').toStdString();
}
