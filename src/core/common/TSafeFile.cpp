#include "TSafeFile.h"

#include <QSaveFile>

namespace TSafeFile {

TStatus write(const QString& path, const QByteArray& content) {
  return write(path, [&content](QIODevice& out) { return out.write(content) == content.size(); });
}

TStatus write(const QString& path, const std::function<bool(QIODevice&)>& writer) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  if (!writer(file)) {
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QStringLiteral("writing stopped");
    file.cancelWriting();
    file.commit();  // discards the temporary file; the old one stays
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
  }
  if (!file.commit())
    return TStatus::ioError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  return TStatus::ok();
}

}  // namespace TSafeFile
