/*
 * Tests crash durability of the catalog. In each of five rounds a separate writer process is
 * started and waited on until it first prints. It is then killed with SIGKILL at a random moment,
 * and the catalog is opened in this process, checked for integrity, and searched for every ID the
 * writer printed. IDs add up across rounds, so each round re-checks all earlier commits too. For
 * the sealed variants the key is unlocked once, after the first kill, and forgotten after the last
 * round.
 */
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"

#include "TestFiles.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// One parameter set; name also becomes the test-name suffix through the lambda given at
// instantiation.
struct Variant {
  const char* name;
  bool shared;         // rollback journal instead of the log
  const char* password;  // sealed with it; null: plain
};

class CatalogDurability : public ::testing::TestWithParam<Variant> {};

// A writer killed at random moments: after each kill the catalog opens, is
// sound, and holds every change the writer saw committed; a sealed catalog
// recovers through its sealed journal or log.
TEST_P(CatalogDurability, SurvivesKillsAtRandomPoints) {
  const Variant variant = GetParam();
  TTestDir dir;
  QStringList arguments{dir.path()};
  if (variant.shared) arguments << QStringLiteral("--shared");
  if (variant.password) arguments << QStringLiteral("--password") << QString::fromLatin1(variant.password);
  TCatalogFile::Options options;
  options.shared = variant.shared;
  QList<qint64> committed;
  // A fixed seed makes the sleep lengths, and so the kill points, the same on every run.
  QRandomGenerator random(20240607);
  TCatalogCipher::KeyPtr key;
  for (int round = 0; round < 5; ++round) {
    QProcess writer;
    writer.start(QStringLiteral(TF_BIN_DIR "/catalog_writer"), arguments);
    ASSERT_TRUE(writer.waitForStarted());
    // Wait for the first commit, then let it run a little longer.
    ASSERT_TRUE(writer.waitForReadyRead(30000));
    // bounded excludes its upper end, so the writer runs on for 20 to 199 ms after its first
    // output.
    QThread::msleep(random.bounded(20, 200));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    // SIGKILL gives the writer no chance to finish anything; waiting for the exit lets its
    // buffered output be read.
    ASSERT_TRUE(writer.waitForFinished(10000));
    // Each non-empty output line is taken as one ID the writer saw committed, appended to those of
    // earlier rounds.
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
      if (!line.isEmpty()) committed << line.toLongLong();

    // Unlocking once is enough: the key is kept across rounds and released only after the loop.
    if (variant.password && !key) {
      TStatus status;
      key = TCatalogCipher::unlock(TCatalogFile::dataFilePath(dir.path()), variant.password, &status);
      ASSERT_TRUE(status.isOk()) << status.message().toStdString();
    }
    TSqlDatabase db;
    ASSERT_TRUE(TCatalogFile::open(db, dir.path(), options).isOk()) << "round " << round;
    ASSERT_TRUE(TCatalogFile::integrityCheck(db).isOk()) << "round " << round;
    qint64 missing = 0;
    for (qint64 id : committed) {
      // A commit counts as present only if both its keyword row and the file named f<id> exist.
      const bool keyword = db.queryValue(QStringLiteral("SELECT 1 FROM vkl_keyw WHERE KeywordID = ?"), id).isValid();
      const bool file = db.queryValue(QStringLiteral("SELECT 1 FROM vkl_file WHERE Filename = ?"), QStringLiteral("f%1").arg(id)).isValid();
      if (!keyword || !file) ++missing;
    }
    EXPECT_EQ(missing, 0) << "round " << round << " of " << committed.size() << " commits";
  }
  // More commits than rounds, so the kills did not all land right after the first commit.
  EXPECT_GT(committed.size(), 5);
  if (variant.password) {
    EXPECT_TRUE(TCatalogCipher::isSealed(TCatalogFile::dataFilePath(dir.path())));
    TCatalogCipher::forget(key);
  }
}

// Three variants run: plain with the log, sealed with the log, and sealed with the rollback
// journal.
INSTANTIATE_TEST_SUITE_P(Modes, CatalogDurability,
                         ::testing::Values(Variant{"Log", false, nullptr}, Variant{"SealedLog", false, "kill-test"},
                                           Variant{"SealedJournal", true, "kill-test"}),
                         [](const ::testing::TestParamInfo<Variant>& param) { return std::string(param.param.name); });

}  // namespace
