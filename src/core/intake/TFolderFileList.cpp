#include "TFolderFileList.h"

#include "catalog/TdmCatalogData.h"
#include "intake/TFolderListing.h"

#include <algorithm>

TStatus TFolderFileList::list(const QString& folder, const QString& wildcards, const TFolderRules::Options& options,
                              TdmCatalogData* catalog, QList<TWorkingEntry>& out) {
  out.clear();
  const QString path = folder.endsWith(u'/') ? folder : folder + u'/';
  // The folder reader keeps regular files and folders only, and drops links to nothing.
  const TFolderListing::Result read = TFolderListing::read(path, TFolderListing::kStatFiles);
  if (read.status.code() == TStatus::Code::NotFound)
    return TStatus::notFound(tr("%1 is not accessible.").arg(path) + QStringLiteral("\n\n") +
                             tr("This folder was moved or removed."));
  if (!read.status) return TStatus::ioError(tr("%1 is not accessible.").arg(path) + QStringLiteral("\n\n") +
                                            read.status.message());
  const QStringList patterns = TFolderRules::patterns(wildcards);
  for (const TDirEntry& item : read.entries) {
    if (item.kind != TDirEntry::Kind::File || !TFolderRules::shows(item.name, patterns, options)) continue;
    TWorkingEntry entry;
    entry.Filename = item.name;
    entry.Path = path;
    entry.FileSize = item.size;
    if (item.mtimeMs >= 0) entry.FileDate = QDateTime::fromMSecsSinceEpoch(item.mtimeMs);
    const qsizetype dot = item.name.lastIndexOf(u'.');
    if (dot > 0) entry.OriginalExtension = item.name.mid(dot).toUpper();
    out.append(entry);
  }
  // Name order, as a file manager shows a folder (directory order means nothing here).
  std::sort(out.begin(), out.end(), [](const TWorkingEntry& a, const TWorkingEntry& b) {
    const int folded = QString::compare(a.Filename, b.Filename, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.Filename < b.Filename;
  });
  if (catalog && catalog->active()) {
    const qint64 pathID = catalog->pathToPathID(path);
    // In a folder the catalog does not know, no file is catalogued: nothing to look up.
    for (TWorkingEntry& entry : out) {
      entry.PathID = pathID;
      if (pathID < 0) entry.FileID = -1;
    }
    if (options.fullDetails && pathID >= 0) TFolderRules::lookUp(*catalog, out, 0, TFolderRules::kLookupLimit);
  }
  return TStatus::ok();
}
