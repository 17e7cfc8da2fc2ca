#pragma once

#include "common/TStatus.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class TdmCatalogData;
class TFileMask;
class TGphotoCamera;
class TProgress;

// Bringing pictures from a camera or scanner into a folder and, when asked,
// into the catalog. A camera that mounts as a drive gives files, which are
// copied; one reached over USB gives its pictures through gphoto2; a
// scanner gives images, which are saved in the format the name says. Nothing here overwrites a file: every
// target gets a free name
// ("Photo.jpg", "Photo 2.jpg", ...). A camera's file is deleted only after
// its copy was written, synced, and read back equal in size and bytes.
//
// Main thread, like the catalog. One object may run several acquisitions.
class TAcquisition {
 public:
  struct TOptions {
    QString destination;  // the folder the pictures go to (made when missing)
    QString stem;         // "Photo": Photo.jpg, Photo 2.jpg; empty: the file's own name
    bool deleteFromCamera = false;
    int jpegQuality = 90;  // for scanned pictures saved as JPEG
  };
  struct TReport {
    QStringList retrieved;                  // the files written, in order
    QStringList inserted;                   // of those, the ones the catalog took
    QStringList deleted;                    // camera files deleted after a verified copy
    QList<QPair<QString, QString>> failed;  // a file or picture, and why
    bool cancelled = false;
  };

  // catalog: the catalog the files go into, or null for none.
  TAcquisition(TdmCatalogData* catalog, TProgress& progress);

  // True when both name the same folder (device and inode, so links and
  // other spellings of one folder count as the same).
  static bool sameFolder(const QString& a, const QString& b);
  // The pictures of a camera folder: its own files of the mask; when it has
  // none, those of its whole tree. Sorted.
  static QStringList cameraFiles(const QString& folder, const TFileMask& mask, TStatus& status);
  // Whether pictures can be saved under a name with this extension (".gif").
  static bool canSaveAs(const QString& extension);

  // Copies the camera's files into the destination.
  TReport copyFromDrive(const QStringList& files, const TOptions& options);
  // Copies pictures of a camera reached over USB (paths as the camera gives them).
  TReport copyFromCamera(TGphotoCamera& camera, const QStringList& files, const TOptions& options);
  // Saves scanned pictures into the destination as stem (or "Image") + extension.
  TReport saveScanned(const QList<QImage>& images, const QString& extension, const TOptions& options);

  // Test seam: runs on each copy after it is written and before it is verified.
  void setBeforeVerify(std::function<void(const QString& copy)> hook) { mBeforeVerify = std::move(hook); }

 private:
  // Where copied pictures come from: a file's bytes, whether a copy equals
  // it, and taking it away.
  struct TSource {
    std::function<TStatus(const QString& file, QIODevice& out)> fetch;
    std::function<bool(const QString& file, const QString& copy)> matches;
    std::function<TStatus(const QString& file)> remove;
  };
  TReport copyEach(const QStringList& files, const TSource& source, const TOptions& options);
  // The destination folder with a trailing "/", made when missing.
  TStatus prepareDestination(const TOptions& options, QString& folder) const;
  void insert(const QString& file, TReport& report);

  TdmCatalogData* mCatalog;
  TProgress& mProgress;
  std::function<void(const QString&)> mBeforeVerify;
};
