/*
 * Tests TPictureDecoder::decode end to end on files written into a temporary directory. Most
 * pictures are red on the left and blue on the right, so sampling one pixel on each side with
 * reddish and bluish reveals a swapped channel order, a mirror or a turn. Helpers write HEIC
 * through libheif, put an Exif orientation into JPEG bytes, assemble a minimal DNG by hand and
 * stream huge palette PNGs through libpng. The tests cover JPEG scale choice, fast against full
 * decodes, orientation, every supported format, deep and huge pictures against the fast-decode
 * pixel budget, camera raw, damaged files and cancellation. Every failure must come with a
 * non-empty error.
 */
#include "TestFiles.h"

#include "imaging/TPictureDecoder.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

using TPictureDecoder::TSize;

// Left half red, right half blue: a wrong channel order or a turn shows.
QImage halves(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
  return image;
}

// The thresholds are loose, so lossy coding and scaling still pass as long as the sample lies well
// away from the dividing line.
bool reddish(QRgb pixel) {
  return qRed(pixel) > 180 && qBlue(pixel) < 80;
}
bool bluish(QRgb pixel) {
  return qBlue(pixel) > 180 && qRed(pixel) < 80;
}

// Encodes a picture as HEIC (or AVIF) with the HEIF library.
bool writeHeif(const QImage& source, const QString& path, heif_compression_format compression) {
  // RGB888 has 3 bytes a pixel, matching the interleaved RGB plane. Rows are copied one at a time
  // because the QImage scanline and the plane stride can each have padding.
  const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  // The chain stops at its first failure; whatever was already allocated is released below in
  // either case.
  bool done =
      heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok &&
      heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
              .code == heif_error_Ok &&
      heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
          heif_error_Ok;
  if (done) {
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
      std::copy(rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3, plane + y * stride);
    heif_encoder_set_lossy_quality(encoder, 90);
    done = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok &&
           heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
  }
  if (image) heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return done;
}

// A JPEG whose orientation tag says "turned right" (6): an APP1 Exif block
// with that one entry, put after the start marker.
QByteArray withOrientation(const QByteArray& jpeg, quint8 orientation) {
  // A big-endian TIFF header, "MM", then 42 and the first IFD at offset 8, as Exif carries it.
  QByteArray tiff("MM\0*\0\0\0\x08", 8);
  tiff += QByteArray("\0\x01", 2);  // one entry
  // Tag 0x0112, type 3 (SHORT), count 1. The value field holds 0, the code, then 2 pad bytes,
  // which reads as the code in big-endian.
  tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0", 9) + char(orientation) + QByteArray(2, '\0');
  tiff += QByteArray(4, '\0');  // no next IFD
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the marker.
  const int length = static_cast<int>(payload.size()) + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  // The block goes straight after the two-byte start-of-image marker, before everything else.
  return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// A minimal uncompressed DNG: one 16-bit Bayer plane (RGGB) of a flat grey
// and the tags a raw decoder needs, with an orientation code.
QByteArray bytesOf(std::initializer_list<quint32> values) {
  QByteArray bytes;
  // Only the low byte of each value is kept, so callers pass shifted values and let the truncation
  // pick each byte.
  for (quint32 value : values) bytes += char(value & 0xFF);
  return bytes;
}

QByteArray dng(int width, int height, int orientation) {
  struct TEntry {
    quint16 tag, type;
    quint32 count;
    QByteArray value;  // big-endian, padded by the writer
  };
  // For example u16(0x1234) passes 0x12 and 0x1234, which become the bytes 0x12 and 0x34.
  const auto u16 = [](quint32 v) { return bytesOf({v >> 8, v}); };
  const auto u32 = [](quint32 v) { return bytesOf({v >> 24, v >> 16, v >> 8, v}); };
  const auto text = [](const char* t) { return QByteArray(t) + '\0'; };
  QByteArray matrix;
  // Nine rationals, n/1: 1 at i = 0, 4 and 8, 0 elsewhere, an identity matrix.
  for (quint32 i = 0; i < 9; ++i) matrix += u32(i % 4 == 0 ? 1 : 0) + u32(1);
  const qint64 pixels = static_cast<qint64>(width) * height;
  // The tags are listed in ascending order, as TIFF requires, because the loop below writes them
  // in the order given.
  QList<TEntry> entries{
      {254, 4, 1, u32(0)},
      {256, 4, 1, u32(width)},
      {257, 4, 1, u32(height)},
      {258, 3, 1, u16(16)},
      {259, 3, 1, u16(1)},
      {262, 3, 1, u16(32803)},
      {271, 2, 5, text("Test")},
      {272, 2, 6, text("Model")},
      {273, 4, 1, {}},  // strip offset, filled below
      {274, 3, 1, u16(orientation)},
      {277, 3, 1, u16(1)},
      {278, 4, 1, u32(height)},
      {279, 4, 1, u32(pixels * 2)},
      {33421, 3, 2, u16(2) + u16(2)},
      {33422, 1, 4, bytesOf({0, 1, 1, 2})},
      {50706, 1, 4, bytesOf({1, 4, 0, 0})},
      {50708, 2, 11, text("Test Model")},
      {50717, 4, 1, u32(4095)},
      {50721, 10, 9, matrix},
  };
  QByteArray out = QByteArray("MM\0*", 4) + u32(8);
  // A 2-byte entry count, 12 bytes for each entry and a 4-byte next-IFD offset. For the 19 entries
  // this gives 234, so the out-of-line values start at 242.
  const qint64 ifdSize = 2 + entries.size() * 12 + 4;
  qint64 extra = 8 + ifdSize;
  QByteArray tail;
  QByteArray ifd = u16(static_cast<quint32>(entries.size()));
  // 4096 bytes is far more than the out-of-line values take: 6 + 6 + 12 + 72 = 96 bytes after
  // padding.
  const qint64 stripOffset = extra + 4096;  // after the out-of-line values
  for (TEntry& e : entries) {
    // The strip offset is set before the entry is written, so its 4 bytes go inline.
    if (e.tag == 273) e.value = u32(static_cast<quint32>(stripOffset));
    ifd += u16(e.tag) + u16(e.type) + u32(e.count);
    // A value of 4 bytes or less sits left-aligned in the entry. A longer one goes to the tail,
    // and the entry holds its offset instead.
    if (e.value.size() <= 4) {
      ifd += e.value + QByteArray(4 - e.value.size(), '\0');
    } else {
      ifd += u32(static_cast<quint32>(extra + tail.size()));
      tail += e.value;
      // Padding to an even length keeps each following value at a word boundary, as TIFF expects.
      if (tail.size() % 2) tail += '\0';
    }
  }
  ifd += u32(0);
  out += ifd + tail;
  out += QByteArray(stripOffset - out.size(), '\0');
  // Each sample is 16 bits big-endian, which is pixels * 2 bytes to match the strip byte count;
  // 1500 against the white level of 4095 makes a flat grey.
  for (qint64 i = 0; i < pixels; ++i) out += u16(1500);
  return out;
}

// A two-colour PNG, left half red and right half blue, written a row at a
// time (interlaced or not): cheap to make and small on disk however many
// pixels it has.
void writeHalvesRows(png_structp png, png_infop info, int width, int height, int interlace, png_bytep row) {
  // Level 1 keeps writing quick for the 8200 x 8000 pictures.
  png_set_compression_level(png, 1);
  // 1 bit a pixel on a palette: index 0 is red and index 1 is blue.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_PALETTE,
               interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
  png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  // For Adam7 this returns 7 passes, otherwise 1. libpng takes full rows on every pass and picks
  // the pixels itself, so the same row is written height times per pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < height; ++y) png_write_row(png, row);
  png_write_end(png, info);
}

// libpng leaves by longjmp on an error: nothing here has a destructor.
bool writeHalvesGuarded(png_structp png, png_infop info, int width, int height, int interlace, png_bytep row) {
  // setjmp returns non-zero when libpng jumps back after an error. This function holds only
  // trivially destructible locals, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) return false;
  writeHalvesRows(png, info, width, height, interlace, row);
  return true;
}

bool writeHalvesPng(const QString& path, int width, int height, int interlace = PNG_INTERLACE_NONE) {
  // One bit a pixel, rounded up to whole bytes, with the most significant bit first. For width
  // 8200 the row is 1025 bytes, and blue starts at x = 4100, bit 0x08 of byte 512.
  std::vector<png_byte> row(static_cast<size_t>(width + 7) / 8, 0);
  for (int x = width / 2; x < width; ++x) row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  const bool done = writeHalvesGuarded(png, info, width, height, interlace, row.data());
  png_destroy_write_struct(&png, &info);
  // The fclose result also counts, so a write that fails on flush fails the helper.
  return std::fclose(file) == 0 && done;
}

class PictureDecoderTest : public ::testing::Test {
 protected:
  TTestDir dir;
  QString saved(const QImage& image, const QString& name, const char* format) {
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path, format)) << qPrintable(name);
    return path;
  }
  // The file's first half only, as a copy broken off mid-way leaves it.
  QString cutShort(const QString& path) {
    const QByteArray bytes = TestFiles::read(path);
    // For example large.jpg becomes large.jpg.cut.jpg: the original suffix stays at the end.
    const QString cut = path + QStringLiteral(".cut.") + QFileInfo(path).suffix();
    TestFiles::write(cut, bytes.left(bytes.size() / 2));
    return cut;
  }
};

TEST_F(PictureDecoderTest, JpegScaleIsTheSmallestThatStillCoversTheTarget) {
  const struct {
    QSize picture, target;
    int scale;
  } cases[] = {
      {{6000, 4000}, {750, 500}, 8}, {{6000, 4000}, {751, 500}, 4},   {{6000, 4000}, {1600, 900}, 2},
      {{6000, 4000}, {3001, 10}, 1}, {{6000, 4000}, {8000, 8000}, 1}, {{7, 7}, {1, 1}, 8},
      {{1601, 1200}, {201, 150}, 8},  // 1601 / 8 rounds up to 201
  };
  // The expected scale is the largest of 8, 4, 2 and 1 whose rounded-up reduction still covers the
  // target in both directions. 6000 / 8 = 750 covers 750 but not 751. For 1600 x 900 the quarter,
  // 1500 x 1000, is too narrow, so 2.
  for (const auto& c : cases)
    EXPECT_EQ(TPictureDecoder::jpegScaleFor(c.picture, c.target), c.scale)
        << c.picture.width() << "x" << c.picture.height() << " -> " << c.target.width() << "x"
        << c.target.height();
}

TEST_F(PictureDecoderTest, LargeJpegDecodesFastAtAQuarterAndInFullOnRequest) {
  const QString path = saved(halves(1600, 1200), QStringLiteral("large.jpg"), "JPEG");
  const TDecodedPicture fast = TPictureDecoder::decode(path, QSize(400, 300), TSize::Fast);
  ASSERT_TRUE(fast.ok()) << qPrintable(fast.error);
  // 1600 / 4 = 400 and 1200 / 4 = 300 exactly fill the target, while the eighth, 200 x 150, would
  // not cover it.
  EXPECT_EQ(fast.scale, 4);
  EXPECT_TRUE(fast.reduced);
  EXPECT_EQ(fast.image.size(), QSize(400, 300));
  EXPECT_EQ(fast.fullSize, QSize(1600, 1200));
  // Columns 50 and 350 lie far from the colour boundary at column 200, so JPEG ringing there
  // cannot affect them.
  EXPECT_TRUE(reddish(fast.image.pixel(50, 150)));
  EXPECT_TRUE(bluish(fast.image.pixel(350, 150)));

  const TDecodedPicture full = TPictureDecoder::decode(path, QSize(400, 300), TSize::Full);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.scale, 1);
  EXPECT_FALSE(full.reduced);
  EXPECT_EQ(full.image.size(), QSize(1600, 1200));
}

TEST_F(PictureDecoderTest, OrientationTagTurnsTheJpegUpright) {
  // A small picture, and one whose fast decode is the quick one at an eighth.
  for (const QSize stored : {QSize(80, 40), QSize(1280, 640)}) {
    const QString plain = saved(halves(stored.width(), stored.height()), QStringLiteral("plain.jpg"), "JPEG");
    const QString path = dir.file(QStringLiteral("turned.jpg"));
    TestFiles::write(path, withOrientation(TestFiles::read(plain), 6));
    for (TSize size : {TSize::Fast, TSize::Full}) {
      const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(10, 10), size);
      ASSERT_TRUE(picture.ok()) << qPrintable(picture.error);
      // Orientation 6 swaps the stored width and height in the reported size.
      EXPECT_EQ(picture.fullSize, stored.transposed());
      // Turned right: the red left half is now on top.
      EXPECT_TRUE(reddish(picture.image.pixel(picture.image.width() / 2, 2)));
      // Rows 2 and height - 3 stay clear of the edge rows, where JPEG blends colours.
      EXPECT_TRUE(bluish(picture.image.pixel(picture.image.width() / 2, picture.image.height() - 3)));
    }
  }
}

TEST_F(PictureDecoderTest, EveryKindOfPictureDecodes) {
  const QImage source = halves(64, 48);
  QStringList paths;
  for (const char* format : {"png", "tiff", "webp", "bmp", "jpg"})
    paths << saved(source, QStringLiteral("small.") + QLatin1String(format), format);
  // Qt writes no GIF; the image tools do.
  const QString gif = dir.file(QStringLiteral("small.gif"));
  // A non-zero exit code from the image tools stops the test here, before a missing GIF could fail
  // later with a less clear message.
  ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {paths.first(), gif}), 0);
  paths << gif;
  const QString heic = dir.file(QStringLiteral("small.heic"));
  ASSERT_TRUE(writeHeif(source, heic, heif_compression_HEVC));
  paths << heic;
  // A picture named for another kind is read by its content.
  const QString misnamed = dir.file(QStringLiteral("png-inside.jpg"));
  QFile::copy(paths.first(), misnamed);
  paths << misnamed;
  for (const QString& path : paths) {
    const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(32, 24), TSize::Fast);
    ASSERT_TRUE(picture.ok()) << qPrintable(path) << ": " << qPrintable(picture.error);
    // fullSize reports the stored size even when the fast decode returns a smaller image.
    EXPECT_EQ(picture.fullSize, QSize(64, 48)) << qPrintable(path);
    EXPECT_TRUE(reddish(picture.image.pixel(picture.image.width() / 4, picture.image.height() / 2)))
        << qPrintable(path);
    EXPECT_TRUE(bluish(picture.image.pixel(picture.image.width() * 3 / 4, picture.image.height() / 2)))
        << qPrintable(path);
  }
}

// A large picture at 16 bits a channel takes 144 MB decoded: more than the
// image readers allow by default, well within the decoder's own limit.
TEST_F(PictureDecoderTest, ALargeDeepPictureDecodes) {
  // 4500 * 4000 pixels at 8 bytes each is 144,000,000 bytes.
  QImage deep(4500, 4000, QImage::Format_RGBX64);
  deep.fill(QColor(200, 30, 30));
  const QString path = saved(deep, QStringLiteral("deep.png"), "png");
  const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(450, 400), TSize::Full);
  ASSERT_TRUE(picture.ok()) << qPrintable(picture.error);
  EXPECT_EQ(picture.fullSize, QSize(4500, 4000));
  EXPECT_TRUE(reddish(picture.image.pixel(10, 10)));
}

// A PNG (interlaced or not), TIFF (in strips or in tiles) or WebP past the
// quick-look budget is read a row or a band at a time into a reduced picture
// that still covers the target; its own size only on request.
TEST_F(PictureDecoderTest, HugePicturesDecodeReducedWithinTheBudgetAndInFullOnRequest) {
  const QSize stored(8200, 8000);  // just past the budget
  // 8200 * 8000 = 65,600,000 pixels, which must exceed the budget for the reduced path to be
  // taken.
  ASSERT_GT(static_cast<qint64>(stored.width()) * stored.height(), TPictureDecoder::kFastDecodeBudgetPixels);
  const QString png = dir.file(QStringLiteral("huge.png"));
  ASSERT_TRUE(writeHalvesPng(png, stored.width(), stored.height()));
  ASSERT_TRUE(writeHalvesPng(dir.file(QStringLiteral("interlaced.png")), stored.width(), stored.height(),
                             PNG_INTERLACE_ADAM7));
  struct TCase {
    const char* name;
    QStringList options;  // the image tools' options that make it from the PNG
  };
  const QList<TCase> cases = {
      {"huge.png", {}},
      {"interlaced.png", {}},
      {"huge.tif", {"-compress", "lzw"}},
      {"tiled.tif", {"-compress", "lzw", "-define", "tiff:tile-geometry=256x256"}},
      {"huge.webp", {"-quality", "50"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.file(QLatin1String(c.name));
    if (!c.options.isEmpty()) {
      ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), QStringList{png} + c.options + QStringList{path}), 0);
    }
    for (const QSize target : {QSize(1920, 1080), QSize()}) {
      const TDecodedPicture fast = TPictureDecoder::decode(path, target, TSize::Fast);
      ASSERT_TRUE(fast.ok()) << qPrintable(fast.error);
      EXPECT_TRUE(fast.reduced);
      EXPECT_EQ(fast.fullSize, stored);
      EXPECT_LE(static_cast<qint64>(fast.image.width()) * fast.image.height(), TPictureDecoder::kFastDecodeBudgetPixels);
      // Division rounded up, e.g. at scale 4 the result is 2050 x 2000.
      EXPECT_EQ(fast.image.width(), (stored.width() + fast.scale - 1) / fast.scale);
      EXPECT_EQ(fast.image.height(), (stored.height() + fast.scale - 1) / fast.scale);
      if (target.isValid()) {
        EXPECT_EQ(fast.scale, 4);  // 2050 x 2000 still covers 1920 x 1080
      } else {
        // With no target, scale 2 gives 4100 x 4000 = 16,400,000 pixels. That must fit the budget
        // checked above, while scale 1 does not.
        EXPECT_EQ(fast.scale, 2);
      }
      EXPECT_TRUE(reddish(fast.image.pixel(fast.image.width() / 4, fast.image.height() / 2)));
      EXPECT_TRUE(bluish(fast.image.pixel(fast.image.width() * 3 / 4, fast.image.height() / 2)));
      // The bottom-right corner must hold decoded blue, so the last row and column are filled too.
      EXPECT_TRUE(bluish(fast.image.pixel(fast.image.width() - 1, fast.image.height() - 1)));
    }

    const TDecodedPicture full = TPictureDecoder::decode(path, QSize(1920, 1080), TSize::Full);
    ASSERT_TRUE(full.ok()) << qPrintable(full.error);
    EXPECT_FALSE(full.reduced);
    EXPECT_EQ(full.image.size(), stored);

    // Cut short, it fails with the reason rather than showing half a picture.
    const TDecodedPicture cut = TPictureDecoder::decode(cutShort(path), QSize(1920, 1080), TSize::Fast);
    EXPECT_FALSE(cut.ok());
    EXPECT_FALSE(cut.error.isEmpty());
  }
}

TEST_F(PictureDecoderTest, CameraRawIsDevelopedOnAFullSizeRequest) {
  const QString path = dir.file(QStringLiteral("camera.dng"));
  // Orientation 6 on a 64 x 48 raw should report 48 x 64.
  TestFiles::write(path, dng(64, 48, 6));
  const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(32, 24), TSize::Full);
  ASSERT_TRUE(picture.ok()) << qPrintable(picture.error);
  EXPECT_EQ(picture.fullSize, QSize(48, 64)) << "turned upright";
  EXPECT_EQ(picture.image.size(), QSize(48, 64));
  EXPECT_FALSE(picture.reduced);
  // Without a preview of its own, the fast request develops it too.
  const TDecodedPicture fast = TPictureDecoder::decode(path, QSize(32, 24), TSize::Fast);
  ASSERT_TRUE(fast.ok()) << qPrintable(fast.error);
  EXPECT_EQ(fast.fullSize, QSize(48, 64));
}

TEST_F(PictureDecoderTest, DamagedOrForeignFilesFailWithAReason) {
  const QImage source = halves(256, 192);
  const QString heic = dir.file(QStringLiteral("photo.heic"));
  ASSERT_TRUE(writeHeif(source, heic, heif_compression_HEVC));
  const QString text = dir.file(QStringLiteral("notes.png"));
  // Plain text under a PNG name, so the decoder must not go by the suffix alone.
  TestFiles::write(text, "not a picture at all\n");
  const QString empty = dir.file(QStringLiteral("empty.jpg"));
  TestFiles::write(empty, {});
  const QString raw = dir.file(QStringLiteral("holiday.nef"));
  // A raw camera suffix whose contents no camera wrote.
  TestFiles::write(raw, "no camera wrote this\n");
  const QStringList paths{cutShort(saved(source, QStringLiteral("photo.jpg"), "JPEG")),
                          cutShort(saved(source, QStringLiteral("photo.png"), "PNG")),
                          cutShort(heic),
                          text,
                          empty,
                          raw,
                          dir.file(QStringLiteral("missing.jpg")),
                          dir.path()};
  for (const QString& path : paths) {
    for (TSize size : {TSize::Fast, TSize::Full}) {
      const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(64, 48), size);
      EXPECT_FALSE(picture.ok()) << qPrintable(path);
      EXPECT_FALSE(picture.error.isEmpty()) << qPrintable(path);
      // An ordinary failure must not be reported as a cancellation.
      EXPECT_FALSE(picture.cancelled);
    }
  }
}

TEST_F(PictureDecoderTest, SetCancelFlagEndsTheDecode) {
  const QString path = saved(halves(64, 48), QStringLiteral("any.png"), "PNG");
  // The flag is set before the call, so the decode must end reporting cancelled rather than return
  // a picture.
  std::atomic<bool> cancel{true};
  const TDecodedPicture picture = TPictureDecoder::decode(path, QSize(64, 48), TSize::Fast, &cancel);
  EXPECT_FALSE(picture.ok());
  EXPECT_TRUE(picture.cancelled);
}

}  // namespace
