/*
 * Exercises the background picture loader, whose results arrive through its loaded signal,
 * recorded by the fixture. Each test runs the event loop until the loader is idle and then checks
 * what was delivered. The tests cover a newer load replacing an older one so that only the last
 * arrives, and failures that carry a reason. They also cover preloaded pictures handed over
 * without rereading, failed preloads and GIFs being skipped, and TIFF pages chosen or cancelled.
 */
#include "TestFiles.h"

#include "viewer/TPictureLoader.h"

#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// One delivery: the file name and the picture passed with it.
struct TDelivery {
  QString fileName;
  TDecodedPicture picture;
};

// Waits (without any time assertion) until the loader has nothing running.
void waitUntilIdle(const TPictureLoader& loader) {
  while (loader.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // One more pass runs events still queued once loading has stopped, so nothing delivered at the
  // end is missed.
  QCoreApplication::processEvents();
}

class PictureLoaderTest : public ::testing::Test {
protected:
  TTestDir dir;
  TPictureLoader loader;
  QList<TDelivery> delivered;
  void SetUp() override {
    // Every delivery, good or failed, is appended in order, so tests can count them.
    QObject::connect(&loader, &TPictureLoader::loaded, [this](const QString& name, const TDecodedPicture& picture) {
      delivered.append({name, picture});
    });
  }
  // Saves a plain dark cyan picture in the format the name's extension selects.
  QString picture(const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }
};

TEST_F(PictureLoaderTest, ASecondRequestCancelsTheFirstAndOnlyTheLastArrives) {
  const QString first = picture(QStringLiteral("first.jpg"), QSize(3000, 2000));
  const QString second = picture(QStringLiteral("second.png"), QSize(30, 20));
  loader.load(first, QSize(300, 200), TPictureDecoder::TSize::Full);
  // The second load comes before the first is delivered, so the first is dropped.
  loader.load(second, QSize(300, 200), TPictureDecoder::TSize::Fast);
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_EQ(delivered[0].fileName, second);
  EXPECT_TRUE(delivered[0].picture.ok());
  // fullSize is the picture's own 30 by 20, not the 300 by 200 asked for.
  EXPECT_EQ(delivered[0].picture.fullSize, QSize(30, 20));
}

TEST_F(PictureLoaderTest, UndecodableFileArrivesAsAFailureWithItsReason) {
  const QString broken = dir.file(QStringLiteral("broken.jpg"));
  // Only the first 20 bytes of the literal are written: a few header bytes, then text.
  TestFiles::write(broken, QByteArray("\xFF\xD8\xFF\xE0 and then nothing", 20));
  loader.load(broken, QSize(300, 200), TPictureDecoder::TSize::Fast);
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_FALSE(delivered[0].picture.ok());
  EXPECT_FALSE(delivered[0].picture.error.isEmpty());
}

}  // namespace

namespace {

// Preloads run beside loads, so both must have stopped before a check.
void waitForPreload(const TPictureLoader& loader) {
  while (loader.isPreloading() || loader.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

// The next picture is decoded ahead; showing it takes that result over
// without reading the file again (here it is gone by then).
TEST_F(PictureLoaderTest, PreloadedPictureIsTakenOverWithoutReadingAgain) {
  const QString shown = picture(QStringLiteral("shown.png"), QSize(40, 30));
  const QString next = picture(QStringLiteral("next.png"), QSize(50, 20));
  loader.load(shown, QSize(300, 200), TPictureDecoder::TSize::Fast);
  loader.preload(next, QSize(300, 200), TPictureDecoder::TSize::Fast);
  waitForPreload(loader);
  EXPECT_EQ(loader.preloadedFile(), next);
  // With the file deleted, the load can only succeed from the held result.
  ASSERT_TRUE(QFile::remove(next));
  loader.load(next, QSize(300, 200), TPictureDecoder::TSize::Fast);
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 2);
  EXPECT_EQ(delivered[1].fileName, next);
  EXPECT_EQ(delivered[1].picture.fullSize, QSize(50, 20));
  EXPECT_TRUE(loader.preloadedFile().isEmpty()) << "the held picture was handed over";
}

TEST_F(PictureLoaderTest, FailedPreloadIsNotRetriedUntilAnotherSucceedsAndGifsAreSkipped) {
  const QString missing = dir.file(QStringLiteral("later.png"));
  loader.preload(missing, QSize(100, 100), TPictureDecoder::TSize::Fast);
  // A missing file fails at once, without starting a background preload.
  EXPECT_TRUE(loader.preloadedFile().isEmpty()) << "a missing file fails at once";
  const QString broken = dir.file(QStringLiteral("broken.jpg"));
  TestFiles::write(broken, QByteArray("\xFF\xD8\xFF\xE0 and then nothing", 20));
  loader.preload(broken, QSize(100, 100), TPictureDecoder::TSize::Fast);
  waitForPreload(loader);
  EXPECT_TRUE(loader.preloadedFile().isEmpty());
  loader.preload(broken, QSize(100, 100), TPictureDecoder::TSize::Fast);
  // The same failed file is refused until some other preload succeeds.
  EXPECT_FALSE(loader.isPreloading()) << "the failed file is not tried again";
  const QString good = picture(QStringLiteral("good.png"), QSize(10, 10));
  loader.preload(good, QSize(100, 100), TPictureDecoder::TSize::Fast);
  waitForPreload(loader);
  EXPECT_EQ(loader.preloadedFile(), good);
  loader.preload(broken, QSize(100, 100), TPictureDecoder::TSize::Fast);
  // A successful preload of another file lets the failed one be tried again.
  EXPECT_TRUE(loader.isPreloading()) << "tried again once another picture was preloaded";
  waitForPreload(loader);

  QImage frame(8, 8, QImage::Format_RGB32);
  frame.fill(Qt::red);
  const QString gif = dir.file(QStringLiteral("moving.gif"));
  // Runs only where GIF writing works; a GIF is then not preloaded at all.
  if (frame.save(gif, "GIF")) {
    loader.preload(gif, QSize(100, 100), TPictureDecoder::TSize::Fast);
    EXPECT_FALSE(loader.isPreloading());
  }
  // Preload results are only held, never sent through loaded.
  EXPECT_TRUE(delivered.isEmpty()) << "preloads deliver nothing by themselves";
}

}  // namespace

namespace {

// A TIFF of three pages, each of its own size and colour, made by ImageMagick.
class PictureLoaderPagesTest : public PictureLoaderTest {
protected:
  // Path of the three-page TIFF made in SetUp, remade for each test.
  QString tiff;
  void SetUp() override {
    PictureLoaderTest::SetUp();
    tiff = dir.file(QStringLiteral("pages.tif"));
    QProcess convert;
    // Needs ImageMagick's convert on the path. Setup fails, showing its error output, if it does
    // not exit cleanly within 60 seconds.
    convert.start(QStringLiteral("convert"), {"-size", "40x30", "xc:red", "-size", "50x20", "xc:lime", "-size",
                                              "30x60", "xc:blue", tiff});
    ASSERT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0)
        << convert.readAllStandardError().toStdString();
  }
};

TEST_F(PictureLoaderPagesTest, EachPageArrivesWithItsOwnSizeAndColour) {
  const struct {
    int page;
    QSize size;
    QColor colour;
  } cases[] = {{0, {40, 30}, Qt::red}, {1, {50, 20}, QColor(0, 255, 0)}, {2, {30, 60}, Qt::blue}};
  for (const auto& c : cases) {
    delivered.clear();
    loader.load(tiff, QSize(300, 200), TPictureDecoder::TSize::Fast, c.page);
    waitUntilIdle(loader);
    ASSERT_EQ(delivered.size(), 1) << c.page;
    const TDecodedPicture& picture = delivered[0].picture;
    EXPECT_EQ(delivered[0].fileName, tiff);
    ASSERT_TRUE(picture.ok()) << c.page << qPrintable(picture.error);
    EXPECT_EQ(picture.fullSize, c.size) << c.page;
    EXPECT_EQ(picture.image.size(), c.size) << c.page;
    // Pixel (2,2) lies inside every page, so its colour shows which page was decoded.
    EXPECT_EQ(QColor(picture.image.pixel(2, 2)), c.colour) << c.page;
  }
}

TEST_F(PictureLoaderPagesTest, APageNotInTheFileFailsWithItsReason) {
  for (int page : {3, 1000}) {
    delivered.clear();
    loader.load(tiff, QSize(300, 200), TPictureDecoder::TSize::Fast, page);
    waitUntilIdle(loader);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_FALSE(delivered[0].picture.ok());
    EXPECT_FALSE(delivered[0].picture.cancelled);
    // Pages just past the end and far past it both fail, not as cancelled, with the page count in
    // the message.
    EXPECT_TRUE(delivered[0].picture.error.contains(QStringLiteral("it has 3"))) << qPrintable(delivered[0].picture.error);
  }
  // A file of one picture has no second page; a missing file has none at all.
  EXPECT_FALSE(TPictureLoader::decodePage(picture(QStringLiteral("one.png"), QSize(8, 8)), 1).ok());
  EXPECT_FALSE(TPictureLoader::decodePage(dir.file(QStringLiteral("gone.tif")), 0).error.isEmpty());
}

TEST_F(PictureLoaderPagesTest, OnlyTheLastPageAskedForArrivesAndACancelEndsAPageAsCancelled) {
  loader.load(tiff, QSize(300, 200), TPictureDecoder::TSize::Fast, 0);
  // Page 2 replaces page 0, so only the 30 by 60 third page arrives.
  loader.load(tiff, QSize(300, 200), TPictureDecoder::TSize::Fast, 2);
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_EQ(delivered[0].picture.fullSize, QSize(30, 60));

  delivered.clear();
  loader.load(tiff, QSize(300, 200), TPictureDecoder::TSize::Fast, 1);
  // A cancel right after a page load still delivers one result, marked cancelled and not ok.
  loader.cancel();
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_TRUE(delivered[0].picture.cancelled);
  EXPECT_FALSE(delivered[0].picture.ok());
}

}  // namespace
