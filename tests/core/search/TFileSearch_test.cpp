/*
 * Writes each case's bytes to one file in a temporary folder, runs a fresh TFileSearch on it with
 * the case's pattern and case setting, and checks whether searchFile reports a match. The large
 * cases put a match across the 1 MiB offset or in the last bytes of a 2 MiB file. The rest cover
 * short and empty files, a repeated prefix, and case folding of ASCII and UTF-8 text. A file that
 * does not exist gives false.
 */
#include "search/TFileSearch.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(FileSearch, FindsAcrossChunksAndAtTheEdges) {
  TTestDir dir;
  const qint64 mib = 1 << 20;
  struct Case {
    const char* what;
    QByteArray bytes;
    QByteArray pattern;
    bool caseSensitive;
    bool found;
  };
  QByteArray across(mib + 10, 'x');
  // Replacing 5 bytes from mib - 2 puts two letters before the 1 MiB offset and three after it.
  across.replace(mib - 2, 5, "NEEDL");
  QByteArray atEnd(2 * mib, 'x');
  // Offsets 2 * mib - 3 to 2 * mib - 1 are the file's last three bytes.
  atEnd.replace(2 * mib - 3, 3, "end");
  QByteArray acrossUtf8(mib + 10, 'x');
  acrossUtf8.replace(mib - 1, 5, "\xc3\xa9T\xc3\x89");  // "éTÉ", split inside its first letter
  const QList<Case> cases = {
      {"exactly as long as the pattern", "abc", "abc", true, true},
      {"shorter than the pattern", "ab", "abc", true, false},
      {"any case", "xxABCxx", "abc", false, true},
      {"case kept", "xxABCxx", "abc", true, false},
      {"across the boundary of two chunks", across, "needl", false, true},
      {"the last bytes of a long file", atEnd, "end", true, true},
      {"a repeated prefix", "aaab", "aab", true, true},
      {"empty file", "", "a", true, false},
      {"UTF-8 bytes compare exactly", "caf\xc3\xa9", "CAF\xc3\xa9", false, true},
      {"letters beyond ASCII fold", "un caf\xc3\xa9 noir", "CAF\xc3\x89", false, true},
      {"folded letters across two chunks", acrossUtf8, "\xc3\x89t\xc3\xa9", false, true},
      {"Match Case keeps them apart", "caf\xc3\xa9", "CAF\xc3\x89", true, false},
      {"a folded pattern that is not there", "caf\xc3\xa8", "CAF\xc3\x89", false, false},
      {"ASCII text never holds a folded letter beyond ASCII", "xx cafe CAFE xx", "CAF\xc3\x89", false, false},
      {"the Kelvin sign folds to an ASCII k", "xx kilo xx", "\xe2\x84\xaailo", false, true},
      {"bytes that are not UTF-8 around a folded match", "\xff\xfe caf\xc3\xa9 \xc3", "CAF\xc3\x89", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes the same name, overwriting the previous case's file.
    const QString name = dir.file(QStringLiteral("f"));
    TestFiles::write(name, c.bytes);
    TFileSearch search;
    search.setSearchText(c.pattern);
    search.setCaseSensitive(c.caseSensitive);
    EXPECT_EQ(search.searchFile(name), c.found);
  }
  TFileSearch search;
  search.setSearchText("a");
  EXPECT_FALSE(search.searchFile(dir.file(QStringLiteral("missing"))));
}
