#include "TLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace TLauncher {

TStatus openDocument(const QString& path) {
  if (!QFileInfo::exists(path)) return TStatus::notFound(QStringLiteral("%1 does not exist").arg(path));
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    return TStatus::failed(QStringLiteral("No program could open %1").arg(path));
  return TStatus::ok();
}

TStatus startProgram(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return TStatus::invalid(QStringLiteral("No program was given"));
  if (!QProcess::startDetached(program, arguments))
    return TStatus::failed(QStringLiteral("Cannot start %1").arg(program));
  return TStatus::ok();
}

}  // namespace TLauncher
