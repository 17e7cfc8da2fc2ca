#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <functional>

// The order a slideshow takes the rows of its list in.
enum class TSlideshowOrder { Forward, Backward, Random };

// The slideshow's play list: the rows of the current list (0 .. count - 1,
// display order) in show order, and where the show stands in it.
//
// Forward runs from the current row to the last, backward from the current
// row down to the first; random is a shuffle of every row, drawn one at a
// time, so each row is shown once per round. Looping starts a new round
// (forward from the first row, backward from the last, a fresh shuffle).
// A row the caller finds unusable (its file is missing) is passed over.
//
// Plain data; any thread, one at a time.
class TSlideshowPlaylist {
 public:
  // Whether a row can be shown now; rows it refuses are skipped.
  using TUsable = std::function<bool(int row)>;

  // The order of a "SlideshowMode" setting: "Down" forward, "Up" backward,
  // "Random"; anything else forward.
  static TSlideshowOrder orderOf(const QString& mode);
  static QString modeOf(TSlideshowOrder order);

  explicit TSlideshowPlaylist(quint32 seed = QRandomGenerator::global()->generate());

  // A new play list over count rows, starting at currentRow (forward and
  // backward; -1: the first, or the last going backward). The position is
  // before the first entry. Backward from the first row has nothing before
  // it and runs forward instead.
  void build(int count, int currentRow, TSlideshowOrder order);

  // One step forward: the row to show, or -1 when the show is over (the end
  // of a round without looping, or no usable row in a whole round).
  // lastReached tells that the row returned is the last of a show that does
  // not loop: it is shown, then the show stops.
  struct TStep {
    int row = -1;
    bool lastReached = false;
  };
  TStep stepForward(bool loop, const TUsable& usable = {});
  // One step back within the round: the usable row before the current one,
  // or the current one when there is none before it (-1 before any step).
  int stepBackward(const TUsable& usable = {});
  // The row the next forward step shows (for reading it ahead); -1 when
  // there is none or the next round's order is not drawn yet.
  int nextRow(bool loop, const TUsable& usable = {}) const;
  // After the user moved to row by hand: the show goes on from there.
  void syncTo(int row);

  TSlideshowOrder order() const { return mOrder; }
  // A changed order rebuilds from the current row.
  void setOrder(TSlideshowOrder order);
  int count() const { return mCount; }
  int position() const { return mPosition; }
  int currentRow() const;
  const QList<int>& entries() const { return mEntries; }

 private:
  void fill(int startRow);

  QRandomGenerator mRandom;
  TSlideshowOrder mOrder = TSlideshowOrder::Forward;
  int mCount = 0;
  QList<int> mEntries;
  int mPosition = -1;
};
