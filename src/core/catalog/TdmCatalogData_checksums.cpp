// Content checksums of the entries and the search for duplicate files.
#include "TFileChecksum.h"
#include "TCatalogSql.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TProgress.h"
#include "common/TSqlTransaction.h"
#include "platform/TTrash.h"

#include <QHash>

#include <optional>

namespace {

// Checksums are written in batches: one transaction per file would make the
// catalog wait on the disk for every entry.
constexpr int kChecksumBatch = 256;

}  // namespace

qint32 TdmCatalogData::generateFileCheckSum(const QString& fileName) { return TFileChecksum::generate(fileName); }

bool TdmCatalogData::createCheckSums() {
  // The entries without a checksum and their full names, in one read.
  QList<QPair<qint64, QString>> files;
  {
    TSqlStatement stmt = mDb.prepare(
        QStringLiteral("SELECT f.FileID, p.Path, f.Filename FROM vkl_file f LEFT JOIN vkl_path p ON p.PathID = f.PathID"
                       " WHERE f.FileChecksum IS NULL OR f.FileChecksum = 0 ORDER BY f.FileID"));
    QHash<QString, QString> folders;
    while (stmt.next()) {
      const QString stored = stmt.text(1);
      auto folder = folders.constFind(stored);
      if (folder == folders.constEnd()) folder = folders.insert(stored, stmt.isNull(1) ? QString() : fixpath(stored, true));
      files.append({stmt.int64(0), folder->isEmpty() ? QString() : *folder + stmt.text(2)});
    }
  }
  bool completed = true;
  TSqlStatement update =
      mDb.prepare(QStringLiteral("UPDATE vkl_file SET FileChecksum = ?, FileDigest = NULL WHERE FileID = ?"));
  for (qsizetype start = 0; start < files.size() && completed; start += kChecksumBatch) {
    TSqlTransaction tx(mDb);
    if (!tx.status()) {
      mPrompter.warning(tx.status().message());
      return false;
    }
    for (qsizetype i = start; i < std::min(files.size(), start + kChecksumBatch); ++i) {
      if (!mProgress.update(tr("Creating Checksums"), tr("Creating checksums for your files"), i + 1, files.size())) {
        completed = false;
        break;
      }
      // A stored entry whose disk file is gone reads nothing and keeps 0.
      const qint32 checksum = files[i].second.isEmpty() ? 0 : generateFileCheckSum(files[i].second);
      if (checksum == 0) continue;
      update.reset();
      update.bindAll(checksum, files[i].first);
      if (!update.exec()) completed = false;
    }
    if (!tx.commit()) completed = false;
  }
  if (!files.isEmpty()) mProgress.hide();
  mChanged = true;
  return completed;
}

bool TdmCatalogData::rebuildChecksums() {
  mProgress.update(tr("Creating Checksums"), tr("Processing..."), 0, TProgress::kNoBar);
  if (!mDb.execute(QStringLiteral("UPDATE vkl_file SET FileChecksum = 0, FileDigest = NULL"))) {
    mProgress.hide();
    return false;
  }
  return createCheckSums();
}

QString TdmCatalogData::findDuplicateFile(qint32 checksum, qint64 excludeFileID) {
  const QVariant id = mDb.queryValue(
      QStringLiteral("SELECT FileID FROM vkl_file WHERE FileChecksum = ? AND FileID <> ? ORDER BY FileID LIMIT 1"),
      checksum, excludeFileID);
  return id.isValid() ? fileIDToFullName(id.toLongLong()) : QString();
}

QString TdmCatalogData::catalogedDuplicateOf(qint64 fileID, const QString& fullName, qint32 checksum) {
  // Nothing else has this checksum: nothing is read (the usual case).
  if (!TCatalogSql::valueCached(mDb, QStringLiteral("SELECT 1 FROM vkl_file WHERE FileChecksum = ? AND FileID <> ? LIMIT 1"),
                                checksum, fileID)
           .isValid())
    return {};
  if (!mContentReader) mContentReader = std::make_unique<TFileChecksum::TContentReader>();
  TFileChecksum::TContentReader& reader = *mContentReader;
  const auto keepDigest = [this](qint64 id, const TFileChecksum::TDigest& digest) {
    (void)TCatalogSql::execCached(mDb, QStringLiteral("UPDATE vkl_file SET FileDigest = ? WHERE FileID = ?"),
                                  QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size())),
                                  id);
  };
  // Entries of this checksum that have no digest yet get one now. Each is
  // read once, however many files come to share its checksum; one that
  // cannot be read (its disk is away) is tried again next time.
  QList<qint64> undigested;
  {
    TSqlStatement* stmt = mDb.cached(
        QStringLiteral("SELECT FileID FROM vkl_file WHERE FileChecksum = ? AND FileDigest IS NULL AND FileID <> ?"));
    if (!stmt) return {};
    stmt->bindAll(checksum, fileID);
    while (stmt->next()) undigested << stmt->int64(0);
    stmt->reset();
  }
  TFileChecksum::TDigest digest;
  for (const qint64 id : std::as_const(undigested))
    if (reader.digest(fileIDToFullName(id), digest)) keepDigest(id, digest);
  if (!reader.digest(fullName, digest)) return {};
  keepDigest(fileID, digest);
  // The digest names the candidates; the bytes decide (a stored digest is
  // that of the file when it was read).
  QList<qint64> alike;
  {
    TSqlStatement* stmt = mDb.cached(QStringLiteral(
        "SELECT FileID FROM vkl_file WHERE FileChecksum = ? AND FileDigest = ? AND FileID <> ? ORDER BY FileID"));
    if (!stmt) return {};
    stmt->bindAll(checksum, QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size())),
                  fileID);
    while (stmt->next()) alike << stmt->int64(0);
    stmt->reset();
  }
  for (const qint64 id : std::as_const(alike)) {
    const QString name = fileIDToFullName(id);
    if (TFileChecksum::sameFile(fullName, name) || reader.same(fullName, name)) return name;
  }
  return {};
}

QList<QList<qint64>> TdmCatalogData::duplicateGroups() {
  struct Candidate {
    qint64 id;
    QString name;
  };
  // Candidates share checksum and size with another entry; checksum 0 is
  // "none": empty, missing and unreadable files are not alike. One read,
  // ordered so that each (checksum, size) run comes in one piece.
  QList<QList<Candidate>> runs;
  {
    TSqlStatement stmt = mDb.prepare(QStringLiteral(
        "SELECT f.FileID, f.FileChecksum, coalesce(f.FileSize, -1), p.Path, f.Filename"
        " FROM vkl_file f LEFT JOIN vkl_path p ON p.PathID = f.PathID"
        " WHERE f.FileChecksum <> 0 AND (f.FileChecksum, coalesce(f.FileSize, -1)) IN"
        " (SELECT FileChecksum, coalesce(FileSize, -1) FROM vkl_file WHERE FileChecksum <> 0"
        "  GROUP BY FileChecksum, coalesce(FileSize, -1) HAVING count(*) > 1)"
        " ORDER BY f.FileChecksum, coalesce(f.FileSize, -1), f.FileID"));
    std::optional<QPair<qint64, qint64>> key;
    QHash<QString, QString> folders;
    while (stmt.next()) {
      const QPair<qint64, qint64> current{stmt.int64(1), stmt.int64(2)};
      if (key != current) runs.append(QList<Candidate>());
      key = current;
      if (stmt.isNull(3)) continue;
      const QString stored = stmt.text(3);
      auto folder = folders.constFind(stored);
      if (folder == folders.constEnd()) folder = folders.insert(stored, fixpath(stored, true));
      runs.last().append({stmt.int64(0), *folder + stmt.text(4)});
    }
  }

  // Each run splits by a strong hash of every file, read once; only files
  // with one hash have their bytes compared, with the group's first file.
  QList<QList<qint64>> groups;
  TFileChecksum::TContentReader reader;
  for (const QList<Candidate>& run : std::as_const(runs)) {
    if (run.size() < 2) continue;
    QList<QList<const Candidate*>> alike;
    QHash<QByteArray, qsizetype> byDigest;
    for (const Candidate& candidate : run) {
      TFileChecksum::TDigest digest;
      if (!reader.digest(candidate.name, digest)) continue;
      const QByteArray key(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()));
      const auto found = byDigest.constFind(key);
      if (found == byDigest.constEnd()) {
        byDigest.insert(key, alike.size());
        alike.append(QList<const Candidate*>{&candidate});
      } else {
        alike[*found].append(&candidate);
      }
    }
    for (const QList<const Candidate*>& hashed : std::as_const(alike)) {
      if (hashed.size() < 2) continue;
      // The bytes decide; one file under two names needs no comparison.
      QList<QList<qint64>> same;
      QList<QString> firsts;
      for (const Candidate* candidate : hashed) {
        qsizetype placed = 0;
        for (; placed < same.size(); ++placed)
          if (TFileChecksum::sameFile(firsts[placed], candidate->name) || reader.same(firsts[placed], candidate->name))
            break;
        if (placed == same.size()) {
          same.append(QList<qint64>());
          firsts.append(candidate->name);
        }
        same[placed].append(candidate->id);
      }
      for (const QList<qint64>& ids : std::as_const(same))
        if (ids.size() > 1) groups.append(ids);
    }
  }
  return groups;
}

bool TdmCatalogData::findDuplicateFiles() {
  resetDuplicateDialogMemory();
  if (!createCheckSums()) return false;
  mProgress.update(tr("Generating List"), tr("Generating List of Duplicates"), 0, TProgress::kNoBar);
  const QList<QList<qint64>> groups = duplicateGroups();
  mProgress.hide();
  if (groups.isEmpty()) {
    mPrompter.information(tr("No duplicate files were found in the current database!"));
    return true;
  }
  bool ok = true;
  bool stop = false;
  for (qsizetype g = 0; g < groups.size() && !stop; ++g) {
    if (!mProgress.update(tr("Finding Duplicate Files"), tr("Searching for Duplicate files"), g + 1, groups.size()))
      break;
    qint64 firstID = groups[g].first();
    QString first = fileIDToFullName(firstID);
    for (qsizetype i = 1; i < groups[g].size(); ++i) {
      const qint64 otherID = groups[g][i];
      const QString other = fileIDToFullName(otherID);
      const TModalResult answer = showDuplicateFileDialog(first, other, true);
      if (answer == TModalResult::Cancel) {
        stop = true;
        break;
      }
      if (answer == TModalResult::No) {
        if (!removeFileRecord_FileID(firstID)) {
          mPrompter.warning(tr("Process Error"));
          ok = false;
          stop = true;
          break;
        }
        // The removed entry is gone: the rest of the group is compared with
        // the one that was kept.
        firstID = otherID;
        first = other;
      }
    }
  }
  mProgress.hide();
  emit filesRefreshRequested(true);
  return ok;
}

void TdmCatalogData::resetDuplicateDialogMemory() {
  mDuplicateDelete = false;
  mDuplicateForAll.reset();
}

TModalResult TdmCatalogData::showDuplicateFileDialog(const QString& first, const QString& second, bool bothCatalogued) {
  // One file under two names is told by its device and inode, never by
  // comparing the spelled names.
  const bool sameFile = first == second || TFileChecksum::sameFile(first, second);
  if (mDuplicateForAll) {
    if (*mDuplicateForAll == TModalResult::No && mDuplicateDelete && !sameFile) (void)deleteFirstDuplicate(first, second);
    return *mDuplicateForAll;
  }
  TRecordDialogs::DuplicateQuestion question;
  question.first = first;
  question.second = second;
  if (bothCatalogued && !sameFile) {
    question.upperLine = tr("The following file in your database:");
    question.lowerLine = tr("Resembles this file.  Do you want to keep this file in your database?");
  } else if (bothCatalogued) {
    question.upperLine = tr("The following reference in your database:");
    question.lowerLine = tr("Points to the same file as this reference.  Do you want to keep this reference?");
  } else if (!sameFile) {
    question.upperLine = tr("The following file already exists in your database:");
    question.lowerLine = tr("It resembles the file you are inserting.  Are you sure you want to insert it?");
  } else {
    question.upperLine = tr("The following reference already exists in your database:");
    question.lowerLine = tr("It points to the same file as you are inserting.  Are you sure you want to insert it?");
  }
  // Unticked at first; within one operation the box keeps the state it was left in.
  question.deleteChecked = mDuplicateDelete && !sameFile;
  question.deleteAllowed = !sameFile;
  const TRecordDialogs::DuplicateAnswer answer = recordDialogs().askDuplicate(question);
  mDuplicateDelete = answer.deleteFile;
  if (answer.forAll && answer.result != TModalResult::Cancel) mDuplicateForAll = answer.result;
  if (answer.result == TModalResult::No && answer.deleteFile && !sameFile) (void)deleteFirstDuplicate(first, second);
  return answer.result;
}

bool TdmCatalogData::deleteFirstDuplicate(const QString& first, const QString& second) {
  // The checksum is weak: a file goes to the wastebasket only when another
  // file with the very same bytes stays.
  if (TFileChecksum::sameFile(first, second)) return false;
  if (!TFileChecksum::sameContent(first, second)) {
    mPrompter.warning(tr("The file, %1, was not deleted: its content is not the same as that of %2.").arg(first, second));
    return false;
  }
  if (const TStatus status = TTrash::moveToTrash(first); !status) {
    mPrompter.warning(tr("The file, %1, could not be deleted: %2").arg(first, status.message()));
    return false;
  }
  return true;
}
