/*
 * Builds tiny 6 x 4 pictures in uncommon formats, either through ImageMagick's own writers or byte
 * by byte with the helpers here, then writes each to a temporary folder and decodes it with
 * TPictureDecoder at full size. A table of cases drives one loop: files that keep their colours
 * must come back 6 x 4, with the left half near one colour and the right half near the other. A
 * second table cuts short or corrupts files of the same formats and expects a refusal that carries
 * a reason. Two shorter tests cover content that does not match its extension and
 * TExtraFormats::saveRefusal.
 */
#include "TestFiles.h"

#include "formats/TExtraFormats.h"
#include "imaging/TPictureDecoder.h"

#include <QBuffer>
#include <QImage>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace {

using TPictureDecoder::TSize;

// Appends the low `size` bytes of value, least significant first; putLe(bytes, 0x0102, 2) appends
// 02 then 01.
void putLe(QByteArray& bytes, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
}
// The big-endian twin of putLe: putBe(bytes, 0x0102, 2) appends 01 then 02.
void putBe(QByteArray& bytes, quint32 value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes += char((value >> (8 * i)) & 0xFF);
}

// A 6 x 4 picture, left half one colour and right half another.
constexpr int kWidth = 6, kHeight = 4;
const QRgb kLeft = qRgb(200, 40, 40), kRight = qRgb(40, 40, 200);

// Written by the image library's own writer in the named format.
QByteArray libraryWritten(const char* coder) {
  // TrueColorType keeps the writer from storing the two colours as a palette. pixelColor takes
  // each level as a fraction from 0 to 1, so 200 becomes about 0.784.
  Magick::Image image(Magick::Geometry(kWidth, kHeight), Magick::Color("white"));
  image.type(Magick::TrueColorType);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb c = x < kWidth / 2 ? kLeft : kRight;
      image.pixelColor(static_cast<size_t>(x), static_cast<size_t>(y),
                       Magick::ColorRGB(qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0));
    }
  // The coder name sets the output format, and write then fills the blob in that format.
  image.magick(coder);
  Magick::Blob blob;
  image.write(&blob);
  return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
}

// Autodesk: header, six-bit palette (index 1 = left, 2 = right), pixels.
QByteArray autodesk() {
  QByteArray bytes;
  // The two-byte value is passed through as the file's leading field. Width and height follow as
  // little-endian words.
  putLe(bytes, 0x9119, 2);
  putLe(bytes, kWidth, 2);
  putLe(bytes, kHeight, 2);
  putLe(bytes, 0, 4);
  bytes += char(8);
  bytes += char(0);
  // The pixel data size is 24 bytes, one index byte per pixel.
  putLe(bytes, kWidth * kHeight, 4);
  bytes += QByteArray(16, '\0');
  QByteArray palette(768, '\0');
  for (int c = 0; c < 3; ++c) {
    // Levels are scaled from 0..255 to 0..63 with integer division, so 200 becomes 49 and 40
    // becomes 9. On the way back 49 * 255 / 63 gives about 198, which is why the checks compare
    // with near() and not exact equality.
    palette[3 + c] = char((c == 0 ? qRed(kLeft) : c == 1 ? qGreen(kLeft) : qBlue(kLeft)) * 63 / 255);
    palette[6 + c] = char((c == 0 ? qRed(kRight) : c == 1 ? qGreen(kRight) : qBlue(kRight)) * 63 / 255);
  }
  bytes += palette;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bytes += char(x < kWidth / 2 ? 1 : 2);
  return bytes;
}

// One channel of the picture, coded as the PSP file's compression says:
// red, green or blue levels (channels 1 to 3; depth 16: little-endian), or
// palette indexes of depth bits (channel 0: 0 on the left, 1 on the right),
// packed from the high bits.
QByteArray pspChannel(int channel, int compression, int depth = 8) {
  // Bytes per row round up: depth 16 gives 12, depth 8 gives 6, depth 4 gives (24 + 7) / 8 = 3,
  // and depth 1 gives 1.
  const int rowBytes = (kWidth * depth + 7) / 8;
  QByteArray plain;
  for (int y = 0; y < kHeight; ++y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < kWidth; ++x) {
      const QRgb c = x < kWidth / 2 ? kLeft : kRight;
      const int value = channel == 0 ? (x < kWidth / 2 ? 0 : 1) : channel == 1 ? qRed(c) : channel == 2 ? qGreen(c) : qBlue(c);
      if (depth == 16) {
        // A 16-bit level repeats the 8-bit one in both bytes, low byte first: 200 * 257 = 0xC8C8.
        row[2 * x] = char(value * 257 & 0xFF);
        row[2 * x + 1] = char(value * 257 >> 8);
      } else if (depth == 8) {
        row[x] = char(value);
      } else
        row[x * depth / 8] = char(row[x * depth / 8] | value << (8 - depth * (x % (8 / depth) + 1)));
    }
    plain += row;
  }
  if (compression == 0) {
    // Rows padded to four bytes.
    QByteArray padded;
    // Each row is padded up to a multiple of four bytes: 6 becomes 8, 3 becomes 4, 1 becomes 4,
    // and 12 stays 12.
    for (int y = 0; y < kHeight; ++y) padded += plain.mid(y * rowBytes, rowBytes) + QByteArray(3 - (rowBytes + 3) % 4, '\0');
    return padded;
  }
  if (compression == 1) {
    QByteArray runs;
    for (int y = 0; y < kHeight; ++y) {
      if (depth == 8) {
        // At depth 8 a row is two runs. A count of 128 + 3 repeats the next byte three times for
        // the left half, then a count of 3 is followed by the right half's three literal bytes.
        runs += char(128 + kWidth / 2);
        runs += plain[y * kWidth];
        runs += char(kWidth / 2);
        runs += plain.mid(y * kWidth + kWidth / 2, kWidth / 2);
      } else {
        // At any other depth a row is one literal run of its whole packed length.
        runs += char(rowBytes);
        runs += plain.mid(y * rowBytes, rowBytes);
      }
    }
    return runs;
  }
  // Every other compression value is zlib over the unpadded rows. The buffer is sized by
  // compressBound, and compress shrinks `size` to what it actually wrote, so the resize trims the
  // array to the stream.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  QByteArray packed(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
           static_cast<uLong>(plain.size()));
  packed.resize(static_cast<qsizetype>(size));
  return packed;
}

QByteArray pspBlock(quint16 id, const QByteArray& body) {
  // Each block is the three-character marker plus a NUL, a two-byte id, and a four-byte body
  // length.
  QByteArray bytes("~BK", 4);
  putLe(bytes, id, 2);
  putLe(bytes, static_cast<quint32>(body.size()), 4);
  return bytes + body;
}

// The channel blocks of the picture, of the bitmap kind given (0: a layer's
// colours, 8: the composite's).
QByteArray pspChannels(int compression, int depth, int bitmap) {
  // True colour gets three channel blocks, numbered 1 to 3, each with a third of the depth (24 →
  // 8, 48 → 16). A paletted picture gets only channel 0 at its full depth.
  const bool rgb = depth == 24 || depth == 48;
  QByteArray blocks;
  for (int channel = rgb ? 1 : 0; channel <= (rgb ? 3 : 0); ++channel) {
    const QByteArray data = pspChannel(channel, compression, rgb ? depth / 3 : depth);
    QByteArray body;
    // The leading 16 is this header's own size: 4 + 4 + 4 + 2 + 2 bytes, followed by the coded
    // length, the pixel count, the bitmap kind and the channel.
    putLe(body, 16, 4);
    putLe(body, static_cast<quint32>(data.size()), 4);
    putLe(body, kWidth * kHeight, 4);
    putLe(body, static_cast<quint32>(bitmap), 2);
    putLe(body, static_cast<quint32>(channel), 2);
    blocks += pspBlock(5, body + data);
  }
  return blocks;
}

// Where a PSP file keeps its picture: raster layers (of format version 5,
// or of a later one with a vector layer first and a block before each
// raster layer's bitmap chunk), or only the composite image (as channels,
// or as a JPEG).
enum class TPspLayout { Layers, LaterLayers, Composite, CompositeJpeg };

// A PSP file (format version 5) of depth bits a pixel: true colour, or
// paletted (index 0 the left colour, 1 the right).
QByteArray psp(int compression, int depth = 24, TPspLayout layout = TPspLayout::Layers) {
  // The signature text is padded with zeros to 32 bytes, then the format version (5, or 10 for
  // LaterLayers) and a zero word.
  QByteArray bytes("Paint Shop Pro Image File\n\x1a\0\0\0\0\0", 32);
  putLe(bytes, layout == TPspLayout::LaterLayers ? 10 : 5, 2);
  putLe(bytes, 0, 2);
  // The colour count is 2 to the depth, so 16 for depth 4. Depths of 32 and more write 0, so 48
  // gives 0.
  const quint32 colours = depth < 32 ? 1u << depth : 0;
  QByteArray attributes;
  // 46 is the length of this attributes chunk, counting its own field:
  // 4+4+4+8+1+2+2+2+4+1+4+4+2+4.
  putLe(attributes, 46, 4);
  putLe(attributes, kWidth, 4);
  putLe(attributes, kHeight, 4);
  attributes += QByteArray(8, '\0') + char(0);
  putLe(attributes, static_cast<quint32>(compression), 2);
  putLe(attributes, static_cast<quint32>(depth), 2);
  putLe(attributes, 1, 2);
  putLe(attributes, colours, 4);
  attributes += char(0);
  putLe(attributes, kWidth * kHeight * 3, 4);
  putLe(attributes, 0, 4);
  putLe(attributes, 1, 2);
  putLe(attributes, 0, 4);
  bytes += pspBlock(0, attributes);
  // Only paletted depths get a palette block: a chunk length of 8, two entries, then each colour
  // as a little-endian word with blue in the low byte and red in the third.
  if (depth < 24) {
    QByteArray palette;
    putLe(palette, 8, 4);
    putLe(palette, 2, 4);
    for (const QRgb c : {kLeft, kRight}) putLe(palette, qBlue(c) | qGreen(c) << 8 | qRed(c) << 16, 4);
    bytes += pspBlock(2, palette);
  }

  // Without layers, the picture sits in block 16. That block holds a 24-byte description in block
  // 17, then either channel blocks of bitmap kind 8 or a JPEG in block 18, and the file ends
  // there.
  if (layout != TPspLayout::Layers) {
    QByteArray bank;
    putLe(bank, 8, 4);
    putLe(bank, 1, 4);
    QByteArray composite;
    putLe(composite, 24, 4);
    putLe(composite, kWidth, 4);
    putLe(composite, kHeight, 4);
    putLe(composite, static_cast<quint32>(depth), 2);
    putLe(composite, static_cast<quint32>(compression), 2);
    putLe(composite, 1, 2);
    putLe(composite, colours, 4);
    putLe(composite, 0, 2);  // the composite, not a thumbnail
    bank += pspBlock(17, composite);
    if (layout == TPspLayout::Composite) {
      bank += pspChannels(compression, depth, 8);
    } else {
      QImage picture(kWidth, kHeight, QImage::Format_RGB32);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, x < kWidth / 2 ? kLeft : kRight);
      QByteArray jpeg;
      QBuffer buffer(&jpeg);
      buffer.open(QIODevice::WriteOnly);
      // Quality 100 still loses a little, which near() tolerates.
      picture.save(&buffer, "JPEG", 100);
      QByteArray body;
      // 14 is this chunk's header length: 4 + 4 + 4 + 2, covering the JPEG size and the pixel data
      // size that come before the JPEG bytes.
      putLe(body, 14, 4);
      putLe(body, static_cast<quint32>(jpeg.size()), 4);
      putLe(body, kWidth * kHeight * 3, 4);
      putLe(body, 0, 2);
      bank += pspBlock(18, body + jpeg);
    }
    return bytes + pspBlock(16, bank);
  }

  QByteArray layer;
  QByteArray info;
  putLe(info, 0, 4);  // its length, filled in below
  putLe(info, 4, 2);
  info += "Base";
  info += char(1);  // a raster layer
  // The two rectangles written here both cover the whole 6 x 4 picture from the origin.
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
  // The info length is only known once the 40-byte tail is appended: 4 + 2 + 4 + 1 + 32 + 3 + 40 =
  // 86, which then overwrites the placeholder.
  info.replace(0, 4, length);
  layer += info;
  // In the later layout an extra four-byte block comes between the layer information and the
  // bitmap chunk, so a reader must skip it to find the channels.
  if (layout == TPspLayout::LaterLayers) layer += pspBlock(0x21, QByteArray(4, '\0'));
  // The bitmap chunk is its own length of 8, one bitmap, then the channel count: 3 for true
  // colour, 1 for paletted.
  putLe(layer, 8, 4);
  putLe(layer, 1, 2);
  putLe(layer, depth >= 24 ? 3 : 1, 2);
  layer += pspChannels(compression, depth, 0);
  QByteArray layers = pspBlock(4, layer);
  if (layout == TPspLayout::LaterLayers) {
    // A vector layer: its information chunk, then shapes (here bytes
    // that are no bitmap chunk).
    QByteArray vector = info;
    // Offset 10 is the layer-type byte, just past the length (4), name length (2) and "Base" (4).
    // The copy keeps everything else of the raster layer's information.
    vector[4 + 2 + 4] = char(3);
    // The vector layer goes first, and its block of 0x7f bytes holds no bitmap chunk, so the
    // picture only comes back if the decoder moves on to the raster layer.
    layers = pspBlock(4, vector + pspBlock(13, QByteArray(12, '\x7f'))) + layers;
  }
  bytes += pspBlock(3, layers);
  return bytes;
}

// RLA: the 740-byte header (window and active window, channel count, bits a
// channel), the scanline offsets (bottom row first), then per scanline each
// channel's length and runs: the left half one run, the right half literals.
// A sample of more than 8 bits is stored as its byte planes, high bytes first.
QByteArray rla(int bits) {
  QByteArray header;
  for (int window = 0; window < 2; ++window) {
    putBe(header, 0, 2);
    putBe(header, kWidth - 1, 2);
    putBe(header, 0, 2);
    putBe(header, kHeight - 1, 2);
  }
  putBe(header, 1, 2);  // frame
  putBe(header, bits == 8 ? 0 : 1, 2);  // storage: bytes or words
  putBe(header, 3, 2);  // channels
  putBe(header, 0, 2);  // mattes
  putBe(header, 0, 2);  // auxiliary
  putBe(header, 0xFFFE, 2);
  // The bits-per-channel word is written at byte 658 by padding the header to that point, and the
  // header is then padded to its full 740 bytes.
  header.resize(658, '\0');
  putBe(header, static_cast<quint32>(bits), 2);
  header.resize(740, '\0');
  const auto level = [](int x, int channel) {
    const QRgb c = x < kWidth / 2 ? kLeft : kRight;
    return channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
  };
  QByteArray rows;
  QByteArray table;
  for (int y = 0; y < kHeight; ++y) {
    // Each table entry is the absolute offset of a scanline: the 740-byte header, the 16-byte
    // table, and the rows so far. At 8 bits that is 756, 780, 804, 828, since each row is three
    // channels of a 2-byte length and 6 bytes of runs.
    putBe(table, static_cast<quint32>(740 + kHeight * 4 + rows.size()), 4);
    for (int channel = 0; channel < 3; ++channel) {
      QByteArray runs;
      if (bits == 8) {
        // The count 2 repeats the next level three times. The negative count -3 then announces
        // three literal levels for the right half.
        runs += char(kWidth / 2 - 1);
        runs += char(level(0, channel));
        runs += char(-(kWidth / 2));
        for (int x = kWidth / 2; x < kWidth; ++x) runs += char(level(x, channel));
      } else {
        // At 16 bits a channel is one literal run of 12 bytes: the six high bytes (the levels),
        // then six low bytes of 0x80.
        runs += char(-(2 * kWidth));
        for (int plane = 0; plane < 2; ++plane)
          for (int x = 0; x < kWidth; ++x) runs += char(plane == 0 ? level(x, channel) : 0x80);
      }
      putBe(rows, static_cast<quint32>(runs.size()), 2);
      rows += runs;
    }
  }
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
  // The cases with false here (Photo-CD, fax, Dr. Halo) need only decode without error; their
  // colours and size are not checked.
  bool halves;  // the left and right halves' colours come back
};

// Some formats appear twice with the same bytes under a second extension (sgi and rgb, psd and
// pdd, cel and pic), so each extension must reach a working reader.
const TFormatCase kFormats[] = {
    {"SGI", "sgi", [] { return libraryWritten("SGI"); }, true},
    {"SGI as rgb", "rgb", [] { return libraryWritten("SGI"); }, true},
    {"Photo-CD", "pcd", [] { return libraryWritten("PCD"); }, false},
    {"fax", "fax", [] { return libraryWritten("FAX"); }, false},
    {"RLA", "rla", [] { return rla(8); }, true},
    {"RLA of 16 bits", "rpf", [] { return rla(16); }, true},
    {"Dr. Halo", "cut", cut, false},
    {"Photoshop", "psd", [] { return libraryWritten("PSD"); }, true},
    {"Photoshop as pdd", "pdd", [] { return libraryWritten("PSD"); }, true},
    {"Autodesk cel", "cel", autodesk, true},
    {"Autodesk pic", "pic", autodesk, true},
    {"PSP, raw", "psp", [] { return psp(0); }, true},
    {"PSP, runs", "psp", [] { return psp(1); }, true},
    {"PSP, deflate", "psp", [] { return psp(2); }, true},
    {"PSP of 16 bits a channel", "psp", [] { return psp(2, 48); }, true},
    {"PSP of a later version", "psp", [] { return psp(1, 24, TPspLayout::LaterLayers); }, true},
    {"PSP of 2 colours", "psp", [] { return psp(0, 1); }, true},
    {"PSP of 16 colours, runs", "psp", [] { return psp(1, 4); }, true},
    {"PSP of 256 colours, deflate", "psp", [] { return psp(2, 8); }, true},
    {"PSP composite only", "psp", [] { return psp(2, 24, TPspLayout::Composite); }, true},
    {"PSP composite of 16 colours", "psp", [] { return psp(0, 4, TPspLayout::Composite); }, true},
    {"PSP composite as JPEG", "psp", [] { return psp(0, 24, TPspLayout::CompositeJpeg); }, true},
};

// Each channel may differ by up to 11 levels, which covers the six-bit Autodesk palette, the JPEG
// composite and rounding in the other writers.
bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 && std::abs(qBlue(a) - qBlue(b)) < 12;
}

TEST(ExtraFormatsTest, EachFormatIsReadFromASmallFile) {
  TTestDir dir;
  for (const TFormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const QString path = dir.file(QStringLiteral("picture.") + QLatin1String(c.extension));
    TestFiles::write(path, c.make());
    // Every case reuses the file name picture.<extension> in one folder, so each write replaces
    // the previous case's file.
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
      {"RLA cut short", "rla", [] { return rla(8).left(770); }},
      {"RLA with a scanline offset past the end", "rla", [] {
         QByteArray bytes = rla(8);
         // Setting the high byte of the first scanline offset to 0x7f points that offset far
         // beyond the file's end.
         bytes[740] = char(0x7f);
         return bytes;
       }},
      {"RLA with a run past the scanline", "rla", [] {
         QByteArray bytes = rla(8);
         // Offset 740 + 16 + 2 is the first run count of the first scanline, just past its
         // two-byte length. A count of 100 asks for more pixels than the 6-pixel scanline holds.
         bytes[740 + kHeight * 4 + 2] = char(100);
         return bytes;
       }},
      {"Dr. Halo cut short", "cut", [] { return cut().left(9); }},
      {"Photoshop cut short", "psd", [] { return libraryWritten("PSD").left(60); }},
      {"Autodesk cut short", "cel", [] { return autodesk().left(500); }},
      {"PSP cut short", "psp", [] { return psp(0).left(200); }},
      {"PSP with damaged runs", "psp", [] {
         QByteArray bytes = psp(1);
         // Four bytes from the end is the last row's literal count of 3. Setting it to 200 makes
         // it a repeat count far longer than the row.
         bytes[bytes.size() - 4] = char(200);
         return bytes;
       }},
      {"PSP whose only picture, a JPEG composite, is damaged", "psp", [] {
         QByteArray bytes = psp(0, 24, TPspLayout::CompositeJpeg);
         // Zeroing the first FF D8 pair in the file breaks the JPEG, which is the file's only
         // picture in this layout.
         bytes[bytes.indexOf("\xFF\xD8")] = '\0';
         return bytes;
       }},
      {"PSP with damaged deflate data", "psp", [] {
         QByteArray bytes = psp(2);
         // The last four bytes of a zlib stream are its Adler-32 checksum, so this flips bits
         // inside the deflate data just before it.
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
  // The file holds a PNG under the .pic extension, so it can only decode if a reader other than
  // the Autodesk one takes it after that format's check fails.
  ASSERT_TRUE(image.save(path, "png"));
  const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(64, 64), TSize::Full);
  ASSERT_TRUE(picture.ok()) << picture.error.toStdString();
  EXPECT_TRUE(near(picture.image.pixel(1, 1), kLeft));
}

TEST(ExtraFormatsTest, SavingIsRefusedWithTheFormatsName) {
  // The refusal names the format in full, whatever case the key is given in, and is empty both for
  // a format that can be saved and for an empty key.
  EXPECT_EQ(TExtraFormats::saveRefusal(u"SGI"),
            QStringLiteral("Save support is not available for the image format, SGI Image."));
  EXPECT_EQ(TExtraFormats::saveRefusal(u"psp"),
            QStringLiteral("Save support is not available for the image format, Paintshop Pro Image."));
  EXPECT_TRUE(TExtraFormats::saveRefusal(u"png").isEmpty());
  EXPECT_TRUE(TExtraFormats::saveRefusal(u"").isEmpty());
}

}  // namespace
