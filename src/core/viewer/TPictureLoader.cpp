#include "TPictureLoader.h"

#include <QFileInfo>

TPictureLoader::TPictureLoader(QObject* parent) : QObject(parent) {
  // One picture at a time: a superseded decode gives its core to the next.
  mPool.setMaxThreadCount(2);
}

TPictureLoader::~TPictureLoader() {
  if (mCancel) mCancel->store(true);
  if (mPreload.cancel) mPreload.cancel->store(true);
  mPool.waitForDone();
}

void TPictureLoader::load(const QString& fileName, const QSize& target, TPictureDecoder::TSize size) {
  if (mCancel) mCancel->store(true);
  mCancel = std::make_shared<std::atomic<bool>>(false);
  const quint64 request = ++mRequest;
  mPending = {};
  if (mPreload.fileName == fileName && mPreload.target == target && mPreload.size == size) {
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
      QMetaObject::invokeMethod(
          this,
          [this, fileName, request, picture = std::move(picture)] {
            if (request == mRequest) delivered(fileName, picture);
          },
          Qt::QueuedConnection);
      return;
    }
  }
  dropPreload();
  mLoading = true;
  mPool.start([this, fileName, target, size, request, cancel = mCancel] {
    TDecodedPicture picture = TPictureDecoder::decode(fileName, target, size, cancel.get());
    // Queued to this object: dropped by Qt if it is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, fileName, request, picture = std::move(picture)] {
          // A superseded request is dropped.
          if (request == mRequest) delivered(fileName, picture);
        },
        Qt::QueuedConnection);
  });
}

void TPictureLoader::delivered(const QString& fileName, const TDecodedPicture& picture) {
  mLoading = false;
  emit loaded(fileName, picture);
  // The next picture is decoded once the shown one is in.
  if (!mLoading && !mPending.fileName.isEmpty()) startPreload();
}

void TPictureLoader::cancel() {
  if (mCancel) mCancel->store(true);
  if (mPreload.adopted) {
    mPreload.cancel->store(true);
  }
}

void TPictureLoader::preload(const QString& fileName, const QSize& target, TPictureDecoder::TSize size) {
  if (fileName.isEmpty() || fileName == mLastFailed) return;
  if (mPreload.fileName == fileName && mPreload.target == target && mPreload.size == size) return;
  const QFileInfo info(fileName);
  if (!info.isFile() || info.suffix().compare(QStringLiteral("gif"), Qt::CaseInsensitive) == 0) return;
  mPending.fileName = fileName;
  mPending.target = target;
  mPending.size = size;
  if (!mLoading) startPreload();
}

void TPictureLoader::startPreload() {
  dropPreload();
  mPreload = std::move(mPending);
  mPending = {};
  mPreload.running = true;
  mPreload.request = ++mPreloadRequest;
  mPreload.cancel = std::make_shared<std::atomic<bool>>(false);
  mPool.start([this, fileName = mPreload.fileName, target = mPreload.target, size = mPreload.size,
               request = mPreload.request, cancel = mPreload.cancel] {
    TDecodedPicture picture = TPictureDecoder::decode(fileName, target, size, cancel.get());
    QMetaObject::invokeMethod(
        this, [this, request, picture = std::move(picture)] { preloadDone(request, picture); }, Qt::QueuedConnection);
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
    mPreload = {};
    delivered(fileName, picture);
    return;
  }
  if (picture.ok()) {
    mPreload.picture = picture;
  } else {
    mPreload = {};
  }
}
