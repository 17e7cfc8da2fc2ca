#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>

class TThumbDiskCache;

// Makes the thumbnails of a grid on worker threads. Each picture comes from
// the first source that has it: the user's permanent thumbnail, the disk
// cache, the catalog's stored thumbnail (handed in by the caller, who owns
// the catalog), the desktop's shared thumbnail cache, and only then a decode
// of the file, whose result is stored for next time (in the disk cache, and
// for files outside the catalog in the desktop's cache).
//
// Cells on screen are served first, newest request first: they are the
// ones just painted. Pre-caching requests fill the disk cache only, when no
// cell waits. abort() drops every queued request and stops running decodes
// at their next step; nothing asked before it is delivered afterwards.
// A folder found missing is remembered until the next abort, so an absent
// drive costs one look, not one per file. A film that gives no frame is not
// tried again while it stays unchanged: opening a damaged one is slow.
//
// Lives on the thread that asks (the main window's); thumbnailReady arrives
// there. Workers touch no SQLite and no widgets.
class TThumbnailLoader : public QObject {
  Q_OBJECT
public:
  struct TRequest {
    QString name;             // the picture's full name: the key of the answer
    QString file;             // what to read: the name, or a local copy of an archive member
    QDateTime modified;       // the picture's modification time
    bool inCatalog = false;   // the desktop's cache is written only for files outside the catalog
    bool cacheable = true;    // false for temporary copies: no cache is read or written
    bool video = false;       // a film: its thumbnail is one of its frames
    bool ownPicture = true;   // false: the file has none, only a permanent thumbnail is looked for
    QByteArray catalogThumb;  // the catalog's stored thumbnail, when it has one
  };

  struct TOptions {
    int edge = 160;           // the box of the thumbnails handed back
    bool highQuality = true;  // smooth scaling, else the fast filter
    bool shareWithDesktop = true;
    QString permanentFolder;  // the user's own thumbnails; active while "info.txt" is there
  };

  // diskCache may be null (no disk cache); it must outlive the loader.
  explicit TThumbnailLoader(TThumbDiskCache* diskCache, QObject* parent = nullptr);
  ~TThumbnailLoader() override;

  void setOptions(const TOptions& options);
  TOptions options() const;

  // A cell's thumbnail; a name already waiting moves to the front.
  void request(const TRequest& request);
  // Fills the disk cache ahead of scrolling; nothing is delivered.
  void preCache(const TRequest& request);
  // Forgets everything asked so far (a new folder is listed).
  void abort();
  // Waits for the running work to end (tests, shutting down).
  void waitForDone();
  int pending() const;

  // A thumbnail that fits in a box of edge pixels: JPEG through the decoder's
  // 1/8..1/2 scaled decoding, camera raw, HEIF and layered files through the
  // picture decoder, the rest through the image reader's scaled decoding.
  // A null image with the reason when the file cannot be decoded.
  static QImage decodeThumbnail(const QString& fileName, int edge, bool highQuality,
                                const std::atomic<bool>* cancel = nullptr, QString* error = nullptr);
  // The image scaled to fit the box (never enlarged).
  static QImage fitted(const QImage& image, int edge, bool highQuality);

signals:
  // image is null when no picture could be had (the cell shows its error icon).
  void thumbnailReady(const QString& name, const QImage& image);

private:
  struct TJob {
    TRequest request;
    bool deliver = true;
    quint64 generation = 0;
  };

  void startWorkers();
  void work();
  QImage produce(const TJob& job, const TOptions& options, const std::atomic<bool>* cancel);
  bool folderUnavailable(const QString& file);
  QImage decodeFilm(const TRequest& request, int edge, const std::atomic<bool>* cancel);

  TThumbDiskCache* const mDiskCache;
  QThreadPool mPool;
  mutable QMutex mLock;
  TOptions mOptions;
  std::deque<TJob> mVisible;   // newest at the front
  std::deque<TJob> mPreCache;  // in list order
  QSet<QString> mQueued;
  QSet<QString> mUnavailable;  // folders found missing since the last abort
  QSet<QString> mNoFrame;      // films (name and time) that gave no frame
  std::atomic<quint64> mGeneration{0};
  std::shared_ptr<std::atomic<bool>> mCancel = std::make_shared<std::atomic<bool>>(false);
  int mWorkers = 0;
};
