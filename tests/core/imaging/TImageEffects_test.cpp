#include "imaging/TImageEffects.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace

TEST(TImageEffects, GeometryAndColourEdits) {
  const QImage one = filled(QSize(1, 1), qRgb(10, 200, 30));
  const QImage bordered = TImageEffects::addBorder(one, 1, Qt::blue);
  EXPECT_EQ(bordered.size(), QSize(3, 3));
  EXPECT_EQ(bordered.pixel(1, 1), one.pixel(0, 0));
  EXPECT_EQ(bordered.pixel(0, 2), qRgb(0, 0, 255));

  EXPECT_EQ(TImageEffects::negative(one).pixel(0, 0), qRgb(245, 55, 225));
  const QRgb grey = TImageEffects::greyScale(one).pixel(0, 0);
  EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));

  QImage picture = filled(QSize(10, 8), qRgb(0, 0, 0));
  picture.setPixel(7, 5, qRgb(255, 255, 255));
  const QImage cropped = TImageEffects::crop(picture, QRect(6, 4, 20, 20));  // clipped to the picture
  EXPECT_EQ(cropped.size(), QSize(4, 4));
  EXPECT_EQ(cropped.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_TRUE(TImageEffects::crop(picture, QRect(20, 20, 5, 5)).isNull());
  EXPECT_EQ(TImageEffects::resize(picture, QSize(5, 16), true).size(), QSize(5, 16));

  // A free turn grows the picture and fills the corners with the background.
  const QImage turned = TImageEffects::rotate(filled(QSize(40, 20), qRgb(200, 0, 0)), 45, Qt::white);
  EXPECT_NEAR(turned.width(), 43, 1);
  EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(200, 0, 0));

  // Sharpening leaves a flat picture flat.
  EXPECT_EQ(TImageEffects::sharpen(filled(QSize(6, 6), qRgb(90, 90, 90))),
            filled(QSize(6, 6), qRgb(90, 90, 90)));
}

// A red channel that uses only levels 10 to 200 evenly is stretched to the
// whole range; a single-colour picture cannot be enhanced.
TEST(TImageEffects, ColourEnhancementStretchesEachChannel) {
  QImage image(191, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 191; ++x) image.setPixel(x, y, qRgb(10 + x, x % 2 ? 0 : 255, 128 + y));
  const QImage enhanced = TImageEffects::enhanceColours(image);
  ASSERT_FALSE(enhanced.isNull());
  EXPECT_LE(qRed(enhanced.pixel(0, 0)), 3);
  EXPECT_GE(qRed(enhanced.pixel(190, 0)), 252);
  EXPECT_TRUE(TImageEffects::enhanceColours(filled(QSize(5, 5), qRgb(1, 2, 3))).isNull());
}
