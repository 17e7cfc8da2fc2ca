// TdmCatalogData: the catalog's settings (Info row, custom-field file), the
// known catalogs under the Databases key, "DBPath" and the Re-open list.
#include "TCatalogFile.h"
#include "TCatalogPassword.h"
#include "TCatalogSchema.h"
#include "TCatalogSettingNames.h"
#include "TRecentCatalogs.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TSqlTransaction.h"
#include "platform/TSettingsStore.h"

#include <QFileInfo>

using namespace TCatalogSettingNames;

namespace {

// Days before this one (day 10000 of the old calendar) are not real creation dates.
const QDate kEarliestCreateDate(1927, 5, 18);

}  // namespace

// Reads the first Info row in rowid order and has three outcomes: a row fills mRecord; a failed
// query warns, but only while a catalog is active; no row at all gives defaults and marks the
// catalog changed so the next save writes the row.
void TdmCatalogData::loadDBSettings() {
  TStatus status;
  TSqlStatement row = mDb.prepare(
      QStringLiteral("SELECT DBName, DBDescription, ExtraBoolean1, ExtraBoolean2, Owner, DBRecord, UseGroups,"
                     " CreateDate, LastOpenDate FROM vkl_info ORDER BY rowid LIMIT 1"),
      &status);
  if (status && row.next()) {
    mRecord.name = row.text(0);
    mRecord.description = row.text(1);
    mRecord.thumbnailsStored = row.int64(2) != 0;
    mRecord.volumeBySerial = row.int64(3) != 0;
    mRecord.owner = row.text(4);
    const QString stored = row.text(5);
    // A read-only device forces read-only whatever is stored, but a stored password is still kept
    // in the record so that a later save does not lose it.
    if (mFileTableReadOnly) {
      mRecord.readOnlyPassword = TCatalogPassword::isNone(stored) ? QString() : stored;
      mRecord.readOnly = false;
      setDBReadOnly(true);
    } else if (!TCatalogPassword::isNone(stored)) {
      mRecord.readOnlyPassword = stored;
      setDBReadOnly(true);
    } else {
      mRecord.readOnlyPassword.clear();
      setDBReadOnly(false);
    }
    mRecord.useGroups = row.int64(6) != 0;
    const QDate created = TCatalogSchema::parseDate(row.text(7));
    // For example, a stored day before 1927-05-18, or text that does not parse, gives the current
    // time. Any other day becomes midnight of that day.
    mRecord.createDate = created.isValid() && created >= kEarliestCreateDate ? QDateTime(created, QTime(0, 0))
                                                                              : QDateTime::currentDateTime();
    const QDateTime lastOpen = TCatalogSchema::parseDateTime(row.text(8));
    mRecord.lastOpenDate = lastOpen.isValid() ? lastOpen : QDateTime::currentDateTime();
    return;
  }
  // This tells a failed prepare or step apart from an empty table; only the empty table goes on to
  // the defaults below.
  if (!status || !row.status()) {
    if (mActive) mPrompter.warning(tr("An error was encountered loading your database settings!"));
    return;
  }
  // No Info row (a catalog whose creation was cut short): defaults, written at the next save.
  mRecord.createDate = QDateTime::currentDateTime();
  mRecord.lastOpenDate = mRecord.createDate;
  // No password is stored here, so only the device decides whether the catalog is read-only.
  setDBReadOnly(mFileTableReadOnly);
  mChanged = true;
}

// Runs in one transaction: makes sure the Info row exists, then updates the fields that are always
// kept. With settingsToo it also updates the editable ones. It returns the first status that
// fails, or the commit's status.
TStatus TdmCatalogData::writeInfoRow(bool settingsToo) {
  // A value is written only where it changed: a run that changed nothing
  // then commits nothing, and makes the disk wait for nothing.
  TSqlTransaction tx(mDb);
  if (!tx.status()) return tx.status();
  // On PostgreSQL this must run before any query in the transaction, so it comes straight after
  // the transaction opens.
  if (TStatus status = settingsWritable(); !status) return status;
  // The row is found by its name, its key.
  QVariant id = mDb.queryValue(QStringLiteral("SELECT DBName FROM vkl_info ORDER BY rowid LIMIT 1"));
  if (!id.isValid()) {
    const QString name = mRecord.name.isEmpty() ? QStringLiteral("<unnamed>") : mRecord.name;
    if (TStatus status = mDb.execute(QStringLiteral("INSERT INTO vkl_info (DBName) VALUES (?)"), name); !status)
      return status;
    // The updates below must match the row just inserted, not the name the record may carry later.
    id = name;
  }
  // An empty password is stored as the marker, which loadDBSettings reads back as no password
  // through isNone.
  const QString stored = mRecord.readOnlyPassword.isEmpty() ? QString::fromLatin1(TCatalogPassword::kNoPasswordMarker)
                                                            : mRecord.readOnlyPassword;
  const qint64 files = mDb.queryValue(QStringLiteral("SELECT count(*) FROM vkl_file")).toLongLong();
  // Only the day is stored, so a second save on the same day with the same password, file count
  // and UseGroups matches no row in the IS NOT test and writes nothing.
  mRecord.lastOpenDate = QDateTime::currentDateTime();
  if (TStatus status = mDb.execute(
          QStringLiteral("UPDATE vkl_info SET DBRecord = ?1, ExtraInteger = ?2, LastOpenDate = ?3, UseGroups = ?4"
                         " WHERE DBName = ?5 AND (DBRecord IS NOT ?1 OR ExtraInteger IS NOT ?2 OR LastOpenDate IS NOT ?3"
                         " OR UseGroups IS NOT ?4)"),
          stored, files, TCatalogSchema::dateText(mRecord.lastOpenDate.date()), mRecord.useGroups, id);
      !status)
    return status;
  // This update must come after the first one: it may rename the row, and the first update's WHERE
  // still needs the old name held in id.
  if (settingsToo) {
    const QString name = mRecord.name.isEmpty() ? QStringLiteral("<unnamed>") : mRecord.name;
    if (TStatus status = mDb.execute(
            QStringLiteral("UPDATE vkl_info SET DBName = ?1, DBDescription = ?2, ExtraBoolean1 = ?3, ExtraBoolean2 = ?4,"
                           " Owner = ?5, UseGroups = ?6, CreateDate = ?7 WHERE DBName = ?8 AND (DBName IS NOT ?1"
                           " OR DBDescription IS NOT ?2 OR ExtraBoolean1 IS NOT ?3 OR ExtraBoolean2 IS NOT ?4"
                           " OR Owner IS NOT ?5 OR UseGroups IS NOT ?6 OR CreateDate IS NOT ?7)"),
            name, mRecord.description, mRecord.thumbnailsStored, mRecord.volumeBySerial, mRecord.owner,
            mRecord.useGroups, TCatalogSchema::dateText(mRecord.createDate.date()), id);
        !status)
      return status;
  }
  return tx.commit();
}

// Only a read-only catalog on PostgreSQL needs its transaction switched to read-write; every other
// case succeeds without a statement.
TStatus TdmCatalogData::settingsWritable() {
  if (mDb.engine() == TSqlDatabase::Engine::PostgreSQL && mRecord.readOnly)
    return mDb.exec(QStringLiteral("SET TRANSACTION READ WRITE"));
  return TStatus::ok();
}

// Does nothing when no catalog is active or the device is read-only.
void TdmCatalogData::saveDBSettings() {
  if (!mActive || mFileTableReadOnly) return;
  // The read-only state, the file count and the date are kept even for a
  // read-only catalog; the rest only when it may be edited.
  (void)writeInfoRow(false);
  if (mRecord.readOnly) return;
  if (const TStatus status = writeInfoRow(true); !status)
    mPrompter.warning(tr("An error was encountered saving your database settings!") + QStringLiteral("\n\n") +
                      status.message());
}

// Returns whether everything was saved. On a read-only device it returns true only when nothing
// had changed, and it clears mChanged so autoSave does not repeat the notice.
bool TdmCatalogData::saveDatabase() {
  if (!mActive) return false;
  if (mFileTableReadOnly) {
    // Nothing can have changed unless something tried to.
    const bool changed = mChanged;
    if (changed)
      mPrompter.information(tr("Your database is stored on a read-only device so database changes will not be saved."));
    mChanged = false;
    return !changed;
  }
  saveDBSettings();
  // Only the custom fields and the checkpoint feed status; saveDBSettings reports its own errors.
  TStatus status = saveCustomFields();
  // Every change is already committed; a checkpoint folds the journal into
  // the catalog file so that a copy of the file alone is complete.
  if (status && !mTableSharing && mDb.engine() == TSqlDatabase::Engine::SQLite)
    status = mDb.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
  // A failed save leaves the catalog marked changed, so the next autoSave tries again.
  mChanged = !status.isOk();
  if (!status)
    mPrompter.warning(tr("Error encountered when writing database settings.  If you have converted your storage "
                         "method see the help section on Non-standard strorage conversion") +
                      QStringLiteral("\n\n") + status.message());
  return status.isOk();
}

void TdmCatalogData::autoSave() {
  // The result is dropped because saveDatabase already warns the user.
  if (mActive && mChanged) (void)saveDatabase();
}

// A catalog inside the program folder is stored as '%' plus the rest of its path, which
// expandDirectory turns back at start. The program folder itself is stored as empty, and start-up
// then picks the program folder if it holds a catalog.
void TdmCatalogData::saveDBLocation() {
  if (mRecord.directory.isEmpty()) return;
  const QString dir = TCatalogFile::normalizeDirectory(mRecord.directory);
  const QString program = TCatalogFile::normalizeDirectory(mPaths.programFolder);
  QString value = dir;
  if (!program.isEmpty() && dir == program)
    value.clear();
  else if (!program.isEmpty() && dir.startsWith(program))
    value = u'%' + dir.mid(program.size());
  mSettings.writeString({}, QString::fromLatin1(kDBPath), value);
  if (const TStatus status = mSettings.sync(); !status)
    mPrompter.warning(tr("Error encountered while saving your database location to the Registry.  If you cannot "
                         "load your database copy it to the Tallyframe program directory") +
                      QStringLiteral("\n\n") + status.message());
}

// Records a catalog's folder under its name in the Databases group. Empty names are skipped, and a
// failed sync is ignored.
void TdmCatalogData::saveDBLocationInReg(const QString& name, const QString& directory) {
  if (name.isEmpty()) return;
  mSettings.writeString(QString::fromLatin1(kDatabasesGroup), name, directory);
  (void)mSettings.sync();
}

QString TdmCatalogData::loadDBLocationInReg(const QString& name) const {
  return mSettings.readString(QString::fromLatin1(kDatabasesGroup), name);
}

// An empty name becomes "<unnamed>", as in writeInfoRow. The old name leaves the recent list, but
// its Databases entry stays. This always returns true.
bool TdmCatalogData::setDatabaseName(const QString& newName, const QString& oldName) {
  const QString name = newName.isEmpty() ? QStringLiteral("<unnamed>") : newName;
  if (!oldName.isEmpty()) removeFromRecentDatabaseDirectoriesList(oldName);
  mRecord.name = name;
  mChanged = true;
  saveDBLocationInReg(name, mRecord.directory);
  addToRecentDatabaseDirectoriesList(name);
  return true;
}

void TdmCatalogData::addToRecentDatabaseDirectoriesList(const QString& name) {
  mRecent = TRecentCatalogs::withFirst(mRecent, name);
}

// removeAll drops every copy of the name, not only the first.
void TdmCatalogData::removeFromRecentDatabaseDirectoriesList(const QString& name) { mRecent.removeAll(name); }

// A missing file leaves mRecent as it is. A file that cannot be read is deleted and the list
// emptied, so the same bad file does not fail on every start.
void TdmCatalogData::loadRecentDatabases() {
  const QString path = mPaths.userData + QString::fromLatin1(TRecentCatalogs::kFileName);
  if (!QFileInfo::exists(path)) return;
  if (!TRecentCatalogs::read(path, mRecent)) {
    mRecent.clear();
    QFile::remove(path);
  }
}

void TdmCatalogData::saveRecentDatabases() {
  // Without a user data folder nothing is written; a failed write is ignored.
  if (mPaths.userData.isEmpty()) return;
  (void)TRecentCatalogs::write(mPaths.userData + QString::fromLatin1(TRecentCatalogs::kFileName), mRecent);
}
