#include "catalog/TFileChecksum.h"
#include "catalog/TFileTags.h"

#include "TestFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The checksum as defined, one byte at a time: little-endian 32-bit words,
// the last word padded with zero high-order bytes.
quint32 reference(const QByteArray& bytes) {
  quint32 result = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    result ^= static_cast<quint32>(static_cast<unsigned char>(bytes[i])) << (8 * (i % 4));
  return result;
}

QByteArray pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

}  // namespace

TEST(TFileChecksum, MatchesTheWordXorForEverySizeAroundWordsAndBlocks) {
  TTestDir dir;
  for (const qsizetype size : {0, 1, 3, 4, 5, 127, 128, 139, 255, 4096, 4097, (1 << 20) + 3, 3 * (1 << 20), 8 << 20, (9 << 20) + 5}) {
    const QByteArray bytes = pattern(size);
    TestFiles::write(dir.file(QStringLiteral("f")), bytes);
    EXPECT_EQ(static_cast<quint32>(TFileChecksum::generate(dir.file(QStringLiteral("f")))), reference(bytes))
        << "size " << size;
  }
  // Five bytes: the first four as a word, XOR the fifth as a word of its own.
  TestFiles::write(dir.file(QStringLiteral("five")), QByteArray("\x01\x02\x03\x04\x05", 5));
  EXPECT_EQ(TFileChecksum::generate(dir.file(QStringLiteral("five"))), 0x04030201 ^ 0x05);
  EXPECT_EQ(TFileChecksum::generate(dir.file(QStringLiteral("missing"))), 0);
  EXPECT_EQ(TFileChecksum::generate(dir.path()), 0);  // a folder
}

// A large file is shared out between two readers, one of which reads only
// what is in memory: with parts of the file dropped from memory (starting
// and ending inside the blocks the readers share out), every byte still
// counts exactly once, and a file of odd size keeps its padded last word.
TEST(TFileChecksum, ALargeFilePartlyInMemoryCountsEveryByteOnce) {
  TTestDir dir;
  const QString name = dir.file(QStringLiteral("big"));
  const QByteArray bytes = pattern((12 << 20) + 7);
  TestFiles::write(name, bytes);
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fdatasync(fd), 0);
  for (const off_t from : {off_t{(3 << 20) + 4096 * 3}, off_t{(9 << 20) + 4096 * 5}})
    ASSERT_EQ(::posix_fadvise(fd, from, (1 << 20) + 4096 * 7, POSIX_FADV_DONTNEED), 0);
  EXPECT_EQ(static_cast<quint32>(TFileChecksum::generate(name)), reference(bytes));
  ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
  ::close(fd);
  EXPECT_EQ(static_cast<quint32>(TFileChecksum::generate(name)), reference(bytes)) << "none of it in memory";
}

TEST(TFileChecksum, CoversFilesOfTwoGibibytesAndMore) {
  TTestDir dir;
  const QString name = dir.file(QStringLiteral("big"));
  QFile big(name);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Sparse: only the bytes past 2 GiB are non-zero, at an odd offset.
  const qint64 offset = (qint64(1) << 31) + 5;
  ASSERT_TRUE(big.seek(offset));
  ASSERT_EQ(big.write("\xAA\xBB\xCC", 3), 3);
  big.close();
  // Offset 5 within its word: bytes at positions 1, 2 and 3 of two words.
  const quint32 expected = (0xAAu << 8) ^ (0xBBu << 16) ^ (0xCCu << 24);
  EXPECT_EQ(static_cast<quint32>(TFileChecksum::generate(name)), expected);
}

TEST(TFileChecksum, EqualChecksumsDoNotMakeEqualContent) {
  TTestDir dir;
  const QByteArray bytes = pattern(40);
  TestFiles::write(dir.file(QStringLiteral("a")), bytes);
  TestFiles::write(dir.file(QStringLiteral("padded")), bytes + QByteArray(4, '\0'));
  QByteArray swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 4, swapped.begin() + 4);
  TestFiles::write(dir.file(QStringLiteral("swapped")), swapped);
  TestFiles::write(dir.file(QStringLiteral("copy")), bytes);
  const QString a = dir.file(QStringLiteral("a"));
  for (const char* other : {"padded", "swapped"}) {
    EXPECT_EQ(TFileChecksum::generate(a), TFileChecksum::generate(dir.file(QString::fromLatin1(other))));
    EXPECT_FALSE(TFileChecksum::sameContent(a, dir.file(QString::fromLatin1(other)))) << other;
  }
  EXPECT_TRUE(TFileChecksum::sameContent(a, dir.file(QStringLiteral("copy"))));
  EXPECT_FALSE(TFileChecksum::sameFile(a, dir.file(QStringLiteral("copy"))));
  ASSERT_TRUE(QFile::link(a, dir.file(QStringLiteral("link"))));
  EXPECT_TRUE(TFileChecksum::sameFile(a, dir.file(QStringLiteral("link"))));
  EXPECT_TRUE(TFileChecksum::sameFile(a, dir.path() + QStringLiteral("./a")));
}

// A FIFO or a folder found where a catalogued file was is refused at once:
// an open that waited for a writer would hang every reader of the catalog.
TEST(TFileChecksum, ReadersRefuseWhatIsNotARegularFileWithoutWaiting) {
  TTestDir dir;
  TestFiles::write(dir.file(QStringLiteral("song.mp3")), pattern(64));
  const QString fifo = dir.file(QStringLiteral("pipe.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& odd : {fifo, dir.path()}) {
    EXPECT_EQ(TFileChecksum::generate(odd), 0) << odd.toStdString();
    EXPECT_FALSE(TFileChecksum::sameContent(odd, dir.file(QStringLiteral("song.mp3"))));
    EXPECT_TRUE(TFileTags::readIptc(odd).keywords.isEmpty());
    TFileTags::Id3 tags;
    EXPECT_FALSE(TFileTags::readId3(odd, tags));
  }
  EXPECT_NE(TFileChecksum::generate(dir.file(QStringLiteral("song.mp3"))), 0);
}
