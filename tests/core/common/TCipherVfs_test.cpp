#include "common/TCipherKey.h"
#include "common/TCipherPage.h"
#include "common/TCipherVfs.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include "TestFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using KeyPtr = std::shared_ptr<const TCipherKey>;

// Keys with the least Argon2id work: these tests are about pages, not about
// how slow a guess is.
KeyPtr quickKey(const char* password) {
  TStatus status;
  KeyPtr key = TCipherKey::create(password, {TCipherPage::kMinOpsLimit, TCipherPage::kMinMemLimit}, &status);
  EXPECT_TRUE(status.isOk()) << status.message().toStdString();
  return key;
}

TStatus openSealed(TSqlDatabase& db, const QString& path, const KeyPtr& key,
                   TSqlDatabase::OpenMode mode = TSqlDatabase::OpenMode::ReadWriteCreate) {
  auto vfs = TCipherVfs::create(key);
  if (TStatus status = db.open(path, mode, vfs->name()); !status) return status;
  db.keepAlive(vfs);
  int reserve = TCipherPage::kReserve;
  sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  return db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
}

QString secretName(int i) { return QStringLiteral("Holiday-Secret-%1").arg(i, 4, 10, QChar(u'0')); }

// Fills a table with named rows, enough for several pages.
void fill(TSqlDatabase& db, int rows, const QString& journalMode) {
  ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA journal_mode = ") + journalMode).isOk());
  ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, name TEXT, note TEXT);"
                                     "CREATE INDEX f_name ON f(name)")).isOk());
  TSqlTransaction tx(db);
  for (int i = 0; i < rows; ++i)
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO f (name, note) VALUES (?, ?)"), secretName(i),
                           QString(200, QChar(u'a' + i % 26))).isOk());
  ASSERT_TRUE(tx.commit().isOk());
}

// A sealed file of rows, closed again.
void createSealed(const QString& path, const KeyPtr& key, int rows, const QString& journalMode) {
  TSqlDatabase db;
  ASSERT_TRUE(openSealed(db, path, key).isOk());
  fill(db, rows, journalMode);
}

QByteArray allBytes(const QString& path) {
  QByteArray bytes;
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
    QFile file(path + suffix);
    if (file.open(QIODevice::ReadOnly)) bytes += file.readAll();
  }
  return bytes;
}

void copyFiles(const QString& from, const QString& to) {
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")})
    if (QFile::exists(from + suffix)) {
      ASSERT_TRUE(QFile::copy(from + suffix, to + suffix));
    }
}

TEST(TCipherPage, APageOpensOnlyAsItWasSealed) {
  const KeyPtr key = quickKey("one");
  const KeyPtr other = quickKey("two");
  constexpr int kSize = 1024;
  QByteArray plain(kSize, '\0');
  for (int i = 0; i < kSize - TCipherPage::kReserve; ++i) plain[i] = static_cast<char>('A' + i % 26);

  struct Case {
    const char* what;
    int flip;  // byte to flip, -1 none
    std::uint32_t pageNumber;
    bool otherKey;
    bool opens;
  } const cases[] = {
      {"unchanged", -1, 7, false, true},
      {"first byte", 0, 7, false, false},
      {"last data byte", kSize - TCipherPage::kReserve - 1, 7, false, false},
      {"nonce", kSize - TCipherPage::kReserve, 7, false, false},
      {"tag", kSize - 1, 7, false, false},
      {"moved to another page", -1, 8, false, false},
      {"another key", -1, 7, true, false},
  };
  for (const Case& c : cases) {
    QByteArray page = plain;
    auto* bytes = reinterpret_cast<unsigned char*>(page.data());
    TCipherPage::seal(bytes, kSize, 7, key->bytes());
    EXPECT_EQ(page.indexOf("ABCDEFGH"), -1) << c.what;
    if (c.flip >= 0) bytes[c.flip] ^= 0x01;
    EXPECT_EQ(TCipherPage::open(bytes, kSize, c.pageNumber, (c.otherKey ? other : key)->bytes()), c.opens) << c.what;
    if (c.opens) {
      EXPECT_EQ(page.left(kSize - TCipherPage::kReserve), plain.left(kSize - TCipherPage::kReserve));
    }
  }
}

TEST(TCipherPage, HeaderKeepsItsValuesAndRefusesOutOfRangeOnes) {
  const KeyPtr key = quickKey("one");
  const QByteArray bytes = TCipherPage::headerBytes(key->newHeader(4096));
  TCipherPage::Header header;
  ASSERT_TRUE(TCipherPage::parseHeader(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), header).isOk());
  EXPECT_EQ(header.pageSize, 4096u);
  EXPECT_TRUE(key->opens(header));
  EXPECT_FALSE(quickKey("two")->opens(header));

  struct Case {
    const char* what;
    int at;
    char value;
  } const cases[] = {{"magic", 0, 'x'}, {"version", 8, 9},    {"page size", 13, 3},
                     {"reserve", 16, 0}, {"kdf", 20, 7},      {"ops limit", 24, 0},
                     {"memory limit", 39, 1}};
  for (const Case& c : cases) {
    QByteArray bad = bytes;
    bad[c.at] = c.value;
    EXPECT_FALSE(TCipherPage::parseHeader(reinterpret_cast<const unsigned char*>(bad.constData()), bad.size(), header).isOk())
        << c.what;
  }
  EXPECT_FALSE(TCipherPage::parseHeader(reinterpret_cast<const unsigned char*>(bytes.constData()), 60, header).isOk());
  // A changed salt is damage the header's digest shows.
  QByteArray salted = bytes;
  salted[40] = static_cast<char>(salted[40] ^ 1);
  const TStatus damaged = TCipherPage::parseHeader(reinterpret_cast<const unsigned char*>(salted.constData()), salted.size(), header);
  EXPECT_EQ(damaged.code(), TStatus::Code::Corrupt);
  EXPECT_TRUE(damaged.message().contains(QStringLiteral("damaged"))) << damaged.message().toStdString();
  // A header written before the digest (zeros there) is read as before: a
  // changed salt then no longer matches the check.
  QByteArray old = bytes;
  old.replace(96, 32, QByteArray(32, '\0'));
  ASSERT_TRUE(TCipherPage::parseHeader(reinterpret_cast<const unsigned char*>(old.constData()), old.size(), header).isOk());
  EXPECT_TRUE(key->opens(header));
  old[40] = static_cast<char>(old[40] ^ 1);
  ASSERT_TRUE(TCipherPage::parseHeader(reinterpret_cast<const unsigned char*>(old.constData()), old.size(), header).isOk());
  EXPECT_FALSE(key->opens(header));
}

class TCipherVfsModes : public ::testing::TestWithParam<const char*> {};

// Nothing written in the clear: not in the file, the log or the journal,
// neither while a transaction is open nor after; and everything reads back.
TEST_P(TCipherVfsModes, NamesNeverReachTheDisk) {
  TTestDir dir;
  const QString path = dir.file(QStringLiteral("c.db"));
  const KeyPtr key = quickKey("secret");
  {
    TSqlDatabase db;
    ASSERT_TRUE(openSealed(db, path, key).isOk());
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA cache_size = 5")).isOk());  // pages spill while writing
    fill(db, 300, QString::fromLatin1(GetParam()));
    TSqlTransaction tx(db);
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE f SET note = name || note")).isOk());
    const QByteArray during = allBytes(path);
    for (int i = 0; i < 300; i += 7) ASSERT_EQ(during.indexOf(secretName(i).toUtf8()), -1) << i;
    EXPECT_EQ(during.indexOf("SQLite format 3"), -1);
    ASSERT_TRUE(tx.commit().isOk());
  }
  const QByteArray after = allBytes(path);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(after.indexOf(secretName(i).toUtf8()), -1) << i;

  TSqlDatabase db;
  ASSERT_TRUE(openSealed(db, path, key).isOk());
  EXPECT_EQ(db.queryValue(QStringLiteral("SELECT count(*) FROM f WHERE note LIKE name || '%'")).toInt(), 300);
  EXPECT_EQ(db.queryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A copy of the files taken in the middle of a write is what a crash
// leaves: it opens with the key, recovers from the sealed journal or log,
// and is sound.
TEST_P(TCipherVfsModes, RecoversFromACrashCopy) {
  TTestDir dir;
  const QString path = dir.file(QStringLiteral("c.db"));
  const QString crash = dir.file(QStringLiteral("crash.db"));
  const KeyPtr key = quickKey("secret");
  TSqlDatabase db;
  ASSERT_TRUE(openSealed(db, path, key).isOk());
  ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA cache_size = 5; PRAGMA wal_autocheckpoint = 0")).isOk());
  fill(db, 200, QString::fromLatin1(GetParam()));
  TSqlTransaction tx(db);
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM f WHERE id % 2 = 0")).isOk());
  // Rollback mode: the spilled pages are in the file, the originals in the
  // journal. Log mode: the committed rows live in the log only.
  copyFiles(path, crash);
  tx.rollback();

  TSqlDatabase recovered;
  ASSERT_TRUE(openSealed(recovered, crash, key).isOk());
  EXPECT_EQ(recovered.queryValue(QStringLiteral("SELECT count(*) FROM f")).toInt(), 200);
  EXPECT_EQ(recovered.queryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

INSTANTIATE_TEST_SUITE_P(JournalModes, TCipherVfsModes, ::testing::Values("DELETE", "WAL"));

TEST(TCipherVfs, AFlippedByteInAnyPageIsReportedNotRead) {
  TTestDir dir;
  const QString path = dir.file(QStringLiteral("c.db"));
  const KeyPtr key = quickKey("secret");
  createSealed(path, key, 60, QStringLiteral("DELETE"));
  const QByteArray sound = TestFiles::read(path);
  const int pageSize = 4096;
  const int pages = (sound.size() - TCipherPage::kHeaderSize) / pageSize;
  ASSERT_GE(pages, 4);
  const QString damaged = dir.file(QStringLiteral("damaged.db"));
  for (int page = 0; page < pages; ++page) {
    for (const int within : {0, 1000, pageSize - TCipherPage::kReserve, pageSize - 1}) {
      QByteArray bytes = sound;
      const int at = TCipherPage::kHeaderSize + page * pageSize + within;
      bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
      QFile::remove(damaged);
      TestFiles::write(damaged, bytes);
      TSqlDatabase db;
      TStatus status = openSealed(db, damaged, key, TSqlDatabase::OpenMode::ReadOnly);
      if (status) {
        TSqlStatement check = db.prepare(QStringLiteral("PRAGMA integrity_check"), &status);
        while (status && check.next()) {
        }
        if (status) status = check.status();
      }
      EXPECT_EQ(status.code(), TStatus::Code::Corrupt) << "page " << page + 1 << " byte " << within;
      EXPECT_TRUE(TCipherVfs::lastFailure().contains(QStringLiteral("page %1 ").arg(page + 1)))
          << TCipherVfs::lastFailure().toStdString();
    }
  }
}

TEST(TCipherVfs, AnotherKeyIsRefusedAndTheFileStaysAsItWas) {
  TTestDir dir;
  const QString path = dir.file(QStringLiteral("c.db"));
  createSealed(path, quickKey("right"), 10, QStringLiteral("WAL"));
  const QByteArray before = TestFiles::read(path);
  TSqlDatabase db;
  EXPECT_FALSE(openSealed(db, path, quickKey("wrong")).isOk());
  db.close();
  EXPECT_EQ(TestFiles::read(path), before);
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
  // Nor does the system's VFS take it for a database.
  EXPECT_FALSE(db.open(path, TSqlDatabase::OpenMode::ReadOnly).isOk() &&
               db.exec(QStringLiteral("SELECT * FROM sqlite_schema")).isOk());
}

}  // namespace
