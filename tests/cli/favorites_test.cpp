#include "CliCatalog.h"
#include "CliRunner.h"

#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The commands on a favorites folder of the test's own, through pipes.
class CliFavorites : public ::testing::Test {
protected:
  CliResult run(const QStringList& arguments) {
    return runCli(arguments, {}, {QStringLiteral("XDG_DATA_HOME=") + home.file(QStringLiteral("data"))});
  }
  QString folder() const { return home.file(QStringLiteral("data/tallyframe/")); }
  TTestDir home;
};

TEST_F(CliFavorites, AddShowRemoveAndList) {
  const QString a = home.file(QStringLiteral("pics/a b.jpg"));
  const QString b = home.file(QStringLiteral("pics/b.jpg"));
  TestFiles::write(a, "a");
  TestFiles::write(b, "b");

  CliResult r = run({QStringLiteral("favorites"), QStringLiteral("add"), QStringLiteral("trip"), a, b, a});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("is in the list already")));
  EXPECT_EQ(TestFiles::read(folder() + QStringLiteral("trip.bkmk")), (a + "\r\n" + b + "\r\n").toUtf8());
  // The new list joins the program's drop-down after the default list.
  EXPECT_EQ(TestFiles::read(folder() + QStringLiteral("bkmklist.dat")),
            (folder() + "Default.bkmk\r\n" + folder() + "trip.bkmk\r\n").toUtf8());

  // A folder and a missing file are refused; the rest is added.
  r = run({QStringLiteral("favorites"), QStringLiteral("add"), QStringLiteral("trip.bkmk"), home.file(QStringLiteral("pics")),
           home.file(QStringLiteral("none.jpg"))});
  EXPECT_EQ(r.exitCode, 1);

  r = run({QStringLiteral("favorites"), QStringLiteral("show"), QStringLiteral("trip")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, a + u'\n' + b + u'\n');

  r = run({QStringLiteral("favorites"), QStringLiteral("remove"), QStringLiteral("trip"), a, home.file(QStringLiteral("x.jpg"))});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("is not in the list")));
  EXPECT_EQ(TestFiles::read(folder() + QStringLiteral("trip.bkmk")), (b + "\r\n").toUtf8());

  r = run({QStringLiteral("--json"), QStringLiteral("favorites"), QStringLiteral("list")});
  ASSERT_EQ(r.exitCode, 0);
  const QJsonArray lists = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(lists.size(), 1);
  EXPECT_EQ(lists[0][QStringLiteral("Name")].toString(), QStringLiteral("trip"));
  EXPECT_EQ(lists[0][QStringLiteral("Entries")].toInt(), 1);
}

// A file named by path, written by another program: LF line ends and a
// stored entry survive an add; a playlist is never read nor written.
TEST_F(CliFavorites, FilesByPathAndPlaylists) {
  const QString list = home.file(QStringLiteral("lists/mine.bkmk"));
  TestFiles::write(list, "BLOB#7/x.jpg\n/gone/y.jpg\n");
  const QString c = home.file(QStringLiteral("c.jpg"));
  TestFiles::write(c, "c");
  CliResult r = run({QStringLiteral("favorites"), QStringLiteral("add"), list, c});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(TestFiles::read(list), ("BLOB#7/x.jpg\r\n/gone/y.jpg\r\n" + c + "\r\n").toUtf8());
  EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("bkmklist.dat")));

  r = run({QStringLiteral("--json"), QStringLiteral("favorites"), QStringLiteral("show"), list});
  const QJsonArray entries = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_TRUE(entries[0][QStringLiteral("Stored")].toBool());
  EXPECT_TRUE(entries[1][QStringLiteral("Missing")].toBool());
  EXPECT_FALSE(entries[2][QStringLiteral("Missing")].toBool());

  r = run({QStringLiteral("favorites"), QStringLiteral("remove"), list, QStringLiteral("BLOB#7/x.jpg")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(TestFiles::read(list), ("/gone/y.jpg\r\n" + c + "\r\n").toUtf8());

  const QString playlist = home.file(QStringLiteral("music.m3u"));
  TestFiles::write(playlist, "/a.mp3\n");
  for (const char* command : {"show", "add"}) {
    QStringList arguments{QStringLiteral("favorites"), QString::fromLatin1(command), playlist};
    if (QByteArray(command) == "add") arguments << c;
    r = run(arguments);
    EXPECT_EQ(r.exitCode, 2) << command;
    EXPECT_TRUE(r.err.contains(QStringLiteral("playlist"))) << command;
  }
  EXPECT_EQ(TestFiles::read(playlist), "/a.mp3\n");
}

// A file stored inside the catalog is added by the path it had, as its
// "BLOB#" line, without any question of the catalog's insertion; the last
// entry of a list goes only with the list file, on a person's yes.
TEST_F(CliFavorites, StoredFilesByTheirPathAndNoEmptyList) {
  const QString catalog = home.file(QStringLiteral("cat/"));
  makeCatalog(home, catalog);
  const QString photo = home.file(QStringLiteral("pics/a.jpg"));
  QDir().mkpath(home.file(QStringLiteral("pics")));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(photo, "JPEG"));
  const QStringList base{QStringLiteral("--catalog"), catalog};
  ASSERT_EQ(run(base + QStringList{QStringLiteral("add"), photo}).exitCode, 0);
  ASSERT_EQ(
      run(base + QStringList{QStringLiteral("store"), photo, QStringLiteral("--rename-original")}).exitCode,
      0);
  ASSERT_FALSE(QFileInfo::exists(photo));

  CliResult r = run(
      base + QStringList{QStringLiteral("favorites"), QStringLiteral("add"), QStringLiteral("trip"), photo});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("keywords"))) << r.err.toStdString();
  const QString list = folder() + QStringLiteral("trip.bkmk");
  EXPECT_EQ(TestFiles::read(list), "BLOB#1/a.jpg\r\n");
  r = run(base +
          QStringList{QStringLiteral("favorites"), QStringLiteral("add"), QStringLiteral("trip"), photo});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains(QStringLiteral("in the list already"))) << r.err.toStdString();

  // Nobody, or --yes, answers the question: the list stays as it was.
  for (const QStringList& yes : {QStringList{}, QStringList{QStringLiteral("--yes")}}) {
    r = run(yes + QStringList{QStringLiteral("favorites"), QStringLiteral("remove"), QStringLiteral("trip"),
                              QStringLiteral("BLOB#1/a.jpg")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("There are no Favorites to be saved!"))) << r.err.toStdString();
    EXPECT_EQ(TestFiles::read(list), "BLOB#1/a.jpg\r\n");
  }
}

}  // namespace
