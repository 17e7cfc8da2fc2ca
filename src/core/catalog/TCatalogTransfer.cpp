/*
 * Copies, moves and trashes a whole closed catalog, one folder at a time. copy() snapshots the
 * source with VACUUM INTO into a ".copy" file next to the target's data file. It then reopens that
 * file, checks its integrity and that every table's row count matches the source, and copies the
 * custom-field file. Only then does it rename the part file into place, and on any failure it
 * removes what it wrote. move() is copy() followed by deleting the source's files, and remove()
 * sends each catalog file to the trash.
 */
#include "TCatalogTransfer.h"

#include "TCatalogFile.h"
#include "TCatalogSchema.h"
#include "common/TSafeFile.h"
#include "common/TSqlDatabase.h"
#include "platform/TTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TCatalogTransfer {

namespace {

// Row counts of every table, to compare a copy with its source.
TStatus rowCounts(TSqlDatabase& db, QList<qint64>& counts) {
  // Counts are appended in the order allTables() gives, so two lists compare equal only table by
  // table; any table that cannot be counted ends the check with its status.
  for (const QString& table : TCatalogSchema::allTables()) {
    TStatus status;
    TSqlStatement stmt = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table), &status);
    if (!status) return status;
    if (!stmt.next()) return stmt.status();
    counts << stmt.int64(0);
  }
  return TStatus::ok();
}

}  // namespace

TStatus copy(const QString& sourceDirectory, const QString& targetDirectory) {
  const QString source = TCatalogFile::normalizeDirectory(sourceDirectory);
  const QString target = TCatalogFile::normalizeDirectory(targetDirectory);
  if (!TCatalogFile::databaseExistsInDirectory(source))
    return TStatus::notFound(QStringLiteral("%1 holds no catalog").arg(source));
  if (TCatalogFile::databaseExistsInDirectory(target))
    return TStatus::exists(QStringLiteral("%1 already holds a catalog").arg(target));
  // A target folder that does not exist yet has an empty canonical path and so never matches here.
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
    return TStatus::invalid(QStringLiteral("The source and the destination are the same folder"));
  if (!QDir().mkpath(target)) return TStatus::ioError(QStringLiteral("Cannot create %1").arg(target));

  const QString finalFile = TCatalogFile::dataFilePath(target);
  const QString partFile = finalFile + QStringLiteral(".copy");
  // A part file left behind by an interrupted copy is cleared first, because VACUUM INTO refuses
  // to write into an existing non-empty file.
  QFile::remove(partFile);
  TSqlDatabase from;
  TCatalogFile::Options readOnly;
  readOnly.readOnly = true;
  TStatus status = TCatalogFile::open(from, source, readOnly);
  QList<qint64> sourceCounts;
  if (status) status = rowCounts(from, sourceCounts);
  if (status) status = from.execute(QStringLiteral("VACUUM INTO ?"), partFile);
  from.close();
  if (status) {
    TSqlDatabase copy;
    QList<qint64> copyCounts;
    status = TCatalogFile::openFile(copy, partFile, {});
    if (status) status = TCatalogFile::integrityCheck(copy);
    if (status) status = rowCounts(copy, copyCounts);
    if (status && copyCounts != sourceCounts)
      status = TStatus::corrupt(QStringLiteral("The copy does not hold every row of the catalog"));
    // Rollback-journal mode lets the finished data file stand alone; the removals at the end clear
    // any side files that opening the part file left.
    if (status) status = copy.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
  }
  const QString custom = QString::fromLatin1(TCatalogSchema::kCustomFieldFile);
  if (status && QFileInfo::exists(source + custom)) {
    QFile file(source + custom);
    status = file.open(QIODevice::ReadOnly) ? TSafeFile::write(target + custom, file.readAll())
                                            : TStatus::ioError(QStringLiteral("Cannot read %1").arg(file.fileName()));
  }
  // The rename comes last, so a data file appears at the target only after it has been checked and
  // the custom file has been written.
  if (status && !QFile::rename(partFile, finalFile))
    status = TStatus::ioError(QStringLiteral("Cannot create %1").arg(finalFile));
  if (!status) {
    QFile::remove(partFile);
    QFile::remove(target + custom);
  }
  QFile::remove(partFile + QStringLiteral("-wal"));
  QFile::remove(partFile + QStringLiteral("-shm"));
  return status;
}

TStatus move(const QString& sourceDirectory, const QString& targetDirectory) {
  if (TStatus status = copy(sourceDirectory, targetDirectory); !status) return status;
  const QString source = TCatalogFile::normalizeDirectory(sourceDirectory);
  // The copy is complete and checked: only now do the source's files go.
  // The SQLite file goes last, so an interrupted move never leaves journals
  // without their catalog.
  QStringList files = TCatalogFile::catalogFiles(source);
  files.removeAll(QString::fromLatin1(TCatalogSchema::kDataFile));
  files << QString::fromLatin1(TCatalogSchema::kDataFile);
  for (const QString& name : files)
    if (!QFile::remove(source + name))
      return TStatus::ioError(QStringLiteral("The catalog was copied, but %1 could not be removed").arg(source + name));
  return TStatus::ok();
}

TStatus remove(const QString& directory) {
  const QString dir = TCatalogFile::normalizeDirectory(directory);
  if (!TCatalogFile::databaseExistsInDirectory(dir)) return TStatus::notFound(QStringLiteral("%1 holds no catalog").arg(dir));
  for (const QString& name : TCatalogFile::catalogFiles(dir))
    if (TStatus status = TTrash::moveToTrash(dir + name); !status) return status;
  return TStatus::ok();
}

}  // namespace TCatalogTransfer
