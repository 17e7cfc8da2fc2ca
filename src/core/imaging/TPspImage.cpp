#include "TPspImage.h"

#include "TReadFailure.h"

#include "formats/TFormatSupport.h"

#include <QCoreApplication>
#include <QPainter>

#include <zlib.h>

#include <cstring>
#include <limits>
#include <optional>

namespace TPspImage {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("TPspImage", text); }

constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a\0\0\0\0";  // 32 bytes with its final zero
constexpr int kSignatureSize = 32;
constexpr char kBlockMagic[] = "~BK";  // with its zero: four bytes

enum TBlock : quint16 { kImageBlock = 0, kPaletteBlock = 2, kLayerStartBlock = 3, kLayerBlock = 4, kChannelBlock = 5,
                       kCompositeBankBlock = 16, kCompositeAttributesBlock = 17, kJpegBlock = 18 };
enum TCompression : quint16 { kNone = 0, kRle = 1, kDeflate = 2, kJpeg = 3 };
enum TBitmap : quint16 { kImageBitmap = 0, kTransparencyMask = 1, kCompositeBitmap = 8, kCompositeMask = 9 };
enum TCompositeType : quint16 { kComposite = 0, kThumbnail = 1 };
enum TLayerType : quint8 { kRasterLayer = 1, kFloatingSelection = 2 };

using TFailure = TReadFailure;

// Little-endian reading within [start, end) of the file; any read past the
// end is a failure.
class TReader {
 public:
  TReader(const QByteArray& bytes, qsizetype start, qsizetype end) : mBytes(bytes), mAt(start), mEnd(end) {}
  qsizetype at() const { return mAt; }
  qsizetype end() const { return mEnd; }
  bool atEnd() const { return mAt >= mEnd; }
  // Whether a block header comes next.
  bool atBlock() const { return mEnd - mAt >= 4 && std::memcmp(mBytes.constData() + mAt, kBlockMagic, 4) == 0; }
  const char* take(qsizetype count) {
    if (count < 0 || count > mEnd - mAt) throw TFailure{tr("the file is cut short")};
    const char* data = mBytes.constData() + mAt;
    mAt += count;
    return data;
  }
  void skipTo(qsizetype position) {
    if (position < mAt || position > mEnd) throw TFailure{tr("a block's length is damaged")};
    mAt = position;
  }
  quint8 u8() { return static_cast<quint8>(*take(1)); }
  quint16 u16() {
    const auto* p = reinterpret_cast<const unsigned char*>(take(2));
    return static_cast<quint16>(p[0] | p[1] << 8);
  }
  quint32 u32() {
    const auto* p = reinterpret_cast<const unsigned char*>(take(4));
    return static_cast<quint32>(p[0]) | static_cast<quint32>(p[1]) << 8 | static_cast<quint32>(p[2]) << 16 |
           static_cast<quint32>(p[3]) << 24;
  }
  qint32 i32() { return static_cast<qint32>(u32()); }
  // A block header: its id and a reader over its body.
  std::optional<std::pair<quint16, TReader>> block(int major) {
    if (mEnd - mAt < 4) return std::nullopt;
    if (std::memcmp(take(4), kBlockMagic, 4) != 0) throw TFailure{tr("a block header is damaged")};
    const quint16 id = u16();
    if (major < 4) (void)u32();
    const quint32 length = u32();
    if (length > static_cast<quint64>(mEnd - mAt)) throw TFailure{tr("the file is cut short")};
    TReader body(mBytes, mAt, mAt + length);
    mAt += length;
    return std::make_pair(id, body);
  }

 private:
  const QByteArray& mBytes;
  qsizetype mAt;
  qsizetype mEnd;
};

struct TAttributes {
  int width = 0, height = 0;
  quint16 compression = kNone;
  quint16 depth = 0;
  bool grey = false;
};

struct TRect {
  qint32 left = 0, top = 0, right = 0, bottom = 0;
  // A side that a hostile file makes negative or larger than an int is -1.
  int width() const { return span(left, right); }
  int height() const { return span(top, bottom); }
  static int span(qint32 from, qint32 to) {
    const qint64 length = qint64{to} - from;
    return length < 0 || length > std::numeric_limits<int>::max() ? -1 : static_cast<int>(length);
  }
};

TRect rect(TReader& in) {
  TRect r;
  r.left = in.i32();
  r.top = in.i32();
  r.right = in.i32();
  r.bottom = in.i32();
  return r;
}

// One channel's pixels, width x height bytes of them (a palette index, a
// grey or colour level, or an opacity). Stored rows hold depth bits a pixel
// (1 and 4: packed from the high bits down; 16: little-endian, of which the
// high byte is kept), padded to four bytes or not.
QByteArray channelBytes(const char* data, quint32 length, quint16 compression, int width, int height, int depth) {
  const qsizetype packed = (static_cast<qsizetype>(width) * depth + 7) / 8;
  const qsizetype padded = (packed + 3) / 4 * 4;
  // No more room than the coded bytes can fill: a run of two bytes gives at
  // most 127 bytes, deflate at most 1032 bytes a byte.
  const qsizetype most = static_cast<qsizetype>(length) * (compression == kNone ? 1 : compression == kRle ? 64 : 1032);
  if (packed * height > most + 4 * height) throw TFailure{tr("a channel is cut short")};
  const qsizetype room = padded * height;
  QByteArray rows(room, Qt::Uninitialized);
  auto* q = reinterpret_cast<unsigned char*>(rows.data());
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* pEnd = p + length;
  qsizetype produced = 0;
  switch (compression) {
    case kNone:
      produced = qMin<qsizetype>(length, room);
      std::memcpy(q, p, static_cast<size_t>(produced));
      break;
    case kRle:
      while (p < pEnd) {
        int count = *p++;
        if (count > 128) {
          count -= 128;
          if (p >= pEnd || count > room - produced) throw TFailure{tr("a channel's runs are damaged")};
          std::memset(q + produced, *p++, static_cast<size_t>(count));
        } else {
          if (count > pEnd - p || count > room - produced) throw TFailure{tr("a channel's runs are damaged")};
          std::memcpy(q + produced, p, static_cast<size_t>(count));
          p += count;
        }
        produced += count;
      }
      break;
    case kDeflate: {
      uLongf size = static_cast<uLongf>(room);
      if (uncompress(q, &size, p, length) != Z_OK) throw TFailure{tr("a channel's compressed data is damaged")};
      produced = static_cast<qsizetype>(size);
      break;
    }
    default:
      throw TFailure{tr("this kind of compression (%1) is not read").arg(compression)};
  }
  const qsizetype stride = produced >= room ? padded : packed;
  if (produced < stride * (height - 1) + packed) throw TFailure{tr("a channel is cut short")};
  QByteArray out(static_cast<qsizetype>(width) * height, Qt::Uninitialized);
  auto* pixel = reinterpret_cast<unsigned char*>(out.data());
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = q + y * stride;
    if (depth == 16) {
      for (int x = 0; x < width; ++x) *pixel++ = row[2 * x + 1];
      continue;
    }
    if (depth == 8) {
      std::memcpy(pixel, row, static_cast<size_t>(width));
      pixel += width;
      continue;
    }
    const int perByte = 8 / depth;
    const int mask = (1 << depth) - 1;
    for (int x = 0; x < width; ++x)
      *pixel++ = static_cast<unsigned char>(row[x / perByte] >> (8 - depth * (x % perByte + 1)) & mask);
  }
  return out;
}

// A channel block: what it holds (bitmap and channel kinds) and its pixels.
struct TChannel {
  quint16 bitmap = 0;
  quint16 channel = 0;
  QByteArray pixels;
};

TChannel readChannel(TReader& body, int major, const TAttributes& image, int width, int height) {
  qsizetype headerEnd = 0;
  if (major >= 4) {
    headerEnd = body.at();
    headerEnd += body.u32();
  }
  TChannel result;
  const quint32 compressed = body.u32();
  (void)body.u32();
  result.bitmap = body.u16();
  result.channel = body.u16();
  if (major >= 4) body.skipTo(headerEnd);
  const char* data = body.take(compressed);
  const bool colour = result.bitmap == kImageBitmap || result.bitmap == kCompositeBitmap;
  // Colours of a paletted picture are indexes of its depth; levels and masks
  // are bytes, or 16-bit numbers in a picture of 16 bits a channel.
  const int depth = colour && image.depth < 8 ? image.depth : image.depth == 48 || image.depth == 16 ? 16 : 8;
  result.pixels = channelBytes(data, compressed, image.compression, width, height, depth);
  return result;
}

// The picture of a layer or composite from its channels: the composite
// channel (grey or index) or red, green and blue, and an opacity mask.
// Null when the colour channels are missing.
QImage assemble(const QByteArray (&colour)[4], const QByteArray& alpha, int opacity, int width, int height,
                const TAttributes& image, const QList<QRgb>& palette) {
  const bool rgb = image.depth == 24 || image.depth == 48;
  if (rgb ? (colour[1].isEmpty() || colour[2].isEmpty() || colour[3].isEmpty()) : colour[0].isEmpty()) return {};
  QImage layer(width, height, QImage::Format_ARGB32);
  if (layer.isNull()) throw TFailure{tr("there is not enough memory for the picture")};
  for (int y = 0; y < layer.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < layer.width(); ++x) {
      const qsizetype i = static_cast<qsizetype>(y) * layer.width() + x;
      const int a = (alpha.isEmpty() ? 255 : static_cast<unsigned char>(alpha[i])) * opacity / 255;
      QRgb value;
      if (rgb) {
        value = qRgb(static_cast<unsigned char>(colour[1][i]), static_cast<unsigned char>(colour[2][i]),
                     static_cast<unsigned char>(colour[3][i]));
      } else {
        const auto level = static_cast<unsigned char>(colour[0][i]);
        value = image.grey || palette.isEmpty() ? qRgb(level, level, level) : palette.value(level, qRgb(0, 0, 0));
      }
      line[x] = qRgba(qRed(value), qGreen(value), qBlue(value), a);
    }
  }
  return layer;
}

QList<QRgb> readPalette(TReader& body, int major) {
  if (major >= 4) (void)body.u32();
  const quint32 entries = body.u32();
  if (entries > 256) throw TFailure{tr("the palette is damaged")};
  QList<QRgb> palette;
  for (quint32 i = 0; i < entries; ++i) {
    const auto* bgra = reinterpret_cast<const unsigned char*>(body.take(4));
    palette.append(qRgb(bgra[2], bgra[1], bgra[0]));
  }
  return palette;
}

// One layer block: its rectangle, opacity, visibility and channels, laid
// onto the canvas.
void drawLayer(TReader& in, int major, const TAttributes& image, const QList<QRgb>& palette, QImage& canvas) {
  qsizetype infoEnd = 0;
  if (major >= 4) {
    infoEnd = in.at();
    infoEnd += in.u32();  // the chunk's length counts itself
    (void)in.take(in.u16());  // the layer's name
  } else {
    (void)in.take(256);
  }
  const quint8 type = in.u8();
  (void)rect(in);
  const TRect saved = rect(in);
  const quint8 opacity = in.u8();
  (void)in.u8();  // blend mode: laid as normal
  const bool visible = in.u8() != 0;
  int channels = 0;
  if (major >= 4) {
    // Only raster layers (and a floating selection) hold pixels; vector,
    // adjustment and group layers show in the composite image.
    if (type != kRasterLayer && type != kFloatingSelection) return;
    in.skipTo(infoEnd);
    // Later versions put a block of their own before the bitmap chunk.
    if (in.atBlock()) (void)in.block(major);
    qsizetype bitmapEnd = in.at();
    bitmapEnd += in.u32();
    (void)in.u16();  // bitmaps
    channels = in.u16();
    in.skipTo(bitmapEnd);
  } else {
    (void)in.take(2 + 1 + 32 + 3);  // protection, group, mask rectangles, mask flags
    (void)in.take(2 + 5 * 8);  // blend ranges
    (void)in.u16();
    channels = in.u16();
  }
  if (saved.width() <= 0 || saved.height() <= 0) {
    // An empty layer may still carry its (empty) channels: nothing to lay.
    return;
  }
  if (static_cast<qint64>(saved.width()) * saved.height() > TFormatSupport::kMaxPicturePixels)
    throw TFailure{tr("a layer is too large")};
  QByteArray colour[4];  // composite (grey or index), red, green, blue
  QByteArray alpha;
  for (int c = 0; c < channels; ++c) {
    auto block = in.block(major);
    if (!block) throw TFailure{tr("a layer's channels are missing")};
    if (block->first != kChannelBlock) continue;
    TChannel channel = readChannel(block->second, major, image, saved.width(), saved.height());
    if (channel.bitmap == kImageBitmap && channel.channel < 4)
      colour[channel.channel] = std::move(channel.pixels);
    else if (channel.bitmap == kTransparencyMask)
      alpha = std::move(channel.pixels);
  }
  if (!visible) return;
  const QImage layer = assemble(colour, alpha, opacity, saved.width(), saved.height(), image, palette);
  if (layer.isNull()) return;
  QPainter painter(&canvas);
  painter.drawImage(saved.left, saved.top, layer);
}

// A picture's (or composite's) attributes that can be read.
void check(const TAttributes& image) {
  if (image.width <= 0 || image.height <= 0 ||
      static_cast<qint64>(image.width) * image.height > TFormatSupport::kMaxPicturePixels)
    throw TFailure{tr("the picture's size (%1 x %2) is damaged").arg(image.width).arg(image.height)};
  const bool readable = image.depth == 24 || image.depth == 48 || image.depth == 8 || image.depth == 4 ||
                        image.depth == 1 || (image.depth == 16 && image.grey);
  if (!readable)
    throw TFailure{tr("pictures of %1 bits a pixel are not read").arg(image.depth)};
  if (image.compression == kJpeg || image.compression > kDeflate)
    throw TFailure{tr("this kind of compression (%1) is not read").arg(image.compression)};
}

// The composite image bank: the whole picture as the paint program last
// showed it (vector and adjustment layers included), as channels or as a
// JPEG; the thumbnails beside it are left aside. Null when it holds no
// full-size composite.
QImage readComposite(TReader& bank, int major, const TAttributes& image, QList<QRgb> palette) {
  qsizetype infoEnd = bank.at();
  infoEnd += bank.u32();
  bank.skipTo(infoEnd);
  TAttributes attributes;
  bool wanted = false;
  QByteArray colour[4];
  QByteArray alpha;
  QImage result;
  const auto assembled = [&] {
    if (wanted && result.isNull())
      result = assemble(colour, alpha, 255, attributes.width, attributes.height, attributes, palette);
    return !result.isNull();
  };
  while (auto block = bank.block(major)) {
    TReader& body = block->second;
    switch (block->first) {
      case kCompositeAttributesBlock: {
        if (assembled()) return result;
        qsizetype end = body.at();
        end += body.u32();
        attributes.width = body.i32();
        attributes.height = body.i32();
        attributes.depth = body.u16();
        attributes.compression = body.u16();
        (void)body.u16();  // planes
        (void)body.u32();  // colours
        wanted = body.u16() == kComposite;
        body.skipTo(end);
        attributes.grey = image.grey;
        for (QByteArray& channel : colour) channel.clear();
        alpha.clear();
        if (wanted) check(attributes);
        break;
      }
      case kPaletteBlock:
        if (wanted) palette = readPalette(body, major);
        break;
      case kChannelBlock: {
        if (!wanted) break;
        TChannel channel = readChannel(body, major, attributes, attributes.width, attributes.height);
        if (channel.bitmap == kCompositeBitmap && channel.channel < 4)
          colour[channel.channel] = std::move(channel.pixels);
        else if (channel.bitmap == kCompositeMask)
          alpha = std::move(channel.pixels);
        break;
      }
      case kJpegBlock: {
        if (!wanted) break;
        qsizetype end = body.at();
        end += body.u32();
        const quint32 size = body.u32();
        body.skipTo(end);
        const char* data = body.take(size);
        result = QImage::fromData(QByteArrayView(data, size), "JPEG");
        if (result.isNull()) throw TFailure{tr("the composite picture's JPEG data is damaged")};
        return result;
      }
      default:
        break;
    }
  }
  assembled();
  return result;
}

QImage decode(const QByteArray& file) {
  TReader in(file, kSignatureSize, file.size());
  const int major = in.u16();
  (void)in.u16();
  if (major < 3) throw TFailure{tr("this version (%1) of the format is not read").arg(major)};
  TAttributes image;
  QList<QRgb> palette;
  QImage canvas;
  bool layered = false;
  QImage composite;
  QString compositeFailure;
  QString layersFailure;
  // Bytes after a readable picture that are no block end the file.
  const auto next = [&]() -> std::optional<std::pair<quint16, TReader>> {
    try {
      return in.block(major);
    } catch (const TFailure&) {
      if (layered || !composite.isNull()) return std::nullopt;
      throw;
    }
  };
  while (auto block = next()) {
    TReader& body = block->second;
    switch (block->first) {
      case kImageBlock: {
        if (major >= 4) (void)body.u32();
        image.width = body.i32();
        image.height = body.i32();
        (void)body.take(8 + 1);  // resolution and its unit
        image.compression = body.u16();
        image.depth = body.u16();
        (void)body.u16();  // planes
        (void)body.u32();  // colours
        image.grey = body.u8() != 0;
        check(image);
        canvas = QImage(image.width, image.height, QImage::Format_ARGB32);
        if (canvas.isNull()) throw TFailure{tr("there is not enough memory for the picture")};
        canvas.fill(Qt::white);
        break;
      }
      case kPaletteBlock:
        palette = readPalette(body, major);
        break;
      case kLayerStartBlock:
        if (canvas.isNull()) throw TFailure{tr("the layers come before the picture's attributes")};
        // Layers that cannot be read leave the composite to show the picture.
        try {
          while (auto layer = body.block(major))
            if (layer->first == kLayerBlock) drawLayer(layer->second, major, image, palette, canvas);
          layered = true;
        } catch (const TFailure& failure) {
          layersFailure = failure.why;
        }
        break;
      case kCompositeBankBlock:
        if (canvas.isNull()) throw TFailure{tr("the layers come before the picture's attributes")};
        // A damaged composite leaves the layers to show the picture.
        try {
          composite = readComposite(body, major, image, palette);
        } catch (const TFailure& failure) {
          compositeFailure = failure.why;
        }
        break;
      default:
        break;
    }
  }
  if (!composite.isNull()) {
    // The composite shows everything the layers do and what this reader
    // cannot draw (vector and adjustment layers): it is preferred.
    QImage flat(composite.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, composite);
    return flat;
  }
  if (layered) return canvas.convertToFormat(QImage::Format_RGB32);
  if (!layersFailure.isEmpty()) throw TFailure{layersFailure};
  if (!compositeFailure.isEmpty()) throw TFailure{compositeFailure};
  throw TFailure{tr("the file holds no layers")};
}

}  // namespace

bool looksLike(const QByteArray& head) {
  return head.size() >= kSignatureSize && std::memcmp(head.constData(), kSignature, kSignatureSize) == 0;
}

QImage read(const QByteArray& file, QString* error) {
  if (!looksLike(file)) {
    *error = tr("the file holds no PSP picture");
    return {};
  }
  return readGuarded([&] { return decode(file); }, error);
}

}  // namespace TPspImage
