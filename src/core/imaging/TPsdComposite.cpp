/*
 * Reads the merged picture that a layered image file (signature "8BPS") keeps after its layers
 * into a QImage, without reading the layers themselves. TReader walks the byte array with bounds
 * checks. read parses the header, skips the three length-prefixed sections, then reads each colour
 * channel's rows, raw or PackBits-packed via unpackRow, interleaving them into an RGB888 or
 * Grayscale8 image. Any failure gives a null image and, when error is non-null, a reason for the
 * user.
 */
#include "TPsdComposite.h"

#include <QCoreApplication>

#include <limits>

namespace TPsdComposite {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TPsdComposite", text); }

constexpr quint32 kMaxSide = 30000;  // the largest side the format allows
// At 3 bytes a pixel in RGB888, this caps the image buffer at 1.2 billion bytes.
constexpr qint64 kMaxPixels = 400LL * 1000 * 1000;
constexpr quint16 kModeGrey = 1;
constexpr quint16 kModeRgb = 3;

// Reads big-endian numbers and blocks, refusing to run past the end.
class TReader {
public:
  explicit TReader(const QByteArray& bytes) : mBytes(bytes) {}
  bool skip(qint64 count) {
    // A refused skip leaves the position unchanged.
    if (count < 0 || count > remaining()) return false;
    mPos += count;
    return true;
  }
  // Big-endian: the bytes 01 02 with size 2 give 258.
  bool number(int size, quint64& value) {
    if (remaining() < size) return false;
    value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | static_cast<uchar>(mBytes[mPos++]);
    return true;
  }
  // A pointer into the array at the current position; TReader holds only a reference, so the array
  // must outlive it.
  const uchar* at() const { return reinterpret_cast<const uchar*>(mBytes.constData()) + mPos; }
  qint64 remaining() const { return mBytes.size() - mPos; }

private:
  const QByteArray& mBytes;
  qint64 mPos = 0;
};

// Unpacks one PackBits row into exactly width bytes.
bool unpackRow(const uchar* in, qint64 inSize, uchar* out, qint64 width) {
  qint64 i = 0, o = 0;
  while (o < width) {
    // Input used up before width bytes were produced is a failure.
    if (i >= inSize) return false;
    // Header n from 0 to 127 copies the next n+1 bytes, e.g. 02 a b c gives abc; n from -1 to -127
    // repeats the next byte 1-n times, e.g. FD x gives xxxx; -128 is skipped.
    const auto header = static_cast<signed char>(in[i++]);
    if (header >= 0) {
      const qint64 count = header + 1;
      // A run that would read past the input or write past width fails rather than spilling into
      // the next row.
      if (i + count > inSize || o + count > width) return false;
      std::copy(in + i, in + i + count, out + o);
      i += count;
      o += count;
    } else if (header != -128) {
      const qint64 count = 1 - header;
      if (i >= inSize || o + count > width) return false;
      std::fill(out + o, out + o + count, in[i++]);
      o += count;
    }
  }
  // Input bytes left after width bytes are ignored.
  return true;
}

}  // namespace

bool looksLike(const QByteArray& head) { return head.startsWith("8BPS"); }

QImage read(const QByteArray& file, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return QImage();
  };
  TReader in(file);
  quint64 version = 0, channels = 0, height = 0, width = 0, depth = 0, mode = 0;
  // Header: signature 4 bytes, version 2, reserved 6, channels 2, height 4, width 4, depth 2, mode
  // 2.
  if (!looksLike(file) || !in.skip(4) || !in.number(2, version) || !in.skip(6) || !in.number(2, channels) ||
      !in.number(4, height) || !in.number(4, width) || !in.number(2, depth) || !in.number(2, mode))
    return fail(tr("the file is not a layered image file or is cut short"));
  if (version != 1 && version != 2) return fail(tr("unknown version %1 of the layered image format").arg(version));
  if (depth != 8 && depth != 16)
    return fail(tr("only 8 and 16 bits a channel can be shown; this file has %1").arg(depth));
  if (mode != kModeGrey && mode != kModeRgb)
    return fail(tr("only grey and RGB pictures can be shown; this file has colour mode %1").arg(mode));
  // Channels beyond these (such as alpha) are not shown.
  const quint64 colours = mode == kModeRgb ? 3 : 1;
  if (channels < colours || channels > 56 || width == 0 || height == 0 || width > kMaxSide * 10 ||
      height > kMaxSide * 10)
    return fail(tr("the file's header is damaged"));
  // Colour-mode data, resources, then layers (a longer length field in version 2).
  quint64 length = 0;
  for (int section = 0; section < 3; ++section) {
    // Only the layer section of a version 2 file has an 8-byte length.
    const int size = section == 2 && version == 2 ? 8 : 4;
    // Lengths above the qint64 maximum are refused before the cast so they cannot turn negative.
    if (!in.number(size, length) || length > static_cast<quint64>(std::numeric_limits<qint64>::max()) ||
        !in.skip(static_cast<qint64>(length)))
      return fail(tr("the file is cut short"));
  }
  quint64 compression = 0;
  if (!in.number(2, compression)) return fail(tr("the file has no merged picture"));
  // 0 is raw rows, 1 is PackBits; every other value is refused.
  if (compression > 1) return fail(tr("the merged picture is compressed in a way that cannot be read"));

  const auto w = static_cast<qint64>(width), h = static_cast<qint64>(height);
  // A row of 16-bit samples holds each one's high byte first: that byte is shown.
  const int sampleBytes = static_cast<int>(depth / 8);
  const qint64 rowBytes = w * sampleBytes;
  // Checked before any allocation; each side is at most 300000, so the product cannot overflow.
  if (w * h > kMaxPixels) return fail(tr("the picture is too large (%1 x %2)").arg(width).arg(height));
  // Room for the claimed rows before any memory is set aside for them.
  const qint64 leastBytes = compression == 0 ? static_cast<qint64>(colours) * rowBytes * h
                                             : static_cast<qint64>(channels) * h * (version == 2 ? 4 : 2);
  if (in.remaining() < leastBytes) return fail(tr("the file is cut short"));
  QImage image(static_cast<int>(w), static_cast<int>(h), mode == kModeRgb ? QImage::Format_RGB888
                                                                          : QImage::Format_Grayscale8);
  if (image.isNull()) return fail(tr("the picture is too large (%1 x %2)").arg(width).arg(height));
  const int step = mode == kModeRgb ? 3 : 1;
  // One buffer reused for every row of every channel.
  QByteArray row(rowBytes, Qt::Uninitialized);
  auto* plain = reinterpret_cast<uchar*>(row.data());

  // Packed rows list their byte counts first, for every row of every channel.
  const int countSize = version == 2 ? 4 : 2;
  // The counts table is taken before it is skipped; it lists the rows of all channels, including
  // those not shown.
  const uchar* counts = in.at();
  if (compression == 1 && !in.skip(static_cast<qint64>(channels) * h * countSize))
    return fail(tr("the file is cut short"));
  for (quint64 channel = 0; channel < colours; ++channel) {
    for (qint64 y = 0; y < h; ++y) {
      const uchar* source = in.at();
      if (compression == 0) {
        if (!in.skip(rowBytes)) return fail(tr("the file is cut short"));
        std::copy(source, source + rowBytes, plain);
      } else {
        // E.g. version 1 with h = 50, channel 1 row 3: entry (50 + 3) * 2, byte 106 of the table.
        const uchar* entry = counts + (static_cast<qint64>(channel) * h + y) * countSize;
        qint64 packed = 0;
        for (int i = 0; i < countSize; ++i) packed = packed << 8 | entry[i];
        if (!in.skip(packed) || !unpackRow(source, packed, plain, rowBytes)) return fail(tr("the file is cut short or damaged"));
      }
      uchar* line = image.scanLine(static_cast<int>(y));
      // E.g. RGB, x = 10, channel 2: line[32]; plain[x * sampleBytes] is the sample's only byte,
      // or its high byte at 16 bits.
      for (qint64 x = 0; x < w; ++x) line[x * step + static_cast<qint64>(channel)] = plain[x * sampleBytes];
    }
  }
  return image;
}

}  // namespace TPsdComposite
