/*
 * Tests that opening a folder with `create` set builds the catalog schema and that the schema
 * enforces its rules. Checked here: every table and index, the version stamp and the WAL journal,
 * name uniqueness with case folded beyond ASCII, refused duplicate link pairs, keys that are never
 * reused, and blob side tables that go with their file row. The fixture opens a fresh catalog in a
 * temporary folder before each test. The free-standing tests open their own connections to check
 * how existing, foreign or newer files are treated, and that file times format like QDateTime
 * does.
 */
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogSchema.h"
#include "common/TSqlDatabase.h"

#include "TestFiles.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>

namespace {

class CatalogSchema : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so no test runs against an unopened
  // database.
  void SetUp() override {
    TCatalogFile::Options options;
    options.create = true;
    ASSERT_TRUE(TCatalogFile::open(db, dir.path(), options).isOk());
  }
  // Reads the first value of a single-number query. A query with no row gives an invalid QVariant,
  // and its toLongLong is 0.
  qint64 count(const QString& sql) { return db.queryValue(sql).toLongLong(); }

  // Members are destroyed in reverse order, so `db` goes before `dir`.
  TTestDir dir;
  TSqlDatabase db;
};

// Each listed name must appear exactly once in sqlite_schema, with the matching type, so a missing
// table or a stray duplicate both fail.
TEST_F(CatalogSchema, CreatesEveryTableAndIndexWithVersionAndWal) {
  for (const QString& table : TCatalogSchema::allTables())
    EXPECT_EQ(db.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name=?"), table).toInt(), 1)
        << table.toStdString();
  for (const QString& index : TCatalogSchema::indexNames())
    EXPECT_EQ(db.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type='index' AND name=?"), index).toInt(), 1)
        << index.toStdString();
  EXPECT_EQ(count(QStringLiteral("PRAGMA user_version")), TCatalogSchema::kVersion);
  EXPECT_EQ(db.queryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
  EXPECT_TRUE(TCatalogFile::integrityCheck(db).isOk());
}

// SQLite's own NOCASE folds only ASCII. The É/é and Ω/ω pairs check that the stored fold column
// folds beyond that, while "Beach"/"Beaches" shows a mere prefix is no clash.
TEST_F(CatalogSchema, NamesAreUniqueWithoutRegardToCaseIncludingNonAscii) {
  struct Case {
    const char* first;
    const char* second;
    bool clash;
  };
  const Case cases[] = {
      {"Beach", "BEACH", true},
      {"Été", "éTÉ", true},
      {"Ωmega", "ωMEGA", true},
      {"Beach", "Beaches", false},
  };
  for (const Case& c : cases) {
    for (const char* table : {"vkl_keyw", "vkl_kygp"}) {
      // The two tables share the test but name their columns differently, so the column pair is
      // picked by table.
      const bool keywords = QString::fromLatin1(table) == u"vkl_keyw";
      const QString column = keywords ? QStringLiteral("KeywordName") : QStringLiteral("GroupName");
      const QString fold = keywords ? QStringLiteral("KeywordFold") : QStringLiteral("GroupFold");
      // `?1` appears twice, so the name and its fold come from one bound value and can never
      // disagree.
      const QString insert =
          QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?1, ufold(?1))").arg(QString::fromLatin1(table), column, fold);
      // Emptying the table first keeps the row from the previous case from clashing with this one.
      ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))).isOk());
      ASSERT_TRUE(db.execute(insert, QString::fromUtf8(c.first)).isOk());
      const TStatus second = db.execute(insert, QString::fromUtf8(c.second));
      // A clash must come back as the Exists code, not as a generic failure.
      EXPECT_EQ(second.code(), c.clash ? TStatus::Code::Exists : TStatus::Code::Ok) << table << ": " << c.first << " / " << c.second;
    }
  }
  // A lookup by name finds the keyword in any case.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM vkl_keyw")).isOk());
  ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold) VALUES (?1, ufold(?1))"), QStringLiteral("Été")).isOk());
  // Stored "Été" and queried "ÉTÉ" fold to the same text, so the lookup finds the row.
  EXPECT_TRUE(db.queryValue(QStringLiteral("SELECT KeywordID FROM vkl_keyw WHERE KeywordFold = ufold(?)"), QStringLiteral("ÉTÉ")).isValid());
}

// The first insert succeeds although no file 1 or keyword 2 exists. Only the repeat of the same
// pair is refused, with Exists.
TEST_F(CatalogSchema, RepeatedPairsFailAsExisting) {
  for (const QString& sql : {QStringLiteral("INSERT INTO vkl_link (FileID, KeywordID) VALUES (1, 2)"),
                             QStringLiteral("INSERT INTO vkl_dfkw (PathID, KeywordID) VALUES (1, 2)")}) {
    ASSERT_TRUE(db.exec(sql).isOk());
    EXPECT_EQ(db.exec(sql).code(), TStatus::Code::Exists) << sql.toStdString();
  }
}

// With a plain integer key, deleting every row would let the next insert take id 1 again. Here, if
// the first insert got 1, the second must get more than 1.
TEST_F(CatalogSchema, KeysAreNeverReused) {
  for (const char* table : {"vkl_file", "vkl_path", "vkl_keyw", "vkl_kygp"}) {
    const QString t = QString::fromLatin1(table);
    const QString column = t == u"vkl_file" ? QStringLiteral("Filename") : t == u"vkl_path" ? QStringLiteral("Path")
                           : t == u"vkl_keyw" ? QStringLiteral("KeywordName") : QStringLiteral("GroupName");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('a')").arg(t, column)).isOk());
    const qint64 first = db.lastInsertRowId();
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM %1").arg(t)).isOk());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('a')").arg(t, column)).isOk());
    EXPECT_GT(db.lastInsertRowId(), first) << table;
  }
}

// Each blob kind sits in its own side table keyed by FileID. Deleting the file row must leave all
// three empty, and vkl_file itself must hold none of those columns.
TEST_F(CatalogSchema, BlobsLiveBesideTheFileRowAndGoWithIt) {
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO vkl_file (Filename) VALUES ('a.jpg')")).isOk());
  const qint64 id = db.lastInsertRowId();
  for (const char* sql : {"INSERT INTO vkl_file_blob (FileID, Blob) VALUES (?, x'00')",
                          "INSERT INTO vkl_file_thumb (FileID, Thumb) VALUES (?, x'00')",
                          "INSERT INTO vkl_file_attachment (FileID, Attachment) VALUES (?, x'00')"})
    ASSERT_TRUE(db.execute(QString::fromLatin1(sql), id).isOk());
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_file WHERE FileID = ?"), id).isOk());
  EXPECT_EQ(count(QStringLiteral("SELECT (SELECT count(*) FROM vkl_file_blob) + (SELECT count(*) FROM vkl_file_thumb)"
                                 " + (SELECT count(*) FROM vkl_file_attachment)")), 0);
  EXPECT_FALSE(db.queryValue(QStringLiteral("SELECT 1 FROM pragma_table_info('vkl_file') WHERE name IN ('Blob','Thumb','Attachment')")).isValid());
}

// A table made beforehand, with an older column set, must keep its row when the catalog is created
// over it. Running the creation again must also succeed.
TEST(CatalogSchemaCreate, CreatingKeepsExistingTablesAndRows) {
  TTestDir dir;
  {
    TSqlDatabase db;
    ASSERT_TRUE(db.open(TCatalogFile::dataFilePath(dir.path())).isOk());
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE vkl_keyw (KeywordID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                       " KeywordName TEXT NOT NULL COLLATE UNOCASE, KeywordGroupID INTEGER);"
                                       "INSERT INTO vkl_keyw (KeywordName) VALUES ('Kept')")).isOk());
  }
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.create = true;
  ASSERT_TRUE(TCatalogFile::open(db, dir.path(), options).isOk());
  ASSERT_TRUE(TCatalogSchema::createCatalogTables(db).isOk());  // a second run changes nothing
  EXPECT_EQ(db.queryValue(QStringLiteral("SELECT KeywordName FROM vkl_keyw")).toString(), QStringLiteral("Kept"));
  // vkl_path did not exist before, so creation added the missing tables alongside the kept one.
  EXPECT_EQ(db.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name='vkl_path'")).toInt(), 1);
}

// Only the data file counts: an empty path, an empty folder and a folder with only files.db are
// all refused. An empty vkl_file.dat is enough, with or without a trailing separator.
TEST(CatalogSchemaCreate, WhatCountsAsACatalogFolder) {
  TTestDir plain, oldGeneration, catalog;
  TestFiles::write(oldGeneration.file(QStringLiteral("files.db")), "x");
  TestFiles::write(catalog.file(QStringLiteral("vkl_file.dat")), "");
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(QString()));
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(plain.path()));
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(oldGeneration.path()));
  EXPECT_TRUE(TCatalogFile::databaseExistsInDirectory(catalog.path()));
  QString withoutSlash = catalog.path();
  // Test folder paths end in a separator here, so dropping the last character gives the same
  // folder without it.
  withoutSlash.chop(1);
  EXPECT_TRUE(TCatalogFile::databaseExistsInDirectory(withoutSlash));
}

TEST(CatalogSchemaCreate, RefusesFilesThatAreNotCatalogsOrAreNewer) {
  TTestDir garbage, newer;
  TestFiles::write(garbage.file(QStringLiteral("vkl_file.dat")), QByteArray(4096, 'x'));
  TSqlDatabase db;
  // Default options leave `create` off. A file of 4096 'x' bytes is no database, so the result is
  // Corrupt and `db` is left closed.
  EXPECT_EQ(TCatalogFile::open(db, garbage.path(), {}).code(), TStatus::Code::Corrupt);
  EXPECT_FALSE(db.isOpen());
  {
    TSqlDatabase made;
    ASSERT_TRUE(made.open(TCatalogFile::dataFilePath(newer.path())).isOk());
    ASSERT_TRUE(made.exec(QStringLiteral("PRAGMA user_version = 99")).isOk());
  }
  // A file stamped with user_version 99 is refused as Invalid rather than opened or upgraded.
  EXPECT_EQ(TCatalogFile::open(db, newer.path(), {}).code(), TStatus::Code::Invalid);
}

}  // namespace

// File times are formatted without a QDateTime on the way in; the text must be
// the one a QDateTime gives, in zones with daylight saving and without.
TEST(CatalogSchemaDates, FileTimeTextMatchesTheDateTimeText) {
  // The saved value is restored at the end. isNull tells an unset TZ apart from an empty one, so
  // an unset zone is unset again rather than set to empty.
  const QByteArray savedZone = qgetenv("TZ");
  const qint64 times[] = {0, 1, 951782400 /* 29 Feb 2000 */, 1679792400 /* a spring change in Europe */,
                          1698541200 /* the autumn one */, -86400 /* before 1970 */, 4102444799 /* the last second of 2099 */};
  // The zones cover no daylight saving at all, daylight saving, and offsets that are not whole
  // hours.
  for (const char* zone : {"UTC", "Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe"}) {
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ; without it the change would not reach local-time
    // conversion.
    tzset();
    for (const qint64 t : times)
      EXPECT_EQ(TCatalogSchema::fileTimeText(t), TCatalogSchema::dateTimeText(QDateTime::fromSecsSinceEpoch(t)))
          << zone << " " << t;
  }
  if (savedZone.isNull()) qunsetenv("TZ");
  else qputenv("TZ", savedZone);
  tzset();
}
