/*
 * Checks the picture pane's zoom, drag, selection and pointer handling. A table of cases tests the
 * static fitZoom, then a shown view is resized, zoomed, dragged, wheeled and clicked while its
 * zoom, drawn size, scroll bars, selection and signals are read back. Selections are given in the
 * picture's own pixels, so each expected rectangle is the pointer position less the centring
 * offset, divided by the zoom. The last test covers a text message that replaces the picture, and
 * a pointer that stays hidden until a clear move.
 */
#include "viewer/TPictureView.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PictureViewFit, ZoomFollowsTheFitRules) {
  struct Case {
    QSize picture;
    QSize pane;
    bool stretch;
    bool shrink;
    double zoom;
  };
  // When a rule applies, each zoom is the smaller pane-to-picture ratio in percent. 4000x3000 in
  // 800x600 gives min(800/4000, 600/3000) = 0.2, so 20; 40x30 stretched gives 800/40 = 20, so
  // 2000. Shrink alone leaves a small picture at 100, stretch alone leaves a large one at 100, and
  // an empty pane also gives 100.
  const Case cases[] = {
      {{4000, 3000}, {800, 600}, false, true, 20},    // large, shrunk
      {{4000, 3000}, {800, 600}, true, false, 100},   // large, stretch only: own size
      {{4000, 3000}, {800, 600}, false, false, 100},  // no rule
      {{40, 30}, {800, 600}, true, false, 2000},      // small, stretched
      {{40, 30}, {800, 600}, false, true, 100},       // small, shrink only: own size
      {{40, 30}, {800, 600}, true, true, 2000},
      {{1000, 100}, {800, 600}, false, true, 80},     // too wide only: the width decides
      {{100, 1000}, {800, 600}, false, true, 60},     // too tall only: the height decides
      {{800, 600}, {800, 600}, true, true, 100},      // exactly fits
      {{801, 600}, {800, 600}, false, true, 100.0 * 800 / 801},
      {{4000, 3000}, {0, 0}, true, true, 100},        // no pane yet
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TPictureView::fitZoom(c.picture, c.pane, c.stretch, c.shrink), c.zoom, 1e-9)
        << c.picture.width() << "x" << c.picture.height() << " in " << c.pane.width() << "x" << c.pane.height()
        << " stretch " << c.stretch << " shrink " << c.shrink;
  }
}

class PictureViewTest : public ::testing::Test {
protected:
  TPictureView view;

  void SetUp() override {
    // With no frame the viewport spans the full 400x300, which the zoom sums below rely on.
    view.setFrameShape(QFrame::NoFrame);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
  }
  static QImage picture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
  }
};

TEST_F(PictureViewTest, FittedPictureFollowsThePaneAndAFixedZoomScrolls) {
  QSignalSpy zooms(&view, &TPictureView::zoomChanged);
  view.setFit(false, true);
  view.setImage(picture({2000, 1000}));
  // Shrink only: min(400/2000, 300/1000) = 0.2 gives 20% and a drawn size of 400x200, which fits
  // with no scrolling.
  EXPECT_DOUBLE_EQ(view.zoom(), 20.0);
  EXPECT_EQ(view.drawnSize(), QSize(400, 200));
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  view.resize(200, 300);
  QApplication::processEvents();
  // Halving the pane width gives 200/2000 = 0.1, so 10%.
  EXPECT_DOUBLE_EQ(view.zoom(), 10.0) << "a fitted picture follows the pane";
  EXPECT_GE(zooms.count(), 2);

  // Setting a zoom turns the shrink rule off, so the 2000-pixel-wide picture overflows the pane
  // and later resizes keep 100.
  view.setZoom(100);
  EXPECT_FALSE(view.autoShrink());
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  view.resize(400, 300);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(view.zoom(), 100.0) << "a fixed zoom stays";
  // Dragging moves the picture under the pointer.
  const int before = view.horizontalScrollBar()->value();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseMove(view.viewport(), QPoint(150, 150));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(150, 150));
  // A move of 50 pixels to the left must raise the scroll value by exactly 50.
  EXPECT_EQ(view.horizontalScrollBar()->value(), before + 50);
}

TEST_F(PictureViewTest, ControlWheelZoomsAroundThePointer) {
  view.setImage(picture({100, 100}));
  view.setZoom(100);
  QSignalSpy zooms(&view, &TPictureView::zoomChanged);
  QWheelEvent wheel(QPointF(200, 150), view.viewport()->mapToGlobal(QPointF(200, 150)), {}, QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
  // One notch of 120 with Control held moves 100 up one step to 125, with a single zoomChanged.
  EXPECT_DOUBLE_EQ(view.zoom(), 125.0);
  ASSERT_EQ(zooms.count(), 1);
}

TEST_F(PictureViewTest, SelectionIsInThePicturesOwnPixels) {
  view.setImage(picture({800, 600}));
  view.setZoom(50);  // 400x300: fills the pane
  QSignalSpy selections(&view, &TPictureView::selectionChanged);
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, 20));
  QTest::mouseMove(view.viewport(), QPoint(110, 70));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(110, 70));
  // At 50% the picture fills the pane with no offset, so (10,20)-(110,70) doubles to 200x100
  // starting at (20,40).
  EXPECT_EQ(view.selection(), QRect(20, 40, 200, 100));
  ASSERT_EQ(selections.count(), 1);
  // Past the edge it stops at the picture (drawn 320x240, centred at 40,30).
  view.setZoom(40);
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 200));
  QTest::mouseMove(view.viewport(), QPoint(395, 295));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(395, 295));
  // The press at (300,200) maps to ((300-40)/0.4, (200-30)/0.4) = (650,425); the release at
  // (395,295) would be (887.5,662.5) and is clipped to the last pixel (799,599).
  EXPECT_EQ(view.selection(), QRect(QPoint(650, 425), QPoint(799, 599)));
  // A click drops it; a new picture has none.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_TRUE(view.selection().isEmpty());
}

TEST_F(PictureViewTest, MessageReplacesThePictureAndThePointerComesBackAfterAClearMove) {
  view.setImage(picture({100, 100}));
  view.setMessage(QStringLiteral("Load Error!\n\n<b>x</b>"));
  EXPECT_TRUE(view.image().isNull());
  EXPECT_TRUE(view.drawnSize().isEmpty());

  view.hidePointerUntilMoved();
  ASSERT_TRUE(view.pointerHidden());
  // The first moves after the switch are ignored, then small ones too.
  for (int x = 100; x < 150; x += 10) QTest::mouseMove(view.viewport(), QPoint(x, 100));
  QTest::mouseMove(view.viewport(), QPoint(155, 110));
  // The step from 140 to 155 still leaves the pointer hidden; the jump of 35 to 190 shows it.
  EXPECT_TRUE(view.pointerHidden());
  QTest::mouseMove(view.viewport(), QPoint(190, 110));
  EXPECT_FALSE(view.pointerHidden());
}

}  // namespace
