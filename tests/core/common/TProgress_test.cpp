#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(TProgress, NegativePositionStepsAndHideClearsCancel) {
  TRecordingProgress progress;
  EXPECT_TRUE(progress.update("Scan", "a", 5, 10));
  EXPECT_TRUE(progress.update("Scan", "b", -1, 10));
  EXPECT_EQ(progress.state().position, 6);
  EXPECT_EQ(progress.state().percent(), 60);
  EXPECT_TRUE(progress.step("c"));
  EXPECT_EQ(progress.state().position, 7);
  progress.requestCancel();
  EXPECT_FALSE(progress.step("d"));
  EXPECT_TRUE(progress.cancelled());
  progress.hide();
  EXPECT_FALSE(progress.cancelled());
  EXPECT_FALSE(progress.state().visible);
}

TEST(TProgress, NoBarAndOverrunPercent) {
  TProgress::State state;
  state.maximum = TProgress::kNoBar;
  state.position = 4;
  EXPECT_EQ(state.percent(), 0);
  state.maximum = 3;
  EXPECT_EQ(state.percent(), 100);
}
