/*
 * Converts between favorites-file lines and working-list entries, and reads and writes those
 * lines. lineOf() and entryOf() map an entry to a "BLOB#" id "/" name line or to a full path and
 * back, consulting the catalog for stored content. readLines() and writeLines() refuse playlists,
 * drop empty lines and check for embedded line breaks before delegating to TTextFile.
 */
#include "TFavoritesFile.h"

#include "catalog/TdmCatalogData.h"
#include "common/TTextFile.h"
#include "platform/TAppFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TFavoritesFile", text); }

const QLatin1String kStoredPrefix("BLOB#");

}  // namespace

namespace TFavoritesFile {

QString folder() { return TAppFolders::userData(); }

QString defaultFile() { return folder() + QStringLiteral("Default.bkmk"); }

QString listFile() { return folder() + QStringLiteral("bkmklist.dat"); }

bool isPlaylist(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0;
}

QString lineOf(const TWorkingEntry& entry) {
  // StorageMethod 1 marks content held in the catalog: FileID 42 named "a.txt" gives
  // "BLOB#42/a.txt".
  if (entry.StorageMethod == 1) return kStoredPrefix + QString::number(entry.FileID) + u'/' + entry.Filename;
  return entry.Path + entry.Filename;
}

std::optional<TWorkingEntry> entryOf(const QString& line, TdmCatalogData* catalog) {
  if (line.isEmpty()) return std::nullopt;
  // The prefix matches in any case, so "blob#42/a.txt" is also read as a stored entry.
  if (line.startsWith(kStoredPrefix, Qt::CaseInsensitive)) return TWorkingList::storedEntry(line, catalog);
  TWorkingEntry entry;
  // With no slash, lastIndexOf gives -1, so Path is empty and the whole line is the name; a line
  // ending in "/" has an empty name and names nothing.
  const qsizetype slash = line.lastIndexOf(u'/');
  entry.Path = line.left(slash + 1);
  entry.Filename = line.mid(slash + 1);
  if (entry.Filename.isEmpty()) return std::nullopt;
  const QFileInfo info(line);
  if (info.isFile()) {
    entry.FileSize = info.size();
    entry.FileDate = info.lastModified();
    return entry;
  }
  // A catalogued file whose content now lives inside the catalog is found by
  // the path it had.
  int storageMethod = -1;
  // fullNameToFileID fills storageMethod; without an active catalog, fileID stays -1 and the entry
  // falls through to the missing-file case.
  const qint64 fileID = catalog && catalog->active() ? catalog->fullNameToFileID(line, &storageMethod) : -1;
  if (fileID > 0 && storageMethod == 1)
    return TWorkingList::storedEntry(kStoredPrefix + QString::number(fileID) + u'/' + entry.Filename,
                                     catalog);
  entry.FileSize = -9;
  return entry;
}

TStatus checkLine(const QString& line) {
  if (line.contains(u'\n') || line.contains(u'\r'))
    return TStatus::invalid(
        tr("%1 holds a line break and cannot be listed: a Favorites file holds one name a line.")
            .arg(QString(line).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"))));
  return TStatus::ok();
}

QStringList linesOf(const QByteArray& bytes) {
  QStringList lines = TTextFile::splitLines(TTextFile::decode(bytes));
  // removeAll(QString()) drops empty lines as well as null ones, since QString equality treats
  // them alike.
  lines.removeAll(QString());
  return lines;
}

TStatus readLines(const QString& path, QStringList& lines) {
  lines.clear();
  if (isPlaylist(path)) return TStatus::invalid(tr("%1 is a playlist, not a Favorites file.").arg(path));
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    return TStatus::ioError(tr("Cannot read %1: %2").arg(path, file.errorString()));
  lines = linesOf(file.readAll());
  return TStatus::ok();
}

TStatus writeLines(const QString& path, const QStringList& lines) {
  if (isPlaylist(path)) return TStatus::invalid(tr("%1 is a playlist; it is not written as a Favorites file.").arg(path));
  for (const QString& line : lines)
    if (TStatus status = checkLine(line); !status) return status;
  return TTextFile::writeLines(path, lines);
}

}  // namespace TFavoritesFile
