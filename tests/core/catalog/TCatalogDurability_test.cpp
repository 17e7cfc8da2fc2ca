#include "catalog/TCatalogFile.h"
#include "common/TSqlDatabase.h"

#include "TestFiles.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A writer killed at random moments: after each kill the catalog opens, is
// sound, and holds every change the writer saw committed.
TEST(CatalogDurability, SurvivesKillsAtRandomPoints) {
  TTestDir dir;
  QList<qint64> committed;
  QRandomGenerator random(20240607);
  for (int round = 0; round < 5; ++round) {
    QProcess writer;
    writer.start(QStringLiteral(TF_BIN_DIR "/catalog_writer"), {dir.path()});
    ASSERT_TRUE(writer.waitForStarted());
    // Wait for the first commit, then let it run a little longer.
    ASSERT_TRUE(writer.waitForReadyRead(10000));
    QThread::msleep(random.bounded(20, 200));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(10000));
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
      if (!line.isEmpty()) committed << line.toLongLong();

    TSqlDatabase db;
    ASSERT_TRUE(TCatalogFile::open(db, dir.path(), {}).isOk()) << "round " << round;
    ASSERT_TRUE(TCatalogFile::integrityCheck(db).isOk()) << "round " << round;
    qint64 missing = 0;
    for (qint64 id : committed) {
      const bool keyword = db.queryValue(QStringLiteral("SELECT 1 FROM vkl_keyw WHERE KeywordID = ?"), id).isValid();
      const bool file = db.queryValue(QStringLiteral("SELECT 1 FROM vkl_file WHERE Filename = ?"), QStringLiteral("f%1").arg(id)).isValid();
      if (!keyword || !file) ++missing;
    }
    EXPECT_EQ(missing, 0) << "round " << round << " of " << committed.size() << " commits";
  }
  EXPECT_GT(committed.size(), 5);
}

}  // namespace
