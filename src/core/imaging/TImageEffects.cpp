#include "TImageEffects.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace TImageEffects {

namespace {

QImage rgb(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

// Each channel of each pixel through the same table.
QImage mapped(const QImage& image, const std::array<std::array<int, 256>, 3>& table) {
  QImage result = rgb(image);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      line[x] = qRgb(table[0][qRed(line[x])], table[1][qGreen(line[x])], table[2][qBlue(line[x])]);
  }
  return result;
}

// A 3 x 3 convolution; pixels past the edge repeat the edge.
QImage convolve(const QImage& source, const std::array<int, 9>& kernel, int divisor) {
  const QImage image = rgb(source);
  QImage result(image.size(), QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    const QRgb* rows[3];
    for (int dy = -1; dy <= 1; ++dy)
      rows[dy + 1] = reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(y + dy, 0, h - 1)));
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          const QRgb p = rows[dy][std::clamp(x + dx - 1, 0, w - 1)];
          const int k = kernel[dy * 3 + dx];
          r += k * qRed(p);
          g += k * qGreen(p);
          b += k * qBlue(p);
        }
      out[x] = qRgb(std::clamp(r / divisor, 0, 255), std::clamp(g / divisor, 0, 255),
                    std::clamp(b / divisor, 0, 255));
    }
  }
  return result;
}

}  // namespace

QImage greyScale(const QImage& image) {
  return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

QImage negative(const QImage& image) {
  QImage result = rgb(image);
  result.invertPixels();
  return result;
}

QImage addBorder(const QImage& image, int width, const QColor& colour) {
  if (width < 0 || image.isNull()) return {};
  QImage result(image.width() + 2 * width, image.height() + 2 * width, QImage::Format_RGB32);
  if (result.isNull()) return {};
  result.fill(colour);
  QPainter painter(&result);
  painter.drawImage(width, width, image);
  return result;
}

QImage crop(const QImage& image, const QRect& rect) {
  const QRect inside = rect.intersected(image.rect());
  return inside.isEmpty() ? QImage() : rgb(image.copy(inside));
}

QImage rotate(const QImage& image, double degrees, const QColor& background) {
  const QTransform turn = QTransform().rotate(degrees);
  const QRect bounds = turn.mapRect(QRectF(image.rect())).toAlignedRect();
  QImage result(bounds.size(), QImage::Format_RGB32);
  if (result.isNull()) return {};
  result.fill(background);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(-bounds.topLeft());
  painter.setTransform(turn, true);
  painter.drawImage(0, 0, image);
  return result;
}

QImage resize(const QImage& image, const QSize& size, bool highQuality) {
  if (size.isEmpty()) return {};
  return rgb(image).scaled(size, Qt::IgnoreAspectRatio,
                           highQuality ? Qt::SmoothTransformation : Qt::FastTransformation);
}

QImage sharpen(const QImage& image) {
  return convolve(convolve(image, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16), {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1);
}

QImage enhanceColours(const QImage& image) {
  const QImage source = rgb(image);
  std::array<std::array<qint64, 256>, 3> histogram{};
  for (int y = 0; y < source.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      ++histogram[0][qRed(line[x])];
      ++histogram[1][qGreen(line[x])];
      ++histogram[2][qBlue(line[x])];
    }
  }
  const qint64 total = qint64(source.width()) * source.height();
  const qint64 lowCount = std::llround(total * 0.002), highCount = std::llround(total * 0.004);
  std::array<std::array<int, 256>, 3> table{};
  for (int channel = 0; channel < 3; ++channel) {
    int low = 0;
    for (qint64 running = 0; low < 255; ++low)
      if ((running += histogram[channel][low]) > lowCount) break;
    int high = 255;
    for (qint64 running = 0; high > 0; --high)
      if ((running += histogram[channel][high]) > highCount) break;
    if (high <= low) return {};
    for (int v = 0; v < 256; ++v)
      table[channel][v] = std::clamp(static_cast<int>(std::lround((v - low) * 255.0 / (high - low))), 0, 255);
  }
  return mapped(source, table);
}

}  // namespace TImageEffects
