/*
 * Tests TDiskTransfer, which moves and copies files and folders on disk. A move across file
 * systems must keep the bytes, nanosecond modification times and relative links. A fault hook
 * keyed by Step fails chosen steps, to show that a failed replace loses nothing and leaves no
 * temporary file. It also checks the refusals for the same file, existing names and folders moved
 * into themselves, and the mount point test.
 */
#include "fileops/TDiskTransfer.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Step = TDiskTransfer::Step;

// Lstat reads a link's own time rather than its target's. The result is in nanoseconds since the
// epoch: 1'000'000'000 s and 123456789 ns give 1'000'000'000'123'456'789.
qint64 mtimeNs(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Sets access and modification time alike, and for a link its own times.
void setMtime(const QString& path, time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every name in a folder, hidden ones included (temporary copies would show).
QStringList names(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder on another file system than the test home (a tmpfs), when there is one.
class OtherFileSystem {
public:
  // QTemporaryDir fills in the XXXXXX and removes the folder when the object is destroyed.
  OtherFileSystem() : mDir(QStringLiteral("/dev/shm/tf-fileops-XXXXXX")) {}
  // Usable only when the folder was made and /dev/shm lies on another device than the given path.
  // Only then can a rename between them not succeed, which forces the copy path.
  bool usable(const QString& than) const {
    struct stat a {};
    struct stat b {};
    return mDir.isValid() && ::stat("/dev/shm", &a) == 0 && ::stat(QFile::encodeName(than).constData(), &b) == 0 &&
           a.st_dev != b.st_dev;
  }
  QString file(const QString& name) const { return mDir.path() + u'/' + name; }

private:
  QTemporaryDir mDir;
};

TEST(DiskTransfer, CrossDeviceMoveKeepsBytesTimesAndLinks) {
  TTestDir home;
  OtherFileSystem other;
  // Without a second file system there is nothing to cross, so the test is skipped rather than
  // failed.
  if (!other.usable(home.path())) GTEST_SKIP() << "no second file system";
  TestFiles::write(home.file(QStringLiteral("photo.jpg")), "picture bytes");
  // A time with a nanosecond part, to catch a copy that keeps only whole seconds.
  setMtime(home.file(QStringLiteral("photo.jpg")), 1'000'000'000, 123456789);
  TestFiles::write(home.file(QStringLiteral("album/2003/a.jpg")), "a");
  setMtime(home.file(QStringLiteral("album/2003/a.jpg")), 1'100'000'000, 5);
  // A relative link inside the album, which must still resolve inside the album once it has moved.
  ASSERT_TRUE(QFile::link(QStringLiteral("2003/a.jpg"), home.file(QStringLiteral("album/link.jpg"))));

  TDiskTransfer disk;
  TDiskTransfer::TDone done;
  ASSERT_TRUE(disk.move(home.file(QStringLiteral("photo.jpg")), other.file(QStringLiteral("photo.jpg")), false, done).isOk());
  EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("photo.jpg"))));
  EXPECT_EQ(TestFiles::read(other.file(QStringLiteral("photo.jpg"))), "picture bytes");
  EXPECT_EQ(mtimeNs(other.file(QStringLiteral("photo.jpg"))), 1'000'000'000'123'456'789);

  ASSERT_TRUE(disk.move(home.file(QStringLiteral("album")), other.file(QStringLiteral("album")), false, done).isOk());
  EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("album"))));
  EXPECT_EQ(TestFiles::read(other.file(QStringLiteral("album/2003/a.jpg"))), "a");
  EXPECT_EQ(mtimeNs(other.file(QStringLiteral("album/2003/a.jpg"))), 1'100'000'000'000'000'005);
  // The relative target now resolves against the link's new folder.
  EXPECT_EQ(QFileInfo(other.file(QStringLiteral("album/link.jpg"))).symLinkTarget(),
            other.file(QStringLiteral("album/2003/a.jpg")));
  // The other folder holds just the two moved names, so no temporary copy was left.
  EXPECT_EQ(names(QFileInfo(other.file(QStringLiteral("x"))).path()), (QStringList{QStringLiteral("album"), QStringLiteral("photo.jpg")}));
}

// A failure at each step of a move or copy that replaces a file leaves the
// source and the old destination as they were, and no temporary file.
TEST(DiskTransfer, AFailureAtEachStepLosesNothing) {
  struct Case {
    Step step;
    bool move;
  };
  // Three cases: a move failing at CopyWritten, a move failing at Placed, and a copy failing at
  // CopyWritten.
  for (const Case c : {Case{Step::CopyWritten, true}, Case{Step::Placed, true}, Case{Step::CopyWritten, false}}) {
    // Trace label is the step number times ten, plus one for a move, so the cases are told apart.
    SCOPED_TRACE(static_cast<int>(c.step) * 10 + c.move);
    TTestDir home;
    TestFiles::write(home.file(QStringLiteral("from/a.jpg")), "new");
    TestFiles::write(home.file(QStringLiteral("to/a.jpg")), "old");
    TDiskTransfer disk;
    // The plain rename fails too, so the move takes the path across file systems.
    disk.setFaultHook([&](Step step) {
      // Every step other than Rename and the chosen one goes ahead.
      return step == c.step || step == Step::Rename ? TStatus::ioError(QStringLiteral("injected")) : TStatus::ok();
    });
    TDiskTransfer::TDone done;
    const QString from = home.file(QStringLiteral("from/a.jpg"));
    const QString to = home.file(QStringLiteral("to/a.jpg"));
    const TStatus status = c.move ? disk.move(from, to, true, done) : disk.copy(from, to, true, done);
    EXPECT_FALSE(status.isOk());
    EXPECT_EQ(TestFiles::read(from), "new");
    EXPECT_EQ(TestFiles::read(to), "old");
    // Each folder holds only a.jpg, so no temporary or aside file is left.
    EXPECT_EQ(names(home.file(QStringLiteral("to"))), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(names(home.file(QStringLiteral("from"))), QStringList{QStringLiteral("a.jpg")});
  }
}

TEST(DiskTransfer, ReplacesOnlyThroughAnAsideAndRefusesWhatItMustNot) {
  TTestDir home;
  TestFiles::write(home.file(QStringLiteral("a/x.jpg")), "new");
  TestFiles::write(home.file(QStringLiteral("b/x.jpg")), "old");
  // Link points at folder a and gives a second spelling of its files.
  ASSERT_TRUE(QFile::link(home.file(QStringLiteral("a")), home.file(QStringLiteral("link"))));
  TDiskTransfer disk;
  TDiskTransfer::TDone done;

  // The same file under a linked spelling is never taken for another file.
  const TStatus same = disk.move(home.file(QStringLiteral("a/x.jpg")), home.file(QStringLiteral("link/x.jpg")), true, done);
  // The result is Invalid rather than a replace, although replace is true.
  EXPECT_EQ(same.code(), TStatus::Code::Invalid);
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("a/x.jpg"))), "new");

  // Without replace an existing name is refused.
  EXPECT_EQ(disk.copy(home.file(QStringLiteral("a/x.jpg")), home.file(QStringLiteral("b/x.jpg")), false, done).code(),
            TStatus::Code::Exists);

  // A folder into itself or one of its folders is refused.
  QDir().mkpath(home.file(QStringLiteral("a/sub")));
  EXPECT_EQ(disk.move(home.file(QStringLiteral("a")), home.file(QStringLiteral("a/sub/a")), false, done).code(),
            TStatus::Code::Invalid);
  // This destination goes through the link, so the check must resolve links before it compares
  // folders.
  EXPECT_EQ(disk.copy(home.file(QStringLiteral("a")), home.file(QStringLiteral("link/sub/a")), false, done).code(),
            TStatus::Code::Invalid);

  // With replace, the old file waits aside until released.
  ASSERT_TRUE(disk.move(home.file(QStringLiteral("a/x.jpg")), home.file(QStringLiteral("b/x.jpg")), true, done).isOk());
  EXPECT_EQ(TestFiles::read(home.file(QStringLiteral("b/x.jpg"))), "new");
  // Done.aside names where the old destination was kept.
  EXPECT_EQ(TestFiles::read(done.aside), "old");
  // Release removes the aside file, after which only x.jpg remains.
  ASSERT_TRUE(TDiskTransfer::release(done).isOk());
  EXPECT_EQ(names(home.file(QStringLiteral("b"))), QStringList{QStringLiteral("x.jpg")});

  // On Linux, / and /proc are mount points while a plain folder is not.
  EXPECT_TRUE(TDiskTransfer::isMountPoint(QStringLiteral("/")));
  EXPECT_TRUE(TDiskTransfer::isMountPoint(QStringLiteral("/proc")));
  EXPECT_FALSE(TDiskTransfer::isMountPoint(home.file(QStringLiteral("a"))));
}

}  // namespace
