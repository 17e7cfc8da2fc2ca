/*
 * Decodes whole pictures and single pages on a pool of at most two worker threads, and hands each
 * result back on the object's own thread through a queued call. Each load gets a fresh cancel flag
 * and a request number; a result is delivered only if its number still equals mRequest, so only
 * the latest load reaches loaded(). One preload runs beside it, held in mPreload. A preload asked
 * for while a load runs waits in mPending until delivered() starts it. A load that matches the
 * preload either adopts the running decode or takes its finished picture.
 */
#include "TPictureLoader.h"

#include "formats/TFormatSupport.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// A page whose header size exceeds this pixel count is refused before any pixel is decoded.
constexpr qint64 kMaxPagePixels = TFormatSupport::kMaxPicturePixels;

bool stopped(const std::atomic<bool>* cancel) {
  // A null flag means the caller gave no way to cancel, so the decode is never stopped.
  return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace

TDecodedPicture TPictureLoader::decodePage(const QString& fileName, int page,
                                           const std::atomic<bool>* cancel) {
  const QFileInfo info(fileName);
  // Only a regular file is read: a FIFO under the name would never end.
  if (!info.isFile())
    return TDecodedPicture::failed(info.exists() ? tr("this is not a regular file")
                                                 : tr("the file does not exist"));
  if (stopped(cancel)) return TDecodedPicture::stopped();
  QImageReader reader(fileName);
  reader.setAutoTransform(true);
  const int count = reader.imageCount();
  if (count < 1)
    return TDecodedPicture::failed(tr("the pages cannot be read (%1)").arg(reader.errorString()));
  // page is 0-based while the message counts from 1: asking for page 3 of a 3-page file reads
  // "page 4 is not in the file (it has 3)".
  if (page < 0 || page >= count || !reader.jumpToImage(page))
    return TDecodedPicture::failed(tr("page %1 is not in the file (it has %2)").arg(page + 1).arg(count));
  const QSize size = reader.size();
  // When the format cannot tell the size before reading, size is invalid and the check is skipped.
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaxPagePixels)
    return TDecodedPicture::failed(
        tr("the picture is too large (%1 x %2)").arg(size.width()).arg(size.height()));
  if (stopped(cancel)) return TDecodedPicture::stopped();
  QImage image;
  if (!reader.read(&image))
    return TDecodedPicture::failed(tr("the page is damaged or cut short (%1)").arg(reader.errorString()));
  // A result that arrives after a cancel is stale all the same.
  if (stopped(cancel)) return TDecodedPicture::stopped();
  if (image.width() < 1 || image.height() < 1) return TDecodedPicture::failed(tr("the picture is empty"));
  TDecodedPicture picture;
  picture.image = image;
  picture.fullSize = image.size();
  return picture;
}

TPictureLoader::TPictureLoader(QObject* parent) : QObject(parent) {
  // One picture at a time: a superseded decode gives its core to the next.
  mPool.setMaxThreadCount(2);
}

TPictureLoader::~TPictureLoader() {
  // Setting the flags lets running decodes return early. waitForDone keeps their lambdas, which
  // hold this, from running after the object is gone.
  if (mCancel) mCancel->store(true);
  if (mPreload.cancel) mPreload.cancel->store(true);
  mPool.waitForDone();
}

void TPictureLoader::load(const QString& fileName, const QSize& target, TPictureDecoder::TSize size,
                          int page) {
  if (mCancel) mCancel->store(true);
  mCancel = std::make_shared<std::atomic<bool>>(false);
  const quint64 request = ++mRequest;
  // A preload queued for the previous picture is forgotten; the new picture's viewer decides what
  // comes next.
  mPending = {};
  // Only a whole picture (page < 0) with the same file, target and decode size counts as the
  // preloaded one.
  if (page < 0 && mPreload.fileName == fileName && mPreload.target == target && mPreload.size == size) {
    if (mPreload.running) {
      // The preload becomes this load.
      mPreload.adopted = true;
      mLoading = true;
      return;
    }
    if (mPreload.picture.ok()) {
      mLoading = true;
      TDecodedPicture picture = std::move(mPreload.picture);
      mPreload = {};
      // A finished preload is still delivered through the event loop, so loaded() never fires from
      // inside load() itself.
      QMetaObject::invokeMethod(
          this,
          [this, fileName, request, cancel = mCancel, picture = std::move(picture)] {
            if (request == mRequest)
              delivered(fileName, stopped(cancel.get()) ? TDecodedPicture::stopped() : picture);
          },
          Qt::QueuedConnection);
      return;
    }
  }
  // Any other request makes the preload stale: its decode is told to stop and its state is
  // cleared.
  dropPreload();
  mLoading = true;
  mPool.start([this, fileName, target, size, page, request, cancel = mCancel] {
    TDecodedPicture picture = page < 0 ? TPictureDecoder::decode(fileName, target, size, cancel.get())
                                       : decodePage(fileName, page, cancel.get());
    // Queued to this object: dropped by Qt if it is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, fileName, request, cancel, picture = std::move(picture)] {
          // A superseded request is dropped; one cancelled while its result
          // was on the way arrives as cancelled.
          if (request != mRequest) return;
          delivered(fileName, stopped(cancel.get()) ? TDecodedPicture::stopped() : picture);
        },
        Qt::QueuedConnection);
  });
}

void TPictureLoader::delivered(const QString& fileName, const TDecodedPicture& picture) {
  // mLoading is cleared before the signal so a slot may call load() at once. If it does, mLoading
  // is true again and no preload is started.
  mLoading = false;
  emit loaded(fileName, picture);
  // The next picture is decoded once the shown one is in.
  if (!mLoading && !mPending.fileName.isEmpty()) startPreload();
}

void TPictureLoader::cancel() {
  if (mCancel) mCancel->store(true);
  // An adopted preload carries the running load, so its flag is the one a cancel must reach.
  if (mPreload.adopted) {
    mPreload.cancel->store(true);
  }
}

void TPictureLoader::preload(const QString& fileName, const QSize& target, TPictureDecoder::TSize size) {
  // A file whose last preload failed is skipped until a preload of another file clears
  // mLastFailed.
  if (fileName.isEmpty() || fileName == mLastFailed) return;
  if (mPreload.fileName == fileName && mPreload.target == target && mPreload.size == size) return;
  const QFileInfo info(fileName);
  if (!info.isFile() || info.suffix().compare(QStringLiteral("gif"), Qt::CaseInsensitive) == 0) return;
  mPending.fileName = fileName;
  mPending.target = target;
  mPending.size = size;
  // While a load runs the request only waits in mPending; a later preload() call replaces it.
  if (!mLoading) startPreload();
}

void TPictureLoader::startPreload() {
  dropPreload();
  mPreload = std::move(mPending);
  mPending = {};
  mPreload.running = true;
  // Each preload gets its own number so preloadDone() can drop results of preloads that were
  // replaced. dropPreload() resets request to 0, which matches no started preload.
  mPreload.request = ++mPreloadRequest;
  mPreload.cancel = std::make_shared<std::atomic<bool>>(false);
  mPool.start([this, fileName = mPreload.fileName, target = mPreload.target, size = mPreload.size,
               request = mPreload.request, cancel = mPreload.cancel] {
    TDecodedPicture picture = TPictureDecoder::decode(fileName, target, size, cancel.get());
    QMetaObject::invokeMethod(
        this, [this, request, picture = std::move(picture)] { preloadDone(request, picture); },
        Qt::QueuedConnection);
  });
}

void TPictureLoader::dropPreload() {
  if (mPreload.cancel) mPreload.cancel->store(true);
  mPreload = {};
}

void TPictureLoader::preloadDone(quint64 request, const TDecodedPicture& picture) {
  if (request != mPreload.request) return;
  mPreload.running = false;
  const QString fileName = mPreload.fileName;
  // A failure is not retried until another picture was preloaded.
  mLastFailed = picture.ok() || picture.cancelled ? QString() : fileName;
  if (mPreload.adopted) {
    const bool cancelled = stopped(mPreload.cancel.get());
    mPreload = {};
    delivered(fileName, cancelled ? TDecodedPicture::stopped() : picture);
    return;
  }
  if (picture.ok()) {
    // The picture is kept until a load with the same file, target and size takes it, or a load of
    // another file drops it.
    mPreload.picture = picture;
  } else {
    mPreload = {};
  }
}
