#include "imaging/TRedEye.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(TRedEye, SelectionsSplitIntoOneRegionPerEye) {
  const QList<QRect> wide = TRedEye::eyeRegions(QRect(10, 5, 101, 40));
  ASSERT_EQ(wide.size(), 2);
  EXPECT_EQ(wide[0], QRect(10, 5, 50, 40));
  EXPECT_EQ(wide[1], QRect(60, 5, 51, 40));
  const QList<QRect> square = TRedEye::eyeRegions(QRect(0, 0, 30, 30));
  EXPECT_EQ(square[0], QRect(0, 0, 30, 15));
  EXPECT_EQ(square[1], QRect(0, 15, 30, 15));
}

// A drawn face with two red pupils: the pupils turn dark, the skin and
// everything outside the selection stay as they were.
TEST(TRedEye, RedPupilsTurnDarkAndTheRestStays) {
  QImage face(120, 100, QImage::Format_RGB32);
  face.fill(qRgb(40, 90, 160));
  {
    QPainter painter(&face);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(224, 172, 140));
    painter.drawEllipse(QRect(10, 5, 100, 90));
    painter.setBrush(QColor(210, 30, 35));
    painter.drawEllipse(QPoint(40, 40), 6, 6);
    painter.drawEllipse(QPoint(80, 40), 6, 6);
    painter.drawEllipse(QPoint(60, 80), 8, 3);  // the mouth, outside the selection
  }
  const QImage corrected = TRedEye::correct(face, QRect(25, 28, 70, 24));
  ASSERT_FALSE(corrected.isNull());
  for (const QPoint eye : {QPoint(40, 40), QPoint(80, 40)}) {
    const QRgb pupil = corrected.pixel(eye);
    EXPECT_LT(qRed(pupil), 60) << eye.x();
    EXPECT_LT(qGreen(pupil), 60);
  }
  EXPECT_EQ(corrected.pixel(60, 45), face.pixel(60, 45));  // skin between the eyes
  EXPECT_EQ(corrected.pixel(60, 80), face.pixel(60, 80));  // the red mouth is outside
  for (int y = 0; y < face.height(); ++y)
    for (int x = 0; x < face.width(); ++x) {
      if (!QRect(25, 28, 70, 24).contains(x, y)) {
        ASSERT_EQ(corrected.pixel(x, y), face.pixel(x, y));
      }
    }
  // Nothing red in the selection: no correction at all.
  EXPECT_TRUE(TRedEye::correct(face, QRect(15, 60, 20, 10)).isNull());
}
