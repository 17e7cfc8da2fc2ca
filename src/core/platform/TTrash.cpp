#include "TTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace TTrash {

TStatus moveToTrash(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink())
    return TStatus::notFound(QStringLiteral("%1 does not exist").arg(path));
  // Qt 6.4 moves a file into "files/" of the current folder when the home
  // wastebasket does not exist yet; making it first keeps it where it belongs.
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
  for (const char* sub : {"/files", "/info"}) {
    if (!QDir().mkpath(home + QLatin1String(sub)))
      return TStatus::ioError(QStringLiteral("%1 could not be moved to the wastebasket: %2 cannot be made")
                                  .arg(path, home));
  }
  QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile file(path);
  if (!file.moveToTrash())
    return TStatus::ioError(
        QStringLiteral("%1 could not be moved to the wastebasket: %2").arg(path, file.errorString()));
  return TStatus::ok();
}

}  // namespace TTrash
