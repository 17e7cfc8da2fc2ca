/*
 * Tests the sheet writer that lays pictures out in a grid of cells. Each case fills the fixture's
 * item list, builds a TThumbSheets over those items, its options and a scripted prompter, then
 * calls saveJpegs or savePdf. It checks the returned status and the TResult counts and file lists.
 * The prompter answers each question with the reply queued for that file name, so the expect calls
 * must be queued in the order the writer asks.
 */
#include "output/TThumbSheets.h"

#include "OutputFiles.h"
#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// Per-test state: the folder that holds pictures and sheets, the prompter that scripts the user's
// answers, the items given to the writer, and the result it fills.
class ThumbSheetsTest : public ::testing::Test {
 protected:
  TTestDir dir;
  TScriptedPrompter prompter;
  QList<TOutputItem> items;
  TThumbSheets::TResult result;

  // Appends count pictures, p1.png up to p<count>.png, in the test folder; a count of 0 or less
  // adds nothing.
  void pictures(int count) {
    for (int i = 1; i <= count; ++i)
      items << OutputFiles::picture(dir.file(QStringLiteral("p%1.png").arg(i)));
  }
};

// 25 files at 6 x 4: Thumbs.jpg and Thumbs_2.jpg, the second with one cell at the top left.
TEST_F(ThumbSheetsTest, SavesNumberedPages) {
  pictures(25);
  // A white background and no shadow leave empty cells plain white, so the colour check at the
  // second page's second cell can tell them from a picture.
  TThumbSheets::TOptions options;
  options.background = Qt::white;
  options.shadow = false;
  TThumbSheets sheets(items, options, prompter);
  const QString stem = dir.file(QStringLiteral("Thumbs.jpg"));
  ASSERT_TRUE(sheets.saveJpegs(stem, {1024, 768}, 90, result).isOk());
  // At 6 x 4 a page holds 24 cells, so 25 pictures give one full page and a second page holding
  // only the 25th.
  EXPECT_EQ(result.pages, 2);
  EXPECT_EQ(result.cells, 25);
  EXPECT_EQ(result.written, (QStringList{stem, dir.file(QStringLiteral("Thumbs_2.jpg"))}));
  QImage second(dir.file(QStringLiteral("Thumbs_2.jpg")));
  ASSERT_EQ(second.size(), QSize(1024, 768));
  // Building the layout from the same page size and layout options gives the cell boxes the writer
  // used, so pixels can be sampled at their centres.
  const TSheetLayout layout({1024, 768}, options.layout);
  // A pixel counts as picture content only when its blue is high and its red is low; white fails
  // the red test.
  const auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 100; };
  EXPECT_TRUE(blue(second.pixel(layout.pictureBox(0).center())));
  EXPECT_FALSE(blue(second.pixel(layout.pictureBox(1).center())));
}

// "No" keeps the existing page and writes no file named "1"; Cancel ends the run.
TEST_F(ThumbSheetsTest, ExistingPagesAreKeptOnNo) {
  pictures(25);
  const QString stem = dir.file(QStringLiteral("Thumbs.jpg"));
  // A file already under the first sheet's name makes the writer ask before replacing it.
  TestFiles::write(stem, "mine");
  prompter.expect(QStringLiteral("Thumbs.jpg"), TPrompter::Reply::No);
  TThumbSheets sheets(items, {}, prompter);
  ASSERT_TRUE(sheets.saveJpegs(stem, {600, 600}, 80, result).isOk());
  EXPECT_EQ(TestFiles::read(stem), "mine");
  // The declined page is listed under kept, and the second page is still written as Thumbs_2.jpg.
  EXPECT_EQ(result.kept, QStringList{stem});
  EXPECT_EQ(result.written, QStringList{dir.file(QStringLiteral("Thumbs_2.jpg"))});
  EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("1"))));
  // The same sheets object is run again; Cancel at the first question ends saveJpegs with the
  // cancel message instead of OK.
  prompter.expect(QStringLiteral("Thumbs.jpg"), TPrompter::Reply::Cancel);
  EXPECT_EQ(sheets.saveJpegs(stem, {600, 600}, 80, result).message(), QStringLiteral("Saving Cancelled"));
}

// A broken picture is asked about; going on leaves its cell empty, No stops.
TEST_F(ThumbSheetsTest, BrokenPictureIsAskedAbout) {
  pictures(2);
  // Text bytes under a picture name, so reading it as an image fails.
  TestFiles::write(dir.file(QStringLiteral("bad.jpg")), "not a picture");
  // The broken item is copied from a good one with only name and file changed, then inserted
  // between the two good ones so the failure comes mid-run.
  TOutputItem bad = items.first();
  bad.name = QStringLiteral("bad.jpg");
  bad.file = dir.file(bad.name);
  items.insert(1, bad);
  // Yes here means go on past the broken picture.
  prompter.expect(QStringLiteral("bad.jpg"), TPrompter::Reply::Yes);
  TThumbSheets sheets(items, {}, prompter);
  ASSERT_TRUE(sheets.saveJpegs(dir.file(QStringLiteral("s.jpg")), {800, 600}, 80, result).isOk());
  EXPECT_EQ(result.failed, 1);
  // Three items give two cells: the broken file is counted as failed and takes no cell.
  EXPECT_EQ(result.cells, 2);
  prompter.expect(QStringLiteral("bad.jpg"), TPrompter::Reply::No);
  EXPECT_EQ(sheets.saveJpegs(dir.file(QStringLiteral("t.jpg")), {800, 600}, 80, result).code(),
            TStatus::Code::Cancelled);
  // With No the run stops before t.jpg is written at all.
  EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("t.jpg"))));
}

// A PDF holds one page per sheet; with every file left out there is a message, not an empty job.
TEST_F(ThumbSheetsTest, PdfAndNothingToDo) {
  // Two pages from 30 pictures means the default grid holds at least 15 and fewer than 30 cells.
  pictures(30);
  TThumbSheets sheets(items, {}, prompter);
  const QString pdf = dir.file(QStringLiteral("sheets.pdf"));
  ASSERT_TRUE(sheets.savePdf(pdf, result).isOk());
  EXPECT_EQ(result.pages, 2);
  EXPECT_TRUE(TestFiles::read(pdf).startsWith("%PDF"));
  // Page objects are counted by their type entry followed by either line ending; the page tree's
  // /Type /Pages entry does not match, since its name goes on with an s.
  EXPECT_EQ(TestFiles::read(pdf).count("/Type /Page\n") + TestFiles::read(pdf).count("/Type /Page\r"), 2);

  QList<TOutputItem> others = items;
  // Setting vklFileType to 2 on every item leaves the writer nothing to lay out, as the checks
  // below show.
  for (TOutputItem& item : others) item.vklFileType = 2;
  TThumbSheets none(others, {}, prompter);
  const TStatus status = none.savePdf(dir.file(QStringLiteral("none.pdf")), result);
  // Comparing with the class's own noFilesMessage keeps the test independent of the message's
  // wording.
  EXPECT_EQ(status.message(), TThumbSheets::noFilesMessage());
  EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("none.pdf"))));
}

}  // namespace
