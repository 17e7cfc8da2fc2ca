#include "media/TMusicTag.h"

#include "TestFiles.h"
#include "TestSong.h"

#include <QFile>

#include <gtest/gtest.h>

// Writing a tag changes the fields given and keeps the rest of the file's
// tag; a file the tag library cannot tag is left as it was.
TEST(TMusicTag, WritesBesideAndKeepsTheRest) {
  TTestDir dir;
  const QString song = dir.file(QStringLiteral("song.mp3"));
  TestFiles::song(song);
  TMusicTag tag;
  ASSERT_TRUE(TMusicTag::read(song, tag).isOk());
  EXPECT_EQ(tag.artist, QStringLiteral("The Testers"));
  tag.title = QStringLiteral("Zażółć");
  tag.year = 2024;
  tag.track = 3;
  ASSERT_TRUE(TMusicTag::write(song, tag).isOk());
  TMusicTag again;
  ASSERT_TRUE(TMusicTag::read(song, again).isOk());
  EXPECT_EQ(again, tag);
  EXPECT_EQ(again.album, QStringLiteral("Seeds"));

  const QString text = dir.file(QStringLiteral("notes.mp3"));
  TestFiles::write(text, "not a song");
  EXPECT_FALSE(TMusicTag::write(text, tag).isOk());
  EXPECT_EQ(TestFiles::read(text), QByteArray("not a song"));
  EXPECT_FALSE(TMusicTag::write(dir.file(QStringLiteral("missing.mp3")), tag).isOk());
  EXPECT_TRUE(TMusicTag::genres().contains(QStringLiteral("Jazz")));
}
