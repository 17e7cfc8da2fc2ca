#include "TTrash.h"

#include <QFile>
#include <QFileInfo>

namespace TTrash {

TStatus moveToTrash(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink())
    return TStatus::notFound(QStringLiteral("%1 does not exist").arg(path));
  QFile file(path);
  if (!file.moveToTrash())
    return TStatus::ioError(
        QStringLiteral("%1 could not be moved to the wastebasket: %2").arg(path, file.errorString()));
  return TStatus::ok();
}

}  // namespace TTrash
