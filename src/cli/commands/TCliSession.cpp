#include "commands/TCliSession.h"

#include "TCliCommand.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "platform/TAppFolders.h"

#include <QDir>
#include <QFileInfo>

TCliSession::TCliSession(TCliContext& context) : mContext(context) {}

TCliSession::~TCliSession() {
  if (mData && mData->active()) {
    (void)mData->saveDatabase();
    (void)mData->closeAll();
  }
}

QString TCliSession::absolute(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

bool TCliSession::open() {
  // An unreadable setting falls back to the defaults without asking here.
  (void)mFormats.loadAtStartUp(mSettings, mContext.prompter,
                               TAppFolders::programData() + QStringLiteral("formats.sdl"), true);
  mData = std::make_unique<TdmCatalogData>(mSettings, mContext.prompter, mContext.progress);
  mData->setFormatRegistry(&mFormats);
  const QStringList arguments =
      mContext.catalogDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("/db:") + absolute(mContext.catalogDir)};
  const QString directory = TdmCatalogData::resolveStartDirectory(arguments, mSettings, TCatalogPaths::standard());
  if (!mData->loadDatabase(directory)) {
    mContext.error(QStringLiteral("no catalog could be opened in %1").arg(directory));
    return false;
  }
  return true;
}
