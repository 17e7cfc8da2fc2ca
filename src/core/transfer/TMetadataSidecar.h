#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Keywords, description and rating in XMP sidecar files, with the names
// other photo managers read and write: dc:subject (keywords),
// lr:hierarchicalSubject ("Group|Keyword" for grouped keywords),
// dc:description (x-default) and xmp:Rating. The sidecar of "NAME.EXT" is
// "NAME.EXT.xmp"; reading also takes "NAME.xmp" when that is the one there.
// A picture itself is never written.
//
// Writing keeps every other property of an existing sidecar and replaces the
// file through a temporary one renamed over it. Any thread.
class TMetadataSidecar {
  Q_DECLARE_TR_FUNCTIONS(TMetadataSidecar)
 public:
  QStringList keywords;  // plain names
  QStringList groups;    // the group of each keyword, empty for none
  QString description;
  int rating = -1;  // -1: none

  static QString sidecarFile(const QString& file) { return file + QStringLiteral(".xmp"); }
  // The sidecar that reading takes; empty when there is none.
  static QString existingSidecar(const QString& file);

  static TStatus write(const QString& file, const TMetadataSidecar& metadata);
  // NotFound when the file has no sidecar.
  static TStatus read(const QString& file, TMetadataSidecar& metadata);
};
