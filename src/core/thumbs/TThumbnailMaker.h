#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>

// Makes a thumbnail of a picture file without decoding it at full size: JPEG
// through TurboJPEG's scaled decoding (1/8 to 1, the smallest scale that is
// still at least the thumbnail; at 1/8 through the quick decoder set with
// setEighthDecoder), any other format through the image reader's scaled
// size. Orientation tags are applied. The result fits in the box and keeps
// the picture's proportions. A picture larger than the viewer shows
// (TFormatSupport::kMaxPicturePixels), or one that would have to be decoded
// at more than 64 megapixels, gets no thumbnail: its header is checked before
// anything is allocated.
//
// Functions only; any thread (each call has its own decoder).
namespace TThumbnailMaker {

// A null image when the file cannot be read; error says why.
QImage make(const QString& fileName, const QSize& box, QString* error = nullptr);

// The viewer's picture decoder, for what the image reader cannot read
// (layered image files, HEIF/HEIC/AVIF, camera raw): the layers above set it
// once at start (TPictureDecoder::serveThumbnails), before any thumbnail is
// made. It gives a picture at least as large as the box, or a null image
// and why.
using TDecoder = QImage (*)(const QString& fileName, const QSize& box, QString* error);
void setDecoder(TDecoder decoder);

// The quick decoder of JPEGs at an eighth of their size (TJpegEighth, set at
// start like setDecoder): RGB32 pixels, each side the picture's divided by 8
// and rounded up, or a null image for a file it does not take.
using TEighthDecoder = QImage (*)(const unsigned char* data, size_t size);
void setEighthDecoder(TEighthDecoder decoder);

// The stored form of a thumbnail: JPEG at the given quality, else a bitmap.
QByteArray encode(const QImage& thumbnail, bool jpeg, int quality);

}  // namespace TThumbnailMaker
