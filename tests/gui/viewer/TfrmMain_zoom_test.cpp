/*
 * Drives the main window's zoom commands end to end. Keys, menu actions and the Custom Zoom dialog
 * set the zoom that the lblZoom label and the checked preset action report, while the stretch and
 * shrink rules refit pictures as the window is resized. Pictures are shown through directShow and
 * waited for by running the event loop while a load is in progress. Large pictures may arrive
 * reduced: currentDisplayZoom is then relative to the own size and the view's zoom to the reduced
 * pixels, and a zoom that needs more pixels reloads them; a scripted prompter answers the question
 * asked for pictures past the memory budget.
 */
#include "AttachedWindow.h"

#include "viewer/TPictureView.h"
#include "viewer/TZoomSteps.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

class ZoomTest : public ::testing::Test {
protected:
  TTestDir dir;
  TfrmMain window;
  TScriptedPrompter prompter;
  TPictureView* view = nullptr;
  QLabel* label = nullptr;

  void SetUp() override {
    // Prompts go to the scripted prompter, so a test must set the expected question and answer
    // before any command that asks.
    window.setPrompter(prompter);
    window.resize(900, 600);
    window.show();
    // Making the window active lets key clicks reach its shortcuts.
    QApplication::setActiveWindow(&window);
    settle();
    view = window.findChild<TPictureView*>(QStringLiteral("pnlViewer"));
    label = window.findChild<QLabel*>(QStringLiteral("lblZoom"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(label, nullptr);
  }
  QAction* action(const char* name) {
    auto* found = window.findChild<QAction*>(QLatin1String(name));
    // Reports a missing name as a failure; the caller still gets null.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void waitForPicture() {
    settle();
    while (window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
  }
  void show(const QString& path) {
    window.directShow(path, false, false);
    waitForPicture();
    ASSERT_TRUE(window.shownPicture().ok()) << qPrintable(view->message());
  }
  QString picture(const QString& name, QSize size, const char* format) {
    return solidPicture(dir, name, size, format);
  }
  // The pointer moving over the picture pane, no button down.
  void pointerTo(QPoint at) {
    // Sent straight to the viewport as a plain hover move with no buttons; the global position is
    // derived from the same point.
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
  }
  void key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
    settle();
  }
};

TEST_F(ZoomTest, KeysMenuAndCustomZoomSetTheZoomAndTheLabel) {
  show(picture(QStringLiteral("p.png"), QSize(400, 300), "PNG"));
  EXPECT_EQ(window.currentDisplayZoom(), 100) << "neither fit rule: own size";
  EXPECT_EQ(label->text(), QStringLiteral("Zoom: 100%"));
  EXPECT_TRUE(action("actZoom100")->isChecked());

  // Plus moves one step, 100 to 125; the two Minus steps below go 125, 100, 75.
  key(Qt::Key_Plus);
  EXPECT_EQ(window.currentDisplayZoom(), 125);
  EXPECT_EQ(label->text(), QStringLiteral("Zoom: 125%"));
  EXPECT_DOUBLE_EQ(view->zoom(), 125.0);
  EXPECT_TRUE(action("actZoom125")->isChecked());
  key(Qt::Key_Minus);
  key(Qt::Key_Minus);
  EXPECT_EQ(label->text(), QStringLiteral("Zoom: 75%"));

  action("actZoom300")->trigger();
  EXPECT_EQ(window.currentDisplayZoom(), 300);
  // Control+0 returns to the picture's own size.
  key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window.currentDisplayZoom(), 100);

  whenModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Custom Zoom"));
    auto* value = dialog->findChild<QSpinBox*>(QStringLiteral("spnZoom"));
    ASSERT_NE(value, nullptr);
    // The dialog opens at the current zoom.
    EXPECT_EQ(value->value(), 100);
    value->setValue(333);
    // Queued, so accept runs once the dialog's own event loop is going.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  action("actCustomZoom")->trigger();
  EXPECT_EQ(window.currentDisplayZoom(), 333);
  EXPECT_EQ(label->text(), QStringLiteral("Zoom: 333%"));
  // 333 matches no preset, so no preset action stays checked.
  for (QAction* item : {action("actZoom100"), action("actZoom300")}) EXPECT_FALSE(item->isChecked());
  whenModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
  action("actCustomZoom")->trigger();
  EXPECT_EQ(window.currentDisplayZoom(), 333) << "Cancel leaves the zoom alone";

  // The next file starts from the fit rules again.
  show(picture(QStringLiteral("q.png"), QSize(40, 30), "PNG"));
  EXPECT_EQ(window.currentDisplayZoom(), 100);
}

TEST_F(ZoomTest, StretchAndShrinkCommandsFitThePicture) {
  show(picture(QStringLiteral("small.png"), QSize(40, 30), "PNG"));
  action("actStretchToFit")->trigger();
  EXPECT_TRUE(window.settings().imageStretch);
  EXPECT_FALSE(window.settings().imageShrink);
  // Stretch alone enlarges 40x30 until one side meets the pane, more than ten times; toggling it
  // off gives 100 again.
  EXPECT_GT(window.currentDisplayZoom(), 1000) << "a small picture fills the pane";
  EXPECT_TRUE(view->drawnSize().width() == view->viewport()->width() ||
              view->drawnSize().height() == view->viewport()->height());
  action("actStretchToFit")->trigger();
  EXPECT_EQ(window.currentDisplayZoom(), 100);

  action("actShrinkToFit")->trigger();
  EXPECT_TRUE(action("actShrinkToFit")->isChecked());
  show(picture(QStringLiteral("large.png"), QSize(3000, 2000), "PNG"));
  EXPECT_LT(window.currentDisplayZoom(), 100);
  EXPECT_LE(view->drawnSize().width(), view->viewport()->width());
  EXPECT_LE(view->drawnSize().height(), view->viewport()->height());
  // A fitted picture follows the pane.
  const int before = window.currentDisplayZoom();
  window.resize(600, 500);
  settle();
  // A smaller window gives a smaller pane and a lower fitted zoom; back at 900x600 the zoom equals
  // the earlier value.
  EXPECT_LT(window.currentDisplayZoom(), before);
  EXPECT_LE(view->drawnSize().width(), view->viewport()->width());
  EXPECT_EQ(label->text(), QStringLiteral("Zoom: %1%").arg(window.currentDisplayZoom()));
  // A pixmap in imgZoomMode marks a fit mode rather than a fixed zoom.
  EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("imgZoomMode"))->pixmap().isNull())
      << "still in shrink mode, not a fixed zoom";
  window.resize(900, 600);
  settle();
  EXPECT_EQ(window.currentDisplayZoom(), before);
  show(picture(QStringLiteral("small2.png"), QSize(40, 30), "PNG"));
  EXPECT_EQ(window.currentDisplayZoom(), 100) << "shrink only: a small picture at its own size";
}

TEST_F(ZoomTest, ReducedPictureIsReloadedAtFullSizeOnceTheZoomNeedsItsPixels) {
  action("actShrinkToFit")->trigger();
  action("actFastLoading")->trigger();
  ASSERT_TRUE(window.settings().imageFastLoading);
  show(picture(QStringLiteral("large.jpg"), QSize(4000, 3000), "JPEG"));
  ASSERT_TRUE(window.reducedPictureShown());
  const int scale = window.shownPicture().scale;
  ASSERT_GT(scale, 1);
  // The view zooms the reduced pixels, so the display zoom is the view's zoom divided by scale:
  // with scale 4, a view zoom of 100 shows 25% of the own size.
  EXPECT_EQ(window.currentDisplayZoom(), static_cast<int>(view->zoom()) / scale)
      << "relative to the picture's own size";

  // Steps that the reduced pixels still cover keep it.
  while (TZoomSteps::next(window.currentDisplayZoom(), true) * scale <= 99) {
    key(Qt::Key_Plus);
    ASSERT_TRUE(window.reducedPictureShown()) << window.currentDisplayZoom();
  }
  const int wanted = TZoomSteps::next(window.currentDisplayZoom(), true);
  key(Qt::Key_Plus);
  // The next step needs the full pixels, so a reload starts and is waited for; afterwards scale is
  // 1 and the view's zoom equals the display zoom.
  waitForPicture();
  EXPECT_FALSE(window.reducedPictureShown());
  EXPECT_EQ(window.shownPicture().scale, 1);
  EXPECT_EQ(window.shownPicture().image.size(), QSize(4000, 3000));
  EXPECT_GE(wanted, 100 / scale);
  EXPECT_EQ(window.currentDisplayZoom(), wanted) << "the zoom asked for is kept";
  EXPECT_DOUBLE_EQ(view->zoom(), wanted);

  // Fast loading off: a large JPEG is decoded at full size from the start.
  action("actFastLoading")->trigger();
  show(picture(QStringLiteral("other.jpg"), QSize(4000, 3000), "JPEG"));
  EXPECT_FALSE(window.reducedPictureShown());
}

// A picture past the memory budget comes reduced even with fast loading
// off, and is loaded at its own size only on a yes to a zoom command; the
// answer given once stands for the rest of its showing.
TEST_F(ZoomTest, APicturePastTheMemoryBudgetIsLoadedWholeOnlyOnAYes) {
  // One bit a pixel keeps the file and its making cheap.
  QImage bits(8200, 8000, QImage::Format_Mono);
  // A new QImage's pixels are not set, so it is filled before saving.
  bits.fill(0);
  const QString huge = dir.file(QStringLiteral("huge.png"));
  ASSERT_TRUE(bits.save(huge, "PNG"));
  // The test drops its own copy before the window loads the file.
  bits = QImage();
  show(huge);
  ASSERT_TRUE(window.reducedPictureShown()) << "nothing asked, nothing loaded whole";
  const int scale = window.shownPicture().scale;
  ASSERT_GT(scale, 1);
  // Shown reduced at view zoom 100, the display zoom is 100 divided by scale.
  EXPECT_EQ(window.currentDisplayZoom(), 100 / scale);
  const auto* status = window.findChild<QLabel*>(QStringLiteral("lblStatusText"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().endsWith(QStringLiteral("(reduced to save memory: Ctrl+0 offers its own size)")))
      << status->text().toStdString();

  // The prompter matches the question on this text; a No keeps the reduced pixels and enlarges
  // them instead.
  prompter.expect(QStringLiteral("This picture is 8,200 x 8,000 pixels"), TPrompter::Reply::No);
  key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_FALSE(window.pictureLoading());
  EXPECT_TRUE(window.reducedPictureShown());
  EXPECT_EQ(window.currentDisplayZoom(), 100) << "the reduced picture enlarged to the zoom";
  // To reach 100% of the own size, the reduced pixels are drawn at scale times 100.
  EXPECT_DOUBLE_EQ(view->zoom(), 100.0 * scale);
  key(Qt::Key_Plus);  // answered already: no second question
  EXPECT_FALSE(window.pictureLoading());
  EXPECT_EQ(window.currentDisplayZoom(), 125);

  // Shown again after another, it is asked again; a yes loads it whole.
  show(picture(QStringLiteral("small.png"), QSize(40, 30), "PNG"));
  // A fresh showing forgets the earlier answer, so the question comes again.
  show(huge);
  prompter.expect(QStringLiteral("Load it at its own size?"), TPrompter::Reply::Yes);
  action("actZoom200")->trigger();
  waitForPicture();
  EXPECT_FALSE(window.reducedPictureShown());
  EXPECT_EQ(window.shownPicture().image.size(), QSize(8200, 8000));
  EXPECT_EQ(window.currentDisplayZoom(), 200);
}

TEST_F(ZoomTest, FullScreenNeedsAListAndEscapeLeavesIt) {
  // With no file listed, full screen is refused and nothing changes.
  EXPECT_FALSE(window.setFullScreenMode(true)) << "nothing listed";
  EXPECT_FALSE(window.fullScreenMode());
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_TRUE(window.tabs()->isVisible());

  show(picture(QStringLiteral("p.png"), QSize(400, 300), "PNG"));
  // Space enters full screen: the tabs and menu bar hide, the status bar stays and the pointer is
  // hidden.
  key(Qt::Key_Space);
  EXPECT_TRUE(window.fullScreenMode());
  EXPECT_TRUE(window.isFullScreen());
  EXPECT_FALSE(window.tabs()->isVisible()) << "the file list makes room";
  EXPECT_FALSE(window.menuBar()->isVisible());
  EXPECT_TRUE(window.statusBar()->isVisible()) << "only hide-all hides the bars";
  EXPECT_TRUE(view->pointerHidden());
  EXPECT_TRUE(action("actFullScreen")->isChecked());

  key(Qt::Key_Escape);
  EXPECT_FALSE(window.fullScreenMode());
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_TRUE(window.tabs()->isVisible());
  EXPECT_TRUE(window.menuBar()->isVisible());
  EXPECT_FALSE(action("actLeaveFullScreen")->isEnabled()) << "Escape is free again";

  // Hide-all also hides the bars; the top and bottom edges bring them back.
  window.setHideAll(true);
  EXPECT_TRUE(window.hideAllMode());
  EXPECT_TRUE(window.isFullScreen());
  EXPECT_FALSE(window.statusBar()->isVisible());
  EXPECT_FALSE(window.toolbar(0)->isVisible());
  // Near the top edge only the toolbar comes back; the middle hides it again, and near the bottom
  // edge the status bar shows.
  pointerTo(QPoint(100, 2));
  EXPECT_TRUE(window.toolbar(0)->isVisible());
  EXPECT_FALSE(window.statusBar()->isVisible());
  pointerTo(QPoint(100, view->viewport()->height() / 2));
  EXPECT_FALSE(window.toolbar(0)->isVisible());
  pointerTo(QPoint(100, view->viewport()->height() - 2));
  EXPECT_TRUE(window.statusBar()->isVisible());
  key(Qt::Key_Escape);
  EXPECT_FALSE(window.hideAllMode());
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_TRUE(window.statusBar()->isVisible());
  EXPECT_TRUE(window.toolbar(0)->isVisible());

  // A double click on the picture leaves too.
  ASSERT_TRUE(window.setFullScreenMode(true));
  // Double-clicking the picture leaves full screen as Escape does.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_FALSE(window.fullScreenMode());
}

// Full screen shows the whole of a picture larger than the screen; a zoom
// the user chose stays, and leaving brings the picture back to its own size.
TEST_F(ZoomTest, FullScreenFitsALargePictureUnlessZoomed) {
  show(picture(QStringLiteral("wide.png"), QSize(4000, 3000), "PNG"));
  ASSERT_EQ(window.currentDisplayZoom(), 100);
  ASSERT_TRUE(window.setFullScreenMode(true));
  settle();
  // Full screen fits the 4000x3000 picture to the screen, below 100; leaving restores 100, while a
  // chosen 200 is kept on entering full screen again.
  EXPECT_LT(window.currentDisplayZoom(), 100);
  ASSERT_TRUE(window.setFullScreenMode(false));
  settle();
  EXPECT_EQ(window.currentDisplayZoom(), 100);
  window.zoomTo(200);
  ASSERT_TRUE(window.setFullScreenMode(true));
  settle();
  EXPECT_EQ(window.currentDisplayZoom(), 200);
}

}  // namespace
