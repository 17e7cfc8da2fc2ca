#include "TThumbnailMaker.h"

#include "common/TImageOrientation.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <turbojpeg.h>

#include <atomic>
#include <memory>

namespace TThumbnailMaker {

namespace {

std::atomic<TDecoder> gDecoder{nullptr};

QSize fitted(const QSize& size, const QSize& box) {
  if (size.width() <= box.width() && size.height() <= box.height()) return size;
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

constexpr qint64 kMaxDecodedPixels = 64LL * 1024 * 1024;

bool isJpeg(const uchar* data, qint64 size) {
  return size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

struct TDecoderDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};

QImage makeJpeg(const QString& fileName, const uchar* data, qint64 size, const QSize& box, QString* error) {
  std::unique_ptr<void, TDecoderDeleter> decoder(tjInitDecompress());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (!decoder || tjDecompressHeader3(decoder.get(), data, static_cast<unsigned long>(size), &width, &height,
                                      &subsampling, &colourspace) != 0) {
    if (error) *error = QString::fromLocal8Bit(tjGetErrorStr2(decoder.get()));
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
  for (int i = 0; i < count; ++i) {
    const int w = TJSCALED(width, factors[i]);
    const int h = TJSCALED(height, factors[i]);
    if (w >= target.width() && h >= target.height() && w * h < scaledWidth * scaledHeight) {
      scaledWidth = w;
      scaledHeight = h;
    }
  }
  // Even at the smallest scale a damaged or hostile header may claim a
  // picture too large to hold.
  if (static_cast<qint64>(scaledWidth) * scaledHeight > kMaxDecodedPixels) {
    if (error) *error = QStringLiteral("the picture is too large (%1 x %2)").arg(width).arg(height);
    return {};
  }
  QImage decoded(scaledWidth, scaledHeight, QImage::Format_RGB888);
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
  const QImage scaled = decoded.size() == target
                            ? decoded
                            : decoded.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return TImageOrientation::apply(scaled, transformation);
}

QImage makeOther(const QString& fileName, const QSize& box, QString* error) {
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Palette and one-bit pictures lose their colours when the reader scales
  // them (a red picture comes back as a black and white dither): those are
  // read whole and scaled here in full colour.
  const QImage::Format format = reader.imageFormat();
  const bool palette =
      format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
  if (size.isValid() && !palette) {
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
  if (size > 0) {
    if (const uchar* data = file.map(0, size); data && isJpeg(data, size)) {
      // What TurboJPEG cannot decode (CMYK, arithmetic coding) the image
      // reader may still read.
      QImage thumbnail = makeJpeg(fileName, data, size, box, error);
      if (!thumbnail.isNull()) return thumbnail;
    }
  }
  file.close();
  QImage thumbnail = makeOther(fileName, box, error);
  const TDecoder decoder = gDecoder.load();
  if (!thumbnail.isNull() || !decoder) return thumbnail;
  thumbnail = decoder(fileName, box, error);
  if (thumbnail.width() > box.width() || thumbnail.height() > box.height())
    thumbnail = thumbnail.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return thumbnail;
}

void setDecoder(TDecoder decoder) {
  gDecoder.store(decoder);
}

QByteArray encode(const QImage& thumbnail, bool jpeg, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!thumbnail.save(&buffer, jpeg ? "JPEG" : "BMP", jpeg ? quality : -1)) return {};
  return bytes;
}

}  // namespace TThumbnailMaker
