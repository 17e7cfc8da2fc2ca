// TdmCatalogData: finding and opening the catalog at start, and the start-up log.
#include "TCatalogFile.h"
#include "TCatalogSettingNames.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "platform/TAppFolders.h"
#include "platform/TSettingsStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace TCatalogSettingNames;

TCatalogPaths TCatalogPaths::standard() {
  return {TAppFolders::program(), TAppFolders::programData(), TAppFolders::userData(), TAppFolders::state()};
}

QString TdmCatalogData::expandDirectory(const QString& directory, const TCatalogPaths& paths) {
  QString dir = directory;
  if (dir.startsWith(u'%')) {
    QString rest = dir.mid(1);
    if (!rest.startsWith(u'/')) rest.prepend(u'/');
    QString program = paths.programFolder;
    while (program.endsWith(u'/')) program.chop(1);
    dir = program + rest;
  }
  return TCatalogFile::normalizeDirectory(dir);
}

QString TdmCatalogData::resolveStartDirectory(const QStringList& arguments, const TSettingsStore& settings,
                                              const TCatalogPaths& paths) {
  QString dir;
  for (const QString& argument : arguments) {
    if (!argument.trimmed().startsWith(QLatin1String("/db:"), Qt::CaseInsensitive)) continue;
    // Blanks around the folder are dropped, unless they are part of the
    // name of a folder that exists ("photos " is not "photos").
    const QString value = argument.mid(argument.indexOf(u':') + 1);
    dir = QFileInfo::exists(value) ? value : value.trimmed();
  }
  if (dir.isEmpty()) dir = settings.readString({}, QString::fromLatin1(kDBPath));
  if (dir.trimmed().isEmpty())
    dir = TCatalogFile::databaseExistsInDirectory(paths.programFolder) ? paths.programFolder : paths.defaultCatalog();
  return expandDirectory(dir, paths);
}

void TdmCatalogData::log(const QString& line) {
  if (mLogFile.isEmpty()) return;
  QFile file(mLogFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + line.toUtf8() + '\n');
}

void TdmCatalogData::readStartSettings() {
  mTemperamental = mSettings.readBool({}, QString::fromLatin1(kTemperamental), false);
  mTableSharing = mSettings.readBool({}, QString::fromLatin1(kTableSharing), false);
}

bool TdmCatalogData::dmCatalogDataCreate(const QStringList& arguments) {
  const bool logging = std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
    return argument.trimmed().compare(QLatin1String("/LOG"), Qt::CaseInsensitive) == 0;
  });
  if (logging && TAppFolders::ensure(mPaths.state)) {
    // The log goes to the user's state folder: the program folder is not writable.
    mLogFile = mPaths.state + QStringLiteral("log.txt");
    QFile::remove(mLogFile);
    log(QStringLiteral("Commence Logging"));
  }
  loadRecentDatabases();
  readStartSettings();
  QString dir = resolveStartDirectory(arguments, mSettings, mPaths);
  log(QStringLiteral("Catalog folder: %1").arg(dir));
  while (!mActive && !mApplicationClosing) {
    if (loadDatabase(dir)) break;
    if (mApplicationClosing) break;  // "Temperamental" after a password not given
    // Without a dialog to choose another catalog there is nothing to try again.
    if (!mPathPrompt) return false;
    if (mPrompter.confirm(tr("Do you want to close Tallyframe Manager?")) == TModalResult::Yes)
      mApplicationClosing = true;
    else
      dir.clear();
  }
  log(mActive ? QStringLiteral("Catalog open: %1").arg(mRecord.directory) : QStringLiteral("No catalog open"));
  return mActive;
}
