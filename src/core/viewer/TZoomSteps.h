#pragma once

// The zoom percentages of the viewer's zoom-in and zoom-out steps. Pure.
namespace TZoomSteps {

// The next step from percent: fives up to 25, then twenty-fives below 300,
// then hundreds. Zooming out below 6 stays where it is (returns percent).
int next(int percent, bool in);

// The zoom shown to the user for a picture decoded at 1/scale and drawn at
// viewPercent of the decoded size: relative to the picture's own size.
int shown(double viewPercent, int scale);

}  // namespace TZoomSteps
