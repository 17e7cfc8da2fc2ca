#include "slideshow/TTransitions.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

namespace {

// A picture whose every pixel differs from the other one's.
QImage picture(QColor base, QColor band) {
  QImage image(48, 30, QImage::Format_RGB32);
  image.fill(base);
  QPainter painter(&image);
  painter.fillRect(10, 5, 20, 12, band);
  return image;
}

// Every effect starts on the old picture and ends on the new one, and in
// between shows something of the change.
TEST(TTransitions, EachEffectRunsFromOldToNew) {
  const QImage from = picture(QColor(200, 40, 30), QColor(10, 220, 60));
  const QImage to = picture(QColor(20, 60, 190), QColor(240, 240, 20));
  for (int effect = 1; effect <= TTransitions::kCount; ++effect) {
    SCOPED_TRACE(TTransitions::name(effect).toStdString());
    EXPECT_FALSE(TTransitions::name(effect).isEmpty());
    EXPECT_EQ(TTransitions::frame(effect, from, to, 0.0), from);
    EXPECT_EQ(TTransitions::frame(effect, from, to, 1.0), to);
    const QImage middle = TTransitions::frame(effect, from, to, 0.5);
    EXPECT_EQ(middle.size(), from.size());
    EXPECT_NE(middle, from);
    EXPECT_NE(middle, to);
  }
  // Pictures of another format are taken as frames too.
  const QImage argb = to.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(TTransitions::frame(1, from, argb, 1.0), to);
  EXPECT_TRUE(TTransitions::name(0).isEmpty());
  EXPECT_TRUE(TTransitions::name(31).isEmpty());
}

// The choice is among the selected effects only: one selected is always
// that one; a selection of another length means every effect; none
// selected means a plain change.
TEST(TTransitions, ChoiceKeepsToTheSelection) {
  QRandomGenerator random(11);
  QString one(30, u'0');
  one[16] = u'1';
  for (int n = 0; n < 5000; ++n) ASSERT_EQ(TTransitions::choose(one, random), 17);

  QString two(30, u'0');
  two[0] = u'1';
  two[29] = u'1';
  QSet<int> seen;
  for (int n = 0; n < 200; ++n) seen.insert(TTransitions::choose(two, random));
  EXPECT_EQ(seen, (QSet<int>{1, 30}));

  const QString twentyNine(29, u'0');
  EXPECT_EQ(TTransitions::selected(twentyNine).size(), 30);
  EXPECT_EQ(TTransitions::selected(QString()).size(), 30);
  EXPECT_EQ(TTransitions::choose(QString(30, u'0'), random), 0);
}

}  // namespace
