#include "TChecksumReadAhead.h"

#include "catalog/TFileChecksum.h"

TChecksumReadAhead::TChecksumReadAhead() : mWorker([this] { run(); }) {}

TChecksumReadAhead::~TChecksumReadAhead() {
  {
    const std::lock_guard lock(mMutex);
    mQuit = true;
    mCancel.store(true);
  }
  mWork.notify_all();
  mWorker.join();
}

void TChecksumReadAhead::start(const QStringList& fullNames) {
  {
    const std::lock_guard lock(mMutex);
    // Most folders of a run bring no new file: nothing to drop, nobody to wake.
    if (fullNames.isEmpty() && mNames.isEmpty()) return;
    mNames = fullNames;
    mSums.clear();
    mTaken = 0;
    ++mGeneration;
  }
  // An empty list leaves the worker nothing to read: it stays asleep.
  if (!fullNames.isEmpty()) mWork.notify_one();
}

qint32 TChecksumReadAhead::take(const QString& fullName) {
  std::unique_lock lock(mMutex);
  const qsizetype at = mNames.indexOf(fullName, mTaken);
  if (at < 0) {
    lock.unlock();
    return TFileChecksum::generate(fullName);
  }
  mTaken = at + 1;
  mReady.wait(lock, [&] { return mSums.size() > at; });
  return mSums.at(at);
}

void TChecksumReadAhead::run() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mWork.wait(lock, [&] { return mQuit || mSums.size() < mNames.size(); });
    if (mQuit) return;
    // Files the caller has passed over are not read at all.
    while (mSums.size() < mTaken - 1) mSums.append(0);
    const quint64 generation = mGeneration;
    const QString name = mNames.at(mSums.size());
    lock.unlock();
    const qint32 sum = mCancel.load() ? 0 : TFileChecksum::generate(name);
    lock.lock();
    if (generation != mGeneration) continue;
    mSums.append(sum);
    mReady.notify_one();
  }
}
