// TdmCatalogData: repair, optimisation, backup files, emptying a table and
// the refresh of cached lookups.
#include "TCatalogCipher.h"
#include "TCatalogFile.h"
#include "TCatalogSalvage.h"
#include "TCatalogSchema.h"
#include "TCatalogSql.h"
#include "TdmCatalogData.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSqlDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

namespace {

// Shown after a failed repair; the page explains restoring from a backup.
const char kSupportPage[] = "https://tallyframe.example/support/repair";

// Keeps the damaged file (and its write-ahead log, which belongs to it) as
// "<file>.damaged-<time>", so nothing of the user's is ever deleted.
TStatus keepDamagedFile(const QString& file) {
  const QString kept = file + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) != 0 && !QFile::copy(file, kept))
    return TStatus::ioError(QStringLiteral("Cannot keep a copy of %1").arg(file));
  if (QFileInfo::exists(file + QStringLiteral("-wal")))
    (void)TCatalogFile::moveIntoPlace(file + QStringLiteral("-wal"), kept + QStringLiteral("-wal"), true);
  QFile::remove(file + QStringLiteral("-shm"));
  QFile::remove(file + QStringLiteral("-journal"));
  return TStatus::ok();
}

}  // namespace

namespace {

// Repair and optimise write the catalog anew: where it cannot be written,
// they say so before they start.
TStatus checkWritable(const QString& directory) {
  const QString file = TCatalogFile::dataFilePath(directory);
  if (TCatalogFile::canWrite(file) && TCatalogFile::canWrite(directory)) return TStatus::ok();
  return TStatus::readOnly(QCoreApplication::translate("TdmCatalogData",
                                                       "The catalog in %1 cannot be written (a read-only medium or "
                                                       "no write access).")
                               .arg(TCatalogFile::normalizeDirectory(directory)));
}

}  // namespace

TStatus TdmCatalogData::salvageInto(const QString& directory, TCatalogSalvage::Report& report) {
  if (TStatus writable = checkWritable(directory); !writable) return writable;
  const QString file = TCatalogFile::dataFilePath(directory);
  const QString fresh = file + QStringLiteral(".repair");
  QFile::remove(fresh);
  // The damaged file is held alone while its rows are copied: while another
  // program has it open the repair is refused, and nobody writes to it.
  TSqlDatabase source;
  TCatalogFile::Options sourceOptions;
  sourceOptions.shared = mTableSharing;
  sourceOptions.exclusive = true;
  TStatus opened = TCatalogFile::openFile(source, file, sourceOptions);
  while (opened.code() == TStatus::Code::Locked && tallyframeSessionPassword(file))
    opened = TCatalogFile::openFile(source, file, sourceOptions);
  if (opened.code() == TStatus::Code::Busy || opened.code() == TStatus::Code::ReadOnly) return opened;
  // A catalog with a password is repaired only through its key: read any
  // other way it is noise, and the repaired copy is sealed with it again.
  const bool sealed = TCatalogCipher::isSealed(file);
  if (!opened && sealed) return opened;
  if (!opened) {
    // Even the layout cannot be read; the salvage below still tries table by table.
    if (TStatus raw = source.open(file, TSqlDatabase::OpenMode::ReadWrite); !raw) return raw;
    if (TStatus lock = source.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"));
        lock.code() == TStatus::Code::Busy)
      return lock;
  }
  const TStatus check = TCatalogFile::integrityCheck(source);
  if (check) return TStatus::ok();
  // Only damage is repaired: a check that could not run (a disk error, a
  // catalog in use) changes nothing.
  if (opened && check.code() != TStatus::Code::Corrupt) return check;
  // Reads what is there even where the file is shorter than its header says
  // (a file cut off): SQLite otherwise refuses every read of it.
  (void)source.exec(QStringLiteral("PRAGMA writable_schema = ON"));

  TSqlDatabase target;
  TCatalogFile::Options targetOptions;
  targetOptions.create = true;
  if (sealed) {
    targetOptions.seal = TCatalogCipher::keyFor(file);
    if (!targetOptions.seal) return TStatus::locked(QStringLiteral("The catalog %1 is protected by a password").arg(file));
  }
  if (TStatus status = TCatalogFile::openFile(target, fresh, targetOptions); !status) return status;
  const QString recovered = TCatalogFile::normalizeDirectory(directory) + QString::fromLatin1(TCatalogSalvage::kRecoveredFolder);
  TStatus status = TCatalogSalvage::salvage(source, target, recovered, mProgress, report);
  if (status) status = TCatalogFile::integrityCheck(target);
  if (status) status = target.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  target.close();
  // The recovered entries' folder exists, so that an update finds it
  // available (and leaves its stored files alone).
  if (status && report.recovered > 0) (void)QDir().mkpath(recovered);
  // The damaged file's connection ends before its log is moved aside with it.
  source.close();
  if (status) status = keepDamagedFile(file);
  if (status) status = TCatalogFile::moveIntoPlace(fresh, file, true);
  if (!status) QFile::remove(fresh);
  QFile::remove(fresh + QStringLiteral("-wal"));
  QFile::remove(fresh + QStringLiteral("-shm"));
  log(QStringLiteral("Repair: %1").arg(report.lines().join(QStringLiteral("; "))));
  return status;
}

bool TdmCatalogData::repairDatabase(bool ask) {
  if (ask && mPrompter.confirm(tr("Do you want to repair your database to fix any corruption caused by an "
                                  "incomplete system shutdown?")) != TModalResult::Yes)
    return false;
  const QString dir = mRecord.directory;
  if (dir.isEmpty()) return false;
  if (TCatalogFile::isServer(dir)) {
    // The server keeps its own data whole; mending it is its administrator's work.
    mPrompter.information(tr("%1 is a catalog on a server, which the server keeps whole itself. Should it be "
                             "damaged, its administrator repairs it with the server's own tools or restores "
                             "it from the server's backups; nothing was changed here.").arg(dir));
    return false;
  }
  const bool wasActive = mActive;
  if (wasActive) (void)saveDatabase();
  (void)closeAll();
  TCatalogSalvage::Report report;
  const TStatus status = salvageInto(dir, report);
  mRepairLostRows = report.anythingLost();
  mProgress.hide();
  if (!status) {
    mPrompter.warning(tr("The following error was encountered while repairing your database:") +
                      QStringLiteral("\n\n") + status.message() + QStringLiteral("\n\n") +
                      tr("Please consult our support page at %1 to download an external repair tool.")
                          .arg(QString::fromLatin1(kSupportPage)));
    // Refused because another program had it open: the catalog is as it was.
    if (wasActive && status.code() == TStatus::Code::Busy) (void)loadDatabase(dir);
    return false;
  }
  // What was kept and what was lost, table by table; a loss is a warning.
  const QString completed = tr("Repair of your database has been completed!");
  if (report.tables.isEmpty())
    mPrompter.information(completed);
  else if (mRepairLostRows)
    mPrompter.warning(completed + QStringLiteral("\n\n") + tr("Some rows could not be read and are lost:") +
                      QStringLiteral("\n") + report.lines().join(u'\n'));
  else
    mPrompter.information(completed + QStringLiteral("\n\n") + report.lines().join(u'\n'));
  // A catalog repaired from the menu is usable at once.
  if (wasActive) return loadDatabase(dir);
  return true;
}

bool TdmCatalogData::repairDatabaseIn(const QString& directory) {
  (void)closeAll();
  mRecord = TDBRecord{};
  mRecord.directory = TCatalogFile::normalizeDirectory(directory);
  return repairDatabase(false);
}

bool TdmCatalogData::optimiseOnServer(const QString& title) {
  // The server's own: space of removed rows made reusable and the planner's
  // statistics renewed, table by table, while others go on working.
  (void)saveDatabase();
  const QStringList tables = TCatalogSchema::allTables();
  TStatus status;
  for (qsizetype i = 0; i < tables.size() && status; ++i) {
    mProgress.update(title, tables.at(i), i, tables.size());
    status = mDb.exec(QStringLiteral("VACUUM (ANALYZE) %1").arg(tables.at(i)));
  }
  mProgress.hide();
  if (!status)
    mPrompter.warning(tr("An error was encountered while optimizing your database: ") + QStringLiteral("\n\n") +
                      status.message());
  return status.isOk();
}

bool TdmCatalogData::optimiseDatabase(bool ask) {
  if (!mActive) return false;
  if (ask && mPrompter.confirm(tr("Do you want to optimize your database to reclaim disk space used by the "
                                  "database stored files that you have removed?")) != TModalResult::Yes)
    return false;
  const QString title = tr("Optimizing Tables");
  if (mDb.engine() == TSqlDatabase::Engine::PostgreSQL) return optimiseOnServer(title);
  const QString dir = mRecord.directory;
  if (const TStatus writable = checkWritable(dir); !writable) {
    mPrompter.warning(tr("An error was encountered while optimizing your database: ") + QStringLiteral("\n\n") +
                      writable.message());
    return false;
  }
  const QString file = TCatalogFile::dataFilePath(dir);
  const QString compact = file + QStringLiteral(".optimise");
  const bool shared = mTableSharing;
  // A local catalog is written afresh into a compact copy that then replaces
  // it; a shared one, which others hold open, is compacted in place. Either
  // way a file grows towards the size of the live pages: that is the progress.
  const QString growing = shared ? file + QStringLiteral("-journal") : compact;
  const qint64 expected = qMax<qint64>(1, mDb.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong() *
                                              (mDb.queryValue(QStringLiteral("PRAGMA page_count")).toLongLong() -
                                               mDb.queryValue(QStringLiteral("PRAGMA freelist_count")).toLongLong()));
  const bool wasReadOnly = mRecord.readOnly;
  (void)saveDatabase();
  (void)closeAll();
  QFile::remove(compact);

  mProgress.update(title, title, 0, 100);
  TStatus status;
  std::atomic<bool> done{false};
  // The work runs on its own connection and thread, so that the progress
  // window can let input through without running inside an SQLite callback.
  // That connection holds the catalog alone from start to end: while another
  // program has it open the work is refused, and nobody writes to it while
  // it is compacted. The compact copy is checked and then written back into
  // the same file (one transaction, the same inode and permissions), so a
  // program that waits to open it finds the compacted catalog, never a file
  // that was swapped away under it.
  std::thread worker([&] {
    TSqlDatabase db;
    TCatalogFile::Options options;
    options.shared = shared;
    options.exclusive = true;
    status = TCatalogFile::openFile(db, file, options);
    if (status) status = shared ? db.exec(QStringLiteral("VACUUM")) : db.execute(QStringLiteral("VACUUM INTO ?"), compact);
    if (status && !shared) {
      TSqlDatabase copy;
      status = TCatalogFile::openFile(copy, compact, {});
      if (status) status = TCatalogFile::integrityCheck(copy);
      if (status) status = db.copyFrom(copy);
      copy.close();
      if (status) status = db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    db.close();
    done = true;
  });
  qint64 shown = 0;
  while (!done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const qint64 percent = qMin<qint64>(99, QFileInfo(growing).size() * 100 / expected);
    if (percent > shown) shown = percent;
    mProgress.update(title, title, shown, 100);
  }
  worker.join();

  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(compact + suffix);
  mRecord.directory = dir;
  (void)openAll();
  mRecord.readOnly = false;
  setDBReadOnly(wasReadOnly);
  mProgress.update(title, title, 100, 100);
  mProgress.hide();
  if (!status) {
    mPrompter.warning(tr("An error was encountered while optimizing your database: ") + QStringLiteral("\n\n") +
                      status.message());
    return false;
  }
  emit filesRefreshRequested(true);
  return true;
}

void TdmCatalogData::deleteBackUpFiles() {
  if (mRecord.directory.isEmpty() || !QFileInfo(mRecord.directory).isDir()) return;
  QDir dir(mRecord.directory);
  const QStringList leftovers =
      dir.entryList({QStringLiteral("vkl_file.dat.optimise*"), QStringLiteral("vkl_file.dat.repair*"),
                     QStringLiteral("vkl_file.dat.reseal*")},
                    QDir::Files);
  for (const QString& name : leftovers) dir.remove(name);
}

bool TdmCatalogData::emptyTheTable(const QString& table) {
  if (!mActive || !TCatalogSchema::allTables().contains(table, Qt::CaseInsensitive)) return false;
  if (const TStatus status = mDb.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table.toLower())); !status) {
    mPrompter.warning(tr("Table could not be cleared.  The database may be in use on another system.") +
                      QStringLiteral("\n\n") + status.message());
    return false;
  }
  mChanged = true;
  return true;
}

bool TdmCatalogData::clearDatabase() {
  if (!mActive) return false;
  const QString first =
      tr("WARNING:  This action will delete the entire contents of your database, including:") +
      QStringLiteral("\n\n") +
      tr("- Any Files which you have stored within your database (though not files which are only linked by "
         "your "
         "database") +
      u'\n' + tr("- All Keywords and Descriptions for your files") + QStringLiteral("\n\n") +
      tr("Also if you have given images a false extension, they will not be renamed to their original "
         "filenames") +
      QStringLiteral("\n\n\n") +
      tr("If you want to maintain your keyword list and your database stored files and rename false "
         "extension images "
         "to their original names, select each directory in turn and use the 'Remove' function!") +
      QStringLiteral("\n\n") + tr("Are you sure you want to continue?");
  const QString second = tr("This is your final warning, your entire database will be cleared.  This action "
                            "cannot be reversed.") +
                         QStringLiteral("\n\n") + tr("Are you sure you want to continue?");
  // Yes/No with No as the default: only a typed or clicked Yes clears.
  const int yesNo = TPrompt::Yes | TPrompt::No;
  if (mPrompter.confirm(first, yesNo, {}, {}, TModalResult::No) != TModalResult::Yes ||
      mPrompter.confirm(second, yesNo, {}, {}, TModalResult::No) != TModalResult::Yes)
    return false;

  // A file kept only inside the catalog would be lost with it: each goes back
  // to its folder first, and one that cannot stops the clear.
  QList<qint64> stored;
  {
    TSqlStatement stmt =
        mDb.prepare(QStringLiteral("SELECT FileID FROM vkl_file WHERE StorageMethod = 1 ORDER BY FileID"));
    while (stmt.next()) stored.append(stmt.int64(0));
  }
  for (const qint64 fileID : stored) {
    const std::optional<TFileEntry> entry = fileEntry(fileID);
    const TStatus status = entry ? putStoredFileBack(*entry) : TStatus::notFound(QString::number(fileID));
    if (!status) {
      mPrompter.warning(
          tr("A file stored in your database could not be written back to its folder, so the database "
             "was not cleared.") +
          QStringLiteral("\n\n") + status.message());
      return false;
    }
  }

  const TStatus status = TCatalogSql::runTogether(
      mDb, {"DELETE FROM vkl_dfkw", "DELETE FROM vkl_link", "DELETE FROM vkl_kygp", "DELETE FROM vkl_keyw",
            "DELETE FROM vkl_file_attachment", "DELETE FROM vkl_file_thumb", "DELETE FROM vkl_file_blob",
            "DELETE FROM vkl_file", "DELETE FROM vkl_path"});
  mChanged = true;
  pathsChanged();
  emit keywordListsStale();
  emit linkViewsStale();
  emit filesRefreshRequested(true);
  if (!status) {
    mPrompter.warning(tr("Table could not be cleared.  The database may be in use on another system.") +
                      QStringLiteral("\n\n") + status.message());
    return false;
  }
  return true;
}

void TdmCatalogData::refreshPathFieldCache() { emit pathCacheStale(); }

void TdmCatalogData::refreshGroupFieldCache() { emit groupCacheStale(); }

void TdmCatalogData::resetDatabaseSettings() {
  emit keywordListsStale();
  emit pathCacheStale();
}

void TdmCatalogData::updateDatabase(bool refreshFiles, bool reopenSearch) {
  if (!mActive || (!refreshFiles && !reopenSearch)) return;
  emit filesRefreshRequested(reopenSearch);
}
