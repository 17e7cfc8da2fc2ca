#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSize>

// The picture edits that change pixels: grey scale, negative, plain and
// textured borders, cropping, resampling, sharpening, the automatic colour
// enhancement (a stretch of each channel's histogram), colour adjustment,
// a few effects, merging two pictures, the clipboard's pastes, the canvas
// size and the colour depth. Each takes a picture and gives a new one in
// 32-bit RGB (a reduced depth gives an indexed or one-bit picture); a null
// result means the edit could not be made and the caller keeps its picture.
//
// Functions only; any thread.
namespace TImageEffects {

QImage greyScale(const QImage& image);
QImage negative(const QImage& image);
// A frame of width pixels in colour around the picture.
QImage addBorder(const QImage& image, int width, const QColor& colour);
// A frame of width pixels tiled with texture from the top-left corner.
QImage addBorder(const QImage& image, int width, const QImage& texture);
// The part inside rect, clipped to the picture; null when nothing is left.
QImage crop(const QImage& image, const QRect& rect);
// The part a mask marks (non-zero pixels of a mask of the picture's size):
// its bounding box, with what lies outside the mark in background. Null
// when nothing is marked.
QImage cropToMask(const QImage& image, const QImage& mask, const QColor& background);
// A mask of size with the inside of shape marked.
QImage shapeMask(const QSize& size, const QPainterPath& shape);
// A mask of the pixels joined to seed (four ways) whose red, green and blue
// each lie within tolerance of seed's; null when seed is outside.
QImage colourRegion(const QImage& image, const QPoint& seed, int tolerance);
// rect reshaped to a width to height ratio (given as longer over shorter
// side; the longer side follows rect's longer side), clipped to picture.
// The fixed edges stay (those opposite the grip a user drags); an axis
// with neither edge fixed keeps its centre line. Shrunk to fit the picture.
QRect snapToRatio(const QRect& rect, double ratio, const QSize& picture,
                  Qt::Edges fixed = Qt::TopEdge | Qt::LeftEdge);
// Turned by any angle clockwise, smoothly; the corners the turn uncovers
// take the background colour.
QImage rotate(const QImage& image, double degrees, const QColor& background);
// Lanczos-3 resampling when highQuality (a reduction by two or more
// averages blocks first), else the nearest pixels.
QImage resize(const QImage& image, const QSize& size, bool highQuality);
// A soft blur (1 2 1 / 2 4 2 / 1 2 1, / 16) followed by the sharpening
// kernel (0 -1 0 / -1 5 -1 / 0 -1 0); edge pixels repeat outwards.
QImage sharpen(const QImage& image);
// Each channel stretched so that its darkest 0.2 % and brightest 0.4 % of
// pixels reach 0 and 255. Null when a channel has one level only.
QImage enhanceColours(const QImage& image);

// Brightness and contrast -100..100 (0 leaves the picture), saturation
// -100..100 (-100 is grey), gamma 0.1..5 (1 leaves it), and a shift of each
// channel -255..255.
struct TColourAdjust {
  int brightness = 0;
  int contrast = 0;
  int saturation = 0;
  double gamma = 1;
  int red = 0;
  int green = 0;
  int blue = 0;
  bool isIdentity() const;
};
QImage adjustColours(const QImage& image, const TColourAdjust& adjust);

// The effects dialog's choices; strength 1..10 where the effect has one.
enum class TEffect { Blur, Emboss, Edges, Sepia, Posterize, Noise, Pixelate };
QImage applyEffect(const QImage& image, TEffect effect, int strength);

// other stretched over the picture and blended in: at percent 0 the
// picture stays, at 100 only other is seen.
QImage merge(const QImage& image, const QImage& other, int percent);

// clip stretched into rect (clipped to the picture).
QImage pasteInto(const QImage& image, const QImage& clip, const QRect& rect);
// rect filled with colour.
QImage erase(const QImage& image, const QRect& rect, const QColor& colour);
// The canvas made size: pixels go or come at the right and bottom edges,
// new ones in colour.
QImage resizeCanvas(const QImage& image, const QSize& size, const QColor& colour);

// The colour depths a picture can be saved with.
enum class TColourDepth { Monochrome, Colours16, Colours256, TrueColour };
// The depth a picture has now: one bit, at most 16 or 256 colours, or true colour.
TColourDepth depthOf(const QImage& image);
// Monochrome: black and white (one bit); 16 and 256: at most that many
// colours (indexed), the palette chosen from the picture by median cut;
// true colour: 32-bit RGB.
QImage reduceColours(const QImage& image, TColourDepth depth);

}  // namespace TImageEffects
