/*
 * Builds the folder file list's entries from a folder on disk or from a ZIP archive. list() reads
 * the folder with sizes and dates, keeps the files that TFolderRules::shows() accepts and sorts
 * them in natural order. With an active catalog, it then gives every entry the folder's PathID and
 * lets TFolderRules::lookUp() fill in catalog details. listArchive() builds the same kind of entry
 * from the archive's members, in the archive's own order.
 */
#include "TFolderFileList.h"

#include "archive/TZipArchive.h"
#include "catalog/TdmCatalogData.h"
#include "common/TNaturalOrder.h"
#include "intake/TFolderListing.h"

#include <QFileInfo>

#include <algorithm>

TStatus TFolderFileList::list(const QString& folder, const QString& wildcards, const TFolderRules::Options& options,
                              TdmCatalogData* catalog, QList<TWorkingEntry>& out) {
  out.clear();
  // "/pics" becomes "/pics/", so Path and the PathID lookup see one form of the folder.
  const QString path = folder.endsWith(u'/') ? folder : folder + u'/';
  // The folder reader keeps regular files and folders only, and drops links to nothing.
  const TFolderListing::Result read = TFolderListing::read(path, TFolderListing::kStatFiles);
  // A missing folder is told apart so the message can say it was moved or removed; any other
  // failure carries the system's reason as IoError.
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
    // A negative mtimeMs means the date could not be read, and FileDate keeps its default.
    if (item.mtimeMs >= 0) entry.FileDate = QDateTime::fromMSecsSinceEpoch(item.mtimeMs);
    const qsizetype dot = item.name.lastIndexOf(u'.');
    // Requiring dot > 0 gives a name such as ".profile" no extension; "Img.jpeg" gets ".JPEG".
    if (dot > 0) entry.OriginalExtension = item.name.mid(dot).toUpper();
    out.append(entry);
  }
  // Name order, as a file manager shows a folder (directory order means
  // nothing here): img9 before img10.
  std::sort(out.begin(), out.end(),
            [](const TWorkingEntry& a, const TWorkingEntry& b) { return naturalLess(a.Filename, b.Filename); });
  if (catalog && catalog->active()) {
    const qint64 pathID = catalog->pathToPathID(path);
    // In a folder the catalog does not know, no file is catalogued: nothing to look up.
    for (TWorkingEntry& entry : out) {
      entry.PathID = pathID;
      // When the folder is not in the catalog, FileID -1 marks every entry as uncatalogued without
      // any query.
      if (pathID < 0) entry.FileID = -1;
    }
    // Details are looked up only with fullDetails, for the entries from index 0 up to
    // TFolderRules::kLookupLimit.
    if (options.fullDetails && pathID >= 0) TFolderRules::lookUp(*catalog, out, 0, TFolderRules::kLookupLimit);
  }
  return TStatus::ok();
}

bool TFolderFileList::isArchive(const QString& fileName) {
  // isFile() keeps a folder named "x.zip" out, and the case-insensitive test takes "A.ZIP".
  return fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && QFileInfo(fileName).isFile();
}

TStatus TFolderFileList::listArchive(const QString& archive, const TFolderRules::Options& options,
                                     QList<TWorkingEntry>& out) {
  out.clear();
  QList<TZipEntry> members;
  if (const TStatus status = TZipArchive(archive).list(members); !status)
    return TStatus::failed(tr("Error encountered opening the zip.") + QStringLiteral("\n\n") + status.message());
  // Members are tested against "*.*" alone, so only the options filter them, and they are judged
  // by the name part, so "sub/a.jpg" is tested as "a.jpg".
  const QStringList all{QStringLiteral("*.*")};
  for (const TZipEntry& member : std::as_const(members)) {
    if (member.folder || member.symlink || !TFolderRules::shows(QFileInfo(member.name).fileName(), all, options))
      continue;
    TWorkingEntry entry;
    entry.FileID = -1;
    entry.PathID = -5;
    entry.Filename = member.name;
    // Path is the archive plus "/", so members appear as files of a folder named after the
    // archive.
    entry.Path = archive + u'/';
    entry.FileSize = member.size;
    entry.FileDate = member.modified;
    const qsizetype dot = member.name.lastIndexOf(u'.');
    // The dot must come after the last slash, so "dir.v2/readme" gets no extension.
    if (dot > 0 && dot > member.name.lastIndexOf(u'/')) entry.OriginalExtension = member.name.mid(dot).toUpper();
    out.append(entry);
  }
  return TStatus::ok();
}
