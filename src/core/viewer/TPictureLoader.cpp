#include "TPictureLoader.h"

TPictureLoader::TPictureLoader(QObject* parent) : QObject(parent) {
  // One picture at a time: a superseded decode gives its core to the next.
  mPool.setMaxThreadCount(2);
}

TPictureLoader::~TPictureLoader() {
  if (mCancel) mCancel->store(true);
  mPool.waitForDone();
}

void TPictureLoader::load(const QString& fileName, const QSize& target, TPictureDecoder::TSize size) {
  if (mCancel) mCancel->store(true);
  mCancel = std::make_shared<std::atomic<bool>>(false);
  const quint64 request = ++mRequest;
  mLoading = true;
  mPool.start([this, fileName, target, size, request, cancel = mCancel] {
    TDecodedPicture picture = TPictureDecoder::decode(fileName, target, size, cancel.get());
    // Queued to this object: dropped by Qt if it is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, fileName, request, picture = std::move(picture)] {
          if (request != mRequest) return;  // superseded by a newer request
          mLoading = false;
          emit loaded(fileName, picture);
        },
        Qt::QueuedConnection);
  });
}

void TPictureLoader::cancel() {
  if (mCancel) mCancel->store(true);
}
