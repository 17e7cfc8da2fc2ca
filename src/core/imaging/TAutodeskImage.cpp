#include "TAutodeskImage.h"

#include "formats/TFormatSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace TAutodeskImage {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("TAutodeskImage", text); }

// Header: magic, width, height, x, y (16-bit), depth and compression (8-bit),
// the pixel bytes' size (32-bit) and 16 reserved bytes; all little-endian.
constexpr int kHeaderSize = 32;
constexpr int kPaletteSize = 768;
constexpr quint16 kMagic = 0x9119;

quint16 le16(const QByteArray& bytes, int at) {
  return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

bool looksLike(const QByteArray& head) {
  return head.size() >= kHeaderSize && le16(head, 0) == kMagic && le16(head, 2) > 0 && le16(head, 4) > 0 &&
         head[10] == 8 && head[11] == 0;
}

QImage read(const QByteArray& file, QString* error) {
  if (!looksLike(file)) {
    *error = tr("the file holds no Autodesk picture");
    return {};
  }
  const int width = le16(file, 2);
  const int height = le16(file, 4);
  const qsizetype pixels = static_cast<qsizetype>(width) * height;
  if (pixels > TFormatSupport::kMaxPicturePixels) {
    *error = tr("the picture is too large (%1 x %2)").arg(width).arg(height);
    return {};
  }
  if (file.size() < kHeaderSize + kPaletteSize + pixels) {
    *error = tr("the file is cut short");
    return {};
  }
  const auto* palette = reinterpret_cast<const unsigned char*>(file.constData()) + kHeaderSize;
  // The palette's levels run 0-63 (the old display's six bits); a file
  // written with full bytes is taken as it is.
  const bool sixBits = std::all_of(palette, palette + kPaletteSize, [](unsigned char level) { return level < 64; });
  QList<QRgb> colours(256);
  for (int i = 0; i < 256; ++i) {
    int rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = sixBits ? palette[i * 3 + c] * 255 / 63 : palette[i * 3 + c];
    colours[i] = qRgb(rgb[0], rgb[1], rgb[2]);
  }
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) {
    *error = tr("there is not enough memory for the picture");
    return {};
  }
  image.setColorTable(colours);
  const char* row = file.constData() + kHeaderSize + kPaletteSize;
  for (int y = 0; y < height; ++y, row += width) std::memcpy(image.scanLine(y), row, static_cast<size_t>(width));
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace TAutodeskImage
