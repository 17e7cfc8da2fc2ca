#include "TZoomSteps.h"

#include <algorithm>

namespace TZoomSteps {

namespace {

// The step below a percentage: 5 up to 25, 25 below 300, then 100.
int stepBelow(int percent) { return percent <= 25 ? 5 : percent < 300 ? 25 : 100; }

}  // namespace

int next(int percent, bool in) {
  // In: the first step above; from 24 that is 25, never 30, so every
  // multiple of the step (and 25, which the zoom menu offers) is reached.
  if (in) {
    const int step = percent < 25 ? 5 : percent < 300 ? 25 : 100;
    return (percent / step + 1) * step;
  }
  // Out: the last step below.
  if (percent < 6) return percent;
  const int n = percent - 1;
  const int step = stepBelow(n);
  return n / step * step;
}

int shown(double viewPercent, int scale) { return static_cast<int>(viewPercent) / std::max(scale, 1); }

}  // namespace TZoomSteps
