/*
 * Builds the program's folder paths from XDG base-directory variables, falling back to standard
 * places below the home folder, and adds the program's own subfolder where one applies. Each path
 * goes through withSlash, so every result ends in "/".
 */
#include "TAppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString withSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

// With XDG_CACHE_HOME unset, the result is the home folder plus "/.cache/".
QString xdg(const char* variable, const QString& fallbackBelowHome) {
  const QString value = qEnvironmentVariable(variable);
  // The XDG rules say a relative path is invalid and must be ignored.
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return withSlash(value);
  return withSlash(QDir::homePath() + u'/' + fallbackBelowHome);
}

}  // namespace

namespace TAppFolders {

QString userData() { return xdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("tallyframe/"); }

QString cache() { return xdg("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("tallyframe/"); }

QString state() { return xdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("tallyframe/"); }

QString pictures() {
  const QString pics = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return withSlash(pics.isEmpty() ? QDir::homePath() : pics);
}

QString home() { return withSlash(QDir::homePath()); }

QString program() { return withSlash(QCoreApplication::applicationDirPath()); }

QString programData() {
  const QString overridden = qEnvironmentVariable("TALLYFRAME_DATA_DIR");
  if (!overridden.isEmpty()) return withSlash(overridden);
  // A binary in /usr/bin gives /usr/share/tallyframe/ once the "../" is resolved.
  return withSlash(QDir::cleanPath(program() + QStringLiteral("../share/tallyframe")));
}

// mkpath also returns true when the folder already exists.
bool ensure(const QString& folder) { return QDir().mkpath(folder); }

}  // namespace TAppFolders
