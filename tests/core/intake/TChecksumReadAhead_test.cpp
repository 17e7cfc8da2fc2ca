#include "intake/TChecksumReadAhead.h"

#include "catalog/TFileChecksum.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Files whose checksums all differ: lengths that end on and off a word.
QStringList writeFiles(const TTestDir& dir, const QString& prefix, int n) {
  QStringList names;
  for (int i = 0; i < n; ++i) {
    names << dir.file(QStringLiteral("%1%2.jpg").arg(prefix).arg(i));
    TestFiles::write(names.last(), QByteArray(i + 1, static_cast<char>('a' + i)) + prefix.toUtf8());
  }
  return names;
}

}  // namespace

TEST(TChecksumReadAhead, HandsBackEachFilesOwnChecksum) {
  TTestDir dir;
  QStringList names = writeFiles(dir, QStringLiteral("f"), 12);
  names.insert(3, dir.file(QStringLiteral("gone.jpg")));  // unreadable: 0, as when read in place
  const QString unqueued = writeFiles(dir, QStringLiteral("u"), 1).first();

  TChecksumReadAhead readAhead;
  readAhead.start(names);
  struct Case {
    QString name;
    const char* why;
  };
  const QList<Case> cases = {
      {names[0], "the first"},          {names[1], "the next in order"},
      {names[3], "a missing file"},     {names[6], "after files passed over"},
      {unqueued, "a file not queued"},  {names[7], "the queue goes on after it"},
      {names[2], "one passed over before"}, {names[12], "the last"},
  };
  for (const Case& c : cases) {
    const qint32 expected = TFileChecksum::generate(c.name);
    EXPECT_EQ(readAhead.take(c.name), expected) << c.why;
  }
  EXPECT_EQ(TFileChecksum::generate(names[3]), 0);

  // The next folder's files replace whatever was left of the last.
  const QStringList next = writeFiles(dir, QStringLiteral("n"), 5);
  readAhead.start(names.mid(0, 4));
  readAhead.start(next);
  for (const QString& name : next) EXPECT_EQ(readAhead.take(name), TFileChecksum::generate(name)) << name.toStdString();
}

TEST(TChecksumReadAhead, StopsWithFilesStillQueued) {
  TTestDir dir;
  const QStringList names = writeFiles(dir, QStringLiteral("f"), 200);
  {
    TChecksumReadAhead readAhead;
    readAhead.start(names);
    EXPECT_EQ(readAhead.take(names[1]), TFileChecksum::generate(names[1]));
  }  // the destructor returns without reading the rest
  TChecksumReadAhead idle;  // and one that was never given work
}
