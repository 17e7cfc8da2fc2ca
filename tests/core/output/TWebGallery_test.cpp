/*
 * Tests the HTML gallery writer. Each case fills items with pictures in a source folder, runs
 * TWebGallery into a separate target folder with a scripted prompter, and inspects the pages,
 * thumbnails and copies left there along with the TResult. readText and linkedFiles turn a written
 * page back into text and into the files its links point at, so a test can check that every link
 * resolves. Replies are queued on the prompter in the order the writer asks, one for each existing
 * file or broken picture.
 */
#include "output/TWebGallery.h"

#include "OutputFiles.h"
#include "TScriptedPrompter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Reads a whole file and decodes it as UTF-8.
QString readText(const QString& path) {
  return QString::fromUtf8(TestFiles::read(path));
}

// Every href and src of a page, decoded to the file it names in folder.
QStringList linkedFiles(const QString& folder, const QString& page) {
  QStringList files;
  // Captures the value of double-quoted href and src attributes only; single-quoted or unquoted
  // ones are not seen.
  static const QRegularExpression kLink(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
  for (auto it = kLink.globalMatch(readText(folder + page)); it.hasNext();) {
    // Undoes &amp; only; any other entity stays as written.
    const QString link = it.next().captured(1).replace(QLatin1String("&amp;"), QLatin1String("&"));
    files.append(link.startsWith(QLatin1String("file://"))
                     ? QUrl(link).toLocalFile()
                     : folder + QUrl::fromPercentEncoding(link.toLatin1()));
  }
  return files;
}

// Pictures live in source and the gallery goes to target, so checks on source show whether
// anything was written beside the originals.
class WebGalleryTest : public ::testing::Test {
 protected:
  TTestDir source;
  TTestDir target;
  TScriptedPrompter prompter;
  QList<TOutputItem> items;
  TWebGallery::TResult result;

  // A fresh writer is built on each call; result is filled in place, which is why tests set result
  // = {} between runs.
  TStatus write(const TWebGallery::TOptions& options) {
    return TWebGallery(items, options, prompter).write(target.path(), result);
  }
};

// Hostile names and descriptions stay text, and every link finds its file.
TEST_F(WebGalleryTest, NamesAndDescriptionsAreEscapedAndLinksResolve) {
  // The names and descriptions carry markup, quotes, a percent sign, accented letters and a
  // newline; photo.png and photo.jpg share a stem, so their thumbnail names collide.
  items << OutputFiles::picture(source.file(QStringLiteral("a <b> & \"c\" 'd' 100%.png")),
                                QStringLiteral("x</script><script>alert(1)</script>"))
        << OutputFiles::picture(source.file(QStringLiteral("Été Photo.JPG")),
                                QStringLiteral("line 1\nline <2>"))
        << OutputFiles::picture(source.file(QStringLiteral("photo.png")))
        << OutputFiles::picture(source.file(QStringLiteral("photo.jpg")));
  // Both publish modes must pass the same checks; the target is emptied first so files from the
  // previous pass cannot satisfy them.
  for (const bool publish : {true, false}) {
    SCOPED_TRACE(publish);
    TWebGallery::TOptions options;
    options.layout = TWebGallery::Layout::Column;
    options.publish = publish;
    options.imagePages = true;
    options.slideshow = true;
    result = {};
    QDir(target.path()).removeRecursively();
    ASSERT_TRUE(write(options).isOk());
    EXPECT_EQ(result.files, 4);
    const QString index = readText(target.file(QStringLiteral("index.html")));
    // No script tag may survive, opening or closing.
    EXPECT_FALSE(index.contains(QLatin1String("</script>")));
    EXPECT_FALSE(index.contains(QLatin1String("<script")));
    EXPECT_TRUE(index.contains(QLatin1String("x&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;")));
    // A newline in a description becomes <br>, while its angle brackets stay escaped.
    EXPECT_TRUE(index.contains(QLatin1String("line 1<br>line &lt;2&gt;")));
    // Names keep their case; the two "photo" pictures have thumbnails of their own.
    EXPECT_TRUE(index.contains(QLatin1String("%C3%89t%C3%A9")));
    EXPECT_TRUE(QFileInfo::exists(target.file(QStringLiteral("photo_THB.jpg"))));
    // The second picture with the stem photo gets _2 before the extension.
    EXPECT_TRUE(QFileInfo::exists(target.file(QStringLiteral("photo_THB_2.jpg"))));
    // Every link of every page, including image pages and the slideshow, must name an existing
    // file.
    for (const QString& page : QDir(target.path()).entryList({QStringLiteral("*.html")}))
      for (const QString& file : linkedFiles(target.path(), page))
        EXPECT_TRUE(QFileInfo(file).isFile()) << page.toStdString() << " -> " << file.toStdString();
  }
  // A local index writes no copies and no file outside its folder.
  EXPECT_FALSE(QFileInfo::exists(target.file(QStringLiteral("photo.jpg"))));
  // The source folder still holds only the four pictures it was given.
  EXPECT_EQ(QDir(source.path()).entryList(QDir::Files).size(), 4);
}

// 12 files at 5 x 1 give three pages; the last one ends in empty cells.
TEST_F(WebGalleryTest, PagesFollowTheGridAndCopiesLoseTheirSpaces) {
  // Twelve items: one TIFF followed by pic 1 to pic 11.
  items << OutputFiles::picture(source.file(QStringLiteral("scan.tif")));
  for (int i = 1; i <= 11; ++i)
    items << OutputFiles::picture(source.file(QStringLiteral("pic %1.png").arg(i)));
  TWebGallery::TOptions options;
  // One row of five cells holds five files, so 12 items give pages of 5, 5 and 2.
  options.rows = 1;
  ASSERT_TRUE(write(options).isOk());
  // The first page keeps the plain name; later pages are index_2.html and index_3.html.
  EXPECT_EQ(result.mainPage, target.file(QStringLiteral("index.html")));
  EXPECT_TRUE(QFileInfo::exists(target.file(QStringLiteral("index_2.html"))));
  EXPECT_TRUE(QFileInfo::exists(target.file(QStringLiteral("index_3.html"))));
  EXPECT_FALSE(QFileInfo::exists(target.file(QStringLiteral("index_4.html"))));
  // Names taken by this run's own pages kept nobody's file: nothing is reported as kept.
  EXPECT_TRUE(result.renamed.isEmpty()) << result.renamed.join(u' ').toStdString();
  // The third page's row has 2 pictures and 3 empty cells to fill its five columns.
  EXPECT_EQ(readText(target.file(QStringLiteral("index_3.html"))).count(QLatin1String("<td>&nbsp;</td>")), 3);
  // A picture a browser cannot show becomes a JPEG; spaces become "_".
  EXPECT_TRUE(QFileInfo::exists(target.file(QStringLiteral("scan.jpg"))));
  EXPECT_TRUE(QFileInfo::exists(target.file(QStringLiteral("pic_1.png"))));
  // The page links to the renamed copy, not to the name with a space.
  EXPECT_TRUE(
      readText(target.file(QStringLiteral("index.html"))).contains(QLatin1String("href=\"pic_1.png\"")));
}

// A file already in the folder is kept unless the user agrees: the new one takes a free name.
TEST_F(WebGalleryTest, ExistingFilesAreKeptUnlessTheUserAgrees) {
  items << OutputFiles::picture(source.file(QStringLiteral("photo.png")));
  // Files already in target under the names the writer wants make it ask about each, index.html
  // first and then the thumbnail.
  TestFiles::write(target.file(QStringLiteral("photo_THB.jpg")), "mine");
  TestFiles::write(target.file(QStringLiteral("index.html")), "mine");
  prompter.expect(QStringLiteral("index.html"), TPrompter::Reply::No)
      .expect(QStringLiteral("photo_THB.jpg"), TPrompter::Reply::No);
  ASSERT_TRUE(write({}).isOk());
  EXPECT_EQ(TestFiles::read(target.file(QStringLiteral("photo_THB.jpg"))), "mine");
  EXPECT_EQ(TestFiles::read(target.file(QStringLiteral("index.html"))), "mine");
  // Declining both sends the main page to index_2.html, and that page points at the renamed
  // thumbnail.
  EXPECT_EQ(result.mainPage, target.file(QStringLiteral("index_2.html")));
  EXPECT_TRUE(readText(result.mainPage).contains(QLatin1String("photo_THB_2.jpg")));
  // renamed holds the bare new names, not full paths.
  EXPECT_EQ(result.renamed, (QStringList{QStringLiteral("index_2.html"), QStringLiteral("photo_THB_2.jpg")}));

  // "Yes" replaces them.
  result = {};
  // Only one reply is queued, so All must stand for every later question in this run.
  prompter.expect(QStringLiteral("index.html"), TPrompter::Reply::All);
  ASSERT_TRUE(write({}).isOk());
  EXPECT_NE(TestFiles::read(target.file(QStringLiteral("index.html"))), "mine");
}

// A picture that cannot be read is asked about and named; No stops the run.
TEST_F(WebGalleryTest, BrokenPictureIsReportedAndCanStopTheRun) {
  items << OutputFiles::picture(source.file(QStringLiteral("good.png")));
  TestFiles::write(source.file(QStringLiteral("bad.tif")), "not a picture");
  // bad copies the good item and points name, fullName and file at the non-image file.
  TOutputItem bad = items.first();
  bad.name = QStringLiteral("bad.tif");
  bad.fullName = bad.file = source.file(bad.name);
  items << bad;
  prompter.expect(QStringLiteral("bad.tif"), TPrompter::Reply::Yes);
  // Yes goes on: the run succeeds with the broken picture counted as failed.
  ASSERT_TRUE(write({}).isOk());
  EXPECT_EQ(result.failed, 1);
  result = {};
  // Emptying the target means the second run meets no existing files and asks only about the
  // broken picture.
  QDir(target.path()).removeRecursively();
  prompter.expect(QStringLiteral("bad.tif"), TPrompter::Reply::No);
  EXPECT_EQ(write({}).code(), TStatus::Code::Cancelled);
}

// In the Frames layout the main page holds a Left iframe showing leftindex.html and a Right iframe
// showing the first picture, and the left page's links target the Right frame.
TEST_F(WebGalleryTest, FramesAndSlideshowLinkTheirPages) {
  items << OutputFiles::picture(source.file(QStringLiteral("one.png")))
        << OutputFiles::picture(source.file(QStringLiteral("two.png")));
  TWebGallery::TOptions options;
  options.layout = TWebGallery::Layout::Frames;
  options.slideshow = true;
  ASSERT_TRUE(write(options).isOk());
  const QString main = readText(target.file(QStringLiteral("index.html")));
  EXPECT_TRUE(main.contains(QLatin1String("<iframe name=\"Left\" src=\"leftindex.html\"")));
  EXPECT_TRUE(main.contains(QLatin1String("<iframe name=\"Right\" src=\"one.png\"")));
  EXPECT_TRUE(
      readText(target.file(QStringLiteral("leftindex.html"))).contains(QLatin1String("target=\"Right\"")));
  const QString show = readText(target.file(QStringLiteral("slideshow.html")));
  // The slideshow's timing is a CSS animation-delay of 5s, and the page carries no script.
  EXPECT_TRUE(show.contains(QLatin1String("animation-delay:5s")));
  EXPECT_FALSE(show.contains(QLatin1String("<script")));
  // The 21-character name keeps its first 15 characters followed by "...", while the 9-character
  // short.jpg comes back unchanged.
  EXPECT_EQ(TWebGallery::shortName(QStringLiteral("abcdefghijklmnopq.jpg")),
            QStringLiteral("abcdefghijklmno..."));
  EXPECT_EQ(TWebGallery::shortName(QStringLiteral("short.jpg")), QStringLiteral("short.jpg"));
}

TEST_F(WebGalleryTest, NewIndexFolderTakesTheFirstFreeName) {
  // newIndexFolder answers HTML_Index inside the given folder, and HTML_Index_2 once that folder
  // exists.
  EXPECT_EQ(TWebGallery::newIndexFolder(source.path()), source.file(QStringLiteral("HTML_Index")));
  QDir().mkpath(source.file(QStringLiteral("HTML_Index")));
  EXPECT_EQ(TWebGallery::newIndexFolder(source.path()), source.file(QStringLiteral("HTML_Index_2")));
}

}  // namespace
