#pragma once

// The screen the main window is on, as the settings see it: its size in
// pixels and its pixels per inch. Screen-relative defaults and the window
// placement limits are computed from it, so tests can pass any screen.
struct TScreenInfo {
  int width = 1024;
  int height = 768;
  int dpi = 96;

  // n at 96 pixels per inch, scaled to this screen and truncated.
  int scaled(int n) const { return n * dpi / 96; }
};
