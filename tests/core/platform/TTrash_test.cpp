#include "platform/TTrash.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(TTrash, MovesToTrashAndReportsMissingFiles) {
  // The test's HOME is a folder inside the build tree, so this is its own trash.
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  TestFiles::write(home + "/tt/victim.txt", "keep me");
  ASSERT_TRUE(TTrash::moveToTrash(home + "/tt/victim.txt"));
  EXPECT_FALSE(QFileInfo::exists(home + "/tt/victim.txt"));
  EXPECT_EQ(TTrash::moveToTrash(home + "/tt/victim.txt").code(), TStatus::Code::NotFound);
}

namespace {

// The trash's info file for a trashed name, and the path it records.
QString recordedPath(const QString& trash, const QString& name) {
  QFile info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
  if (!info.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : info.readAll().split('\n'))
    if (line.startsWith("Path=")) return QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
  return {};
}

}  // namespace

// Names too long for their ".trashinfo" are shortened in the trash (never
// inside a character, the extension kept), the whole name is recorded, and
// a taken name gets a number; content that lives nowhere on disk goes in
// the same way, and a failed write leaves nothing in the trash.
TEST(TTrash, LongNamesAndWrittenContent) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString trash = data + QStringLiteral("/Trash");
  QDir(trash).removeRecursively();
  const QString folder = data + QStringLiteral("/long/");
  // 252 bytes; the cut for 245 falls inside a two-byte letter.
  const QString name = QStringLiteral("a") + QString(123, QChar(0xe9)) + QStringLiteral(".jpeg");
  ASSERT_LE(QFile::encodeName(name).size(), 255);
  for (int round = 0; round < 2; ++round) {
    TestFiles::write(folder + name, "round " + QByteArray::number(round));
    ASSERT_TRUE(TTrash::moveToTrash(folder + name));
  }
  QStringList names = QDir(trash + QStringLiteral("/files")).entryList(QDir::Files);
  ASSERT_EQ(names.size(), 2);
  for (const QString& trashed : names) {
    EXPECT_LE(QFile::encodeName(trashed).size(), 245);
    EXPECT_TRUE(trashed.endsWith(QStringLiteral(".jpeg")));
    EXPECT_EQ(QString::fromUtf8(QFile::encodeName(trashed)), trashed);
    EXPECT_EQ(recordedPath(trash, trashed), folder + name);
  }

  const QString gone = folder + QStringLiteral("stored.jpg");
  ASSERT_TRUE(TTrash::writeToTrash(gone, [](const QString& target) {
    TestFiles::write(target, "stored bytes");
    return TStatus::ok();
  }));
  EXPECT_EQ(TestFiles::read(trash + QStringLiteral("/files/stored.jpg")), "stored bytes");
  EXPECT_EQ(recordedPath(trash, QStringLiteral("stored.jpg")), gone);
  EXPECT_FALSE(TTrash::writeToTrash(gone, [](const QString&) { return TStatus::ioError(QStringLiteral("disk full")); }));
  EXPECT_EQ(QDir(trash + QStringLiteral("/files")).entryList(QDir::Files).size(), 3);
  EXPECT_EQ(QDir(trash + QStringLiteral("/info")).entryList(QDir::Files).size(), 3);
}
