#include "editing/TEditCommands.h"

#include "FileDialogAnswer.h"
#include "StandalonePage.h"
#include "TestFiles.h"
#include "editing/TColourButton.h"
#include "imaging/TImageTransform.h"
#include "search/TListedFile.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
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
  // Adds a file to the list and shows it.
  bool showAdded(const QString& path) {
    auto* item = new QStandardItem(QFileInfo(path).fileName());
    item->setData(QFileInfo(path).fileName(), TListedFile::NameRole);
    item->setData(path, TListedFile::FullNameRole);
    item->setData(qint64{-1}, TListedFile::FileIDRole);
    item->setData(0, TListedFile::StorageMethodRole);
    model.appendRow(item);
    return h.context.setCurrentRow(model.rowCount() - 1) && shows(path);
  }
  QString mark() const { return h.window.findChild<QLabel*>(QStringLiteral("lblEditStatus"))->text(); }
};

// Answers the next "Save Changes?" with the button of that object name.
void answerSaveChanges(const char* button) {
  QTimer::singleShot(0, [button] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), QStringLiteral("dlgSaveChanges"));
    dialog->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
  });
}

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
  answerSaveChanges("btnSaveChangesNo");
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

// Answers the next Save As with a file name (empty: the one offered).
void answerSaveAs(const QString& name) {
  QTimer::singleShot(0, [name] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please choose a filename"));
    typeFileName(dialog, name);
    static_cast<QDialog*>(dialog)->accept();
  });
}

// A TIFF of two grey 4 x 4 pages, as a scanner makes them.
QByteArray twoPageTiff() {
  QByteArray bytes("II*\0", 4);
  const auto put = [&bytes](quint32 value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(char(value >> (8 * i)));
  };
  put(8, 4);
  for (int page = 0; page < 2; ++page) {
    const quint32 ifd = bytes.size(), pixels = ifd + 2 + 8 * 12 + 4, next = page == 0 ? pixels + 16 : 0;
    put(8, 2);
    const quint32 entries[8][3] = {{256, 3, 4}, {257, 3, 4},      {258, 3, 8}, {259, 3, 1},
                                   {262, 3, 1}, {273, 4, pixels}, {278, 3, 4}, {279, 4, 16}};
    for (const auto& e : entries) {
      put(e[0], 2);
      put(e[1], 2);
      put(1, 4);
      put(e[2], 4);
    }
    put(next, 4);
    bytes.append(QByteArray(16, char(page == 0 ? 60 : 200)));
  }
  return bytes;
}

// Save As writes the format the name says and leaves the old file; it asks
// before it replaces a file (No keeps it), and refuses a type it cannot write.
TEST_F(EditCommandsTest, SaveAsWritesTheNamedFormatAndAsksBeforeReplacing) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  const QByteArray original = TestFiles::read(first);
  ASSERT_TRUE(run("mkNegative"));
  const QString copy = h.dir.file(QStringLiteral("pics/copy.png"));
  answerSaveAs(copy);
  h.prompter.expectChoice(QStringLiteral("What would you like to do with the database record"), 2);
  ASSERT_TRUE(run("actSaveImageAs"));
  EXPECT_EQ(QImageReader(copy).format(), QByteArray("png"));
  EXPECT_EQ(QImage(copy).size(), QSize(64, 48));
  EXPECT_EQ(TestFiles::read(first), original);
  EXPECT_EQ(edits->target(), copy);
  EXPECT_FALSE(edits->changed());

  ASSERT_TRUE(run("mkGreyScale"));
  const QByteArray secondBefore = TestFiles::read(second);
  answerSaveAs(second);
  h.prompter.expect(QStringLiteral("Are you sure you want to overwrite it?"), TPrompter::Reply::No);
  ASSERT_TRUE(run("actSaveImageAs"));
  EXPECT_EQ(TestFiles::read(second), secondBefore);
  EXPECT_TRUE(edits->changed());
  answerSaveAs(second);
  h.prompter.expect(QStringLiteral("Are you sure you want to overwrite it?"), TPrompter::Reply::Yes);
  ASSERT_TRUE(run("actSaveImageAs"));
  EXPECT_EQ(QImage(second).size(), QSize(64, 48));
  EXPECT_EQ(h.catalog.fileEntry(h.catalog.fullNameToFileID(second))->FileSize, QFileInfo(second).size());
  EXPECT_TRUE(thumbnailsChanged.contains(second));

  ASSERT_TRUE(run("mkNegative"));
  answerSaveAs(h.dir.file(QStringLiteral("pics/copy.pcx")));
  ASSERT_TRUE(run("actSaveImageAs"));
  EXPECT_FALSE(QFileInfo::exists(h.dir.file(QStringLiteral("pics/copy.pcx"))));
  EXPECT_TRUE(h.prompter.messages().last().contains(QStringLiteral("cannot be saved as .pcx")));
  EXPECT_TRUE(edits->changed());
}

// Saving a file of several pages warns that only the first is kept; No
// leaves the file as it was and the picture changed.
TEST_F(EditCommandsTest, SavingAFileOfSeveralPagesAsksFirst) {
  const QString scan = h.dir.file(QStringLiteral("pics/scan.tif"));
  TestFiles::write(scan, twoPageTiff());
  ASSERT_EQ(QImageReader(scan).imageCount(), 2);
  ASSERT_TRUE(showAdded(scan));
  ASSERT_TRUE(run("mkNegative"));
  h.prompter.expect(QStringLiteral("This file has multiple pages or frames!"), TPrompter::Reply::No);
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(TestFiles::read(scan), twoPageTiff());
  EXPECT_TRUE(edits->changed());
  EXPECT_TRUE(h.prompter.shown().last().contains(QStringLiteral("Image|Edit TIFF Pages")));
}

// Copy and cut take the selection; paste stretches the clipboard into one;
// "Paste as New Image" and a new blank picture become "NewImage.jpg",
// which Save writes through Save As, asking before it replaces a file.
TEST_F(EditCommandsTest, ClipboardAndNewPictures) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  QAction* copy = h.commands.action(QStringLiteral("actImageCopy"));
  EXPECT_EQ(copy->text(), QStringLiteral("Copy &Image to Clipboard"));
  EXPECT_FALSE(h.commands.action(QStringLiteral("actImageCut"))->isEnabled());
  viewer->view()->select(QRect(0, 0, 4, 10));  // inside the red edge
  EXPECT_EQ(copy->text(), QStringLiteral("Copy &Image Selection"));
  ASSERT_TRUE(run("actImageCopy"));
  const QImage clip = QGuiApplication::clipboard()->image();
  ASSERT_EQ(clip.size(), QSize(4, 10));
  EXPECT_TRUE(reddish(clip.pixel(1, 1)));

  viewer->view()->select(QRect(40, 20, 8, 8));
  ASSERT_TRUE(h.commands.action(QStringLiteral("actImagePaste"))->isEnabled());
  ASSERT_TRUE(run("actImagePaste"));
  EXPECT_TRUE(reddish(edits->picture().pixel(44, 24)));
  EXPECT_TRUE(viewer->view()->selection().isEmpty());
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Image Paste"));
  viewer->view()->select(QRect(0, 0, 4, 4));
  ASSERT_TRUE(run("actImageCut"));
  EXPECT_EQ(edits->picture().pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 4));

  // A new picture from the clipboard: the changed file is asked about first.
  answerSaveChanges("btnSaveChangesNo");
  ASSERT_TRUE(run("actImagePasteAsNew"));
  EXPECT_TRUE(edits->newDocument());
  EXPECT_EQ(edits->target(), h.dir.file(QStringLiteral("pics/NewImage.jpg")));
  EXPECT_EQ(edits->picture().size(), QSize(4, 4));
  EXPECT_TRUE(edits->changed());
  EXPECT_TRUE(h.window.findChild<QLabel*>(QStringLiteral("lblFileName"))
                  ->text()
                  .contains(QStringLiteral("NewImage.jpg")))
      << "the label names the new picture";

  // Save offers Save As; an existing NewImage.jpg is replaced only on Yes.
  const QString newImage = h.dir.file(QStringLiteral("pics/NewImage.jpg"));
  TestFiles::write(newImage, QByteArray("someone's file"));
  answerSaveAs({});
  h.prompter.expect(QStringLiteral("Are you sure you want to overwrite it?"), TPrompter::Reply::No);
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(TestFiles::read(newImage), QByteArray("someone's file"));
  EXPECT_TRUE(edits->newDocument());

  // A blank picture of the size asked; leaving the unsaved new picture asks in its own words.
  answerDialog([](QDialog& dialog) {
    dialog.findChild<QSpinBox*>(QStringLiteral("edtAttrWidth"))->setValue(30);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtAttrHeight"))->setValue(20);
  });
  h.prompter.expect(QStringLiteral("The file, NewImage.jpg, has changed.  Do you want to save it?"),
                    TPrompter::Reply::No);
  ASSERT_TRUE(run("actNewImage"));
  EXPECT_EQ(edits->picture().size(), QSize(30, 20));
  EXPECT_EQ(edits->picture().pixel(10, 10), qRgb(255, 255, 255));
  QFile::remove(newImage);
  answerSaveAs({});
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(QImage(newImage).size(), QSize(30, 20));
  EXPECT_FALSE(edits->newDocument());
  EXPECT_FALSE(edits->changed());
}

// The colour, effects, attributes, text, merge and textured border dialogs
// each make one undoable edit; a colour dialog left at its start makes none.
TEST_F(EditCommandsTest, ColourEffectsOverlayMergeAndAttributeDialogs) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  const QRgb before = viewer->shownPicture().image.pixel(40, 20);
  answerDialog([](QDialog&) {});
  ASSERT_TRUE(run("mkEditColours"));
  EXPECT_FALSE(edits->changed());

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QSlider*>(QStringLiteral("sldBrightness"))->setValue(40);
    EXPECT_NE(dialog.findChild<QLabel*>(QStringLiteral("lblPreview"))->pixmap().toImage().pixel(30, 30), 0u);
  });
  ASSERT_TRUE(run("mkEditColours"));
  EXPECT_GT(qGreen(edits->picture().pixel(40, 20)), qGreen(before) + 50);
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Color Editing"));

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QComboBox*>(QStringLiteral("cmbEffect"))->setCurrentIndex(3);  // sepia
  });
  ASSERT_TRUE(run("mkImageEffects"));
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Image Effects"));

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("edtInsertText"))->setText(QStringLiteral("%FILENAME%"));
    dialog.findChild<QCheckBox*>(QStringLiteral("chkSolidBackground"))->setChecked(true);
  });
  const QImage beforeText = edits->picture();
  ASSERT_TRUE(run("actInsertText"));
  EXPECT_NE(edits->picture(), beforeText);

  const QString white = h.dir.file(QStringLiteral("white.png"));
  QImage whiteImage(8, 8, QImage::Format_RGB32);
  whiteImage.fill(Qt::white);
  ASSERT_TRUE(whiteImage.save(white));
  answerDialog([white](QDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("edtMergeFile"))->setText(white);
    dialog.findChild<QSlider*>(QStringLiteral("sldMerge"))->setValue(0);  // all of the white one
  });
  ASSERT_TRUE(run("mkMergeImage"));
  EXPECT_EQ(edits->picture().pixel(5, 5), qRgb(255, 255, 255));

  answerDialog([white](QDialog& dialog) {
    dialog.findChild<QRadioButton*>(QStringLiteral("rbTexturedBorder"))->setChecked(true);
    dialog.findChild<QLineEdit*>(QStringLiteral("edtTextureFile"))->setText(white);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtBorderWidth"))->setValue(3);
  });
  ASSERT_TRUE(run("actAddBorder"));
  EXPECT_EQ(edits->picture().size(), QSize(70, 54));

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QComboBox*>(QStringLiteral("cmbColorDepth"))->setCurrentIndex(2);  // 256 colours
    dialog.findChild<QSpinBox*>(QStringLiteral("edtAttrWidth"))->setValue(60);
  });
  ASSERT_TRUE(run("mkAttributes"));
  EXPECT_EQ(edits->picture().size(), QSize(60, 54));
  EXPECT_EQ(edits->picture().format(), QImage::Format_Indexed8);
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Color Depth"));
  ASSERT_TRUE(run("actUndo"));
  EXPECT_EQ(edits->picture().size(), QSize(60, 54));
  EXPECT_NE(edits->picture().format(), QImage::Format_Indexed8);
}

// A crop whose corner lies on the JPEG's blocks is lossless and undone
// whole; another is a pixel edit; without a selection the crop dialog asks
// the pixels to remove from each side.
TEST_F(EditCommandsTest, CropsAreLosslessOnTheBlocksAndAskWithoutASelection) {
  h.settings.defCropRatio = -1;  // no ratio
  h.settings.alwaysShowDlgCrop = false;  // a selection is cut at once
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  viewer->view()->select(QRect(16, 16, 30, 20));
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_TRUE(edits->lossless());
  EXPECT_EQ(edits->picture().size(), QSize(30, 20));
  ASSERT_TRUE(run("actUndo"));
  EXPECT_FALSE(edits->changed());

  viewer->view()->select(QRect(3, 5, 20, 20));
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_FALSE(edits->lossless());
  EXPECT_EQ(edits->picture().size(), QSize(20, 20));
  EXPECT_TRUE(reddish(edits->picture().pixel(2, 2)));
  ASSERT_TRUE(run("actUndo"));

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QSpinBox*>(QStringLiteral("edtCropLeft"))->setValue(16);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtCropRight"))->setValue(8);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtCropBottom"))->setValue(8);
  });
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_EQ(edits->picture().size(), QSize(40, 40));
  EXPECT_TRUE(edits->lossless());
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(QImage(first).size(), QSize(40, 40));

  // A ratio moves the right and bottom edges and is remembered.
  answerDialog([](QDialog& dialog) {
    dialog.findChild<QAction*>(QStringLiteral("actCropRatio4x6"))->trigger();
  });
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_EQ(edits->picture().size(), QSize(40, 26));
  EXPECT_EQ(h.settings.defCropRatio, 0);
}

// With "AlwaysShowDlgCrop" the dialog starts on the selection; its grips
// drag the area; an ellipse keeps its inside and fills the corners with the
// background; the settings menu's choices are kept.
TEST_F(EditCommandsTest, TheCropDialogStartsOnTheSelectionAndCutsShapes) {
  h.settings.alwaysShowDlgCrop = true;
  h.settings.defCropRatio = -1;
  h.settings.grayCrop = true;
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  viewer->view()->select(QRect(8, 8, 16, 16));
  answerDialog([](QDialog& dialog) {
    const auto box = [&dialog](const char* name) { return dialog.findChild<QSpinBox*>(QString::fromLatin1(name)); };
    EXPECT_EQ(box("edtCropLeft")->value(), 8);
    EXPECT_EQ(box("edtCropRight")->value(), 40);
    EXPECT_EQ(box("edtCropBottom")->value(), 24);
    // The bottom-right grip dragged 8 pixels right and down (the picture is shown at full size here).
    auto* area = dialog.findChild<QWidget*>(QStringLiteral("imgCropArea"));
    dialog.findChild<QAction*>(QStringLiteral("actCropFullSize"))->trigger();
    const auto mouse = [area](QEvent::Type type, QPoint at, Qt::MouseButton button) {
      QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
      QApplication::sendEvent(area, &event);
    };
    mouse(QEvent::MouseButtonPress, QPoint(24, 24), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(32, 32), Qt::NoButton);
    mouse(QEvent::MouseButtonRelease, QPoint(32, 32), Qt::LeftButton);
    EXPECT_EQ(box("edtCropRight")->value(), 32);
    dialog.findChild<QAction*>(QStringLiteral("actCropGray"))->trigger();
  });
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_EQ(edits->picture().size(), QSize(24, 24));
  EXPECT_FALSE(h.settings.grayCrop);
  EXPECT_TRUE(h.settings.cropWindowShowFullSize);
  ASSERT_TRUE(run("actUndo"));

  answerDialog([](QDialog& dialog) {
    dialog.findChild<QAction*>(QStringLiteral("actCropElliptical"))->trigger();
    dialog.findChild<TColourButton*>(QStringLiteral("btnCropBackground"))->setColour(Qt::black);
  });
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_EQ(edits->picture().size(), QSize(64, 48));
  EXPECT_EQ(edits->picture().pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_GT(qGreen(edits->picture().pixel(32, 24)), 100) << "the inside is kept";
  EXPECT_FALSE(edits->lossless());
  EXPECT_EQ(h.commands.action(QStringLiteral("actUndo"))->text(), QStringLiteral("&Undo Image Crop"));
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

// The rotate dialog previews its turn. The pixels per inch of Image
// Attributes start at the file's own and go into the JPEG saved and into a
// PNG saved as.
TEST_F(EditCommandsTest, RotatePreviewAndPrintResolution) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  answerDialog([](QDialog& dialog) {
    dialog.findChild<QSpinBox*>(QStringLiteral("edtDegrees"))->setValue(90);
    const QImage preview = dialog.findChild<QLabel*>(QStringLiteral("lblPreview"))->pixmap().toImage();
    EXPECT_GT(preview.height(), preview.width()) << "the preview is turned";
    dialog.findChild<QSpinBox*>(QStringLiteral("edtDegrees"))->setValue(0);  // OK then does nothing
  });
  ASSERT_TRUE(run("actRotateFlip"));
  EXPECT_FALSE(edits->changed());

  const int own = TImageTransform::pixelsPerInch(TestFiles::read(first));
  ASSERT_GT(own, 0);
  answerDialog([own](QDialog& dialog) {
    auto* resolution = dialog.findChild<QSpinBox*>(QStringLiteral("edtPixelsPerInch"));
    EXPECT_EQ(resolution->value(), own) << "the file's own";
    resolution->setValue(300);
  });
  ASSERT_TRUE(run("mkAttributes"));
  EXPECT_TRUE(edits->changed());
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(TImageTransform::pixelsPerInch(TestFiles::read(first)), 300);

  const QString png = h.dir.file(QStringLiteral("pics/printed.png"));
  answerSaveAs(png);
  h.prompter.expectChoice(QStringLiteral("What would you like to do with the database record"), 2);  // leave it
  ASSERT_TRUE(run("actSaveImageAs"));
  EXPECT_EQ(qRound(QImage(png).dotsPerMeterX() * 0.0254), 300);
}

// Remove Red Eye without a selection offers a rectangle to start from and
// changes nothing.
TEST_F(EditCommandsTest, RedEyeWithoutASelectionOffersOne) {
  ASSERT_TRUE(h.context.setCurrentRow(0));
  ASSERT_TRUE(shows(first));
  ASSERT_TRUE(run("actRedeye"));
  EXPECT_EQ(viewer->view()->selection(), QRect(21, 16, 21, 16));
  EXPECT_FALSE(edits->changed());
  EXPECT_FALSE(h.commands.action(QStringLiteral("actUndo"))->isEnabled());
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
  // A selection of the reduced picture's right half keeps the same half of the picture itself.
  const QSize shown = viewer->shownPicture().image.size();
  viewer->view()->select(QRect(shown.width() / 2, 0, shown.width() / 2, shown.height()));
  ASSERT_TRUE(run("actCropImage"));
  EXPECT_EQ(edits->picture().size(), QSize(1200, 1600));
  ASSERT_TRUE(run("actRotateLeft"));
  EXPECT_EQ(edits->picture().size(), QSize(1600, 1200));
  ASSERT_TRUE(run("actSaveImage"));
  EXPECT_EQ(QImage(large).size(), QSize(1600, 1200));
}

}  // namespace
