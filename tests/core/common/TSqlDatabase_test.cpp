#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"
#include "common/TUnicodeFold.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

class TSqlDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(db.open(dir.file("t.db")));
    ASSERT_TRUE(db.exec("CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " name TEXT NOT NULL COLLATE UNOCASE UNIQUE)"));
  }
  qint64 count() { return db.queryValue("SELECT COUNT(*) FROM k").toLongLong(); }

  TTestDir dir;
  TSqlDatabase db;
};

}  // namespace

TEST_F(TSqlDatabaseTest, UniqueViolationIsRecognisedByCode) {
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("Beach")));
  const TStatus again = db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("beach"));
  EXPECT_EQ(again.code(), TStatus::Code::Exists) << again.message().toStdString();
}

TEST_F(TSqlDatabaseTest, UnicodeCaseFoldingInCollation) {
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral(u"élan")));
  EXPECT_EQ(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral(u"Élan")).code(), TStatus::Code::Exists);
  EXPECT_EQ(db.queryValue("SELECT id FROM k WHERE name = ?", QStringLiteral(u"ÉLAN")).toLongLong(), 1);
  EXPECT_EQ(db.queryValue("SELECT ufold(?)", QStringLiteral(u"Straße ÉTÉ")).toString(), QStringLiteral(u"straße été"));
  EXPECT_TRUE(TUnicodeFold::equal(QStringLiteral(u"Ωmega"), QStringLiteral(u"ωMEGA")));
  EXPECT_FALSE(TUnicodeFold::equal(QStringLiteral("a"), QStringLiteral("b")));
}

// ASCII names are compared in place; the order must stay the one of the full
// comparison, also where ASCII meets other letters.
TEST_F(TSqlDatabaseTest, CollationOrderMatchesTheFullComparison) {
  const QList<QPair<QString, QString>> pairs = {
      {"beach", "BEACH"}, {"Beach", "beaches"}, {"Zeta", "alpha"}, {"_x", "Bx"},  // '_' sorts before letters
      {"a[", "A_"},       {"", "a"},            {"abc", u"abç"_qs}, {u"Élan"_qs, "elan"},
      {u"abé"_qs, "abf"}, {u"xÉ"_qs, u"Xé"_qs}, {"IMG_0001.JPG", "img_0001.jpg"}};
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& [a, b] : pairs) {
    const int sql = db.queryValue("SELECT CASE WHEN ?1 < ?2 COLLATE UNOCASE THEN -1 WHEN ?1 = ?2 COLLATE UNOCASE "
                                  "THEN 0 ELSE 1 END",
                                  a, b)
                        .toInt();
    EXPECT_EQ(sql, sign(TUnicodeFold::compare(a, b))) << a.toStdString() << " / " << b.toStdString();
  }
}

TEST_F(TSqlDatabaseTest, TransactionRollsBackUnlessCommitted) {
  {
    TSqlTransaction tx(db);
    ASSERT_TRUE(tx.status());
    ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("lost")));
  }
  EXPECT_EQ(count(), 0);
  {
    TSqlTransaction tx(db);
    ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("kept")));
    {
      TSqlTransaction inner(db);  // a savepoint: only its own work is undone
      ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("inner")));
    }
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(db.inTransaction());
}

TEST_F(TSqlDatabaseTest, CommitsAreCounted) {
  const quint64 before = db.commitCount();
  {
    TSqlTransaction tx(db);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QString::number(i)));
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(db.commitCount() - before, 1u);
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("alone")));
  EXPECT_EQ(db.commitCount() - before, 2u);
}

TEST_F(TSqlDatabaseTest, BoundValuesAreNeverSql) {
  const QString hostile = QStringLiteral("x'); DROP TABLE k; --");
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", hostile));
  EXPECT_EQ(db.queryValue("SELECT name FROM k").toString(), hostile);
}

TEST_F(TSqlDatabaseTest, CachedStatementsAreResetAndBlobsRoundTrip) {
  ASSERT_TRUE(db.exec("CREATE TABLE b (v BLOB)"));
  const QByteArray bytes("\0\1\2\xff", 4);
  TSqlStatement* insert = db.cached("INSERT INTO b (v) VALUES (?)");
  ASSERT_NE(insert, nullptr);
  ASSERT_TRUE(insert->bind(1, bytes).exec());
  insert = db.cached("INSERT INTO b (v) VALUES (?)");
  ASSERT_TRUE(insert->bind(1, QByteArray("")).exec());
  TSqlStatement select = db.prepare("SELECT v FROM b ORDER BY rowid");
  ASSERT_TRUE(select.next());
  EXPECT_EQ(select.blob(0), bytes);
  ASSERT_TRUE(select.next());
  EXPECT_FALSE(select.isNull(0)) << "an empty blob is not NULL";
}

TEST_F(TSqlDatabaseTest, CancelCheckInterruptsLongStatements) {
  db.setCancelCheck([] { return true; }, 100);
  const TStatus status = db.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) SELECT COUNT(*) FROM n");
  EXPECT_EQ(status.code(), TStatus::Code::Cancelled);
  db.setCancelCheck({});
  EXPECT_TRUE(db.exec("SELECT 1"));
}

TEST(TSqlDatabase, NotADatabaseIsCorruptAndMissingFileIsIoError) {
  TTestDir dir;
  TestFiles::write(dir.file("junk.db"), QByteArray(4096, 'j'));
  TSqlDatabase db;
  ASSERT_TRUE(db.open(dir.file("junk.db")));  // SQLite reads lazily
  EXPECT_EQ(db.exec("SELECT * FROM sqlite_master").code(), TStatus::Code::Corrupt);
  EXPECT_EQ(db.open(dir.file("missing.db"), TSqlDatabase::OpenMode::ReadWrite).code(), TStatus::Code::IoError);
}
