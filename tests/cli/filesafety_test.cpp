#include "CliCatalog.h"
#include "CliRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

// A home of its own: a catalog, pictures, and a trash that can be looked into.
class CliFileSafety : public ::testing::Test {
protected:
  void SetUp() override { makeCatalog(home, catalog); }
  CliResult run(const QStringList& arguments) {
    return runCli(QStringList{"--catalog", catalog} + arguments, {},
                  {QStringLiteral("XDG_DATA_HOME=") + home.file(QStringLiteral("data"))});
  }
  QString at(const QString& name, const QByteArray& bytes) {
    const QString path = home.file(QStringLiteral("pics/") + name);
    TestFiles::write(path, bytes);
    return path;
  }
  // The trash: each trashed name with its bytes and the path its .trashinfo records.
  struct TTrashed {
    QByteArray bytes;
    QString path;
  };
  QMap<QString, TTrashed> trash() {
    QMap<QString, TTrashed> found;
    const QString dir = home.file(QStringLiteral("data/Trash/"));
    for (const QString& name : QDir(dir + QStringLiteral("files")).entryList(QDir::Files | QDir::Hidden)) {
      QString path;
      const QByteArray info = TestFiles::read(dir + QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
      for (const QByteArray& line : info.split('\n'))
        if (line.startsWith("Path=")) path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
      found.insert(name, {TestFiles::read(dir + QStringLiteral("files/") + name), path});
    }
    return found;
  }
  QJsonArray entries() { return QJsonDocument::fromJson(run({"files", "--json"}).out.toUtf8()).array(); }

  TTestDir home;
  const QString catalog = home.file(QStringLiteral("cat"));
};

}  // namespace

// A file kept inside the catalog may be the only copy there is: deleting it
// puts its bytes into the trash under its own name; only --permanent
// discards them.
TEST_F(CliFileSafety, AStoredFileGoesToTheTrashAsAFileOfItsOwn) {
  const QString a = at(QStringLiteral("a.jpg"), "only copy of a");
  const QString b = at(QStringLiteral("b.jpg"), "only copy of b");
  ASSERT_EQ(run({"add", a, b}).exitCode, 0);
  CliResult r = run({"store", a, b, "--rename-original"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("pics/a.~jp"))));
  ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("pics/b.~jp"))));

  r = run({"delete", a});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Moved to the trash: 1 of 1")));
  QMap<QString, TTrashed> trashed = trash();
  ASSERT_EQ(trashed.keys(), QStringList{QStringLiteral("a.jpg")});
  EXPECT_EQ(trashed[QStringLiteral("a.jpg")].bytes, "only copy of a");
  EXPECT_EQ(trashed[QStringLiteral("a.jpg")].path, a);
  EXPECT_FALSE(QFileInfo::exists(a)) << "the bytes went to the trash, not back to the folder";

  r = run({"delete", b, "--permanent"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(trash().keys(), QStringList{QStringLiteral("a.jpg")});
  EXPECT_TRUE(entries().isEmpty());
}

// A name of up to 255 bytes leaves no room for ".trashinfo": the trash
// gets a shortened name (cut at a character, the extension kept) and the
// .trashinfo the whole one; a second file of the same name gets a number.
TEST_F(CliFileSafety, LongNamesGoToTheTrashShortened) {
  struct Case {
    QString name;
    bool stored;  // stored first with --trash-original, then deleted from the catalog
  };
  const QString e = QStringLiteral("\u00e9");  // two bytes
  const QList<Case> cases = {
      {QString(241, u'a') + QStringLiteral(".jpg"), false},  // 245 bytes: fits as it is
      {QString(242, u'b') + QStringLiteral(".jpg"), false},  // 246
      {QString(251, u'c') + QStringLiteral(".jpg"), false},  // 255
      {QString(125, e[0]) + QStringLiteral("d.jpg"), false},  // 255, cut inside the two-byte letters
      {QString(250, u'f') + QStringLiteral(".jpg"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QFile::encodeName(c.name).size());
    QDir(home.file(QStringLiteral("data/Trash"))).removeRecursively();
    const QString file = at(c.name, "bytes of " + c.name.left(1).toUtf8());
    if (c.stored) {
      ASSERT_EQ(run({"add", file}).exitCode, 0);
      const CliResult stored = run({"store", file, "--trash-original"});
      ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    }
    const CliResult r = run({"delete", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    const QMap<QString, TTrashed> trashed = trash();
    ASSERT_EQ(trashed.size(), c.stored ? 2 : 1);
    for (auto it = trashed.begin(); it != trashed.end(); ++it) {
      EXPECT_LE(QFile::encodeName(it.key()).size() + 10, 255) << it.key().toStdString();
      EXPECT_TRUE(it.key().endsWith(QStringLiteral(".jpg")));
      EXPECT_EQ(it.value().path, file);
      EXPECT_EQ(it.value().bytes, "bytes of " + c.name.left(1).toUtf8());
      EXPECT_EQ(QString::fromUtf8(QFile::encodeName(it.key())), it.key()) << "cut inside a character";
    }
  }
}

// A favorites list holds one name a line: a name with a line break in it
// would come back as two lines that name nothing.
TEST_F(CliFileSafety, AFavoritesListRefusesNamesWithLineBreaks) {
  const QString list = home.file(QStringLiteral("lists/trip.bkmk"));
  const QString good = at(QStringLiteral("good.jpg"), "good");
  ASSERT_EQ(run({"favorites", "add", list, good}).exitCode, 0);
  for (const char* name : {"two\nlines.jpg", "carriage\rreturn.jpg"}) {
    const QString odd = at(QString::fromLatin1(name), "odd");
    const CliResult r = run({"favorites", "add", list, odd});
    EXPECT_NE(r.exitCode, 0) << name;
    EXPECT_TRUE(r.err.contains(QStringLiteral("holds a line break"))) << r.err.toStdString();
    EXPECT_EQ(TestFiles::read(list), QFile::encodeName(good) + "\r\n");
  }
}

// A new name that is not valid UTF-8 is refused as it is typed; it never
// reaches the file as other bytes.
TEST_F(CliFileSafety, ANameThatIsNotUtf8IsRefused) {
  const QString file = at(QStringLiteral("cafe.jpg"), "coffee");
  ASSERT_EQ(run({"add", file}).exitCode, 0);
  QProcess shell;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
  shell.setProcessEnvironment(env);
  shell.start(QStringLiteral("sh"), {"-c", "\"$0\" --catalog \"$1\" rename \"$2\" \"$(printf 'caf\\351.jpg')\"",
                                     cliProgram(), catalog, file});
  ASSERT_TRUE(shell.waitForFinished(60000));
  EXPECT_EQ(shell.exitCode(), 2);
  const QString err = QString::fromUtf8(shell.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("\"caf\\xE9.jpg\" is not valid UTF-8"))) << err.toStdString();
  EXPECT_EQ(QDir(home.file(QStringLiteral("pics"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("cafe.jpg")});

  // Valid UTF-8 goes through byte for byte.
  const CliResult r = run({"rename", file, QStringLiteral("caf\u00e9.jpg")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(QFile::decodeName("caf\xc3\xa9.jpg").prepend(home.file(QStringLiteral("pics/")))));
}

// What a writer killed midway left beside an archive (its temporary copy,
// begun or empty) goes at the next change; a file of the user's with a
// similar name stays.
TEST_F(CliFileSafety, AStoppedArchiveWriterLeavesNothingBehind) {
  const QString zip = home.file(QStringLiteral("pics/trip.zip"));
  const QString a = at(QStringLiteral("a.jpg"), "first");
  const QString b = at(QStringLiteral("b.jpg"), "second");
  ASSERT_EQ(run({"zip", "add", zip, a}).exitCode, 0);
  const QString begun = at(QStringLiteral("trip.zip.Xa81Qz"), QByteArray("PK\x03\x04", 4) + "half an archive");
  const QString empty = at(QStringLiteral("trip.zip.k2J9aa"), {});
  const QString notes = at(QStringLiteral("trip.zip.notes1"), "my notes about the trip");
  const QString longer = at(QStringLiteral("trip.zip.abcdefg"), QByteArray("PK\x03\x04", 4));

  CliResult r = run({"zip", "add", zip, b});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(begun));
  EXPECT_FALSE(QFileInfo::exists(empty));
  EXPECT_TRUE(QFileInfo::exists(notes));
  EXPECT_TRUE(QFileInfo::exists(longer));

  const QString again = at(QStringLiteral("trip.zip.Zz0000"), QByteArray("PK\x03\x04", 4));
  r = run({"--yes", "zip", "delete", zip, "a.jpg"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(again));
}

// An entry that declares 1,000 bytes and inflates to far more is damaged:
// extraction stops at the declared size, says so, and leaves nothing under
// its name; the other entries come out.
TEST_F(CliFileSafety, AnEntryLargerThanItDeclaresIsDamaged) {
  const QString zip = home.file(QStringLiteral("bomb.zip"));
  {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_NE(archive, nullptr);
    static const QByteArray zeros(8 << 20, '\0');
    static const QByteArray small("a small picture");
    zip_file_add(archive, "big.bin", zip_source_buffer(archive, zeros.constData(), zeros.size(), 0), 0);
    zip_file_add(archive, "small.jpg", zip_source_buffer(archive, small.constData(), small.size(), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
  }
  // The sizes "big.bin" declares, in its local header and in the central directory, become 1,000.
  QByteArray bytes = TestFiles::read(zip);
  const auto declare = [&](qsizetype at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((1000 >> (8 * i)) & 0xFF);
  };
  declare(22);
  const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GT(central, 0);
  declare(central + 24);
  TestFiles::write(zip, bytes);

  const QString out = home.file(QStringLiteral("out"));
  const CliResult r = run({"zip", "extract", zip, out});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains(QStringLiteral("big.bin: the entry is damaged"))) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/big.bin")));
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("small.jpg")});
}

// A batch rename killed while its files are under temporary names is
// settled by the next command: every file under its old or its new name,
// none hidden, each with its entry.
TEST_F(CliFileSafety, AKilledBatchRenameIsSettledByTheNextCommand) {
  QStringList files;
  for (int i = 1; i <= 400; ++i) files << at(QStringLiteral("x%1.jpg").arg(i), "picture " + QByteArray::number(i));
  ASSERT_EQ(run({"add", home.file(QStringLiteral("pics"))}).exitCode, 0);
  QProcess process;
  process.start(cliProgram(), QStringList{"--catalog", catalog, "rename-batch"} + files +
                                  QStringList{"--stem", "x", "--start", "2"});
  ASSERT_TRUE(process.waitForStarted());
  // Killed as soon as a file is under a temporary (hidden) name.
  const QDir pics(home.file(QStringLiteral("pics")));
  while (process.state() == QProcess::Running &&
         pics.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
    process.waitForFinished(1);
  ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before a file was under a temporary name";
  process.kill();
  process.waitForFinished();

  const CliResult r = run({"files", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("An interrupted renaming of 400 files was"))) << r.err.toStdString();
  EXPECT_TRUE(pics.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  const QJsonArray listed = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(listed.size(), 400);
  // Either every file kept its name or every file has its new one, with its bytes.
  const bool renamed = !QFileInfo::exists(files.first());
  for (const QJsonValue& entry : listed) {
    const QString name = entry[QStringLiteral("Filename")].toString();
    const int number = name.mid(1).section(u'.', 0, 0).toInt();
    EXPECT_EQ(TestFiles::read(pics.filePath(name)), "picture " + QByteArray::number(renamed ? number - 1 : number))
        << name.toStdString();
  }
  EXPECT_EQ(run({"catalog", "check"}).exitCode, 0);
}
