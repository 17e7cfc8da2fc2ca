#pragma once

#include "imaging/TPictureDecoder.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Decodes the picture the viewer is to show on a worker thread. A new request
// cancels the one still running, whose result is never delivered, so a quick
// run through a folder shows the last picture asked for and no stale one.
//
// It also preloads the picture likely to be shown next (one at a time,
// started once the shown one has arrived); a load of that picture takes the
// preloaded result over, or waits for the preload still running instead of
// starting again. A load of any other picture stops the preload. A picture
// whose preload failed is not preloaded again until another one was; GIF
// files are never preloaded (their frames need the viewer's own path).
//
// A page of a file of several (a TIFF) loads the same way: the same cancel,
// the same rule that only the last request arrives. Pages are never preloaded.
//
// Lives on the thread that asks (the main window's); results arrive there.
class TPictureLoader : public QObject {
  Q_OBJECT
public:
  explicit TPictureLoader(QObject* parent = nullptr);
  ~TPictureLoader() override;

  // page is -1 for the picture itself, or the 0-based page to read.
  void load(const QString& fileName, const QSize& target, TPictureDecoder::TSize size, int page = -1);
  // One page of a file of several, upright and at its own size; any thread.
  static TDecodedPicture decodePage(const QString& fileName, int page, const std::atomic<bool>* cancel = nullptr);
  // Stops the running load; loaded() then reports it as cancelled.
  void cancel();
  bool isLoading() const { return mLoading; }

  void preload(const QString& fileName, const QSize& target, TPictureDecoder::TSize size);
  // The file preloaded or being preloaded, empty when none.
  QString preloadedFile() const { return mPreload.fileName; }
  bool isPreloading() const { return mPreload.running; }

signals:
  void loaded(const QString& fileName, const TDecodedPicture& picture);

private:
  struct TPreload {
    QString fileName;
    QSize target;
    TPictureDecoder::TSize size = TPictureDecoder::TSize::Fast;
    bool running = false;
    bool adopted = false;  // a load waits for it
    quint64 request = 0;
    TDecodedPicture picture;
    std::shared_ptr<std::atomic<bool>> cancel;
  };

  void delivered(const QString& fileName, const TDecodedPicture& picture);
  void startPreload();
  void dropPreload();
  void preloadDone(quint64 request, const TDecodedPicture& picture);

  QThreadPool mPool;
  std::shared_ptr<std::atomic<bool>> mCancel;
  quint64 mRequest = 0;
  bool mLoading = false;
  TPreload mPreload;
  TPreload mPending;  // asked while a load ran; started when it ends
  QString mLastFailed;
  quint64 mPreloadRequest = 0;
};
