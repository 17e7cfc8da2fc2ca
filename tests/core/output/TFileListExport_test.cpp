/*
 * Tests the text helpers used by the exports and the file list export built on them.
 * TDelimitedText quotes single fields and lines, and THtmlText escapes markup and builds
 * percent-encoded addresses. TFileListExport turns picture items into HTML or delimited lines
 * according to its options, and its write stops without creating a file when progress cancels.
 */
#include "output/TFileListExport.h"

#include "output/TDelimitedText.h"
#include "output/THtmlText.h"

#include "OutputFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(TDelimitedText, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"plain", "plain"},           {"", ""},
      {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"cr\ronly", "\"cr\ronly\""}, {"lf\nonly", "\"lf\nonly\""},
      {"both\r\n", "\"both\r\n\""}, {"tab\tkept", "tab\tkept"},
  };
  // A field is quoted only when it holds the delimiter, a double quote, CR or LF, and inner quotes
  // are doubled. A tab is left alone unless it is the delimiter.
  for (const auto& c : cases)
    EXPECT_EQ(TDelimitedText::field(QString::fromUtf8(c.value), u','), QString::fromUtf8(c.written))
        << c.value;
  EXPECT_EQ(TDelimitedText::field(QStringLiteral("tab\tquoted"), u'\t'), QStringLiteral("\"tab\tquoted\""));
  EXPECT_EQ(TDelimitedText::line({QStringLiteral("a"), QStringLiteral("b#c")}, u'#'),
            QStringLiteral("a#\"b#c\""));
}

TEST(THtmlText, EscapesTextAndEncodesAddresses) {
  // A single quote becomes &#39;, and escapeLines turns each CRLF, lone CR or lone LF into one
  // <br>.
  EXPECT_EQ(THtmlText::escape(QStringLiteral("<a href='x'>\"&\"</a>")),
            QStringLiteral("&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;"));
  EXPECT_EQ(THtmlText::escapeLines(QStringLiteral("a\r\nb\rc\n<d>")),
            QStringLiteral("a<br>b<br>c<br>&lt;d&gt;"));
  // Spaces, #, %, quotes and non-ASCII characters are percent-encoded, é as its UTF-8 bytes
  // %C3%A9, while dots stay as they are. fileUrl keeps the slashes and also encodes the ?.
  EXPECT_EQ(THtmlText::relativeUrl(QStringLiteral("My Photo #1 100%.JPG")),
            QStringLiteral("My%20Photo%20%231%20100%25.JPG"));
  EXPECT_EQ(THtmlText::relativeUrl(QStringLiteral("é\"'.png")), QStringLiteral("%C3%A9%22%27.png"));
  EXPECT_EQ(THtmlText::fileUrl(QStringLiteral("/home/a b/x?.jpg")),
            QStringLiteral("file:///home/a%20b/x%3F.jpg"));
}

// Each test gets a fresh folder and an empty item list.
class FileListTest : public ::testing::Test {
 protected:
  TTestDir dir;
  QList<TOutputItem> items;
};

// HTML cells are escaped; an empty value is a single space; text joins with the delimiter.
TEST_F(FileListTest, WritesTextAndHtml) {
  // The first item is a 30 x 20 picture whose description has markup and a CRLF; the second uses
  // the default 64 x 48 and has no description.
  items << OutputFiles::picture(dir.file(QStringLiteral("a&b <1>.png")), QStringLiteral("<i>x</i>\r\nnext"),
                                30, 20)
        << OutputFiles::picture(dir.file(QStringLiteral("plain.png")));
  TFileListExport::TOptions options;
  options.fields = {TFileListExport::Field::Filename, TFileListExport::Field::Description,
                    TFileListExport::Field::Dimensions};
  // The format comes from the extension without regard to case, since "list.HTM" yields HTML.
  options.format = TFileListExport::formatOf(QStringLiteral("list.HTM"));
  options.title = QStringLiteral("All files in <folder>");
  QStringList lines;
  ASSERT_TRUE(TFileListExport::lines(items, options, nullptr, lines).isOk());
  const QString html = lines.join(u'\n');
  EXPECT_TRUE(html.contains(QLatin1String("<title>All files in &lt;folder&gt;</title>")));
  EXPECT_TRUE(html.contains(
      QLatin1String("<td>a&amp;b &lt;1&gt;.png</td><td>&lt;i&gt;x&lt;/i&gt;<br>next</td><td>30 x 20</td>")));
  // In HTML an empty description becomes a cell holding one space.
  EXPECT_TRUE(html.contains(QLatin1String("<td>plain.png</td><td> </td>")));

  options.format = TFileListExport::formatOf(QStringLiteral("list.csv"));
  // With a null delimiter the CSV output below is joined by commas, so null means the format's own
  // delimiter.
  options.delimiter = QChar();
  options.headerRow = true;
  ASSERT_TRUE(TFileListExport::lines(items, options, nullptr, lines).isOk());
  // The same lines list is reused and compared whole, so lines replaces its contents rather than
  // appending. The header uses "Name" for the filename field, and an empty description is an empty
  // field here.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Name,Description,Dimensions"),
                                QStringLiteral("a&b <1>.png,\"<i>x</i>\r\nnext\",30 x 20"),
                                QStringLiteral("plain.png,,64 x 48")}));
}

TEST_F(FileListTest, CancelWritesNothing) {
  items << OutputFiles::picture(dir.file(QStringLiteral("a.png")))
        << OutputFiles::picture(dir.file(QStringLiteral("b.png")));
  TRecordingProgress progress(1);
  const QString path = dir.file(QStringLiteral("list.csv"));
  EXPECT_EQ(TFileListExport::write(path, items, {}, &progress).code(), TStatus::Code::Cancelled);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(progress.states.first().message, QStringLiteral("Processing line 0"));
}

TEST(TFileListExportFields, NamesAreFoundWithoutCase) {
  TFileListExport::Field field;
  // The lowercase "filesize" finds FileSize, "Path" matches no field, and there are nine fields in
  // all.
  ASSERT_TRUE(TFileListExport::fieldOf(QStringLiteral("filesize"), field));
  EXPECT_EQ(field, TFileListExport::Field::FileSize);
  EXPECT_FALSE(TFileListExport::fieldOf(QStringLiteral("Path"), field));
  EXPECT_EQ(TFileListExport::allFields().size(), 9);
}

}  // namespace
