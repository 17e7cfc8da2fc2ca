/*
 * Checks TFileMask against a table of masks and file names. Matching takes the name's extension
 * and compares it with each mask entry without regard to case. A name with no extension is keyed
 * as ".AAA", so a "*.aaa" mask takes it. "*.*", alone or after other entries, takes every name,
 * and an empty mask takes none.
 */
#include "intake/TFileMask.h"

#include <gtest/gtest.h>

TEST(TFileMask, MatchesByExtensionWithoutRegardToCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.jpg;*.png;", "a.jpg", true},
      {"*.jpg;*.png;", "A.JPG", true},
      {"*.jpg;*.png;", "b.Png", true},
      {"*.jpg;*.png;", "c.gif", false},
      {"*.jpg;*.png;", "jpg", false},          // no extension is ".AAA"
      {"*.jpg;*.png;", "archive.tar.jpg", true},
      {"*.jpg;*.png;", "photo.jpeg", false},  // no prefix matches
      {"*.jpg", "x.pg", false},
      {"*.aaa;", "README", true},
      {"*.aaa;", "ends.", true},
      {"*.*", "anything", true},
      {"*.*;", "no_dot", true},
      {"*.txt;*.*;", "x.bin", true},
      {"", "a.jpg", false},
      {"*.ÉTÉ;", "a.été", true},               // non-ASCII extensions fold too
      {"*.verylongextensionname;", "x.VeryLongExtensionName", true},
      {"*.abcdefg;", "x.ABCDEFG", true},       // the longest packed into a number
      {"*.abcdefg;", "x.abcdefgh", false},
      {"*.abcdefgh;", "x.abcdefgh", true},
      {"*.jp;*.jpeg;", "x.jpg", false},
      {"*.ſ;", "x.s", true},                   // a mask that upper-cases to ASCII
  };
  for (const Case& c : cases) {
    // Both strings are built from UTF-8 so that the non-ASCII rows reach the mask as the
    // characters they show. The streamed mask and name label any row that fails.
    const TFileMask mask(QString::fromUtf8(c.mask));
    EXPECT_EQ(mask.matches(QString::fromUtf8(c.name)), c.matches) << c.mask << " / " << c.name;
  }
  EXPECT_TRUE(TFileMask().matchesAll());
  EXPECT_EQ(TFileMask::extensionKey(u"a.jpeg"), QStringLiteral(".JPEG"));
  EXPECT_EQ(TFileMask::extensionKey(u"noext"), QStringLiteral(".AAA"));
}
