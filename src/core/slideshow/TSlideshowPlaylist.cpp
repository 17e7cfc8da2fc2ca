/*
 * Lays out the rows of a list in show order and walks through them. build and fill lay out one
 * round from a start row; stepForward, stepBackward and nextRow move over it, skipping rows the
 * usable callback refuses, and stepForward lays out a new round when looping. syncTo and setOrder
 * rebuild from the row the user is on. mPosition indexes mEntries, with -1 meaning before the
 * first entry.
 */
#include "slideshow/TSlideshowPlaylist.h"

#include <algorithm>

TSlideshowOrder TSlideshowPlaylist::orderOf(const QString& mode) {
  if (mode == QLatin1String("Up")) return TSlideshowOrder::Backward;
  if (mode == QLatin1String("Random")) return TSlideshowOrder::Random;
  // Any other text, "Down" included, is forward.
  return TSlideshowOrder::Forward;
}

QString TSlideshowPlaylist::modeOf(TSlideshowOrder order) {
  switch (order) {
    case TSlideshowOrder::Backward:
      return QStringLiteral("Up");
    case TSlideshowOrder::Random:
      return QStringLiteral("Random");
    case TSlideshowOrder::Forward:
      break;
  }
  return QStringLiteral("Down");
}

TSlideshowPlaylist::TSlideshowPlaylist(quint32 seed) : mRandom(seed) {}

void TSlideshowPlaylist::build(int count, int currentRow, TSlideshowOrder order) {
  mCount = std::max(0, count);
  mOrder = order;
  // A row past the list counts as no current row.
  if (currentRow >= mCount) currentRow = -1;
  if (mOrder == TSlideshowOrder::Backward && currentRow == 0) mOrder = TSlideshowOrder::Forward;
  fill(currentRow);
}

void TSlideshowPlaylist::fill(int startRow) {
  mEntries.clear();
  mPosition = -1;
  if (mCount == 0) return;
  switch (mOrder) {
    case TSlideshowOrder::Forward:
      // Forward from a start row lists only the rows from it to the end, e.g. 5 rows from row 3
      // give [3, 4]; the rows before it come in the next round.
      for (int row = std::max(0, startRow); row < mCount; ++row) mEntries.append(row);
      break;
    case TSlideshowOrder::Backward:
      // Backward from row 2 gives [2, 1, 0]; -1 starts at the last row.
      for (int row = startRow < 0 ? mCount - 1 : startRow; row >= 0; --row) mEntries.append(row);
      break;
    case TSlideshowOrder::Random:
      for (int row = 0; row < mCount; ++row) mEntries.append(row);
      // Fisher-Yates: every order equally likely.
      for (int i = mCount - 1; i > 0; --i) std::swap(mEntries[i], mEntries[mRandom.bounded(i + 1)]);
      break;
  }
}

TSlideshowPlaylist::TStep TSlideshowPlaylist::stepForward(bool loop, const TUsable& usable) {
  TStep step;
  if (mCount == 0) return step;
  // At most one full round past the end: a list of only missing files ends the show.
  int tries = static_cast<int>(mEntries.size()) + mCount;
  bool wrapped = false;
  while (tries-- > 0) {
    // The first call moves from -1 to the first entry.
    ++mPosition;
    if (mPosition >= mEntries.size()) {
      if (!loop || wrapped) return step;
      wrapped = true;
      // The new round starts at the first row forward, at the last row backward, or is a new
      // shuffle; its first entry is tried at once.
      fill(-1);
      mPosition = 0;
    }
    const int row = mEntries[mPosition];
    if (usable && !usable(row)) continue;
    step.row = row;
    // Looks ahead from the new position, so a show that does not loop knows this is its last
    // usable row.
    step.lastReached = !loop && nextRow(false, usable) < 0;
    return step;
  }
  return step;
}

int TSlideshowPlaylist::stepBackward(const TUsable& usable) {
  // Only earlier entries of this round are searched; when none is usable, mPosition stays where it
  // is.
  for (int position = mPosition - 1; position >= 0; --position) {
    if (usable && !usable(mEntries[position])) continue;
    mPosition = position;
    break;
  }
  return currentRow();
}

int TSlideshowPlaylist::nextRow(bool loop, const TUsable& usable) const {
  for (int position = mPosition + 1; position < mEntries.size(); ++position)
    if (!usable || usable(mEntries[position])) return mEntries[position];
  if (!loop || mCount == 0) return -1;
  // The next round's first row, where the order tells it without a draw.
  if (mOrder == TSlideshowOrder::Random) return -1;
  const int step = mOrder == TSlideshowOrder::Forward ? 1 : -1;
  // Walks from row 0 up or from the last row down, the same order fill(-1) would lay out for the
  // next round.
  for (int n = 0, row = step > 0 ? 0 : mCount - 1; n < mCount; ++n, row += step)
    if (!usable || usable(row)) return row;
  return -1;
}

void TSlideshowPlaylist::syncTo(int row) {
  const auto found = mEntries.indexOf(row);
  if (found >= 0) {
    mPosition = static_cast<int>(found);
    return;
  }
  // A row outside this round (a forward show started midway): go on from it.
  fill(row);
  // A row past the list leaves the round empty and the position at -1.
  mPosition = mEntries.isEmpty() ? -1 : 0;
}

void TSlideshowPlaylist::setOrder(TSlideshowOrder order) {
  if (order == mOrder) return;
  // Taken before fill, which clears the entries and the position.
  const int row = currentRow();
  mOrder = order;
  fill(row);
  // The current row is shown: the next step moves on from it.
  if (row >= 0 && mOrder != TSlideshowOrder::Random) mPosition = 0;
}

int TSlideshowPlaylist::currentRow() const {
  return mPosition >= 0 && mPosition < mEntries.size() ? mEntries[mPosition] : -1;
}
