/*
 * Checks the desktop-standard thumbnail cache, with `XDG_CACHE_HOME` pointed into the test folder.
 * A file name becomes a percent-escaped file URI. Its MD5 names a PNG under thumbnails/normal,
 * large or fail. `write` stores the URI and modification seconds as PNG texts with private
 * permissions, and `read` returns a thumbnail only when URI, time, flavour and an intact file all
 * match. Where the `gio` tool is installed, the desktop itself is asked to find and accept the
 * written files. A thumbnail saved by another program is accepted too, unless it is truncated.
 */
#include "TestFiles.h"

#include "preload/TDesktopThumbCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using TDesktopThumbCache::TFlavour;

// A fixed modification time, whose seconds count 1700000000 must appear as Thumb::MTime.
const QDateTime kModified = QDateTime::fromSecsSinceEpoch(1700000000);

// Returns only the permission bits (mask 0777) of a path, or -1 when `stat` fails.
int modeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

class DesktopThumbCacheTest : public ::testing::Test {
protected:
  TTestDir dir;
  // Every thumbnails/ path computed below lands inside `dir`, so no real user cache is touched.
  TScopedEnvironment cacheHome{"XDG_CACHE_HOME", dir.file(QStringLiteral("xdg-cache"))};
};

TEST_F(DesktopThumbCacheTest, NamesFollowTheMd5OfTheFileUri) {
  const QString name = QStringLiteral("/home/me/Été 2024/ß #1.jpg");
  const QByteArray uri = TDesktopThumbCache::uriOf(name);
  // UTF-8 bytes are percent-encoded (É becomes %C3%89), a space becomes %20 and '#' becomes %23,
  // while slashes stay as they are.
  EXPECT_EQ(uri, QByteArrayLiteral("file:///home/me/%C3%89t%C3%A9%202024/%C3%9F%20%231.jpg"));
  EXPECT_EQ(TDesktopThumbCache::thumbnailPath(name, TFlavour::Large),
            dir.file(QStringLiteral("xdg-cache/thumbnails/large/")) +
                QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                QStringLiteral(".png"));
  // An edge of 64 maps to the normal flavour and an edge of 160 maps to large.
  EXPECT_EQ(TDesktopThumbCache::flavourFor(64), TFlavour::Normal);
  EXPECT_EQ(TDesktopThumbCache::flavourFor(160), TFlavour::Large);
}

// The desktop's own tools find and accept what this program writes: the
// same escaping of the name, the texts in chunks they read, and a marker
// for a picture that could not be thumbnailed.
TEST_F(DesktopThumbCacheTest, TheDesktopsToolsAcceptTheThumbnails) {
  // Brackets, '#', '%' and ';' are escaped, while '~' and the apostrophe are left as they are.
  EXPECT_EQ(TDesktopThumbCache::uriOf(QStringLiteral("/p/[a] b#%;~'.jpg")),
            QByteArrayLiteral("file:///p/%5Ba%5D%20b%23%25%3B~'.jpg"));
  // `gio` is needed to ask the desktop for its view of the file, so the rest is skipped without
  // it.
  if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) GTEST_SKIP() << "gio is not installed";
  const QString name = dir.file(QStringLiteral("Été [1] #2 %3 with a rather long name for a long URI.png"));
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(name, "PNG"));
  const QDateTime modified = QFileInfo(name).lastModified();
  ASSERT_TRUE(TDesktopThumbCache::write(name, modified, picture, TFlavour::Normal));
  ASSERT_TRUE(TDesktopThumbCache::write(name, modified, picture, TFlavour::Large));
  QProcess gio;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.file(QStringLiteral("xdg-cache")));
  gio.setProcessEnvironment(environment);
  gio.start(QStringLiteral("gio"),
            {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("thumbnail::"), name});
  ASSERT_TRUE(gio.waitForFinished(30000));
  const QString said = QString::fromUtf8(gio.readAllStandardOutput());
  // `gio` may report either flavour's path, so both are accepted.
  EXPECT_TRUE(said.contains(QStringLiteral("thumbnail::path: ") +
                            TDesktopThumbCache::thumbnailPath(name, TFlavour::Normal)) ||
              said.contains(QStringLiteral("thumbnail::path: ") +
                            TDesktopThumbCache::thumbnailPath(name, TFlavour::Large)))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("thumbnail::is-valid: TRUE"))) << said.toStdString();

  // The failure marker is written under thumbnails/fail and carries the same Thumb::URI as a real
  // thumbnail.
  ASSERT_TRUE(TDesktopThumbCache::writeFailure(name, modified));
  const QImage marker(TDesktopThumbCache::failurePath(name));
  EXPECT_EQ(marker.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(TDesktopThumbCache::uriOf(name)));
  EXPECT_TRUE(TDesktopThumbCache::failurePath(name).startsWith(
      dir.file(QStringLiteral("xdg-cache/thumbnails/fail/"))));
}

TEST_F(DesktopThumbCacheTest, WrittenThumbnailIsPrivateCarriesUriAndTimeAndIsReadBack) {
  const QString name = dir.file(QStringLiteral("photo.jpg"));
  QImage picture(1000, 500, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  // 1000×500 shrinks to fit the normal flavour's 128 edge: 128 wide and 500·128/1000 = 64 high.
  ASSERT_TRUE(TDesktopThumbCache::write(name, kModified, picture, TFlavour::Normal));
  const QString path = TDesktopThumbCache::thumbnailPath(name, TFlavour::Normal);
  // The thumbnail file is 0600 and its folder is 0700.
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700);
  const QImage written(path);
  EXPECT_EQ(written.text(QStringLiteral("Thumb::URI")), QStringLiteral("file://") + name);
  EXPECT_EQ(written.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));
  EXPECT_EQ(written.size(), QSize(128, 64));

  EXPECT_EQ(TDesktopThumbCache::read(name, kModified, TFlavour::Normal).size(), QSize(128, 64));
  // The picture changed since: the thumbnail is stale.
  EXPECT_TRUE(TDesktopThumbCache::read(name, kModified.addSecs(1), TFlavour::Normal).isNull());
  // A thumbnail under another picture's name (its URI differs) is not this picture's.
  const QString other = dir.file(QStringLiteral("other.jpg"));
  // The bytes copied under another file's hash name still carry this file's URI, so `read` for
  // "other.jpg" rejects them.
  ASSERT_TRUE(QFile::copy(path, TDesktopThumbCache::thumbnailPath(other, TFlavour::Normal)));
  EXPECT_TRUE(TDesktopThumbCache::read(other, kModified, TFlavour::Normal).isNull());
  // Only the normal flavour was written, so a large read misses.
  EXPECT_TRUE(TDesktopThumbCache::read(name, kModified, TFlavour::Large).isNull());
}

// A PNG saved directly with the right URI and time texts, plus an unrelated Software text, is read
// back. Cutting its last 40 bytes makes `read` return a null image instead of a partly decoded
// one.
TEST_F(DesktopThumbCacheTest, ThumbnailOfAnotherProgramIsUsedUnlessDamaged) {
  const QString name = dir.file(QStringLiteral("shared.png"));
  QImage made(256, 192, QImage::Format_ARGB32);
  made.fill(Qt::blue);
  made.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(TDesktopThumbCache::uriOf(name)));
  made.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1700000000"));
  made.setText(QStringLiteral("Software"), QStringLiteral("a file manager"));
  const QString path = TDesktopThumbCache::thumbnailPath(name, TFlavour::Large);
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(made.save(path, "PNG"));
  EXPECT_EQ(TDesktopThumbCache::read(name, kModified, TFlavour::Large).pixel(5, 5), QColor(Qt::blue).rgb());
  const QByteArray whole = TestFiles::read(path);
  TestFiles::write(path, whole.left(whole.size() - 40));
  EXPECT_TRUE(TDesktopThumbCache::read(name, kModified, TFlavour::Large).isNull());
}

}  // namespace
