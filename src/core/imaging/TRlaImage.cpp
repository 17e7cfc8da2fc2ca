#include "TRlaImage.h"

#include "TReadFailure.h"

#include "formats/TFormatSupport.h"

#include <QCoreApplication>

#include <cstring>

namespace TRlaImage {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("TRlaImage", text); }

constexpr int kHeaderSize = 740;
// Byte offsets of the header's fields used here.
constexpr int kActiveWindow = 8;  // left, right, bottom, top
constexpr int kStorageType = 18;  // 0 bytes, 1 words, 2 double words, 4 floating point
constexpr int kChannels = 20;
constexpr int kMattes = 22;
constexpr int kRevision = 26;
constexpr int kBitsPerChannel = 658;
constexpr quint16 kCurrentRevision = 0xFFFE;

quint16 be16(const QByteArray& bytes, qsizetype at) {
  return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
}
qint16 field(const QByteArray& bytes, qsizetype at) { return static_cast<qint16>(be16(bytes, at)); }
quint32 be32(const QByteArray& bytes, qsizetype at) {
  return static_cast<quint32>(be16(bytes, at)) << 16 | be16(bytes, at + 2);
}

using TFailure = TReadFailure;

// One channel of one scanline: count bytes are runs (a signed count n >= 0:
// the next byte n + 1 times) or literals (n < 0: the next -n bytes).
void decodeRuns(const unsigned char* p, const unsigned char* end, unsigned char* out, qsizetype size) {
  qsizetype filled = 0;
  while (p < end) {
    const int count = static_cast<signed char>(*p++);
    if (count >= 0) {
      if (p >= end || count + 1 > size - filled) throw TFailure{tr("a scanline's runs are damaged")};
      std::memset(out + filled, *p++, static_cast<size_t>(count) + 1);
      filled += count + 1;
    } else {
      if (-count > end - p || -count > size - filled) throw TFailure{tr("a scanline's runs are damaged")};
      std::memcpy(out + filled, p, static_cast<size_t>(-count));
      p += -count;
      filled += -count;
    }
  }
  if (filled != size) throw TFailure{tr("a scanline is cut short")};
}

QImage decode(const QByteArray& file) {
  const int width = field(file, kActiveWindow + 2) - field(file, kActiveWindow) + 1;
  const int height = field(file, kActiveWindow + 6) - field(file, kActiveWindow + 4) + 1;
  if (static_cast<qint64>(width) * height > TFormatSupport::kMaxPicturePixels)
    throw TFailure{tr("the picture is too large (%1 x %2)").arg(width).arg(height)};
  const int storage = field(file, kStorageType);
  if (storage < 0 || storage > 2) throw TFailure{tr("floating-point channels are not read")};
  const int channels = field(file, kChannels);
  // Files older than the current revision leave the depth out: eight bits.
  int bits = be16(file, kRevision) == kCurrentRevision ? field(file, kBitsPerChannel) : 8;
  if (bits == 0) bits = 8;
  if (bits < 1 || bits > 32) throw TFailure{tr("channels of %1 bits are not read").arg(bits)};
  // The storage names the sample's size; some writers leave it at bytes for
  // deeper samples, whose bits then tell.
  const int sampleBytes = storage == 1 ? 2 : storage == 2 ? 4 : bits > 16 ? 4 : bits > 8 ? 2 : 1;
  if (bits > sampleBytes * 8) throw TFailure{tr("channels of %1 bits are not read").arg(bits)};
  const int colours = channels >= 3 ? 3 : 1;
  const qint64 table = kHeaderSize + 4LL * height;
  if (file.size() < table) throw TFailure{tr("the file is cut short")};

  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw TFailure{tr("there is not enough memory for the picture")};
  const qsizetype lineBytes = static_cast<qsizetype>(width) * sampleBytes;
  QByteArray planes(lineBytes * colours, Qt::Uninitialized);
  auto* plane = reinterpret_cast<unsigned char*>(planes.data());
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
  const quint32 most = bits < 8 ? (1u << bits) - 1 : 255;  // of a shallow sample
  for (int row = 0; row < height; ++row) {
    qint64 at = be32(file, kHeaderSize + 4LL * row);
    if (at < table || at >= file.size()) throw TFailure{tr("a scanline's offset lies outside the file")};
    for (int c = 0; c < colours; ++c) {
      if (file.size() - at < 2) throw TFailure{tr("the file is cut short")};
      const int length = be16(file, at);
      at += 2;
      if (length > file.size() - at) throw TFailure{tr("the file is cut short")};
      decodeRuns(bytes + at, bytes + at + length, plane + c * lineBytes, lineBytes);
      at += length;
    }
    // Scanlines run from the bottom up; a deeper sample is stored as its
    // byte planes, the most significant first, and shown by its top 8 bits.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - row));
    for (int x = 0; x < width; ++x) {
      int level[3];
      for (int c = 0; c < colours; ++c) {
        const unsigned char* samples = plane + c * lineBytes;
        quint32 value = 0;
        for (int b = 0; b < sampleBytes; ++b) value = value << 8 | samples[b * width + x];
        level[c] = bits >= 8 ? static_cast<int>(qMin<quint32>(value >> (bits - 8), 255))
                             : static_cast<int>(qMin(value, most) * 255 / most);
      }
      line[x] = colours == 3 ? qRgb(level[0], level[1], level[2]) : qRgb(level[0], level[0], level[0]);
    }
  }
  return image;
}

}  // namespace

bool looksLike(const QByteArray& head) {
  if (head.size() < kHeaderSize) return false;
  const int width = field(head, kActiveWindow + 2) - field(head, kActiveWindow) + 1;
  const int height = field(head, kActiveWindow + 6) - field(head, kActiveWindow + 4) + 1;
  const int channels = field(head, kChannels), mattes = field(head, kMattes);
  return width > 0 && height > 0 && channels >= 1 && channels <= 4 && mattes >= 0 && mattes <= 4;
}

QImage read(const QByteArray& file, QString* error) {
  if (!looksLike(file)) {
    *error = tr("the file holds no RLA picture");
    return {};
  }
  return readGuarded([&] { return decode(file); }, error);
}

}  // namespace TRlaImage
