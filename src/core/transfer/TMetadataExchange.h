#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Keywords, description and rating exchanged with other photo managers, in
// XMP sidecar files or inside the pictures themselves, under the names they
// read and write: dc:subject (keywords), lr:hierarchicalSubject ("Group|
// Keyword" for grouped keywords), dc:description (x-default) and xmp:Rating.
// The sidecar of "NAME.EXT" is "NAME.EXT.xmp"; reading also takes "NAME.xmp"
// when that is the one there.
//
// Inside a JPEG, TIFF, PNG or WebP picture the keywords are also IPTC
// Keywords and the description IPTC Caption and EXIF ImageDescription, where
// the format carries them. A picture is written only when asked for, as a new
// file beside it (same pixel data, every other metadata field kept) renamed
// over it.
//
// Writing keeps every other property and replaces the file through a
// temporary one renamed over it. Any thread.
class TdmCatalogData;

class TMetadataExchange {
  Q_DECLARE_TR_FUNCTIONS(TMetadataExchange)
 public:
  QStringList keywords;  // plain names
  QStringList groups;    // the group of each keyword, empty for none
  QString description;
  int rating = -1;  // 0 to 5; -1: none

  static QString sidecarFile(const QString& file) { return file + QStringLiteral(".xmp"); }
  // The sidecar that reading takes; empty when there is none.
  static QString existingSidecar(const QString& file);

  static TStatus write(const QString& file, const TMetadataExchange& metadata);
  // NotFound when the file has no sidecar.
  static TStatus read(const QString& file, TMetadataExchange& metadata);

  // Inside the picture. Invalid when its format carries no metadata
  // that is written here.
  static TStatus writeInto(const QString& file, const TMetadataExchange& metadata);
  // XMP first; IPTC and EXIF fill what the XMP packet lacks. NotFound when
  // the picture holds none of these fields.
  static TStatus readInside(const QString& file, TMetadataExchange& metadata);

  // A catalog entry's keywords (with groups), description and rating (the
  // custom field "Rating", 0 to 5).
  static TMetadataExchange ofEntry(TdmCatalogData& catalog, qint64 fileID);
  // Adds the keywords (creating them, in their groups, when missing), sets
  // the description and the rating: all of it in one transaction, or none.
  static TStatus toEntry(TdmCatalogData& catalog, qint64 fileID, const TMetadataExchange& metadata);
  static QString ratingField() { return QStringLiteral("Rating"); }

  // The setting that has keyword changes in the window written to the files.
  static constexpr char kWriteSetting[] = "WriteMetadataToFiles";
  // After the keywords of these entries changed, when that setting is on:
  // each file on disk gets its entry's metadata, inside the picture where
  // its format carries them, else in its sidecar. One warning names the
  // files that could not be written. False when any could not.
  static bool writeAfterKeywordChange(TdmCatalogData& catalog, const QList<qint64>& fileIDs);

  bool isEmpty() const { return keywords.isEmpty() && description.isEmpty() && rating < 0; }
};
