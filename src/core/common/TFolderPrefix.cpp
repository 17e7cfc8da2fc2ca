/*
 * Compares and rewrites paths by folder prefix. A trailing slash on a folder or prefix is
 * optional, so "/x/" and "/x" match alike.
 */
#include "TFolderPrefix.h"

namespace TFolderPrefix {

bool isAtOrBelow(const QString& path, const QString& folder) {
  if (folder == u"/") return path.startsWith(u'/');
  const QString bare = folder.endsWith(u'/') ? folder.chopped(1) : folder;
  return path == bare || (path.startsWith(bare) && path.size() > bare.size() && path.at(bare.size()) == u'/');
}

QString joinPrefix(const QString& prefix, const QString& rest) {
  if (prefix.endsWith(u'/') && rest.startsWith(u'/')) return prefix + rest.mid(1);
  return prefix + rest;
}

QString replacePrefix(const QString& path, const QString& from, const QString& to) {
  // A path no longer than from is taken to be from itself, so it becomes to.
  if (path.size() <= from.size()) return to;
  const qsizetype cut = from.endsWith(u'/') ? from.size() - 1 : from.size();
  return joinPrefix(to, path.mid(cut));
}

}  // namespace TFolderPrefix
