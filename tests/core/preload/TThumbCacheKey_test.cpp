#include "preload/TThumbCacheKey.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNoon(QDate(2024, 1, 2), QTime(12, 0));  // day 45293.5

TEST(ThumbCacheKey, KeysOfNamesAndTimes) {
  struct Case {
    QString name;
    QDateTime modified;
    const char* key;
  };
  const Case cases[] = {
      {QString(), {}, "0F0"},
      {QStringLiteral("/a"), {}, "1554F24879"},
      {QStringLiteral("/a"), QDateTime::fromMSecsSinceEpoch(0), "1554F24879"},  // time 0 counts as unknown
      {QStringLiteral("/a"), kNoon, "155429350000F24879"},
      {QStringLiteral("/a"), QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1)), "155429300001F24879"},
      {QStringLiteral("/é"), {}, "1690F34499"},  // one UTF-16 unit, two UTF-8 bytes
      {QStringLiteral("/фото/日本.jpg"), {}, "97227204F28549"},
      {QStringLiteral("/photos/2024/IMG_0001.JPG"), {}, "54753088F2348"},  // wraps past 32 bits, kept to 27
  };
  for (const Case& c : cases)
    EXPECT_EQ(TThumbCacheKey::key(c.name, c.modified), QString::fromUtf8(c.key)) << c.name.toStdString();
}

TEST(ThumbCacheKey, FileNamesCarryShapeFormatAndTime) {
  const QString name = QStringLiteral("/a");
  EXPECT_EQ(TThumbCacheKey::diskCacheFileName(name, kNoon, 90, 75, false),
            QStringLiteral("~x15155429350000F24879b"));
  EXPECT_EQ(TThumbCacheKey::diskCacheFileName(name, kNoon, 160, 160, true),
            QStringLiteral("~x0155429350000F24879e"));
  // An edit changes the time and so the name; a permanent thumbnail keeps its name.
  EXPECT_NE(TThumbCacheKey::diskCacheFileName(name, kNoon.addSecs(1), 160, 160, true),
            TThumbCacheKey::diskCacheFileName(name, kNoon, 160, 160, true));
  EXPECT_EQ(TThumbCacheKey::permanentFileName(name), QStringLiteral("x1554F24879.jpg"));
}

}  // namespace
