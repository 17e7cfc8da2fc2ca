/*
 * Tests decoding, line splitting and line files. Decode takes UTF-8, with or without a byte order
 * mark, and otherwise falls back to cp1252. SplitLines takes CR LF, LF and a lone CR each as one
 * line end. WriteLines puts CR LF after every line and reads back the same lines.
 */
#include "common/TTextFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(TTextFile, DecodesAndSplitsEveryLineEnding) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList lines;
  };
  const QList<Case> cases = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf", "a\nb", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"utf8", "caf\xc3\xa9\r\n", {QStringLiteral(u"café")}},
      {"utf8 bom", "\xef\xbb\xbfx\n", {"x"}},
      {"cp1252 fallback", "caf\xe9 \x80\x96\x93\r\n", {QStringLiteral(u"café €–“")}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    // Only the empty piece after a final line end is dropped: inner empty lines stay, and empty
    // input gives no lines at all.
    EXPECT_EQ(TTextFile::splitLines(TTextFile::decode(c.bytes)), c.lines) << c.name;
  }
}

TEST(TTextFile, WritesUtf8WithCrLfAndReadsItBack) {
  TTestDir dir;
  const QStringList lines = {QStringLiteral(u"/photos/Élan/"), QString(), QStringLiteral("plain")};
  ASSERT_TRUE(TTextFile::writeLines(dir.file("list.txt"), lines));
  // Every line ends in CR LF, the last and the empty one included, and É takes two UTF-8 bytes.
  EXPECT_EQ(TestFiles::read(dir.file("list.txt")), QByteArray("/photos/\xc3\x89lan/\r\n\r\nplain\r\n"));
  QStringList back;
  ASSERT_TRUE(TTextFile::readLines(dir.file("list.txt"), back));
  EXPECT_EQ(back, lines);
}

TEST(TTextFile, MissingFileIsAnError) {
  TTestDir dir;
  QStringList lines{"untouched"};
  const TStatus status = TTextFile::readLines(dir.file("none.txt"), lines);
  EXPECT_EQ(status.code(), TStatus::Code::IoError);
  // On failure the output list is left exactly as it was.
  EXPECT_EQ(lines, QStringList{"untouched"});
}
