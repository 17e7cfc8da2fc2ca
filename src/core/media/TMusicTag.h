#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The tag of a music file (ID3 in MP3 files; the other formats the tag
// library knows alike): read, and written into a copy beside the file that is
// then renamed over it, so a failure or a kill never leaves a damaged file.
// Every other frame of the file is kept.
//
// Functions only; any thread.
class TMusicTag {
  Q_DECLARE_TR_FUNCTIONS(TMusicTag)
 public:
  QString artist;
  QString title;
  QString album;
  QString comment;
  QString genre;
  int track = 0;  // 0: none
  int year = 0;   // 0: none

  bool operator==(const TMusicTag&) const = default;
  bool isEmpty() const { return *this == TMusicTag(); }

  // NotFound when the file carries no tag the library can read.
  static TStatus read(const QString& file, TMusicTag& tag);
  static TStatus write(const QString& file, const TMusicTag& tag);
  // The genre names of the ID3v1 list, sorted.
  static QStringList genres();
};
