#pragma once

#include <QDateTime>
#include <QString>

// Names of cached thumbnails. A key is made of two hashes of the file's full
// name and its modification time, so an edited or renamed file misses the
// cache by itself:
//   h1: the 31-multiplier hash of the name (first code unit, then
//       h = h * 31 + code with 32-bit wrap-around), kept to 27 bits;
//   h2: the sum of the UTF-8 name read as little-endian 32-bit words (padded
//       at the front with zero bytes to a multiple of four), folded to 16
//       bits as (sum >> 16) ^ (sum & 0xFFFF);
//   d:  the modification time as a day number with five decimals (days since
//       30 December 1899, local time), its first two characters and its
//       point removed; empty when the time is unknown or zero.
// key = h1 + d + "F" + h2, each number in decimal.
//
// Functions only; any thread.
namespace TThumbCacheKey {

QString key(const QString& fileName, const QDateTime& modified);
// The key without the time: permanent thumbnails outlive edits.
QString keyWithoutTime(const QString& fileName);
// The time part d alone.
QString timePart(const QDateTime& modified);

// The disk cache's file for a thumbnail box: "~x" + |width - height| + key +
// "e" (JPEG) or "b" (bitmap).
QString diskCacheFileName(const QString& fileName, const QDateTime& modified, int width, int height,
                          bool jpeg);
// A user's permanent thumbnail: "x" + key without the time + ".jpg".
QString permanentFileName(const QString& fileName);

}  // namespace TThumbCacheKey
