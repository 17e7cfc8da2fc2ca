/*
 * Checks the multi-frame reader and writer entirely in memory: flat-colour frames with delays are
 * written as GIF or TIFF into a byte array, then read back and compared pixel by pixel. One test
 * edits the frames it read (reordering, deleting, changing a delay) and writes them again, so the
 * round trip must keep order, delays and sizes. Others check that clear GIF pixels stay clear and
 * that TIFF pages keep their own sizes. Damaged bytes, a mismatched kind, an empty frame list or
 * TKind::None must all fail with a message, and kindOf judges by the last suffix in any letter
 * case.
 */
#include "imaging/TMultiFrameFile.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using TMultiFrameFile::TKind;

// One colour over the whole image, so any pixel read back tells which frame it came from.
QImage filled(QRgb colour, QSize size = QSize(8, 6)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

const QRgb kRed = qRgb(220, 20, 20), kGreen = qRgb(20, 200, 40), kBlue = qRgb(30, 40, 210);

TEST(MultiFrameFileTest, AGifOfThreeFramesEditedAndSavedReadsBackFrameByFrame) {
  QByteArray bytes;
  ASSERT_TRUE(TMultiFrameFile::write({{filled(kRed), 10}, {filled(kGreen), 20}, {filled(kBlue), 30}}, TKind::Gif,
                                     &bytes));
  QList<TFrame> frames;
  ASSERT_TRUE(TMultiFrameFile::read(bytes, TKind::Gif, &frames));
  ASSERT_EQ(frames.size(), 3);
  // The edits: the last frame moved to the front, the green one deleted, a
  // new delay for the first.
  frames.move(2, 0);
  // After the move the order is blue, red, green, so index 2 is the green frame.
  frames.removeAt(2);
  frames[0].delay = 75;
  QByteArray saved;
  const TStatus written = TMultiFrameFile::write(frames, TKind::Gif, &saved);
  ASSERT_TRUE(written) << written.message().toStdString();
  ASSERT_TRUE(saved.startsWith("GIF89a"));
  QList<TFrame> back;
  ASSERT_TRUE(TMultiFrameFile::read(saved, TKind::Gif, &back));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].image.pixel(3, 3), kBlue);
  EXPECT_EQ(back[0].delay, 75);
  EXPECT_EQ(back[1].image.pixel(3, 3), kRed);
  // The red frame keeps the delay of 10 from the first write, since only the first frame was given
  // a new one.
  EXPECT_EQ(back[1].delay, 10);
  EXPECT_EQ(back[1].image.size(), QSize(8, 6));
}

TEST(MultiFrameFileTest, ClearPixelsOfAGifFrameStayClear) {
  QImage frame(4, 4, QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  frame.setPixel(1, 1, qRgba(200, 10, 10, 255));
  QByteArray bytes;
  ASSERT_TRUE(TMultiFrameFile::write({{frame, 5}, {filled(kGreen, QSize(4, 4)), 5}}, TKind::Gif, &bytes));
  QList<TFrame> back;
  ASSERT_TRUE(TMultiFrameFile::read(bytes, TKind::Gif, &back));
  ASSERT_EQ(back.size(), 2);
  // Pixel (0, 0) was left transparent, while (1, 1) was opaque red.
  EXPECT_EQ(qAlpha(back[0].image.pixel(0, 0)), 0);
  EXPECT_EQ(back[0].image.pixel(1, 1), qRgb(200, 10, 10));
  EXPECT_EQ(back[1].image.pixel(0, 0), kGreen);
}

TEST(MultiFrameFileTest, TiffPagesOfDifferentSizesReadBack) {
  QByteArray bytes;
  ASSERT_TRUE(TMultiFrameFile::write({{filled(kRed), 0}, {filled(kBlue, QSize(5, 9)), 0}}, TKind::Tiff, &bytes));
  QList<TFrame> back;
  const TStatus read = TMultiFrameFile::read(bytes, TKind::Tiff, &back);
  ASSERT_TRUE(read) << read.message().toStdString();
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].image.size(), QSize(8, 6));
  EXPECT_EQ(back[0].image.pixel(2, 2), kRed);
  EXPECT_EQ(back[1].image.size(), QSize(5, 9));
  EXPECT_EQ(back[1].image.pixel(4, 8), kBlue);
}

TEST(MultiFrameFileTest, DamagedFilesAndWrongNamesAreRefusedWithAReason) {
  QByteArray gif, tiff;
  ASSERT_TRUE(TMultiFrameFile::write({{filled(kRed), 10}, {filled(kGreen), 10}}, TKind::Gif, &gif));
  ASSERT_TRUE(TMultiFrameFile::write({{filled(kRed), 0}}, TKind::Tiff, &tiff));
  const struct {
    const char* name;
    QByteArray bytes;
    TKind kind;
  } cases[] = {
      {"GIF cut short", gif.left(gif.size() / 2), TKind::Gif},
      {"not a GIF", QByteArray("GIF-not really"), TKind::Gif},
      {"TIFF cut short", tiff.left(40), TKind::Tiff},
      {"not a TIFF", QByteArray(64, 'x'), TKind::Tiff},
      {"neither kind", gif, TKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<TFrame> frames;
    const TStatus status = TMultiFrameFile::read(c.bytes, c.kind, &frames);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message().isEmpty());
  }
  QByteArray out;
  EXPECT_FALSE(TMultiFrameFile::write({}, TKind::Gif, &out));
  EXPECT_FALSE(TMultiFrameFile::write({{filled(kRed), 0}}, TKind::None, &out));
  EXPECT_EQ(TMultiFrameFile::kindOf(QStringLiteral("/a/B.GIF")), TKind::Gif);
  EXPECT_EQ(TMultiFrameFile::kindOf(QStringLiteral("b.Tiff")), TKind::Tiff);
  // Only the final suffix counts, so ".gif" in the middle of the name is ignored.
  EXPECT_EQ(TMultiFrameFile::kindOf(QStringLiteral("b.gif.png")), TKind::None);
}

}  // namespace
