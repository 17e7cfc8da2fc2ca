/*
 * Owns what one command needs to work on a catalog: a settings store whose main-key values can be
 * overridden for this run, the format registry read from those settings, and the catalog data.
 * open() reads formats, builds the catalog with the context's prompter and progress, attaches
 * follow-up handlers, loads the directory resolved from --catalog or the settings, then settles
 * interrupted file operations before the optional editing check. The destructor saves and closes a
 * catalog that is still active.
 */
#include "commands/TCliSession.h"

#include "TCliCommand.h"
#include "TCliPassword.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "catalog/TCatalogFile.h"
#include "favorites/TFavoritesFile.h"
#include "fileops/TFileOperations.h"
#include "platform/TAppFolders.h"
#include "storage/TFileStorage.h"
#include "thumbs/TInsertionFollowUp.h"

#include <QDir>
#include <QFileInfo>

TCliSession::TCliSession(TCliContext& context) : mContext(context) {}

TCliSession::~TCliSession() {
  // Only a loaded, active catalog is saved and closed; the results are ignored.
  if (mData && mData->active()) {
    (void)mData->saveDatabase();
    (void)mData->closeAll();
  }
}

QString TCliSession::absolute(const QString& path) {
  if (TCatalogFile::isServer(path)) return path;
  // "../x/./y" run from /home/u/w becomes /home/u/x/y.
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString TCliSession::favoritesFile(const QString& name) {
  if (name.contains(u'/')) return absolute(name);
  const QString suffix = QFileInfo(name).suffix().toLower();
  // "Trips" gives the folder plus "Trips.bkmk"; "Trips.BMK" keeps its own extension, compared
  // case-insensitively.
  return TFavoritesFile::folder() + name + (suffix == u"bkmk" || suffix == u"bmk" ? QString() : QStringLiteral(".bkmk"));
}

bool TCliSession::TRunSettings::contains(const QString& group, const QString& name) const {
  // Overrides exist only for the main key, the empty group; any other group reads the base store.
  return (group.isEmpty() && mOverrides.contains(name)) || mBase.contains(group, name);
}

QString TCliSession::TRunSettings::readString(const QString& group, const QString& name,
                                              const QString& defaultValue) const {
  if (group.isEmpty() && mOverrides.contains(name)) return mOverrides.value(name);
  return mBase.readString(group, name, defaultValue);
}

void TCliSession::TRunSettings::writeString(const QString& group, const QString& name, const QString& value) {
  // A value changed for this run is not written over the user's own.
  if (group.isEmpty() && mOverrides.contains(name)) return;
  mBase.writeString(group, name, value);
}

const TFormatRegistry& TCliSession::readFormats() {
  // An unreadable setting falls back to the defaults without asking here.
  (void)mFormats.loadAtStartUp(mSettings, mContext.prompter,
                               TAppFolders::programData() + QStringLiteral("formats.sdl"), true);
  return mFormats;
}

bool TCliSession::open(bool editing) {
  (void)readFormats();
  mData = std::make_unique<TdmCatalogData>(mSettings, mContext.prompter, mContext.progress);
  mData->setFormatRegistry(&mFormats);
  TInsertionFollowUp::attach(*mData);
  TFileStorage::attach(*mData);
  mData->setPasswordPrompt([this](const QString&) { return mContext.password.current(); });
  if (mServerCatalogs) mData->allowServerCatalogs();
  const QStringList arguments =
      mContext.catalogDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("/db:") + absolute(mContext.catalogDir)};
  const QString directory = TdmCatalogData::resolveStartDirectory(arguments, mSettings, TCatalogPaths::standard());
  if (!mData->loadDatabase(directory)) {
    mContext.error(QStringLiteral("no catalog could be opened in %1").arg(directory));
    return false;
  }
  // File operations that an earlier run left half done are settled first.
  for (const QString& line : TFileOperations(*mData).finishInterrupted())
    if (!mContext.quiet) mContext.err << line << '\n';
  // The editing check runs only after a successful load and the settling of interrupted
  // operations.
  return !editing || mData->dbEditingCheck(QStringLiteral("this command"));
}
