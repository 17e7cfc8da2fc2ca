/*
 * Checks the threaded thumbnail loader against real disk, desktop and permanent caches in a
 * temporary folder. Results arrive through `thumbnailReady` and are recorded by name in
 * `delivered`, and `finish` waits for the workers and drains the queued signals. The cases cover
 * several paths. Decoded thumbnails are stored in the disk cache and, outside the catalog, in the
 * desktop cache. Catalog thumbnail bytes stand in for absent files. `abort` drops earlier
 * requests, and `preCache` fills the cache silently. Pictures are decoded by content, and films
 * yield a frame, with a broken film remembered by name and time. A permanent thumbnail wins while
 * its folder holds "info.txt".
 */
#include "TestFiles.h"

#include "preload/TDesktopThumbCache.h"
#include "preload/TPermanentThumbs.h"
#include "preload/TThumbDiskCache.h"
#include "preload/TThumbnailLoader.h"
#include "preload/TVideoFrame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ThumbnailLoaderTest : public ::testing::Test {
protected:
  TTestDir dir;
  TScopedEnvironment cacheHome{"XDG_CACHE_HOME", dir.file(QStringLiteral("xdg-cache"))};
  TThumbDiskCache cache;
  std::unique_ptr<TThumbnailLoader> loader;
  QHash<QString, QImage> delivered;

  // The loader is given the fixture's cache. Being declared after `cache`, it is destroyed before
  // it.
  void SetUp() override {
    ASSERT_TRUE(cache.setDirectory(dir.file(QStringLiteral("cache"))));
    loader = std::make_unique<TThumbnailLoader>(&cache);
    QObject::connect(loader.get(), &TThumbnailLoader::thumbnailReady,
                     [this](const QString& name, const QImage& image) { delivered.insert(name, image); });
  }
  // Waits (no time limit asserted) until the workers are done and their answers are in.
  void finish() {
    // Waiting is repeated while requests are still pending. The two event passes afterwards let
    // the queued `thumbnailReady` calls from the workers reach the lambda.
    loader->waitForDone();
    while (loader->pending() > 0) loader->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // A flat dark-cyan JPEG at quality 90, 1200×800 unless another size is given.
  QString photo(const QString& name, QSize size = QSize(1200, 800)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path, "JPEG", 90));
    return path;
  }
  // A request whose display name and file are the same path, with the file's current modification
  // time.
  static TThumbnailLoader::TRequest requestFor(const QString& path) {
    TThumbnailLoader::TRequest request;
    request.name = path;
    request.file = path;
    request.modified = QFileInfo(path).lastModified();
    return request;
  }
};

TEST_F(ThumbnailLoaderTest, DecodedThumbnailIsCachedAndSharedWithTheDesktop) {
  const QString outside = photo(QStringLiteral("outside.jpg"));
  const QString catalogued = photo(QStringLiteral("catalogued.png.jpg"));
  loader->request(requestFor(outside));
  TThumbnailLoader::TRequest inCatalog = requestFor(catalogued);
  inCatalog.inCatalog = true;
  loader->request(inCatalog);
  finish();
  ASSERT_EQ(delivered.size(), 2);
  // 1200×800 at edge 160 gives 160 by 800·160/1200 = 106.67, kept as 106.
  EXPECT_EQ(delivered.value(outside).size(), QSize(160, 106));
  EXPECT_TRUE(cache.contains(outside, QFileInfo(outside).lastModified()));
  EXPECT_TRUE(cache.contains(catalogued, QFileInfo(catalogued).lastModified()));
  const auto large = TDesktopThumbCache::TFlavour::Large;
  // The desktop's large flavour uses a 256 edge: 256 by 800·256/1200, giving 170.
  EXPECT_EQ(TDesktopThumbCache::read(outside, QFileInfo(outside).lastModified(), large).size(),
            QSize(256, 170));
  EXPECT_FALSE(QFile::exists(TDesktopThumbCache::thumbnailPath(catalogued, large)))
      << "the catalog keeps thumbnails of its own files";

  // Smaller cells are served from the same cache, without decoding the file.
  QFile::remove(outside);
  TThumbnailLoader::TOptions small = loader->options();
  small.edge = 64;
  loader->setOptions(small);
  TThumbnailLoader::TRequest again = requestFor(catalogued);
  again.file = dir.file(QStringLiteral("gone.jpg"));
  loader->request(again);
  finish();
  EXPECT_EQ(delivered.value(catalogued).size(), QSize(64, 42));
}

TEST_F(ThumbnailLoaderTest, CatalogThumbnailStandsInForAFileThatIsAway) {
  QImage stored(90, 60, QImage::Format_RGB32);
  stored.fill(Qt::yellow);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(stored.save(&buffer, "JPEG"));
  TThumbnailLoader::TRequest request;
  request.name = QStringLiteral("/media/disc/holiday.jpg");
  request.file = request.name;
  request.modified = QDateTime::fromSecsSinceEpoch(1600000000);
  request.inCatalog = true;
  request.catalogThumb = bytes;
  loader->request(request);
  TThumbnailLoader::TRequest missing = request;
  missing.name = QStringLiteral("/media/disc/other.jpg");
  missing.file = missing.name;
  missing.catalogThumb.clear();
  loader->request(missing);
  finish();
  // The 90×60 catalog thumbnail is below the 160 edge and is delivered at its own size.
  EXPECT_EQ(delivered.value(request.name).size(), QSize(90, 60)) << "small pictures are not enlarged";
  ASSERT_TRUE(delivered.contains(missing.name));
  // The second request has neither a file nor catalog bytes, yet it is still answered, with a null
  // image.
  EXPECT_TRUE(delivered.value(missing.name).isNull());
}

TEST_F(ThumbnailLoaderTest, NothingAskedBeforeAnAbortArrivesAfterIt) {
  QList<QString> names;
  for (int i = 0; i < 40; ++i) names << photo(QStringLiteral("p%1.jpg").arg(i), QSize(2400, 1600));
  for (const QString& name : names) loader->request(requestFor(name));
  // `abort` comes right after 40 large decodes are queued, so none of them may be delivered, only
  // the request made afterwards.
  loader->abort();
  const QString after = photo(QStringLiteral("after.jpg"));
  loader->request(requestFor(after));
  finish();
  EXPECT_TRUE(delivered.contains(after));
  EXPECT_LE(delivered.size(), 1) << "only the request after the abort";
}

TEST_F(ThumbnailLoaderTest, PreCachingFillsTheDiskCacheOnly) {
  const QString name = photo(QStringLiteral("ahead.jpg"));
  // `preCache` stores the thumbnail in the disk cache without emitting `thumbnailReady`.
  loader->preCache(requestFor(name));
  finish();
  EXPECT_TRUE(delivered.isEmpty());
  EXPECT_TRUE(cache.contains(name, QFileInfo(name).lastModified()));
}

TEST_F(ThumbnailLoaderTest, DecodesEveryKindThroughTheRightPath) {
  struct Case {
    const char* name;
    const char* format;
    QSize size;
    QSize thumb;
  };
  // The longer side becomes 160: 3000×1000 gives 160 by 1000·160/3000 = 53.3, so 53, and the tall
  // picture gives 53×160. The 40×30 picture is not enlarged, and a JPEG named ".png" still
  // decodes.
  const Case cases[] = {
      {"wide.jpg", "JPEG", {3000, 1000}, {160, 53}},
      {"tall.png", "PNG", {300, 900}, {53, 160}},
      {"small.webp", "WEBP", {40, 30}, {40, 30}},
      {"named-wrong.png", "JPEG", {800, 800}, {160, 160}},  // told apart by content
  };
  for (const Case& c : cases) {
    QImage image(c.size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.file(QString::fromLatin1(c.name));
    ASSERT_TRUE(image.save(path, c.format)) << c.name;
    QString error;
    const QImage thumb = TThumbnailLoader::decodeThumbnail(path, 160, true, nullptr, &error);
    EXPECT_EQ(thumb.size(), c.thumb) << c.name << " " << error.toStdString();
  }
  const QString cut = dir.file(QStringLiteral("cut.jpg"));
  const QByteArray whole = TestFiles::read(dir.file(QStringLiteral("wide.jpg")));
  TestFiles::write(cut, whole.left(whole.size() / 2));
  QString error;
  // With half of a JPEG, `decodeThumbnail` returns a null image and fills in the error text.
  EXPECT_TRUE(TThumbnailLoader::decodeThumbnail(cut, 160, true, nullptr, &error).isNull())
      << "a file cut short is a failure, never half a thumbnail";
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

// A film's thumbnail is one of its frames (a short clip's first), cached like
// a picture's; a film that gives none is not opened again while it stays
// unchanged.
TEST_F(ThumbnailLoaderTest, FilmsShowAFrameAndABrokenOneIsTriedOnce) {
  const QString film = dir.file(QStringLiteral("clip.mp4"));
  // `TestFiles::film` writes the clip. `HasFatalFailure` stops the test if that helper failed.
  TestFiles::film(film);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  TThumbnailLoader::TRequest request = requestFor(film);
  request.video = true;
  loader->request(request);

  const QString broken = dir.file(QStringLiteral("broken.mp4"));
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' under an ".mp4" name; its request is answered with a null image and
    // nothing is cached for it.
    file.write(QByteArray(4096, 'x'));
  }
  TThumbnailLoader::TRequest damaged = requestFor(broken);
  damaged.video = true;
  loader->request(damaged);
  finish();

  const QImage frame = delivered.value(film);
  EXPECT_EQ(frame.size(), QSize(160, 120));
  EXPECT_NE(frame.pixel(10, 60), frame.pixel(150, 60)) << "the test pattern's bars, not a blank";
  EXPECT_TRUE(cache.contains(film, request.modified));
  ASSERT_TRUE(delivered.contains(broken));
  EXPECT_TRUE(delivered.value(broken).isNull());
  EXPECT_FALSE(cache.contains(broken, damaged.modified));

  // The same name and time now hold a good film: not opened again.
  delivered.clear();
  ASSERT_TRUE(QFile::remove(broken));
  ASSERT_TRUE(QFile::copy(film, broken));
  loader->request(damaged);
  finish();
  ASSERT_TRUE(delivered.contains(broken));
  EXPECT_TRUE(delivered.value(broken).isNull());
  // A changed film is tried again.
  damaged.modified = damaged.modified.addSecs(10);
  loader->request(damaged);
  finish();
  EXPECT_EQ(delivered.value(broken).size(), QSize(160, 120));
}

// abort() stops a film whose frame is being taken (its program killed, not
// waited for), and the film is not taken for broken: asked again, it gets its
// frame.
TEST_F(ThumbnailLoaderTest, AbortStopsAFilmBeingDecoded) {
  // The guard restores the default frame program however the test ends.
  const auto restore = qScopeGuard([] { TVideoFrame::setProgram({}); });
  const QString film = dir.file(QStringLiteral("clip.mp4"));
  TestFiles::film(film);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const QString started = dir.file(QStringLiteral("started"));
  TVideoFrame::setProgram(
      TestFiles::program(dir.file(QStringLiteral("hang")), "touch '" + started.toLocal8Bit() + "'\nexec sleep 3600\n"),
      std::chrono::hours(1));
  TThumbnailLoader::TRequest request = requestFor(film);
  request.video = true;
  loader->request(request);
  while (!QFile::exists(started)) QThread::msleep(10);
  loader->abort();
  finish();
  EXPECT_FALSE(delivered.contains(film));

  // With the default program back, the same request gets its 160×120 frame, so the aborted attempt
  // was not recorded as a broken film.
  TVideoFrame::setProgram({});
  loader->request(request);
  finish();
  EXPECT_EQ(delivered.value(film).size(), QSize(160, 120));
}

// The user's own thumbnail comes before every other source (the disk cache
// included), for a picture, a film and a file that has no picture, while the
// folder holds "info.txt"; without it the files' own pictures are back.
TEST_F(ThumbnailLoaderTest, PermanentThumbnailComesFirstWhileItsFolderIsOn) {
  // `own` is decoded and cached first, so the permanent thumbnail must win over the disk cache as
  // well.
  const QString folder = dir.file(QStringLiteral("Thumbs/"));
  TThumbnailLoader::TOptions options = loader->options();
  options.permanentFolder = folder;
  loader->setOptions(options);
  const QString own = photo(QStringLiteral("own.jpg"));
  loader->request(requestFor(own));
  finish();
  ASSERT_TRUE(cache.contains(own, QFileInfo(own).lastModified()));
  const QString film = dir.file(QStringLiteral("broken.mp4"));
  TestFiles::write(film, "no film");
  const QString letter = dir.file(QStringLiteral("letter.odt"));
  TestFiles::write(letter, "no picture");
  QImage chosen(300, 200, QImage::Format_RGB32);
  chosen.fill(Qt::yellow);
  // A 300×200 yellow picture becomes each file's permanent thumbnail, delivered as 160 by
  // 200·160/300 = 106.67, so 106. Its yellow middle has red and green above 200.
  for (const QString& file : {own, film, letter}) ASSERT_TRUE(TPermanentThumbs::set(folder, file, chosen));

  const auto askAll = [&] {
    delivered.clear();
    loader->request(requestFor(own));
    TThumbnailLoader::TRequest video = requestFor(film);
    video.video = true;
    loader->request(video);
    TThumbnailLoader::TRequest none = requestFor(letter);
    // `ownPicture` false marks the letter as having no picture of its own to decode.
    none.ownPicture = false;
    loader->request(none);
    finish();
    ASSERT_EQ(delivered.size(), 3);
  };
  const auto middle = [&](const QString& name) {
    const QImage image = delivered.value(name);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
  };
  askAll();
  for (const QString& file : {own, film, letter}) {
    EXPECT_EQ(delivered.value(file).size(), QSize(160, 106)) << qPrintable(file);
    EXPECT_GT(middle(file).red(), 200) << qPrintable(file);
    EXPECT_GT(middle(file).green(), 200) << qPrintable(file);
  }

  // Deleting "info.txt" switches the folder off. `own` falls back to its dark-cyan decode (red
  // below 60), the broken film to null, and the letter to null, while the stored thumbnail files
  // stay on disk.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("info.txt")));
  askAll();
  EXPECT_LT(middle(own).red(), 60) << "the file's own picture";
  EXPECT_TRUE(delivered.value(film).isNull());
  EXPECT_TRUE(delivered.value(letter).isNull()) << "a file without a picture is never decoded";
  EXPECT_TRUE(QFile::exists(TPermanentThumbs::pathOf(folder, own))) << "turned off, not deleted";
}
