/*
 * Makes, keeps and reads the picture thumbnails kept in the catalog's vkl_file_thumb table, one
 * row per FileID. sourceOf finds where an entry's picture can be read: a temporary copy of stored
 * bytes, or the disk file if its removable disc matches the one recorded for its folder.
 * createDBThumb and getDBThumb work one entry at a time through it. createDBThumbs builds many in
 * batches, decoding and encoding on worker threads while all catalog writes stay on the calling
 * thread, one transaction per batch. markStored sets the catalog's thumbnails-stored flag after a
 * write; clearAllDBThumbs clears it again.
 */
#include "TCatalogThumbs.h"

#include "TThumbnailMaker.h"
#include "catalog/TCatalogSql.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TProgress.h"
#include "formats/VKLType.h"
#include "platform/TSettingsStore.h"
#include "storage/TFileStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString kMain;
// The numeric file type of pictures, compared with an entry's VKLFileType and bound into the batch
// query.
constexpr int kImageCode = static_cast<int>(VKLFileType::Image);

// Cached per folder during a batch run; rightVolume starts true, so a fixed folder or one with no
// usable recorded volume name counts as reachable.
struct TFolderState {
  bool removable = false;
  bool rightVolume = true;
};

}  // namespace

// Width and height are used only when both are positive, each capped at 1024 (2000 by 300 gives
// 1024 by 300); otherwise the default box stays. Quality is clamped to 1..100, so a stored 0
// becomes 1.
TCatalogThumbs::TOptions TCatalogThumbs::TOptions::fromSettings(const TSettingsStore& settings) {
  TOptions options;
  options.dbThumbSetting = settings.readInt(kMain, QStringLiteral("DBThumbSetting"), 0);
  options.evenShowUnavailableThumbs = settings.readBool(kMain, QStringLiteral("EvenShowUnavailableThumbs"), true);
  const int width = settings.readInt(kMain, QStringLiteral("ThumbnailWidth"), -1);
  const int height = settings.readInt(kMain, QStringLiteral("ThumbnailHeight"), -1);
  if (width > 0 && height > 0) options.box = QSize(qMin(width, 1024), qMin(height, 1024));
  options.jpeg = settings.readBool(kMain, QStringLiteral("JPEGThumbnails"), false);
  options.jpegQuality = qBound(1, settings.readInt(kMain, QStringLiteral("DefaultJPEGQuality"), 85), 100);
  return options;
}

TCatalogThumbs::TCatalogThumbs(TdmCatalogData& data)
    : TCatalogThumbs(data, TOptions::fromSettings(data.settings())) {}

// idealThreadCount can report 0 or less, so at least one thread is kept.
TCatalogThumbs::TCatalogThumbs(TdmCatalogData& data, const TOptions& options)
    : mData(data), mOptions(options), mThreads(qMax(1, QThread::idealThreadCount())) {}

// A row whose Thumb is NULL counts as no thumbnail.
bool TCatalogThumbs::hasThumb(qint64 fileID) {
  return TCatalogSql::valueCached(
             mData.db(), QStringLiteral("SELECT 1 FROM vkl_file_thumb WHERE FileID = ? AND Thumb IS NOT NULL"), fileID)
      .isValid();
}

// Empty only when the entry does not exist. A non-picture comes back with image false and nothing
// else set. For a stored picture, temporary is true only when a temporary copy was written, and
// the caller must remove that file.
std::optional<TCatalogThumbs::TSource> TCatalogThumbs::sourceOf(qint64 fileID) {
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return std::nullopt;
  TSource source;
  source.fileID = fileID;
  source.image = entry->VKLFileType == kImageCode;
  if (!source.image) return source;  // nothing to make
  if (entry->StorageMethod == TFileStorage::kStored) {
    source.stored = true;
    source.reachable = TFileStorage(mData).extractTemporaryBlob(fileID, source.fileName).isOk();
    source.temporary = source.reachable;
    return source;
  }
  source.fileName = entry->fullName();
  source.removable = mData.isRemovableFolder(entry->Path);
  bool rightVolume = true;
  if (source.removable) {
    // The entry's disc must be the one inserted: another disc may hold a
    // different file under the same path.
    const QString expected =
        mData.db()
            .queryValue(QStringLiteral("SELECT VolumeName FROM vkl_path WHERE PathID = ?"), entry->PathID)
            .toString();
    // An empty or unknown recorded volume name skips the check, leaving rightVolume true.
    if (!expected.isEmpty() && expected != TdmCatalogData::kUnknownVolume)
      rightVolume = mData.volumeIdentifier(entry->Path, TdmCatalogData::kUnknownVolume) == expected;
  }
  source.reachable = rightVolume && QFileInfo(source.fileName).isFile();
  return source;
}

// Settings are saved only when the flag changes from false to true.
void TCatalogThumbs::markStored() {
  if (mData.dbRecord().thumbnailsStored) return;
  mData.setThumbnailsStored(true);
  mData.saveDBSettings();
}

// An empty encoding fails before the catalog is touched; INSERT OR REPLACE keeps a single row per
// FileID.
bool TCatalogThumbs::writeThumb(qint64 fileID, const QImage& thumbnail) {
  const QByteArray bytes = TThumbnailMaker::encode(thumbnail, mOptions.jpeg, mOptions.jpegQuality);
  if (bytes.isEmpty()) return false;
  return TCatalogSql::execCached(mData.db(),
                                 QStringLiteral("INSERT OR REPLACE INTO vkl_file_thumb (FileID, Thumb) VALUES (?, ?)"),
                                 fileID, bytes)
      .isOk();
}

// Returns true when there is nothing to make (not a picture, excluded by the setting, disk file
// unreachable) and false only on a real failure. The scope guard removes the temporary copy on
// every return path.
bool TCatalogThumbs::createDBThumb(qint64 fileID, bool honourSetting) {
  const auto source = sourceOf(fileID);
  if (!source) return false;
  const auto removeTemporary = qScopeGuard([&] {
    if (source->temporary) QFile::remove(source->fileName);
  });
  if (!source->image) return true;
  // A stored picture whose bytes cannot be read back is a failure.
  if (source->stored && !source->reachable) return false;
  // For files on disk, setting 0 makes none and 1 makes them only for removable folders; any other
  // value makes all. Stored pictures are always made.
  if (honourSetting && !source->stored) {
    if (mOptions.dbThumbSetting == 0) return true;
    if (mOptions.dbThumbSetting == 1 && !source->removable) return true;
  }
  if (!source->reachable) return true;
  const QImage thumbnail = TThumbnailMaker::make(source->fileName, mOptions.box);
  if (thumbnail.isNull() || !writeThumb(fileID, thumbnail)) return false;
  markStored();
  return true;
}

// The thumbnail is cleared first, so a false return leaves it null.
bool TCatalogThumbs::getDBThumb(qint64 fileID, QImage& thumbnail) {
  thumbnail = QImage();
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return false;
  // With unavailable thumbnails hidden, a disk file that cannot be reached shows nothing even when
  // a thumbnail is stored.
  if (entry->StorageMethod != TFileStorage::kStored && !mOptions.evenShowUnavailableThumbs) {
    const auto source = sourceOf(fileID);
    if (!source || !source->reachable) return false;
  }
  QByteArray bytes = storedThumb(mData, fileID);
  if (bytes.isEmpty()) {
    if (mData.dbRecord().readOnly || mData.fileTableReadOnly()) {
      // A read-only catalog is never written: the thumbnail is made for the
      // caller only.
      const auto source = sourceOf(fileID);
      if (!source || !source->reachable) return false;
      thumbnail = TThumbnailMaker::make(source->fileName, mOptions.box);
      if (source->temporary) QFile::remove(source->fileName);
      return !thumbnail.isNull();
    }
    // createDBThumb can return true without writing (setting or unreachable file); the bytes then
    // stay empty and the result is false.
    if (!createDBThumb(fileID, true)) return false;
    bytes = storedThumb(mData, fileID);
  }
  return !bytes.isEmpty() && thumbnail.loadFromData(bytes);
}

QByteArray TCatalogThumbs::storedThumb(TdmCatalogData& data, qint64 fileID) {
  return TCatalogSql::valueCached(data.db(), QStringLiteral("SELECT Thumb FROM vkl_file_thumb WHERE FileID = ?"),
                                  fileID)
      .toByteArray();
}

// A missing entry returns false without touching the table; when recreate is true, the rebuild
// follows the thumbnail setting.
bool TCatalogThumbs::deleteDBThumb(qint64 fileID, bool recreate) {
  if (!mData.fileEntry(fileID)) return false;
  if (const TStatus status =
          mData.db().execute(QStringLiteral("DELETE FROM vkl_file_thumb WHERE FileID = ?"), fileID);
      !status) {
    mData.prompter().warning(tr("Error encountered inserting updated image into your database") +
                             QStringLiteral("\n\n") + status.message());
    return false;
  }
  return !recreate || createDBThumb(fileID, true);
}

// Keeps positive whole numbers only: "3, x,,-2, 7" gives 3 and 7.
QList<qint64> TCatalogThumbs::parsePathIDList(const QString& text) {
  QList<qint64> ids;
  for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 id = item.trimmed().toLongLong(&ok);
    if (ok && id > 0) ids.append(id);
  }
  return ids;
}

// An empty pathIDs list means every folder; all true also rebuilds pictures that already have a
// thumbnail. Returns the counts made and failed, and whether the user cancelled.
TCatalogThumbs::TBuildResult TCatalogThumbs::createDBThumbs(const QList<qint64>& pathIDs, bool all) {
  TBuildResult result;
  TPrompter& prompter = mData.prompter();
  TProgress& progress = mData.progress();
  prompter.beginCommand();
  TSqlDatabase& db = mData.db();
  const QString title = tr("Creating Thumbnails");

  // The work list, in table order.
  struct TItem {
    qint64 fileID;
    qint64 pathID;
    QString name;
    int method;
  };
  std::vector<TItem> items;
  {
    // The second parameter is the all flag: when true, it makes the NOT EXISTS test irrelevant.
    TSqlStatement rows = db.prepare(
        QStringLiteral("SELECT f.FileID, f.PathID, f.Filename, f.StorageMethod FROM vkl_file f"
                       " WHERE f.VKLFileType = ?"
                       " AND (? OR NOT EXISTS (SELECT 1 FROM vkl_file_thumb t WHERE t.FileID = f.FileID"
                       " AND t.Thumb IS NOT NULL))"
                       " ORDER BY f.FileID"));
    rows.bindAll(kImageCode, all);
    while (rows.next()) {
      const qint64 pathID = rows.int64(1);
      if (!pathIDs.isEmpty() && !pathIDs.contains(pathID)) continue;
      items.push_back({rows.int64(0), pathID, rows.text(2), static_cast<int>(rows.int64(3))});
    }
  }

  // Folders are looked up once each: their volume does not change within a run.
  QHash<qint64, QString> folders;
  QHash<qint64, TFolderState> states;
  // Looks up whether a folder is removable and whether the recorded disc is inserted, once per
  // PathID.
  auto folderState = [&](qint64 pathID, const QString& folder) {
    if (auto it = states.constFind(pathID); it != states.constEnd()) return *it;
    TFolderState state;
    state.removable = mData.isRemovableFolder(folder);
    if (state.removable) {
      const QString expected =
          db.queryValue(QStringLiteral("SELECT VolumeName FROM vkl_path WHERE PathID = ?"), pathID).toString();
      if (!expected.isEmpty() && expected != TdmCatalogData::kUnknownVolume)
        state.rightVolume = mData.volumeIdentifier(folder, TdmCatalogData::kUnknownVolume) == expected;
    }
    states.insert(pathID, state);
    return state;
  };

  const qint64 total = static_cast<qint64>(items.size());
  // Eight jobs per thread per batch (4 threads give 32 items). Progress, commit and error prompts
  // happen per batch.
  const std::size_t batch = static_cast<std::size_t>(mThreads) * 8;
  TFileStorage storage(mData);
  const QString errorKey = QStringLiteral("DBThumbError");
  for (std::size_t start = 0; start < items.size() && !result.cancelled; start += batch) {
    const std::size_t end = std::min(items.size(), start + batch);
    struct TJob {
      qint64 fileID = -1;
      QString fullName;  // for messages
      QString source;    // what to decode; empty: unreachable
      bool temporary = false;
      QImage thumbnail;
      QByteArray encoded;
    };
    std::vector<TJob> jobs;
    for (std::size_t i = start; i < end; ++i) {
      const TItem& item = items[i];
      TJob job;
      job.fileID = item.fileID;
      // A null value means the folder has not been looked up yet.
      QString folder = folders.value(item.pathID);
      if (folder.isNull()) {
        folder = mData.pathIDToFolder(item.pathID);
        folders.insert(item.pathID, folder);
      }
      job.fullName = folder + item.name;
      // A stored picture is decoded from its temporary copy. A disk file in an unknown folder, on
      // the wrong disc or missing keeps an empty source and is skipped without counting as a
      // failure.
      if (item.method == TFileStorage::kStored) {
        job.temporary = storage.extractTemporaryBlob(item.fileID, job.source).isOk();
      } else if (!folder.isEmpty() && folderState(item.pathID, folder).rightVolume &&
                 QFileInfo(job.fullName).isFile()) {
        // A false-extension file is read under its own name: the decoders
        // tell the format from the content.
        job.source = job.fullName;
      }
      jobs.push_back(std::move(job));
    }

    // Decoding and encoding on every core; the catalog stays on this thread.
    std::atomic<std::size_t> next{0};
    const bool jpeg = mOptions.jpeg;
    const int quality = mOptions.jpegQuality;
    const QSize box = mOptions.box;
    auto work = [&] {
      // Each thread claims the next index by atomic increment, so every job is taken by exactly
      // one thread. Workers touch only their own job, and the vector is not resized while they
      // run.
      for (std::size_t j = next++; j < jobs.size(); j = next++) {
        TJob& job = jobs[j];
        if (job.source.isEmpty()) continue;
        job.thumbnail = TThumbnailMaker::make(job.source, box);
        if (!job.thumbnail.isNull()) job.encoded = TThumbnailMaker::encode(job.thumbnail, jpeg, quality);
      }
    };
    {
      std::vector<std::thread> threads;
      // The calling thread works too: with 8 threads and 3 jobs, 2 extra threads start, and a
      // single job starts none.
      const int extra = std::min<int>(mThreads, static_cast<int>(jobs.size())) - 1;
      for (int t = 0; t < extra; ++t) threads.emplace_back(work);
      work();
      for (std::thread& thread : threads) thread.join();
    }

    TSqlTransaction tx(db);
    QStringList failures;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      TJob& job = jobs[j];
      // Each temporary copy is removed before the progress check, so copies up to the cancel point
      // are gone before the break.
      if (job.temporary) QFile::remove(job.source);
      // The position counts across the whole run, starting at 1.
      if (!progress.update(title, tr("Processing: %1").arg(QFileInfo(job.fullName).fileName()),
                           static_cast<qint64>(start + j) + 1, total)) {
        result.cancelled = true;
        break;
      }
      if (job.source.isEmpty()) continue;  // not reachable: nothing to make
      if (job.encoded.isEmpty() ||
          !TCatalogSql::execCached(db,
                                   QStringLiteral("INSERT OR REPLACE INTO vkl_file_thumb (FileID, Thumb) VALUES (?, ?)"),
                                   job.fileID, job.encoded)) {
        ++result.failed;
        failures.append(job.fullName);
        continue;
      }
      ++result.made;
    }
    // After a cancel, the copies of jobs past the break point are removed here; removing an
    // already removed copy simply fails.
    for (std::size_t j = 0; j < jobs.size(); ++j)
      if (result.cancelled && jobs[j].temporary) QFile::remove(jobs[j].source);
    // A failed commit counts every thumbnail made so far in the run as failed and stops the run.
    if (const TStatus status = tx.commit(); !status) {
      mData.prompter().warning(status.message());
      result.failed += result.made;
      result.made = 0;
      break;
    }
    // Errors are shown only after the commit, never while the transaction is open. An All answer
    // under errorKey silences the rest, in later batches too.
    for (const QString& name : failures)
      if (!prompter.allAnswered(errorKey))
        (void)prompter.confirm(tr("Error encountered creating a thumbnail for the file, %1.").arg(name),
                               TPrompt::Ok | TPrompt::All, errorKey);
  }
  progress.hide();
  // The flag is set only if at least one thumbnail was written; the refresh and the changed mark
  // follow every run, cancelled or not.
  if (result.made > 0) markStored();
  mData.markChanged();
  emit mData.filesRefreshRequested(true);
  return result;
}

// Deletes every thumbnail row. The stored flag is cleared and the refresh sent only if the delete
// succeeded; optimising is offered after that.
bool TCatalogThumbs::clearAllDBThumbs(bool offerOptimise) {
  TProgress& progress = mData.progress();
  (void)progress.update(tr("Database Thumbnails"), tr("Processing..."), 0, -10);
  const TStatus status = mData.db().exec(QStringLiteral("DELETE FROM vkl_file_thumb"));
  progress.hide();
  if (!status) {
    mData.prompter().warning(status.message());
    return false;
  }
  mData.setThumbnailsStored(false);
  mData.saveDBSettings();
  emit mData.filesRefreshRequested(true);
  if (offerOptimise) (void)mData.optimiseDatabase(true);
  return true;
}
