#include "TfrmMain.h"

#include <QTabWidget>

#include <gtest/gtest.h>

TEST(TfrmMain, HasTitleAndThreeTabs) {
  TfrmMain window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Tallyframe Manager");
  ASSERT_EQ(window.tabs()->count(), 3);
  EXPECT_EQ(window.tabs()->tabText(0), "Database");
  EXPECT_EQ(window.tabs()->tabText(1), "Folders");
  EXPECT_EQ(window.tabs()->tabText(2), "Favorites");
}
