/*
 * Tests catalog edits that never touch the files on disk: removing entries, custom fields, dates,
 * relocating and removing folders, trashing identical duplicates, and a FIFO standing where a file
 * was. The CliRecords fixture gives each test a fresh catalog in its own home. It prefixes every
 * command with --catalog and reads the catalog's state back through files --json.
 */
#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class CliRecords : public ::testing::Test {
protected:
  void SetUp() override { makeCatalog(home, catalog); }

  CliResult run(const QStringList& arguments) { return runCli(QStringList{"--catalog", catalog} + arguments); }
  QJsonArray files() { return QJsonDocument::fromJson(run({"files", "--json"}).out.toUtf8()).array(); }
  // Writes bytes to a path relative to the test's home and returns the absolute path, ready to
  // pass to add.
  QString at(const char* name, const QByteArray& bytes) {
    const QString path = home.file(QString::fromLatin1(name));
    TestFiles::write(path, bytes);
    return path;
  }
  // Joins each entry's Path and Filename, so the result can be compared with absolute paths. This
  // relies on Path ending with a separator.
  QStringList fullNames() {
    QStringList names;
    for (const QJsonValue& entry : files())
      names << entry[QStringLiteral("Path")].toString() + entry[QStringLiteral("Filename")].toString();
    return names;
  }

  // home must stay declared before catalog, because members are initialised in declaration order
  // and catalog's initialiser calls home.file.
  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat"));
};

}  // namespace

TEST_F(CliRecords, RemoveKeepsTheFileAndFieldsAndDatesRoundTrip) {
  const QString a = at("pics/a.jpg", "a");
  const QString b = at("pics/b.jpg", "b");
  ASSERT_EQ(run({"add", a, b}).exitCode, 0);

  // Removing an entry keeps the file on disk. Removing it a second time fails with exit code 2.
  CliResult r = run({"remove", a});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(a));
  EXPECT_EQ(fullNames(), QStringList{b});
  EXPECT_EQ(run({"remove", a}).exitCode, 2);

  // A setting splits at its first equals sign, so Formula=a=b+c gives the name Formula and the
  // value a=b+c.
  r = run({"fields", b, "--set", "Camera=Nikon D70", "--set", "Formula=a=b+c", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject fields = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(fields, (QJsonObject{{"Camera", "Nikon D70"}, {"Formula", "a=b+c"}}));
  // Refused settings are a value containing a line break, an empty name, and a name containing a
  // carriage return.
  for (const char* refused : {"Note=one\ntwo", "=nameless", "Note\r=x"}) {
    r = run({"fields", b, "--set", refused});
    EXPECT_EQ(r.exitCode, 2) << refused;
  }
  r = run({"fields", b, "--clear", "Camera"});
  // --clear prints the fields that remain as NAME=VALUE lines.
  EXPECT_EQ(r.out, QStringLiteral("Formula=a=b+c\n"));

  ASSERT_EQ(run({"date", b, "--date", "2003-07-14T09:30"}).exitCode, 0);
  // A date given without seconds is stored with seconds set to zero.
  EXPECT_EQ(files()[0][QStringLiteral("FileDate")].toString(), QStringLiteral("2003-07-14T09:30:00"));
  ASSERT_EQ(run({"date", b, "--clear"}).exitCode, 0);
  EXPECT_EQ(files()[0][QStringLiteral("FileDate")].toString(), QString());
  // Each of these is refused: a date with an impossible month and day, neither --date nor --clear,
  // and both options together.
  for (const QStringList& wrong : {QStringList{"date", b, "--date", "2003-13-40"}, QStringList{"date", b},
                                   QStringList{"date", b, "--date", "2003-01-01", "--clear"}})
    EXPECT_EQ(run(wrong).exitCode, 2) << wrong.join(' ').toStdString();
}

TEST_F(CliRecords, FolderRelocateMovesTheWholeTree) {
  const QString pics = home.file(QStringLiteral("pics"));
  at("pics/2003/a.jpg", "a");
  at("pics/2004/b.jpg", "b");
  const QString other = at("other/c.jpg", "c");
  ASSERT_EQ(run({"add", pics, other}).exitCode, 0);

  // The files are not at the new place: the question is answered no without a terminal.
  CliResult r = run({"folder", "relocate", pics, "/mnt/archive/pics", "--json"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("could not find the file, a.jpg, in the new folder"))) << r.err.toStdString();
  EXPECT_EQ(fullNames().size(), 3);
  EXPECT_TRUE(fullNames().contains(home.file(QStringLiteral("pics/2003/a.jpg"))));

  // With --yes, only the catalog's paths change: the target folder is never created. The entry
  // outside the relocated tree keeps its path.
  r = run({"--yes", "folder", "relocate", pics, "/mnt/archive/pics", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QDir(QStringLiteral("/mnt/archive")).exists(), false) << "nothing on disk changes";
  QStringList names = fullNames();
  names.sort();
  EXPECT_EQ(names, (QStringList{"/mnt/archive/pics/2003/a.jpg", "/mnt/archive/pics/2004/b.jpg", other}));

  r = run({"folder", "list", "--json"});
  const QJsonArray folders = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(folders.size(), 3);
  // Each of the three folders holds exactly one file, so the first entry counts 1 whatever order
  // the list has.
  EXPECT_EQ(folders[0][QStringLiteral("Files")].toInt(), 1);

  // Removing the tree removes entries only.
  r = run({"folder", "remove", "/mnt/archive/pics"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(fullNames(), QStringList{other});
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("pics/2003/a.jpg"))));
  EXPECT_EQ(run({"folder", "remove", "/mnt/archive/pics"}).exitCode, 2);
}

// A tree moved on disk is followed without a question: its files are there.
TEST_F(CliRecords, FolderRelocateToWhereTheFilesAreAsksNothing) {
  const QString pics = home.file(QStringLiteral("pics"));
  at("pics/2003/a.jpg", "a");
  ASSERT_EQ(run({"add", pics}).exitCode, 0);
  const QString moved = home.file(QStringLiteral("moved"));
  // The folder is renamed on disk first, so relocating to it succeeds without --yes.
  ASSERT_TRUE(QDir().rename(pics, moved));
  const CliResult r = run({"folder", "relocate", pics, moved});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(fullNames(), QStringList{moved + QStringLiteral("/2003/a.jpg")});
}

TEST_F(CliRecords, DeleteIdenticalTrashesOnlyByteIdenticalCopies) {
  // The trash of the test's home: the files must live on its file system.
  QTemporaryDir local(QDir::homePath() + QStringLiteral("/identical-XXXXXX"));
  ASSERT_TRUE(local.isValid());
  const auto file = [&](const char* name, const QByteArray& bytes) {
    const QString path = local.filePath(QString::fromLatin1(name));
    TestFiles::write(path, bytes);
    return path;
  };
  const QString oldest = file("one/a.jpg", "abcdefgh");
  const QString swapped = file("two/b.jpg", "efghabcd");  // same checksum, other bytes
  const QString copy = file("three/c.jpg", "abcdefgh");
  {
    // duplicates is held only while the three files are added.
    const TDuplicatesCatalogued duplicates(home);
    for (const QString& name : {oldest, swapped, copy}) ASSERT_EQ(run({"add", name}).exitCode, 0);
  }

  CliResult r = run({"duplicates", "--delete-identical", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray actions = QJsonDocument::fromJson(r.out.toUtf8()).array();
  // Only the byte-identical copy is trashed. The file kept is the first one added, and the file
  // with the same checksum but different bytes stays.
  ASSERT_EQ(actions.size(), 1) << r.out.toStdString();
  EXPECT_EQ(actions[0][QStringLiteral("Action")].toString(), QStringLiteral("trashed"));
  EXPECT_EQ(actions[0][QStringLiteral("File")].toString(), copy);
  EXPECT_EQ(actions[0][QStringLiteral("Kept")].toString(), oldest);
  EXPECT_TRUE(QFile::exists(oldest));
  EXPECT_TRUE(QFile::exists(swapped));
  EXPECT_FALSE(QFile::exists(copy));
  // The trashed file's catalog entry goes as well.
  EXPECT_EQ(fullNames(), (QStringList{oldest, swapped}));
}

// A FIFO where a catalogued file was is refused, not waited on.
TEST_F(CliRecords, AFifoInPlaceOfAFileDoesNotHang) {
  const QString a = at("pics/a.jpg", "abcd");
  const QString b = at("pics/b.jpg", "efgh");
  ASSERT_EQ(run({"add", a, b}).exitCode, 0);
  ASSERT_TRUE(QFile::remove(b));
  // A FIFO with no writer would block an ordinary open for reading. If either command opened it
  // that way, this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(b).constData(), 0600), 0);
  for (const QStringList& command : {QStringList{"duplicates"}, QStringList{"checksums", "rebuild"}}) {
    const CliResult r = run(command);
    EXPECT_EQ(r.exitCode, 0) << command.join(' ').toStdString() << ": " << r.err.toStdString();
  }
}
