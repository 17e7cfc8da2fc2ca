/*
 * Keeps one table of the temporary database as an ordered working list of files, each row with its
 * KeyID, file fields and a ListOrder that sets the shown order. Before anything is written,
 * complete() derives the folder's trailing slash, the uppercase extension and the type from the
 * format registry, so stored rows never carry caller-supplied values for those fields. add, fill
 * and addFavorite insert; rename, move and remove edit. entries and entry read rows back through
 * readEntry, sorted by ListOrder then KeyID, and jumpToLetter, move and cleanMissing work on that
 * sorted read. storedEntry turns a text line for a catalog-stored file into an entry.
 */
#include "TWorkingList.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"
#include "formats/TFormatRegistry.h"
#include "formats/VKLType.h"
#include "platform/TVolumes.h"
#include "search/TFileTypeFilter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The order here is the column index readEntry reads, 0 to 9.
const char kColumns[] =
    "KeyID, FileID, Filename, PathID, Path, OriginalExtension, VKLFileType, FileDate, FileSize, StorageMethod";

// Folders end with "/" wherever they come from, so that one file has one spelling.
QString folderForm(const QString& folder) {
  // Only absolute folders gain the slash: "/photos" becomes "/photos/"; an empty or non-absolute
  // text stays as it is.
  return folder.startsWith(u'/') && !folder.endsWith(u'/') ? folder + u'/' : folder;
}

// Kept as seconds since the epoch with a millisecond fraction; 0 stands for no date in both
// directions, as dateOf reads 0 back as an invalid date.
double dateValue(const QDateTime& date) { return date.isValid() ? static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 : 0.0; }

QDateTime dateOf(double value) {
  return value == 0.0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value * 1000.0));
}

TWorkingEntry readEntry(TSqlStatement& stmt) {
  TWorkingEntry e;
  e.KeyID = stmt.value(0).toLongLong();
  e.FileID = stmt.value(1).toLongLong();
  e.Filename = stmt.value(2).toString();
  e.PathID = stmt.value(3).toLongLong();
  e.Path = stmt.value(4).toString();
  e.OriginalExtension = stmt.value(5).toString();
  e.VKLFileType = stmt.value(6).toInt();
  e.FileDate = dateOf(stmt.value(7).toDouble());
  e.FileSize = stmt.value(8).toLongLong();
  e.StorageMethod = stmt.value(9).toInt();
  return e;
}

bool startsWithLetter(const QString& name, QChar letter) {
  // Compared case-folded, so 'a' matches "Apple"; an empty name never matches.
  return !name.isEmpty() && name.at(0).toCaseFolded() == letter.toCaseFolded();
}

}  // namespace

TWorkingList::TWorkingList(TdmTempDB& temp, TdmTempDB::Table table, const TFormatRegistry& formats)
    : mTemp(temp), mTable(table), mFormats(formats) {}

// Overwrites the three derived fields: "beach.jpeg" gets ".JPEG", a name without a suffix gets an
// empty extension.
void TWorkingList::complete(TWorkingEntry& entry) const {
  entry.Path = folderForm(entry.Path);
  const QString suffix = QFileInfo(entry.Filename).suffix();
  entry.OriginalExtension = suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
  entry.VKLFileType = static_cast<int>(VKLTypeToFileType(mFormats.getvkltype(entry.Filename)));
}

qint64 TWorkingList::add(TWorkingEntry entry, qint64 before) {
  complete(entry);
  TSqlDatabase& db = mTemp.database();
  QVariant order;
  // Inserting before a listed key: every entry at or after its ListOrder moves up one, and the new
  // entry takes the freed place just ahead of it.
  if (before >= 0) order = db.queryValue(QStringLiteral("SELECT ListOrder FROM %1 WHERE KeyID = ?").arg(table()), before);
  if (order.isValid()) {
    if (!db.execute(QStringLiteral("UPDATE %1 SET ListOrder = ListOrder + 1 WHERE ListOrder >= ?").arg(table()),
                    order.toLongLong()))
      return -1;
  } else {
    // Appending, because no before key was given or it is not listed: ListOrder becomes the
    // largest plus one, 1 for an empty table.
    entry.PathID = -5;
    order = db.queryValue(QStringLiteral("SELECT COALESCE(MAX(ListOrder), 0) + 1 FROM %1").arg(table()));
  }
  const TStatus status = db.execute(
      QStringLiteral("INSERT INTO %1 (FileID, Filename, PathID, Path, OriginalExtension, VKLFileType, FileDate,"
                     " FileSize, StorageMethod, ListOrder) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .arg(table()),
      entry.FileID, entry.Filename, entry.PathID, entry.Path, entry.OriginalExtension, entry.VKLFileType,
      dateValue(entry.FileDate), entry.FileSize, entry.StorageMethod, order.toLongLong());
  // The new row's KeyID, or -1 when the insert failed.
  return status ? db.lastInsertRowId() : -1;
}

// Replaces the whole table inside one transaction, numbering ListOrder 1..n in list order. The
// caller's entries are changed in place: completed and given their new KeyID, so they match the
// stored rows.
TStatus TWorkingList::fill(QList<TWorkingEntry>& entries) {
  TSqlDatabase& db = mTemp.database();
  TSqlTransaction transaction(db);
  if (!transaction.status()) return transaction.status();
  if (TStatus emptied = mTemp.emptyTable(mTable); !emptied) return emptied;
  TStatus status;
  TSqlStatement stmt = db.prepare(
      QStringLiteral("INSERT INTO %1 (FileID, Filename, PathID, Path, OriginalExtension, VKLFileType, FileDate,"
                     " FileSize, StorageMethod, ListOrder) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .arg(table()),
      &status);
  if (!status) return status;
  qint64 order = 0;
  for (TWorkingEntry& entry : entries) {
    complete(entry);
    // The one prepared statement is reset before each row is bound again.
    stmt.reset();
    stmt.bindAll(entry.FileID, entry.Filename, entry.PathID, entry.Path, entry.OriginalExtension, entry.VKLFileType,
                 dateValue(entry.FileDate), entry.FileSize, entry.StorageMethod, ++order);
    if (status = stmt.exec(); !status) return status;
    entry.KeyID = db.lastInsertRowId();
  }
  return transaction.commit();
}

TStatus TWorkingList::addFavorite(const TWorkingEntry& entry, qint64 before, TPrompter& prompter, qint64* key) {
  // A catalog-stored file is matched by its FileID among stored rows, any other file by folder and
  // name; no match reads as 0 or -1, hence the test for > 0.
  const bool stored = entry.StorageMethod == 1 && entry.FileID > 0;
  const qint64 listed =
      stored ? mTemp.database()
                   .queryValue(QStringLiteral("SELECT KeyID FROM %1 WHERE StorageMethod = 1 AND FileID = ?").arg(table()),
                               entry.FileID)
                   .toLongLong()
             : keyOfFullName(folderForm(entry.Path) + entry.Filename);
  if (listed > 0) return TStatus::exists(tr("%1 is in the list already.").arg(entry.Filename));
  // An unsupported format needs the user's Yes; No reports the file as not added, Cancel ends with
  // a cancelled status.
  if (mFormats.getvkltype(entry.Filename) == VKLType::Unsupported) {
    switch (prompter.confirm(
        tr("The file, %1, is not a supported format.  Are you sure you want to add it?").arg(entry.Filename),
        TPrompt::Yes | TPrompt::No | TPrompt::Cancel)) {
      case TModalResult::Yes: break;
      case TModalResult::No: return TStatus::invalid(tr("%1 was not added.").arg(entry.Filename));
      case TModalResult::Cancel: return TStatus::cancelled();
    }
  }
  const qint64 added = add(entry, before);
  // The caller's key receives -1 when the insert failed.
  if (key) *key = added;
  return added > 0 ? TStatus::ok() : TStatus::failed(tr("%1 could not be added.").arg(entry.Filename));
}

TStatus TWorkingList::remove(qint64 key) {
  return mTemp.database().execute(QStringLiteral("DELETE FROM %1 WHERE KeyID = ?").arg(table()), key);
}

std::optional<TWorkingEntry> TWorkingList::entry(qint64 key) {
  TSqlStatement stmt =
      mTemp.database().prepare(QStringLiteral("SELECT %1 FROM %2 WHERE KeyID = ?").arg(QLatin1String(kColumns), table()));
  stmt.bind(1, key);
  if (!stmt.next()) return std::nullopt;
  return readEntry(stmt);
}

QList<TWorkingEntry> TWorkingList::entries() {
  QList<TWorkingEntry> result;
  TSqlStatement stmt = mTemp.database().prepare(
      QStringLiteral("SELECT %1 FROM %2 ORDER BY ListOrder, KeyID").arg(QLatin1String(kColumns), table()));
  while (stmt.next()) result.append(readEntry(stmt));
  return result;
}

qint64 TWorkingList::keyOfFullName(const QString& fullName) {
  // Split at the last slash: "/a/b/c.jpg" looks up name "c.jpg" in "/a/b/"; with no slash nothing
  // is queried. Several matches give the earliest in list order.
  const qsizetype slash = fullName.lastIndexOf(u'/');
  if (slash < 0) return -1;
  const QVariant key = mTemp.database().queryValue(
      QStringLiteral("SELECT KeyID FROM %1 WHERE Filename = ? AND Path = ? ORDER BY ListOrder LIMIT 1").arg(table()),
      fullName.mid(slash + 1), fullName.left(slash + 1));
  return key.isValid() ? key.toLongLong() : -1;
}

qint64 TWorkingList::jumpToLetter(QChar letter, qint64 currentKey) {
  const QList<TWorkingEntry> all = entries();
  QStringList names;
  int current = -1;
  for (const TWorkingEntry& e : all) {
    // The current key's index in list order; it stays -1 when the key is not listed.
    if (e.KeyID == currentKey) current = static_cast<int>(names.size());
    names << e.Filename;
  }
  const int next = nextStartingWith(names, letter, current);
  return next < 0 ? -1 : all[next].KeyID;
}

int TWorkingList::nextStartingWith(const QStringList& names, QChar letter, int current) {
  // On a name with that letter, the next one when it has the letter too;
  // otherwise the first name with the letter.
  if (current >= 0 && current + 1 < names.size() && startsWithLetter(names[current], letter) &&
      startsWithLetter(names[current + 1], letter))
    return current + 1;
  // With names Apple, Avocado, Banana and letter 'a': current 0 gives 1, while current 1 or 2
  // falls here and wraps to 0.
  for (qsizetype i = 0; i < names.size(); ++i)
    if (startsWithLetter(names[i], letter)) return static_cast<int>(i);
  return -1;
}

TStatus TWorkingList::rename(qint64 key, const QString& folder, const QString& name, const QDateTime& date) {
  std::optional<TWorkingEntry> e = entry(key);
  if (!e) return TStatus::notFound(tr("The entry is not in the list."));
  // An empty folder or name, or an invalid date, leaves that field as it was; a new folder marks
  // PathID -5, and complete() still adds its slash.
  if (!folder.isEmpty()) {
    e->Path = folder;
    e->PathID = -5;
  }
  if (!name.isEmpty()) e->Filename = name;
  if (date.isValid()) e->FileDate = date;
  complete(*e);
  TSqlDatabase& db = mTemp.database();
  // The new name may be listed already: one entry stays.
  if (TStatus status = db.execute(QStringLiteral("DELETE FROM %1 WHERE Filename = ? AND Path = ? AND KeyID <> ?").arg(table()),
                                  e->Filename, e->Path, key);
      !status)
    return status;
  // The row keeps its KeyID, so its place and any key held elsewhere stay valid.
  return db.execute(QStringLiteral("UPDATE %1 SET Filename = ?, Path = ?, PathID = ?, OriginalExtension = ?,"
                                   " VKLFileType = ?, FileDate = ? WHERE KeyID = ?")
                        .arg(table()),
                    e->Filename, e->Path, e->PathID, e->OriginalExtension, e->VKLFileType, dateValue(e->FileDate), key);
}

TStatus TWorkingList::move(qint64 key, bool up) {
  const QList<TWorkingEntry> all = entries();
  qsizetype at = -1;
  for (qsizetype i = 0; i < all.size() && at < 0; ++i)
    if (all[i].KeyID == key) at = i;
  if (at < 0) return TStatus::notFound(tr("The entry is not in the list."));
  const qsizetype other = up ? at - 1 : at + 1;
  if (other < 0 || other >= all.size()) return TStatus::failed(tr("The entry is at the end of the list."));
  // Swapping two entries for one file would change nothing on screen.
  if (all[at].Filename == all[other].Filename && all[at].Path == all[other].Path)
    return TStatus::failed(tr("Both entries list the same file."));
  // The two entries trade places; each keeps its key, so the cursor stays on the moved one.
  TSqlDatabase& db = mTemp.database();
  const QString sql = QStringLiteral("UPDATE %1 SET ListOrder = (SELECT ListOrder FROM %1 WHERE KeyID = ?) WHERE KeyID = ?").arg(table());
  // Read before the first update overwrites it. Moving up the entry at order 5 above the one at 4:
  // the entry takes 4 from its neighbour, then the neighbour gets the saved 5.
  const QVariant mine = db.queryValue(QStringLiteral("SELECT ListOrder FROM %1 WHERE KeyID = ?").arg(table()), key);
  if (TStatus status = db.execute(sql, all[other].KeyID, key); !status)
    return TStatus::failed(tr("An error was encountered moving a Favorite file!"));
  if (TStatus status = db.execute(QStringLiteral("UPDATE %1 SET ListOrder = ? WHERE KeyID = ?").arg(table()),
                                  mine.toLongLong(), all[other].KeyID);
      !status)
    return TStatus::failed(tr("An error was encountered moving a Favorite file!"));
  return TStatus::ok();
}

int TWorkingList::cleanMissing(const TVolumes& volumes,
                               const std::function<bool(const QString& folder)>& diskAbsent) {
  int removed = 0;
  for (const TWorkingEntry& e : entries()) {
    // Catalog-stored entries, paths that are not absolute and files still on disk are kept.
    if (e.StorageMethod == 1 || !e.Path.startsWith(u'/') || QFileInfo::exists(e.Path + e.Filename)) continue;
    // A missing folder may be a drive or share that is not there now; one
    // whose disk is there was deleted, and the folder above it tells where.
    QString folder = e.Path;
    if (!QFileInfo(folder).isDir()) {
      // With no diskAbsent, or when it reports the disk absent, the entry stays; otherwise the
      // folder climbs to its nearest existing ancestor, e.g. "/mnt/x/a/b/" to "/mnt/x" when only
      // that exists.
      if (!diskAbsent || diskAbsent(folder)) continue;
      while (!QFileInfo(folder).isDir() && folder != u"/") folder = QFileInfo(QDir::cleanPath(folder)).path();
    }
    const TVolumeInfo volume = volumes.volumeOf(folder);
    // Entries are removed only when that ancestor lies on a readable, fixed, local volume.
    if (!volume.readable || volume.removable || volume.optical || volume.network) continue;
    // Only removals that succeeded are counted.
    if (remove(e.KeyID)) ++removed;
  }
  return removed;
}

std::optional<TWorkingEntry> TWorkingList::storedEntry(const QString& line, TdmCatalogData* catalog) {
  // The prefix is matched ignoring case. "BLOB#42/pic.jpg" gives FileID 42 and name "pic.jpg";
  // "BLOB#pic.jpg" has no slash, so all of "pic.jpg" is the name and the FileID is -1.
  if (!line.startsWith(QLatin1String("BLOB#"), Qt::CaseInsensitive)) return std::nullopt;
  // The number runs to the first "/"; without one the whole rest is the name.
  const qsizetype slash = line.indexOf(u'/', 5);
  bool ok = false;
  qint64 fileID = slash > 5 ? line.mid(5, slash - 5).toLongLong(&ok) : 0;
  if (!ok || fileID <= 0) fileID = -1;  // a file of no catalog we can know
  const QString name = slash < 0 ? line.mid(5) : line.mid(slash + 1);
  if (name.isEmpty()) return std::nullopt;
  TWorkingEntry e;
  e.FileID = fileID;
  e.Filename = name;
  e.StorageMethod = 1;
  const auto file = catalog && fileID > 0 ? catalog->fileEntry(fileID) : std::nullopt;
  // The catalog entry must exist and carry the same name ignoring case; otherwise the entry gets
  // the other-database path text and FileSize -9.
  if (file && file->Filename.compare(e.Filename, Qt::CaseInsensitive) == 0) {
    e.Path = currentDatabaseText();
    e.FileSize = file->FileSize;
    e.FileDate = file->FileDate;
  } else {
    e.Path = differentDatabaseText();
    e.FileSize = -9;
  }
  return e;
}

bool TWorkingList::passesTypeFilter(int filterCode, int vklFileType) {
  // kAllSupported accepts every type but -1; any other code must equal the type exactly.
  if (filterCode == TFileTypeFilter::kAllFiles) return true;
  if (filterCode == TFileTypeFilter::kAllSupported) return vklFileType != -1;
  return vklFileType == filterCode;
}
