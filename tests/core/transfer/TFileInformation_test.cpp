#include "transfer/TFileInformation.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

QList<TListedFile> listedFiles(const TTestDir& dir, int count) {
  QList<TListedFile> files;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("f%1.txt").arg(i);
    TestFiles::write(dir.file(name), "abc");
    files.append(TListedFile{-1, dir.file(name), name, 0, -1});
  }
  return files;
}

}  // namespace

// Over 100 files each one is shown as it is visited, and a cancel gives
// nothing; up to 100 nothing is shown.
TEST(TFileInformation, SeveralFilesShowProgressOver100) {
  TTestDir dir;
  const QList<TListedFile> files = listedFiles(dir, 101);

  TRecordingProgress quiet;
  const auto hundred = TFileInformation::readSeveral(files.mid(0, 100), nullptr, quiet);
  ASSERT_TRUE(hundred);
  EXPECT_TRUE(quiet.states.isEmpty());
  EXPECT_EQ(hundred->general.value(0).second, QStringLiteral("300 bytes (300 bytes)"));

  TRecordingProgress progress;
  const auto all = TFileInformation::readSeveral(files, nullptr, progress);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->selection.size(), 101);
  ASSERT_FALSE(progress.states.isEmpty());
  EXPECT_EQ(progress.states.first().title, QStringLiteral("Calculating File Information"));
  EXPECT_EQ(progress.states.first().message, QStringLiteral("Processing File 1 of 101"));
  EXPECT_EQ(progress.states.last().message, QStringLiteral("Processing File 101 of 101"));
  EXPECT_FALSE(progress.state().visible);

  TRecordingProgress cancelling(5);
  EXPECT_FALSE(TFileInformation::readSeveral(files, nullptr, cancelling));
  EXPECT_FALSE(cancelling.state().visible);
}
