#include "TFolderDiscovery.h"

#include "TDiskScan.h"

#include "common/TProgress.h"

#include <QCoreApplication>

namespace {

// The most directory entries whose listings are held for the scan (about
// 15 MB): once a walk has read that many, it reads the further folders by
// name only and the scan reads them again, so that adding a tree of any size
// takes the same memory.
constexpr qsizetype kHeldEntries = 100000;

}  // namespace

TFolderDiscovery::Result TFolderDiscovery::discover(const QString& startFolder, bool subFolders,
                                                    const TFileMask& mask, TProgress& progress,
                                                    QHash<QString, TFolderListing::Result>* listings) {
  Result result;
  TDiskScan scan;
  scan.setStartDirectory(startFolder);
  scan.setFileMask(mask.text());
  scan.setRecurseDirectories(subFolders);
  // Listings are held until the walk ends, when only those of the kept
  // folders stay; past kHeldEntries none is held any more.
  QHash<QString, TFolderListing::Result> read;
  qsizetype held = 0;
  bool holding = listings != nullptr;
  scan.setStatFiles(holding);
  TScanReport names;
  scan.onListing = [&](const QString& folder, const TFolderListing::Result& listing) {
    names.addUndecodable(folder.endsWith(u'/') ? folder : folder + u'/', listing.undecodable);
    if (!holding) return;
    if (held + listing.entries.size() > kHeldEntries) {
      holding = false;
      scan.setStatFiles(false);
      return;
    }
    held += listing.entries.size();
    read.insert(folder, listing);
  };

  const QString title = QCoreApplication::translate("TdlgAddDir", "Retrieving Folders...");
  const QString checking = QCoreApplication::translate("TdlgAddDir", "Checking the folder, %1");
  scan.onDirFound = [&](const QString& folder) {
    if (!progress.update(title, checking.arg(folder), 0, TProgress::kNoBar, TProgress::Animation::Scan))
      scan.stop();
  };
  // Files of a folder are reported together, right after the folder itself,
  // so the folder just reported is the one that holds them.
  scan.onFileFound = [&](const QString& fullName, const TDirEntry& entry) {
    const QString folder = fullName.left(fullName.size() - entry.name.size() - 1);
    const QString stored = folder.isEmpty() ? QStringLiteral("/") : folder;
    if (result.folders.isEmpty() || result.folders.last() != stored) result.folders.append(stored);
  };
  scan.onDirUnavailable = [&](const QString& folder, const TStatus& why) {
    // The message names the folder first; the system's reason comes last.
    const QString reason = why.message().section(QStringLiteral(": "), -1);
    result.unreadable.append({folder, QCoreApplication::translate("TdlgAddDir", "cannot be read (%1)").arg(reason)});
  };

  result.status = scan.execute();
  progress.hide();
  if (listings) {
    listings->clear();
    for (const QString& folder : std::as_const(result.folders)) {
      const auto it = read.constFind(folder);
      if (it != read.constEnd()) listings->insert(folder.endsWith(u'/') ? folder : folder + u'/', *it);
    }
  }
  result.unreadable += names.failed;
  if (result.status.code() == TStatus::Code::Cancelled) {
    result.folders.clear();
    if (listings) listings->clear();
  }
  return result;
}
