/*
 * Walks a folder tree depth first, reading each folder once and handing folders, listings and
 * matching files to whichever callbacks are set. execute() clears the stop flag, checks the start
 * folder and starts walk(), which recurses into sub-folders. Every callback point is followed by a
 * check of mStop, so a stop() from a callback or from another thread ends the walk soon after.
 * Only a start folder that cannot be read fails the walk.
 */
#include "TDiskScan.h"

#include <QCoreApplication>

void TDiskScan::setStartDirectory(const QString& folder) {
  mStart = folder;
  while (mStart.size() > 1 && mStart.endsWith(u'/')) mStart.chop(1);
}

// The check trims spaces and every trailing slash first, so "  ///" becomes "/" and is refused,
// while "/data//" becomes "/data".
TStatus TDiskScan::checkStartDirectory(const QString& folder) {
  QString start = folder.trimmed();
  while (start.size() > 1 && start.endsWith(u'/')) start.chop(1);
  if (start.isEmpty())
    return TStatus::invalid(QCoreApplication::translate("TDiskScan", "No folder was given to scan."));
  if (start == u"/")
    return TStatus::invalid(QCoreApplication::translate(
        "TDiskScan", "The whole file system cannot be scanned. Please choose a folder."));
  return TStatus::ok();
}

TStatus TDiskScan::execute() {
  // Cleared so that an object stopped once can run again.
  mStop.store(false);
  TStatus status = checkStartDirectory(mStart);
  if (status) status = walk(mStart, true);
  // walk() returns Ok when it is stopped, so a stop becomes Cancelled here, and only when nothing
  // failed before it.
  if (status && mStop.load()) status = TStatus::cancelled();
  if (onScanFinish) onScanFinish();
  return status;
}

TStatus TDiskScan::walk(const QString& folder, bool isStart) {
  if (mStop.load()) return TStatus::ok();
  if (mRecurse && onDirFound) onDirFound(folder);
  if (mStop.load()) return TStatus::ok();

  mScanning.store(true);
  TFolderListing::Result listing =
      TFolderListing::read(folder, mStatFiles ? TFolderListing::kStatFiles : TFolderListing::kNames);
  mScanning.store(false);
  if (!listing.status) {
    // Only the start folder's failure is returned; an unreadable sub-folder is reported and
    // skipped.
    if (isStart) return listing.status;
    if (onDirUnavailable) onDirUnavailable(folder, listing.status);
    return TStatus::ok();
  }
  if (onListing) onListing(folder, listing);

  const QString prefix = folder == u"/" ? folder : folder + u'/';
  if (onFileFound) {
    for (const TDirEntry& entry : listing.entries) {
      if (entry.kind != TDirEntry::Kind::File || !mMask.matches(entry.name)) continue;
      onFileFound(prefix + entry.name, entry);
      if (mStop.load()) return TStatus::ok();
    }
  }
  if (!mRecurse) return TStatus::ok();
  for (const TDirEntry& entry : listing.entries) {
    if (entry.kind != TDirEntry::Kind::Folder || entry.name.startsWith(u'.')) continue;
    (void)walk(prefix + entry.name, false);
    if (mStop.load()) break;
  }
  return TStatus::ok();
}
