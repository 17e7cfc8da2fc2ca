/*
 * Checks the on-disk thumbnail cache and its index file. Storing past the limit of 500 evicts the
 * least recently used entry, and `load` refreshes recency. A limit of 0 turns the cache off, while
 * `kNoLimit` keeps everything. The index is rewritten on every 31st addition and when the cache is
 * destroyed. `setDirectory` reconciles the folder with the index, deleting unindexed and temporary
 * files and dropping lines whose file is gone. A damaged file is deleted on `load`. A writer
 * killed mid-run leaves only decodable, indexed thumbnails.
 */
#include "TestFiles.h"

#include "preload/TThumbCacheKey.h"
#include "preload/TThumbDiskCache.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

namespace {

const QDateTime kModified(QDate(2025, 6, 1), QTime(10, 30));

// Tiny 6×4 pictures whose red channel is `shade % 256`, so neighbouring entries differ in pixel
// value.
QImage tiny(int shade) {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(qRgb(shade % 256, 40, 200));
  return image;
}

QString pictureName(int i) {
  return QStringLiteral("/photos/p%1.jpg").arg(i);
}

class ThumbDiskCacheTest : public ::testing::Test {
protected:
  TTestDir dir;
  QString folder() const { return dir.file(QStringLiteral("cache")); }
  QStringList cacheFiles() const {
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  // `ASSERT_TRUE` inside a void helper ends only the helper, not the calling test.
  static void fill(TThumbDiskCache& cache, int from, int to) {
    for (int i = from; i < to; ++i) ASSERT_TRUE(cache.store(pictureName(i), kModified, tiny(i)));
  }
};

// The default limit is 500 entries.
TEST_F(ThumbDiskCacheTest, The501stThumbnailEvictsTheLeastRecentlyUsed) {
  TThumbDiskCache cache;
  ASSERT_TRUE(cache.setDirectory(folder()));
  fill(cache, 0, 500);
  // Reading p0 makes it the most recently used: p1 is now the oldest.
  const QImage read = cache.load(pictureName(0), kModified);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.pixel(0, 0), tiny(0).pixel(0, 0));
  fill(cache, 500, 501);
  const QStringList names = cache.names();
  EXPECT_EQ(names.size(), 500);
  EXPECT_FALSE(names.contains(pictureName(1)));
  // `names()` runs from least to most recently used: p500, just stored, is last and the refreshed
  // p0 comes just before it.
  EXPECT_EQ(names.last(), pictureName(500));
  EXPECT_EQ(names.at(names.size() - 2), pictureName(0));
  EXPECT_TRUE(cache.load(pictureName(1), kModified).isNull());
  // Eviction also deletes the file. Its name comes from the key with edge 160 and the PNG flag
  // false, matching the default options.
  EXPECT_FALSE(QFile::exists(folder() + u'/' +
                             TThumbCacheKey::diskCacheFileName(pictureName(1), kModified, 160, 160, false)));
  // Another version of a file (a new time) is a miss; storing it replaces the old file.
  EXPECT_TRUE(cache.load(pictureName(2), kModified.addSecs(5)).isNull());
  ASSERT_TRUE(cache.store(pictureName(2), kModified.addSecs(5), tiny(7)));
  EXPECT_EQ(cache.names().count(pictureName(2)), 1);
  EXPECT_EQ(cacheFiles().size(), 500 + 1) << "500 thumbnails and the index";
}

// With limit 0, `setDirectory` and `store` both fail, `saveIndex` still reports ok, and nothing at
// all is written.
TEST_F(ThumbDiskCacheTest, LimitZeroKeepsNothingAndLimit9999NeverEvicts) {
  TThumbDiskCache::TOptions none;
  none.limit = 0;
  TThumbDiskCache off(none);
  EXPECT_FALSE(off.setDirectory(folder()));
  EXPECT_FALSE(off.store(pictureName(1), kModified, tiny(1)));
  EXPECT_EQ(off.saveIndex().isOk(), true);
  EXPECT_TRUE(cacheFiles().isEmpty()) << "no thumbnail and no index";

  TThumbDiskCache::TOptions unlimited;
  unlimited.limit = TThumbDiskCache::kNoLimit;
  {
    TThumbDiskCache cache(unlimited);
    ASSERT_TRUE(cache.setDirectory(folder()));
    fill(cache, 0, 620);
    EXPECT_EQ(cache.names().size(), 620);
  }
  TThumbDiskCache again(unlimited);
  ASSERT_TRUE(again.setDirectory(folder()));
  EXPECT_EQ(again.names().size(), 620) << "the index was saved when the cache went";
  EXPECT_FALSE(again.load(pictureName(0), kModified).isNull());
}

// The index is written when the count reaches 31 and again at 62, not in between. Each line is
// CRLF-terminated and holds the file name, a tab, then the picture name.
TEST_F(ThumbDiskCacheTest, IndexIsWrittenOnThe31stAddition) {
  TThumbDiskCache cache;
  ASSERT_TRUE(cache.setDirectory(folder()));
  const QString index = folder() + u'/' + TThumbDiskCache::indexFileName();
  fill(cache, 0, 30);
  EXPECT_FALSE(QFile::exists(index));
  fill(cache, 30, 31);
  ASSERT_TRUE(QFile::exists(index));
  QStringList lines =
      QString::fromUtf8(TestFiles::read(index)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 31);
  EXPECT_TRUE(lines.last().endsWith(u'\t' + pictureName(30))) << lines.last().toStdString();
  fill(cache, 31, 61);
  EXPECT_EQ(
      QString::fromUtf8(TestFiles::read(index)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 31);
  fill(cache, 61, 62);
  EXPECT_EQ(
      QString::fromUtf8(TestFiles::read(index)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 62);
  // Emptied, the index file goes.
  cache.invalidate({});
  EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(ThumbDiskCacheTest, LoadingReconcilesTheFolderWithTheIndex) {
  {
    TThumbDiskCache cache;
    ASSERT_TRUE(cache.setDirectory(folder()));
    // The destructor saves all 35 lines, so the test cuts the index back to 31 lines to mimic a
    // run killed before its next save.
    fill(cache, 0, 31);   // saved with 31 lines
    fill(cache, 31, 35);  // files only: the run "ends" before the next save
  }
  const QString index = folder() + u'/' + TThumbDiskCache::indexFileName();
  // The run was killed: its last four additions are not in the index.
  QStringList lines =
      QString::fromUtf8(TestFiles::read(index)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  lines = lines.mid(0, 31);
  // A line whose file is gone, and a temporary file of a write cut short.
  QFile::remove(folder() + u'/' + lines.at(3).section(u'\t', 0, 0));
  TestFiles::write(folder() + QStringLiteral("/~x0123F4.AbCdEf"), "half a pict");
  TestFiles::write(index, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

  TThumbDiskCache cache;
  ASSERT_TRUE(cache.setDirectory(folder()));
  EXPECT_EQ(cache.names().size(), 30);
  EXPECT_FALSE(cache.names().contains(pictureName(3)));
  EXPECT_EQ(cacheFiles().size(), 30 + 1) << cacheFiles().join(u' ').toStdString();
  for (const QString& name : cache.names())
    EXPECT_FALSE(cache.load(name, kModified).isNull()) << name.toStdString();
}

TEST_F(ThumbDiskCacheTest, ADamagedCacheFileIsNeverShownAndIsDropped) {
  TThumbDiskCache::TOptions jpeg;
  // With the JPEG option the file name carries the `true` format flag, hence the trailing 'e'
  // instead of 'b' in the key file names.
  jpeg.jpeg = true;
  TThumbDiskCache cache(jpeg);
  ASSERT_TRUE(cache.setDirectory(folder()));
  QImage big(160, 120, QImage::Format_RGB32);
  big.fill(Qt::darkRed);
  ASSERT_TRUE(cache.store(pictureName(1), kModified, big));
  const QString file =
      folder() + u'/' + TThumbCacheKey::diskCacheFileName(pictureName(1), kModified, 160, 160, true);
  const QByteArray whole = TestFiles::read(file);
  // Only the first half of the file is kept. `load` must return null, delete the file, and drop
  // the entry from the index.
  TestFiles::write(file, whole.left(whole.size() / 2));  // cut short
  EXPECT_TRUE(cache.load(pictureName(1), kModified).isNull());
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(cache.names().isEmpty());
}

TEST_F(ThumbDiskCacheTest, WithoutAUsableFolderTheCacheIsOff) {
  TestFiles::write(dir.file(QStringLiteral("plain")), "a file, not a folder");
  TThumbDiskCache cache;
  // The parent path is a plain file, so the folder cannot be made. The cache stays off and records
  // no directory.
  EXPECT_FALSE(cache.setDirectory(dir.file(QStringLiteral("plain/cache"))));
  EXPECT_FALSE(cache.enabled());
  EXPECT_FALSE(cache.store(pictureName(1), kModified, tiny(1)));
  EXPECT_TRUE(cache.directory().isEmpty()) << "no other folder is borrowed";
}

// A process killed while it writes thumbnails leaves none that is broken:
// every thumbnail the next run finds decodes, and nothing else is left.
TEST_F(ThumbDiskCacheTest, AKilledWriterLeavesNoBrokenThumbnail) {
  ASSERT_TRUE(QDir().mkpath(folder()));
  const QString index = folder() + u'/' + TThumbDiskCache::indexFileName();
  // The child stores forever, cycling 2000 names through a 500-entry cache, so evictions, writes
  // and index saves all keep overlapping.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TThumbDiskCache cache;
    if (!cache.setDirectory(folder())) _exit(1);
    QImage big(160, 120, QImage::Format_RGB32);
    for (int i = 0;; ++i) {
      big.fill(qRgb(i % 256, 90, 30));
      cache.store(pictureName(i % 2000), kModified, big);
    }
  }
  // Killed once it has saved its index a few times, in the middle of whatever it does.
  while (QFile(index).size() < 4000) QThread::msleep(5);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  TThumbDiskCache cache;
  ASSERT_TRUE(cache.setDirectory(folder()));
  const QStringList names = cache.names();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    const QImage image = cache.load(name, kModified);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_EQ(image.size(), QSize(160, 120));
  }
  // Every indexed name must decode at 160×120, and the folder must hold exactly those files plus
  // the index.
  EXPECT_EQ(cacheFiles().size(), names.size() + 1) << "only indexed thumbnails and the index are left";
}

}  // namespace
