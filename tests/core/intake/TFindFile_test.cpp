/*
 * Tests TFindFile in two parts: the static helpers that turn a typed search into a mask and match
 * names against it, and findNext. findNext walks a folder for files holding the text and is called
 * again with the last hit to go on from it. A blank typed mask becomes "*.*" and a bare word
 * becomes "*word*.*". A query without text counts as nothing to find.
 */
#include "intake/TFindFile.h"

#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(FindFile, MasksAsTypedAndAsMatched) {
  const struct {
    const char* typed;
    const char* mask;
  } typed[] = {{"", "*.*"}, {"  ", "*.*"}, {"holiday", "*holiday*.*"}, {"*.jpg", "*.jpg"}, {"a*", "a*"}};
  for (const auto& c : typed) EXPECT_EQ(TFindFile::effectiveMask(QString::fromLatin1(c.typed)), QLatin1String(c.mask)) << c.typed;

  const struct {
    const char* mask;
    const char* name;
    bool matches;
  } names[] = {
      {"*holiday*.*", "holiday", true},  // no dot: the extension is empty
      {"*holiday*.*", "My Holiday 2.jpg", true},
      {"*holiday*.*", "work.jpg", false},
      {"*.jpg", "a.JPG", true},
      {"*.jpg", "jpg", false},
      {"*.*", "README", true},
  };
  for (const auto& c : names)
    EXPECT_EQ(TFindFile::maskMatches(QString::fromLatin1(c.mask), QString::fromLatin1(c.name)), c.matches)
        << c.mask << " " << c.name;

  TFindFile::TQuery query;
  EXPECT_TRUE(TFindFile::nothingToFind(query));
  query.mask = QStringLiteral("*.*");
  EXPECT_TRUE(TFindFile::nothingToFind(query));
  query.text = QStringLiteral("x");
  EXPECT_FALSE(TFindFile::nothingToFind(query));
}

// Each hit, then Find Next from it, until none is left; a link to a folder
// is not followed, and a continuation point that is gone starts again.
TEST(FindFile, FindNextGoesOnAfterTheLastHit) {
  TTestDir dir;
  TestFiles::write(dir.file("t/one.txt"), "a needle here");
  TestFiles::write(dir.file("t/two.txt"), "nothing");
  TestFiles::write(dir.file("t/sub/three.txt"), "NEEDLE");
  TestFiles::write(dir.file("outside/four.txt"), "needle");
  ASSERT_TRUE(QFile::link(dir.file("outside"), dir.file("t/link")));

  TFindFile find;
  TFindFile::TQuery query;
  query.folder = dir.file("t");
  query.text = QStringLiteral("needle");
  QStringList hits;
  QString hit;
  QString after;
  // Five rounds bound the loop: with two hits expected, the third call should give an empty hit. A
  // continuation that never ends then fails the comparison instead of hanging the test.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(find.findNext(query, after, hit).isOk());
    if (hit.isEmpty()) break;
    hits.append(hit);
    after = hit;
  }
  hits.sort();
  EXPECT_EQ(hits, (QStringList{dir.file("t/one.txt"), dir.file("t/sub/three.txt")}));

  query.matchCase = true;
  query.subfolders = false;
  // With sub-folders off, only one.txt can hit. The continuation file does not exist, so the
  // search starts again from the beginning.
  ASSERT_TRUE(find.findNext(query, dir.file("t/gone.txt"), hit).isOk());
  EXPECT_EQ(hit, dir.file("t/one.txt"));
  ASSERT_TRUE(find.findNext(query, hit, hit).isOk());
  EXPECT_TRUE(hit.isEmpty());

  query.folder = QStringLiteral("/");
  // A search from the file-system root is expected to come back with an error status rather than
  // be walked.
  EXPECT_FALSE(find.findNext(query, {}, hit).isOk());
}

}  // namespace
