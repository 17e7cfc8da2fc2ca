#include "imaging/TImageEffects.h"

#include <QImage>
#include <QPainterPath>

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

// The colour dialog's adjustments: nothing at zero, each one in its direction.
TEST(TImageEffects, ColourAdjustmentsAndEffects) {
  const QImage picture = filled(QSize(4, 4), qRgb(100, 150, 50));
  EXPECT_TRUE(TImageEffects::TColourAdjust{}.isIdentity());
  EXPECT_EQ(TImageEffects::adjustColours(picture, {}), picture);
  struct Case {
    const char* name;
    TImageEffects::TColourAdjust adjust;
    QRgb expected;
  };
  const Case cases[] = {
      {"brighter", {.brightness = 20}, qRgb(151, 201, 101)},
      {"grey", {.saturation = -100}, qRgb(124, 124, 124)},
      {"more red", {.red = 30}, qRgb(130, 150, 50)},
      {"more contrast", {.contrast = 100}, qRgb(0, 255, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TImageEffects::adjustColours(picture, c.adjust).pixel(1, 1), c.expected) << c.name;
  EXPECT_GT(qRed(TImageEffects::adjustColours(picture, {.gamma = 2}).pixel(0, 0)), 100);

  // Every effect gives a picture of the same size; a flat picture stays flat under blur.
  for (int e = 0; e <= static_cast<int>(TImageEffects::TEffect::Pixelate); ++e)
    EXPECT_EQ(TImageEffects::applyEffect(picture, static_cast<TImageEffects::TEffect>(e), 5).size(),
              picture.size())
        << e;
  EXPECT_EQ(TImageEffects::applyEffect(picture, TImageEffects::TEffect::Blur, 3), picture);
  const QRgb sepia = TImageEffects::applyEffect(picture, TImageEffects::TEffect::Sepia, 1).pixel(0, 0);
  EXPECT_TRUE(qRed(sepia) > qGreen(sepia) && qGreen(sepia) > qBlue(sepia));
}

// A textured border, merging, the clipboard's paste and cut, and the canvas.
TEST(TImageEffects, BordersMergesPastesAndCanvas) {
  const QImage picture = filled(QSize(4, 2), qRgb(0, 0, 200));
  QImage texture = filled(QSize(2, 2), qRgb(255, 0, 0));
  texture.setPixel(1, 0, qRgb(0, 255, 0));
  const QImage framed = TImageEffects::addBorder(picture, 2, texture);
  ASSERT_EQ(framed.size(), QSize(8, 6));
  EXPECT_EQ(framed.pixel(0, 0), qRgb(255, 0, 0));  // tiled from the top-left corner
  EXPECT_EQ(framed.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(framed.pixel(3, 0), qRgb(0, 255, 0));
  EXPECT_EQ(framed.pixel(2, 2), qRgb(0, 0, 200));
  EXPECT_TRUE(TImageEffects::addBorder(picture, 2, QImage()).isNull());

  const QImage white = filled(QSize(4, 2), qRgb(255, 255, 255));
  EXPECT_EQ(TImageEffects::merge(picture, white, 0).pixel(0, 0), qRgb(0, 0, 200));
  EXPECT_EQ(TImageEffects::merge(picture, white, 100).pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_NEAR(qRed(TImageEffects::merge(picture, white, 50).pixel(0, 0)), 128, 2);

  const QImage pasted =
      TImageEffects::pasteInto(picture, filled(QSize(1, 1), qRgb(9, 9, 9)), QRect(1, 0, 2, 2));
  EXPECT_EQ(pasted.pixel(0, 0), qRgb(0, 0, 200));
  EXPECT_EQ(pasted.pixel(2, 1), qRgb(9, 9, 9));
  EXPECT_TRUE(TImageEffects::pasteInto(picture, QImage(), QRect(0, 0, 2, 2)).isNull());
  const QImage cut = TImageEffects::erase(picture, QRect(3, 1, 5, 5), Qt::white);
  EXPECT_EQ(cut.pixel(3, 1), qRgb(255, 255, 255));
  EXPECT_EQ(cut.pixel(2, 1), qRgb(0, 0, 200));

  // The canvas grows and shrinks at the right and bottom edges.
  const QImage grown = TImageEffects::resizeCanvas(picture, QSize(5, 3), Qt::white);
  EXPECT_EQ(grown.pixel(3, 1), qRgb(0, 0, 200));
  EXPECT_EQ(grown.pixel(4, 2), qRgb(255, 255, 255));
  EXPECT_EQ(TImageEffects::resizeCanvas(picture, QSize(1, 1), Qt::white).pixel(0, 0), qRgb(0, 0, 200));
}

// The colour depths: one bit, at most 16 or 256 colours, true colour.
TEST(TImageEffects, ColourDepthReduction) {
  QImage gradient(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) gradient.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  EXPECT_EQ(TImageEffects::depthOf(gradient), TImageEffects::TColourDepth::TrueColour);

  const QImage mono = TImageEffects::reduceColours(gradient, TImageEffects::TColourDepth::Monochrome);
  EXPECT_EQ(mono.depth(), 1);
  EXPECT_EQ(TImageEffects::depthOf(mono), TImageEffects::TColourDepth::Monochrome);

  for (const auto depth : {TImageEffects::TColourDepth::Colours16, TImageEffects::TColourDepth::Colours256}) {
    const QImage reduced = TImageEffects::reduceColours(gradient, depth);
    const int limit = depth == TImageEffects::TColourDepth::Colours16 ? 16 : 256;
    ASSERT_EQ(reduced.format(), QImage::Format_Indexed8);
    EXPECT_LE(reduced.colorCount(), limit);
    EXPECT_EQ(TImageEffects::depthOf(reduced), depth);
    // Each pixel stays near its colour: the palette follows the picture.
    int worst = 0;
    for (int y = 0; y < 64; y += 7)
      for (int x = 0; x < 64; x += 7) {
        const QRgb a = gradient.pixel(x, y), b = reduced.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LT(worst, limit == 16 ? 80 : 30);
  }
  // A picture with few colours keeps them exactly.
  QImage two = filled(QSize(3, 3), qRgb(12, 34, 56));
  two.setPixel(1, 1, qRgb(200, 100, 0));
  const QImage kept = TImageEffects::reduceColours(two, TImageEffects::TColourDepth::Colours16);
  EXPECT_EQ(kept.pixel(1, 1), qRgb(200, 100, 0));
  EXPECT_EQ(kept.pixel(0, 0), qRgb(12, 34, 56));
  EXPECT_EQ(TImageEffects::reduceColours(kept, TImageEffects::TColourDepth::TrueColour).format(),
            QImage::Format_RGB32);
}

// A selection snapped to a photo ratio keeps its corner and its longer
// side's direction, and stays inside the picture.
TEST(TImageEffects, SelectionsSnapToARatio) {
  const QSize picture(400, 300);
  EXPECT_EQ(TImageEffects::snapToRatio(QRect(10, 10, 150, 40), 1.5, picture), QRect(10, 10, 150, 100));
  EXPECT_EQ(TImageEffects::snapToRatio(QRect(10, 10, 40, 150), 1.5, picture), QRect(10, 10, 100, 150));
  // Too tall for the room below: both sides shrink to fit.
  EXPECT_EQ(TImageEffects::snapToRatio(QRect(0, 200, 300, 10), 1.5, picture), QRect(0, 200, 150, 100));
  EXPECT_EQ(TImageEffects::snapToRatio(QRect(380, 0, 100, 10), 1.25, picture), QRect(380, 0, 20, 16));
  // A grip dragged: the edges across from it stay; an edge grip keeps the centre line.
  struct Case {
    Qt::Edges fixed;
    QRect expected;
  };
  const Case grips[] = {
      {Qt::RightEdge | Qt::BottomEdge, QRect(100, 50, 150, 100)},  // top-left grip
      {Qt::LeftEdge, QRect(100, 75, 150, 100)},                     // right edge grip
      {Qt::TopEdge, QRect(100, 100, 150, 100)},                     // bottom edge grip
  };
  for (const Case& c : grips)
    EXPECT_EQ(TImageEffects::snapToRatio(QRect(100, 100, 150, 50), 1.5, picture, c.fixed), c.expected);
  // Shrunk to fit from the fixed corner.
  EXPECT_EQ(TImageEffects::snapToRatio(QRect(0, 0, 300, 20), 1.5, picture, Qt::RightEdge | Qt::BottomEdge),
            QRect(270, 0, 30, 20));
}

// A shape's mask crops to its bounding box with the background outside it;
// a colour region grows over the joined pixels of the clicked colour only.
TEST(TImageEffects, ShapedCropsAndColourRegions) {
  QImage picture = filled(QSize(20, 10), qRgb(0, 0, 200));
  for (int y = 2; y < 6; ++y)
    for (int x = 3; x < 9; ++x) picture.setPixel(x, y, qRgb(250, 10, 10));
  picture.setPixel(15, 8, qRgb(250, 10, 10));  // same colour, not joined

  const QImage region = TImageEffects::colourRegion(picture, QPoint(4, 3), 32);
  ASSERT_FALSE(region.isNull());
  const QImage cut = TImageEffects::cropToMask(picture, region, Qt::white);
  EXPECT_EQ(cut.size(), QSize(6, 4));
  EXPECT_EQ(cut.pixel(0, 0), qRgb(250, 10, 10));
  EXPECT_TRUE(TImageEffects::colourRegion(picture, QPoint(20, 0), 32).isNull()) << "outside the picture";

  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(0, 0, 20, 10));
  const QImage oval = TImageEffects::cropToMask(picture, TImageEffects::shapeMask(picture.size(), ellipse),
                                                Qt::white);
  EXPECT_EQ(oval.size(), QSize(20, 10));
  EXPECT_EQ(oval.pixel(0, 0), qRgb(255, 255, 255)) << "the corner is outside the ellipse";
  EXPECT_EQ(oval.pixel(10, 5), qRgb(0, 0, 200));

  QImage none(picture.size(), QImage::Format_Grayscale8);
  none.fill(0);
  EXPECT_TRUE(TImageEffects::cropToMask(picture, none, Qt::white).isNull());
  EXPECT_TRUE(TImageEffects::cropToMask(picture, QImage(3, 3, QImage::Format_Grayscale8), Qt::white).isNull());
}

// Lanczos resampling keeps a flat picture flat, a large reduction keeps the
// average colour of each side, and an enlargement keeps an edge sharp.
TEST(TImageEffects, LanczosResampling) {
  EXPECT_EQ(TImageEffects::resize(filled(QSize(37, 23), qRgb(10, 120, 240)), QSize(11, 40), true),
            filled(QSize(11, 40), qRgb(10, 120, 240)));
  QImage halves(400, 100, QImage::Format_RGB32);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) halves.setPixel(x, y, x < 200 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  const QImage small = TImageEffects::resize(halves, QSize(40, 10), true);  // blocks of 6, then the filter
  ASSERT_EQ(small.size(), QSize(40, 10));
  EXPECT_EQ(small.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(small.pixel(35, 5), qRgb(255, 255, 255));
  const QImage large = TImageEffects::resize(halves.copy(190, 0, 20, 4), QSize(80, 16), true);
  EXPECT_LE(qRed(large.pixel(30, 8)), 5);
  EXPECT_GE(qRed(large.pixel(50, 8)), 250);
}
