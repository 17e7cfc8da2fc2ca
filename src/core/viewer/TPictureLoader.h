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
// Lives on the thread that asks (the main window's); results arrive there.
class TPictureLoader : public QObject {
  Q_OBJECT
public:
  explicit TPictureLoader(QObject* parent = nullptr);
  ~TPictureLoader() override;

  void load(const QString& fileName, const QSize& target, TPictureDecoder::TSize size);
  // Stops the running load; loaded() then reports it as cancelled.
  void cancel();
  bool isLoading() const { return mLoading; }

signals:
  void loaded(const QString& fileName, const TDecodedPicture& picture);

private:
  QThreadPool mPool;
  std::shared_ptr<std::atomic<bool>> mCancel;
  quint64 mRequest = 0;
  bool mLoading = false;
};
