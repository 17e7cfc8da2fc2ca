/*
 * Drives the command-line program through runCli and checks its exit codes, standard output and
 * error text for creating a catalog, info, check, repair, optimise, clear and refused arguments.
 * Several tests reach into the catalog's data file with TSqlDatabase or CatalogDamage to damage
 * it, fill it or cut a change off midway, and then let the program find what was done. As the
 * expectations show, exit code 0 is success, 1 is a finished run that found damage or lost
 * something, and 2 is a refused request. The tests that kill a running program count whether each
 * kill landed before or after the commit. They require only that the catalog is whole either way.
 */
#include "CliRunner.h"
#include "../core/catalog/CatalogDamage.h"
#include "TestFiles.h"

#include "catalog/TCatalogSettingNames.h"
#include "common/TSqlDatabase.h"
#include "platform/TSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Parses the program's standard output as one JSON object. Output that is not a JSON object gives
// an empty object, so later value() lookups return defaults and the expectations fail instead of
// the test crashing.
QJsonObject json(const CliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

// Overwrites the first page of an index with garbage: the rows stay readable,
// the file is damaged.
void damageIndex(const QString& file, const char* index) {
  qint64 page = 0;
  qint64 pageSize = 0;
  {
    // The database lives in its own scope, so the connection is closed before the file is written
    // to directly below.
    TSqlDatabase db;
    // An ASSERT in a void helper returns only from the helper, and the calling test carries on.
    ASSERT_TRUE(db.open(file).isOk());
    // The checkpoint moves any write-ahead log content into the main file and truncates the log.
    // The page located below is then the one on disk, and no log copy of it can hide the damage.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isOk());
    // rootpage counts from 1, so the index's first page starts at byte (page - 1) * pageSize. For
    // example, page 3 with 4096-byte pages starts at offset 8192.
    page = db.queryValue(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"), QString::fromLatin1(index)).toLongLong();
    pageSize = db.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek((page - 1) * pageSize));
  // A whole page of one repeated byte replaces the index's root page and leaves the table's pages
  // as they were.
  f.write(QByteArray(static_cast<int>(pageSize), '\x5a'));
}

// --examples fills the new catalog, which info reports as five files, five keywords, one group and
// one source folder. Those counts are checked again after the repair to show that no row was lost.
TEST(CliCatalog, CreateInfoCheckDamageRepair) {
  TTestDir dir;
  const QString cat = dir.file(QStringLiteral("c"));
  CliResult r = runCli({"catalog", "create", cat, "--name", "Test", "--examples"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  // --json can come after the command, as here, or before it, as in the calls below.
  r = runCli({"--catalog", cat, "catalog", "info", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject info = json(r);
  EXPECT_EQ(info.value(QStringLiteral("DBName")).toString(), QStringLiteral("Test"));
  EXPECT_EQ(info.value(QStringLiteral("SourceFolders")).toInt(), 1);
  EXPECT_EQ(info.value(QStringLiteral("Files")).toInt(), 5);
  EXPECT_EQ(info.value(QStringLiteral("Keywords")).toInt(), 5);
  EXPECT_EQ(info.value(QStringLiteral("Groups")).toInt(), 1);
  EXPECT_FALSE(info.value(QStringLiteral("ReadOnly")).toBool());
  EXPECT_FALSE(info.value(QStringLiteral("ReadOnlyPassword")).toBool());
  EXPECT_FALSE(info.value(QStringLiteral("CreateDate")).toString().isEmpty());

  r = runCli({"--catalog", cat, "catalog", "check"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains(QStringLiteral("is sound"))) << r.out.toStdString();

  // The ByPathIDFilename index of the data file is damaged while its rows stay readable, so only
  // the check can tell that anything is wrong.
  damageIndex(cat + QStringLiteral("/vkl_file.dat"), "ByPathIDFilename");
  r = runCli({"--catalog", cat, "--json", "catalog", "check"});
  // Exit code 1 marks a catalog found unsound, apart from the 2 given to refused requests.
  EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
  EXPECT_FALSE(json(r).value(QStringLiteral("Sound")).toBool());

  r = runCli({"--catalog", cat, "catalog", "repair"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(runCli({"--catalog", cat, "catalog", "check"}).exitCode, 0);
  info = json(runCli({"--catalog", cat, "--json", "catalog", "info"}));
  EXPECT_EQ(info.value(QStringLiteral("Files")).toInt(), 5);
  EXPECT_EQ(info.value(QStringLiteral("Keywords")).toInt(), 5);
  // The repair keeps the damaged data file beside the new one, under a name beginning
  // vkl_file.dat.damaged-, and exactly one such copy must exist.
  EXPECT_EQ(QDir(cat).entryList({QStringLiteral("vkl_file.dat.damaged-*")}, QDir::Files).size(), 1);

  // Optimising the repaired catalog must keep all five files.
  r = runCli({"--catalog", cat, "catalog", "optimise"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(json(runCli({"--catalog", cat, "--json", "catalog", "info"})).value(QStringLiteral("Files")).toInt(), 5);
}

TEST(CliCatalog, Refusals) {
  TTestDir dir;
  const QString cat = dir.file(QStringLiteral("c"));
  ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "One"}).exitCode, 0);
  // Each case must exit with 2 and have its message somewhere in standard error. The catalog "One"
  // made first supplies the case of a folder that already holds a database, and "none" names a
  // folder that does not exist, for which info and check give different messages.
  const struct {
    QStringList arguments;
    const char* message;
  } cases[] = {
      {{"catalog", "create", dir.file(QStringLiteral("d")), "--name", "default"}, "'Default' cannot be used"},
      {{"catalog", "create", cat, "--name", "Two"}, "already contains a Tallyframe database"},
      {{"catalog", "create", cat}, "needs a folder and --name"},
      {{"--catalog", dir.file(QStringLiteral("none")), "catalog", "info"}, "catalog could be opened"},
      {{"--catalog", dir.file(QStringLiteral("none")), "catalog", "check"}, "holds no catalog"},
      {{"catalog", "frobnicate"}, "unknown command frobnicate"},
  };
  for (const auto& c : cases) {
    const CliResult r = runCli(c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.arguments.join(u' ').toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
  }
}

// A damaged catalog is never listed as if whole, and a repair that could not
// keep every row says so in its exit status.
TEST(CliCatalog, DamageIsReportedNotHidden) {
  TTestDir dir;
  const QString cat = dir.file(QStringLiteral("c"));
  ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "Damaged"}).exitCode, 0);
  {
    TSqlDatabase db;
    ASSERT_TRUE(db.open(cat + QStringLiteral("/vkl_file.dat")).isOk());
    // The rows are written and the connection closed before one leaf page of vkl_file is damaged
    // on disk.
    CatalogDamage::fill(db, 600);
  }
  (void)CatalogDamage::damageLeaf(cat + QStringLiteral("/vkl_file.dat"), "vkl_file", 20);

  // The listing runs into the damaged page. It must fail and say how many entries it could read,
  // not print a shortened list as if it were complete.
  CliResult r = runCli({"--catalog", cat, "files"});
  EXPECT_NE(r.exitCode, 0) << "a listing cut short by damage is a failure";
  EXPECT_TRUE(r.err.contains(QStringLiteral("entries could be read"))) << r.err.toStdString();

  r = runCli({"--catalog", cat, "catalog", "repair"});
  // A repair that could not keep every row exits with 1 and names the table that lost rows.
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("vkl_file: "))) << r.err.toStdString();
  r = runCli({"--catalog", cat, "files"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // After the repair the listing succeeds with more than 500 output lines, so most of the 600 rows
  // were kept.
  EXPECT_GT(r.out.count(u'\n'), 500);
}

// A change cut off in the middle (killed while its rollback journal was
// being used) is not damage: the check rolls it back and finds the catalog
// as it was before that change.
TEST(CliCatalog, CheckRollsBackACutOffChange) {
  TTestDir dir;
  const QString cat = dir.file(QStringLiteral("c"));
  ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "Journal"}).exitCode, 0);
  const QString cut = dir.file(QStringLiteral("cut"));
  ASSERT_TRUE(QDir().mkpath(cut));
  {
    TSqlDatabase db;
    ASSERT_TRUE(db.open(cat + QStringLiteral("/vkl_file.dat")).isOk());
    // With the DELETE journal mode the undo copy sits in vkl_file.dat-journal beside the data
    // file, and that is the file copied along with the data file.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA journal_mode = DELETE")).isOk());
    CatalogDamage::fill(db, 400);
    // A small page cache spills the change into the file before it commits:
    // a copy taken now is what a kill leaves behind.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA cache_size = 2; BEGIN; UPDATE vkl_file SET Description = 'changed'")).isOk());
    // Both files are copied while the transaction is still open. That is the state a kill would
    // leave: changed pages in the data file and a journal that still has to be played back.
    for (const char* name : {"vkl_file.dat", "vkl_file.dat-journal"})
      ASSERT_TRUE(QFile::copy(cat + u'/' + QLatin1String(name), cut + u'/' + QLatin1String(name))) << name;
    // The original catalog rolls back normally, and only the copy in "cut" holds the cut-off
    // change.
    ASSERT_TRUE(db.exec(QStringLiteral("ROLLBACK")).isOk());
  }
  // A non-empty journal shows that the copy really holds a change to undo. Otherwise the check
  // below would pass for no reason.
  ASSERT_GT(QFileInfo(cut + QStringLiteral("/vkl_file.dat-journal")).size(), 0);
  const CliResult r = runCli({"--catalog", cut, "catalog", "check"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("is sound"))) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("rolled back"))) << r.err.toStdString();
  // The rollback needs write access. A "readonly" message would mean the check opened the copy
  // read-only and could not undo the change.
  EXPECT_FALSE(r.err.contains(QStringLiteral("readonly"))) << r.err.toStdString();
  TSqlDatabase db;
  // Opened read-only to inspect what the check left: all 400 rows, and none of them holding the
  // changed description.
  ASSERT_TRUE(db.open(cut + QStringLiteral("/vkl_file.dat"), TSqlDatabase::OpenMode::ReadOnly).isOk());
  EXPECT_EQ(db.queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE Description = 'changed'")).toLongLong(), 0);
  EXPECT_EQ(db.queryValue(QStringLiteral("SELECT count(*) FROM vkl_file")).toLongLong(), 400);
}

// The folder created is exactly the one named, blanks and all.
TEST(CliCatalog, CreateTakesTheFolderNameAsItIs) {
  TTestDir dir;
  // The trailing blank is part of the name. The later check that "photos" does not exist shows the
  // blank was not trimmed away.
  const QString cat = dir.file(QStringLiteral("photos "));
  ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "Blank"}).exitCode, 0);
  EXPECT_TRUE(QFileInfo::exists(cat + QStringLiteral("/vkl_file.dat")));
  EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("photos"))));
  // Both commands must find the catalog under the name with the blank.
  for (const char* command : {"info", "check"}) {
    const CliResult r = runCli({"--catalog", cat, "catalog", command});
    EXPECT_EQ(r.exitCode, 0) << command << ": " << r.err.toStdString();
  }
  EXPECT_EQ(runCli({"--catalog", cat, "files"}).exitCode, 0);
}

// "TableSharing" holds for the command line as for the program: a shared
// catalog is never switched to a write-ahead log.
TEST(CliCatalog, SharingIsReadFromTheSettings) {
  TTestDir dir;
  const QString cat = dir.file(QStringLiteral("c"));
  // The old value is saved so it can be restored. Pointing XDG_CONFIG_HOME into the test folder
  // makes the runs below read the settings written next.
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.file(QStringLiteral("config"))));
  {
    // The store is synced in its own scope before any run starts, so TableSharing is already true
    // in the file when the program reads its settings.
    TFileSettingsStore settings;
    settings.writeBool({}, QString::fromLatin1(TCatalogSettingNames::kTableSharing), true);
    ASSERT_TRUE(settings.sync().isOk());
  }
  const CliResult created = runCli({"catalog", "create", cat, "--name", "Shared"});
  const CliResult added = runCli({"--catalog", cat, "keyword", "add", "Beach"});
  // The environment is restored before the ASSERTs, so a failure cannot leave it pointing into the
  // removed test folder.
  qputenv("XDG_CONFIG_HOME", config);
  ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  TSqlDatabase db;
  ASSERT_TRUE(db.open(cat + QStringLiteral("/vkl_file.dat")).isOk());
  // Adding a keyword writes to the catalog. A journal mode still "delete" afterwards shows that
  // neither the create nor that write switched to a write-ahead log.
  EXPECT_EQ(db.queryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

}  // namespace

// Clearing asks first (only --yes answers without a terminal), gives files
// stored inside the catalog back to their folders, and refuses when one
// cannot go back.
TEST(CliCatalog, ClearKeepsStoredFilesAndNeedsAnAnswer) {
  // The photo is catalogued and then stored with --rename-original, which takes it out of pics as
  // the ASSERT shows. The clear must put it back there.
  TTestDir home;
  const QString cat = home.file(QStringLiteral("c"));
  ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "Test"}).exitCode, 0);
  const QString photo = home.file(QStringLiteral("pics/a.jpg"));
  QDir().mkpath(home.file(QStringLiteral("pics")));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(photo, "JPEG"));
  const QByteArray original = TestFiles::read(photo);
  const QStringList base{QStringLiteral("--catalog"), cat};
  ASSERT_EQ(runCli(base + QStringList{"add", home.file(QStringLiteral("pics"))}).exitCode, 0);
  ASSERT_EQ(runCli(base + QStringList{"store", photo, "--rename-original"}).exitCode, 0);
  ASSERT_FALSE(QFile::exists(photo));
  // Runs info as JSON and reads the Files count, to show what each clear attempt left behind.
  const auto files = [&] { return json(runCli(base + QStringList{"--json", "catalog", "info"})).value(QStringLiteral("Files")).toInt(); };
  ASSERT_EQ(files(), 1);

  // Without --yes and with no terminal to answer, the clear is refused with exit 2 and the entry
  // stays.
  CliResult r = runCli(base + QStringList{"catalog", "clear"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("nothing cleared"))) << r.err.toStdString();
  EXPECT_EQ(files(), 1);

  // A different file now sits where the stored photo has to go back. The clear is refused instead
  // of overwriting it, and that file keeps its bytes.
  TestFiles::write(photo, "another file");
  r = runCli(base + QStringList{"--yes", "catalog", "clear"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("was not cleared"))) << r.err.toStdString();
  EXPECT_EQ(files(), 1);
  EXPECT_EQ(TestFiles::read(photo), QByteArray("another file"));

  // With the place free again, the clear succeeds, empties files and source folders, and the photo
  // comes back byte for byte as it was saved.
  ASSERT_TRUE(QFile::remove(photo));
  r = runCli(base + QStringList{"--yes", "catalog", "clear"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Cleared the catalog"))) << r.out.toStdString();
  const QJsonObject info = json(runCli(base + QStringList{"--json", "catalog", "info"}));
  EXPECT_EQ(info.value(QStringLiteral("Files")).toInt(), 0);
  EXPECT_EQ(info.value(QStringLiteral("SourceFolders")).toInt(), 0);
  EXPECT_EQ(TestFiles::read(photo), original);
}

// A clear killed at any moment leaves the catalog whole: everything or nothing.
TEST(CliCatalog, KilledClearLeavesTheCatalogWhole) {
  // 200000 added rows plus the five example files give kRows + 5 files when the clear did not
  // commit. Every seventh file is also linked to every keyword, so each of the seven delays kills
  // a long clear at a different point.
  constexpr int kRows = 200000;
  int cleared = 0;
  int kept = 0;
  for (const int delayMs : {50, 400, 800, 1200, 1600, 2000, 3000}) {
    TTestDir home;
    const QString cat = home.file(QStringLiteral("c"));
    ASSERT_EQ(runCli({"catalog", "create", cat, "--name", "Big", "--examples"}).exitCode, 0);
    {
      TSqlDatabase db;
      ASSERT_TRUE(db.open(cat + QStringLiteral("/vkl_file.dat")).isOk());
      // The recursive CTE counts i from 1 to kRows and inserts f1.jpg, f2.jpg and so on, all under
      // the smallest PathID in vkl_path.
      ASSERT_TRUE(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO vkl_file (Filename, PathID) SELECT 'f' || i || '.jpg', "
                                         "(SELECT min(PathID) FROM vkl_path) FROM n")
                              .arg(kRows))
                      .isOk());
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO vkl_link (FileID, KeywordID) SELECT f.FileID, k.KeywordID "
                                         "FROM vkl_file f, vkl_keyw k WHERE f.FileID % 7 = 0"))
                      .isOk());
    }
    QProcess process;
    // Started directly, not through runCli, so it can be killed after the chosen delay.
    process.start(QStringLiteral(TF_BIN_DIR "/tallyframe-cli"), {"--catalog", cat, "--yes", "catalog", "clear"});
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(delayMs));
    process.kill();
    process.waitForFinished();

    SCOPED_TRACE(delayMs);
    EXPECT_EQ(runCli({"--catalog", cat, "catalog", "check"}).exitCode, 0);
    const QJsonObject info = json(runCli({"--catalog", cat, "--json", "catalog", "info"}));
    const int files = info.value(QStringLiteral("Files")).toInt();
    // Only two outcomes are allowed. Either the clear committed, leaving no files, keywords or
    // folders, or it did not, leaving every row still there.
    if (files == 0) {
      ++cleared;
      EXPECT_EQ(info.value(QStringLiteral("Keywords")).toInt(), 0);
      EXPECT_EQ(info.value(QStringLiteral("SourceFolders")).toInt(), 0);
    } else {
      ++kept;
      EXPECT_EQ(files, kRows + 5);
      EXPECT_EQ(info.value(QStringLiteral("Keywords")).toInt(), 5);
      EXPECT_EQ(info.value(QStringLiteral("SourceFolders")).toInt(), 1);
    }
  }
  // Shown with the result: how many runs the kill came before and after the commit.
  std::printf("kills before the commit: %d, after: %d\n", kept, cleared);
}
