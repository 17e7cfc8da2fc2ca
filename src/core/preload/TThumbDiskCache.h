#pragma once

#include "common/TStatus.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>

#include <list>

// The on-disk cache of thumbnails: one file per picture in a folder of its
// own, the least recently used dropped once the limit is passed, and the
// index "~cche.idx" (oldest first) that survives program runs.
//
// Every file is written under a temporary name and renamed into place, so a
// program killed while writing leaves no half thumbnail behind. Loading the
// folder reconciles it with the index: index lines whose file is gone are
// dropped and cache files the index does not name (left by a killed run)
// are deleted. A cache file that does not decode cleanly counts as missing
// and is removed. Without a usable folder the cache is off: it never falls
// back to a shared temporary folder.
//
// An index line is the cache file's name, a tab and the picture's full name:
// the cache file name alone tells which file belongs to which line.
//
// Any thread: every member takes the object's lock; files are read, encoded
// and written outside it.
class TThumbDiskCache {
public:
  static constexpr int kDefaultLimit = 500;
  static constexpr int kNoLimit = 9999;  // the index never evicts
  static constexpr int kSaveEvery = 31;  // the index is written on every 31st addition

  struct TOptions {
    int limit = kDefaultLimit;  // 0: nothing is stored and no index is kept
    bool jpeg = false;          // JPEG files, else bitmaps
    int jpegQuality = 90;
    QSize box{160, 160};  // the size stored; the name carries |width - height|
  };

  TThumbDiskCache();
  explicit TThumbDiskCache(const TOptions& options);
  ~TThumbDiskCache();
  TThumbDiskCache(const TThumbDiskCache&) = delete;
  TThumbDiskCache& operator=(const TThumbDiskCache&) = delete;

  static QString indexFileName() { return QStringLiteral("~cche.idx"); }

  // Saves the current index, then loads the one of folder (created when
  // missing). False, and the cache off, when the folder cannot be used.
  bool setDirectory(const QString& folder);
  QString directory() const;
  bool enabled() const;
  const TOptions& options() const { return mOptions; }

  // The cached thumbnail of a file in its current version, or a null image;
  // a hit becomes the most recently used.
  QImage load(const QString& fileName, const QDateTime& modified);
  // Whether a current thumbnail of the file is cached (no decode).
  bool contains(const QString& fileName, const QDateTime& modified) const;
  // Adds (or replaces) the file's thumbnail; false when it was not stored.
  bool store(const QString& fileName, const QDateTime& modified, const QImage& thumbnail);
  // Forgets one file's thumbnail; an empty name clears the whole cache.
  void invalidate(const QString& fileName);
  // Writes the index (deleted when empty).
  TStatus saveIndex();

  // The indexed picture names, oldest first.
  QStringList names() const;

private:
  struct TEntry {
    QString name;
    QString cacheFile;
  };
  using TList = std::list<TEntry>;

  void loadIndexLocked();
  TStatus saveIndexLocked();
  void keepIndexLocked();
  void removeLocked(TList::iterator entry);
  QString cacheFileOf(const QString& fileName, const QDateTime& modified) const;

  const TOptions mOptions;
  mutable QMutex mLock;
  QString mFolder;  // with a trailing "/"; empty when off
  TList mOrder;     // oldest first
  QHash<QString, TList::iterator> mByName;
  int mAdditions = 0;
};
