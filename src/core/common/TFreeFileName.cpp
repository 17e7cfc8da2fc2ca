#include "TFreeFileName.h"

#include <QFileInfo>

namespace {

// Splits "/x/a.b.jpg" into "/x/a.b" and ".jpg"; a leading dot of the file
// name (".profile") is part of the base, not an extension.
void splitExtension(const QString& fileName, QString& base, QString& extension) {
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot > slash + 1) {
    base = fileName.left(dot);
    extension = fileName.mid(dot);
  } else {
    base = fileName;
    extension.clear();
  }
}

bool taken(const QString& name) {
  // A dangling symbolic link is taken too: writing there would follow it.
  return QFileInfo(name).exists() || QFileInfo(name).isSymLink();
}

QString firstFree(const QString& fileName, const QString& separator, int first, int width) {
  QString base;
  QString extension;
  splitExtension(fileName, base, extension);
  for (int n = first; n < first + TFreeFileName::kMaxTries; ++n) {
    const QString candidate =
        base + separator + QStringLiteral("%1").arg(n, width, 10, QChar(u' ')) + extension;
    if (!taken(candidate)) return candidate;
  }
  return {};
}

}  // namespace

namespace TFreeFileName {

QString freeName(const QString& fileName, const QString& separator) {
  if (!taken(fileName)) return fileName;
  return firstFree(fileName, separator, 2, 0);
}

QString freeNumberedName(const QString& fileName, const QString& separator) {
  return firstFree(fileName, separator, 1, 3);
}

}  // namespace TFreeFileName
