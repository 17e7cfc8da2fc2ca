#include "AttachedWindow.h"

#include "search/TFolderListModel.h"
#include "viewer/TPictureView.h"

#include <QLabel>
#include <QProgressBar>

#include <QAction>
#include <QTabWidget>
#include <QTableView>

namespace {

class ViewerPaneTest : public ::testing::Test {
protected:
  TTestDir dir;
  TfrmMain window;
  TScriptedPrompter prompter;
  TPictureView* pane = nullptr;

  void SetUp() override {
    window.setPrompter(prompter);
    window.resize(900, 600);
    window.show();
    settle();
    pane = window.findChild<TPictureView*>(QStringLiteral("pnlViewer"));
    ASSERT_NE(pane, nullptr);
  }
  void showAndWait(const QString& path) {
    window.directShow(path, false, false);
    while (window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
  }
  QString picture(const QString& name, QSize size, const char* format) {
    return solidPicture(dir, name, size, format);
  }
};

TEST_F(ViewerPaneTest, LargeJpegIsShownReducedAndSmallPictureAtFullSize) {
  window.findChild<QAction*>(QStringLiteral("actShrinkToFit"))->trigger();
  window.findChild<QAction*>(QStringLiteral("actFastLoading"))->trigger();
  showAndWait(picture(QStringLiteral("large.jpg"), QSize(4000, 3000), "JPEG"));
  ASSERT_TRUE(window.shownPicture().ok()) << qPrintable(pane->message());
  EXPECT_GT(window.shownPicture().scale, 1);
  EXPECT_TRUE(window.reducedPictureShown()) << "a save must see that the picture is reduced";
  EXPECT_FALSE(pane->image().isNull());
  EXPECT_LE(pane->drawnSize().width(), pane->viewport()->width()) << "shrunk to the pane";

  showAndWait(picture(QStringLiteral("small.png"), QSize(40, 30), "PNG"));
  ASSERT_TRUE(window.shownPicture().ok());
  EXPECT_FALSE(window.reducedPictureShown());
  EXPECT_EQ(pane->drawnSize(), QSize(40, 30));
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
    EXPECT_TRUE(pane->image().isNull()) << "no half picture";
    // The pane draws its message as plain text: the name stays as it is.
    EXPECT_TRUE(pane->message().startsWith(QStringLiteral("Load Error!\n\nError encountered loading the file, <b>cut<br>.")))
        << qPrintable(pane->message());
    EXPECT_TRUE(pane->message().contains(window.shownPicture().error));
  }
}

// A folder handed to the window is listed and its first picture shown: the
// picture that arrives later is still the current file's.
TEST_F(ViewerPaneTest, AFolderHandedOverShowsItsFirstPicture) {
  const QString first = picture(QStringLiteral("a.png"), QSize(40, 30), "PNG");
  picture(QStringLiteral("b.png"), QSize(40, 30), "PNG");
  showAndWait(dir.path());
  EXPECT_EQ(window.currentFile(), first);
  ASSERT_TRUE(window.shownPicture().ok()) << qPrintable(pane->message());
  EXPECT_FALSE(pane->image().isNull());
}

// A large picture runs the status bar's gauge until it is shown; a small
// one does not.
TEST_F(ViewerPaneTest, ALargePictureRunsTheGaugeWhileItIsRead) {
  auto* gauge = window.findChild<QProgressBar*>(QStringLiteral("pbStatusGauge"));
  ASSERT_NE(gauge, nullptr);
  const QString large = picture(QStringLiteral("large.jpg"), QSize(4000, 3000), "JPEG");
  window.directShow(large, false, false);
  ASSERT_TRUE(window.pictureLoading());
  EXPECT_TRUE(gauge->isVisible());
  EXPECT_EQ(gauge->maximum(), 0) << "no percentage to tell: the gauge just runs";
  while (window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  settle();
  EXPECT_FALSE(gauge->isVisible());
  showAndWait(picture(QStringLiteral("small.png"), QSize(40, 30), "PNG"));
  EXPECT_FALSE(gauge->isVisible());
}

}  // namespace

// A catalogued picture's label ends with ", DB)" and its hint carries the
// entry's description; a file outside the catalog ends with ")". The
// caption names the file shown until another tab brings the mode's back.
TEST(TfrmMainViewer, TheLabelNamesACataloguedFileAndItsDescription) {
  AttachedWindow w;
  const QString inside = w.picture(QStringLiteral("in.png"));
  const QString outside = w.picture(QStringLiteral("out.png"));
  ASSERT_GE(w.catalog.insertpath(w.dir.file(QStringLiteral("pics/"))), 0);
  ASSERT_TRUE(w.catalog.insertFileIntoDB(inside));
  ASSERT_TRUE(w.catalog.assignDescriptionToFileid(w.catalog.fullNameToFileID(inside), QStringLiteral("Harbour at dusk"), false));
  auto* label = w.window.findChild<QLabel*>(QStringLiteral("lblFileName"));
  ASSERT_NE(label, nullptr);
  const auto show = [&](const QString& file) {
    w.window.directShow(file, false, false);
    while (w.window.pictureLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
  };
  show(inside);
  EXPECT_TRUE(label->text().endsWith(QStringLiteral(", DB)"))) << label->text().toStdString();
  EXPECT_TRUE(label->toolTip().endsWith(QStringLiteral("\nHarbour at dusk"))) << label->toolTip().toStdString();
  show(outside);
  EXPECT_TRUE(label->text().endsWith(QStringLiteral(" bytes)"))) << label->text().toStdString();
  EXPECT_FALSE(label->toolTip().contains(QStringLiteral("Harbour")));
  // Picked in the list shown, a file names itself in the caption.
  auto* grid = w.window.findChild<QTableView*>(QStringLiteral("grdFolderFiles"));
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  grid->selectRow(w.window.foldersPage().folderFiles()->rowOfName(QStringLiteral("in.png")));
  settle();
  EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Q8 - in.png"));
  w.window.tabs()->setCurrentIndex(TfrmMain::kTabFavorites);
  settle();
  EXPECT_TRUE(w.window.windowTitle().startsWith(QStringLiteral("Q8 - Favorites List: ")))
      << w.window.windowTitle().toStdString();
}

// A catalogued file on a removable disk that is not mounted: the person is
// asked to insert it (OK looks again), and after Cancel the label says
// where the file is.
TEST(TfrmMainViewer, AFileOnAnAbsentDiskAsksForTheDisk) {
  const QString folder = QStringLiteral("/media/tf-nobody/HOLIDAY/");
  AttachedWindow w([&folder](TdmCatalogData& catalog) {
    ASSERT_TRUE(catalog.db().execute(QStringLiteral("INSERT INTO vkl_path (Path) VALUES (?)"), folder));
    ASSERT_TRUE(catalog.db().execute(QStringLiteral("INSERT INTO vkl_file (Filename, PathID, VKLFileType, FileSize, "
                                                    "StorageMethod) VALUES ('beach.jpg', 1, 1, 100, 0)")));
  });
  auto* label = w.window.findChild<QLabel*>(QStringLiteral("lblFileName"));
  ASSERT_NE(label, nullptr);
  const QString asked = QStringLiteral("The file, %1beach.jpg, is located on the disk, HOLIDAY.  Please insert "
                                       "the disk into your HOLIDAY Drive.")
                            .arg(folder);
  w.prompter.expect(asked, TPrompter::Reply::Ok).expect(asked, TPrompter::Reply::Cancel);
  w.window.displayAllDBFiles();
  settle();
  auto* list = w.window.findChild<QTableView*>(QStringLiteral("grdSearch"));
  ASSERT_TRUE(list && list->model()->rowCount() == 1);
  list->setFocus();
  list->selectRow(0);
  settle();
  EXPECT_EQ(w.prompter.pending(), 0) << "asked again after OK while the disk is still not there";
  EXPECT_EQ(label->text(), QStringLiteral("  ") + asked);
}
