#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Reads the checksums of a folder's files on a worker thread while the
// catalog inserts those files on the caller's thread, so that reading the
// bytes and writing the entries overlap. The files are read in the order
// given and handed back in that order.
//
// The worker only reads files: it never touches the catalog, the settings or
// anything of the caller's. start() and take() are for the one thread that
// owns the object; the destructor stops the worker after the file it is
// reading and waits for it. Checksums fail as TFileChecksum::generate does:
// an unreadable file gives 0.
class TChecksumReadAhead {
public:
  TChecksumReadAhead();
  ~TChecksumReadAhead();
  TChecksumReadAhead(const TChecksumReadAhead&) = delete;
  TChecksumReadAhead& operator=(const TChecksumReadAhead&) = delete;

  // The files to read next, replacing whatever was queued and not taken.
  void start(const QStringList& fullNames);
  // The checksum of a queued file, waiting while the worker is still on it.
  // Queued files before it that were never asked for are passed over; a
  // name that is not queued is read here, on the caller's thread.
  qint32 take(const QString& fullName);

private:
  void run();

  std::mutex mMutex;
  std::condition_variable mWork;   // the worker waits for files
  std::condition_variable mReady;  // the caller waits for a checksum
  QStringList mNames;              // the files of the current start()
  QList<qint32> mSums;             // checksums of mNames, in order, as far as read
  qsizetype mTaken = 0;            // mNames before this were handed out or passed over
  quint64 mGeneration = 0;         // counts start(): a checksum of an older list is dropped
  bool mQuit = false;
  std::atomic<bool> mCancel{false};
  std::thread mWorker;
};
