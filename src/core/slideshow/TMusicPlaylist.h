#pragma once

#include <QRandomGenerator>
#include <QStringList>

#include <functional>

// The background music's play order over the playlist's files: in list order
// or drawn at random, wrapping round at the end. A file that is not there now
// (a drive not plugged in) is passed over but kept: it plays again once it is
// back. Plain data.
class TMusicPlaylist {
 public:
  // Whether a file can be played now; by default, whether it exists.
  using TPresent = std::function<bool(const QString& file)>;

  explicit TMusicPlaylist(quint32 seed = QRandomGenerator::global()->generate());

  void setFiles(const QStringList& files);
  const QStringList& files() const { return mFiles; }
  void setRandom(bool random) { mRandom = random; }
  bool random() const { return mRandom; }

  // The next file to play, or "" when none of them is there now.
  QString next(const TPresent& present = {});
  // The index of the file next() gave last, -1 before the first.
  int index() const { return mIndex; }

 private:
  QRandomGenerator mGenerator;
  QStringList mFiles;
  bool mRandom = false;
  int mIndex = -1;
};
