/*
 * Tests the reader that extracts the merged picture from layered image files built in memory. file
 * writes a big-endian header of signature, version, reserved bytes, channel count, height, width,
 * depth and mode. It follows this with an empty colour-mode section, a four-byte resource section,
 * an empty layer section, the compression code, and the planes, either raw or as one PackBits run
 * per row. One test decodes RGB, RGB with alpha and grey files; the other checks that each
 * unsupported or damaged file gives a null image and a non-empty error.
 */
#include "imaging/TPsdComposite.h"

#include <gtest/gtest.h>

namespace {

void put(QByteArray& bytes, quint64 value, int size) {
  // Writes the lowest size bytes of value, most significant first; put(bytes, 0x0102, 2) appends
  // 0x01 then 0x02.
  for (int i = size - 1; i >= 0; --i) bytes += char((value >> (8 * i)) & 0xFF);
}

// A layered image file with no layers: the header, three empty sections and
// the merged picture, planar, one plane a channel.
QByteArray file(int channels, int width, int height, int depth, int mode, int compression,
                const QList<QByteArray>& planes) {
  QByteArray bytes("8BPS");
  put(bytes, 1, 2);
  bytes += QByteArray(6, '\0');
  put(bytes, channels, 2);
  put(bytes, height, 4);
  put(bytes, width, 4);
  put(bytes, depth, 2);
  put(bytes, mode, 2);
  put(bytes, 0, 4);  // colour-mode data
  put(bytes, 4, 4);  // resources, skipped unread
  bytes += "junk";
  put(bytes, 0, 4);  // layers
  put(bytes, compression, 2);
  if (compression == 0) {
    for (const QByteArray& plane : planes) bytes += plane;
    return bytes;
  }
  // PackBits, one run for the whole row: -(width - 1), then the byte.
  QByteArray rows;
  // The row byte counts, two per row, go into bytes right after the compression code, while the
  // runs collect in rows. The runs are appended last because the count table must come before the
  // data.
  for (const QByteArray& plane : planes)
    for (int y = 0; y < height; ++y) {
      put(bytes, 2, 2);
      // For width 5 the control byte is char(-4), which PackBits reads as 1 - (-4) = 5 copies of
      // the next byte.
      rows += char(1 - width);
      // Only the row's first byte is used, which is enough because every plane built here is a
      // single value.
      rows += plane[y * width];
    }
  return bytes + rows;
}

QByteArray plane(int width, int height, char value) {
  return QByteArray(width * height, value);
}

TEST(PsdCompositeTest, ReadsTheMergedPictureOfGreyAndRgbFiles) {
  const struct {
    const char* name;
    int channels, mode, compression;
    QRgb expected;
  } cases[] = {
      {"rgb, raw", 3, 3, 0, qRgb(200, 100, 50)},
      {"rgb with alpha, packed", 4, 3, 1, qRgb(200, 100, 50)},
      {"grey, packed", 1, 1, 1, qRgb(200, 200, 200)},
  };
  for (const auto& c : cases) {
    QList<QByteArray> planes{plane(5, 3, char(200)), plane(5, 3, char(100)), plane(5, 3, char(50)),
                             plane(5, 3, char(255))};
    // Trimming keeps the first channels planes: 3 gives RGB (200, 100, 50), 4 adds alpha 255, and
    // 1 leaves only the 200 plane, read as grey 200.
    planes.resize(c.channels);
    QString error;
    const QImage image =
        TPsdComposite::read(file(c.channels, 5, 3, 8, c.mode, c.compression, planes), &error);
    ASSERT_FALSE(image.isNull()) << c.name << ": " << qPrintable(error);
    EXPECT_EQ(image.size(), QSize(5, 3)) << c.name;
    // The bottom-right pixel (4, 2) checks that the last row and column were decoded, not only the
    // start.
    EXPECT_EQ(image.pixel(4, 2), c.expected) << c.name;
  }
}

TEST(PsdCompositeTest, RefusesWhatItCannotShowWithAReason) {
  const QList<QByteArray> rgb{plane(4, 4, 1), plane(4, 4, 2), plane(4, 4, 3)};
  const QByteArray good = file(3, 4, 4, 8, 3, 0, rgb);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"32 bits", file(3, 4, 4, 32, 3, 0, rgb)},
      {"16 bits cut short", file(3, 4, 4, 16, 3, 0, rgb)},
      {"CMYK", file(4, 4, 4, 8, 4, 0, rgb + QList<QByteArray>{plane(4, 4, 4)})},
      {"cut short", good.left(good.size() - 5)},
      {"zip-compressed", file(3, 4, 4, 8, 3, 2, rgb)},
      {"huge claimed size", file(3, 300000, 300000, 8, 3, 0, rgb)},
      {"packed run past the row",
       [] {
         QByteArray bytes = file(1, 4, 1, 8, 1, 1, {plane(4, 1, 9)});
         // The last two bytes are the single row's control byte and value; -9 asks for 1 - (-9) =
         // 10 copies into a row of 4.
         bytes[bytes.size() - 2] = char(-9);  // a run of 10 into a row of 4
         return bytes;
       }()},
      {"not this format", QByteArray("GIF89a")},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_TRUE(TPsdComposite::read(c.bytes, &error).isNull()) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
  }
}

}  // namespace
