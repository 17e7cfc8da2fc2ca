/*
 * Checks which files the convert option turns into e-mail copies and how a picture is reduced to a
 * size limit. It also checks that copies are JPEGs written into the temporary folder, with one
 * folder per send. Copies from earlier sends survive later sends until TTempFolder::cleanup
 * removes them all.
 */
#include "viewer/TEmailCopies.h"

#include "common/TTempFolder.h"

#include "TestFiles.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// Saves a noisy RGB32 picture of the given size, so a larger picture gives a larger file.
QString picture(const TTestDir& dir, const QString& name, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  // Noise, so the file's size grows with the picture.
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 7) ^ y, (y * 13) ^ x, (x * y) & 255));
  const QString path = dir.file(name);
  EXPECT_TRUE(image.save(path));
  return path;
}

}  // namespace

TEST(TEmailCopies, TheOptionsSayWhichFilesAreConverted) {
  TTestDir dir;
  const QString small = picture(dir, QStringLiteral("small.png"), QSize(20, 20));
  const QString large = picture(dir, QStringLiteral("large.png"), QSize(400, 400));
  const QString text = dir.file(QStringLiteral("notes.txt"));
  TestFiles::write(text, QByteArray(300 * 1024, 'x'));
  // -1 converts nothing, and 0 converts any picture but not text. 100 converts the large picture
  // but not the small one or a missing file.
  const struct {
    int convert;
    QString file;
    bool wanted;
  } cases[] = {
      {-1, large, false}, {0, small, true},  {0, text, false},
      {100, small, false}, {100, large, true}, {100, dir.file(QStringLiteral("gone.png")), false},
  };
  for (const auto& c : cases) {
    TEmailCopies::TOptions options;
    options.convert = c.convert;
    EXPECT_EQ(TEmailCopies::wanted(c.file, options), c.wanted) << c.convert << " " << qPrintable(c.file);
  }
  EXPECT_EQ(TEmailCopies::reducedSize(QSize(1600, 1200), QSize(800, 600)), QSize(800, 600));
  // With only a width limit, 1200 shrinks to 800, two thirds, so 1600 becomes 1066 after rounding
  // down.
  EXPECT_EQ(TEmailCopies::reducedSize(QSize(1200, 1600), QSize(800, -1)), QSize(800, 1066));
  EXPECT_EQ(TEmailCopies::reducedSize(QSize(300, 200), QSize(800, 600)), QSize(300, 200)) << "never enlarged";
  // -1 on both sides sets no limit, so the size is kept.
  EXPECT_EQ(TEmailCopies::reducedSize(QSize(3000, 20), QSize(-1, -1)), QSize(3000, 20));
}

// Copies are reduced JPEGs named like their pictures; those of an earlier
// send are still there for the mail program, until the program ends.
TEST(TEmailCopies, CopiesStayUntilTheProgramEnds) {
  TTestDir dir;
  const QString photo = picture(dir, QStringLiteral("holiday.png"), QSize(640, 480));
  TEmailCopies::TOptions options;
  options.convert = 0;
  options.limit = QSize(320, 320);
  QString folder;
  QString first;
  // folder starts empty and is filled in by the first copy; passing it back keeps later copies in
  // that send's folder.
  ASSERT_TRUE(TEmailCopies::makeCopy(photo, options, folder, first));
  EXPECT_TRUE(first.startsWith(TTempFolder::path()));
  EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("holiday.jpg"));
  QImageReader reader(first);
  EXPECT_EQ(reader.format(), QByteArray("jpeg"));
  EXPECT_EQ(reader.size(), QSize(320, 240));
  QString again;
  ASSERT_TRUE(TEmailCopies::makeCopy(photo, options, folder, again));
  // A second copy with the same name in one folder gets _2 rather than replacing the first.
  EXPECT_EQ(QFileInfo(again).fileName(), QStringLiteral("holiday_2.jpg")) << "one send, two of one name";

  QString nextSend;
  QString second;
  // An empty folder variable starts a new send folder.
  ASSERT_TRUE(TEmailCopies::makeCopy(photo, options, nextSend, second));
  EXPECT_NE(nextSend, folder);
  EXPECT_TRUE(QFileInfo::exists(first) && QFileInfo::exists(second)) << "the earlier send's copies stay";

  const QString damaged = dir.file(QStringLiteral("damaged.jpg"));
  TestFiles::write(damaged, "\xff\xd8\xff\xe0 not a picture");
  QString none;
  // A file that fails to decode gives false and leaves the output path empty.
  EXPECT_FALSE(TEmailCopies::makeCopy(damaged, options, folder, none));
  EXPECT_TRUE(none.isEmpty());

  TTempFolder::cleanup();
  EXPECT_FALSE(QFileInfo::exists(first) || QFileInfo::exists(second)) << "gone when the program ends";
  EXPECT_TRUE(QFileInfo::exists(photo));
}
