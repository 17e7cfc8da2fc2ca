/*
 * Maps a camera orientation code to Qt's transformation flags and applies those flags to a decoded
 * image, mirroring first and rotating by 90 degrees last.
 */
#include "TImageOrientation.h"

#include <QTransform>

namespace TImageOrientation {

QImage apply(const QImage& image, QImageIOHandler::Transformations transformation) {
  if (transformation == QImageIOHandler::TransformationNone) return image;
  QImage result = image;
  // Qt's Rotate180 is Mirror|Flip, so mirroring both ways gives the half turn; Rotate270 adds
  // Rotate90 to that: 180 degrees, then 90 more.
  if (transformation & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
    result = result.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                             transformation.testFlag(QImageIOHandler::TransformationFlip));
  if (!(transformation & QImageIOHandler::TransformationRotate90)) return result;
  QTransform transform;
  transform.rotate(90);
  return result.transformed(transform);
}

QImageIOHandler::Transformations fromFlip(int flip) {
  switch (flip) {
    case 3: return QImageIOHandler::TransformationRotate180;
    case 5: return QImageIOHandler::TransformationRotate270;
    case 6: return QImageIOHandler::TransformationRotate90;
    default: return QImageIOHandler::TransformationNone;
  }
}

}  // namespace TImageOrientation
