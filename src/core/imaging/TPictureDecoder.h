#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// One decoded picture: what is shown, the size of the picture itself and how
// much smaller the shown one is.
struct TDecodedPicture {
  QImage image;          // upright; null when decoding failed or was cancelled
  QSize fullSize;        // the picture's own size, upright
  int scale = 1;         // divisor of the decode: 1, or 2, 4 or 8 for a fast JPEG
  bool reduced = false;  // smaller than the picture itself: saving it would lose pixels
  bool cancelled = false;
  QString error;  // why there is no picture, for the user

  bool ok() const { return !image.isNull(); }
  // No picture, and why.
  static TDecodedPicture failed(const QString& why);
  // No picture: the decode was cancelled.
  static TDecodedPicture stopped();
};

// Decodes the picture files a user keeps: JPEG (fast at 1/2, 1/4 or 1/8 where
// that still covers the target), camera raw (the camera's own preview first,
// the sensor data on a full-size request), HEIF/HEIC/AVIF, layered image
// files' merged picture, the further formats of TExtraFormatReader (SGI,
// Photo-CD, RLA, Dr. Halo, fax, Autodesk, PSP; by extension and content test),
// and whatever the image readers know (PNG, TIFF, WebP, GIF, BMP, ...); a
// huge PNG, TIFF or still WebP reduced as it is read. Orientation tags are applied. A damaged file fails
// with the reason rather than showing half a picture.
//
// Functions only; any thread. A set cancel flag ends the decode at its next
// step and the result is marked cancelled.
namespace TPictureDecoder {

// Fast: a quick look, reduced where that still covers the target. Full: the
// picture at its own size. Budget: at its own size too, unless it has more
// pixels than kFastDecodeBudgetPixels: then a JPEG, PNG, TIFF or still WebP
// comes as its quick look does (the full size is for an explicit request).
enum class TSize { Fast, Full, Budget };

// A quick look at a PNG, TIFF or still WebP with more pixels than this is
// read a row (or a band of rows) at a time into a reduced picture within it
// (still covering the target where it can), never held at its own size; a
// full-size request reads it whole. An interlaced PNG is reduced from the
// pixels of its first passes; a TIFF turned by its orientation tag and an
// animated WebP are read whole.
constexpr long long kFastDecodeBudgetPixels = 64LL * 1000 * 1000;

TDecodedPicture decode(const QString& fileName, const QSize& target, TSize size,
                       const std::atomic<bool>* cancel = nullptr);

// The divisor (8, 4, 2 or 1) of the smallest JPEG decode that still covers
// target: the picture's size divided by it, rounded up, is at least target.
int jpegScaleFor(const QSize& picture, const QSize& target);

// Makes the thumbnail maker decode what the image reader cannot read through
// this decoder, as the viewer does; each program calls it once at start.
void serveThumbnails();

}  // namespace TPictureDecoder
