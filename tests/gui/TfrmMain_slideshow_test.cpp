#include "AttachedWindow.h"

#include "slideshow/TSlideshowCommands.h"
#include "slideshow/TSlideshowView.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

namespace {

// The real window, attached to a catalog, over a folder of five pictures of
// different colours; shows step at once, without looping or transitions.
struct SlideshowWindow : AttachedWindow {
  SlideshowWindow()
      : AttachedWindow([this](TdmCatalogData&) {
          for (const auto& [name, value] : {std::pair{"SlideshowDelay", "0"}, {"LoopSlideshow", "False"},
                                           {"TransMode", "0"}, {"TransDuration", "300"}})
            store.writeString({}, QLatin1String(name), QLatin1String(value));
        }) {}
};

class SlideshowWindowTest : public ::testing::Test {
 protected:
  SlideshowWindow w;
  TfrmMain& window = w.window;
  QStringList pictures;
  TSlideshowCommands* show = nullptr;
  TSlideshowView* view = nullptr;

  void SetUp() override {
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    for (int n = 0; n < 5; ++n) {
      QImage image(160, 120, QImage::Format_RGB32);
      image.fill(colours[n]);
      pictures << w.dir.file(QStringLiteral("p%1.png").arg(n + 1));
      ASSERT_TRUE(image.save(pictures.last()));
    }
    window.directShow(pictures.first(), false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shownPicture().ok(); }, 10000));
    settle();
    ASSERT_EQ(window.context().rowCount(), 5);
    show = window.findChild<TSlideshowCommands*>();
    view = window.findChild<TSlideshowView*>(QStringLiteral("frmSlideshow"));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(view, nullptr);
  }
  void trigger(const char* id) {
    QAction* action = window.commands().action(QLatin1String(id));
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
  }
  // The colour in the middle of what the show's window shows now.
  QColor centre() const { return view->shownFrame().pixelColor(view->shownFrame().rect().center()); }
};

// Without looping the show runs through the five pictures in list order and
// ends by itself on the last, which the list then stands on.
TEST_F(SlideshowWindowTest, RunsThroughTheListAndEndsOnTheLast) {
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  trigger("actSlideshow");
  EXPECT_TRUE(window.flags().slideshowRunning);
  EXPECT_TRUE(view->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running(); }, 20000));
  QList<int> rows;
  for (const QList<QVariant>& step : steps) rows << step.at(0).toInt();
  EXPECT_EQ(rows, (QList<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(window.flags().slideshowRunning);
  EXPECT_FALSE(view->isVisible());
  settle();
  EXPECT_EQ(window.context().currentFile().fullName, pictures.last());
}

// A looping show with a transition: the keys step forward and back, "."
// lengthens the delay, and Escape stops it on the picture shown.
TEST_F(SlideshowWindowTest, KeysStepAndEscapeStops) {
  trigger("actSSLoop");
  trigger("btnTrans");
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  trigger("actSlideshow");
  ASSERT_TRUE(show->running());
  // Ten positions longer: the show waits for the keys.
  for (int n = 0; n < 10; ++n) QTest::keyClick(view, Qt::Key_Period);
  EXPECT_EQ(show->timer().position(), 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 1; }, 10000));
  EXPECT_GT(view->lastEffect(), 0) << "the first change runs through an effect";
  EXPECT_EQ(centre(), QColor(Qt::red));

  QTest::keyClick(view, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2; }, 10000));
  EXPECT_EQ(show->shownRow(), 1);
  EXPECT_EQ(centre(), QColor(Qt::green)) << "the transition ends on the new picture";
  QTest::keyClick(view, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 3; }, 10000));
  EXPECT_EQ(show->shownRow(), 2);
  QTest::keyClick(view, Qt::Key_Left);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 4; }, 10000));
  EXPECT_EQ(show->shownRow(), 1);
  EXPECT_TRUE(show->running());

  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(show->running());
  EXPECT_FALSE(window.flags().slideshowRunning);
  EXPECT_FALSE(view->isVisible());
  settle();
  EXPECT_EQ(window.context().currentFile().fullName, pictures[1]);
}

// A multishow fills its cells in reading order; the command line's message
// starts one too.
TEST_F(SlideshowWindowTest, MultishowFillsTheGrid) {
  QSignalSpy steps(show, &TSlideshowCommands::stepShown);
  window.postMessage(TMainMessage::kStartSlideshow, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !show->running() && steps.size() == 5; }, 20000))
      << show->running() << " " << steps.size() << " " << qPrintable(w.prompter.shown().join(u'|'));
  EXPECT_FALSE(window.flags().slideshowRunning);
}

}  // namespace
