/*
 * Resolves each TFolderKind to a folder path. Most paths are built from the TAppFolders base
 * folders plus a fixed subfolder. The working folder gets a trailing "/" added, the shortcuts
 * folder is derived from the parent of user data, and the pictures folder falls back to user data
 * when it is not an existing folder. The int overload accepts only the defined enum numbers.
 */
#include "TFolderKinds.h"

#include "catalog/TExampleList.h"
#include "common/TTempFolder.h"
#include "platform/TAppFolders.h"

#include <QDir>
#include <QFileInfo>

namespace TFolderKinds {

QString folder(TFolderKind kind) {
  switch (kind) {
    case TFolderKind::Program:
      return TAppFolders::program();
    case TFolderKind::ProgramCatalogs:
      return TAppFolders::programData() + QStringLiteral("DB/");
    case TFolderKind::UserCatalogs:
      return TAppFolders::userData() + QStringLiteral("DB/");
    case TFolderKind::Cache:
      return TAppFolders::cache();
    case TFolderKind::UserData:
      return TAppFolders::userData();
    case TFolderKind::Working: {
      QString path = QDir::currentPath();
      // QDir::currentPath() gives no trailing "/" except for the root, which already has one.
      return path.endsWith(u'/') ? path : path + u'/';
    }
    case TFolderKind::Thumbnails:
      return TAppFolders::userData() + QStringLiteral("Thumbs/");
    case TFolderKind::Examples:
      return TAppFolders::programData() + QString::fromLatin1(TExampleList::kFolderName) + u'/';
    case TFolderKind::Shortcuts: {
      // This relies on userData() ending in "/": "/home/u/.local/share/tallyframe/" loses the
      // slash, QFileInfo::path() gives "/home/u/.local/share", and the result is
      // "/home/u/.local/share/applications/".
      const QString data = QFileInfo(TAppFolders::userData().chopped(1)).path();
      return data + QStringLiteral("/applications/");
    }
    case TFolderKind::Temporary:
      return TTempFolder::path();
    case TFolderKind::Pictures: {
      const QString pictures = TAppFolders::pictures();
      // Checked on every call, so a pictures folder removed later falls back to user data.
      return QFileInfo(pictures).isDir() ? pictures : TAppFolders::userData();
    }
  }
  // Reached only for an enum value cast from a number outside the listed cases.
  return {};
}

QString folder(int kind) {
  switch (kind) {
    // 10 is absent, so folder(10), negative numbers and anything above 11 give an empty string.
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11:
      return folder(static_cast<TFolderKind>(kind));
    default:
      return {};
  }
}

}  // namespace TFolderKinds
