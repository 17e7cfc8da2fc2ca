/*
 * Tests the overlay step: placeholders in a caption are filled from a file's facts, text is drawn
 * in the position asked, and a picture read from a file is placed and clipped, or refused with an
 * error naming the file. The drawing tests fill a picture with one colour and then take the
 * bounding box of every pixel that differs from it, to see where the overlay went.
 */
#include "imaging/TImageOverlay.h"

#include "TestFiles.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using TImageOverlay::TOverlay;
using TImageOverlay::TPosition;

QImage filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The bounding box of the pixels that differ from colour.
QRect changed(const QImage& image, QRgb colour) {
  // An empty QRect united with a 1×1 rect becomes that rect, so the box grows from nothing; if no
  // pixel changed, it stays empty.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != colour) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(TImageOverlay, PlaceholdersAreFilledIn) {
  // The date is left empty here, and its placeholder becomes nothing, which leaves the space
  // before the "!" in the expected text.
  TImageOverlay::TFacts facts{QStringLiteral("beach.jpg"), {}, QStringLiteral("Sunset")};
  EXPECT_EQ(TImageOverlay::substitute(QStringLiteral("%FILENAME% - %DESCRIPTION% %FILEDATE%!"), facts),
            QStringLiteral("beach.jpg - Sunset !"));
  EXPECT_EQ(TImageOverlay::substitute(QStringLiteral("as typed"), facts), QStringLiteral("as typed"));
  facts.fileDate = QDateTime(QDate(2024, 5, 17), QTime(10, 0));
  EXPECT_FALSE(TImageOverlay::substitute(QStringLiteral("%FILEDATE%"), facts).isEmpty());
}

// Text lands in the corner asked; a solid background fills its box; white
// text without a background stays visible on a dark picture.
TEST(TImageOverlay, TextIsDrawnWhereAsked) {
  const QImage picture = filled(QSize(200, 100), qRgb(0, 0, 80));
  TOverlay overlay;
  overlay.caption = QStringLiteral("Hello");
  overlay.colour = Qt::white;
  overlay.pointSize = 10;
  struct Case {
    TPosition position;
    bool left, top;
  };
  // On the 200×100 picture, a box centre with x below 100 is in the left half and one with y below
  // 50 is in the top half.
  for (const Case& c : {Case{TPosition::TopLeft, true, true}, Case{TPosition::BottomRight, false, false},
                        Case{TPosition::TopRight, false, true}}) {
    overlay.position = c.position;
    const TImageOverlay::TResult result = TImageOverlay::draw(picture, overlay, {});
    ASSERT_FALSE(result.image.isNull());
    const QRect box = changed(result.image, qRgb(0, 0, 80));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.center().x() < 100, c.left) << int(c.position);
    EXPECT_EQ(box.center().y() < 50, c.top) << int(c.position);
  }
  overlay.solidBackground = true;
  overlay.background = Qt::yellow;
  overlay.position = TPosition::Custom;
  overlay.left = 20;
  overlay.top = 30;
  const QImage boxed = TImageOverlay::draw(picture, overlay, {}).image;
  EXPECT_EQ(boxed.pixel(20, 30), qRgb(255, 255, 0));
  // The solid box starts exactly at the custom corner (20, 30), so the pixel just above and to the
  // left of it keeps the picture's colour.
  EXPECT_EQ(boxed.pixel(19, 29), qRgb(0, 0, 80));
}

// A picture is placed opaquely and clipped; an unreadable one is an error
// and nothing is drawn.
TEST(TImageOverlay, PicturesArePlacedOrRefused) {
  TTestDir dir;
  const QString logo = dir.file(QStringLiteral("logo.png"));
  ASSERT_TRUE(filled(QSize(30, 20), qRgb(255, 0, 0)).save(logo));
  TOverlay overlay;
  overlay.text = false;
  overlay.imageFile = logo;
  overlay.position = TPosition::BottomCenter;
  const QImage placed = TImageOverlay::draw(filled(QSize(100, 50), qRgb(0, 0, 0)), overlay, {}).image;
  // Bottom centre on 100×50 with a 30×20 logo: x = (100 − 30) / 2 = 35 and y = 50 − 20 = 30.
  EXPECT_EQ(changed(placed, qRgb(0, 0, 0)), QRect(35, 30, 30, 20));
  overlay.position = TPosition::Custom;
  overlay.left = 90;
  overlay.top = 45;
  // At (90, 45) only 10×5 of the 30×20 logo lies inside the 100×50 picture, so the changed box is
  // clipped to that part.
  EXPECT_EQ(
      changed(TImageOverlay::draw(filled(QSize(100, 50), qRgb(0, 0, 0)), overlay, {}).image, qRgb(0, 0, 0)),
      QRect(90, 45, 10, 5));

  overlay.imageFile = dir.file(QStringLiteral("missing.png"));
  const TImageOverlay::TResult failed = TImageOverlay::draw(filled(QSize(10, 10), 0), overlay, {});
  EXPECT_TRUE(failed.image.isNull());
  EXPECT_TRUE(failed.error.contains(QStringLiteral("missing.png")));
}

}  // namespace
