/*
 * The folder rules that work without the disk. The ";" wildcard string is split into patterns, and
 * each name is checked against the hidden and thumbnail-companion options and then against the
 * patterns with a case-insensitive wildcard match. lookUp gives a batch of entries from one folder
 * their FileID and StorageMethod with one catalog query, and TFolderListModel calls it for rows
 * that are not yet resolved.
 */
#include "TFolderRules.h"

#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>


#include <algorithm>

namespace {

// Each character is compared after case folding. On a mismatch, the last "*" takes one more
// character of the name and matching starts again after it.
bool matchFrom(QStringView pattern, QStringView name) {
  // Iterative match with one backtracking point for the last "*".
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern.at(p) == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern.at(p) == u'?' || pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
      ++p;
      ++n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern.at(p) == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool TFolderRules::matchesWildcard(QStringView pattern, QStringView name) {
  // "*.*" names every file, also those without an extension.
  if (pattern == u"*.*") return true;
  return matchFrom(pattern, name);
}

bool TFolderRules::isThumbnailCompanion(const QString& name) {
  const QString upper = name.toUpper();
  return upper.contains(QLatin1String("_THB.")) || upper.contains(QLatin1String("_THB_"));
}

QStringList TFolderRules::patterns(const QString& wildcards) {
  QStringList result;
  // Parts that are blank after trimming are dropped, so "*.jpg; ;*.png" gives two patterns. A
  // string with none gives "*.*".
  for (const QString& w : wildcards.split(u';', Qt::SkipEmptyParts))
    if (!w.trimmed().isEmpty()) result << w.trimmed();
  if (result.isEmpty()) result << QStringLiteral("*.*");
  return result;
}

// The cheap name checks run first. The wildcard patterns are only tried on names that pass them.
bool TFolderRules::shows(const QString& name, const QStringList& patterns, const Options& options) {
  if (name == u"." || name == u"..") return false;
  if (name.startsWith(u'.') && !options.showHidden) return false;
  if (!options.showTHBFiles && isThumbnailCompanion(name)) return false;
  return std::any_of(patterns.cbegin(), patterns.cend(),
                     [&](const QString& pattern) { return matchesWildcard(pattern, name); });
}

// The range is clamped to the list. The first entry's PathID is used for the whole batch, and
// names that are missing, or all names when that PathID is negative, get FileID -1 and
// StorageMethod -5.
void TFolderRules::lookUp(TdmCatalogData& catalog, QList<TWorkingEntry>& entries, qsizetype first,
                            qsizetype count) {
  const qsizetype end = std::min(entries.size(), first + count);
  if (first >= end) return;
  const qint64 pathID = entries.at(first).PathID;
  QJsonArray names;
  for (qsizetype i = first; i < end; ++i) names.append(entries.at(i).Filename);
  QHash<QString, std::pair<qint64, int>> found;
  if (pathID >= 0) {
    // One query for the whole batch; names compare exactly.
    TSqlStatement stmt = catalog.db().prepare(QStringLiteral(
        "SELECT Filename, MIN(FileID), StorageMethod FROM vkl_file"
        " WHERE PathID = ? AND Filename IN (SELECT value FROM json_each(?)) GROUP BY Filename"));
    // The whole batch is passed as one JSON array and expanded by json_each, so a single query
    // covers any number of names.
    stmt.bindAll(pathID, QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
    while (stmt.next()) found.insert(stmt.value(0).toString(), {stmt.value(1).toLongLong(), stmt.value(2).toInt()});
  }
  for (qsizetype i = first; i < end; ++i) {
    TWorkingEntry& entry = entries[i];
    const auto hit = found.constFind(entry.Filename);
    entry.FileID = hit == found.cend() ? -1 : hit->first;
    entry.StorageMethod = hit == found.cend() ? -5 : hit->second;
  }
}
