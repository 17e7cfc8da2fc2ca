#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Still WebP pictures decoded straight to the size they are shown at, a few
// rows at a time: the picture is never held at its own size. Animations are
// left to the image reader.
//
// Functions only; any thread.
namespace TWebpReader {

struct TFeatures {
  QSize size;
  bool animated = false;
  bool alpha = false;
};

// False when data is not a WebP whose header can be read.
bool features(const uchar* data, qint64 size, TFeatures& features);

// The picture at target (its own size or smaller); null with error set when
// the data is damaged or cut short, or memory runs out.
QImage decode(const uchar* data, qint64 size, const TFeatures& features, const QSize& target, QString* error);

}  // namespace TWebpReader
