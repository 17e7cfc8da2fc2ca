/*
 * Tests the folder walker and the folder listing against temporary trees. walk sets up a TDiskScan
 * with a start folder, a mask and a recursion flag. It records each callback with paths made
 * relative to the root, can stop the scan once a given number of folders have been reported, and
 * returns the status with the files sorted. The tree holds matching and non-matching files, dot
 * folders, links to a folder, a link cycle, and links to an existing and a missing file, so the
 * tests can check which of these a walk follows. The last test lists names that are hostile or not
 * valid UTF-8.
 */
#include "intake/TDiskScan.h"

#include "TUnreadableFolder.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// What one walk reported, with paths relative to the tree.
struct Walk {
  QStringList folders;
  QStringList files;
  QStringList unavailable;
  // Counts onScanFinish calls, so a test can require exactly one report of the end, including
  // after refusal or cancellation.
  int finished = 0;
  TStatus status;
};

Walk walk(const QString& root, const QString& start, const QString& mask, bool recurse,
          int stopAfterFolders = -1) {
  Walk w;
  TDiskScan scan;
  scan.setStartDirectory(start);
  scan.setFileMask(mask);
  scan.setRecurseDirectories(recurse);
  scan.setStatFiles(true);
  // Strips the root prefix; the root passed is the tree path, so results read like "sub" and
  // "sub/c.png".
  const auto rel = [&](const QString& path) { return path.mid(root.size()); };
  scan.onDirFound = [&](const QString& folder) {
    w.folders.append(rel(folder));
    // Stopping from inside the folder callback lets a test cancel the walk at a known point; -1
    // never matches a count, so the walk is not stopped.
    if (w.folders.size() == stopAfterFolders) scan.stop();
  };
  scan.onFileFound = [&](const QString& name, const TDirEntry& entry) {
    w.files.append(rel(name));
    // setStatFiles(true) requires every reported file to carry a size and a modification time.
    EXPECT_GE(entry.size, 0) << name.toStdString();
    EXPECT_GT(entry.mtimeMs, 0) << name.toStdString();
  };
  scan.onDirUnavailable = [&](const QString& folder, const TStatus&) { w.unavailable.append(rel(folder)); };
  scan.onScanFinish = [&] { ++w.finished; };
  w.status = scan.execute();
  // Only the files are sorted; folders keep the order they were reported in, which the tests
  // check.
  w.files.sort();
  return w;
}

// A small tree with what a walk must take and what it must leave alone.
class DiskScanTree : public ::testing::Test {
protected:
  void SetUp() override {
    TestFiles::write(dir.file("a.jpg"), "jpeg");
    TestFiles::write(dir.file("B.JPG"), "jpeg");
    TestFiles::write(dir.file("notes.txt"), "text");
    TestFiles::write(dir.file("sub/c.png"), "png!");
    TestFiles::write(dir.file("sub/deeper/d.jpg"), "jpeg");
    TestFiles::write(dir.file(".thumbnails/t.jpg"), "thumb");
    TestFiles::write(dir.file("sub/.git/x.jpg"), "x");
    TestFiles::write(dir.file("outside/o.jpg"), "o");
    // These links test which links are followed: a link to a folder outside sub, a cycle back to
    // sub, a link to a real file, and a dangling one.
    ASSERT_TRUE(QFile::link(dir.file("outside"), dir.file("sub/loop")));     // a link to a folder
    ASSERT_TRUE(QFile::link(dir.file("sub"), dir.file("sub/deeper/back"))); // a cycle
    ASSERT_TRUE(QFile::link(dir.file("a.jpg"), dir.file("sub/linked.jpg")));  // a link to a file
    ASSERT_TRUE(QFile::link(dir.file("gone.jpg"), dir.file("sub/dangling.jpg")));
  }
  TTestDir dir;
};

}  // namespace

TEST_F(DiskScanTree, WalksFoldersOnceWithoutLinksOrDotFolders) {
  // The trailing ";" gives the mask an empty last pattern, which must not break matching.
  const Walk w = walk(dir.path(), dir.file("sub/"), QStringLiteral("*.jpg;*.png;"), true);
  ASSERT_TRUE(w.status) << w.status.message().toStdString();
  // The linked folders loop and back are not entered and .git is skipped, so each real folder is
  // reported exactly once.
  EXPECT_EQ(w.folders, QStringList({"sub", "sub/deeper"}));  // start first, trailing "/" removed
  // A link to an existing file is listed; the dangling link is not.
  EXPECT_EQ(w.files, QStringList({"sub/c.png", "sub/deeper/d.jpg", "sub/linked.jpg"}));
  EXPECT_EQ(w.finished, 1);
}

TEST_F(DiskScanTree, MaskRecursionAndStartFolderRules) {
  struct Case {
    const char* start;
    const char* mask;
    bool recurse;
    QStringList files;
  };
  // B.JPG matching *.jpg shows the mask ignores case. From the top, outside/o.jpg is reached
  // through its real folder and .thumbnails is skipped.
  const QList<Case> cases = {
      {"", "*.jpg", false, {"B.JPG", "a.jpg"}},
      {"", "*.txt", true, {"notes.txt"}},
      {"", "*.*", false, {"B.JPG", "a.jpg", "notes.txt"}},
      {"", "*.jpg;*.png", true,
       {"B.JPG", "a.jpg", "outside/o.jpg", "sub/c.png", "sub/deeper/d.jpg", "sub/linked.jpg"}},
  };
  for (const Case& c : cases) {
    const Walk w = walk(dir.path(), dir.path() + QString::fromUtf8(c.start), QString::fromUtf8(c.mask), c.recurse);
    EXPECT_TRUE(w.status) << c.mask;
    EXPECT_EQ(w.files, c.files) << c.mask << (c.recurse ? " recursive" : "");
    if (!c.recurse) {
      EXPECT_TRUE(w.folders.isEmpty()) << "folders are reported only while recursing";
    }
  }
}

TEST_F(DiskScanTree, RefusesEmptyStartAndRoot) {
  // Empty, blank and root start folders are all refused as Invalid, yet the finish is still
  // reported once.
  for (const char* start : {"", "   ", "/", "//"}) {
    const Walk w = walk({}, QString::fromUtf8(start), QStringLiteral("*.*"), true);
    EXPECT_EQ(w.status.code(), TStatus::Code::Invalid) << '"' << start << '"';
    EXPECT_TRUE(w.folders.isEmpty());
    EXPECT_EQ(w.finished, 1) << "the end is always reported";
  }
  // A start folder that does not exist gives NotFound rather than Invalid.
  const Walk missing = walk(dir.path(), dir.file("nope"), QStringLiteral("*.*"), true);
  EXPECT_EQ(missing.status.code(), TStatus::Code::NotFound);
}

TEST_F(DiskScanTree, StopEndsTheWalkAndIsReported) {
  // Stopping at the first folder cancels the walk before any file is reported.
  const Walk w = walk(dir.path(), dir.path(), QStringLiteral("*.*"), true, 1);
  EXPECT_EQ(w.status.code(), TStatus::Code::Cancelled);
  EXPECT_EQ(w.folders.size(), 1);
  EXPECT_TRUE(w.files.isEmpty());
  EXPECT_EQ(w.finished, 1);
}

TEST_F(DiskScanTree, UnreadableFolderIsReportedNotEmpty) {
  TUnreadableFolder locked(dir.file("sub/deeper"));
  if (!locked.ok()) GTEST_SKIP() << "cannot make a folder unreadable here";
  const Walk w = walk(dir.path(), dir.file("sub"), QStringLiteral("*.*"), true);
  // The walk still succeeds; the unreadable folder is reported through onDirUnavailable instead of
  // being treated as empty.
  EXPECT_TRUE(w.status);
  EXPECT_EQ(w.unavailable, QStringList({"sub/deeper"}));
  const TFolderListing::Result listing = TFolderListing::read(dir.file("sub/deeper"), TFolderListing::kNames);
  EXPECT_EQ(listing.status.code(), TStatus::Code::IoError);
  // A plain file given as a folder counts as missing, not as unreadable.
  EXPECT_EQ(TFolderListing::read(dir.file("a.jpg"), TFolderListing::kNames).status.code(),
            TStatus::Code::NotFound) << "a file where a folder was is missing, not unavailable";
}

TEST(TFolderListing, HostileAndUndecodableNames) {
  TTestDir dir;
  const QString odd = QStringLiteral("semi;colon 'quote' \"dq\" $(x) %s\\n.jpg");
  TestFiles::write(dir.file(odd), "x");
  TestFiles::write(dir.file(QStringLiteral(u"ünïcødé.jpg")), "xy");
  // A name in an 8-bit encoding cannot be opened again by a decoded name.
  const QByteArray latin1 = QFile::encodeName(dir.path()) + "caf\xe9.jpg";
  FILE* f = fopen(latin1.constData(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);

  const TFolderListing::Result listing = TFolderListing::read(dir.path(), TFolderListing::kStatFiles);
  ASSERT_TRUE(listing.status);
  QStringList names;
  for (const TDirEntry& e : listing.entries) names.append(e.name);
  names.sort();
  EXPECT_EQ(names, QStringList({odd, QStringLiteral(u"ünïcødé.jpg")}));
  // The name that cannot be decoded is kept as raw bytes apart from the entries, which hold only
  // the two decodable names.
  EXPECT_EQ(listing.undecodable, QList<QByteArray>({QByteArray("caf\xe9.jpg")}));
  ::unlink(latin1.constData());  // the temporary folder cannot name it either

  // How such a name is shown: valid UTF-8 kept, every other byte escaped.
  const struct {
    QByteArray bytes;
    const char16_t* shown;
  } escaped[] = {
      {"caf\xe9.jpg", u"caf\\xE9.jpg"},
      {"\xc3\xbc\xff", u"\u00fc\\xFF"},          // a valid letter, then a stray byte
      {"a\xc0\xaf" "b", u"a\\xC0\\xAFb"},           // an overlong "/"
      {"\xed\xa0\x80", u"\\xED\\xA0\\x80"},   // a surrogate
      {"\xe2\x82", u"\\xE2\\x82"},               // cut short
  };
  // escapedName keeps valid UTF-8 sequences and writes every other byte as \x with two uppercase
  // hex digits, so C0 AF becomes \xC0\xAF.
  for (const auto& name : escaped)
    EXPECT_EQ(TFolderListing::escapedName(name.bytes), QString::fromUtf16(name.shown)) << name.bytes.toHex().toStdString();
}
