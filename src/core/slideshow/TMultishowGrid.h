#pragma once

#include <QRect>
#include <QSize>

// The multishow's grid: columns x rows cells filled in reading order (left
// to right, top to bottom); once every cell holds a picture the next one
// overwrites the first cell again, and so on. Paused, the grid is one cell
// the size of the view. Plain data.
class TMultishowGrid {
 public:
  static constexpr int kBorder = 4;  // pixels between cells and around them

  TMultishowGrid(int columns = 4, int rows = 3);

  int columns() const { return mColumns; }
  int rows() const { return mRows; }
  int cellCount() const { return mPaused ? 1 : mColumns * mRows; }
  void setPaused(bool paused);
  bool paused() const { return mPaused; }

  // The cell the next picture goes into; the one after it is next.
  int takeCell();
  // The cell filled last, -1 before the first.
  int newestCell() const { return mNewest; }
  // Empties the grid: the next picture goes into the first cell.
  void reset();

  // Where cell index lies in a view of that size.
  QRect cellRect(int index, const QSize& view) const;

 private:
  int mColumns;
  int mRows;
  bool mPaused = false;
  int mNext = 0;
  int mNewest = -1;
};
