/*
 * Tests the catalog lifecycle through CatalogFixture: creating a catalog and its Info row,
 * refusing bad names, and saving settings then reading them back after restart(). It also covers
 * the read-only password and editing check, custom field order, refusing an older catalog folder,
 * and switching between catalogs. infoValue opens the data file on a separate read-only
 * connection, so its checks see what is on disk, not the open catalog's memory.
 */
#include "CatalogFixture.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogSchema.h"
#include "common/TSqlDatabase.h"

#include <QDir>

namespace {

using Reply = TPrompter::Reply;

// Reads one value of the Info row straight from the file, as another program would.
QVariant infoValue(const QString& dir, const QString& field) {
  // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions need a void
  // function and this helper returns a value.
  TSqlDatabase db;
  EXPECT_TRUE(db.open(TCatalogFile::dataFilePath(dir), TSqlDatabase::OpenMode::ReadOnly).isOk());
  // The column name is pasted in with arg because column names cannot be bound as parameters.
  return db.queryValue(QStringLiteral("SELECT %1 FROM vkl_info").arg(field));
}

using CatalogLifecycle = CatalogFixture;

TEST_F(CatalogLifecycle, CreateWritesTheInfoRowAtOnce) {
  create(QStringLiteral("Holiday"));
  EXPECT_TRUE(data().active());
  EXPECT_FALSE(data().changed());
  // Read from the file while the catalog is still open and was never saved.
  EXPECT_EQ(infoValue(catalogDir(), QStringLiteral("DBName")).toString(), QStringLiteral("Holiday"));
  // With no password set, the read-only field holds this fixed marker.
  EXPECT_EQ(infoValue(catalogDir(), QStringLiteral("DBRecord")).toString(), QStringLiteral("50281937"));
  EXPECT_EQ(infoValue(catalogDir(), QStringLiteral("ExtraBoolean2")).toInt(), 1);
  EXPECT_EQ(infoValue(catalogDir(), QStringLiteral("CreateDate")).toString(),
            TCatalogSchema::dateText(QDate::currentDate()));
  // Creating also records the catalog's folder under its name in the "Databases" settings group
  // and in the recent list.
  EXPECT_EQ(settings.readString(QStringLiteral("Databases"), QStringLiteral("Holiday")), catalogDir());
  EXPECT_EQ(data().recentDatabases(), QStringList{QStringLiteral("Holiday")});
}

TEST_F(CatalogLifecycle, CreateIsRefusedForBadNamesAndExistingCatalogs) {
  // "default" is refused in any case, and so are blank names, a slash and 21 characters; each
  // refusal must leave a message containing the given text.
  const struct {
    const char* name;
    const char* message;
  } refused[] = {
      {"", "Please enter a name for the database"},
      {"  ", "Please enter a name for the database"},
      {"default", "The name 'Default' cannot be used"},
      {"DEFAULT", "The name 'Default' cannot be used"},
      {"a/b", "cannot contain"},
      {"123456789012345678901", "at most 20 characters"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(data().createDatabase(catalogDir(), QString::fromUtf8(c.name), false)) << c.name;
    EXPECT_TRUE(prompter.messages().last().contains(QString::fromUtf8(c.message))) << c.name;
  }
  // None of the refused calls may create the catalog folder.
  EXPECT_FALSE(QFileInfo::exists(catalogDir()));
  create();
  // Once a catalog exists there, a second create into the same folder is refused.
  EXPECT_FALSE(data().createDatabase(catalogDir(), QStringLiteral("Again"), false));
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("because it already contains a Tallyframe database")));
}

TEST_F(CatalogLifecycle, SettingsRoundTripThroughTheInfoRow) {
  create();
  data().setDescription(QStringLiteral("Summer 2024"));
  data().setOwner(QStringLiteral("Ana"));
  data().setUseGroups(true);
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")).isOk());
  ASSERT_TRUE(data().saveDatabase());
  EXPECT_FALSE(data().changed());
  // restart() drops the in-memory state, so loadDatabase must read every value back from disk.
  restart();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  const TDBRecord& r = data().dbRecord();
  EXPECT_EQ(r.name, QStringLiteral("Holiday"));
  EXPECT_EQ(r.description, QStringLiteral("Summer 2024"));
  EXPECT_EQ(r.owner, QStringLiteral("Ana"));
  EXPECT_TRUE(r.useGroups);
  // volumeBySerial was never set, so true is its default for a new catalog.
  EXPECT_TRUE(r.volumeBySerial);
  EXPECT_EQ(r.directory, catalogDir());
  EXPECT_EQ(data().customFields(), QStringList{QStringLiteral("Place")});
}

TEST_F(CatalogLifecycle, EmptyReadOnlyFieldOpensEditableAndIsSavedAsTheMarker) {
  create();
  // An empty read-only field loads as editable with no password, and saving writes the marker
  // back.
  ASSERT_TRUE(data().db().exec(QStringLiteral("UPDATE vkl_info SET DBRecord = ''")).isOk());
  restart();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_FALSE(data().dbRecord().readOnly);
  EXPECT_FALSE(data().hasReadOnlyPassword());
  ASSERT_TRUE(data().saveDatabase());
  EXPECT_EQ(infoValue(catalogDir(), QStringLiteral("DBRecord")).toString(), QStringLiteral("50281937"));
}

TEST_F(CatalogLifecycle, CreateDatesBeforeTheEarliestDayShowAsToday) {
  create();
  const struct {
    const char* stored;
    QDate shown;
  } cases[] = {
      {"1927-05-17", QDate::currentDate()},
      {"1899-12-30", QDate::currentDate()},
      {"not a date", QDate::currentDate()},
      {"1927-05-18", QDate(1927, 5, 18)},
      {"2003-07-01", QDate(2003, 7, 1)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(data().db().execute(QStringLiteral("UPDATE vkl_info SET CreateDate = ?"), QString::fromLatin1(c.stored)).isOk());
    // loadDBSettings re-reads only the Info row. The first three stored values (an early date, an
    // even earlier one and unparsable text) are shown as today, while the day after the first case
    // and later dates are shown as stored.
    data().loadDBSettings();
    EXPECT_EQ(data().dbRecord().createDate.date(), c.shown) << c.stored;
  }
}

TEST_F(CatalogLifecycle, ReadOnlyPasswordIsHashedAndGuardsEveryTableButInfo) {
  create();
  ASSERT_TRUE(data().setReadOnlyPassword(QStringLiteral("s3cret")).isOk());
  ASSERT_TRUE(data().saveDatabase());
  const QString stored = infoValue(catalogDir(), QStringLiteral("DBRecord")).toString();
  // The stored field must not hold the password in clear and must start with the argon2 hash
  // prefix.
  EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2")));

  restart();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_TRUE(data().dbRecord().readOnly);
  // After reload with a password, the database itself refuses writes to other tables, while the
  // Info row can still be updated.
  EXPECT_FALSE(data().db().exec(QStringLiteral("INSERT INTO vkl_keyw (KeywordName) VALUES ('x')")).isOk());
  EXPECT_TRUE(data().db().exec(QStringLiteral("UPDATE vkl_info SET ExtraInteger = 5")).isOk());
  EXPECT_FALSE(data().dbEditingCheck(QStringLiteral("Add Keyword")));
  EXPECT_TRUE(prompter.messages().last().startsWith(
      QStringLiteral("The current database is marked read-only so Add Keyword cannot be performed!\n\nSee Database|")));

  // The password cannot be replaced or removed without the current one.
  EXPECT_EQ(data().setReadOnlyPassword(QString()).code(), TStatus::Code::ReadOnly);
  // The second argument is the current password; an empty new one or a wrong current one gives
  // ReadOnly.
  EXPECT_EQ(data().setReadOnlyPassword(QStringLiteral("new"), QStringLiteral("wrong")).code(), TStatus::Code::ReadOnly);
  EXPECT_FALSE(data().checkReadOnlyPassword(QStringLiteral("wrong")));
  ASSERT_TRUE(data().checkReadOnlyPassword(QStringLiteral("s3cret")));
  EXPECT_TRUE(data().setReadOnlyPassword(QStringLiteral("new"), QStringLiteral("s3cret")).isOk());

  // Clearing read-only lifts both the database's write guard and the editing check.
  data().setDBReadOnly(false);
  EXPECT_TRUE(data().db().exec(QStringLiteral("INSERT INTO vkl_keyw (KeywordName) VALUES ('x')")).isOk());
  EXPECT_TRUE(data().dbEditingCheck(QStringLiteral("Add Keyword")));
}

TEST_F(CatalogLifecycle, EditingCheckWithoutACatalog) {
  EXPECT_FALSE(data().dbEditingCheck(QStringLiteral("Delete")));
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("There is no database open so Delete cannot be performed!"));
}

TEST_F(CatalogLifecycle, CustomFieldsStaySortedAndUniqueWithoutRegardToCase) {
  create();
  for (const char* name : {"Place", "camera", "Été"}) ASSERT_TRUE(data().addCustomField(QString::fromUtf8(name)).isOk());
  EXPECT_EQ(data().addCustomField(QStringLiteral("PLACE")).code(), TStatus::Code::Exists);
  // Duplicates are found without regard to case, accented letters included.
  EXPECT_EQ(data().addCustomField(QStringLiteral("éTÉ")).code(), TStatus::Code::Exists);
  // Sorted by folded code points, as the catalog's name collation sorts.
  EXPECT_EQ(data().customFields(), (QStringList{QStringLiteral("camera"), QStringLiteral("Place"), QStringLiteral("Été")}));
  // A repeated name written into the file by hand is dropped, not fatal.
  ASSERT_TRUE(data().saveDatabase());
  // The file is rewritten with CRLF lines and a case-variant duplicate; on load the later "PLACE"
  // is dropped and the rest is sorted.
  TestFiles::write(catalogDir() + QStringLiteral("vkl_cust.txt"), "Place\r\ncamera\r\nPLACE\r\n");
  restart();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_EQ(data().customFields(), (QStringList{QStringLiteral("camera"), QStringLiteral("Place")}));
}

TEST_F(CatalogLifecycle, OldGenerationFolderIsRefused) {
  // A files.db in the folder marks an older catalog; loading refuses with a message, and answering
  // No to the offer leaves no catalog active.
  TestFiles::write(catalogDir() + QStringLiteral("files.db"), "old");
  prompter.expect(QStringLiteral("Do you want to create or browse for a v5.0 database?"), Reply::No);
  EXPECT_FALSE(data().loadDatabase(catalogDir()));
  EXPECT_TRUE(prompter.messages().first().contains(QStringLiteral("does not contain a version 5.0 database!")));
  EXPECT_FALSE(data().active());
}

TEST_F(CatalogLifecycle, SwitchingSavesTheOldCatalogAndRemembersTheNew) {
  create(QStringLiteral("First"));
  ASSERT_TRUE(data().createDatabase(catalogDir(QStringLiteral("two")), QStringLiteral("Second"), false));
  // Reopening the first catalog stores its folder as DBPath and keeps both names in the recent
  // list.
  ASSERT_TRUE(data().openDatabase(catalogDir()));
  EXPECT_EQ(data().dbRecord().name, QStringLiteral("First"));
  EXPECT_EQ(settings.readString({}, QStringLiteral("DBPath")), catalogDir());
  EXPECT_EQ(data().recentDatabases(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
  // Switching to the open catalog (spelled differently) keeps it open.
  ASSERT_TRUE(data().openDatabase(catalogDir() + QStringLiteral("./")));
  EXPECT_TRUE(data().active());
}

TEST_F(CatalogLifecycle, CreatingAnotherCatalogSavesTheOneInUse) {
  create(QStringLiteral("First"));
  data().setDescription(QStringLiteral("Not yet saved"));
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")).isOk());
  // Creating the second catalog must save the first one's unsaved description and custom field,
  // which is checked after restart.
  ASSERT_TRUE(data().createDatabase(catalogDir(QStringLiteral("two")), QStringLiteral("Second"), false));
  restart();
  ASSERT_TRUE(data().loadDatabase(catalogDir()));
  EXPECT_EQ(data().dbRecord().description, QStringLiteral("Not yet saved"));
  EXPECT_EQ(data().customFields(), QStringList{QStringLiteral("Place")});
}

}  // namespace
