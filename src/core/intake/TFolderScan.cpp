#include "TFolderScan.h"

#include "TChecksumReadAhead.h"
#include "TFileMask.h"
#include "TMountTable.h"
#include "TPathIdList.h"
#include "TVolumeSnapshot.h"

#include "catalog/TCatalogSchema.h"
#include "catalog/TCatalogSql.h"
#include "catalog/TRecordSettingNames.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSqlRunCache.h"
#include "common/TSqlTransaction.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Progress is drawn at most once per this many files: every update lets the
// front end process input, which costs more than the file itself.
constexpr int kProgressEvery = 64;

// A batch of the run's changes ends after this many files or this long,
// whichever comes first.
constexpr int kBatchFiles = 32768;
constexpr qint64 kBatchMs = 500;

QString storedDate(qint64 mtimeMs) {
  return mtimeMs > 0 ? TCatalogSchema::fileTimeText(mtimeMs / 1000)
                     : TCatalogSchema::dateTimeText(QDateTime::currentDateTime());
}

// How the format settings take a file the scan found.
struct ScannedType {
  VKLType type = VKLType::Unsupported;
  bool falseExtension = false;
  // A category the user keeps out of the catalog.
  bool keptOut = false;
  bool supported() const { return type != VKLType::Unsupported || falseExtension; }
};

ScannedType scannedType(const TFormatRegistry* formats, const QString& fullName) {
  ScannedType t;
  if (!formats) return t;
  t.type = formats->getvkltype(fullName);
  t.falseExtension = formats->IsFileFalseExt(false, fullName);
  t.keptOut = t.type != VKLType::Unsupported && formats->GetDefaultStorageMethod(t.type) < 0 && !t.falseExtension;
  return t;
}

// A catalogued file of the folder being scanned.
struct Known {
  qint64 fileID = -1;
  qint64 size = -1;
  bool hasDate = false;
};

// The catalogued files of one folder, looked up by their names' bytes as the
// catalog stores them (UTF-8): a folder's rows cost one buffer of names, not
// a string and a hash node each, and a name found on disk is compared
// without being converted when it is plain ASCII. Names compare exactly:
// "a.JPG" and "a.jpg" are two files.
class KnownFiles {
public:
  void add(QByteArrayView name, const Known& known) {
    mRows.push_back({mNames.size(), static_cast<std::size_t>(name.size()), known});
    mNames.append(name.data(), static_cast<std::size_t>(name.size()));
  }
  // Ready for find(); the rows arrive in the index's order, sorted already.
  void seal() {
    const auto less = [this](const Row& a, const Row& b) { return nameOf(a) < nameOf(b); };
    if (!std::is_sorted(mRows.begin(), mRows.end(), less)) std::stable_sort(mRows.begin(), mRows.end(), less);
  }
  const Known* find(QStringView name) const {
    if (mRows.empty()) return nullptr;
    constexpr qsizetype kShort = 256;
    char ascii[kShort];
    QByteArray other;
    std::string_view bytes;
    qsizetype i = 0;
    if (name.size() <= kShort)
      for (; i < name.size() && name[i].unicode() < 0x80; ++i) ascii[i] = static_cast<char>(name[i].unicode());
    if (i == name.size()) {
      bytes = std::string_view(ascii, static_cast<std::size_t>(i));
    } else {
      other = name.toUtf8();
      bytes = std::string_view(other.constData(), static_cast<std::size_t>(other.size()));
    }
    // Nothing in the table keeps two entries of a folder from sharing a
    // name: the later one stands for the file.
    const auto after = std::upper_bound(mRows.begin(), mRows.end(), bytes,
                                        [this](std::string_view key, const Row& row) { return key < nameOf(row); });
    return after != mRows.begin() && nameOf(*(after - 1)) == bytes ? &(after - 1)->known : nullptr;
  }

private:
  struct Row {
    std::size_t offset;
    std::size_t length;
    Known known;
  };
  std::string_view nameOf(const Row& row) const { return std::string_view(mNames).substr(row.offset, row.length); }

  std::string mNames;
  std::vector<Row> mRows;
};

}  // namespace

// The run's open transaction. A commit makes the catalog wait until the disk
// has the data: once per file would cost more than the files themselves, and
// once per folder still thousands of waits for a photo collection. So a batch
// spans folders and ends after kBatchFiles files or kBatchMs. What a batch
// wrote is complete entries only; a run killed half way loses at most its
// last batch, and the next run finds those files new again.
class TFolderScan::Batch {
public:
  explicit Batch(TSqlDatabase& db) : mDb(db) {}

  // Opens a transaction unless one is open.
  TStatus open() {
    if (mTx) return TStatus::ok();
    mTx.emplace(mDb);
    if (const TStatus started = mTx->status(); !started) {
      mTx.reset();
      return started;
    }
    mFiles = 0;
    mClock.start();
    return TStatus::ok();
  }
  void fileWritten() { ++mFiles; }
  bool due() const { return mTx && (mFiles >= kBatchFiles || mClock.hasExpired(kBatchMs)); }
  TStatus commit() {
    if (!mTx) return TStatus::ok();
    const TStatus committed = mTx->commit();
    mTx.reset();
    return committed;
  }

private:
  TSqlDatabase& mDb;
  std::optional<TSqlTransaction> mTx;
  int mFiles = 0;
  QElapsedTimer mClock;
};

TFolderScan::FolderState TFolderScan::folderState(const TdmCatalogData::TSourceFolder& source,
                                                  const TFolderListing::Result& listing,
                                                  const TMountTable& mounts) const {
  const QString& folder = source.folder;
  const TMountTable::Absence absence = mounts.absenceOf(folder);
  // A removable volume that is not inserted: its entries are kept, as they
  // always were for discs and cards that are put away.
  if (absence.kind == TMountTable::Absence::RemovableVolumeAbsent) return FolderState::KeptAbsent;
  // The folder beneath an unmounted mount point says nothing about the files
  // on that disk, whether it is there, empty, or missing.
  if (absence.kind == TMountTable::Absence::UnmountedMountPoint) return FolderState::Unavailable;
  // The same goes for a folder whose path now leads onto another volume than
  // the one it was recorded on: its own disk is not mounted where it was.
  if (!onRecordedVolume(source)) return FolderState::Unavailable;
  if (listing.status) return FolderState::Listed;
  if (listing.status.code() != TStatus::Code::NotFound) return FolderState::Unavailable;
  return mCatalog.isRemovableFolder(folder) ? FolderState::KeptAbsent : FolderState::Missing;
}

bool TFolderScan::onRecordedVolume(const TdmCatalogData::TSourceFolder& source) const {
  // Folders recorded without a volume (older catalogs), or whose volume could
  // not be read then, cannot be compared.
  const QString recorded = source.VolumeName;
  if (recorded.isEmpty() || recorded == TdmCatalogData::kUnknownVolume) return true;
  const QString now = mCatalog.volumeIdentifier(source.folder, TdmCatalogData::kUnknownVolume);
  return now == TdmCatalogData::kUnknownVolume || now.compare(recorded, Qt::CaseInsensitive) == 0;
}

void TFolderScan::markSeen(qint64 fileID) {
  if (fileID >= 0 && static_cast<std::size_t>(fileID) < mSeen.size()) mSeen[static_cast<std::size_t>(fileID)] = true;
}

bool TFolderScan::vanished(qint64 fileID) const {
  return fileID >= 0 && static_cast<std::size_t>(fileID) < mSeen.size() && !mSeen[static_cast<std::size_t>(fileID)];
}

bool TFolderScan::stillGone(qint64 fileID) {
  TSqlStatement stmt = mCatalog.db().prepare(QStringLiteral(
      "SELECT p.Path, f.Filename, f.StorageMethod FROM vkl_file f JOIN vkl_path p ON p.PathID = f.PathID WHERE f.FileID = ?"));
  stmt.bind(1, fileID);
  if (!stmt.next() || stmt.int64(2) == 1) return false;
  return !QFileInfo::exists(mCatalog.fixpath(stmt.text(0), true) + stmt.text(1));
}

TStatus TFolderScan::markFolderSeen(qint64 pathID, bool storedOnly) {
  if (mSeen.empty()) return TStatus::ok();
  TStatus status;
  TSqlStatement stmt = mCatalog.db().prepare(
      storedOnly ? QStringLiteral("SELECT FileID FROM vkl_file WHERE PathID = ? AND StorageMethod = 1")
                 : QStringLiteral("SELECT FileID FROM vkl_file WHERE PathID = ?"),
      &status);
  if (!status) return status;
  stmt.bind(1, pathID);
  while (stmt.next()) markSeen(stmt.int64(0));
  return stmt.status();
}

bool TFolderScan::updateVKLDatabase(const QString& pathIDList, const QString& mask, const TScanOptions& options,
                                       TScanReport* report) {
  TScanReport localReport;
  TScanReport& r = report ? *report : localReport;
  r = {};
  const TVolumeSnapshot runVolumes(mCatalog);
  const TSettingsRunCache::Hold runSettings = mCatalog.holdSettings();
  // Folder by folder, the writes stay together: half the default cache.
  const TSqlRunCache runCache(mCatalog.db(), TSqlRunCache::kDefaultKiB / 2);

  TPathIdList chosen;
  if (const TStatus parsed = TPathIdList::parse(pathIDList, chosen); !parsed) {
    mCatalog.prompter().warning(tr("An error was encountered while updating your Database:") + QStringLiteral("\n\n") + parsed.message());
    return false;
  }
  QList<TdmCatalogData::TSourceFolder> folders = mCatalog.sourceFolders();
  if (folders.isEmpty()) {
    mCatalog.prompter().information(tr("You have not specified any source folders for your database, so there is nothing to be "
                             "updated!"));
    return true;
  }
  // A run touches the folders it was given and no others: another folder's
  // disk being away must not fail it, nor may its entries go.
  folders.removeIf([&](const TdmCatalogData::TSourceFolder& source) { return !chosen.admits(source.PathID); });

  const qint64 maximum = options.removeVanished ? (options.confirm ? 220 : 200) : 100;
  const QString title = tr("Updating Database");
  const TFileMask fileMask(mask);
  const TFileMask falseExtensions(mCatalog.formatRegistry() ? mCatalog.formatRegistry()->GetImageFormats(TFormatRegistry::kFalseExtensions) : QString());
  const TMountTable mounts = options.mounts ? *options.mounts : TMountTable::system();
  bool errorFlag = false;
  QString errorText;
  bool cancelled = !mCatalog.progress().update(title, tr("Commencing Database Update"), 0, maximum, TProgress::Animation::Scan);

  mSeen.clear();
  if (!cancelled && options.removeVanished) {
    // Nothing is seen yet; the entries of the folders this run leaves alone
    // are never taken for vanished (see removeVanishedEntries).
    const QVariant last = mCatalog.db().queryValue(QStringLiteral("SELECT max(FileID) FROM vkl_file"));
    mSeen.assign(static_cast<std::size_t>(std::max<qint64>(0, last.toLongLong()) + 1), false);
  }

  // --- Folder pass ---------------------------------------------------------
  Batch batch(mCatalog.db());
  // Checksums of new files are read on a worker while their entries are
  // written here.
  std::optional<TChecksumReadAhead> readAhead;
  {
    using namespace TRecordSettingNames;
    const QString main;
    if (options.addNew && (mCatalog.settings().readBool(main, QString::fromLatin1(kCheckCheckSumOnInsert), kCheckCheckSumOnInsertDefault) ||
                           mCatalog.settings().readBool(main, QString::fromLatin1(kCreateCheckSumOnInsert), kCreateCheckSumOnInsertDefault)))
      readAhead.emplace();
  }
  // What was done stays, also when the run is cancelled half way.
  const auto commitBatch = [&](const QString& folder) {
    if (const TStatus committed = batch.commit(); !committed) {
      errorFlag = true;
      r.failed.append({folder, committed.message()});
    }
  };
  const qsizetype n = folders.size();
  for (qsizetype i = 0; i < n && !cancelled; ++i) {
    const TdmCatalogData::TSourceFolder& source = folders.at(i);
    const QString folder = source.folder;  // with a trailing "/"
    const qint64 pathID = source.PathID;
    if (!mCatalog.progress().update(title, tr("Scanning existing folder, %1").arg(folder), i * 100 / n, maximum)) {
      cancelled = true;
      break;
    }
    if (batch.due()) commitBatch(folder);
    if (const TStatus opened = batch.open(); !opened) {
      errorFlag = true;
      r.failed.append({folder, opened.message()});
      continue;
    }
    // A volume without a label leaves the name empty: nothing to write, run
    // after run.
    if (source.DriveDisplayName.isEmpty()) {
      const QString name = mCatalog.volumeDisplayName(folder);
      if (!name.isEmpty() && !mCatalog.setDriveDisplayName(pathID, name))
        mCatalog.prompter().warning(tr("Error encountered while inserting a volume name for this folder"));
    }

    const TFolderListing::Result* given = nullptr;
    if (options.listings)
      if (const auto it = options.listings->constFind(folder); it != options.listings->constEnd()) given = &*it;
    const TFolderListing::Result listing = given ? *given : TFolderListing::read(folder, TFolderListing::kStatFiles);
    switch (folderState(source, listing, mounts)) {
      case FolderState::Listed:
        // Names read moments ago were reported by whoever read them.
        if (!given && options.addNew) r.addUndecodable(folder, listing.undecodable);
        if (!scanFolder(source, listing, i, n, maximum, fileMask, falseExtensions, chosen, options, batch,
                        readAhead ? &*readAhead : nullptr, r, errorFlag))
          cancelled = true;
        continue;
      case FolderState::Unavailable:
        // Never taken for an empty folder: nothing of this run may be deleted.
        r.unavailable.append(folder);
        errorFlag = true;
        if (!markFolderSeen(pathID, false)) errorFlag = true;
        continue;
      case FolderState::KeptAbsent:
        r.unavailable.append(folder);
        if (!markFolderSeen(pathID, false)) errorFlag = true;
        continue;
      case FolderState::Missing: break;
    }

    // The folder is gone from a disk that is there.
    if (!options.removeVanished || options.keepMissingHardDiskFolders) {
      if (!markFolderSeen(pathID, false)) errorFlag = true;
      continue;
    }
    // No question keeps the catalog locked while it waits for an answer.
    if (options.confirm) commitBatch(folder);
    if (options.confirm &&
        mCatalog.prompter().confirm(tr("The folder, %1, cannot be located.  Are you sure you want to remove all references to "
                             "files in this folder from your database?")
                              .arg(folder)) != TModalResult::Yes) {
      if (!markFolderSeen(pathID, false)) errorFlag = true;
      continue;
    }
    // Entries whose content lives inside the catalog are all that is left of
    // those files: they stay, and so does their folder. The others are
    // removed with the rest of the vanished entries.
    const qint64 stored = mCatalog.db().queryValue(QStringLiteral("SELECT count(*) FROM vkl_file WHERE PathID = ? AND "
                                                        "StorageMethod = 1"),
                                         pathID)
                              .toLongLong();
    if (stored > 0) {
      if (!markFolderSeen(pathID, true)) errorFlag = true;
    } else if (mCatalog.deleteSourceDirectory(pathID, false, true)) {
      r.removedFolders.append(folder);
    } else {
      errorFlag = true;
    }
  }
  commitBatch(QString());
  emit mCatalog.filesRefreshRequested(false);

  // --- Vanished entries ----------------------------------------------------
  if (!cancelled && options.removeVanished) {
    if (errorFlag) {
      mCatalog.prompter().warning(tr("As an error was encountered while compiling the list of missing files, Tallyframe will "
                           "not delete any records."));
      errorText = tr("Some folders could not be read.");
    } else {
      cancelled = !removeVanishedEntries(maximum, options, chosen, r);
    }
  }

  mCatalog.progress().hide();
  r.cancelled = cancelled;
  if (cancelled) {
    mCatalog.prompter().information(tr("Database Update Cancelled!"));
    return false;
  }
  if (!r.failed.isEmpty() && errorText.isEmpty()) errorText = r.failed.first().reason;
  if (errorFlag || !r.failed.isEmpty()) {
    if (!(options.removeVanished && errorFlag))
      mCatalog.prompter().warning(tr("An error was encountered while updating your Database:") + QStringLiteral("\n\n") + errorText);
    return false;
  }
  return true;
}

bool TFolderScan::scanFolder(const TdmCatalogData::TSourceFolder& source, const TFolderListing::Result& listing, qsizetype index,
                                qsizetype count, qint64 maximum, const TFileMask& mask,
                                const TFileMask& falseExtensions, const TPathIdList& chosen,
                                const TScanOptions& options, Batch& batch, TChecksumReadAhead* checksums,
                                TScanReport& r, bool& errorFlag) {
  const qint64 pathID = source.PathID;
  const QString title = tr("Updating Database");

  // One query loads what the catalog knows of this folder.
  KnownFiles known;
  {
    // Prepared once for the run's thousands of folders.
    TStatus read;
    if (TSqlStatement* stmt = mCatalog.db().cached(
            QStringLiteral("SELECT FileID, Filename, FileSize, FileDate IS NOT NULL AND FileDate <> '' FROM vkl_file WHERE PathID = ?"),
            &read)) {
      stmt->bind(1, pathID);
      while (stmt->next()) known.add(stmt->textBytes(1), {stmt->int64(0), stmt->isNull(2) ? -1 : stmt->int64(2), stmt->int64(3) != 0});
      read = stmt->status();
      stmt->reset();
    }
    known.seal();
    if (!read) {
      errorFlag = true;
      r.failed.append({source.folder, read.message()});
      return true;
    }
  }

  const bool mayAdd = options.addNew && chosen.admits(pathID);
  // Whether the folder has default keywords, asked once, at its first new file.
  std::optional<bool> noDefaultKeywords;
  const auto withoutDefaultKeywords = [&] {
    if (!noDefaultKeywords)
      noDefaultKeywords = !TCatalogSql::valueCached(mCatalog.db(),
                                                    QStringLiteral("SELECT EXISTS (SELECT 1 FROM vkl_dfkw WHERE PathID = ?)"),
                                                    pathID)
                               .toBool();
    return *noDefaultKeywords;
  };
  // The files of the mask with their entries (null: not catalogued), and the
  // new ones among them that will be catalogued, whose checksums the worker
  // starts reading now.
  std::vector<char> wanted(listing.entries.size(), 0);
  std::vector<const Known*> found(listing.entries.size(), nullptr);
  QStringList newFiles;
  for (qsizetype k = 0; k < listing.entries.size(); ++k) {
    const TDirEntry& entry = listing.entries.at(k);
    if (entry.kind != TDirEntry::Kind::File) continue;
    if (!mask.matches(entry.name) && !falseExtensions.matches(entry.name)) continue;
    if (mCatalog.formatRegistry() && mCatalog.formatRegistry()->IgnoreFileType(entry.name, false)) continue;
    wanted[k] = 1;
    found[k] = known.find(entry.name);
    if (!checksums || !mayAdd || entry.error != 0 || found[k]) continue;
    QString fullName = source.folder + entry.name;
    if (const ScannedType t = scannedType(mCatalog.formatRegistry(), fullName); t.supported() && !t.keptOut)
      newFiles.append(std::move(fullName));
  }
  if (checksums) checksums->start(newFiles);

  const qsizetype c = std::max<qsizetype>(1, listing.entries.size());
  bool go = true;
  qsizetype e = 0;
  for (const TDirEntry& entry : listing.entries) {
    ++e;
    if (entry.kind != TDirEntry::Kind::File) continue;
    // Most files are found as they were: their full name is made only when
    // something is said or written about them.
    const auto fullName = [&] { return source.folder + entry.name; };
    if (e % kProgressEvery == 0) {
      const qint64 position = std::lround((static_cast<double>(e) / c + index) * 100.0 / count);
      if (!mCatalog.progress().update(title, tr("Processing the file, %1").arg(fullName()), position, maximum)) {
        go = false;
        break;
      }
    }
    if (!wanted[e - 1]) continue;

    const Known* it = found[e - 1];
    if (entry.error != 0) {
      // There, but it cannot be read: its entry stays, and a new file waits
      // for a run that can read it.
      if (!it) {
        if (mayAdd) r.failed.append({fullName(), tr("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(entry.error)))});
        continue;
      }
      markSeen(it->fileID);
      continue;
    }
    if (it) {
      // Catalogued already: seen, with its size and (when it had none) its
      // date. A file found as it was costs no write.
      markSeen(it->fileID);
      if (it->size == entry.size && it->hasDate) continue;
      TSqlStatement* update = mCatalog.db().cached(QStringLiteral(
          "UPDATE vkl_file SET FileSize = ?, FileDigest = NULL, FileDate = CASE WHEN FileDate IS NULL OR "
          "FileDate = '' THEN ? ELSE FileDate END WHERE FileID = ?"));
      TStatus status = update ? update->bindAll(entry.size, storedDate(entry.mtimeMs), it->fileID).exec()
                              : TStatus::failed(QStringLiteral("prepare"));
      if (!status) {
        errorFlag = true;
        r.failed.append({fullName(), status.message()});
      } else {
        ++r.updated;
      }
    } else if (mayAdd) {
      if (!insertScannedFile(fullName(), entry, pathID, withoutDefaultKeywords(), checksums, r)) {
        go = false;
        break;
      }
    } else {
      continue;
    }
    batch.fileWritten();
    if (!batch.due()) continue;
    const TStatus committed = batch.commit();
    const TStatus opened = committed ? batch.open() : committed;
    if (!opened) {
      errorFlag = true;
      r.failed.append({source.folder, opened.message()});
      break;
    }
  }
  return go;
}

bool TFolderScan::insertScannedFile(const QString& fullName, const TDirEntry& entry, qint64 pathID,
                                    bool noDefaultKeywords, TChecksumReadAhead* checksums, TScanReport& r) {
  const ScannedType t = scannedType(mCatalog.formatRegistry(), fullName);
  // A category the user keeps out of the catalog is no error: the file is
  // passed over without a question for each one.
  if (t.keptOut) {
    r.skipped.append({fullName, tr("files of this type are not added to the catalog")});
    return true;
  }
  // Nothing to look up or write for a type no category takes: it is said,
  // as the insertion says it, and passed over.
  if (!t.supported()) {
    if (!mCatalog.reportUnsupportedFile(fullName)) return false;
    r.skipped.append({fullName, tr("not a supported type")});
    return true;
  }
  TdmCatalogData::TListedFile listed{fullName, entry.size, entry.mtimeMs, {}, noDefaultKeywords, {}};
  if (checksums) listed.checksum = [checksums, &fullName] { return checksums->take(fullName); };
  const bool inserted = mCatalog.insertListedFile(listed, pathID);
  if (inserted) {
    ++r.added;
    return true;
  }
  if (mCatalog.insertionRejectedAsDuplicate()) {
    r.skipped.append({fullName, tr("the same file is catalogued already")});
    return true;
  }
  r.failed.append({fullName, tr("the entry could not be written")});
  return mCatalog.prompter().confirm(tr("An error was encountered adding a reference to your database.  Do you want to "
                              "continue processing?"),
                           TPrompt::Ok | TPrompt::Cancel) != TModalResult::Cancel;
}

bool TFolderScan::removeVanishedEntries(qint64 maximum, const TScanOptions& options, const TPathIdList& chosen,
                                        TScanReport& r) {
  const QString title = tr("Updating Database");
  if (options.confirm) {
    QStringList names;
    {
      // Most runs find nothing vanished: the entries are read without their
      // folders, which only the vanished ones need.
      TSqlStatement stmt = mCatalog.db().prepare(QStringLiteral("SELECT PathID, FileID FROM vkl_file WHERE StorageMethod <> 1"));
      TSqlStatement named = mCatalog.db().prepare(QStringLiteral(
          "SELECT f.Filename, p.Path FROM vkl_file f LEFT JOIN vkl_path p ON p.PathID = f.PathID WHERE f.FileID = ?"));
      qint64 k = 0;
      while (stmt.next()) {
        if (chosen.admits(stmt.int64(0)) && vanished(stmt.int64(1))) {
          named.bind(1, stmt.int64(1));
          if (named.next()) names.append(mCatalog.fixpath(named.text(1), true) + named.text(0));
          named.reset();
        }
        if (++k % 256 == 0 && !mCatalog.progress().update(title, tr("Scanning files for deletion"), 100 + std::min<qint64>(k / 256, 20), maximum))
          return false;
      }
    }
    if (names.isEmpty()) return true;  // nothing vanished: the type refresh is not needed either
    std::sort(names.begin(), names.end());
    r.wouldRemove = names;
    mCatalog.progress().update(title, tr("Scanning files for deletion"), 120, maximum);
    if (!confirmDeletionList(names)) return true;
  }

  // Reference pass: stored file types follow the current format settings, and
  // entries of vanished files go. The read keeps only the entries that need a
  // write (after the reading ends, so no statement changes the table under
  // it); the others cost their classification and nothing more.
  const qint64 base = options.confirm ? 120 : 100;
  const TFormatRegistry* formats = mCatalog.formatRegistry();
  struct Row {
    qint64 fileID;
    QString name;
    int type;  // the type to store; -1 for an entry that goes
  };
  QList<Row> rows;
  {
    TSqlStatement stmt = mCatalog.db().prepare(QStringLiteral(
        "SELECT FileID, Filename, VKLFileType, StorageMethod <> 1, PathID FROM vkl_file ORDER BY FileID"));
    const qint64 last = std::max<qint64>(1, static_cast<qint64>(mSeen.size()));
    qint64 k = 0;
    while (stmt.next()) {
      const qint64 fileID = stmt.int64(0);
      if (++k % 4096 == 0 &&
          !mCatalog.progress().update(title, tr("Checking database reference, %1").arg(stmt.text(1)),
                                      base + fileID * 50 / last, maximum))
        return false;
      if (!chosen.admits(stmt.int64(4))) continue;
      if (stmt.int64(3) != 0 && vanished(fileID)) {
        rows.append({fileID, stmt.text(1), -1});
        continue;
      }
      if (!formats) continue;
      const QString name = stmt.text(1);
      const int type = static_cast<int>(VKLTypeToFileType(formats->getvkltype(name)));
      if (type != stmt.toInt(2)) rows.append({fileID, name, type});
    }
  }
  const qsizetype total = std::max<qsizetype>(1, rows.size());
  TSqlTransaction tx(mCatalog.db());
  for (qsizetype k = 0; k < rows.size(); ++k) {
    const Row& row = rows.at(k);
    if (k % kProgressEvery == 0 &&
        !mCatalog.progress().update(title, tr("Checking database reference, %1").arg(row.name), base + 50 + k * 50 / total,
                                    maximum)) {
      (void)tx.commit();
      return false;
    }
    if (row.type < 0) {
      // Another program may have moved or stored the entry since the walk
      // (the transaction's lock now holds it still): only a still-missing
      // file loses its entry.
      if (!stillGone(row.fileID)) continue;
      if (mCatalog.removeFileRecord_FileID(row.fileID)) {
        ++r.removed;
        continue;
      }
      r.failed.append({row.name, tr("the entry could not be removed")});
      if (mCatalog.prompter().confirm(tr("An error was encountered while trying to delete the database reference for %1.  ")
                                .arg(row.name)) != TModalResult::Yes) {
        (void)tx.commit();
        return false;
      }
      continue;
    }
    if (TCatalogSql::execCached(mCatalog.db(), QStringLiteral("UPDATE vkl_file SET VKLFileType = ? WHERE FileID = ?"), row.type,
                                row.fileID))
      ++r.retyped;
  }
  if (const TStatus committed = tx.commit(); !committed) r.failed.append({QString(), committed.message()});
  return true;
}

bool TFolderScan::confirmDeletionList(const QStringList& names) {
  if (mDeletionListPrompt) return mDeletionListPrompt(names);
  return mCatalog.prompter().confirm(tr("Are you sure you wish to remove these %1 references to files that no longer exist?")
                               .arg(names.size()),
                           TPrompt::Ok | TPrompt::Cancel) == TModalResult::Yes;
}
