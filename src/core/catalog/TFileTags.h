#pragma once

#include <QString>
#include <QStringList>

// Tags embedded in files that become keywords and descriptions when a file
// is catalogued: the IPTC caption and keywords of a picture, and the ID3
// artist, genre, album and year of an MP3 file.
//
// Functions only; any thread. A file without tags, or one the readers cannot
// parse, gives empty results; nothing raises.
namespace TFileTags {

struct Iptc {
  QString caption;       // dataset 2:120, carriage returns made spaces
  QStringList keywords;  // every dataset 2:25, likewise
};
Iptc readIptc(const QString& fileName);

struct Id3 {
  QString artist;
  QString genre;
  QString album;
  QString year;  // empty when the tag has none
};
// False when the file's tags cannot be read.
bool readId3(const QString& fileName, Id3& tags);

}  // namespace TFileTags
