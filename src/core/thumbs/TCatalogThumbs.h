#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

class TdmCatalogData;
class TSettingsStore;

// The thumbnails a catalog keeps of its pictures (vkl_file_thumb), so lists
// can show files on discs that are not inserted and files stored inside the
// catalog. Makes, reads and clears them, one at a time or for whole folders.
//
// A thumbnail is made only from the file the entry means: a file on a
// removable disc must be on the disc with the entry's volume identity, never
// on another disc that happens to have the same path. Reading never writes
// to a read-only catalog. Bulk creation decodes on all cores and writes one
// transaction per batch. Main thread; the decoding threads never touch SQLite.
class TCatalogThumbs {
  Q_DECLARE_TR_FUNCTIONS(TCatalogThumbs)
public:
  // The settings this class follows, read once.
  struct TOptions {
    int dbThumbSetting = 0;               // 0 never, 1 removable drives only, 2 always
    bool evenShowUnavailableThumbs = true;
    QSize box{160, 160};                  // the grid's thumbnail width and height
    bool jpeg = false;                    // JPEG, else bitmap
    int jpegQuality = 85;
    static TOptions fromSettings(const TSettingsStore& settings);
  };

  explicit TCatalogThumbs(TdmCatalogData& data);
  TCatalogThumbs(TdmCatalogData& data, const TOptions& options);

  const TOptions& options() const { return mOptions; }
  // How many decoding threads bulk creation uses (default: every core).
  void setThreads(int threads) { mThreads = threads > 0 ? threads : 1; }

  // Makes the entry's thumbnail. With honourSetting, "DBThumbSetting" decides
  // whether one is kept at all. True when done (also when there was nothing
  // to do: a non-image, an unreachable file); false when it failed.
  bool createDBThumb(qint64 fileID, bool honourSetting);
  // The entry's thumbnail, made first when it has none (in memory only when
  // the catalog is read-only). False when there is none to give.
  bool getDBThumb(qint64 fileID, QImage& thumbnail);
  // Clears an entry's thumbnail and with recreate makes it again.
  bool deleteDBThumb(qint64 fileID, bool recreate);

  struct TBuildResult {
    int made = 0;
    int failed = 0;
    bool cancelled = false;
  };
  // Makes thumbnails for the catalog's pictures, of the given folders (empty:
  // all), with all also replacing existing ones. Progress and cancel through
  // the data module's progress; failures are reported per file.
  TBuildResult createDBThumbs(const QList<qint64>& pathIDs, bool all);
  // The folder list in its text form: "," + PathID + "," for each; other
  // items are ignored.
  static QList<qint64> parsePathIDList(const QString& text);
  // Removes every thumbnail, then offers to compact the catalog.
  bool clearAllDBThumbs(bool offerOptimise);

  // Whether an entry has a stored thumbnail.
  bool hasThumb(qint64 fileID);
  // The stored thumbnail's encoded bytes as they are, empty when there is
  // none; nothing is made (for lists that decode elsewhere).
  static QByteArray storedThumb(TdmCatalogData& data, qint64 fileID);

private:
  struct TSource {
    qint64 fileID = -1;
    QString fileName;    // what to decode
    bool image = false;
    bool stored = false;
    bool temporary = false;
    bool reachable = false;
    bool removable = false;
  };
  // Where an entry's picture can be read, and whether it should be.
  std::optional<TSource> sourceOf(qint64 fileID);
  bool writeThumb(qint64 fileID, const QImage& thumbnail);
  void markStored();

  TdmCatalogData& mData;
  TOptions mOptions;
  int mThreads;
};
