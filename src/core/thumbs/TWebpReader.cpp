/*
 * Reads a WebP header through libwebp, then decodes into a QImage made at the target size, which
 * libwebp fills directly and scales to while decoding; callers run features first and pass its
 * result to decode.
 */
#include "TWebpReader.h"

#include <webp/decode.h>

namespace TWebpReader {

bool features(const uchar* data, qint64 size, TFeatures& features) {
  WebPBitstreamFeatures read;
  // A size of zero or less is refused before it is cast to size_t.
  if (size <= 0 || WebPGetFeatures(data, static_cast<size_t>(size), &read) != VP8_STATUS_OK) return false;
  features.size = QSize(read.width, read.height);
  features.animated = read.has_animation;
  features.alpha = read.has_alpha;
  return true;
}

QImage decode(const uchar* data, qint64 size, const TFeatures& features, const QSize& target, QString* error) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return {};
  // The pixel format matches the colorspace set below: RGBA8888 with MODE_RGBA, RGB888 with
  // MODE_RGB.
  QImage image(target, features.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  if (image.isNull()) {
    if (error) *error = QStringLiteral("out of memory");
    return {};
  }
  config.options.use_scaling = target != features.size;
  config.options.scaled_width = target.width();
  config.options.scaled_height = target.height();
  config.output.colorspace = features.alpha ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.bits();
  // QImage pads rows to four bytes, so a 5-pixel RGB row takes 16 bytes, not 15.
  config.output.u.RGBA.stride = static_cast<int>(image.bytesPerLine());
  config.output.u.RGBA.size = static_cast<size_t>(image.sizeInBytes());
  const VP8StatusCode status = WebPDecode(data, static_cast<size_t>(size), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    if (error) *error = QStringLiteral("the WebP data is damaged or cut short");
    return {};
  }
  return image;
}

}  // namespace TWebpReader
