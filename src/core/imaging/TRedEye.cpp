/*
 * Splits a selection into two eye halves and, in each, sets every strongly red pixel's red to the
 * smaller of its green and blue; correct() clips the selection to the picture before eyeRegions()
 * splits it.
 */
#include "TRedEye.h"

#include <algorithm>

namespace TRedEye {

QList<QRect> eyeRegions(const QRect& selection) {
  const QRect r = selection.normalized();
  // A square splits top and bottom; with an odd side the second half takes the extra pixel, e.g.
  // width 101 gives 50 and 51.
  if (r.width() > r.height()) {
    const int half = r.width() / 2;
    return {QRect(r.left(), r.top(), half, r.height()),
            QRect(r.left() + half, r.top(), r.width() - half, r.height())};
  }
  const int half = r.height() / 2;
  return {QRect(r.left(), r.top(), r.width(), half),
          QRect(r.left(), r.top() + half, r.width(), r.height() - half)};
}

QImage correct(const QImage& image, const QRect& selection) {
  QImage result = image.convertToFormat(QImage::Format_RGB32);
  int corrected = 0;
  for (const QRect& region : eyeRegions(selection.intersected(result.rect()))) {
    for (int y = region.top(); y <= region.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
      for (int x = region.left(); x <= region.right(); ++x) {
        const int red = qRed(line[x]), green = qGreen(line[x]), blue = qBlue(line[x]);
        const int other = std::max(green, blue);
        // A flash's red: strong, and far above both other channels (skin is not).
        if (red < 100 || red * 10 < other * 18) continue;
        line[x] = qRgb(std::min(green, blue), green, blue);
        ++corrected;
      }
    }
  }
  // A selection outside the picture yields no pixels, so the result is null.
  return corrected > 0 ? result : QImage();
}

}  // namespace TRedEye
