/*
 * Checks the TdmTempDB tables. KeyID follows insertion order, and a new row reads FileID -5 before
 * it is looked up. emptyTable clears only the named table and restarts its keys, so the first row
 * inserted afterwards gets KeyID 1.
 */
#include "search/TdmTempDB.h"

#include <gtest/gtest.h>

TEST(TdmTempDB, EmptyingRestartsKeysInInsertionOrder) {
  TdmTempDB temp;
  ASSERT_TRUE(temp.status());
  TSqlDatabase& db = temp.database();
  for (const char* name : {"b.jpg", "a.jpg"})
    ASSERT_TRUE(db.execute("INSERT INTO tblMode3 (Filename, Path) VALUES (?, ?)", QString::fromLatin1(name),
                           QStringLiteral("/x/")));
  ASSERT_TRUE(db.execute("INSERT INTO tblMode4 (Filename, Path) VALUES (?, ?)", QStringLiteral("c.jpg"),
                         QStringLiteral("/y/")));
  EXPECT_EQ(db.queryValue("SELECT Filename FROM tblMode3 ORDER BY KeyID").toString(), "b.jpg");
  EXPECT_EQ(db.queryValue("SELECT FileID FROM tblMode3").toInt(), -5) << "not looked up yet";

  ASSERT_TRUE(temp.emptyTable(TdmTempDB::Table::Mode3));
  EXPECT_EQ(temp.count(TdmTempDB::Table::Mode3), 0);
  EXPECT_EQ(temp.count(TdmTempDB::Table::Mode4), 1) << "only the named table is emptied";
  ASSERT_TRUE(db.execute("INSERT INTO tblMode3 (Filename, Path) VALUES (?, ?)", QStringLiteral("d.jpg"),
                         QStringLiteral("/x/")));
  EXPECT_EQ(db.queryValue("SELECT KeyID FROM tblMode3").toInt(), 1);
}
