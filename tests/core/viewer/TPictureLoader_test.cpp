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
