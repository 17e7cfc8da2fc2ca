#include "viewer/TWebHistory.h"

#include <gtest/gtest.h>

TEST(TWebHistory, NewestFirstWithoutARepeatOnTop) {
  TWebHistory history;
  for (const char* address : {"a", "b", "b", "a"}) history.add(QLatin1String(address));
  // The same address twice in a row is one item; one further down comes to the top again.
  EXPECT_EQ(history.items(), (QStringList{"a", "b", "a"}));
  history.add(QString());
  EXPECT_EQ(history.items().size(), 3) << "an empty box adds nothing";
}

TEST(TWebHistory, TheThirtyFirstAddressPushesOutTheOldest) {
  TWebHistory history;
  for (int n = 1; n <= TWebHistory::kMaxItems + 1; ++n) history.add(QString::number(n));
  ASSERT_EQ(history.items().size(), TWebHistory::kMaxItems);
  EXPECT_EQ(history.items().first(), QStringLiteral("31"));
  EXPECT_EQ(history.items().last(), QStringLiteral("2"));
}

TEST(TWebHistory, BackAndNextMoveThroughTheItems) {
  TWebHistory history;
  EXPECT_TRUE(history.back().isEmpty());
  for (const char* address : {"old", "middle", "new"}) history.add(QLatin1String(address));
  EXPECT_FALSE(history.canGoNext());
  EXPECT_EQ(history.back(), QStringLiteral("middle"));
  EXPECT_EQ(history.back(), QStringLiteral("old"));
  EXPECT_FALSE(history.canGoBack());
  EXPECT_TRUE(history.back().isEmpty());
  EXPECT_EQ(history.next(), QStringLiteral("middle"));
  // Going somewhere puts the position back on the newest item.
  history.add(QStringLiteral("other"));
  EXPECT_EQ(history.position(), 0);
  EXPECT_EQ(history.items(), (QStringList{"other", "new", "middle", "old"}));
}
