// Nothing lost: the catalog under a full disk, a read-only medium, another
// program at work, damage, and the stock SQLite tools.
#include "CatalogDamage.h"
#include "CatalogFixture.h"
#include "TUnreadableFolder.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TCatalogSettingNames.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TRecordSettingNames.h"
#include "common/TSqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <thread>

namespace {

using CatalogSafety = CatalogFixture;
using CatalogDamage::damageLeaf;
using CatalogDamage::fill;

// Runs a one-value query and reads the value as an integer.
qint64 count(TSqlDatabase& db, const QString& sql) { return db.queryValue(sql).toLongLong(); }

// What the stock sqlite3 shell says of a catalog's integrity.
QString shellIntegrity(const QString& file) {
  // Uses the sqlite3 shell, which knows none of this program's own collations, so a schema that
  // names one fails the check.
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("pragma integrity_check")});
  // After 60 s a marker is returned, which never equals ok.
  if (!shell.waitForFinished(60000)) return QStringLiteral("(sqlite3 did not finish)");
  // Standard output and standard error together, trimmed, so a sound file yields exactly ok.
  return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

// --- Opening where nothing can be written -------------------------------------------

TEST_F(CatalogSafety, ACatalogThatCannotBeWrittenOpensForReading) {
  create();
  fill(data().db(), 50);
  (void)data().closeAll();
  restart();
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  struct Case {
    const char* what;
    // The path and the mode the guard sets on it for this case.
    QString path;        // made unwritable
    unsigned int mode;
  } cases[] = {
      {"read-only folder", catalogDir(), 0555},
      {"read-only file", file, 0444},
  };
  for (const Case& c : cases) {
    TUnreadableFolder guard(c.path, c.mode);
    // Where write access cannot be taken away, the permission check cannot work and the test is
    // skipped.
    if (TCatalogFile::canWrite(c.path)) GTEST_SKIP() << "cannot take write access away here";
    ASSERT_TRUE(data().loadDatabase(catalogDir())) << c.what << ": " << prompter.messages().join(u'\n').toStdString();
    EXPECT_TRUE(data().fileTableReadOnly()) << c.what;
    EXPECT_TRUE(data().dbRecord().readOnly) << c.what;
    QList<TdmCatalogData::TFileEntry> list;
    EXPECT_TRUE(data().fileEntries(list).isOk()) << c.what;
    EXPECT_EQ(list.size(), 50) << c.what;
    EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("open for reading only"))) << c.what;
    // Saving with nothing changed succeeds even read-only.
    EXPECT_TRUE(data().saveDatabase()) << c.what << ": nothing changed, nothing to complain about";
    // Optimise must refuse, because it rewrites the file.
    EXPECT_FALSE(data().optimiseDatabase(false)) << c.what;
    EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("cannot be written"))) << c.what;
    (void)data().closeAll();
    restart();
  }
  // No question was asked (the prompter fails on one): no repair was offered.
}

// A writer killed before its log was folded into the file, then the medium
// made read-only: what it committed is read all the same, and nothing is
// written beside the catalog.
TEST_F(CatalogSafety, AnUnchangingCatalogStillShowsTheChangesInItsLog) {
  create();
  fill(data().db(), 50);
  (void)data().closeAll();
  restart();
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  const QString frozen = catalogDir(QStringLiteral("frozen"));
  ASSERT_TRUE(QDir().mkpath(frozen));
  {
    TSqlDatabase writer;
    ASSERT_TRUE(writer.open(file).isOk());
    // Turning autocheckpoint off keeps the update in the -wal file, not folded into the main file.
    ASSERT_TRUE(writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0; "
                                           "UPDATE vkl_file SET Description = 'the new words' WHERE FileID = 1")).isOk());
    // What a kill at this point leaves on the medium.
    for (const char* suffix : {"", "-wal"})
      ASSERT_TRUE(QFile::copy(file + QLatin1String(suffix), frozen + QStringLiteral("vkl_file.dat") + QLatin1String(suffix)));
  }
  // A WAL header is 32 bytes, so a larger log holds at least one frame.
  ASSERT_GT(QFileInfo(frozen + QStringLiteral("vkl_file.dat-wal")).size(), 32);
  const QStringList before = QDir(frozen).entryList(QDir::Files);
  TCatalogFile::Options options;
  options.readOnly = true;
  // Opened read-only and immutable, the catalog may write nothing, so the folder listing is
  // compared while it is open and after it closes.
  options.immutable = true;  // as on a read-only medium
  {
    TSqlDatabase db;
    ASSERT_TRUE(TCatalogFile::open(db, frozen, options).isOk());
    EXPECT_EQ(db.queryValue(QStringLiteral("SELECT Description FROM vkl_file WHERE FileID = 1")).toString(),
              QStringLiteral("the new words"));
    EXPECT_TRUE(TCatalogFile::integrityCheck(db).isOk());
    EXPECT_EQ(QDir(frozen).entryList(QDir::Files), before);
  }
  EXPECT_EQ(QDir(frozen).entryList(QDir::Files), before);
}

// --- Creating ------------------------------------------------------------------------

TEST_F(CatalogSafety, CreateMakesExactlyTheFolderNamed) {
  // The trailing space in the folder name must be kept, not trimmed to photos.
  const QString dir = home.file(QStringLiteral("photos "));
  ASSERT_TRUE(data().createDatabase(dir, QStringLiteral("Blank"), false));
  EXPECT_TRUE(TCatalogFile::databaseExistsInDirectory(dir));
  EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("photos"))));
  // The stored directory ends with a slash.
  EXPECT_EQ(data().dbRecord().directory, dir + u'/');
}

// A create that fails on a full disk leaves nothing that would refuse the next.
TEST_F(CatalogSafety, AFailedCreateLeavesNoHalfMadeCatalog) {
  const QString dir = catalogDir();
  ASSERT_TRUE(QDir().mkpath(dir));
  // RLIMIT_FSIZE caps the size of any file this process writes; the saved limit is put back
  // straight after the create.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past the limit raises SIGXFSZ, which would end the process; ignoring it makes the write
  // fail with an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 2048;  // as if the disk filled up after two kilobytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool created = data().createDatabase(dir, QStringLiteral("Full"), false);
  // Restored before any check, so a failed expectation cannot leave the limit in place for later
  // tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(created);
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(dir));
  // The folder is left empty, with no partial data file or journal.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());
  // With room again, the next try works.
  EXPECT_TRUE(data().createDatabase(dir, QStringLiteral("Full"), false)) << prompter.messages().join(u'\n').toStdString();
}

// --- One catalog's lookups never answer for another --------------------------------

TEST_F(CatalogSafety, SwitchingCatalogsForgetsTheFolderLookups) {
  const QString folder = home.file(QStringLiteral("pics/"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // Catalog b gets other/ first, so pics/ receives a different ID in each catalog.
  ASSERT_TRUE(data().createDatabase(catalogDir(QStringLiteral("b")), QStringLiteral("B"), false));
  ASSERT_GT(data().insertpath(home.file(QStringLiteral("other/"))), 0);
  const qint64 inB = data().insertpath(folder);
  ASSERT_TRUE(data().createDatabase(catalogDir(QStringLiteral("a")), QStringLiteral("A"), false));
  const qint64 inA = data().insertpath(folder);
  ASSERT_NE(inA, inB);
  EXPECT_EQ(data().pathToPathID(folder), inA);
  ASSERT_TRUE(data().openDatabase(catalogDir(QStringLiteral("b"))));
  // Reopening b must answer with b's ID, not one remembered from a.
  EXPECT_EQ(data().pathToPathID(folder), inB);
}

// --- Start settings -----------------------------------------------------

TEST_F(CatalogSafety, TheStartSettingsHoldForEveryWayOfOpening) {
  create();
  restart();
  // The setting is written while the catalog is closed, so loadDatabase must read it on opening.
  settings.writeBool({}, QString::fromLatin1(TCatalogSettingNames::kTableSharing), true);
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_TRUE(data().tableSharing());
  // Table sharing uses the rollback journal, whose default mode is delete, rather than the log.
  EXPECT_EQ(data().db().queryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

// --- Waiting for another program --------------------------------------------------------

TEST_F(CatalogSafety, AWriterIsWaitedForThenTheCatalogIsReportedBusy) {
  create();
  TCatalogKeywords keywords(data());
  // Two passes: in one the other connection commits after 300 ms, in the other it keeps its write
  // lock throughout.
  for (const bool released : {true, false}) {
    TSqlDatabase other;
    ASSERT_TRUE(TCatalogFile::open(other, catalogDir(), {}).isOk());
    // BEGIN IMMEDIATE takes the write lock at once, so the insert below has to wait.
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")).isOk());
    // The thread commits only in the released pass; otherwise it ends at once and the lock stays
    // until the rollback.
    std::thread writer([&other, released] {
      if (released) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)other.exec(QStringLiteral("COMMIT"));
      }
    });
    const QString name = released ? QStringLiteral("after the writer") : QStringLiteral("never");
    // Runs on this thread while the lock is held: it must wait out the 300 ms in the first pass
    // and give up in the second.
    const qint64 id = keywords.insertnewKeyword_ID(name, QString(), false);
    // Joined before the checks, so the thread has stopped using the other connection.
    writer.join();
    if (released) {
      EXPECT_GT(id, 0) << "the keyword waits for the writer";
    } else {
      EXPECT_LT(id, 0);
      EXPECT_TRUE(prompter.messages().join(u'\n').contains(QStringLiteral("in use by another program")));
      (void)other.exec(QStringLiteral("ROLLBACK"));
    }
  }
}

// --- Optimise and repair take the catalog alone ----------------------------------------

TEST_F(CatalogSafety, OptimiseAndRepairAreRefusedWhileTheCatalogIsInUse) {
  create();
  fill(data().db(), 200);
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  {
    // Kept open for this scope, so optimise sees a second user of the file.
    TSqlDatabase other;  // another program with the catalog open
    ASSERT_TRUE(TCatalogFile::open(other, catalogDir(), {}).isOk());
    ASSERT_EQ(count(other, QStringLiteral("SELECT count(*) FROM vkl_file")), 200);
    EXPECT_FALSE(data().optimiseDatabase(false));
    EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("in use by another program")));
    EXPECT_TRUE(data().active()) << "the catalog stays open after a refusal";
    // The other program's work is all there.
    ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO vkl_file (Filename) VALUES ('later.jpg')")).isOk());
  }
  // The mode is set to 0440 after the other connection closes, and optimise must leave it
  // unchanged.
  ASSERT_TRUE(::chmod(QFile::encodeName(file).constData(), 0440) == 0);
  ASSERT_TRUE(data().optimiseDatabase(false)) << prompter.messages().join(u'\n').toStdString();
  // 201 rows: the 200 filled rows plus the other program's insert.
  EXPECT_EQ(count(data().db(), QStringLiteral("SELECT count(*) FROM vkl_file")), 201);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
  // Masking with 07777 drops the file-type bits and keeps the permission and special bits.
  EXPECT_EQ(after.st_mode & 07777, 0440u) << "optimise keeps the file's permissions";
}

// --- Repair keeps every readable row, and says what it lost --------------------------

TEST_F(CatalogSafety, RepairKeepsWhatCanBeReadWhereverTheDamageIs) {
  struct Case {
    const char* what;
    // leaf is which leaf page of vkl_file to damage; truncate cuts the file off after that leaf
    // instead.
    int leaf;
    bool truncate;
  } cases[] = {
      {"first leaf damaged", 0, false},
      {"a middle leaf damaged", 5, false},
      {"file cut off after a leaf", 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, named from its description with spaces made hyphens.
    const QString dir = catalogDir(QString::fromLatin1(c.what).replace(u' ', u'-'));
    ASSERT_TRUE(data().createDatabase(dir, QStringLiteral("Damaged"), false));
    fill(data().db(), 600);
    // A stored file whose entry sits on the damaged first leaf.
    ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (1, ?)"),
                                    QByteArray("the only copy")).isOk());
    (void)data().closeAll();
    const QString file = TCatalogFile::dataFilePath(dir);
    // held is the number of rows on the damaged leaf.
    const qint64 held = damageLeaf(file, "vkl_file", c.leaf, c.truncate);
    restart();

    // The repair runs on the folder without opening the catalog first.
    ASSERT_TRUE(data().repairDatabaseIn(dir)) << prompter.messages().join(u'\n').toStdString();
    EXPECT_TRUE(data().lastRepairLostRows());
    const QString report = prompter.messages().last();
    EXPECT_TRUE(report.contains(QStringLiteral("vkl_file: "))) << report.toStdString();
    ASSERT_TRUE(data().loadDatabase(dir));
    // Counts only rows with no path, which leaves out entries the repair files under recovered/.
    const qint64 kept = count(data().db(), QStringLiteral("SELECT count(*) FROM vkl_file WHERE PathID IS NULL"));
    if (c.truncate) {
      EXPECT_GT(kept, 0) << "rows on intact pages before the cut are kept";
    } else {
      // For example, with 40 rows on the damaged leaf, at least 559 of the 600 must remain.
      EXPECT_GE(kept, 600 - held - 1);
    }
    // The repaired file must pass the shell's own check, not just this program's.
    EXPECT_EQ(shellIntegrity(file), QStringLiteral("ok"));
    // The stored file is never dropped (unless its own page was cut off);
    // where its entry went with the damage, it is kept under "recovered".
    if (!c.truncate) {
      EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT Blob FROM vkl_file_blob WHERE FileID = 1")).toByteArray(),
                QByteArray("the only copy"));
      // file0.jpg is the name fill gives FileID 1, so any other name means the entry was lost and
      // made again.
      if (data().db().queryValue(QStringLiteral("SELECT Filename FROM vkl_file WHERE FileID = 1")).toString() != u"file0.jpg") {
        EXPECT_EQ(data().fileIDToFullName(1), dir + QStringLiteral("recovered/file-1"));
      }
    }
    (void)data().closeAll();
    restart();
  }
}

// Only the top of the file table is damaged: every entry still sits intact
// on its page, and the repair finds them there.
TEST_F(CatalogSafety, RepairFindsTheRowsBelowADamagedRoot) {
  create();
  // Enough rows for the table to have pages above its leaves.
  fill(data().db(), 20000);
  ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_file SET Description = ? WHERE FileID = 20000"),
                                  QString(9000, u'x')).isOk());  // a row spilling onto overflow pages
  ASSERT_TRUE(data().db().execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (7, ?)"),
                                  QByteArray("the only copy")).isOk());
  (void)data().closeAll();
  restart();
  const QString file = TCatalogFile::dataFilePath(catalogDir());
  // Damages only the table's root page and leaves the leaves intact.
  CatalogDamage::damageRoot(file, "vkl_file");

  ASSERT_TRUE(data().repairDatabaseIn(catalogDir())) << prompter.messages().join(u'\n').toStdString();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_EQ(count(data().db(), QStringLiteral("SELECT count(*) FROM vkl_file")), 20000);
  // fill numbers names from zero, so FileID 7 is file6.jpg.
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT Filename FROM vkl_file WHERE FileID = 7")).toString(),
            QStringLiteral("file6.jpg"));
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT length(Description) FROM vkl_file WHERE FileID = 20000")).toLongLong(),
            9000);
  EXPECT_EQ(data().db().queryValue(QStringLiteral("SELECT Blob FROM vkl_file_blob WHERE FileID = 7")).toByteArray(),
            QByteArray("the only copy"));
  // No entry had to be made again, so no recovered path exists.
  EXPECT_EQ(count(data().db(), QStringLiteral("SELECT count(*) FROM vkl_path WHERE Path LIKE '%recovered%'")), 0);
  // Every row was found, so the repair reports no loss.
  EXPECT_FALSE(data().lastRepairLostRows()) << prompter.messages().last().toStdString();
  EXPECT_EQ(shellIntegrity(file), QStringLiteral("ok"));
}

TEST_F(CatalogSafety, ReadingEntriesOfADamagedCatalogFails) {
  create();
  fill(data().db(), 600);
  (void)data().closeAll();
  (void)damageLeaf(TCatalogFile::dataFilePath(catalogDir()), "vkl_file", 3);
  restart();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  QList<TdmCatalogData::TFileEntry> list;
  // The read reports failure, and whatever it gathered holds fewer than 600 entries.
  EXPECT_FALSE(data().fileEntries(list).isOk());
  EXPECT_LT(list.size(), 600);
}

// --- The stock sqlite3 shell reads and checks every catalog ---------------------------

TEST_F(CatalogSafety, TheStockShellChecksNewAndMigratedCatalogs) {
  create();
  // A non-ASCII keyword in a new group, so the check covers the name indexes.
  TCatalogKeywords(data()).insertnewKeyword(QStringLiteral("Été"), QStringLiteral("Saisons"), false);
  (void)data().closeAll();
  EXPECT_EQ(shellIntegrity(TCatalogFile::dataFilePath(catalogDir())), QStringLiteral("ok"));

  // A catalog of the previous layout, with its names compared by a collation
  // of the program's own.
  const QString old = catalogDir(QStringLiteral("old"));
  ASSERT_TRUE(QDir().mkpath(old));
  {
    TSqlDatabase db;
    ASSERT_TRUE(db.open(TCatalogFile::dataFilePath(old)).isOk());
    // Builds the previous layout by hand at user_version 2, with UNOCASE collations that the shell
    // does not know.
    ASSERT_TRUE(db.exec(QStringLiteral(
        "CREATE TABLE vkl_info (DBName TEXT NOT NULL PRIMARY KEY COLLATE UNOCASE, DBDescription TEXT, Owner TEXT,"
        " Checksum INTEGER, DBRecord TEXT, UseGroups INTEGER NOT NULL DEFAULT 0, CreateDate TEXT, LastOpenDate TEXT,"
        " ExtraBoolean1 INTEGER NOT NULL DEFAULT 0, ExtraBoolean2 INTEGER NOT NULL DEFAULT 0, ExtraInteger INTEGER,"
        " ExtraString TEXT);"
        "CREATE TABLE vkl_keyw (KeywordID INTEGER PRIMARY KEY AUTOINCREMENT, KeywordName TEXT NOT NULL COLLATE UNOCASE,"
        " KeywordGroupID INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE vkl_kygp (GroupID INTEGER PRIMARY KEY AUTOINCREMENT, GroupName TEXT NOT NULL COLLATE UNOCASE);"
        "CREATE UNIQUE INDEX ByKeywordName ON vkl_keyw(KeywordName COLLATE UNOCASE);"
        "CREATE UNIQUE INDEX ByGroupName ON vkl_kygp(GroupName COLLATE UNOCASE);"
        "CREATE TABLE vkl_file (FileID INTEGER PRIMARY KEY AUTOINCREMENT, Filename TEXT NOT NULL DEFAULT '',"
        " PathID INTEGER, OriginalExtension TEXT, VKLFileType INTEGER, FileDate TEXT, FileSize INTEGER,"
        " StorageMethod INTEGER NOT NULL DEFAULT 0, KeywordAssigned INTEGER NOT NULL DEFAULT 0, FileChecksum INTEGER,"
        " Description TEXT, CustomFields TEXT, AttachmentIsFile INTEGER NOT NULL DEFAULT 0, ExtraInteger INTEGER,"
        " ExtraBoolean1 INTEGER NOT NULL DEFAULT 0, ExtraBoolean2 INTEGER NOT NULL DEFAULT 1);"
        "CREATE TABLE vkl_path (PathID INTEGER PRIMARY KEY AUTOINCREMENT, Path TEXT NOT NULL, VolumeName TEXT,"
        " DriveDisplayName TEXT);"
        "CREATE INDEX ByVolumeName ON vkl_path(VolumeName COLLATE UNOCASE);"
        "CREATE INDEX ByFilename ON vkl_file(Filename COLLATE UNOCASE);"
        "INSERT INTO vkl_info (DBName) VALUES ('Old');"
        "INSERT INTO vkl_kygp (GroupID, GroupName) VALUES (3, 'Saisons');"
        "INSERT INTO vkl_keyw (KeywordID, KeywordName, KeywordGroupID) VALUES (5, 'Été', 3);"
        "UPDATE sqlite_sequence SET seq = 9 WHERE name = 'vkl_keyw';"
        "PRAGMA user_version = 2")).isOk());
  }
  // The shell cannot check this file, because its schema names the unknown collation.
  ASSERT_NE(shellIntegrity(TCatalogFile::dataFilePath(old)), QStringLiteral("ok"));
  restart();
  // Loading the old catalog migrates it.
  ASSERT_TRUE(data().loadDatabase(old)) << prompter.messages().join(u'\n').toStdString();
  TCatalogKeywords keywords(data());
  // éTÉ folds to Été, which is still found under its old key 5.
  EXPECT_EQ(keywords.keywordToKeywordID(QStringLiteral("éTÉ")), 5) << "folded lookups work on migrated names";
  EXPECT_EQ(keywords.groupToGroupID(QStringLiteral("SAISONS")), 3);
  // A lower-case saisons collides with the migrated Saisons and is refused.
  EXPECT_EQ(keywords.insertGroup(QStringLiteral("saisons"), false), -1) << "folded names stay unique";
  // sqlite_sequence was set to 9 for vkl_keyw, so the next key is 10, although only key 5 is in
  // use.
  EXPECT_EQ(keywords.insertnewKeyword_ID(QStringLiteral("Winter"), QString(), false), 10) << "keys are never reused";
  EXPECT_EQ(data().dbRecord().name, QStringLiteral("Old"));
  (void)data().closeAll();
  // After migration the shell passes the file, so the schema no longer names the program's own
  // collation.
  EXPECT_EQ(shellIntegrity(TCatalogFile::dataFilePath(old)), QStringLiteral("ok"));
}

}  // namespace
