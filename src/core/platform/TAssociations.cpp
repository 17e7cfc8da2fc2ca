/*
 * Reads and edits the XDG default-application lists to find, give or take back the MIME types
 * whose first default is this program's desktop id. Only the user's own mimeapps.list is ever
 * rewritten, and only lines in the [Default Applications] section are considered. Giving defaults
 * goes through the xdg-mime tool rather than editing the file. Desktop entries are read only for
 * their display name.
 */
#include "TAssociations.h"

#include "common/TSafeFile.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace TAssociations {

namespace {

// xdg-mime gets 30 seconds before it counts as failed.
constexpr int kToolTimeoutMs = 30000;
const QLatin1String kDefaults("[Default Applications]");

QString mimeAppsList() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("mimeapps.list"));
}

// The lines of a list file (none when it is missing).
QStringList linesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n');
}

QStringList listLines() { return linesOf(mimeAppsList()); }

// The files that name default applications, most important first.
QStringList defaultLists() {
  QStringList lists;
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
    lists << QDir(folder).filePath(QStringLiteral("mimeapps.list")) << QDir(folder).filePath(QStringLiteral("defaults.list"));
  lists.removeDuplicates();
  return lists;
}

// "type=a.desktop;b.desktop;" of the default section: whether ours is the first.
bool ownsLine(const QString& line, QString* type) {
  const qsizetype equals = line.indexOf(u'=');
  if (equals <= 0) return false;
  const QStringList ids = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
  if (ids.isEmpty() || ids.first().trimmed() != desktopId()) return false;
  if (type) *type = line.left(equals).trimmed();
  return true;
}

}  // namespace

QString desktopId() {
  return QStringLiteral("net.vexlor.Tallyframe.desktop");
}

// "*.jpg;*.jpeg;*.png" is probed as "x.jpg" and so on by extension alone. Patterns not starting
// with "*.", unknown extensions (the default type) and repeated types are skipped, so jpg and jpeg
// yield image/jpeg once.
QStringList mimeTypesOf(const QString& patterns) {
  const QMimeDatabase types;
  QStringList found;
  for (QString pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
    pattern = pattern.trimmed();
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3) continue;
    const QMimeType type = types.mimeTypeForFile(QStringLiteral("x") + pattern.mid(1), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault() || found.contains(type.name())) continue;
    found.append(type.name());
  }
  return found;
}

// Only the user's list is read; any bracketed line switches section, and only lines under the
// defaults header count.
QStringList ownedTypes() {
  QStringList owned;
  bool inDefaults = false;
  for (const QString& raw : listLines()) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      inDefaults = line == kDefaults;
      continue;
    }
    QString type;
    if (inDefaults && ownsLine(line, &type)) owned.append(type);
  }
  return owned;
}

// Ids for the type are gathered from every list in priority order, each id once at its first
// position.
QStringList defaultHandlers(const QString& mimeType) {
  QStringList handlers;
  for (const QString& list : defaultLists()) {
    bool inDefaults = false;
    for (const QString& raw : linesOf(list)) {
      const QString line = raw.trimmed();
      if (line.startsWith(u'[')) {
        inDefaults = line == kDefaults;
        continue;
      }
      const qsizetype equals = line.indexOf(u'=');
      if (!inDefaults || equals <= 0 || line.left(equals).trimmed() != mimeType) continue;
      for (const QString& id : line.mid(equals + 1).split(u';', Qt::SkipEmptyParts))
        if (!handlers.contains(id.trimmed())) handlers << id.trimmed();
    }
  }
  return handlers;
}

// Takes the first non-empty "Name=" in [Desktop Entry]. Localised "Name[xx]=" lines do not match,
// and the id itself is returned when the file is missing or has no name.
QString applicationName(const QString& desktopFileId) {
  const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFileId);
  bool inEntry = false;
  for (const QString& raw : path.isEmpty() ? QStringList() : linesOf(path)) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      inEntry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (inEntry && line.startsWith(QLatin1String("Name="))) {
      const QString name = line.mid(5).trimmed();
      if (!name.isEmpty()) return name;
    }
  }
  return desktopFileId;
}

TStatus setDefault(const QStringList& types) {
  if (types.isEmpty()) return TStatus::ok();
  QProcess tool;
  tool.setProgram(QStringLiteral("xdg-mime"));
  tool.setArguments(QStringList{QStringLiteral("default"), desktopId()} + types);
  tool.start();
  // A timeout, a crash or a nonzero exit all fail. kill() and the wait make sure the process has
  // ended before the QProcess goes away.
  if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    const QString why = tool.error() == QProcess::FailedToStart ? QStringLiteral("xdg-mime cannot be started")
                                                                 : QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    tool.kill();
    tool.waitForFinished();
    return TStatus::failed(QStringLiteral("The file types could not be given to the program: %1").arg(why));
  }
  return TStatus::ok();
}

// An empty types list releases every owned type. An owned line loses our id and keeps its other
// ids in order, or disappears when ours was its only one. Every other line is kept verbatim, and
// the file is rewritten only when something changed.
TStatus clear(const QStringList& types) {
  const QStringList lines = listLines();
  if (lines.isEmpty()) return TStatus::ok();
  QStringList kept;
  bool inDefaults = false;
  bool changed = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    // A header line only switches the section here; the check below keeps it out of the ownership
    // test so it is copied unchanged.
    if (line.startsWith(u'[')) inDefaults = line == kDefaults;
    QString type;
    if (inDefaults && !line.startsWith(u'[') && ownsLine(line, &type) && (types.isEmpty() || types.contains(type))) {
      // The type's other choices, if any, stay in their order.
      const qsizetype equals = line.indexOf(u'=');
      QStringList ids = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
      ids.removeAll(desktopId());
      changed = true;
      if (!ids.isEmpty()) kept.append(line.left(equals + 1) + ids.join(u';') + u';');
      continue;
    }
    kept.append(raw);
  }
  if (!changed) return TStatus::ok();
  return TSafeFile::write(mimeAppsList(), kept.join(u'\n').toUtf8());
}

}  // namespace TAssociations
