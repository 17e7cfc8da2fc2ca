#include "imaging/TEditHistory.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A picture whose every row says which edit made it.
QImage picture(int edit, QSize size = QSize(2000, 1500)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(qRgb(edit, 255 - edit, edit * 3 % 256));
  image.setPixel(size.width() - 1, size.height() - 1, qRgb(1, 2, edit));
  return image;
}

}  // namespace

// Twenty edits of a large picture stay under the memory budget, keep the
// last ten steps, and every undo and redo gives back the exact picture.
TEST(TEditHistory, TwentyLargeEditsStayUnderTheBudget) {
  const qint64 budget = 3 * picture(0).sizeInBytes();
  TEditHistory history(budget, 10);
  QImage current = picture(0);
  for (int edit = 1; edit <= 20; ++edit) {
    history.push(QStringLiteral("Edit %1").arg(edit), {current, {}});
    current = picture(edit);
    EXPECT_LE(history.memoryInUse(), budget) << edit;
  }
  EXPECT_EQ(history.undoCount(), 10);
  EXPECT_EQ(history.undoCaption(), QStringLiteral("Edit 20"));
  for (int edit = 19; edit >= 10; --edit) {
    current = history.undo({current, {}}).image;
    EXPECT_EQ(current, picture(edit)) << edit;
    EXPECT_LE(history.memoryInUse(), budget) << edit;
  }
  EXPECT_FALSE(history.canUndo());
  for (int edit = 11; edit <= 20; ++edit) {
    current = history.redo({current, {}}).image;
    EXPECT_EQ(current, picture(edit)) << edit;
  }
  EXPECT_FALSE(history.canRedo());
}

// A new edit drops the redo steps; a lossless file travels with its step.
TEST(TEditHistory, NewEditsDropRedoAndLosslessFilesComeBack) {
  TEditHistory history;
  history.push(QStringLiteral("Rotate Image 90"), {picture(1, QSize(4, 4)), QByteArray("jpeg 1")});
  const TEditHistory::TState back = history.undo({picture(2, QSize(4, 4)), {}});
  EXPECT_EQ(back.lossless, QByteArray("jpeg 1"));
  EXPECT_EQ(history.redoCaption(), QStringLiteral("Rotate Image 90"));
  history.push(QStringLiteral("Grey Scale"), back);
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(history.undo({}).lossless, QByteArray("jpeg 1"));
}
