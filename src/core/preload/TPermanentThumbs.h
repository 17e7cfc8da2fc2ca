#pragma once

#include "common/TStatus.h"

#include <QImage>
#include <QString>

// The thumbnails a user chose for files, kept in a folder of their own (one
// JPEG per file, named from the file's full name without its time, so an
// edit keeps it). They are shown in place of the files' own pictures while
// the folder holds "info.txt": deleting that file turns them all off
// without deleting them.
//
// Functions only; any thread. The folder ends with "/".
namespace TPermanentThumbs {

// The largest thumbnail any view asks for: a picture is kept no larger.
constexpr int kLargestEdge = 256;

// Where the file's permanent thumbnail lies.
QString pathOf(const QString& folder, const QString& fileName);
// True while the folder's thumbnails are shown ("info.txt" is there).
bool active(const QString& folder);
// Makes the image the file's thumbnail: scaled to fit kLargestEdge and
// stored at JPEG quality 80; "info.txt" is written when missing. The old
// thumbnail stays when anything fails.
TStatus set(const QString& folder, const QString& fileName, const QImage& image);
// The same from a picture file; nothing changes when it is no picture or
// cannot be decoded.
TStatus setFromPicture(const QString& folder, const QString& fileName, const QString& picture);
// Deletes the file's thumbnail; a file without one is no error.
TStatus remove(const QString& folder, const QString& fileName);
// The thumbnail follows a file renamed or moved; one the new name had goes.
TStatus move(const QString& folder, const QString& from, const QString& to);

}  // namespace TPermanentThumbs
