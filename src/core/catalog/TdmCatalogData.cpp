#include "TdmCatalogData.h"

#include "TCatalogCipher.h"
#include "TCatalogFile.h"
#include "TCatalogPassword.h"
#include "TCatalogSchema.h"
#include "TFileChecksum.h"
#include "common/TPrompter.h"
#include "common/TProgress.h"
#include "common/TSqlTransaction.h"
#include "common/TTextFile.h"
#include "common/TUnicodeFold.h"
#include "platform/TSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace {

// While the catalog is read-only, the engine itself refuses every change to
// its tables except the Info row, so no command can slip past the check.
int readOnlyAuthorizer(void*, int action, const char* table, const char*, const char* database,
                       const char*) {
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      if (database && qstrcmp(database, "main") != 0) return SQLITE_OK;  // temporary tables
      if (table && (qstricmp(table, TCatalogSchema::kInfoTable) == 0 || qstrnicmp(table, "sqlite_", 7) == 0))
        return SQLITE_OK;
      return SQLITE_DENY;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

}  // namespace

TdmCatalogData::TdmCatalogData(TSettingsStore& settings, TPrompter& prompter, TProgress& progress,
                               TCatalogPaths paths, QObject* parent)
    : QObject(parent), mSettingsCache(settings), mSettings(mSettingsCache), mPrompter(prompter), mProgress(progress), mPaths(std::move(paths)) {
  // The start settings ("TableSharing", "Temperamental") hold for every
  // catalog this module opens, whichever front end made it.
  readStartSettings();
}

TdmCatalogData::~TdmCatalogData() {
  (void)closeAll();
  endPasswordSession();
}

void TdmCatalogData::shutdown() {
  mApplicationClosing = true;
  if (mActive) {
    (void)saveDatabase();
    saveDBLocation();
  }
  saveRecentDatabases();
  deleteBackUpFiles();
  (void)closeAll();
  endPasswordSession();
}

TStatus TdmCatalogData::checkDatabaseName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return TStatus::invalid(tr("Please enter a name for the database"));
  if (trimmed.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
    return TStatus::invalid(tr("The name 'Default' cannot be used please select a new name."));
  if (trimmed.size() > TCatalogSchema::kDBNameSize)
    return TStatus::invalid(tr("The name of a database can have at most %1 characters.").arg(TCatalogSchema::kDBNameSize));
  // The name is a value name under the Databases key, where a slash would
  // start a sub-key.
  if (trimmed.contains(u'/') || trimmed.contains(u'\\'))
    return TStatus::invalid(tr("The name of a database cannot contain '/' or '\\'."));
  return TStatus::ok();
}

TStatus TdmCatalogData::openConnection(const QString& directory, bool create) {
  TCatalogFile::Options options;
  options.create = create;
  options.shared = mTableSharing;
  mFileTableReadOnly = false;
  // The server reports what keeps a catalog there from being opened; it has
  // no file or folder to look at.
  if (TCatalogFile::isServer(directory)) return TCatalogFile::open(mDb, directory, options);
  const QString file = TCatalogFile::dataFilePath(directory);
  TStatus status = TCatalogFile::open(mDb, directory, options);
  while (status.code() == TStatus::Code::Locked && tallyframeSessionPassword(file))
    status = TCatalogFile::open(mDb, directory, options);
  const bool writable = TCatalogFile::canWrite(file) && TCatalogFile::canWrite(directory);
  // A catalog busy with another program's long write (its password being
  // set, changed or removed, an optimise) is busy only for a while: reading
  // it meanwhile as a read-only catalog would show what is about to be
  // replaced, and refuse every change. Busy where the folder can be written
  // is never a read-only medium: the caller is told to try again.
  const bool busy = status.code() == TStatus::Code::Busy && (writable || TCatalogCipher::resealing(file));
  if (!create && !busy && QFileInfo(file).isReadable() &&
      ((!status && TCatalogFile::isEnvironmentFailure(status)) || (status && !writable))) {
    // A catalog on a read-only medium, without write access or on a full
    // disk still opens, for reading; where even that needs what cannot be
    // written (a lock, the log's index), as a file that does not change.
    mDb.close();
    options.readOnly = true;
    TStatus readOnly = TCatalogFile::open(mDb, directory, options);
    if (!readOnly && TCatalogFile::isEnvironmentFailure(readOnly)) {
      options.immutable = true;
      readOnly = TCatalogFile::open(mDb, directory, options);
    }
    if (readOnly || status) status = readOnly;
    mFileTableReadOnly = status.isOk();
  }
  return status;
}

bool TdmCatalogData::openAll() {
  if (mActive) return true;
  TStatus status = mDb.isOpen() ? TStatus::ok() : openConnection(mRecord.directory, false);
  mOpenStatus = status;
  if (!status) {
    log(QStringLiteral("Opening %1 failed: %2").arg(mRecord.directory, status.message()));
    return false;
  }
  clearCaches();
  applyReadOnlyGuard();
  mRecord.encrypted = mDb.engine() == TSqlDatabase::Engine::SQLite && TCatalogCipher::isSealed(mDb.path());
  mActive = true;
  emit catalogOpened();
  return true;
}

void TdmCatalogData::clearCaches() {
  mDirectoryCache = {};
  mRejectedAsDuplicate = false;
  mDuplicateDelete = false;
  mDuplicateForAll.reset();
}

bool TdmCatalogData::closeAll() {
  const bool wasActive = mActive;
  mActive = false;
  // What was looked up in one catalog means nothing in the next.
  clearCaches();
  if (mDb.isOpen() && !mFileTableReadOnly && !mTableSharing && mDb.engine() == TSqlDatabase::Engine::SQLite)
    (void)mDb.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  mDb.close();
  if (wasActive) emit catalogClosed();
  return true;
}

void TdmCatalogData::applyReadOnlyGuard() {
  if (!mDb.isOpen()) return;
  if (mDb.engine() == TSqlDatabase::Engine::PostgreSQL) {
    // Every transaction is read-only but the Info row's (writeInfoRow).
    (void)mDb.exec(mRecord.readOnly ? QStringLiteral("SET default_transaction_read_only = on")
                                    : QStringLiteral("SET default_transaction_read_only = off"));
    return;
  }
  sqlite3_set_authorizer(mDb.handle(), mRecord.readOnly ? readOnlyAuthorizer : nullptr, nullptr);
}

bool TdmCatalogData::loadDatabase(const QString& directory) {
  if (mApplicationClosing) return false;
  QString dir = expandDirectory(directory, mPaths);
  mDialogName.clear();
  if (!serverCatalogAllowed(dir)) return false;

  if (!dir.isEmpty() && !TCatalogFile::databaseExistsInDirectory(dir) &&
      QFileInfo::exists(dir + QString::fromLatin1(TCatalogSchema::kOldGenerationFile))) {
    mPrompter.information(tr("The folder, %1 does not contain a version 5.0 database!").arg(dir));
    if (mPrompter.confirm(tr("Do you want to create or browse for a v5.0 database?")) != TModalResult::Yes)
      return false;
  }
  // A server catalog that cannot be opened says why when it is opened below
  // (the server is down, the login is refused, the database holds no catalog).
  while (dir.isEmpty() || (!TCatalogFile::isServer(dir) && !TCatalogFile::databaseExistsInDirectory(dir))) {
    if (!mPathPrompt) {
      if (!dir.isEmpty()) mPrompter.warning(tr("The folder, %1 does not contain a database.").arg(dir));
      return false;
    }
    QString name;
    QString chosen;
    if (!mPathPrompt(name, true, chosen) || chosen.isEmpty()) return false;
    dir = TCatalogFile::normalizeDirectory(chosen);
    mDialogName = name;
  }

  (void)closeAll();
  endPasswordSession();
  mRecord = TDBRecord{};
  mRecord.directory = dir;
  mCustomFields.clear();

  bool opened = openAll();
  if (!opened) {
    const TStatus status = mOpenStatus;
    if (status.code() == TStatus::Code::Corrupt &&
        mPrompter.confirm(tr("Tallyframe encountered an error while trying to load your database files.  "
                             "Do you want Tallyframe to attempt to repair your database?  Otherwise you "
                             "will may need to restore your database from back up.  See the help file for "
                             "more information.")) == TModalResult::Yes) {
      // A repaired catalog is usable at once: open it again.
      opened = repairDatabase(false) && openAll();
    }
    if (!opened) {
      // A password that was not given has had its own message.
      if (status.code() == TStatus::Code::Busy && TCatalogCipher::resealing(TCatalogFile::dataFilePath(dir)))
        mPrompter.warning(status.message());  // nothing is wrong: it is soon done
      else if (status.code() != TStatus::Code::Corrupt && status.code() != TStatus::Code::Locked)
        mPrompter.warning(tr("Tallyframe encountered an error while trying to load your database files.  "
                             "You may need to restore your database from back up.  See the help file for "
                             "more information") + QStringLiteral("\n\n") + status.message());
      return false;
    }
  }
  if (const TStatus fields = loadCustomFields(); !fields) {
    mPrompter.warning(tr("Tallyframe encountered an error while trying to load your database files.  "
                         "You may need to restore your database from back up.  See the help file for "
                         "more information") + QStringLiteral("\n\n") + fields.message());
    (void)closeAll();
    return false;
  }
  if (mApplicationClosing || !mActive) return false;
  if (mFileTableReadOnly)
    mPrompter.information(tr("The catalog in %1 cannot be written (a read-only medium, no write access or a full "
                             "disk), so it is open for reading only.").arg(dir));
  loadDBSettings();
  if (!mDialogName.isEmpty() && mDialogName != mRecord.name) {
    mRecord.name = mDialogName;
    mChanged = true;
  }
  mRecord.directory = dir;
  return true;
}

bool TdmCatalogData::openDatabase(const QString& directory) {
  if (mActive) (void)saveDatabase();
  const QString dir = expandDirectory(directory, mPaths);
  if (mActive && TCatalogFile::isServer(dir) && dir == mRecord.directory) return true;
  if (mActive && !dir.isEmpty()) {
    const QFileInfo current(mRecord.directory);
    const QFileInfo wanted(dir);
    if (current.exists() && current.canonicalFilePath() == wanted.canonicalFilePath()) return true;
  }
  if (!loadDatabase(dir)) return false;
  addToRecentDatabaseDirectoriesList(mRecord.name);
  resetDatabaseSettings();
  saveDBLocation();
  saveDBLocationInReg(mRecord.name, mRecord.directory);
  return true;
}

bool TdmCatalogData::createDatabase(const QString& directory, const QString& name, bool addExamples) {
  const QString dir = expandDirectory(directory, mPaths);
  if (const TStatus nameOk = checkDatabaseName(name); !nameOk) {
    mPrompter.information(nameOk.message());
    return false;
  }
  if (TCatalogFile::isServer(dir)) return serverCatalogAllowed(dir) && createServerDatabase(dir, name, addExamples);
  if (TCatalogFile::databaseExistsInDirectory(dir)) {
    mPrompter.information(tr("A database cannot be created in the folder, %1, because it already contains "
                             "a Tallyframe database!").arg(dir));
    return false;
  }
  const QString failure = tr("An error was encountered while trying to create a database in the folder, %1!  "
                             "Ensure you have sufficient disk space and write-access to this folder.").arg(dir);
  if (dir.isEmpty() || !QDir().mkpath(dir)) {
    mPrompter.warning(failure);
    return false;
  }
  startNewRecord(dir, name);
  // The catalog is made under a name of its own and takes the catalog's name
  // only once its tables and its Info row are written: a failure (a full
  // disk) leaves no half-made catalog that would refuse the next try.
  const QString file = TCatalogFile::dataFilePath(dir);
  const QString making = file + QStringLiteral(".create");
  TCatalogFile::removeWithJournals(making);
  TCatalogFile::Options options;
  options.create = true;
  options.shared = mTableSharing;
  TStatus status = TCatalogFile::openFile(mDb, making, options);
  if (status) status = writeInfoRow(true);
  if (status && !mTableSharing) status = mDb.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  mDb.close();
  if (status) status = TCatalogFile::moveIntoPlace(making, file, false);
  TCatalogFile::removeWithJournals(making);
  return openCreated(status, dir, name, addExamples, failure);
}

bool TdmCatalogData::openCreated(TStatus status, const QString& location, const QString& name, bool addExamples,
                                 const QString& failure) {
  if (status) status = openConnection(location, false);
  if (!status || !openAll()) {
    mPrompter.warning(failure + QStringLiteral("\n\n") + status.message());
    (void)closeAll();
    mRecord = TDBRecord{};
    return false;
  }
  (void)setDatabaseName(name.trimmed(), QString());
  mChanged = false;
  if (addExamples) (void)doAddExampleEntries();
  return true;
}

void TdmCatalogData::startNewRecord(const QString& location, const QString& name) {
  // The catalog in use is saved before the new one takes its place, as a
  // switch does: its settings and custom fields would be lost otherwise.
  if (mActive) (void)saveDatabase();
  (void)closeAll();
  endPasswordSession();
  mRecord = TDBRecord{};
  mRecord.directory = location;
  mRecord.name = name.trimmed();
  mRecord.createDate = QDateTime::currentDateTime();
  mRecord.lastOpenDate = mRecord.createDate;
  mRecord.volumeBySerial = true;
  mRecord.thumbnailsStored = false;
  mCustomFields.clear();
}

bool TdmCatalogData::serverCatalogAllowed(const QString& location) {
  if (!TCatalogFile::isServer(location)) return true;
  if (const TStatus address = TSqlDatabase::checkServerAddress(location); !address) {
    mPrompter.information(address.message());
    return false;
  }
  if (mServerCatalogs) return true;
  mPrompter.information(tr("%1 is a catalog on a server, which this part of the program cannot use yet. "
                           "tallyframe-cli can create one, show its details, optimise it, copy it to and from a "
                           "folder, and keep its keywords and keyword groups.").arg(location));
  return false;
}

bool TdmCatalogData::createServerDatabase(const QString& address, const QString& name, bool addExamples) {
  startNewRecord(address, name);
  // The tables and the Info row are made in one transaction: a failure
  // leaves the server database as it was.
  TStatus status = mDb.openServer(address);
  int version = 0;
  if (status) status = TCatalogSchema::storedVersion(mDb, version);
  if (status && version > 0) {
    mDb.close();
    mRecord = TDBRecord{};
    mPrompter.information(tr("A database cannot be created in %1, because it already holds a Tallyframe "
                             "database!").arg(address));
    return false;
  }
  if (status) {
    TSqlTransaction tx(mDb);
    status = tx.status();
    if (status) status = TCatalogSchema::createCatalogTables(mDb);
    if (status) status = writeInfoRow(true);
    if (status) status = tx.commit();
  }
  mDb.close();
  return openCreated(status, address, name, addExamples,
                     tr("An error was encountered while trying to create a database in %1!").arg(address));
}

// --- Read-only mode -------------------------------------------------------

void TdmCatalogData::setDBReadOnly(bool readOnly) {
  if (mFileTableReadOnly) readOnly = true;
  if (mRecord.readOnly == readOnly) return;
  mRecord.readOnly = readOnly;
  applyReadOnlyGuard();
  emit keywordListsStale();
}

TStatus TdmCatalogData::setReadOnlyPassword(const QString& password, const QString& currentPassword) {
  // Changing the password of a catalog that is read-only behind it would
  // otherwise lift the protection without knowing it.
  if (mRecord.readOnly && hasReadOnlyPassword() && !checkReadOnlyPassword(currentPassword))
    return TStatus::readOnly(tr("You failed to enter the correct password to read-enable this database"));
  if (password.isEmpty()) {
    mRecord.readOnlyPassword.clear();
  } else {
    const QString hashed = TCatalogPassword::hash(password);
    if (hashed.isEmpty()) return TStatus::failed(tr("The password could not be stored."));
    mRecord.readOnlyPassword = hashed;
  }
  mChanged = true;
  return TStatus::ok();
}

bool TdmCatalogData::checkReadOnlyPassword(const QString& password) const {
  return TCatalogPassword::verify(mRecord.readOnlyPassword, password);
}

bool TdmCatalogData::dbEditingCheck(const QString& command) {
  if (!mActive) {
    mPrompter.information(tr("There is no database open so %1 cannot be performed!").arg(command));
    return false;
  }
  if (mRecord.readOnly) {
    mPrompter.information(tr("The current database is marked read-only so %1 cannot be performed!").arg(command) +
                          QStringLiteral("\n\n") + tr("See Database|Database Info... for more information"));
    return false;
  }
  return true;
}

// --- Custom-field names ---------------------------------------------------

TStatus TdmCatalogData::addCustomField(const QString& name) {
  if (name.trimmed().isEmpty()) return TStatus::invalid(tr("A custom field needs a name."));
  const auto position = std::lower_bound(mCustomFields.begin(), mCustomFields.end(), name,
                                         [](const QString& a, const QString& b) { return TUnicodeFold::compare(a, b) < 0; });
  if (position != mCustomFields.end() && TUnicodeFold::equal(*position, name))
    return TStatus::exists(tr("There is already a custom field called %1.").arg(*position));
  mCustomFields.insert(position, name);
  mChanged = true;
  return TStatus::ok();
}

bool TdmCatalogData::removeCustomField(const QString& name) {
  const qsizetype index = mCustomFields.indexOf(name);
  if (index < 0) return false;
  mCustomFields.removeAt(index);
  mChanged = true;
  return true;
}

TStatus TdmCatalogData::loadCustomFields() {
  mCustomFields.clear();
  if (mDb.engine() == TSqlDatabase::Engine::PostgreSQL) {
    TStatus status;
    TSqlStatement names = mDb.prepare(QStringLiteral("SELECT Name FROM vkl_cust ORDER BY Position"), &status);
    if (!status) return status;
    while (names.next()) (void)addCustomField(names.text(0));
    return names.status();
  }
  const QString path = mRecord.directory + QString::fromLatin1(TCatalogSchema::kCustomFieldFile);
  if (!QFileInfo::exists(path)) return TStatus::ok();
  QStringList lines;
  if (TStatus status = TTextFile::readLines(path, lines); !status) return status;
  // A repeated name in the file is dropped rather than making the catalog unopenable.
  for (const QString& line : lines)
    if (!line.trimmed().isEmpty()) (void)addCustomField(line);
  return TStatus::ok();
}

TStatus TdmCatalogData::saveCustomFields() {
  if (mDb.engine() == TSqlDatabase::Engine::PostgreSQL) {
    TSqlTransaction tx(mDb);
    if (!tx.status()) return tx.status();
    if (TStatus status = settingsWritable(); !status) return status;
    if (TStatus status = mDb.exec(QStringLiteral("DELETE FROM vkl_cust")); !status) return status;
    for (qsizetype i = 0; i < mCustomFields.size(); ++i)
      if (TStatus status = mDb.execute(QStringLiteral("INSERT INTO vkl_cust (Position, Name) VALUES (?, ?)"), i,
                                       mCustomFields.at(i));
          !status)
        return status;
    return tx.commit();
  }
  const QString path = mRecord.directory + QString::fromLatin1(TCatalogSchema::kCustomFieldFile);
  if (mCustomFields.isEmpty() && !QFileInfo::exists(path)) return TStatus::ok();
  return TTextFile::writeLines(path, mCustomFields);
}
