#include "AttachedWindow.h"

#include <QLabel>

namespace {

class ViewerPaneTest : public ::testing::Test {
protected:
  TTestDir dir;
  TfrmMain window;
  TScriptedPrompter prompter;
  QLabel* pane = nullptr;

  void SetUp() override {
    window.setPrompter(prompter);
    window.resize(900, 600);
    window.show();
    settle();
    pane = window.findChild<QLabel*>(QStringLiteral("pnlViewer"));
    ASSERT_NE(pane, nullptr);
  }
  void showAndWait(const QString& path) {
    window.directShow(path, false, false);
    while (window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
  }
  QString picture(const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
};

TEST_F(ViewerPaneTest, LargeJpegIsShownReducedAndSmallPictureAtFullSize) {
  showAndWait(picture(QStringLiteral("large.jpg"), QSize(4000, 3000), "JPEG"));
  ASSERT_TRUE(window.shownPicture().ok()) << qPrintable(pane->text());
  EXPECT_GT(window.shownPicture().scale, 1);
  EXPECT_TRUE(window.reducedPictureShown()) << "a save must see that the picture is reduced";
  EXPECT_FALSE(pane->pixmap().isNull());
  EXPECT_LE(pane->pixmap().width(), pane->width()) << "shrunk to the pane";

  showAndWait(picture(QStringLiteral("small.png"), QSize(40, 30), "PNG"));
  ASSERT_TRUE(window.shownPicture().ok());
  EXPECT_FALSE(window.reducedPictureShown());
  EXPECT_EQ(pane->pixmap().size(), QSize(40, 30));
}

TEST_F(ViewerPaneTest, UndecodablePictureShowsThePlaceholderWithTheReason) {
  const QString jpeg = picture(QStringLiteral("photo.jpg"), QSize(300, 200), "JPEG");
  const QString png = picture(QStringLiteral("photo.png"), QSize(300, 200), "PNG");
  QStringList broken;
  for (const QString& path : {jpeg, png}) {
    // Named as markup would be: it must be shown as the text it is.
    const QString cut = dir.file(QStringLiteral("<b>cut<br>.") + QFileInfo(path).suffix());
    TestFiles::write(cut, TestFiles::read(path).left(400));
    broken << cut;
  }
  for (const QString& path : broken) {
    showAndWait(path);
    EXPECT_FALSE(window.shownPicture().ok()) << qPrintable(path);
    EXPECT_FALSE(window.reducedPictureShown());
    EXPECT_TRUE(pane->pixmap().isNull()) << "no half picture";
    EXPECT_TRUE(pane->text().startsWith(QStringLiteral("Load Error!\n\nError encountered loading the file, <b>cut<br>.")))
        << qPrintable(pane->text());
    EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    EXPECT_TRUE(pane->text().contains(window.shownPicture().error));
  }
}

// A folder handed to the window is listed and its first picture shown: the
// picture that arrives later is still the current file's.
TEST_F(ViewerPaneTest, AFolderHandedOverShowsItsFirstPicture) {
  const QString first = picture(QStringLiteral("a.png"), QSize(40, 30), "PNG");
  picture(QStringLiteral("b.png"), QSize(40, 30), "PNG");
  showAndWait(dir.path());
  EXPECT_EQ(window.currentFile(), first);
  ASSERT_TRUE(window.shownPicture().ok()) << qPrintable(pane->text());
  EXPECT_FALSE(pane->pixmap().isNull());
}

}  // namespace
