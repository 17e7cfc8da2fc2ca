#pragma once

#include "catalog/TdmCatalogData.h"
#include "media/TMusicTag.h"
#include "search/TListedFile.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TFormatRegistry;
class TProgress;

// What is known of one file: on disk, in the catalog, in its camera (EXIF)
// and GPS fields, in its IPTC fields and in its music tag. The rows carry the
// names the File Information dialog and `info` show ("File Size",
// "DB Status", "Camera Model" ...), in the order they are shown; a row is
// there only when it has a value.
//
// Reads only; main thread (it asks the open catalog).
class TFileInformation {
  Q_DECLARE_TR_FUNCTIONS(TFileInformation)
 public:
  using TRows = QList<QPair<QString, QString>>;

  QString fullName;
  TRows general;
  TRows camera;
  std::optional<TMusicTag> music;  // a music file whose tag could be read
  bool musicFile = false;          // an MP3 file, read or not; several files: some are
  // The catalog entry; fileID < 0 when the file has none.
  qint64 fileID = -1;
  QString description;
  TdmCatalogData::TFieldGrid customFields;
  QStringList keywords;  // "name" or "group/name"

  // The attribute boxes. Linux files have "Read-only" (nobody may write the
  // file) and "Hidden" (a name beginning with "."), not "System" or
  // "Archive". Over several files a box is checked when every file on disk
  // has the attribute, partly checked when only some have it.
  struct TAttributes {
    bool available = false;  // some file is on disk
    Qt::CheckState readOnly = Qt::Unchecked;
    Qt::CheckState hidden = Qt::Unchecked;
  };
  TAttributes attributes;
  // Several files: their list entries, in list order.
  QList<TListedFile> selection;

  // catalog may be null (no catalog open); formats may be null.
  static TFileInformation read(const QString& fullName, TdmCatalogData* catalog,
                               const TFormatRegistry* formats);
  // Several files: "Total File Size", "Folder" or "Folders", "Unavailable
  // Files" (the names of files not on disk, stored content aside), the
  // combined attributes and the catalog's custom-field names; each selected
  // file listed without its entry is looked up in the catalog. Over 100 files
  // each one is shown on progress, whose cancel gives nothing.
  static std::optional<TFileInformation> readSeveral(const QList<TListedFile>& files, TdmCatalogData* catalog,
                                                     TProgress& progress);
  // The MP3 files on disk among files, in their order.
  static QList<TListedFile> musicFiles(const QList<TListedFile>& files);
  // Several files: each MP3 file among them gets fill(its own tag), shown on
  // progress file by file ("Processing MP3 tags for NAME"). Stops at the
  // first file whose tag is there but cannot be read (it is not written
  // over) or cannot be written; a cancel keeps the files done.
  static TStatus writeMusicTags(const QList<TListedFile>& files,
                                const std::function<TMusicTag(TMusicTag)>& fill, TProgress& progress);
  // Ticks "Read-only" (every write permission removed) or clears it (the
  // owner may write again).
  static TStatus setReadOnly(const QString& fullName, bool readOnly);

  // The camera rows of a picture (EXIF 2.x meanings, and "GPS Latitude",
  // "GPS Longitude", "GPS Altitude" in degrees and metres).
  static TRows cameraRows(const QString& fullName);
};
