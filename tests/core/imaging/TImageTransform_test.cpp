#include "imaging/TImageTransform.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <exiv2/exiv2.hpp>

#include <cmath>

namespace {

using TImageTransform::TTransform;

// Every pixel differs from its neighbours, so any misplaced pixel shows.
QImage pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * 7 + y * 13) % 256));
  return image;
}

QByteArray encode(const QImage& image, int subsampling = TJSAMP_444) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                        rgb.height(), TJPF_RGB, &out, &size, subsampling, 95, 0),
            0);
  QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

QImage decode(const QByteArray& jpeg) {
  tjhandle handle = tjInitDecompress();
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  EXPECT_EQ(tjDecompressHeader3(handle, data, jpeg.size(), &width, &height, &subsampling, &colourspace), 0);
  QImage image(width, height, QImage::Format_RGB888);
  EXPECT_EQ(tjDecompress2(handle, data, jpeg.size(), image.bits(), width,
                          static_cast<int>(image.bytesPerLine()), height, TJPF_RGB, 0),
            0);
  tjDestroy(handle);
  return image;
}

// The mean difference of the channels, small for the same picture after a
// lossy step; a size mismatch counts as 255.
double difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// The coded image data: everything from the first scan on.
QByteArray scanData(const QByteArray& jpeg) {
  return jpeg.mid(jpeg.indexOf("\xFF\xDA"));
}

const TTransform kAll[] = {{false, 0}, {false, 1}, {false, 2}, {false, 3},
                           {true, 0},  {true, 1},  {true, 2},  {true, 3}};

std::unique_ptr<Exiv2::Image> metadata(const QByteArray& jpeg) {
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
  image->readMetadata();
  return std::unique_ptr<Exiv2::Image>(image.release());
}

// A camera picture stored lying on its side (orientation 6: shown turned
// right), with the metadata a collection relies on and an embedded thumbnail.
QByteArray cameraPicture(const QImage& stored, int orientation) {
  const QByteArray plain = encode(stored);
  auto image =
      Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.constData()), plain.size());
  image->readMetadata();
  Exiv2::ExifData exif;
  exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
  exif["Exif.Image.Make"] = "Tallycam";
  exif["Exif.Photo.DateTimeOriginal"] = "2021:06:01 12:30:00";
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(stored.width());
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(stored.height());
  const QByteArray thumb = encode(stored.scaled(16, 8));
  Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                          thumb.size());
  image->setExifData(exif);
  Exiv2::IptcData iptc;
  iptc["Iptc.Application2.Keywords"] = "harbour";
  image->setIptcData(iptc);
  Exiv2::XmpData xmp;
  xmp["Xmp.dc.subject"] = "boats";
  image->setXmpData(xmp);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  io.open();
  const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
  return QByteArray(reinterpret_cast<const char*>(buffer.pData_), buffer.size_);
}

}  // namespace

// The eight ways compose like the pictures they make, and each has its inverse.
TEST(TImageTransform, TransformsComposeAndInvertOnPixels) {
  const QImage image = pattern(5, 3);
  for (const TTransform& a : kAll) {
    EXPECT_EQ(TImageTransform::apply(TImageTransform::apply(image, a), a.inverse()), image)
        << a.flip << a.quarters;
    for (const TTransform& b : kAll)
      EXPECT_EQ(TImageTransform::apply(TImageTransform::apply(image, a), b),
                TImageTransform::apply(image, a.then(b)))
          << a.flip << a.quarters << " then " << b.flip << b.quarters;
  }
  EXPECT_EQ(TImageTransform::apply(image, TTransform::rotateClockwise(90)).size(), QSize(3, 5));
  EXPECT_EQ(TImageTransform::apply(image, TTransform::rotateClockwise(90)).pixel(2, 0), image.pixel(0, 0));
  EXPECT_EQ(TImageTransform::apply(image, TTransform::verticalFlip()).pixel(0, 0), image.pixel(0, 2));
  // The EXIF orientations, as the standard draws them.
  const QImage rightTurned = TImageTransform::apply(image, TTransform::rotateClockwise(270));
  EXPECT_EQ(TImageTransform::apply(rightTurned, TTransform::fromExifOrientation(6)), image);
  const QImage transposed = TImageTransform::apply(image, TTransform::fromExifOrientation(5));
  EXPECT_EQ(transposed.pixel(2, 4), image.pixel(4, 2));
}

// Four quarter turns of a JPEG give back the same coded data, and each turn
// moves the pixels where a turn of the decoded picture puts them.
TEST(TImageTransform, LosslessTurnsKeepTheCodedData) {
  for (const int subsampling : {TJSAMP_444, TJSAMP_420}) {
    const QByteArray original = encode(pattern(64, 48), subsampling);
    QByteArray turned = original;
    for (int i = 0; i < 4; ++i) {
      const TImageTransform::TResult result =
          TImageTransform::jpeg(turned, TTransform::rotateClockwise(90), true, 0);
      ASSERT_TRUE(result.ok()) << result.error.toStdString();
      EXPECT_TRUE(result.lossless);
      EXPECT_EQ(result.size, i % 2 == 0 ? QSize(48, 64) : QSize(64, 48));
      if (subsampling == TJSAMP_444) {
        EXPECT_LE(difference(decode(result.bytes),
                             TImageTransform::apply(decode(turned), TTransform::rotateClockwise(90))),
                  2);
      }
      turned = result.bytes;
    }
    EXPECT_EQ(scanData(turned), scanData(original)) << subsampling;
  }
}

// A size that is no multiple of the coded blocks is never trimmed: without a
// quality the turn is refused, with one the picture is encoded again whole.
TEST(TImageTransform, ImperfectSizesAreEncodedAgainOrRefused) {
  const QImage image = pattern(61, 45);
  const QByteArray original = encode(image, TJSAMP_420);
  const TImageTransform::TResult refused =
      TImageTransform::jpeg(original, TTransform::rotateClockwise(90), true, 0);
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error.isEmpty());
  for (const TTransform& t : kAll) {
    const TImageTransform::TResult result = TImageTransform::jpeg(original, t, true, 95);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Only a transposition never meets a partial block.
    EXPECT_EQ(result.lossless, t.isIdentity() || t == (TTransform{true, 3}));
    EXPECT_EQ(result.size, t.swapsSides() ? QSize(45, 61) : QSize(61, 45));
    EXPECT_LE(difference(decode(result.bytes), TImageTransform::apply(decode(original), t)), 8);
  }
  // With lossless turns switched off, even a fitting size is encoded again.
  const TImageTransform::TResult encoded =
      TImageTransform::jpeg(encode(pattern(64, 48)), TTransform::horizontalFlip(), false, 90);
  ASSERT_TRUE(encoded.ok());
  EXPECT_FALSE(encoded.lossless);
}

// A camera picture turns as it is shown, is tagged upright afterwards and
// keeps its metadata; the old embedded thumbnail goes.
TEST(TImageTransform, ExifOrientationIsTakenIntoThePixelsAndMetadataStays) {
  const QImage stored = pattern(64, 32);
  for (const bool lossless : {true, false}) {
    const QByteArray camera = cameraPicture(stored, 6);
    const TImageTransform::TResult result =
        TImageTransform::jpeg(camera, TTransform::rotateClockwise(90), lossless, 95);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.lossless, lossless);
    // Shown turned right, then turned right again: upside down from the stored pixels.
    EXPECT_EQ(result.size, QSize(64, 32));
    EXPECT_LE(difference(decode(result.bytes), TImageTransform::apply(decode(encode(stored)), {false, 2})),
              lossless ? 1 : 8);
    const auto after = metadata(result.bytes);
    const Exiv2::ExifData& exif = after->exifData();
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"))->toLong(), 1);
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Tallycam");
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"))->toString(), "2021:06:01 12:30:00");
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"))->toLong(), 64);
    EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0);
    EXPECT_EQ(after->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Keywords"))->toString(), "harbour");
    EXPECT_EQ(after->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.subject"))->toString(), "boats");
  }
  // A picture shown turned left comes out as shown, turned a quarter further.
  const TImageTransform::TResult upright =
      TImageTransform::jpeg(cameraPicture(stored, 8), TTransform::rotateClockwise(90), true, 0);
  ASSERT_TRUE(upright.ok());
  EXPECT_LE(difference(decode(upright.bytes), decode(encode(stored))), 1);
}

// Other formats are decoded upright, turned and written in their own format.
TEST(TImageTransform, OtherFormatsAreEncodedAgainInTheirFormat) {
  const QImage image = pattern(7, 4).convertToFormat(QImage::Format_RGB32);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  const TImageTransform::TResult result =
      TImageTransform::encoded(png, "png", TTransform::rotateClockwise(270), 0);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_EQ(QImage::fromData(result.bytes, "PNG").convertToFormat(QImage::Format_RGB32),
            TImageTransform::apply(image, TTransform::rotateClockwise(270)));
  EXPECT_FALSE(TImageTransform::encoded("not a picture", "png", TTransform::horizontalFlip(), 0).ok());
}

// A crop on the coded blocks keeps their pixels exactly and the metadata;
// an edge off the blocks or a picture stored turned is refused.
TEST(TImageTransform, LosslessCropsKeepTheBlocksOrAreRefused) {
  const QImage stored = pattern(64, 48);
  const QByteArray camera = cameraPicture(stored, 1);
  const TImageTransform::TResult cut = TImageTransform::jpegCrop(camera, QRect(16, 8, 30, 37));
  ASSERT_TRUE(cut.ok()) << cut.error.toStdString();
  EXPECT_TRUE(cut.lossless);
  EXPECT_EQ(cut.size, QSize(30, 37));
  EXPECT_LE(difference(decode(cut.bytes), decode(camera).copy(16, 8, 30, 37)), 0.01);
  const auto after = metadata(cut.bytes);
  EXPECT_EQ(after->exifData().findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Tallycam");
  EXPECT_EQ(after->exifData().findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"))->toLong(), 30);
  EXPECT_EQ(Exiv2::ExifThumbC(after->exifData()).copy().size_, 0);
  // Clipped to the picture.
  EXPECT_EQ(TImageTransform::jpegCrop(camera, QRect(32, 40, 100, 100)).size, QSize(32, 8));

  struct Case {
    const char* name;
    QByteArray file;
    QRect rect;
  };
  const Case refused[] = {
      {"left edge off the blocks", camera, QRect(3, 8, 20, 20)},
      {"top edge off 4:2:0 blocks", encode(stored, TJSAMP_420), QRect(16, 8, 20, 20)},
      {"outside", camera, QRect(100, 100, 5, 5)},
      {"stored turned", cameraPicture(stored, 6), QRect(0, 0, 16, 16)},
      {"not a picture", QByteArray("nothing"), QRect(0, 0, 8, 8)},
  };
  for (const Case& c : refused) {
    const TImageTransform::TResult result = TImageTransform::jpegCrop(c.file, c.rect);
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_FALSE(result.error.isEmpty()) << c.name;
  }
}

// A print resolution given goes into the JFIF header and, where the file
// has EXIF, into its X/YResolution; without one the source's density stays.
// The resolution a file records is read back from either.
TEST(TImageTransform, PrintResolutionIsWrittenIntoJpegs) {
  const QImage picture = pattern(16, 16).convertToFormat(QImage::Format_RGB32);
  struct Case {
    const char* name;
    QByteArray source;
    int given;
    int expected;
    bool exif;
  };
  QByteArray dense = encode(picture);  // JFIF: 1:1, no unit
  ASSERT_EQ(TImageTransform::pixelsPerInch(dense), 0);
  dense[13] = 2;  // 118 per centimetre: 300 per inch
  dense[14] = 0;
  dense[15] = 118;
  dense[16] = 0;
  dense[17] = 118;
  const Case cases[] = {
      {"given, no EXIF", encode(picture), 300, 300, false},
      {"given, with EXIF", cameraPicture(picture, 1), 240, 240, true},
      {"kept from the source", dense, 0, 300, false},
      {"nothing recorded", QByteArray(), 0, 0, false},
  };
  for (const Case& c : cases) {
    const TImageTransform::TResult result = TImageTransform::encodeJpeg(picture, 90, c.source, c.given);
    ASSERT_TRUE(result.ok()) << c.name;
    EXPECT_EQ(TImageTransform::pixelsPerInch(result.bytes), c.expected) << c.name;
    if (!c.exif) continue;
    const auto after = metadata(result.bytes);
    const Exiv2::ExifData& exif = after->exifData();
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"))->toRational(), Exiv2::Rational(240, 1));
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"))->toRational(), Exiv2::Rational(240, 1));
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"))->toLong(), 2);
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Tallycam") << "the rest stays";
  }
  EXPECT_EQ(TImageTransform::pixelsPerInch("not a picture"), 0);
}
