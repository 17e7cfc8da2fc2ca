#pragma once

#include <QString>

// Folder prefixes of paths, compared and replaced only at a "/" boundary:
// "/x/Photos" holds "/x/Photos/2003" but not "/x/Photos2".
namespace TFolderPrefix {

// True when path is folder itself or lies below it.
bool isAtOrBelow(const QString& path, const QString& folder);
// Joins a prefix and a rest that may begin with "/", without doubling it.
QString joinPrefix(const QString& prefix, const QString& rest);
// The path with the folder prefix `from` (at or above it) replaced by `to`.
// The rest keeps its leading "/" whatever the prefix ends with: under "/",
// "/x/Pics" moved to "/mnt/old" is "/mnt/old/x/Pics".
QString replacePrefix(const QString& path, const QString& from, const QString& to);

}  // namespace TFolderPrefix
