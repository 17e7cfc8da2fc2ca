#include "editing/TEditCommands.h"

#include "StandalonePage.h"
#include "TestFiles.h"
#include "search/TListedFile.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The edit commands over a viewer page on their own: a list of two
// catalogued JPEGs whose left eighth is red, shown in a small pane.
class EditCommandsTest : public ::testing::Test {
 protected:
  StandalonePage h;
  QStandardItemModel model;
  QWidget& window = *h.central;
  QTableView* list = new QTableView(&window);
  TViewerPage* viewer = nullptr;
  std::unique_ptr<TEditCommands> edits;
  QStringList thumbnailsChanged;
  QString first;
  QString second;

  void SetUp() override {
    first = jpeg(QStringLiteral("first.jpg"), QSize(64, 48));
    second = jpeg(QStringLiteral("second.jpg"), QSize(32, 32));
    for (const QString& path : {first, second}) {
      if (h.catalog.pathToPathID(QFileInfo(path).path() + u'/') < 0)
        (void)h.catalog.insertpath(QFileInfo(path).path() + u'/');
      ASSERT_TRUE(h.catalog.insertFileIntoDB(path));
      auto* item = new QStandardItem(QFileInfo(path).fileName());
      item->setData(QFileInfo(path).fileName(), TListedFile::NameRole);
      item->setData(path, TListedFile::FullNameRole);
      item->setData(h.catalog.fullNameToFileID(path), TListedFile::FileIDRole);
      item->setData(0, TListedFile::StorageMethodRole);
      model.appendRow(item);
    }
    list->setModel(&model);
    h.settings.losslessSupport = true;
    h.settings.useDefaultJPEGComp = true;
    h.settings.defaultJPEGQuality = 90;
    TViewerPage::THooks hooks;
    hooks.openFolder = [](const QString&) {};
    hooks.inArchive = [] { return false; };
    hooks.window.viewMenu = new QMenu(&window);
    hooks.window.mainBar = new QToolBar(&window);
    hooks.window.statusBar = new QStatusBar(&window);
    hooks.window.menuBar = new QWidget(&window);
    hooks.window.toolBars = [] { return QList<QWidget*>{}; };
    hooks.window.sideWindow = [] { return nullptr; };
    hooks.window.windowFullScreen = [](bool) {};
    viewer = new TViewerPage(h.services, std::move(hooks), &window);
    TEditCommands::THooks editHooks;
    editHooks.thumbnailChanged = [this](const QString& file) { thumbnailsChanged << file; };
    edits = std::make_unique<TEditCommands>(h.services, *viewer, std::move(editHooks));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(viewer->widget());
    h.context.addPage({[this]() -> QAbstractItemView* { return list; }, {}});
    h.window.resize(500, 600);
    h.window.show();
    h.context.setPage(0);
  }
  void TearDown() override { edits.reset(); }

  QString jpeg(const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width() / 8; ++x) image.setPixel(x, y, qRgb(230, 20, 20));
    QDir().mkpath(h.dir.file(QStringLiteral("pics")));
    const QString path = h.dir.file(QStringLiteral("pics/") + name);
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
  }
  bool shows(const QString& file) {
    return QTest::qWaitFor([&] { return viewer->currentFile() == file && viewer->shownPicture().ok(); },
                           5000);
  }
  bool run(const char* id) { return h.commands.run(QString::fromLatin1(id)); }
  QString mark() const { return h.window.findChild<QLabel*>(QStringLiteral("lblEditStatus"))->text(); }
};

bool reddish(QRgb pixel) {
  return qRed(pixel) > 150 && qGreen(pixel) < 90;
}

// A turn is lossless until a pixel edit; undo brings the lossless file back;
// a save writes it and the entry, mark and thumbnail follow.
TEST_F(EditCommandsTest, EditsUndoAndSaveFollowTheLosslessFile) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  const QByteArray original = TestFiles::read(first);
  EXPECT_FALSE(h.commands.action(QStringLiteral("actSaveImage"))->isEnabled());

  ASSERT_TRUE(run("actRotateRight"));
  EXPECT_TRUE(edits->lossless());
  EXPECT_TRUE(edits->changed());
  EXPECT_EQ(mark(), QStringLiteral("Modified"));
  EXPECT_EQ(viewer->view()->image().size(), QSize(48, 64));
  EXPECT_TRUE(reddish(viewer->view()->image().pixel(24, 2)));

  // A pixel edit drops the lossless file: saving must not lose the grey.
  ASSERT_TRUE(run("mkGreyScale"));
  EXPECT_FALSE(edits->lossless());
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Grey Scale"));
  ASSERT_TRUE(run("actUndo"));
  EXPECT_TRUE(edits->lossless());
  EXPECT_TRUE(reddish(viewer->view()->image().pixel(24, 2)));
  ASSERT_TRUE(run("actRedo"));
  EXPECT_FALSE(edits->lossless());

  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_FALSE(edits->changed());
  EXPECT_TRUE(mark().isEmpty());
  EXPECT_EQ(TestFiles::read(first) == original, false);
  const QImage saved(first);
  ASSERT_EQ(saved.size(), QSize(48, 64));
  EXPECT_EQ(qRed(saved.pixel(24, 2)), qGreen(saved.pixel(24, 2)));  // grey, as edited
  EXPECT_EQ(h.catalog.fileEntry(h.catalog.fullNameToFileID(first))->FileSize, QFileInfo(first).size());
  EXPECT_EQ(thumbnailsChanged, QStringList{first});
}

// Leaving a changed picture asks; with no answer for saving, the file stays
// as it was and the changes go.
TEST_F(EditCommandsTest, LeavingAChangedPictureAsksAndKeepsTheFileOnNo) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  const QByteArray original = TestFiles::read(first);
  ASSERT_TRUE(run("mkNegative"));
  h.prompter.expect(QStringLiteral("Do you want to save your changes?"), TPrompter::Reply::No);
  ASSERT_TRUE(h.context.setCurrentRow(1));
  ASSERT_TRUE(shows(second));
  EXPECT_EQ(TestFiles::read(first), original);
  EXPECT_FALSE(edits->changed());
  EXPECT_FALSE(h.commands.action(QStringLiteral("actUndo"))->isEnabled());
}

// With two files chosen, a turn asks whether to turn both: the other one is
// turned on disk, its thumbnail follows; the shown one waits for Save.
TEST_F(EditCommandsTest, TurningSeveralChosenFilesTurnsTheOthersOnDisk) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  list->selectAll();
  const QByteArray original = TestFiles::read(first);
  h.prompter.expect(QStringLiteral("Do you want to rotate all the selected files?"), TPrompter::Reply::Yes);
  ASSERT_TRUE(run("actRotateRight"));
  EXPECT_TRUE(reddish(QImage(second).pixel(16, 1)));  // its left edge is now at the top
  EXPECT_EQ(thumbnailsChanged, QStringList{second});
  EXPECT_EQ(TestFiles::read(first), original);
  EXPECT_TRUE(edits->changed());
  EXPECT_EQ(edits->picture().size(), QSize(48, 64));
}

// Answers the next dialog: sets its fields, then presses OK.
void answerDialog(const std::function<void(QDialog&)>& fill) {
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    dialog->accept();
  });
}

// The resize dialog's pixels and percents follow each other; the same size
// is no edit. A free turn in the rotate dialog grows the picture.
TEST_F(EditCommandsTest, ResizeAndRotateDialogs) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  answerDialog([](QDialog&) {});
  ASSERT_TRUE(run("actResizeImage"));
  EXPECT_FALSE(edits->changed());
  EXPECT_FALSE(h.commands.action(QStringLiteral("actUndo"))->isEnabled());

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QSpinBox*>(QStringLiteral("edtWidthPercent"))->setValue(50);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("edtWidth"))->value(), 32);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("edtHeight"))->value(), 24);
  });
  ASSERT_TRUE(run("actResizeImage"));
  EXPECT_EQ(edits->picture().size(), QSize(32, 24));
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Image Resize"));

  answerDialog(
      [](QDialog& dialog) { dialog.findChild<QSpinBox*>(QStringLiteral("edtDegrees"))->setValue(30); });
  ASSERT_TRUE(run("actRotateFlip"));
  EXPECT_GT(edits->picture().height(), 24 + 10);
  ASSERT_TRUE(run("actUndo"));
  ASSERT_TRUE(run("actUndo"));
  EXPECT_EQ(edits->picture().size(), QSize(64, 48));
  // Undone to the file's own picture: nothing to save.
  EXPECT_FALSE(edits->changed());
  ASSERT_TRUE(run("actRedo"));
  EXPECT_TRUE(edits->changed());
}

// A picture shown reduced for speed is edited and saved at its own size.
TEST_F(EditCommandsTest, AReducedPictureIsEditedAtItsOwnSize) {
  const QString large = jpeg(QStringLiteral("large.jpg"), QSize(2400, 1600));
  auto* item = new QStandardItem(QStringLiteral("large.jpg"));
  item->setData(QStringLiteral("large.jpg"), TListedFile::NameRole);
  item->setData(large, TListedFile::FullNameRole);
  item->setData(qint64{-1}, TListedFile::FileIDRole);
  item->setData(0, TListedFile::StorageMethodRole);
  model.appendRow(item);
  h.settings.imageFastLoading = true;
  h.settings.imageShrink = true;
  h.settings.losslessSupport = false;
  ASSERT_TRUE(h.context.setCurrentRow(2));
  ASSERT_TRUE(shows(large));
  ASSERT_TRUE(viewer->shownPicture().reduced);
  ASSERT_TRUE(run("actRotateLeft"));
  EXPECT_EQ(edits->picture().size(), QSize(1600, 2400));
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(QImage(large).size(), QSize(1600, 2400));
}

}  // namespace
