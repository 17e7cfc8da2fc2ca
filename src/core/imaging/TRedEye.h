#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Red-eye correction inside a rectangle the user drew around a pair of eyes.
// The rectangle is split into one region per eye along its longer side; in
// each, pixels whose red clearly outweighs green and blue (the red of a
// flash in a pupil, not skin) take the darker level of their other two
// channels, so the pupil turns dark and keeps its highlights.
//
// Functions only; any thread.
namespace TRedEye {

// The two eye regions of a selection: left and right halves when it is
// wider than tall (the left one width / 2 wide), else top and bottom.
QList<QRect> eyeRegions(const QRect& selection);

// The picture corrected; null when the selection holds no red eye (nothing
// is changed then).
QImage correct(const QImage& image, const QRect& selection);

}  // namespace TRedEye
