/*
 * Tests whole-catalog maintenance through the fixture's data(): repairing a damaged or foreign
 * data file, optimising, copying and moving a catalog folder, and creating a catalog with example
 * entries. Damage is done with CatalogDamage while the catalog is closed. restart() then gives a
 * fresh data object before the catalog is reopened. Questions the code asks are answered by
 * replies queued on the prompter beforehand.
 */
#include "CatalogDamage.h"
#include "CatalogFixture.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogTransfer.h"
#include "common/TSqlDatabase.h"

#include <QDir>
#include <QFile>

namespace {

using Reply = TPrompter::Reply;
using CatalogMaintenance = CatalogFixture;
using CatalogDamage::damageLeaf;
using CatalogDamage::fill;

// Runs a one-value query and reads the value as an integer; used for counts and maxima.
qint64 count(TSqlDatabase& db, const char* sql) { return db.queryValue(QString::fromLatin1(sql)).toLongLong(); }

TEST_F(CatalogMaintenance, RepairKeepsEveryRowOutsideTheDamagedPageAndReopens) {
  create();
  fill(data().db(), 400);
  // The highest key before damage, for checking later that repair hands out no lost key again.
  const qint64 lastId = count(data().db(), "SELECT max(FileID) FROM vkl_file");
  (void)data().closeAll();
  // The returned count is used as the number of rows that go with the damaged page.
  const qint64 lost = damageLeaf(TCatalogFile::dataFilePath(catalogDir()), "vkl_file", 3);
  ASSERT_GT(lost, 0);

  restart();
  // Opening reads no File rows, so the damage shows later; the user repairs from the menu.
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  prompter.expect(QStringLiteral("Do you want to repair your database"), Reply::Yes);
  ASSERT_TRUE(data().repairDatabase(true));
  // Usable at once, sound, and every row but those of the damaged page is there.
  ASSERT_TRUE(data().active());
  EXPECT_TRUE(TCatalogFile::integrityCheck(data().db()).isOk());
  // The scan resumes beside the bad page; the row at its edge may go with it.
  EXPECT_GE(count(data().db(), "SELECT count(*) FROM vkl_file"), 400 - lost - 1);
  // Fewer than 400, because the damaged page must cost some rows.
  EXPECT_LT(count(data().db(), "SELECT count(*) FROM vkl_file"), 400);
  // The catalog's own record, named Holiday, survives the repair.
  EXPECT_EQ(data().dbRecord().name, QStringLiteral("Holiday"));
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("Repair of your database has been completed!")));
  EXPECT_TRUE(data().lastRepairLostRows());
  // Keys of lost rows are not handed out again.
  ASSERT_TRUE(data().db().exec(QStringLiteral("INSERT INTO vkl_file (Filename) VALUES ('new')")).isOk());
  // New rows get keys above the old maximum even where that row was lost.
  EXPECT_GT(data().db().lastInsertRowId(), lastId);
  // The damaged file is kept exactly once beside the catalog under a damaged- name.
  EXPECT_EQ(QDir(catalogDir()).entryList({QStringLiteral("vkl_file.dat.damaged-*")}, QDir::Files).size(), 1);
}

TEST_F(CatalogMaintenance, OpeningAFileThatIsNoCatalogOffersTheRepair) {
  // 8192 bytes of a single value, with no database header.
  TestFiles::write(catalogDir() + QStringLiteral("vkl_file.dat"), QByteArray(8192, '\x5a'));
  prompter.expect(QStringLiteral("Do you want Tallyframe to attempt to repair your database?"), Reply::No);
  EXPECT_FALSE(data().loadDatabase(catalogDir()));
  EXPECT_FALSE(data().active());
  // Answering No must leave the file byte for byte as it was.
  EXPECT_EQ(TestFiles::read(catalogDir() + QStringLiteral("vkl_file.dat")), QByteArray(8192, '\x5a'));
}

TEST_F(CatalogMaintenance, OptimiseShrinksTheFileKeepsRowsAndReportsForwardProgress) {
  create();
  fill(data().db(), 2000);
  // Keeps one row in ten, 200 of 2000, leaving free space for optimise to reclaim.
  ASSERT_TRUE(data().db().exec(QStringLiteral("DELETE FROM vkl_file WHERE FileID % 10 != 0")).isOk());
  ASSERT_TRUE(data().saveDatabase());
  const qint64 before = QFileInfo(TCatalogFile::dataFilePath(catalogDir())).size();
  prompter.expect(QStringLiteral("Do you want to optimize your database"), Reply::Yes);
  ASSERT_TRUE(data().optimiseDatabase(true));
  EXPECT_LT(QFileInfo(TCatalogFile::dataFilePath(catalogDir())).size(), before);
  ASSERT_TRUE(data().active());
  EXPECT_EQ(count(data().db(), "SELECT count(*) FROM vkl_file"), 200);
  ASSERT_FALSE(progress.states.isEmpty());
  qint64 last = -1;
  // Visible progress positions must never go back and must end at 100; hidden states are skipped.
  for (const TProgress::State& state : progress.states) {
    if (!state.visible) continue;
    EXPECT_GE(state.position, last);
    last = state.position;
  }
  EXPECT_EQ(last, 100);
  // No temporary optimise files are left in the folder.
  EXPECT_TRUE(QDir(catalogDir()).entryList({QStringLiteral("*.optimise*")}).isEmpty());
}

TEST_F(CatalogMaintenance, TransferTouchesOnlyTheCatalogsOwnFiles) {
  create();
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")).isOk());
  fill(data().db(), 50);
  ASSERT_TRUE(data().saveDatabase());
  (void)data().closeAll();
  // A user's file in the catalog folder, named like the catalog but in other letter case; no
  // transfer may touch it.
  TestFiles::write(catalogDir() + QStringLiteral("holiday.DAT"), "user's own file");

  const QString copy = catalogDir(QStringLiteral("copy"));
  ASSERT_TRUE(TCatalogTransfer::copy(catalogDir(), copy).isOk());
  // The copy holds only the catalog's two files, not the user's file.
  EXPECT_EQ(QDir(copy).entryList(QDir::Files), (QStringList{QStringLiteral("vkl_cust.txt"), QStringLiteral("vkl_file.dat")}));
  // A second copy onto a catalog is refused and changes nothing.
  EXPECT_EQ(TCatalogTransfer::copy(catalogDir(), copy).code(), TStatus::Code::Exists);

  const QString moved = catalogDir(QStringLiteral("moved"));
  ASSERT_TRUE(TCatalogTransfer::move(catalogDir(), moved).isOk());
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(catalogDir()));
  // Moving leaves only the user's file behind.
  EXPECT_EQ(QDir(catalogDir()).entryList(QDir::Files), QStringList{QStringLiteral("holiday.DAT")});
  restart();
  ASSERT_TRUE(data().loadDatabase(moved));
  EXPECT_EQ(count(data().db(), "SELECT count(*) FROM vkl_file"), 50);
  EXPECT_EQ(data().customFields(), QStringList{QStringLiteral("Place")});

  // A failed copy (the destination cannot be made) leaves the source intact.
  TestFiles::write(home.file(QStringLiteral("blocker")), "x");
  // blocker is a file, so blocker/sub cannot be made as a folder.
  EXPECT_FALSE(TCatalogTransfer::move(moved, home.file(QStringLiteral("blocker/sub"))).isOk());
  EXPECT_TRUE(TCatalogFile::databaseExistsInDirectory(moved));
}

TEST_F(CatalogMaintenance, ExampleEntriesCarryTheirKeywords) {
  // true asks for the example entries.
  create(QStringLiteral("Examples"), true);
  TSqlDatabase& db = data().db();
  EXPECT_EQ(count(db, "SELECT count(*) FROM vkl_file"), 5);
  EXPECT_EQ(count(db, "SELECT count(*) FROM vkl_keyw k JOIN vkl_kygp g ON k.KeywordGroupID = g.GroupID"
                      " WHERE g.GroupName = 'Colors'"), 2);
  EXPECT_EQ(count(db, "SELECT count(*) FROM vkl_link l JOIN vkl_keyw k USING (KeywordID) JOIN vkl_file f USING (FileID)"
                      " WHERE f.Filename = 'night-rings.png'"), 2);
  // Example files that carry keywords have KeywordAssigned set.
  EXPECT_EQ(count(db, "SELECT count(*) FROM vkl_file WHERE Filename = 'sunset-hills.png' AND KeywordAssigned = 1"), 1);
}

TEST_F(CatalogMaintenance, MissingExampleFilesAreReported) {
  // Points program data at a folder that was never made, so no example file can be found.
  paths.programData = home.file(QStringLiteral("nowhere/"));
  create(QStringLiteral("Examples"), true);
  EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Your example entries cannot be located.  Please reinstall Tallyframe Manager!")));
  // A missing example set is reported, but the new catalog still opens.
  EXPECT_TRUE(data().active());
}

}  // namespace
