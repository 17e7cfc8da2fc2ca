/*
 * Picks the next file to play from the list, in order or at random, passing over files that are
 * absent at the moment.
 */
#include "slideshow/TMusicPlaylist.h"

#include <QFileInfo>

TMusicPlaylist::TMusicPlaylist(quint32 seed) : mGenerator(seed) {}

void TMusicPlaylist::setFiles(const QStringList& files) {
  mFiles = files;
  // -1 makes the next in-order call start at index 0.
  mIndex = -1;
}

QString TMusicPlaylist::next(const TPresent& present) {
  const int count = static_cast<int>(mFiles.size());
  if (count == 0) return {};
  const auto there = [&present](const QString& file) {
    // Without a present test, a file counts as there when it exists as a regular file.
    return present ? present(file) : QFileInfo(file).isFile();
  };
  if (mRandom) {
    // Drawn among the files there now, so a missing one costs no extra draw.
    QList<int> candidates;
    for (int i = 0; i < count; ++i)
      if (there(mFiles[i])) candidates.append(i);
    if (candidates.isEmpty()) return {};
    // Draws are independent, so the same file can come twice in a row.
    mIndex = candidates[mGenerator.bounded(static_cast<int>(candidates.size()))];
    return mFiles[mIndex];
  }
  for (int n = 1; n <= count; ++n) {
    // Starting at n = 1 tries each other file once and the current one last; e.g. with 3 files at
    // index 2: 0, 1, then 2.
    const int candidate = (mIndex + n) % count;
    if (!there(mFiles[candidate])) continue;
    mIndex = candidate;
    return mFiles[mIndex];
  }
  return {};
}
