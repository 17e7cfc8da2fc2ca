#include "TThumbDiskCache.h"

#include "TThumbCacheKey.h"
#include "common/TSafeFile.h"
#include "common/TTextFile.h"
#include "imaging/TPictureDecoder.h"
#include "thumbs/TThumbnailMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

TThumbDiskCache::TThumbDiskCache() : TThumbDiskCache(TOptions()) {}

TThumbDiskCache::TThumbDiskCache(const TOptions& options) : mOptions(options) {}

TThumbDiskCache::~TThumbDiskCache() {
  QMutexLocker locker(&mLock);
  if (!mFolder.isEmpty()) keepIndexLocked();
}

bool TThumbDiskCache::setDirectory(const QString& folder) {
  QMutexLocker locker(&mLock);
  if (!mFolder.isEmpty()) keepIndexLocked();
  mFolder.clear();
  mOrder.clear();
  mByName.clear();
  mAdditions = 0;
  if (folder.isEmpty() || mOptions.limit <= 0) return false;
  const QFileInfo info(folder);
  if (!QDir().mkpath(folder) || !info.isDir() || !info.isWritable()) return false;
  mFolder = QDir(folder).absolutePath() + u'/';
  loadIndexLocked();
  return true;
}

QString TThumbDiskCache::directory() const {
  QMutexLocker locker(&mLock);
  return mFolder;
}

bool TThumbDiskCache::enabled() const {
  QMutexLocker locker(&mLock);
  return !mFolder.isEmpty();
}

void TThumbDiskCache::loadIndexLocked() {
  QStringList lines;
  // A missing or unreadable index is an empty one.
  if (!TTextFile::readLines(mFolder + indexFileName(), lines)) lines.clear();
  QDir folder(mFolder);
  const QStringList files =
      folder.entryList({QStringLiteral("~x*")}, QDir::Files | QDir::Hidden | QDir::System);
  const QSet<QString> present(files.cbegin(), files.cend());
  QSet<QString> named;
  for (const QString& line : std::as_const(lines)) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab <= 0) continue;
    TEntry entry{line.mid(tab + 1), line.left(tab)};
    // Lines whose file is gone, and a second line for one picture, are dropped.
    if (entry.name.isEmpty() || !present.contains(entry.cacheFile) || mByName.contains(entry.name)) continue;
    named.insert(entry.cacheFile);
    const auto added = mOrder.insert(mOrder.end(), std::move(entry));
    mByName.insert(added->name, added);
  }
  // Files no line names (a run killed before its index was written, a
  // temporary file of a write cut short) are of no use to anyone.
  for (const QString& file : files)
    if (!named.contains(file)) folder.remove(file);
  if (mOptions.limit != kNoLimit)
    while (mOrder.size() > size_t(mOptions.limit)) removeLocked(mOrder.begin());
  if (mOrder.size() != size_t(lines.size())) keepIndexLocked();
}

void TThumbDiskCache::keepIndexLocked() {
  // A cache that cannot write its index goes on working; the next save tries again.
  if (const TStatus saved = saveIndexLocked(); !saved)
    qWarning("tallyframe: %s", qPrintable(saved.message()));
}

TStatus TThumbDiskCache::saveIndexLocked() {
  mAdditions = 0;
  const QString path = mFolder + indexFileName();
  if (mOrder.empty()) {
    QFile::remove(path);
    return TStatus::ok();
  }
  QStringList lines;
  lines.reserve(qsizetype(mOrder.size()));
  for (const TEntry& entry : mOrder) lines << entry.cacheFile + u'\t' + entry.name;
  return TTextFile::writeLines(path, lines);
}

TStatus TThumbDiskCache::saveIndex() {
  QMutexLocker locker(&mLock);
  if (mFolder.isEmpty()) return TStatus::ok();
  return saveIndexLocked();
}

void TThumbDiskCache::removeLocked(TList::iterator entry) {
  QFile::remove(mFolder + entry->cacheFile);
  mByName.remove(entry->name);
  mOrder.erase(entry);
}

QString TThumbDiskCache::cacheFileOf(const QString& fileName, const QDateTime& modified) const {
  return TThumbCacheKey::diskCacheFileName(fileName, modified, mOptions.box.width(), mOptions.box.height(),
                                           mOptions.jpeg);
}

bool TThumbDiskCache::contains(const QString& fileName, const QDateTime& modified) const {
  QMutexLocker locker(&mLock);
  const auto hit = mByName.constFind(fileName);
  return hit != mByName.cend() && (*hit)->cacheFile == cacheFileOf(fileName, modified);
}

QImage TThumbDiskCache::load(const QString& fileName, const QDateTime& modified) {
  QString path;
  const QString cacheFile = cacheFileOf(fileName, modified);
  {
    QMutexLocker locker(&mLock);
    const auto hit = mByName.constFind(fileName);
    // A line for another version of the file is a miss; storing replaces it.
    if (hit == mByName.cend() || (*hit)->cacheFile != cacheFile) return {};
    path = mFolder + cacheFile;
  }
  // The decoder fails on any warning or a file cut short: a damaged cache
  // file is never shown, it is dropped and made again.
  const TDecodedPicture picture = TPictureDecoder::decode(path, {}, TPictureDecoder::TSize::Full);
  QMutexLocker locker(&mLock);
  const auto hit = mByName.find(fileName);
  if (hit == mByName.end() || (*hit)->cacheFile != cacheFile) return picture.image;
  if (!picture.ok()) {
    removeLocked(*hit);
    return {};
  }
  mOrder.splice(mOrder.end(), mOrder, *hit);
  return picture.image;
}

bool TThumbDiskCache::store(const QString& fileName, const QDateTime& modified, const QImage& thumbnail) {
  if (thumbnail.isNull() || fileName.isEmpty()) return false;
  const QString cacheFile = cacheFileOf(fileName, modified);
  QString folder = directory();
  if (folder.isEmpty()) return false;
  const QByteArray bytes = TThumbnailMaker::encode(thumbnail, mOptions.jpeg, mOptions.jpegQuality);
  if (bytes.isEmpty() || !TSafeFile::writeCache(folder + cacheFile, bytes)) return false;

  QMutexLocker locker(&mLock);
  if (mFolder != folder) {  // the folder changed meanwhile
    QFile::remove(folder + cacheFile);
    return false;
  }
  if (const auto old = mByName.find(fileName); old != mByName.end()) {
    // Another version of the picture: its file goes, unless it is the same one.
    if ((*old)->cacheFile != cacheFile) QFile::remove(mFolder + (*old)->cacheFile);
    mOrder.erase(*old);
    mByName.erase(old);
  }
  mByName.insert(fileName, mOrder.insert(mOrder.end(), TEntry{fileName, cacheFile}));
  if (mOptions.limit != kNoLimit)
    while (mOrder.size() > size_t(mOptions.limit)) removeLocked(mOrder.begin());
  if (++mAdditions >= kSaveEvery) keepIndexLocked();
  return true;
}

void TThumbDiskCache::invalidate(const QString& fileName) {
  QMutexLocker locker(&mLock);
  if (mFolder.isEmpty()) return;
  if (fileName.isEmpty()) {
    while (!mOrder.empty()) removeLocked(mOrder.begin());
  } else if (const auto hit = mByName.find(fileName); hit != mByName.end()) {
    removeLocked(*hit);
  } else {
    return;
  }
  keepIndexLocked();
}

QStringList TThumbDiskCache::names() const {
  QMutexLocker locker(&mLock);
  QStringList names;
  for (const TEntry& entry : mOrder) names << entry.name;
  return names;
}
