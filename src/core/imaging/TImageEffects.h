#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

// The picture edits that change pixels: grey scale, negative, a plain
// border, cropping, resampling, sharpening and the automatic colour
// enhancement (a stretch of each channel's histogram). Each takes a picture
// and gives a new one in 32-bit RGB; a null result means the edit could not
// be made and the caller keeps its picture.
//
// Functions only; any thread.
namespace TImageEffects {

QImage greyScale(const QImage& image);
QImage negative(const QImage& image);
// A frame of width pixels in colour around the picture.
QImage addBorder(const QImage& image, int width, const QColor& colour);
// The part inside rect, clipped to the picture; null when nothing is left.
QImage crop(const QImage& image, const QRect& rect);
// Turned by any angle clockwise, smoothly; the corners the turn uncovers
// take the background colour.
QImage rotate(const QImage& image, double degrees, const QColor& background);
// Smooth resampling when highQuality, else the nearest pixels.
QImage resize(const QImage& image, const QSize& size, bool highQuality);
// A soft blur (1 2 1 / 2 4 2 / 1 2 1, / 16) followed by the sharpening
// kernel (0 -1 0 / -1 5 -1 / 0 -1 0); edge pixels repeat outwards.
QImage sharpen(const QImage& image);
// Each channel stretched so that its darkest 0.2 % and brightest 0.4 % of
// pixels reach 0 and 255. Null when a channel has one level only.
QImage enhanceColours(const QImage& image);

}  // namespace TImageEffects
