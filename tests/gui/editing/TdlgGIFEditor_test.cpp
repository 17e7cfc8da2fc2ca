// The frame editor on its own: captions and cell sizes, the frame commands,
// and saves that fail or are refused keeping the editor open with its frames.
#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include "editing/TdlgGIFEditor.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds a solid single-colour RGB32 picture; the default 64 x 32 is the size the caption and cell
// checks use, and one pixel read is enough to tell which frame it is.
QImage filled(QRgb colour, QSize size = QSize(64, 32)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Three well-separated colours, so after reordering and saving each frame can be told apart by a
// single pixel.
const QRgb kRed = qRgb(220, 20, 20), kGreen = qRgb(20, 200, 40), kBlue = qRgb(30, 40, 210);

// The members are initialised in declaration order, and dialog is last, so prompter, chosen and
// saved already exist when hooks() builds lambdas that capture this.
struct Editor {
  TTestDir dir;
  TScriptedPrompter prompter;
  // chooseFile returns this whatever title, folder or filter the editor passes, so a test sets it
  // before calling saveAs to pick the target.
  QString chosen;  // what the file dialog gives
  // Each name the editor reports through the saved hook, in order.
  QStringList saved;
  TdlgGIFEditor dialog{nullptr, hooks()};

  // catalog returns nullptr, so the editor runs with no catalogue, and prompter hands out the
  // fixture's scripted prompter for every question and message.
  TdlgGIFEditor::THooks hooks() {
    TdlgGIFEditor::THooks h;
    h.prompter = [this]() -> TPrompter& { return prompter; };
    h.catalog = [] { return nullptr; };
    h.saved = [this](const QString& name) { saved << name; };
    h.chooseFile = [this](const QString&, const QString&, const QString&) { return chosen; };
    return h;
  }
  // Encodes the frames as a GIF into the test folder and returns the full path; a failed encode is
  // reported but the test carries on.
  QString gif(const QString& name, const QList<TFrame>& frames) {
    QByteArray bytes;
    EXPECT_TRUE(TMultiFrameFile::write(frames, TMultiFrameFile::TKind::Gif, &bytes));
    TestFiles::write(dir.file(name), bytes);
    return dir.file(name);
  }
  // Decodes a file back into frames, choosing the format from the path's extension through kindOf.
  QList<TFrame> readBack(const QString& path) {
    QList<TFrame> frames;
    EXPECT_TRUE(TMultiFrameFile::read(TestFiles::read(path), TMultiFrameFile::kindOf(path), &frames));
    return frames;
  }
};

// caption(3, ...) shows the one-based number 4 and adds more as the width grows: at 40 only "4: ",
// at 60 the word "Frame", at 80 the size, and at 100 both.
TEST(TdlgGIFEditorTest, CaptionsAndCellsFollowTheZoom) {
  const struct {
    int width;
    const char* caption;
  } captions[] = {{40, "4: "}, {60, "Frame 4:"}, {80, "4: 64 x 32"}, {100, "Frame 4:64 x 32"}};
  for (const auto& c : captions)
    EXPECT_EQ(TdlgGIFEditor::caption(3, QSize(64, 32), c.width), QString::fromLatin1(c.caption)) << c.width;
  // At zoom 200 a 64-wide frame gives a 128-wide cell, and the height is at least 13 pixels more
  // than the picture's 64; at 5% the cell is 20 wide where the zoom alone would give about 3.
  EXPECT_EQ(TdlgGIFEditor::cellSize(QSize(64, 32), 200).width(), 128);
  EXPECT_GE(TdlgGIFEditor::cellSize(QSize(64, 32), 200).height(), 64 + 13);
  EXPECT_EQ(TdlgGIFEditor::cellSize(QSize(64, 32), 5).width(), 20);
  EXPECT_GE(TdlgGIFEditor::cellSize(QSize(64, 32), 5).height(), 20);
  // modeFor ignores the case of the extension, as "Avi" shows.
  EXPECT_EQ(TdlgGIFEditor::modeFor(QStringLiteral("a.Avi")), TdlgGIFEditor::TMode::Film);
  EXPECT_EQ(TdlgGIFEditor::modeFor(QStringLiteral("a.gif")), TdlgGIFEditor::TMode::Gif);
  EXPECT_EQ(TdlgGIFEditor::modeFor(QStringLiteral("a.tiff")), TdlgGIFEditor::TMode::Tiff);
}

// The frames start as red (10), green (20), blue (30).
TEST(TdlgGIFEditorTest, FramesAreMovedDeletedInsertedAndSavedToTheEditedFile) {
  Editor e;
  const QString path = e.gif(QStringLiteral("anim.gif"), {{filled(kRed), 10}, {filled(kGreen), 20}, {filled(kBlue), 30}});
  ASSERT_TRUE(e.dialog.loadFile(path, true));
  EXPECT_EQ(e.dialog.windowTitle(), QStringLiteral("Animated GIF Editor - ") + path);
  ASSERT_EQ(e.dialog.frames().size(), 3);
  EXPECT_EQ(e.dialog.selectedFrame(), 0);
  // Blue moves from 2 to 0, and the two further moves by -1 leave it there, giving blue, red,
  // green with the selection still on 0.
  e.dialog.selectFrame(2);
  e.dialog.moveFrame(-2);  // stops at the front
  e.dialog.moveFrame(-1);
  e.dialog.moveFrame(-1);
  EXPECT_EQ(e.dialog.selectedFrame(), 0);
  // Deleting green leaves blue, red, and blue's delay becomes 55; with nothing selected, a white
  // frame goes first, and deleting it leaves blue (55), red (10), as the read-back expects.
  e.dialog.selectFrame(2);
  e.dialog.deleteFrame();
  e.dialog.setDelay(0, 55);
  e.dialog.selectFrame(-1);
  e.dialog.insertFrame(false);  // no selection: at the front
  EXPECT_EQ(e.dialog.frames().size(), 3);
  EXPECT_EQ(e.dialog.frames()[0].image.pixel(0, 0), qRgb(255, 255, 255));
  e.dialog.selectFrame(0);
  e.dialog.deleteFrame();
  // save writes to the loaded path, accepts the dialog with page 0, and reports that path once
  // through the saved hook.
  ASSERT_TRUE(e.dialog.save());
  EXPECT_EQ(e.dialog.result(), QDialog::Accepted);
  EXPECT_EQ(e.dialog.requestedPage(), 0);
  EXPECT_EQ(e.saved, QStringList{path});
  const QList<TFrame> back = e.readBack(path);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].image.pixel(5, 5), kBlue);
  EXPECT_EQ(back[0].delay, 55);
  EXPECT_EQ(back[1].image.pixel(5, 5), kRed);
  EXPECT_EQ(back[1].delay, 10);
}

// anim.gif has two frames on disk, and one is deleted only in memory, so the last check shows that
// failed and redirected saves left the opened file alone.
TEST(TdlgGIFEditorTest, ARefusedOrFailedSaveKeepsTheEditorAndItsFrames) {
  Editor e;
  const QString path = e.gif(QStringLiteral("anim.gif"), {{filled(kRed), 10}, {filled(kGreen), 10}});
  const QString other = e.gif(QStringLiteral("other.gif"), {{filled(kBlue), 10}});
  const QByteArray otherBytes = TestFiles::read(other);
  ASSERT_TRUE(e.dialog.loadFile(path, true));
  e.dialog.selectFrame(1);
  e.dialog.deleteFrame();

  // "No" to replacing another file: nothing written, the editor stays.
  e.chosen = other;
  // The prompter answers No to the overwrite question, so saveAs returns false and other.gif keeps
  // its bytes.
  e.prompter.expect(QStringLiteral("Are you sure you want to overwrite it?"), TPrompter::Reply::No);
  EXPECT_FALSE(e.dialog.saveAs());
  EXPECT_EQ(TestFiles::read(other), otherBytes);
  // A name in a folder that is not there: the save fails, the user is told.
  e.chosen = e.dir.file(QStringLiteral("missing/anim.gif"));
  EXPECT_FALSE(e.dialog.saveAs());
  ASSERT_FALSE(e.prompter.messages().isEmpty());
  EXPECT_TRUE(e.prompter.messages().constLast().contains(QStringLiteral("An error was encountered saving the file")));
  // A name of another kind is given the editor's own extension: a GIF is
  // never written under another format's name.
  e.chosen = e.dir.file(QStringLiteral("copy.png"));
  // After two unsuccessful saves the dialog is still not accepted (result 0) and still holds its
  // single frame.
  EXPECT_EQ(e.dialog.result(), 0);
  EXPECT_EQ(e.dialog.frames().size(), 1);
  // ".gif" is appended to copy.png rather than replacing its extension, and the editor's file name
  // then follows the new copy.
  ASSERT_TRUE(e.dialog.saveAs());
  EXPECT_FALSE(QFileInfo::exists(e.dir.file(QStringLiteral("copy.png"))));
  EXPECT_EQ(e.readBack(e.dir.file(QStringLiteral("copy.png.gif"))).size(), 1);
  EXPECT_EQ(e.dialog.fileName(), e.dir.file(QStringLiteral("copy.png.gif")));
  EXPECT_EQ(e.readBack(path).size(), 2) << "the file opened is left as it was";
}

// A three-page TIFF, written with delay 0 on every page.
TEST(TdlgGIFEditorTest, TiffPagesOpenSmallAndAPageCanBeAskedFor) {
  Editor e;
  QByteArray bytes;
  ASSERT_TRUE(TMultiFrameFile::write({{filled(kRed), 0}, {filled(kGreen), 0}, {filled(kBlue), 0}},
                                     TMultiFrameFile::TKind::Tiff, &bytes));
  const QString path = e.dir.file(QStringLiteral("pages.tiff"));
  TestFiles::write(path, bytes);
  ASSERT_TRUE(e.dialog.loadFile(path, true));
  // In TIFF mode the title changes, zoom opens at 10%, the Display Page button is shown and
  // Animate is hidden.
  EXPECT_TRUE(e.dialog.windowTitle().startsWith(QStringLiteral("TIFF Page Editor - ")));
  EXPECT_EQ(e.dialog.findChild<QComboBox*>(QStringLiteral("cbZoom"))->currentText(), QStringLiteral("10%"));
  EXPECT_FALSE(e.dialog.findChild<QPushButton*>(QStringLiteral("btnDisplayPage"))->isHidden());
  EXPECT_TRUE(e.dialog.findChild<QPushButton*>(QStringLiteral("btnAnimate"))->isHidden());
  // displayPage accepts the dialog and hands back the selected index as the requested page, 2
  // here.
  e.dialog.selectFrame(2);
  e.dialog.displayPage();
  EXPECT_EQ(e.dialog.result(), QDialog::Accepted);
  EXPECT_EQ(e.dialog.requestedPage(), 2);

  // A damaged file opens with no frames, and says why.
  Editor damaged;
  const QString broken = damaged.dir.file(QStringLiteral("broken.tif"));
  TestFiles::write(broken, bytes.left(30));
  QString why;
  EXPECT_FALSE(damaged.dialog.loadFile(broken, true, &why));
  EXPECT_TRUE(damaged.dialog.frames().isEmpty());
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace
