// Copying a whole catalog between a folder and a server, both ways.
#include "CatalogFixture.h"

#include "catalog/TCatalogCopy.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogSchema.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include "TPgTestCluster.h"

namespace {

// Every row of every table, in key order, as text: the same for the same
// rows whichever engine holds them.
QStringList dump(const QString& location) {
  // Opened read-only, so dumping a catalog cannot change it.
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.readOnly = true;
  EXPECT_TRUE(TCatalogFile::open(db, location, options).isOk()) << location.toStdString();
  QStringList lines;
  for (const QString& table : TCatalogSchema::allTables()) {
    // Sorting by the first two columns gives one order whichever engine holds the rows, including
    // for tables keyed on two columns.
    TSqlStatement rows = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
    while (rows.next()) {
      QStringList values;
      for (int c = 0; c < rows.columnCount(); ++c) {
        const QVariant value = rows.value(c);
        // NULL is spelled out so that it differs from an empty string, and byte arrays become hex
        // so that blob columns compare as text.
        values << (value.isNull() ? QStringLiteral("NULL")
                   : value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                             : value.toString());
      }
      // Each line starts with its table's name, so rows of different tables can never match each
      // other.
      lines << table + u':' + values.join(u'|');
    }
    EXPECT_TRUE(rows.status().isOk()) << rows.status().message().toStdString();
  }
  return lines;
}

class CatalogCopy : public CatalogFixture {
protected:
  void SetUp() override {
    // Every test gets a fresh server database from the test cluster; an empty address fails the
    // test.
    address = TPgTestCluster::newDatabase();
    ASSERT_FALSE(address.isEmpty());
  }
  QString address;
};

TEST_F(CatalogCopy, FolderToServerAndBackGivesTheSameRows) {
  create(QStringLiteral("Holiday"), true);
  ASSERT_TRUE(data().addCustomField(QStringLiteral("Place")).isOk());
  ASSERT_TRUE(data().saveDatabase());
  TSqlDatabase& db = data().db();
  const qint64 file = db.queryValue(QStringLiteral("SELECT min(FileID) FROM vkl_file")).toLongLong();
  QByteArray stored(300000, '\0');
  // 300000 bytes of i * 7 cut to a char give a repeating pattern that holds every byte value.
  for (int i = 0; i < stored.size(); ++i) stored[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file_blob (FileID, Blob) VALUES (?, ?)"), file, stored));
  ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_file_thumb (FileID, Thumb) VALUES (?, ?)"), file, QByteArray("\xff\xd8 thumb", 8)));
  ASSERT_TRUE(db.execute(QStringLiteral("UPDATE vkl_file SET FileDigest = ? WHERE FileID = ?"), QByteArray(32, '\x01'), file));
  // More rows than one page, under a key of two columns.
  {
    TSqlTransaction tx(db);
    // 4500 link rows; k % 3 spreads them over file, file + 1 and file + 2, with k = 1000 going to
    // file + 1.
    for (int k = 1000; k < 5500; ++k)
      ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_link (FileID, KeywordID) VALUES (?, ?)"), file + k % 3, k));
    ASSERT_TRUE(tx.commit());
  }
  // A keyword added and deleted: its number is never handed out again.
  ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold) VALUES ('gone', 'gone')")));
  const qint64 gone = db.lastInsertRowId();
  ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM vkl_keyw WHERE KeywordID = ?"), gone));
  // Restarting closes the module's connection before the catalog is dumped.
  restart();
  const QStringList original = dump(catalogDir());
  ASSERT_GT(original.size(), 10);

  TCatalogCopy::TResult result;
  const TStatus toServer = TCatalogCopy::copy(catalogDir(), address, progress, result);
  ASSERT_TRUE(toServer.isOk()) << toServer.message().toStdString();
  // The copy reports one row per dumped line.
  EXPECT_EQ(result.total(), original.size());
  EXPECT_EQ(dump(address), original);

  const QString back = catalogDir(QStringLiteral("back"));
  const TStatus copied = TCatalogCopy::copy(address, back, progress, result);
  ASSERT_TRUE(copied.isOk()) << copied.message().toStdString();
  EXPECT_EQ(dump(back), original);
  // The folder copy carries the custom field list as vkl_cust.txt.
  EXPECT_EQ(TestFiles::read(back + QStringLiteral("vkl_cust.txt")).trimmed(), QByteArray("Place"));

  // Both copies are catalogs the program opens, and go on counting keys.
  for (const QString& location : {address, back}) {
    TSqlDatabase copy;
    ASSERT_TRUE(TCatalogFile::open(copy, location, {}).isOk());
    ASSERT_TRUE(copy.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold) VALUES ('new', 'new')")));
    // Both copies hand out gone + 1 next, so the copy carries the key counter as well as the rows.
    EXPECT_EQ(copy.lastInsertRowId(), gone + 1) << location.toStdString();
  }
  restart();
  // Server catalogs must be allowed before loadDatabase can open an address.
  data().allowServerCatalogs();
  ASSERT_TRUE(data().loadDatabase(address));
  EXPECT_EQ(data().dbRecord().name, QStringLiteral("Holiday"));
  EXPECT_EQ(data().customFields(), QStringList{QStringLiteral("Place")});
}

TEST_F(CatalogCopy, ADestinationWithACatalogOrACancelledCopyChangesNothing) {
  create();
  restart();
  TCatalogCopy::TResult result;
  // Onto a catalog: refused, both ways.
  const QString other = catalogDir(QStringLiteral("other"));
  ASSERT_TRUE(data().createDatabase(other, QStringLiteral("Other"), false));
  restart();
  // A destination already holding a catalog is refused with Exists.
  EXPECT_EQ(TCatalogCopy::copy(catalogDir(), other, progress, result).code(), TStatus::Code::Exists);
  // The refused catalog still holds its own name.
  EXPECT_EQ(dump(other).filter(QStringLiteral("vkl_info:")).join(QString()).contains(QStringLiteral("Other")), true);

  // Cancelled: neither a server catalog nor a catalog file is left.
  TRecordingProgress cancelling(1);
  // With the cancelling progress the copy ends Cancelled and leaves no catalog at the address.
  EXPECT_EQ(TCatalogCopy::copy(catalogDir(), address, cancelling, result).code(), TStatus::Code::Cancelled);
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(address));
  ASSERT_TRUE(TCatalogCopy::copy(catalogDir(), address, progress, result).isOk());
  // A completed copy makes the address a catalog, so a second copy there is refused.
  EXPECT_EQ(TCatalogCopy::copy(catalogDir(), address, progress, result).code(), TStatus::Code::Exists);
  const QString back = catalogDir(QStringLiteral("back"));
  TRecordingProgress cancellingToo(1);
  EXPECT_EQ(TCatalogCopy::copy(address, back, cancellingToo, result).code(), TStatus::Code::Cancelled);
  EXPECT_FALSE(TCatalogFile::databaseExistsInDirectory(back));
  // Not even a partial file may be left in the folder.
  EXPECT_TRUE(QDir(back).entryList(QDir::Files).isEmpty()) << QDir(back).entryList(QDir::Files).join(u' ').toStdString();
}

}  // namespace
