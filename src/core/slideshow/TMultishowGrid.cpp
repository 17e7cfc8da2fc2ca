/*
 * Tracks which grid cell the next picture fills and computes where each cell lies in a view.
 */
#include "slideshow/TMultishowGrid.h"

#include <algorithm>

TMultishowGrid::TMultishowGrid(int columns, int rows)
    : mColumns(std::clamp(columns, 1, 20)), mRows(std::clamp(rows, 1, 20)) {}

void TMultishowGrid::setPaused(bool paused) {
  mPaused = paused;
  // Pausing changes the cell count, so filling starts over at the first cell.
  reset();
}

int TMultishowGrid::takeCell() {
  if (mNext >= cellCount()) mNext = 0;
  mNewest = mNext++;
  return mNewest;
}

void TMultishowGrid::reset() {
  mNext = 0;
  mNewest = -1;
}

QRect TMultishowGrid::cellRect(int index, const QSize& view) const {
  const int columns = mPaused ? 1 : mColumns;
  const int rows = mPaused ? 1 : mRows;
  // Example: width 400 and 4 columns give (400 - 4 * 5) / 4 = 95 pixels per cell, at x 4, 103, 202
  // and 301.
  const int width = std::max(1, (view.width() - kBorder * (columns + 1)) / columns);
  const int height = std::max(1, (view.height() - kBorder * (rows + 1)) / rows);
  const int column = index % columns;
  // An index past the last cell wraps round into the grid.
  const int row = (index / columns) % rows;
  return {kBorder + column * (width + kBorder), kBorder + row * (height + kBorder), width, height};
}
