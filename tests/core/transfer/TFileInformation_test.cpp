/*
 * Checks that reading information for several listed files shows progress only past 100 files and
 * gives no result when cancelled. It also checks that writing music tags to several files changes
 * just the MP3s, with one progress state per MP3. A cancel there keeps the files already written
 * and leaves the rest. Each test makes its own files in a fresh test folder.
 */
#include "transfer/TFileInformation.h"

#include "TestFiles.h"
#include "TestSong.h"

#include <gtest/gtest.h>

namespace {

// Makes count files named f0.txt, f1.txt and so on, each holding the three bytes abc, and lists
// each by full path and bare name with -1, 0, -1 in the remaining fields.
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
  // Three bytes times 100 files gives 300 bytes, which the first general line shows twice.
  EXPECT_EQ(hundred->general.value(0).second, QStringLiteral("300 bytes (300 bytes)"));

  TRecordingProgress progress;
  const auto all = TFileInformation::readSeveral(files, nullptr, progress);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->selection.size(), 101);
  ASSERT_FALSE(progress.states.isEmpty());
  EXPECT_EQ(progress.states.first().title, QStringLiteral("Calculating File Information"));
  // Files are counted from 1, so the messages run from 1 of 101 to 101 of 101.
  EXPECT_EQ(progress.states.first().message, QStringLiteral("Processing File 1 of 101"));
  EXPECT_EQ(progress.states.last().message, QStringLiteral("Processing File 101 of 101"));
  EXPECT_FALSE(progress.state().visible);

  // This progress cancels partway through, and the whole read then gives no result while still
  // hiding the progress.
  TRecordingProgress cancelling(5);
  EXPECT_FALSE(TFileInformation::readSeveral(files, nullptr, cancelling));
  EXPECT_FALSE(cancelling.state().visible);
}

// Music fields for several files go into each MP3 file among them, shown
// file by file; a cancel keeps the files done and leaves the rest.
TEST(TFileInformation, SeveralSongsTaggedWithProgress) {
  TTestDir dir;
  QList<TListedFile> files;
  // A file that is not a song sits between two MP3s, so skipping it and leaving it untouched is
  // checked.
  for (const char* name : {"one.mp3", "picture.jpg", "two.mp3"}) {
    const QString file = dir.file(QString::fromLatin1(name));
    if (file.endsWith(QStringLiteral(".mp3")))
      TestFiles::song(file);
    else
      TestFiles::write(file, "not a song");
    files.append(TListedFile{-1, file, QString::fromLatin1(name), 0, -1});
  }
  // The tag comes in by value and only its title changes, so every other field must survive the
  // write.
  const auto retitle = [](TMusicTag tag) {
    tag.title = QStringLiteral("New Title");
    return tag;
  };

  TRecordingProgress progress;
  ASSERT_TRUE(TFileInformation::writeMusicTags(files, retitle, progress).isOk());
  ASSERT_EQ(progress.states.size(), 2);
  EXPECT_EQ(progress.states[0].message, QStringLiteral("Processing MP3 tags for ") + dir.file(QStringLiteral("one.mp3")));
  EXPECT_EQ(progress.states[1].message, QStringLiteral("Processing MP3 tags for ") + dir.file(QStringLiteral("two.mp3")));
  EXPECT_FALSE(progress.state().visible);
  for (const char* name : {"one.mp3", "two.mp3"}) {
    TMusicTag tag;
    ASSERT_TRUE(TMusicTag::read(dir.file(QString::fromLatin1(name)), tag).isOk());
    EXPECT_EQ(tag.title, QStringLiteral("New Title"));
    EXPECT_EQ(tag.artist, QStringLiteral("The Testers")) << "the other fields are kept";
  }
  EXPECT_EQ(TestFiles::read(dir.file(QStringLiteral("picture.jpg"))), QByteArray("not a song"));

  TRecordingProgress cancelling(2);  // the second file's update is cancelled
  const auto other = [](TMusicTag tag) {
    tag.title = QStringLiteral("Other");
    return tag;
  };
  // The cancel lands on two.mp3's update, so one.mp3 already carries Other while two.mp3 keeps New
  // Title.
  EXPECT_EQ(TFileInformation::writeMusicTags(files, other, cancelling).code(), TStatus::Code::Cancelled);
  for (const char* name : {"one.mp3", "two.mp3"}) {
    TMusicTag tag;
    ASSERT_TRUE(TMusicTag::read(dir.file(QString::fromLatin1(name)), tag).isOk());
    EXPECT_EQ(tag.title, QString::fromLatin1(name) == u"one.mp3" ? QStringLiteral("Other") : QStringLiteral("New Title"));
  }
}
