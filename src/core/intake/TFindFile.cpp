/*
 * Finds files on disk one hit per call. findNext() runs a TDiskScan over the query folder, skips
 * files until the previous hit is passed, filters names with effectiveMask() through
 * maskMatches(), and stops the walk at the first file that isHit() accepts. isHit() checks the
 * catalog description unless the method is Content, then the file's bytes unless it is
 * Description. mStop is shared by stop(), the scan callback and the content search.
 */
#include "TFindFile.h"

#include "TDiskScan.h"

#include "catalog/TdmCatalogData.h"
#include "search/TFileSearch.h"
#include "search/TFolderRules.h"

#include <QFileInfo>

QString TFindFile::effectiveMask(const QString& typed) {
  const QString mask = typed.trimmed();
  if (mask.isEmpty()) return QStringLiteral("*.*");
  // For example "photo" becomes "*photo*.*", which takes any name holding that word and a dot.
  if (mask.contains(u'*')) return mask;
  return u'*' + mask + QStringLiteral("*.*");
}

bool TFindFile::maskMatches(const QString& mask, const QString& name) {
  if (TFolderRules::matchesWildcard(mask, name)) return true;
  // "name.*" takes "name" too: its extension is empty.
  return mask.endsWith(QLatin1String(".*")) && !name.contains(u'.') && TFolderRules::matchesWildcard(mask, name + u'.');
}

bool TFindFile::nothingToFind(const TQuery& query) {
  const QString mask = query.mask.trimmed();
  return (mask.isEmpty() || mask == u"*.*") && query.text.isEmpty();
}

bool TFindFile::isHit(const TQuery& query, const QString& fullName) const {
  if (query.text.isEmpty()) return true;
  if (query.method != Method::Content && mCatalog && mCatalog->active()) {
    const qint64 fileID = mCatalog->fullNameToFileID(fullName);
    if (fileID > 0 &&
        mCatalog->getDescription(fileID).contains(query.text, query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive))
      return true;
  }
  if (query.method == Method::Description) return false;
  TFileSearch search;
  search.setSearchText(query.text.toUtf8());
  search.setCaseSensitive(query.matchCase);
  // The content search polls mStop, so stop() also ends the reading of a long file.
  return search.searchFile(fullName, [this] { return mStop.load(); });
}

TStatus TFindFile::findNext(const TQuery& query, const QString& after, QString& hit,
                            const std::function<void(const QString&)>& onFile) {
  // Copied because hit.clear() would empty after when both name one string.
  const QString from = after;  // the caller may pass its hit as both
  hit.clear();
  mStop.store(false);
  const QString mask = effectiveMask(query.mask);
  // While skipping is set, files are ignored until the walk reaches from itself. A previous hit
  // that no longer exists restarts the search from the beginning.
  bool skipping = !from.isEmpty() && QFileInfo::exists(from);
  TDiskScan scan;
  scan.setStartDirectory(query.folder);
  scan.setRecurseDirectories(query.subfolders);
  // The scan keeps its default mask, which takes every file, so the typed mask is applied here.
  scan.onFileFound = [&](const QString& fullName, const TDirEntry&) {
    if (mStop.load()) {
      scan.stop();
      return;
    }
    if (skipping) {
      if (fullName == from) skipping = false;
      return;
    }
    if (!maskMatches(mask, QFileInfo(fullName).fileName())) return;
    if (onFile) onFile(fullName);
    if (isHit(query, fullName)) {
      hit = fullName;
      scan.stop();
    }
  };
  const TStatus status = scan.execute();
  if (!hit.isEmpty()) return TStatus::ok();
  // Cancelled is passed on only when stop() was called; otherwise the result is Ok with an empty
  // hit.
  return status.code() == TStatus::Code::Cancelled && !mStop.load() ? TStatus::ok() : status;
}
