/*
 * Opens documents with the desktop's default application and starts programs or editors detached,
 * with arguments as lists. Before opening a file, openDocument and openInEditor both ask
 * programReason whether it would run as code, and refuse it with that reason. programReason checks
 * the first bytes, then a .desktop name, then MIME types by extension and by content against
 * kProgramTypes.
 */
#include "TLauncher.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace TLauncher {

namespace {

// Types the desktop may run rather than show.
constexpr const char* kProgramTypes[] = {
    "application/x-executable",    "application/x-sharedlib",       "application/x-pie-executable",
    "application/x-shellscript",   "application/x-desktop",         "application/x-ms-dos-executable",
    "application/x-msdownload",    "application/x-msi",             "application/vnd.appimage",
    "application/x-java-archive",  "application/x-perl",            "text/x-python",
    "text/x-python3",              "application/x-ruby",            "application/x-php",
    "text/x-csh",                  "application/x-csh",             "application/x-tcl",
    "text/x-tcl",                  "application/x-troff-man",       "application/x-ms-shortcut",
    "application/x-bat",           "application/x-object",          "application/x-deb",
    "application/x-rpm",           "application/x-flatpak",         "application/vnd.flatpak.ref",
};

}  // namespace

QString programReason(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    // Four bytes are enough for the three signatures: "#!" for scripts, 0x7f "ELF" for Unix
    // executables, "MZ" for Windows ones. A file that cannot be opened goes on to the name and
    // type checks.
    const QByteArray head = file.read(4);
    if (head.startsWith("#!")) return QStringLiteral("it is a script");
    if (head == QByteArray("\x7f" "ELF", 4)) return QStringLiteral("it is a program");
    if (head.startsWith("MZ")) return QStringLiteral("it is a program");
  }
  if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
    return QStringLiteral("it is a desktop launcher");
  const QMimeDatabase types;
  // Both the extension's and the content's type are tried, so a renamed executable or a script
  // with a harmless content type is still caught; inherits also matches types derived from the
  // listed ones.
  for (const QMimeType& type : {types.mimeTypeForFile(path, QMimeDatabase::MatchExtension),
                                types.mimeTypeForFile(path, QMimeDatabase::MatchContent)}) {
    for (const char* program : kProgramTypes) {
      if (type.inherits(QLatin1String(program)))
        return QStringLiteral("it is a program or launcher (%1)").arg(type.name());
    }
  }
  return {};
}

TStatus openDocument(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return TStatus::notFound(QStringLiteral("%1 does not exist").arg(path));
  // Directories skip the program check and are opened by the desktop as folders.
  if (info.isFile()) {
    const QString reason = programReason(path);
    if (!reason.isEmpty())
      return TStatus::invalid(QStringLiteral("%1 is not opened: %2").arg(info.fileName(), reason));
  }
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

QString fileArgument(const QString& path) {
  return QFileInfo(path).absoluteFilePath();
}

TStatus openInEditor(const QString& editor, const QString& path) {
  // A blank editor command is refused before the file is looked at.
  if (editor.trimmed().isEmpty()) return TStatus::invalid(QStringLiteral("No editor is chosen for this file type"));
  const QFileInfo info(path);
  if (!info.exists()) return TStatus::notFound(QStringLiteral("%1 does not exist").arg(path));
  const QString reason = programReason(path);
  if (!reason.isEmpty())
    return TStatus::invalid(QStringLiteral("%1 is not opened: %2").arg(info.fileName(), reason));
  // The editor is started with the absolute path as its only argument.
  return startProgram(editor, {fileArgument(path)});
}

}  // namespace TLauncher
