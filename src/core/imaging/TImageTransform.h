#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Turning and flipping pictures by quarter turns: the eight ways a picture
// can lie (TTransform), applied to decoded pixels or to a picture file's
// bytes. A JPEG is turned without decoding it (its coded blocks are moved:
// nothing is lost) when its size allows it exactly; otherwise, and only when
// the caller gives a quality, it is decoded and encoded again, never trimmed
// at an edge. The EXIF orientation of a JPEG is taken into the pixels: the
// result turns as the user sees the picture and is tagged upright. Its EXIF,
// IPTC, XMP, colour profile and comment are kept; the embedded EXIF
// thumbnail, which would show the old way round, is dropped.
//
// Functions only; any thread.
namespace TImageTransform {

// A flip about the vertical axis (when flip), then quarter turns clockwise.
struct TTransform {
  bool flip = false;
  int quarters = 0;  // 0..3

  static TTransform rotateClockwise(int degrees);  // a multiple of 90
  static TTransform horizontalFlip() { return {true, 0}; }
  static TTransform verticalFlip() { return {true, 2}; }
  // What turns a picture stored with this EXIF orientation (1..8) upright.
  static TTransform fromExifOrientation(int orientation);

  // This one first, then next.
  TTransform then(const TTransform& next) const;
  TTransform inverse() const;
  bool isIdentity() const { return !flip && quarters == 0; }
  bool swapsSides() const { return quarters % 2 == 1; }
  bool operator==(const TTransform&) const = default;
};

QImage apply(const QImage& image, const TTransform& transform);

struct TResult {
  QByteArray bytes;       // the new file content; empty on failure
  bool lossless = false;  // the coded blocks were moved, not decoded and encoded again
  QSize size;             // of the new picture
  QString error;          // why there is none, for the user
  bool ok() const { return !bytes.isEmpty(); }
};

// A JPEG file's bytes turned. With allowLossless the blocks are moved when
// the picture's size allows it exactly; otherwise quality (1..100) is used
// to encode it again, and a quality of 0 makes that a failure.
TResult jpeg(const QByteArray& file, const TTransform& transform, bool allowLossless, int quality);

// The part rect of a JPEG cut without decoding it (a crop keeps the coded
// blocks as they are). Refused unless the picture is stored upright and
// rect's left and top edges lie on the boundaries of its coded blocks (8
// or 16 pixels); the caller then crops the pixels.
TResult jpegCrop(const QByteArray& file, const QRect& rect);

// Any other picture file the image readers and writers know (format: its
// lower-case suffix), decoded upright, turned and encoded again in its own
// format; quality for lossy formats.
TResult encoded(const QByteArray& file, const QByteArray& format, const TTransform& transform, int quality);

// An edited picture encoded as a JPEG at quality (1..100), keeping the
// metadata of source (the file it came from; may be empty or another
// format) as a turn keeps it: tagged upright, without the old thumbnail.
// A print resolution given (pixels per inch) goes into the JFIF header and,
// when there is EXIF, its X/YResolution; with 0 the source's JFIF density
// is kept.
TResult encodeJpeg(const QImage& image, int quality, const QByteArray& source, int pixelsPerInch = 0);

// The print resolution a picture file records (JFIF density, else EXIF
// X/YResolution) in pixels per inch; 0 when it records none.
int pixelsPerInch(const QByteArray& file);

bool isJpegName(const QString& fileName);

}  // namespace TImageTransform
