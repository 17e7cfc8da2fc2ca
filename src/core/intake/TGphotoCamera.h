#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct _Camera;
struct _GPContext;

// A camera reached over USB (or any port gphoto2 knows): the cameras
// connected, and the pictures of one of them, read and deleted one by one.
// The camera's names and bytes are outside input: a picture is read whole
// into memory (capped) and handed on; paths are the camera's own
// ("/store_00010001/DCIM/100CANON/IMG_0001.JPG").
//
// Main thread; one object a camera. The destructor lets the camera go.
class TGphotoCamera {
 public:
  struct TCamera {
    QString model;  // "Canon EOS 80D", "Directory Browse"
    QString port;   // "usb:001,004", "disk:/media/card"
  };

  TGphotoCamera();
  ~TGphotoCamera();
  TGphotoCamera(const TGphotoCamera&) = delete;
  TGphotoCamera& operator=(const TGphotoCamera&) = delete;

  // The cameras connected now.
  QList<TCamera> detect(TStatus& status);
  // Picks one camera of those detected by model and/or port (either may be
  // empty); a model and a port given together are used as they are, so a
  // camera that cannot be detected (a folder through "Directory Browse") can
  // be named. Fails with the list when the choice is not one camera.
  static TStatus choose(const QList<TCamera>& found, const QString& model, const QString& port,
                        TCamera& chosen);

  TStatus open(const TCamera& camera);
  // The pictures whose names the filter takes, in every folder of the camera.
  QStringList files(const std::function<bool(const QString& name)>& take, TStatus& status);
  // The picture's bytes and the size the camera gives for it (-1: not given).
  TStatus read(const QString& path, QByteArray& data, qint64& size);
  TStatus remove(const QString& path);

 private:
  QString errorText(int result) const;

  _GPContext* mContext = nullptr;
  _Camera* mCamera = nullptr;
};
