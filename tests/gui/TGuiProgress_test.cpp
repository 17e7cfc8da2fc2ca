/*
 * Drives TGuiProgress with a parent and a progress bar: update shows a progress dialog and sets
 * the gauge, cancelling it asks for confirmation, and only a No answer lets the next step go on.
 */
#include "TGuiProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next confirmation box that appears with the given button.
void answerNextBox(QMessageBox::StandardButton button) {
  // Re-arms itself on each pass until a visible message box exists, since the box appears only
  // after canceled is emitted.
  QTimer::singleShot(0, [button] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        box->button(button)->click();
        return;
      }
    }
    answerNextBox(button);
  });
}

QProgressDialog* progressDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

}  // namespace

TEST(TGuiProgress, CancelAsksAndOnlyNoKeepsGoing) {
  QWidget parent;
  QProgressBar gauge;
  TGuiProgress progress(&parent, &gauge);
  ASSERT_TRUE(progress.update("Adding", "a.jpg", 1, 4));
  // Item 1 of 4 puts the gauge at 25 percent.
  EXPECT_EQ(gauge.value(), 25);
  ASSERT_NE(progressDialog(), nullptr);

  answerNextBox(QMessageBox::No);
  emit progressDialog()->canceled();
  EXPECT_TRUE(progress.step("b.jpg")) << "No keeps the work going";

  answerNextBox(QMessageBox::Yes);
  emit progressDialog()->canceled();
  EXPECT_FALSE(progress.step("c.jpg"));

  // Hiding ends the run: the cancel flag reads false again and no progress dialog stays visible.
  progress.hide();
  QApplication::processEvents();
  EXPECT_FALSE(progress.cancelled());
  EXPECT_EQ(progressDialog(), nullptr);
}
