#pragma once

#include "TStatus.h"

#include <QString>

// An advisory lock (flock) for the read-change-write of one file that is
// replaced by a rename (a favorites list, an archive). It is held on the
// folder that holds the file, so that it stays with the name across the
// replacement and covers a file not made yet. Programs that change the same
// file take turns; one that has waited longer than it may gives up with a
// clear message. Released when the object goes.
class TFileLock {
public:
  static constexpr int kDefaultWaitMs = 10000;

  TFileLock() = default;
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Takes the lock for file, waiting up to waitMs for another holder; Busy
  // when that one does not finish in time. A file system without locks
  // lets the change go on unlocked.
  TStatus lock(const QString& file, int waitMs = kDefaultWaitMs);

private:
  int mFd = -1;
};
