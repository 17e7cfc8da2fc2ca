#include "TestFiles.h"

#include "formats/TExtraFormats.h"
#include "imaging/TPictureDecoder.h"

#include <QImage>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace {

using TPictureDecoder::TSize;

void putLe(QByteArray& bytes, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
}
void putBe(QByteArray& bytes, quint32 value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes += char((value >> (8 * i)) & 0xFF);
}

// A 6 x 4 picture, left half one colour and right half another.
constexpr int kWidth = 6, kHeight = 4;
const QRgb kLeft = qRgb(200, 40, 40), kRight = qRgb(40, 40, 200);

// Written by the image library's own writer in the named format.
QByteArray libraryWritten(const char* coder) {
  Magick::Image image(Magick::Geometry(kWidth, kHeight), Magick::Color("white"));
  image.type(Magick::TrueColorType);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb c = x < kWidth / 2 ? kLeft : kRight;
      image.pixelColor(static_cast<size_t>(x), static_cast<size_t>(y),
                       Magick::ColorRGB(qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0));
    }
  image.magick(coder);
  Magick::Blob blob;
  image.write(&blob);
  return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
}

// Autodesk: header, six-bit palette (index 1 = left, 2 = right), pixels.
QByteArray autodesk() {
  QByteArray bytes;
  putLe(bytes, 0x9119, 2);
  putLe(bytes, kWidth, 2);
  putLe(bytes, kHeight, 2);
  putLe(bytes, 0, 4);
  bytes += char(8);
  bytes += char(0);
  putLe(bytes, kWidth * kHeight, 4);
  bytes += QByteArray(16, '\0');
  QByteArray palette(768, '\0');
  for (int c = 0; c < 3; ++c) {
    palette[3 + c] = char((c == 0 ? qRed(kLeft) : c == 1 ? qGreen(kLeft) : qBlue(kLeft)) * 63 / 255);
    palette[6 + c] = char((c == 0 ? qRed(kRight) : c == 1 ? qGreen(kRight) : qBlue(kRight)) * 63 / 255);
  }
  bytes += palette;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bytes += char(x < kWidth / 2 ? 1 : 2);
  return bytes;
}

// One 8-bit channel of the picture, coded as the PSP file's compression says.
QByteArray pspChannel(int channel, int compression) {
  QByteArray plain;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb c = x < kWidth / 2 ? kLeft : kRight;
      plain += char(channel == 1 ? qRed(c) : channel == 2 ? qGreen(c) : qBlue(c));
    }
  if (compression == 0) {
    // Rows padded to four bytes.
    QByteArray padded;
    for (int y = 0; y < kHeight; ++y) padded += plain.mid(y * kWidth, kWidth) + QByteArray(2, '\0');
    return padded;
  }
  if (compression == 1) {
    QByteArray runs;
    for (int y = 0; y < kHeight; ++y) {
      runs += char(128 + kWidth / 2);
      runs += plain[y * kWidth];
      runs += char(kWidth / 2);
      runs += plain.mid(y * kWidth + kWidth / 2, kWidth / 2);
    }
    return runs;
  }
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  QByteArray packed(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
           static_cast<uLong>(plain.size()));
  packed.resize(static_cast<qsizetype>(size));
  return packed;
}

QByteArray pspBlock(quint16 id, const QByteArray& body) {
  QByteArray bytes("~BK", 4);
  putLe(bytes, id, 2);
  putLe(bytes, static_cast<quint32>(body.size()), 4);
  return bytes + body;
}

// A PSP file (format version 5) with one RGB raster layer.
QByteArray psp(int compression) {
  QByteArray bytes("Paint Shop Pro Image File\n\x1a\0\0\0\0\0", 32);
  putLe(bytes, 5, 2);
  putLe(bytes, 0, 2);
  QByteArray attributes;
  putLe(attributes, 46, 4);
  putLe(attributes, kWidth, 4);
  putLe(attributes, kHeight, 4);
  attributes += QByteArray(8, '\0') + char(0);
  putLe(attributes, static_cast<quint32>(compression), 2);
  putLe(attributes, 24, 2);
  putLe(attributes, 1, 2);
  putLe(attributes, 1 << 24, 4);
  attributes += char(0);
  putLe(attributes, kWidth * kHeight * 3, 4);
  putLe(attributes, 0, 4);
  putLe(attributes, 1, 2);
  putLe(attributes, 0, 4);
  bytes += pspBlock(0, attributes);

  QByteArray layer;
  QByteArray info;
  putLe(info, 0, 4);  // its length, filled in below
  putLe(info, 4, 2);
  info += "Base";
  info += char(1);
  for (int r = 0; r < 2; ++r) {
    putLe(info, 0, 4);
    putLe(info, 0, 4);
    putLe(info, kWidth, 4);
    putLe(info, kHeight, 4);
  }
  info += char(255);  // opacity
  info += char(0);    // blend mode
  info += char(1);    // visible
  info += QByteArray(40, '\0');
  QByteArray length;
  putLe(length, static_cast<quint32>(info.size()), 4);
  info.replace(0, 4, length);
  layer += info;
  putLe(layer, 8, 4);
  putLe(layer, 1, 2);
  putLe(layer, 3, 2);
  for (int channel = 1; channel <= 3; ++channel) {
    const QByteArray data = pspChannel(channel, compression);
    QByteArray body;
    putLe(body, 16, 4);
    putLe(body, static_cast<quint32>(data.size()), 4);
    putLe(body, kWidth * kHeight, 4);
    putLe(body, 0, 2);
    putLe(body, static_cast<quint32>(channel), 2);
    layer += pspBlock(5, body + data);
  }
  bytes += pspBlock(3, pspBlock(4, layer));
  return bytes;
}

// RLA: the 740-byte header, the row offsets, then each row's three channels,
// one run each. The library's RLA coder refuses even this file, so only the
// damaged case is in the tables.
QByteArray rla() {
  QByteArray header;
  for (int window = 0; window < 2; ++window) {
    putBe(header, 0, 2);
    putBe(header, kWidth - 1, 2);
    putBe(header, 0, 2);
    putBe(header, kHeight - 1, 2);
  }
  putBe(header, 1, 2);  // frame
  putBe(header, 0, 2);  // storage
  putBe(header, 3, 2);  // channels
  putBe(header, 0, 2);  // mattes
  putBe(header, 0, 2);  // auxiliary
  putBe(header, 0xFFFE, 2);
  header.resize(658, '\0');
  putBe(header, 8, 2);  // bits a channel
  header.resize(740, '\0');
  QByteArray rows;
  QList<quint32> offsets;
  const int start = 740 + kHeight * 4;
  for (int y = 0; y < kHeight; ++y) {
    offsets.append(static_cast<quint32>(start + rows.size()));
    for (int channel = 0; channel < 3; ++channel) {
      putBe(rows, 2, 2);
      rows += char(kWidth - 1);
      rows += char(channel == 0 ? 90 : channel == 1 ? 90 : 90);
    }
  }
  QByteArray table;
  for (quint32 offset : offsets) putBe(table, offset, 4);
  return header + table + rows;
}

// Dr. Halo CUT: width, height, a zero word, then each line's length and runs.
QByteArray cut() {
  QByteArray bytes;
  putLe(bytes, kWidth, 2);
  putLe(bytes, kHeight, 2);
  putLe(bytes, 0, 2);
  for (int y = 0; y < kHeight; ++y) {
    putLe(bytes, 3, 2);
    bytes += char(0x80 | kWidth);
    bytes += char(y);
    bytes += char(0);
  }
  return bytes;
}

struct TFormatCase {
  const char* name;
  const char* extension;
  std::function<QByteArray()> make;
  bool halves;  // the left and right halves' colours come back
};

const TFormatCase kFormats[] = {
    {"SGI", "sgi", [] { return libraryWritten("SGI"); }, true},
    {"SGI as rgb", "rgb", [] { return libraryWritten("SGI"); }, true},
    {"Photo-CD", "pcd", [] { return libraryWritten("PCD"); }, false},
    {"fax", "fax", [] { return libraryWritten("FAX"); }, false},
    {"Dr. Halo", "cut", cut, false},
    {"Autodesk cel", "cel", autodesk, true},
    {"Autodesk pic", "pic", autodesk, true},
    {"PSP, raw", "psp", [] { return psp(0); }, true},
    {"PSP, runs", "psp", [] { return psp(1); }, true},
    {"PSP, deflate", "psp", [] { return psp(2); }, true},
};

bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 && std::abs(qBlue(a) - qBlue(b)) < 12;
}

TEST(ExtraFormatsTest, EachFormatIsReadFromASmallFile) {
  TTestDir dir;
  for (const TFormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const QString path = dir.file(QStringLiteral("picture.") + QLatin1String(c.extension));
    TestFiles::write(path, c.make());
    const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(64, 64), TSize::Full);
    ASSERT_TRUE(picture.ok()) << picture.error.toStdString();
    if (!c.halves) continue;
    ASSERT_EQ(picture.image.size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(near(picture.image.pixel(0, 0), kLeft));
    EXPECT_TRUE(near(picture.image.pixel(kWidth - 1, kHeight - 1), kRight));
  }
}

TEST(ExtraFormatsTest, ADamagedFileIsRefusedWithAReason) {
  const struct {
    const char* name;
    const char* extension;
    std::function<QByteArray()> make;
  } cases[] = {
      {"SGI cut short", "sgi", [] { return libraryWritten("SGI").left(520); }},
      {"Photo-CD cut short", "pcd", [] { return libraryWritten("PCD").left(3000); }},
      {"fax of noise", "fax", [] { return QByteArray(64, '\xff'); }},
      {"RLA cut short", "rla", [] { return rla().left(760); }},
      {"Dr. Halo cut short", "cut", [] { return cut().left(9); }},
      {"Autodesk cut short", "cel", [] { return autodesk().left(500); }},
      {"PSP cut short", "psp", [] { return psp(0).left(200); }},
      {"PSP with damaged runs", "psp", [] {
         QByteArray bytes = psp(1);
         bytes[bytes.size() - 4] = char(200);
         return bytes;
       }},
      {"PSP with damaged deflate data", "psp", [] {
         QByteArray bytes = psp(2);
         bytes[bytes.size() - 6] = char(bytes[bytes.size() - 6] ^ 0x55);
         return bytes;
       }},
  };
  TTestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.file(QStringLiteral("damaged.") + QLatin1String(c.extension));
    TestFiles::write(path, c.make());
    const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(64, 64), TSize::Full);
    EXPECT_FALSE(picture.ok());
    EXPECT_FALSE(picture.error.isEmpty());
  }
}

TEST(ExtraFormatsTest, ContentThatFailsTheFormatsTestIsReadAsWhatItIs) {
  // A PNG named .pic is no Autodesk picture: the image readers take it.
  TTestDir dir;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(kLeft);
  const QString path = dir.file(QStringLiteral("not-autodesk.pic"));
  ASSERT_TRUE(image.save(path, "png"));
  const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(64, 64), TSize::Full);
  ASSERT_TRUE(picture.ok()) << picture.error.toStdString();
  EXPECT_TRUE(near(picture.image.pixel(1, 1), kLeft));
}

TEST(ExtraFormatsTest, SavingIsRefusedWithTheFormatsName) {
  EXPECT_EQ(TExtraFormats::saveRefusal(u"SGI"),
            QStringLiteral("Save support is not available for the image format, SGI Image."));
  EXPECT_EQ(TExtraFormats::saveRefusal(u"psp"),
            QStringLiteral("Save support is not available for the image format, Paintshop Pro Image."));
  EXPECT_TRUE(TExtraFormats::saveRefusal(u"png").isEmpty());
  EXPECT_TRUE(TExtraFormats::saveRefusal(u"").isEmpty());
}

}  // namespace
