// Content checksums of the entries and the search for duplicate files.
#include "TFileChecksum.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TProgress.h"
#include "common/TSqlTransaction.h"
#include "platform/TTrash.h"

namespace {

// Checksums are written in batches: one transaction per file would make the
// catalog wait on the disk for every entry.
constexpr int kChecksumBatch = 256;

}  // namespace

qint32 TdmCatalogData::generateFileCheckSum(const QString& fileName) { return TFileChecksum::generate(fileName); }

bool TdmCatalogData::createCheckSums() {
  QList<qint64> ids;
  {
    TSqlStatement stmt = mDb.prepare(
        QStringLiteral("SELECT FileID FROM vkl_file WHERE FileChecksum IS NULL OR FileChecksum = 0 ORDER BY FileID"));
    while (stmt.next()) ids << stmt.int64(0);
  }
  bool completed = true;
  for (qsizetype start = 0; start < ids.size() && completed; start += kChecksumBatch) {
    TSqlTransaction tx(mDb);
    if (!tx.status()) {
      mPrompter.warning(tx.status().message());
      return false;
    }
    for (qsizetype i = start; i < std::min(ids.size(), start + kChecksumBatch); ++i) {
      if (!mProgress.update(tr("Creating Checksums"), tr("Creating checksums for your files"), i + 1, ids.size())) {
        completed = false;
        break;
      }
      // A stored entry whose disk file is gone reads nothing and keeps 0.
      const qint32 checksum = generateFileCheckSum(fileIDToFullName(ids[i]));
      if (checksum != 0 &&
          !mDb.execute(QStringLiteral("UPDATE vkl_file SET FileChecksum = ? WHERE FileID = ?"), checksum, ids[i]))
        completed = false;
    }
    if (!tx.commit()) completed = false;
  }
  if (!ids.isEmpty()) mProgress.hide();
  mChanged = true;
  return completed;
}

bool TdmCatalogData::rebuildChecksums() {
  mProgress.update(tr("Creating Checksums"), tr("Processing..."), 0, TProgress::kNoBar);
  if (!mDb.execute(QStringLiteral("UPDATE vkl_file SET FileChecksum = 0"))) {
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

QList<QList<qint64>> TdmCatalogData::duplicateGroups() {
  QList<QList<qint64>> groups;
  QList<qint64> checksums;
  {
    // Checksum 0 is "none": empty, missing and unreadable files are not alike.
    TSqlStatement stmt = mDb.prepare(QStringLiteral(
        "SELECT FileChecksum FROM vkl_file WHERE FileChecksum <> 0 GROUP BY FileChecksum HAVING count(*) > 1"));
    while (stmt.next()) checksums << stmt.int64(0);
  }
  for (const qint64 checksum : checksums) {
    QList<QPair<qint64, QString>> entries;
    TSqlStatement stmt = mDb.prepare(QStringLiteral("SELECT FileID FROM vkl_file WHERE FileChecksum = ? ORDER BY FileID"));
    stmt.bind(1, checksum);
    while (stmt.next()) entries.append({stmt.int64(0), QString()});
    for (auto& entry : entries) entry.second = fileIDToFullName(entry.first);
    // Entries with one checksum split into groups of equal bytes.
    QList<QList<QPair<qint64, QString>>> alike;
    for (const auto& entry : entries) {
      bool placed = false;
      for (auto& group : alike) {
        const QString& first = group.first().second;
        if (TFileChecksum::sameFile(first, entry.second) || TFileChecksum::sameContent(first, entry.second)) {
          group.append(entry);
          placed = true;
          break;
        }
      }
      if (!placed) alike.append({entry});
    }
    for (const auto& group : alike) {
      if (group.size() < 2) continue;
      QList<qint64> ids;
      for (const auto& entry : group) ids << entry.first;
      groups.append(ids);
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
  question.deleteChecked = !sameFile;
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
