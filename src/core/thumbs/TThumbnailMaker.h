#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Makes a thumbnail of a picture file without decoding it at full size: JPEG
// through TurboJPEG's scaled decoding (1/8 to 1, the smallest scale that is
// still at least the thumbnail), any other format through the image reader's
// scaled size. Orientation tags are applied. The result fits in the box and
// keeps the picture's proportions.
//
// Functions only; any thread (each call has its own decoder).
namespace TThumbnailMaker {

// A null image when the file cannot be read; error says why.
QImage make(const QString& fileName, const QSize& box, QString* error = nullptr);

// The stored form of a thumbnail: JPEG at the given quality, else a bitmap.
QByteArray encode(const QImage& thumbnail, bool jpeg, int quality);

}  // namespace TThumbnailMaker
