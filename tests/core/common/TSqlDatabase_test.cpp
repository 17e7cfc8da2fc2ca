#include "common/TSqlDatabase.h"
#include "common/TSqlServerDialect.h"
#include "common/TSqlTransaction.h"
#include "common/TUnicodeFold.h"

#include "TPgTestCluster.h"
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

// --- Both engines ------------------------------------------------------------

namespace {

using Engine = TSqlDatabase::Engine;

class TSqlEngineTest : public ::testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    if (GetParam() == Engine::PostgreSQL) {
      const QString address = TPgTestCluster::newDatabase();
      ASSERT_FALSE(address.isEmpty());
      ASSERT_TRUE(db.openServer(address));
    } else {
      ASSERT_TRUE(db.open(dir.file("t.db")));
    }
    ASSERT_EQ(db.engine(), GetParam());
    ASSERT_TRUE(db.exec("CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE)"));
  }
  qint64 count() { return db.queryValue("SELECT COUNT(*) FROM k").toLongLong(); }

  TTestDir dir;
  TSqlDatabase db;
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, TSqlEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

TEST_P(TSqlEngineTest, UniqueViolationIsRecognisedByCode) {
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("Beach")));
  const TStatus again = db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("Beach"));
  EXPECT_EQ(again.code(), TStatus::Code::Exists) << again.message().toStdString();
  // ... and a statement that ignores the repeat adds nothing.
  ASSERT_TRUE(db.execute("INSERT OR IGNORE INTO k (name) VALUES (?)", QStringLiteral("Beach")));
  EXPECT_EQ(db.changes(), 0);
  EXPECT_EQ(count(), 1);
}

TEST_P(TSqlEngineTest, KeysChangesAndParameters) {
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("a")));
  EXPECT_EQ(db.lastInsertRowId(), 1);
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?1 || ?1)", QStringLiteral("b")));
  EXPECT_EQ(db.lastInsertRowId(), 2);
  TSqlStatement named = db.prepare("UPDATE k SET name = name || :tail WHERE id >= :low AND name <> :tail");
  named.bind(":tail", QStringLiteral("!")).bind(":low", 1);
  ASSERT_TRUE(named.exec());
  EXPECT_EQ(db.changes(), 2);
  TSqlStatement rows = db.prepare("SELECT id, name, NULL, 2.5 FROM k ORDER BY id");
  ASSERT_TRUE(rows.next());
  EXPECT_EQ(rows.int64(0), 1);
  EXPECT_EQ(rows.text(1), QStringLiteral("a!"));
  EXPECT_TRUE(rows.isNull(2));
  EXPECT_FALSE(rows.value(2).isValid());
  EXPECT_DOUBLE_EQ(rows.toDouble(3), 2.5);
  EXPECT_EQ(rows.value(0).toLongLong(), 1);
  ASSERT_TRUE(rows.next());
  EXPECT_EQ(rows.textBytes(1), QByteArrayView("bb!"));
  EXPECT_FALSE(rows.next());
  EXPECT_TRUE(rows.status());
  // A key the table handed out is never handed out again.
  ASSERT_TRUE(db.exec("DELETE FROM k WHERE id = 2"));
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("c")));
  EXPECT_EQ(db.lastInsertRowId(), 3);
}

TEST_P(TSqlEngineTest, TransactionRollsBackUnlessCommitted) {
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
    {
      // A failure inside a savepoint leaves the outer transaction usable.
      TSqlTransaction inner(db);
      EXPECT_EQ(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("kept")).code(), TStatus::Code::Exists);
    }
    ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QStringLiteral("after")));
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(count(), 2);
  EXPECT_FALSE(db.inTransaction());
}

TEST_P(TSqlEngineTest, CommitsAreCounted) {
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

TEST_P(TSqlEngineTest, BoundValuesAreNeverSql) {
  const QString hostile = QStringLiteral("x'); DROP TABLE k; --");
  ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", hostile));
  EXPECT_EQ(db.queryValue("SELECT name FROM k").toString(), hostile);
}

TEST_P(TSqlEngineTest, CachedStatementsAreResetAndBlobsRoundTrip) {
  ASSERT_TRUE(db.exec("CREATE TABLE b (id INTEGER PRIMARY KEY AUTOINCREMENT, v BLOB)"));
  QByteArray bytes("\0\1\2\xff", 4);
  bytes += QByteArray(100000, '\x5c');  // backslashes, in bulk
  TSqlStatement* insert = db.cached("INSERT INTO b (v) VALUES (?)");
  ASSERT_NE(insert, nullptr);
  ASSERT_TRUE(insert->bind(1, bytes).exec());
  insert = db.cached("INSERT INTO b (v) VALUES (?)");
  ASSERT_TRUE(insert->bind(1, QByteArray("")).exec());
  EXPECT_EQ(db.lastInsertRowId(), 2);
  TSqlStatement select = db.prepare("SELECT v FROM b ORDER BY id");
  ASSERT_TRUE(select.next());
  EXPECT_EQ(select.blob(0), bytes);
  EXPECT_EQ(select.value(0).toByteArray(), bytes);
  ASSERT_TRUE(select.next());
  EXPECT_FALSE(select.isNull(0)) << "an empty blob is not NULL";
  EXPECT_TRUE(select.blob(0).isEmpty());
}

TEST_P(TSqlEngineTest, StatementsInterleaveOnOneConnection) {
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(db.execute("INSERT INTO k (name) VALUES (?)", QString::fromLatin1(name)));
  TSqlStatement rows = db.prepare("SELECT id, name FROM k ORDER BY id");
  int seen = 0;
  while (rows.next()) {
    ++seen;
    ASSERT_TRUE(db.execute("UPDATE k SET name = ? WHERE id = ?", rows.text(1).toUpper(), rows.int64(0)));
  }
  ASSERT_TRUE(rows.status());
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(db.queryValue("SELECT name FROM k WHERE id = 3").toString(), QStringLiteral("C"));
}

TEST(TSqlServer, AddressesThatAreRefused) {
  TSqlDatabase db;
  const TStatus withPassword = db.openServer(QStringLiteral("postgresql://me:secret@localhost/photos"));
  EXPECT_EQ(withPassword.code(), TStatus::Code::Invalid);
  EXPECT_FALSE(withPassword.message().contains(QLatin1String("secret")));
  EXPECT_EQ(db.openServer(QStringLiteral("postgresql://localhost/photos?nonsense=1")).code(), TStatus::Code::Invalid);
  TTestDir dir;
  const TStatus nobody = db.openServer(QStringLiteral("postgresql:///photos?host=%1").arg(dir.path()));
  EXPECT_EQ(nobody.code(), TStatus::Code::IoError) << nobody.message().toStdString();
  EXPECT_FALSE(db.isOpen());
  EXPECT_TRUE(TSqlDatabase::isServerAddress(QStringLiteral("postgresql://nas/photos")));
  EXPECT_TRUE(TSqlDatabase::isServerAddress(QStringLiteral("postgres://nas/photos")));
  EXPECT_FALSE(TSqlDatabase::isServerAddress(QStringLiteral("/home/me/postgresql://x")));
}

TEST(TSqlServerDialect, Translation) {
  const struct {
    const char* sqlite;
    const char* server;
  } cases[] = {
      {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2"},
      {"VALUES (?1, ufold(?1), ?2)", "VALUES ($1, ufold($1), $2)"},
      {"UPDATE t SET a = :v WHERE b = :k OR c = :v", "UPDATE t SET a = $1 WHERE b = $2 OR c = $1"},
      {"SELECT '?', \"a?\", x::text -- ?\n FROM t", "SELECT '?', \"a?\", x::text -- ?\n FROM t"},
      {"SELECT 'it''s ?' , ?", "SELECT 'it''s ?' , $1"},
      {"BEGIN IMMEDIATE", "BEGIN"},
      {"INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) VALUES (?, ?)",
       "INSERT INTO vkl_link (FileID, KeywordID) VALUES ($1, $2) ON CONFLICT DO NOTHING"},
      {"CREATE TABLE IF NOT EXISTS b (FileID INTEGER PRIMARY KEY REFERENCES f(FileID), Blob BLOB, n INTEGER)",
       "CREATE TABLE IF NOT EXISTS b (FileID BIGINT PRIMARY KEY REFERENCES f(FileID), Blob BYTEA, n BIGINT)"},
      {"CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT, PRIMARY KEY (a, b))",
       "CREATE TABLE k (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, PRIMARY KEY (a, b))"},
      {"ALTER TABLE vkl_file ADD COLUMN FileDigest BLOB", "ALTER TABLE vkl_file ADD COLUMN FileDigest BYTEA"},
      {"SELECT instr(a, ?), ifnull(b, 0), integer FROM t", "SELECT strpos(a, $1), coalesce(b, 0), integer FROM t"},
      {"UPDATE i SET a = ?1 WHERE a IS NOT ?1 OR b IS ?2 OR c IS NOT NULL OR d IS NULL",
       "UPDATE i SET a = $1 WHERE a IS DISTINCT FROM $1 OR b IS NOT DISTINCT FROM $2 OR c IS NOT NULL OR d IS NULL"},
      {"SELECT DBName FROM vkl_info ORDER BY rowid LIMIT 1", "SELECT DBName FROM vkl_info ORDER BY ctid LIMIT 1"},
      {"INSERT INTO a VALUES (1); INSERT OR IGNORE INTO b VALUES (2);",
       "INSERT INTO a VALUES (1); INSERT INTO b VALUES (2) ON CONFLICT DO NOTHING;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(translateForServer(QString::fromUtf8(c.sqlite)).sql, QByteArray(c.server)) << c.sqlite;
  const TSqlServerText insert = translateForServer(QStringLiteral("INSERT INTO VKL_File (a) VALUES (:a)"));
  EXPECT_EQ(insert.insertTable, QStringLiteral("vkl_file"));
  EXPECT_EQ(insert.parameters, 1);
  EXPECT_EQ(insert.names.value(":a"), 1);
}
