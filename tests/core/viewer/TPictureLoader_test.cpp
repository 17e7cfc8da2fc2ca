#include "TestFiles.h"

#include "viewer/TPictureLoader.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct TDelivery {
  QString fileName;
  TDecodedPicture picture;
};

// Waits (without any time assertion) until the loader has nothing running.
void waitUntilIdle(const TPictureLoader& loader) {
  while (loader.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

class PictureLoaderTest : public ::testing::Test {
protected:
  TTestDir dir;
  TPictureLoader loader;
  QList<TDelivery> delivered;
  void SetUp() override {
    QObject::connect(&loader, &TPictureLoader::loaded, [this](const QString& name, const TDecodedPicture& picture) {
      delivered.append({name, picture});
    });
  }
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
  loader.load(second, QSize(300, 200), TPictureDecoder::TSize::Fast);
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_EQ(delivered[0].fileName, second);
  EXPECT_TRUE(delivered[0].picture.ok());
  EXPECT_EQ(delivered[0].picture.fullSize, QSize(30, 20));
}

TEST_F(PictureLoaderTest, UndecodableFileArrivesAsAFailureWithItsReason) {
  const QString broken = dir.file(QStringLiteral("broken.jpg"));
  TestFiles::write(broken, QByteArray("\xFF\xD8\xFF\xE0 and then nothing", 20));
  loader.load(broken, QSize(300, 200), TPictureDecoder::TSize::Fast);
  waitUntilIdle(loader);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_FALSE(delivered[0].picture.ok());
  EXPECT_FALSE(delivered[0].picture.error.isEmpty());
}

}  // namespace

namespace {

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
  EXPECT_TRUE(loader.preloadedFile().isEmpty()) << "a missing file fails at once";
  const QString broken = dir.file(QStringLiteral("broken.jpg"));
  TestFiles::write(broken, QByteArray("\xFF\xD8\xFF\xE0 and then nothing", 20));
  loader.preload(broken, QSize(100, 100), TPictureDecoder::TSize::Fast);
  waitForPreload(loader);
  EXPECT_TRUE(loader.preloadedFile().isEmpty());
  loader.preload(broken, QSize(100, 100), TPictureDecoder::TSize::Fast);
  EXPECT_FALSE(loader.isPreloading()) << "the failed file is not tried again";
  const QString good = picture(QStringLiteral("good.png"), QSize(10, 10));
  loader.preload(good, QSize(100, 100), TPictureDecoder::TSize::Fast);
  waitForPreload(loader);
  EXPECT_EQ(loader.preloadedFile(), good);
  loader.preload(broken, QSize(100, 100), TPictureDecoder::TSize::Fast);
  EXPECT_TRUE(loader.isPreloading()) << "tried again once another picture was preloaded";
  waitForPreload(loader);

  QImage frame(8, 8, QImage::Format_RGB32);
  frame.fill(Qt::red);
  const QString gif = dir.file(QStringLiteral("moving.gif"));
  if (frame.save(gif, "GIF")) {
    loader.preload(gif, QSize(100, 100), TPictureDecoder::TSize::Fast);
    EXPECT_FALSE(loader.isPreloading());
  }
  EXPECT_TRUE(delivered.isEmpty()) << "preloads deliver nothing by themselves";
}

}  // namespace
