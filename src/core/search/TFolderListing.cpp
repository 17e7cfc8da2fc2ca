/*
 * Reads one folder from disk into working-list entries. It uses POSIX calls: open the folder, read
 * the entries, and check each with fstatat. Each name is filtered by the hidden and
 * thumbnail-companion options and by the wildcard patterns, and only regular files are kept. The
 * result is sorted by name. When a catalog is active, every entry gets the folder's PathID, and
 * the first kLookupLimit entries can be matched against the catalog with one batched query in
 * lookUp.
 */
#include "TFolderListing.h"

#include "catalog/TdmCatalogData.h"
#include "common/TSqlDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// Each character is compared after case folding. On a mismatch, the last "*" takes one more
// character of the name and matching starts again after it. For "a*c" against "abcbc", the first
// "c" is matched and then rejected when the name runs on, and the star keeps growing until the
// final "c" ends both strings.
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
      // Backtracking only ever moves the name forward, so the match finishes in at most pattern
      // length times name length steps.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern.at(p) == u'*') ++p;
  // Stars left at the end of the pattern match an empty run. An empty pattern matches no name that
  // is not empty.
  return p == pattern.size();
}

// Nanoseconds are cut down to whole milliseconds.
QDateTime modificationTime(const struct stat& st) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

}  // namespace

bool TFolderListing::matchesWildcard(QStringView pattern, QStringView name) {
  // "*.*" names every file, also those without an extension.
  if (pattern == u"*.*") return true;
  // Without the special case, "*.*" would need a dot in the name, and "README" would not match.
  return matchFrom(pattern, name);
}

// Upper-casing first makes the test ignore case, so "photo_thb.jpg" counts as a companion.
bool TFolderListing::isThumbnailCompanion(const QString& name) {
  const QString upper = name.toUpper();
  return upper.contains(QLatin1String("_THB.")) || upper.contains(QLatin1String("_THB_"));
}

TStatus TFolderListing::list(const QString& folder, const QString& wildcards, const Options& options,
                             TdmCatalogData* catalog, QList<TWorkingEntry>& out) {
  out.clear();
  const QString path = folder.endsWith(u'/') ? folder : folder + u'/';
  const QByteArray encoded = QFile::encodeName(path);
  // O_DIRECTORY makes opening a path that is not a folder fail, so it gets the same not-found
  // message as a missing folder.
  const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return TStatus::notFound(tr("%1 is not accessible.").arg(path) + QStringLiteral("\n\n") +
                             tr("This folder was moved or removed."));
  // Once fdopendir succeeds, the stream owns the descriptor and closedir closes it. When fdopendir
  // fails, the descriptor has to be closed by hand.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
  if (!dir) {
    ::close(fd);
    return TStatus::ioError(tr("%1 is not accessible.").arg(path));
  }
  QStringList patterns;
  for (const QString& w : wildcards.split(u';', Qt::SkipEmptyParts)) patterns << w.trimmed();
  // An empty wildcard string lists every file.
  if (patterns.isEmpty()) patterns << QStringLiteral("*.*");

  while (const dirent* item = ::readdir(dir.get())) {
    const QString name = QFile::decodeName(item->d_name);
    if (name == u"." || name == u"..") continue;
    if (name.startsWith(u'.') && !options.showHidden) continue;
    if (!options.showTHBFiles && isThumbnailCompanion(name)) continue;
    if (!std::any_of(patterns.cbegin(), patterns.cend(),
                     [&](const QString& pattern) { return matchesWildcard(pattern, name); }))
      continue;
    // stat follows a link to its target; a link to nothing fails and is
    // left out. Nothing is opened, so a FIFO or device cannot block.
    struct stat st {};
    // Passing 0 as the flags makes fstatat follow links. Anything that is not a regular file, such
    // as a folder, FIFO or device, is skipped.
    if (::fstatat(::dirfd(dir.get()), item->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    TWorkingEntry entry;
    entry.Filename = name;
    entry.Path = path;
    entry.FileSize = static_cast<qint64>(st.st_size);
    entry.FileDate = modificationTime(st);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Requiring dot > 0 means a name like ".bashrc" gets no extension. "a.tar.gz" gets ".GZ".
    if (dot > 0) entry.OriginalExtension = name.mid(dot).toUpper();
    out.append(entry);
  }
  // Name order, as a file manager shows a folder (directory order means nothing here).
  std::sort(out.begin(), out.end(), [](const TWorkingEntry& a, const TWorkingEntry& b) {
    // Names that differ only in case are ordered by code point, so "A.jpg" comes before "a.jpg"
    // and the order does not change between listings.
    const int folded = QString::compare(a.Filename, b.Filename, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.Filename < b.Filename;
  });
  if (catalog && catalog->active()) {
    const qint64 pathID = catalog->pathToPathID(path);
    // Every entry gets the PathID even when nothing is looked up now, because the later batches in
    // the model need it.
    for (TWorkingEntry& entry : out) entry.PathID = pathID;
    if (options.fullDetails && pathID >= 0) lookUp(*catalog, out, 0, kLookupLimit);
  }
  return TStatus::ok();
}

void TFolderListing::lookUp(TdmCatalogData& catalog, QList<TWorkingEntry>& entries, qsizetype first,
                            qsizetype count) {
  // The batch is clamped to the list. A first index at or past the end does nothing.
  const qsizetype end = std::min(entries.size(), first + count);
  if (first >= end) return;
  // The first entry's PathID stands for the whole batch, since all entries are expected to come
  // from one folder.
  const qint64 pathID = entries.at(first).PathID;
  QJsonArray names;
  for (qsizetype i = first; i < end; ++i) names.append(entries.at(i).Filename);
  QHash<QString, std::pair<qint64, int>> found;
  if (pathID >= 0) {
    // One query for the whole batch; names compare exactly.
    TSqlStatement stmt = catalog.db().prepare(QStringLiteral(
        "SELECT Filename, MIN(FileID), StorageMethod FROM vkl_file"
        " WHERE PathID = ? AND Filename IN (SELECT value FROM json_each(?)) GROUP BY Filename"));
    // All names go in as one JSON array bound to a single parameter, and json_each expands it. The
    // SQL is the same for any batch size. With GROUP BY and MIN, a name listed more than once
    // gives its lowest FileID, and in SQLite the StorageMethod comes from that same row.
    stmt.bindAll(pathID, QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
    while (stmt.next()) found.insert(stmt.value(0).toString(), {stmt.value(1).toLongLong(), stmt.value(2).toInt()});
  }
  for (qsizetype i = first; i < end; ++i) {
    TWorkingEntry& entry = entries[i];
    const auto hit = found.constFind(entry.Filename);
    // A name not found, or every name when the PathID is negative, gets FileID -1 and
    // StorageMethod -5.
    entry.FileID = hit == found.cend() ? -1 : hit->first;
    entry.StorageMethod = hit == found.cend() ? -5 : hit->second;
  }
}
