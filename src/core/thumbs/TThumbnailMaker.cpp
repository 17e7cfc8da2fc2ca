#include "TThumbnailMaker.h"

#include "TWebpReader.h"

#include "common/TImageOrientation.h"
#include "formats/TFormatSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <turbojpeg.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace TThumbnailMaker {

namespace {

std::atomic<TDecoder> gDecoder{nullptr};
std::atomic<TEighthDecoder> gEighthDecoder{nullptr};

QSize fitted(const QSize& size, const QSize& box) {
  if (size.width() <= box.width() && size.height() <= box.height()) return size;
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The most pixels decoded for one thumbnail (a quarter of a gigabyte at
// four bytes a pixel): a picture that cannot be decoded smaller than that is
// left without a thumbnail rather than filling the memory.
constexpr qint64 kMaxDecodedPixels = 64LL * 1024 * 1024;

// Whether a picture of this size may be decoded at all: the viewer's limit,
// checked before anything is allocated (a hostile header may claim any size).
bool tooLarge(qint64 width, qint64 height, QString* error) {
  if (width * height <= TFormatSupport::kMaxPicturePixels) return false;
  if (error) *error = QStringLiteral("the picture is too large (%1 x %2)").arg(width).arg(height);
  return true;
}

bool isJpeg(const uchar* data, qint64 size) {
  return size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

struct TDecoderDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// refused: the picture must not be decoded at all (too large), so no other
// decoder is to try it either.
QImage makeJpeg(const QString& fileName, const uchar* data, qint64 size, const QSize& box, QString* error,
                bool& refused) {
  std::unique_ptr<void, TDecoderDeleter> decoder(tjInitDecompress());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (!decoder || tjDecompressHeader3(decoder.get(), data, static_cast<unsigned long>(size), &width, &height,
                                      &subsampling, &colourspace) != 0) {
    if (error) *error = QString::fromLocal8Bit(tjGetErrorStr2(decoder.get()));
    return {};
  }
  if (tooLarge(width, height, error)) {
    refused = true;
    return {};
  }
  // The orientation tag: a sideways picture fits the box turned.
  QImageReader reader(fileName, "jpeg");
  const QImageIOHandler::Transformations transformation = reader.transformation();
  const QSize turnedBox = transformation & QImageIOHandler::TransformationRotate90 ? box.transposed() : box;
  const QSize target = fitted(QSize(width, height), turnedBox);

  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  int scaledWidth = width, scaledHeight = height;
  tjscalingfactor chosen{1, 1};
  for (int i = 0; i < count; ++i) {
    const int w = TJSCALED(width, factors[i]);
    const int h = TJSCALED(height, factors[i]);
    if (w >= target.width() && h >= target.height() &&
        static_cast<qint64>(w) * h < static_cast<qint64>(scaledWidth) * scaledHeight) {
      scaledWidth = w;
      scaledHeight = h;
      chosen = factors[i];
    }
  }
  // Even at the smallest scale a damaged or hostile header may claim a
  // picture too large to hold.
  if (static_cast<qint64>(scaledWidth) * scaledHeight > kMaxDecodedPixels) {
    if (error) *error = QStringLiteral("the picture is too large (%1 x %2)").arg(width).arg(height);
    refused = true;
    return {};
  }
  // At an eighth each block's average is the whole thumbnail: the quick
  // decoder takes the common kind of file, the general one the rest.
  QImage decoded;
  if (const TEighthDecoder eighth = gEighthDecoder.load(); eighth && chosen.num == 1 && chosen.denom == 8) {
    decoded = eighth(data, static_cast<size_t>(size));
    if (decoded.width() != scaledWidth || decoded.height() != scaledHeight) decoded = QImage();
  }
  if (decoded.isNull()) {
    decoded = QImage(scaledWidth, scaledHeight, QImage::Format_RGB888);
    if (decoded.isNull()) {
      if (error) *error = QStringLiteral("out of memory");
      return {};
    }
    if (tjDecompress2(decoder.get(), data, static_cast<unsigned long>(size), decoded.bits(), scaledWidth,
                      static_cast<int>(decoded.bytesPerLine()), scaledHeight, TJPF_RGB, TJFLAG_FASTDCT) != 0 &&
        tjGetErrorCode(decoder.get()) == TJERR_FATAL) {
      if (error) *error = QString::fromLocal8Bit(tjGetErrorStr2(decoder.get()));
      return {};
    }
  }
  const QImage scaled = decoded.size() == target
                            ? decoded
                            : decoded.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return TImageOrientation::apply(scaled, transformation);
}

// A PNG chunk that claims far more bytes than the file holds: the image
// reader would skip it byte by byte through the rest of its claim, for
// seconds and hundreds of megabytes. A file merely cut short claims less.
bool pngClaimsTooMuch(const uchar* data, qint64 size) {
  constexpr qint64 kHostileClaim = 16LL * 1024 * 1024;
  static const uchar kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
  for (qint64 at = 8; at + 8 <= size;) {
    const qint64 length = (qint64{data[at]} << 24) | (qint64{data[at + 1]} << 16) | (qint64{data[at + 2]} << 8) |
                          qint64{data[at + 3]};
    if (length > size - at - 12 && length > kHostileClaim) return true;
    at += 12 + length;
  }
  return false;
}

bool isWebp(const uchar* data, qint64 size) {
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

// A still WebP decoded straight to the thumbnail's size, a few rows at a
// time: the picture is never held at its own size. Null (no error) for an
// animation, which the image reader takes.
QImage makeWebp(const uchar* data, qint64 size, const QSize& box, QString* error, bool& refused) {
  TWebpReader::TFeatures features;
  if (!TWebpReader::features(data, size, features)) {
    if (error) *error = QStringLiteral("the WebP header cannot be read");
    return {};
  }
  if (features.animated) return {};
  if (tooLarge(features.size.width(), features.size.height(), error)) {
    refused = true;
    return {};
  }
  return TWebpReader::decode(data, size, features, fitted(features.size, box), error);
}

QImage makeOther(const QString& fileName, const QSize& box, QString* error, bool& refused) {
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Most readers decode the whole picture and scale it afterwards; only
  // these decode it smaller straight away.
  static const QList<QByteArray> kScalingReaders = {"jpeg", "jpg", "svg", "svgz"};
  const qint64 wholePixels = size.isValid() && !kScalingReaders.contains(reader.format())
                                 ? static_cast<qint64>(size.width()) * size.height()
                                 : 0;
  if (tooLarge(size.width(), size.height(), error)) {
    refused = true;
    return {};
  }
  if (wholePixels > kMaxDecodedPixels) {
    if (error) *error = QStringLiteral("the picture is too large for a thumbnail (%1 x %2)").arg(size.width()).arg(size.height());
    refused = true;
    return {};
  }
  // Palette and one-bit pictures lose their colours when the reader scales
  // them (a red picture comes back as a black and white dither): those are
  // read whole and scaled here in full colour. The pixel format is asked
  // only of a reader that could read the header: one that could not may
  // answer with a value that is no format at all.
  const auto paletted = [&reader] {
    const QImage::Format format = reader.imageFormat();
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
  };
  if (size.isValid() && !paletted()) {
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    reader.setScaledSize(fitted(size, turned ? box.transposed() : box));
  }
  QImage image;
  if (!reader.read(&image)) {
    if (error) *error = reader.errorString();
    return {};
  }
  // A reader that ignores the scaled size gives the full picture.
  if (image.width() > box.width() || image.height() > box.height()) {
    if (image.depth() <= 8)
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

}  // namespace

QImage make(const QString& fileName, const QSize& box, QString* error) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return {};
  }
  const qint64 size = file.size();
  bool refused = false;
  if (size > 0) {
    const uchar* data = file.map(0, size);
    if (data && isJpeg(data, size)) {
      // What TurboJPEG cannot decode (CMYK, arithmetic coding) the image
      // reader may still read.
      QImage thumbnail = makeJpeg(fileName, data, size, box, error, refused);
      if (!thumbnail.isNull() || refused) return thumbnail;
    } else if (data && isWebp(data, size)) {
      QImage thumbnail = makeWebp(data, size, box, error, refused);
      if (!thumbnail.isNull() || refused) return thumbnail;
    } else if (data && pngClaimsTooMuch(data, size)) {
      if (error) *error = QStringLiteral("the PNG file is damaged (a part claims more than the file holds)");
      return {};
    }
  }
  file.close();
  QImage thumbnail = makeOther(fileName, box, error, refused);
  const TDecoder decoder = gDecoder.load();
  if (!thumbnail.isNull() || refused || !decoder) return thumbnail;
  thumbnail = decoder(fileName, box, error);
  if (thumbnail.width() > box.width() || thumbnail.height() > box.height())
    thumbnail = thumbnail.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return thumbnail;
}

void setDecoder(TDecoder decoder) {
  gDecoder.store(decoder);
}

void setEighthDecoder(TEighthDecoder decoder) { gEighthDecoder.store(decoder); }

QByteArray encode(const QImage& thumbnail, bool jpeg, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!thumbnail.save(&buffer, jpeg ? "JPEG" : "BMP", jpeg ? quality : -1)) return {};
  return bytes;
}

}  // namespace TThumbnailMaker
