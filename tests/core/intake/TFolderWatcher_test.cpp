/*
 * Tests the folder watcher only through its two signals and its public calls. Each test points a
 * watcher at a temporary folder, attaches a Recorder, changes the disk, and then runs the Qt event
 * loop with spin or spinUntil so that the watcher's notifications can be delivered before anything
 * is checked. The cases cover a file written slowly, moves, renames, rewrites and deletes, a burst
 * of 500 files written from another thread, the name comparison newNames on its own, and a folder
 * that is missing or is removed while watched.
 */
#include "intake/TFolderWatcher.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Collects what a watcher reports while the event loop runs.
struct Recorder {
  QStringList files;
  bool gone = false;

  // files only grows across signals, so a test that wants a fresh count clears it itself; gone
  // stays true once set.
  explicit Recorder(TFolderWatcher& watcher) {
    QObject::connect(&watcher, &TFolderWatcher::filesArrived,
                     [this](const QStringList& arrived) { files += arrived; });
    QObject::connect(&watcher, &TFolderWatcher::folderGone, [this] { gone = true; });
  }
};

// Runs the event loop for ms.
void spin(int ms) {
  QEventLoop loop;
  // The timer is parented to this loop, so quit ends only this loop, and exec blocks here while it
  // delivers pending events.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done() or 10 s.
template <typename Done>
bool spinUntil(Done done) {
  // Polls in 20 ms slices for at most 10000 ms, then tests done() once more, so a success in the
  // last slice still counts.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) spin(20);
  return done();
}

TEST(FolderWatcher, AFileSlowlyWrittenIsShownOnceAfterItsLastStep) {
  TTestDir dir;
  TFolderWatcher watcher;
  ASSERT_TRUE(watcher.watch(dir.path())) << watcher.error().toStdString();
  Recorder recorder(watcher);
  QFile file(dir.file(QStringLiteral("scan.jpg")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Each step is flushed and followed by a 150 ms wait while the file is still open, so a report
  // here means the watcher showed a half-written file.
  for (const char* step : {"first part ", "second part ", "last part"}) {
    file.write(step);
    file.flush();
    spin(150);
    EXPECT_TRUE(recorder.files.isEmpty()) << "shown while still being written";
  }
  file.close();
  ASSERT_TRUE(spinUntil([&] { return !recorder.files.isEmpty(); }));
  // The extra 100 ms gives a second report time to arrive; the exact list comparison then proves
  // there was only one.
  spin(100);
  EXPECT_EQ(recorder.files, QStringList{dir.file(QStringLiteral("scan.jpg"))});
}

// What happens in the folder, and whether it is a new file.
TEST(FolderWatcher, OnlyCompleteFilesNewToTheFolderAreShown) {
  TTestDir dir;
  TTestDir outside;
  TestFiles::write(dir.file(QStringLiteral("old.jpg")), "old");
  TestFiles::write(outside.file(QStringLiteral("moved.jpg")), "moved");
  TFolderWatcher watcher;
  ASSERT_TRUE(watcher.watch(dir.path()));
  Recorder recorder(watcher);
  // The cases run in order and build on each other: renamed.jpg exists only after the second case,
  // and the moved.jpg deleted in the fourth is written again in the last.
  const struct {
    const char* what;
    std::function<void()> act;
    const char* shown;  // "" for nothing
  } cases[] = {
      {"moved in from another folder",
       [&] {
         ASSERT_TRUE(
             QFile::rename(outside.file(QStringLiteral("moved.jpg")), dir.file(QStringLiteral("moved.jpg"))));
       },
       "moved.jpg"},
      {"renamed inside the folder",
       [&] {
         ASSERT_TRUE(
             QFile::rename(dir.file(QStringLiteral("old.jpg")), dir.file(QStringLiteral("renamed.jpg"))));
       },
       ""},
      {"written again", [&] { TestFiles::write(dir.file(QStringLiteral("renamed.jpg")), "again"); }, ""},
      {"deleted", [&] { ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("moved.jpg")))); }, ""},
      {"a sub-folder's file", [&] { TestFiles::write(dir.file(QStringLiteral("sub/inner.jpg")), "inner"); },
       ""},
      {"written anew after a delete",
       [&] { TestFiles::write(dir.file(QStringLiteral("moved.jpg")), "anew"); }, "moved.jpg"},
  };
  for (const auto& c : cases) {
    // Cleared per case, so each expectation sees only what that case's act caused during its 300
    // ms wait.
    recorder.files.clear();
    c.act();
    spin(300);
    // An empty shown string means nothing may be reported; otherwise exactly that one full path is
    // expected.
    const QStringList expected =
        *c.shown ? QStringList{dir.file(QString::fromLatin1(c.shown))} : QStringList{};
    EXPECT_EQ(recorder.files, expected) << c.what;
  }
}

TEST(FolderWatcher, ABurstOf500FilesShowsEachOnce) {
  TTestDir dir;
  TFolderWatcher watcher;
  ASSERT_TRUE(watcher.watch(dir.path()));
  Recorder recorder(watcher);
  constexpr int kFiles = 500;
  // Written on another thread while this one reads the events.
  std::thread writer([&dir] {
    for (int i = 0; i < kFiles; ++i) {
      // Names run from burst000 to burst499, zero-padded to three digits, and each QFile closes
      // when it leaves scope at the end of the iteration.
      QFile file(dir.file(QStringLiteral("burst%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
      if (file.open(QIODevice::WriteOnly)) file.write("picture bytes");
    }
  });
  const bool all = spinUntil([&] { return recorder.files.size() >= kFiles; });
  // The writer is joined only after waiting; the 200 ms spin then catches late duplicates before
  // the size and the deduplicated size are both held to 500.
  writer.join();
  spin(200);
  ASSERT_TRUE(all) << recorder.files.size();
  EXPECT_EQ(recorder.files.size(), kFiles);
  QStringList unique = recorder.files;
  unique.removeDuplicates();
  EXPECT_EQ(unique.size(), kFiles);
}

TEST(FolderWatcher, ListsAreComparedAsSets) {
  const auto set = [](std::initializer_list<const char*> names) {
    QSet<QString> made;
    for (const char* name : names) made.insert(QString::fromLatin1(name));
    return made;
  };
  // b is not new for having moved up a place: only d and e are.
  EXPECT_EQ(TFolderWatcher::newNames(set({"a", "b", "c"}), set({"b", "c", "d", "e"})),
            (QStringList{QStringLiteral("d"), QStringLiteral("e")}));
  EXPECT_TRUE(TFolderWatcher::newNames(set({"a", "b"}), set({"a"})).isEmpty());
  EXPECT_EQ(TFolderWatcher::newNames({}, set({"z", "m"})),
            (QStringList{QStringLiteral("m"), QStringLiteral("z")}));
}

TEST(FolderWatcher, AMissingOrVanishedFolderEndsTheWatch) {
  TFolderWatcher watcher;
  // A failed watch sets error and leaves the watcher inactive, and the same watcher is then used
  // again for a real folder.
  EXPECT_FALSE(watcher.watch(QStringLiteral("/nonexistent/folder")));
  EXPECT_FALSE(watcher.error().isEmpty());
  EXPECT_FALSE(watcher.active());

  TTestDir dir;
  const QString folder = dir.file(QStringLiteral("watched"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(watcher.watch(folder));
  Recorder recorder(watcher);
  // Removes the watched folder itself, which must end in folderGone and an inactive watcher.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  EXPECT_TRUE(spinUntil([&] { return recorder.gone; }));
  EXPECT_FALSE(watcher.active());
}

}  // namespace
