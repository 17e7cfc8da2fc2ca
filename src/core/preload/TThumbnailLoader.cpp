/*
 * Makes thumbnails on a thread pool from two queues: visible requests, served first and newest
 * first, and pre-cache jobs that only fill the disk cache. Each job carries the generation current
 * when it was queued; abort raises the generation and swaps in a fresh cancel flag, so workers
 * skip stale jobs and results are emitted on the object's thread only while still current. produce
 * tries a permanent thumbnail, the disk cache, a catalog thumbnail and the desktop's shared cache
 * in turn, then decodes the file and writes what it made back to the caches. mLock guards the
 * queues, options and the remembered unavailable folders and frameless films.
 */
#include "TThumbnailLoader.h"

#include "TDesktopThumbCache.h"
#include "TPermanentThumbs.h"
#include "TThumbDiskCache.h"
#include "TVideoFrame.h"
#include "formats/TFormatSupport.h"
#include "imaging/TPictureDecoder.h"
#include "thumbs/TThumbnailMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

#include <algorithm>

namespace {

bool startsAsJpeg(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Only the three-byte JPEG start is tested, so a JPEG is recognised whatever its suffix.
  return file.read(3) == QByteArrayLiteral("\xFF\xD8\xFF");
}

}  // namespace

TThumbnailLoader::TThumbnailLoader(TThumbDiskCache* diskCache, QObject* parent)
    : QObject(parent), mDiskCache(diskCache) {
  // max keeps at least one worker thread.
  mPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TThumbnailLoader::~TThumbnailLoader() {
  // abort empties the queues and flags running decodes; waiting then keeps any worker from
  // touching this object after it is destroyed.
  abort();
  mPool.waitForDone();
}

void TThumbnailLoader::setOptions(const TOptions& options) {
  QMutexLocker locker(&mLock);
  // Other option changes do not abort: each worker copies the options when it picks up a job, so
  // they apply from the next job on.
  const bool changed = options.edge != mOptions.edge || options.highQuality != mOptions.highQuality;
  mOptions = options;
  // Unlocked before abort, which takes the same lock.
  locker.unlock();
  // Thumbnails of the old size must not arrive for the new one.
  if (changed) abort();
}

TThumbnailLoader::TOptions TThumbnailLoader::options() const {
  QMutexLocker locker(&mLock);
  return mOptions;
}

void TThumbnailLoader::request(const TRequest& request) {
  QMutexLocker locker(&mLock);
  const auto same = [&](const TJob& job) { return job.request.name == request.name; };
  // A request already queued as visible only moves to the front; one waiting as pre-cache is taken
  // out of that queue and queued again as visible so that it is delivered.
  if (mQueued.contains(request.name)) {
    if (auto it = std::find_if(mVisible.begin(), mVisible.end(), same); it != mVisible.end()) {
      TJob job = std::move(*it);
      mVisible.erase(it);
      mVisible.push_front(std::move(job));
      return;
    }
    mPreCache.erase(std::remove_if(mPreCache.begin(), mPreCache.end(), same), mPreCache.end());
  }
  mQueued.insert(request.name);
  // Visible requests go to the front, so the one asked for last is made first.
  mVisible.push_front(TJob{request, true, mGeneration.load()});
  startWorkers();
}

void TThumbnailLoader::preCache(const TRequest& request) {
  // Without a disk cache, or for a file that cannot be cached, a pre-cache job would leave nothing
  // behind, so none is queued.
  if (!mDiskCache || !request.cacheable) return;
  QMutexLocker locker(&mLock);
  if (mQueued.contains(request.name)) return;
  mQueued.insert(request.name);
  mPreCache.push_back(TJob{request, false, mGeneration.load()});
  startWorkers();
}

void TThumbnailLoader::abort() {
  QMutexLocker locker(&mLock);
  ++mGeneration;
  // The old flag is set for running decodes to notice; the new one serves jobs queued from now on.
  mCancel->store(true);
  mCancel = std::make_shared<std::atomic<bool>>(false);
  mVisible.clear();
  mPreCache.clear();
  mQueued.clear();
  // Clearing the unavailable folders lets a folder that has come back be tried again.
  mUnavailable.clear();
}

void TThumbnailLoader::waitForDone() {
  mPool.waitForDone();
}

int TThumbnailLoader::pending() const {
  QMutexLocker locker(&mLock);
  // Queued jobs plus running workers; a worker counts until it finds both queues empty.
  return int(mVisible.size() + mPreCache.size()) + mWorkers;
}

void TThumbnailLoader::startWorkers() {
  // Called with the lock held.
  const size_t queued = mVisible.size() + mPreCache.size();
  // Never more workers than threads or queued jobs: with 8 threads, no worker running and 2 jobs
  // queued, exactly 2 workers start.
  while (mWorkers < mPool.maxThreadCount() && size_t(mWorkers) < queued) {
    ++mWorkers;
    mPool.start([this] { work(); });
  }
}

void TThumbnailLoader::work() {
  for (;;) {
    QMutexLocker locker(&mLock);
    // Visible jobs always go before pre-cache jobs.
    std::deque<TJob>& queue = !mVisible.empty() ? mVisible : mPreCache;
    if (queue.empty()) {
      // The count drops under the lock in the same step that finds the queues empty, so
      // startWorkers never relies on a worker that is leaving.
      --mWorkers;
      return;
    }
    TJob job = std::move(queue.front());
    queue.pop_front();
    mQueued.remove(job.request.name);
    const std::shared_ptr<std::atomic<bool>> cancel = mCancel;
    const TOptions options = mOptions;
    locker.unlock();
    // Skips a job whose generation was ended by an abort after the job was taken.
    if (job.generation != mGeneration.load()) continue;

    QImage image = produce(job, options, cancel.get());
    if (!job.deliver || job.generation != mGeneration.load()) continue;
    // The result is handed to this object's thread, and the generation is checked again there
    // because an abort may come while the call waits in the queue.
    QMetaObject::invokeMethod(
        this,
        [this, name = job.request.name, image = std::move(image), generation = job.generation] {
          if (generation == mGeneration.load()) emit thumbnailReady(name, image);
        },
        Qt::QueuedConnection);
  }
}

bool TThumbnailLoader::folderUnavailable(const QString& file) {
  const QString folder = QFileInfo(file).path();
  {
    QMutexLocker locker(&mLock);
    // A folder found missing is not checked on disk again until abort clears the set.
    if (mUnavailable.contains(folder)) return true;
  }
  // The disk check runs outside the lock; two workers may both check and insert the same folder,
  // which the set absorbs.
  if (QFileInfo(folder).isDir()) return false;
  QMutexLocker locker(&mLock);
  mUnavailable.insert(folder);
  return true;
}

QImage TThumbnailLoader::produce(const TJob& job, const TOptions& options, const std::atomic<bool>* cancel) {
  const TRequest& request = job.request;
  const int edge = options.edge;
  if (request.cacheable) {
    // A permanent thumbnail is used before anything else, even for a file that is not its own
    // picture; a pre-cache job stops here with nothing to deliver.
    if (TPermanentThumbs::active(options.permanentFolder)) {
      const QString permanent = TPermanentThumbs::pathOf(options.permanentFolder, request.name);
      if (QFile::exists(permanent)) {
        const TDecodedPicture picture = TPictureDecoder::decode(permanent, {}, TPictureDecoder::TSize::Full);
        if (picture.ok()) return job.deliver ? fitted(picture.image, edge, options.highQuality) : QImage();
      }
    }
    // A cacheable file that is not its own picture gets no thumbnail beyond a permanent one.
    if (!request.ownPicture) return {};
    if (mDiskCache) {
      // A pre-cache job only asks whether the current version is cached, without decoding it.
      if (!job.deliver) {
        if (mDiskCache->contains(request.name, request.modified)) return {};
      } else if (QImage cached = mDiskCache->load(request.name, request.modified); !cached.isNull()) {
        return fitted(cached, edge, options.highQuality);
      }
    }
    if (!request.catalogThumb.isEmpty()) {
      QImage stored;
      // A catalog thumbnail that decodes goes into the disk cache unscaled and is fitted for
      // delivery; one that does not decode falls through to the next source.
      if (stored.loadFromData(request.catalogThumb)) {
        if (mDiskCache) mDiskCache->store(request.name, request.modified, stored);
        return fitted(stored, edge, options.highQuality);
      }
    }
  }
  // Work is done at least at the disk cache's box width so that one decode serves both: edge 96
  // with a 160 box works at 160.
  const int cacheEdge = mDiskCache ? std::max(edge, mDiskCache->options().box.width()) : edge;
  const auto flavour = TDesktopThumbCache::flavourFor(cacheEdge);
  const bool desktop = options.shareWithDesktop && request.cacheable;
  if (desktop) {
    if (QImage shared = TDesktopThumbCache::read(request.name, request.modified, flavour); !shared.isNull()) {
      // Only pre-cache jobs copy a shared thumbnail into the disk cache.
      if (mDiskCache && !job.deliver)
        mDiskCache->store(request.name, request.modified, fitted(shared, cacheEdge, true));
      return job.deliver ? fitted(shared, edge, options.highQuality) : QImage();
    }
  }
  // A missing folder is remembered, so later files in it return at once.
  if (request.file.isEmpty() || folderUnavailable(request.file)) return {};
  // Files inside a catalog are never written to the shared cache.
  const bool writeDesktop = desktop && !request.inCatalog;
  // Writing the shared cache needs a picture at least its flavour's edge: cacheEdge 160 gives the
  // Large flavour, so the file is decoded for 256.
  const int decodeEdge = writeDesktop ? std::max(cacheEdge, TDesktopThumbCache::edge(flavour)) : cacheEdge;
  const QImage picture = request.video ? decodeFilm(request, decodeEdge, cancel)
                                      : decodeThumbnail(request.file, decodeEdge, options.highQuality, cancel);
  if (picture.isNull()) {
    // The shared cache learns which pictures this program cannot show.
    if (writeDesktop && !request.video && !(cancel && cancel->load()))
      TDesktopThumbCache::writeFailure(request.name, request.modified);
    return {};
  }
  if (writeDesktop) TDesktopThumbCache::write(request.name, request.modified, picture, flavour);
  if (request.cacheable && mDiskCache)
    mDiskCache->store(request.name, request.modified, fitted(picture, cacheEdge, true));
  return job.deliver ? fitted(picture, edge, options.highQuality) : QImage();
}

QImage TThumbnailLoader::decodeFilm(const TRequest& request, int edge, const std::atomic<bool>* cancel) {
  // The key includes the modification time, so an edited film is tried again.
  const QString key = request.name + u'\n' + QString::number(request.modified.toMSecsSinceEpoch());
  {
    QMutexLocker locker(&mLock);
    if (mNoFrame.contains(key)) return {};
  }
  QImage frame = TVideoFrame::grab(request.file, edge, nullptr, cancel);
  // A film whose run was stopped is not known to be broken.
  if (frame.isNull() && !(cancel && cancel->load())) {
    QMutexLocker locker(&mLock);
    mNoFrame.insert(key);
  }
  return frame;
}

QImage TThumbnailLoader::fitted(const QImage& image, int edge, bool highQuality) {
  // Never enlarges: an image already within the edge is returned as it is.
  if (image.width() <= edge && image.height() <= edge) return image;
  return image.scaled(edge, edge, Qt::KeepAspectRatio,
                      highQuality ? Qt::SmoothTransformation : Qt::FastTransformation);
}

QImage TThumbnailLoader::decodeThumbnail(const QString& fileName, int edge, bool highQuality,
                                         const std::atomic<bool>* cancel, QString* error) {
  const QSize box(edge, edge);
  // JPEG at a reduced scale, camera raw, HEIF and layered files go to the
  // picture decoder; what the image readers know is decoded at its scaled size.
  const bool reader = !TFormatSupport::isCameraRaw(QFileInfo(fileName).suffix()) && !startsAsJpeg(fileName) &&
                      !QImageReader::imageFormat(fileName).isEmpty();
  // Only the picture decoder is given the cancel flag; the image reader path runs to its end once
  // started.
  if (reader) {
    QImage image = TThumbnailMaker::make(fileName, box, error);
    return fitted(image, edge, highQuality);
  }
  const TDecodedPicture picture =
      TPictureDecoder::decode(fileName, box, TPictureDecoder::TSize::Fast, cancel);
  if (!picture.ok()) {
    // error is filled only on the decoder path when decoding fails; the reader path leaves it to
    // TThumbnailMaker.
    if (error) *error = picture.error;
    return {};
  }
  return fitted(picture.image, edge, highQuality);
}
