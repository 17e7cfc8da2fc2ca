#include "TestFiles.h"

#include "imaging/TJpegEighth.h"
#include "imaging/TPictureDecoder.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>

namespace {

// Colour gradients, a hard diagonal edge and fine stripes, at a size no
// coding unit divides: edges, chroma and the partial blocks at the border show.
QImage photo(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int stripes = (x / 3 + y / 5) % 2 ? 40 : 0;
      const int edge = x + 2 * y < width ? 0 : 90;
      image.setPixel(x, y,
                     qRgb(std::min(255, x * 255 / width + stripes), y * 200 / height + edge / 2,
                          std::min(255, 255 - x * 255 / width + edge)));
    }
  return image;
}

const QImage& source() {
  static const QImage image = photo(1001, 667);
  return image;
}

// The general decoder's eighth, as the reference.
QImage reference(const QByteArray& jpeg) {
  tjhandle handle = tjInitDecompress();
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  QImage image;
  if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(jpeg.size()), &width, &height,
                          &subsampling, &colourspace) == 0) {
    const tjscalingfactor eighth{1, 8};
    image = QImage(TJSCALED(width, eighth), TJSCALED(height, eighth), QImage::Format_RGB32);
    if (tjDecompress2(handle, data, static_cast<unsigned long>(jpeg.size()), image.bits(), image.width(),
                      static_cast<int>(image.bytesPerLine()), image.height(), TJPF_BGRX,
                      TJFLAG_STOPONWARNING) != 0)
      image = QImage();
  }
  tjDestroy(handle);
  return image;
}

QImage eighth(const QByteArray& jpeg) {
  return TJpegEighth::decode(reinterpret_cast<const unsigned char*>(jpeg.constData()), size_t(jpeg.size()));
}

// The largest and the mean difference of any channel.
std::pair<int, double> difference(const QImage& a, const QImage& b) {
  int largest = 0;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
        largest = std::max(largest, std::abs(d));
        sum += std::abs(d);
      }
    }
  return {largest, sum / (3.0 * a.width() * a.height())};
}

class JpegEighthTest : public ::testing::Test {
 protected:
  TTestDir dir;
  // The test picture through the command-line encoder with these options.
  QByteArray encoded(const QStringList& options, const QImage& image = source()) {
    const QString input = dir.file(QStringLiteral("source.ppm"));
    const QString output = dir.file(QStringLiteral("encoded.jpg"));
    EXPECT_TRUE(image.save(input, "PPM"));
    QFile::remove(output);
    EXPECT_EQ(QProcess::execute(QStringLiteral("cjpeg"),
                                QStringList{QStringLiteral("-quality"), QStringLiteral("90")} + options +
                                    QStringList{QStringLiteral("-outfile"), output, input}),
              0);
    return TestFiles::read(output);
  }
};

TEST_F(JpegEighthTest, MatchesTheGeneralDecoderForEveryCommonLayout) {
  struct TCase {
    QStringList options;
    bool exact;  // without chroma subsampling the result is the same to the bit
  };
  const QList<TCase> cases{
      {{"-sample", "1x1"}, true},
      {{"-grayscale"}, true},
      {{"-sample", "1x1", "-restart", "1"}, true},
      {{"-sample", "2x2"}, false},
      {{"-sample", "2x1"}, false},
      {{"-sample", "1x2"}, false},
      {{"-sample", "2x2", "-restart", "1B"}, false},
  };
  for (const TCase& c : cases) {
    const QByteArray jpeg = encoded(c.options);
    const QImage expected = reference(jpeg);
    ASSERT_FALSE(expected.isNull()) << qPrintable(c.options.join(' '));
    const QImage image = eighth(jpeg);
    ASSERT_FALSE(image.isNull()) << qPrintable(c.options.join(' '));
    ASSERT_EQ(image.size(), QSize(126, 84)) << qPrintable(c.options.join(' '));
    const auto [largest, mean] = difference(image, expected);
    if (c.exact) {
      EXPECT_EQ(largest, 0) << qPrintable(c.options.join(' '));
    } else {
      // Chroma is taken from its blocks' averages: near, not equal, at colour edges.
      EXPECT_LT(mean, 2.0) << qPrintable(c.options.join(' '));
    }
  }
}

TEST_F(JpegEighthTest, LeavesOtherCodingsToTheGeneralDecoder) {
  for (const QStringList& options :
       {QStringList{"-progressive"}, QStringList{"-arithmetic"}, QStringList{"-rgb"}}) {
    const QByteArray jpeg = encoded(options);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_TRUE(eighth(jpeg).isNull()) << qPrintable(options.join(' '));
  }
}

// A byte string replaced in place, found from the back (the scan's end).
QByteArray replacedLast(QByteArray bytes, const QByteArray& what, const QByteArray& by) {
  const qsizetype at = bytes.lastIndexOf(what);
  return at < 0 ? QByteArray() : bytes.replace(at, what.size(), by);
}

TEST_F(JpegEighthTest, DamagedDataIsRefusedHereAndByThePictureDecoder) {
  const QByteArray plain = encoded({"-sample", "2x2"});
  const QByteArray restarts = encoded({"-sample", "2x2", "-restart", "1"});
  QByteArray badCode = plain;
  // Sixty-four one bits: no code of any table is all ones.
  badCode.replace(badCode.size() / 2, 16, QByteArray("\xFF\x00", 2).repeated(8));
  struct TCase {
    const char* what;
    QByteArray bytes;
  };
  const QList<TCase> cases{
      {"cut in the middle", plain.left(plain.size() / 2)},
      {"end marker missing", plain.left(plain.size() - 2)},
      {"stray bytes before the end", replacedLast(plain, "\xFF\xD9", "\x12\x34\xFF\xD9")},
      {"restart marker missing", replacedLast(restarts, "\xFF\xD3", QByteArray())},
      {"restart markers out of order", replacedLast(restarts, "\xFF\xD3", "\xFF\xD5")},
      {"bad Huffman code", badCode},
  };
  for (const TCase& c : cases) {
    ASSERT_FALSE(c.bytes.isEmpty()) << c.what;
    EXPECT_TRUE(eighth(c.bytes).isNull()) << c.what;
    // The picture decoder then asks the general decoder, which refuses it too:
    // a damaged photo never becomes a thumbnail.
    const QString path = dir.file(QStringLiteral("damaged.jpg"));
    TestFiles::write(path, c.bytes);
    const TDecodedPicture picture =
        TPictureDecoder::decode(path, QSize(100, 60), TPictureDecoder::TSize::Fast);
    EXPECT_FALSE(picture.ok()) << c.what;
    EXPECT_FALSE(picture.error.isEmpty()) << c.what;
  }
  EXPECT_TRUE(eighth(QByteArray("\xFF\xD8\xFF\xD9", 4)).isNull());
  EXPECT_TRUE(eighth(QByteArray()).isNull());
}

}  // namespace
