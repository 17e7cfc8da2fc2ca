/*
 * Creates one QTemporaryDir per process on the first path() call, under the mutex. cleanup()
 * destroys it, which deletes the folder, and the next path() makes a new one.
 */
#include "TTempFolder.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

namespace {

QMutex gMutex;
std::unique_ptr<QTemporaryDir> gFolder;

}  // namespace

namespace TTempFolder {

QString path() {
  QMutexLocker lock(&gMutex);
  if (!gFolder) {
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tallyframe-XXXXXX"));
    // gFolder stays null, so a later call tries again.
    if (!folder->isValid()) return {};
    gFolder = std::move(folder);
  }
  return gFolder->path() + u'/';
}

void cleanup() {
  QMutexLocker lock(&gMutex);
  gFolder.reset();
}

}  // namespace TTempFolder
