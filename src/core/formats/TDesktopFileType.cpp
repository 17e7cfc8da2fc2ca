/*
 * Gives the desktop's description and theme icon for a file's type from QMimeDatabase, and
 * remembers the description of the last extension so that files of one extension in a row ask the
 * database once.
 */
#include "TDesktopFileType.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString upperExtensionOf(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  return suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
}

}  // namespace

QString TDesktopFileType::GetWindowsTypeString(const QString& fileName) {
  const QString extension = upperExtensionOf(fileName);
  // Icons and shortcuts can differ from file to file of the same extension.
  if (mLastFound && extension == mLastExtension && extension != QLatin1String(".ICO") &&
      extension != QLatin1String(".LNK"))
    return mLastName;
  // The cache is reset before the lookup, so a failed lookup leaves mLastFound false and the next
  // file of that extension is looked up again.
  mLastExtension = extension;
  mLastName.clear();
  mLastFound = false;
  if (QFileInfo::exists(fileName)) {
    const QMimeType type = mDatabase.mimeTypeForFile(fileName);
    if (type.isValid() && !type.isDefault()) {
      mLastName = type.comment().left(80);
      mLastFound = !mLastName.isEmpty();
    }
  }
  if (!mLastFound) {
    // "photo.xyz" of no known type gives "XYZ File"; a name without an extension gives "File".
    const QString bare = extension.mid(1);
    return bare.isEmpty() ? QCoreApplication::translate("TDesktopFileType", "File")
                          : bare + QCoreApplication::translate("TDesktopFileType", " File");
  }
  return mLastName;
}

QIcon TDesktopFileType::typeIcon(const QString& fileName) const {
  const QMimeType type = mDatabase.mimeTypeForFile(fileName);
  return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}
