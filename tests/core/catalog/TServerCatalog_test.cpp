// A catalog on a PostgreSQL server, through the same data module as a file
// catalog: made, opened, saved and guarded as one.
#include "CatalogFixture.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogInfo.h"
#include "catalog/TCatalogSchema.h"
#include "common/TSqlDatabase.h"

#include "TPgTestCluster.h"

namespace {

// Each test starts from a fresh database from the test cluster. The data module must be allowed
// server catalogs before any create or load, and after restart() that permission has to be given
// again: the last test shows a module without it refusing the address.
class ServerCatalog : public CatalogFixture {
protected:
  void SetUp() override {
    // newDatabase gives the connection address. If it is empty, the cluster could not provide a
    // database, and the assertion stops the test before anything uses it.
    address = TPgTestCluster::newDatabase();
    ASSERT_FALSE(address.isEmpty());
    data().allowServerCatalogs();
  }
  // Another program's view of the catalog: a connection of its own.
  QVariant infoValue(const QString& field) {
    TSqlDatabase db;
    EXPECT_TRUE(db.openServer(address).isOk());
    // The field is pasted into the SQL text rather than bound, because it names a column; every
    // caller here passes a fixed column name.
    return db.queryValue(QStringLiteral("SELECT %1 FROM vkl_info").arg(field));
  }
  void createOnServer(const QString& name = QStringLiteral("Studio")) {
    // On failure the prompter's messages are joined into the assertion output, so the reason the
    // module gave shows in the test log.
    ASSERT_TRUE(data().createDatabase(address, name, false)) << prompter.messages().join(u'\n').toStdString();
  }

  QString address;
};

TEST_F(ServerCatalog, CreateMakesTheTablesAndTheInfoRowAtOnce) {
  createOnServer();
  EXPECT_TRUE(data().active());
  EXPECT_EQ(data().db().engine(), TSqlDatabase::Engine::PostgreSQL);
  // For a server catalog, the record's directory field holds the connection address, not a folder
  // path.
  EXPECT_EQ(data().dbRecord().directory, address);
  EXPECT_EQ(infoValue(QStringLiteral("DBName")).toString(), QStringLiteral("Studio"));
  // The expected date is built with the schema's own date text, so the check does not depend on
  // how dates are formatted.
  EXPECT_EQ(infoValue(QStringLiteral("CreateDate")).toString(), TCatalogSchema::dateText(QDate::currentDate()));
  // Creating registers the catalog in the settings' Databases section, under its name, with the
  // address as the value.
  EXPECT_EQ(settings.readString(QStringLiteral("Databases"), QStringLiteral("Studio")), address);

  // The tables and indexes of a file catalog, by the same names.
  TSqlDatabase db;
  ASSERT_TRUE(db.openServer(address));
  // to_regclass yields NULL for a name that does not exist instead of raising an error, so each
  // check is a plain boolean.
  for (const QString& table : TCatalogSchema::allTables())
    EXPECT_TRUE(db.queryValue(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), table).toBool()) << table.toStdString();
  // Index names are lowercased because PostgreSQL folds unquoted identifiers to lower case.
  for (const QString& index : TCatalogSchema::indexNames())
    EXPECT_TRUE(db.queryValue(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), index.toLower()).toBool())
        << index.toStdString();
  int version = 0;
  // storedVersion reads the schema version through the separate connection; a newly made catalog
  // must carry kVersion.
  ASSERT_TRUE(TCatalogSchema::storedVersion(db, version));
  EXPECT_EQ(version, TCatalogSchema::kVersion);

  TCatalogInfo info;
  // TCatalogInfo reads the same info row through the module's own connection rather than the
  // separate one.
  ASSERT_TRUE(TCatalogInfo::read(data().db(), info));
  EXPECT_EQ(info.name, QStringLiteral("Studio"));
  EXPECT_EQ(info.schemaVersion, TCatalogSchema::kVersion);
  EXPECT_FALSE(info.encrypted);

  // A second catalog in the same database is refused.
  restart();
  // Without this, the refusal would come from the server-catalog guard rather than from the
  // catalog already in the database.
  data().allowServerCatalogs();
  EXPECT_FALSE(data().createDatabase(address, QStringLiteral("Again"), false));
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("already holds a Tallyframe database")));
}

TEST_F(ServerCatalog, SettingsAndCustomFieldsRoundTrip) {
  createOnServer();
  data().setDescription(QStringLiteral("Shared by the studio"));
  data().setOwner(QStringLiteral("Ana"));
  data().setUseGroups(true);
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")).isOk());
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Client")).isOk());
  // The values are checked only after save, restart and load, so they are proven to come back from
  // the server and not from the module's memory.
  ASSERT_TRUE(data().saveDatabase());
  restart();
  data().allowServerCatalogs();
  ASSERT_TRUE(data().loadDatabase(address)) << prompter.messages().join(u'\n').toStdString();
  const TDBRecord& r = data().dbRecord();
  EXPECT_EQ(r.name, QStringLiteral("Studio"));
  EXPECT_EQ(r.description, QStringLiteral("Shared by the studio"));
  EXPECT_EQ(r.owner, QStringLiteral("Ana"));
  EXPECT_TRUE(r.useGroups);
  // Custom fields come back sorted by name, not in the order they were added: Place was added
  // before Client, yet Client is listed first.
  EXPECT_EQ(data().customFields(), (QStringList{QStringLiteral("Client"), QStringLiteral("Place")}));
}

TEST_F(ServerCatalog, ReadOnlyGuardsEveryTableButInfo) {
  createOnServer();
  // Setting the read-only password and saving marks the catalog read-only for the next load.
  ASSERT_TRUE(data().setReadOnlyPassword(QStringLiteral("s3cret")).isOk());
  ASSERT_TRUE(data().saveDatabase());
  restart();
  data().allowServerCatalogs();
  ASSERT_TRUE(data().loadDatabase(address));
  EXPECT_TRUE(data().dbRecord().readOnly);
  // While read-only, a write to a guarded table returns the ReadOnly code instead of reaching the
  // server.
  EXPECT_EQ(data().db().exec(QStringLiteral("INSERT INTO vkl_keyw (KeywordName) VALUES ('x')")).code(),
            TStatus::Code::ReadOnly);
  data().setDescription(QStringLiteral("still saved"));
  // Saving still succeeds while read-only, and the other connection then finds a last-open date in
  // the info row, so vkl_info is the table the guard lets through.
  EXPECT_TRUE(data().saveDatabase());
  EXPECT_FALSE(infoValue(QStringLiteral("LastOpenDate")).toString().isEmpty());
  // Clearing the flag lifts the guard in the running module without a reload.
  data().setDBReadOnly(false);
  EXPECT_TRUE(data().db().exec(QStringLiteral("INSERT INTO vkl_keyw (KeywordName) VALUES ('x')")).isOk());
}

TEST_F(ServerCatalog, WhatCannotBeOpenedSaysWhy) {
  // A database that holds no catalog.
  EXPECT_FALSE(data().loadDatabase(address));
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("holds no catalog"))) << prompter.messages().last().toStdString();
  // A server that is not there.
  TTestDir nowhere;
  // host= with a directory path makes the connection look for a Unix socket there; an empty
  // temporary directory has none, so connecting itself fails.
  const QString absent = QStringLiteral("postgresql:///photos?host=%1").arg(nowhere.path());
  EXPECT_FALSE(data().loadDatabase(absent));
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("Could not connect"))) << prompter.messages().last().toStdString();
  // Creating on the absent server fails too; its message is not checked.
  EXPECT_FALSE(data().createDatabase(absent, QStringLiteral("Studio"), false));
  // A part of the program that does not work on a server catalog yet refuses it.
  restart();
  // The restarted module was not allowed server catalogs, so it refuses the address. The
  // file-catalog check does not take the address for a folder holding a catalog either.
  EXPECT_FALSE(data().createDatabase(address, QStringLiteral("Studio"), false));
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("is a catalog on a server")));
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(address));
}

}  // namespace
