#pragma once

#include "TCatalogPaths.h"
#include "TCatalogSalvage.h"
#include "TDBRecord.h"
#include "TDBRecordAction.h"
#include "TFileRecord.h"
#include "TRecordDialogs.h"
#include "TSettingsRunCache.h"
#include "common/TSqlDatabase.h"
#include "common/TStatus.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TCipherKey;
class TFormatRegistry;
class TPrompter;
class TProgress;
class TSettingsStore;
class TVolumes;
namespace TFileChecksum {
class TContentReader;
}

// The one owner of the open catalog: its SQLite connection, its settings
// (DBRecord), its custom-field names, the list of known catalogs, and the
// operations that open, create, switch, save, repair and optimise it. Every
// other part of the program reaches catalog data through db() while active().
//
// Questions and messages go through the prompter, long work through the
// progress; the Create/Open dialog is reached through setPathPrompt() so the
// core opens no window. Operations report failure in a message (the fixed
// texts of the program) and return false; they never throw.
//
// Main thread only. A thread that reads the catalog opens its own connection
// (TCatalogFile::open).
class TdmCatalogData : public QObject {
  Q_OBJECT
public:
  // Shows the Create/Open dialog: fills name (when one was chosen for a new
  // catalog) and directory, or returns false when it was cancelled.
  using PathPrompt = std::function<bool(QString& name, bool showOpenOption, QString& directory)>;

  TdmCatalogData(TSettingsStore& settings, TPrompter& prompter, TProgress& progress,
                 TCatalogPaths paths = TCatalogPaths::standard(), QObject* parent = nullptr);
  ~TdmCatalogData() override;

  void setPathPrompt(PathPrompt prompt) { mPathPrompt = std::move(prompt); }
  // Lets this module open and create catalogs on a server. Only the work
  // that has been made to run on one asks for it; elsewhere a server catalog
  // is refused with a message saying so.
  void allowServerCatalogs() { mServerCatalogs = true; }
  // Asks for the catalog password (masked; caption "Password Dialog"):
  // the text typed, or nullopt when cancelled. Without one, a catalog with a
  // password cannot be opened.
  using PasswordPrompt = std::function<std::optional<QString>(const QString& caption)>;
  void setPasswordPrompt(PasswordPrompt prompt) { mPasswordPrompt = std::move(prompt); }

  // --- State -------------------------------------------------------------
  bool active() const { return mActive; }          // DBActive
  bool changed() const { return mChanged; }        // DBChanged
  void markChanged() { mChanged = true; }
  bool applicationClosing() const { return mApplicationClosing; }
  bool tableSharing() const { return mTableSharing; }
  const TDBRecord& dbRecord() const { return mRecord; }
  TSqlDatabase& db() { return mDb; }
  const TCatalogPaths& paths() const { return mPaths; }
  TPrompter& prompter() { return mPrompter; }
  TProgress& progress() { return mProgress; }

  // --- Start-up (TdmCatalogData_startup.cpp) -----------------------------
  // The start switches are the program's sorted command line: "/LOG" and
  // "/db:DIR" (see TCommandLine::startSwitches), never raw arguments.
  // The catalog folder to open at start: a "/db:" switch (trimmed, any
  // letter case), else "DBPath" ("%" = the program folder), else the
  // program folder when it holds a catalog, else the default folder.
  static QString resolveStartDirectory(const QStringList& arguments, const TSettingsStore& settings,
                                       const TCatalogPaths& paths);
  // Expands a leading "%" to the program folder and normalises the folder.
  static QString expandDirectory(const QString& directory, const TCatalogPaths& paths);
  // Finds and opens the start catalog; asks whether to end the program when
  // that fails. True when a catalog is open.
  bool dmCatalogDataCreate(const QStringList& arguments);
  // The state folder's "log.txt" while started with "/LOG"; else empty.
  QString logFile() const { return mLogFile; }
  void log(const QString& line);

  // --- Opening, creating, switching --------------------------------------
  bool loadDatabase(const QString& directory);
  // At exit: saves the catalog, writes "DBPath" and the Re-open list, removes
  // leftovers of interrupted work, and closes. The command line does not call
  // it, so scripts never change which catalog the program opens.
  void shutdown();
  bool openDatabase(const QString& directory);
  // directory may be a server's address (TCatalogFile::isServer).
  bool createDatabase(const QString& directory, const QString& name, bool addExamples);
  bool openAll();
  bool closeAll();
  // Refuses a name a catalog cannot have: empty, "Default", too long, or with
  // a folder separator. The message is the one to show.
  static TStatus checkDatabaseName(const QString& name);

  // --- Settings (TdmCatalogData_settings.cpp) ----------------------------
  void loadDBSettings();
  void saveDBSettings();
  bool saveDatabase();
  // The auto-save timer's work: saves when a catalog is open and changed.
  void autoSave();
  void setDescription(const QString& description) { mRecord.description = description; mChanged = true; }
  void setOwner(const QString& owner) { mRecord.owner = owner; mChanged = true; }
  void setUseGroups(bool useGroups) { mRecord.useGroups = useGroups; mChanged = true; }
  void setThumbnailsStored(bool stored) { mRecord.thumbnailsStored = stored; mChanged = true; }

  void saveDBLocation();
  void saveDBLocationInReg(const QString& name, const QString& directory);
  QString loadDBLocationInReg(const QString& name) const;
  bool setDatabaseName(const QString& newName, const QString& oldName);

  // The Re-open list, most recent first; "dbrecent.dat" holds its first 10.
  const QStringList& recentDatabases() const { return mRecent; }
  void addToRecentDatabaseDirectoriesList(const QString& name);
  void removeFromRecentDatabaseDirectoriesList(const QString& name);
  void saveRecentDatabases();

  // --- Catalog password (TdmCatalogData_password.cpp) --------------------
  // The password request while a catalog with a password opens: asks up to
  // three times in all; true when a (non-empty) password was given, and the
  // opening should try again. After the third, tells the user, and with
  // "Temperamental" marks the program closing and asks it to end.
  bool tallyframeSessionPassword(const QString& file);
  // Seals the open catalog with a new password, or with an empty one makes
  // it plain again: the file is written afresh, checked and swapped in.
  bool encryptDatabase(const QString& password);

  // --- Read-only mode ----------------------------------------------------
  // Reopens the catalog read-only or editable (the Info row stays writable).
  void setDBReadOnly(bool readOnly);
  // True when the medium itself cannot be written.
  bool fileTableReadOnly() const { return mFileTableReadOnly; }
  bool hasReadOnlyPassword() const { return !mRecord.readOnlyPassword.isEmpty(); }
  // Stores a new read-only password (hashed); empty clears it. While the
  // catalog is read-only behind a password, the current one must be given.
  TStatus setReadOnlyPassword(const QString& password, const QString& currentPassword = {});
  bool checkReadOnlyPassword(const QString& password) const;
  // Before every editing command: false (after telling the user why) when no
  // catalog is open or it is read-only.
  bool dbEditingCheck(const QString& command);

  // --- Custom-field names ------------------------------------------------
  const QStringList& customFields() const { return mCustomFields; }
  // Adds a name in sorted place; a name equal to one there (any case) is refused.
  TStatus addCustomField(const QString& name);
  bool removeCustomField(const QString& name);

  // --- Example entries (TdmCatalogData_examples.cpp) ---------------------
  bool doAddExampleEntries();

  // --- Maintenance (TdmCatalogData_maintenance.cpp) ----------------------
  bool repairDatabase(bool ask);
  // Repairs the catalog of a folder that is not open (the command line).
  bool repairDatabaseIn(const QString& directory);
  // Whether the last repair could not read every row (it says which tables).
  bool lastRepairLostRows() const { return mRepairLostRows; }
  bool optimiseDatabase(bool ask);
  void deleteBackUpFiles();
  bool emptyTheTable(const QString& table);
  // "Clear Database": after two questions, every file, folder and keyword
  // record goes in one transaction. Files stored inside the catalog are
  // written back to their folders first; when one cannot be, nothing is
  // cleared. False when not cleared (refused, cancelled or failed).
  bool clearDatabase();
  void refreshPathFieldCache();
  void refreshGroupFieldCache();
  void resetDatabaseSettings();
  void updateDatabase(bool refreshFiles, bool reopenSearch);

  // ======================================================================
  // Catalog records. Every change commits when it is made; operations that
  // write several rows do so in one transaction, so a failure leaves the
  // catalog as it was. Messages are the program's fixed texts, shown through
  // the prompter; results follow the program's conventions (false, -1, an
  // empty text, or 6/7/2).

  // Collaborators; the module works without them (system volumes, prompter
  // questions, a registry with nothing switched on) until they are set.
  void setFormatRegistry(const TFormatRegistry* registry) { mFormats = registry; }
  const TFormatRegistry* formatRegistry() const { return mFormats; }
  void setVolumes(const TVolumes* volumes) { mVolumes = volumes; }
  // The volumes set above; null while the system's are asked.
  const TVolumes* volumeSource() const { return mVolumes; }
  void setRecordDialogs(TRecordDialogs* dialogs) { mDialogs = dialogs; }
  TSettingsStore& settings() { return mSettings; }
  // Keeps the settings read still while it lives (one scan of many files).
  [[nodiscard]] TSettingsRunCache::Hold holdSettings() { return TSettingsRunCache::Hold(mSettingsCache); }
  const TSettingsRunCache& settingsRun() const { return mSettingsCache; }

  // --- Source folders (TdmCatalogData_paths.cpp) -------------------------
  struct TSourceFolder {
    qint64 PathID = -1;
    QString Path;        // as stored ("%" form, no trailing "/")
    QString folder;      // expanded, with a trailing "/"
    QString VolumeName;
    QString DriveDisplayName;
  };
  // The leading folder that "%" stands for ("CDRomDrive"), without a trailing "/".
  QString wildcard() const;
  void setWildcard(const QString& value);
  // Normalises a folder for use: drops a "!label!" head, puts the wildcard
  // back for "%", and adds or removes the trailing "/". Blanks are part of
  // the name and stay.
  QString fixpath(const QString& path, bool trailingSlash) const;
  static QString fixpathWith(const QString& path, bool trailingSlash, const QString& wildcard);
  // The stored form: no trailing "/", the wildcard folder replaced by "%".
  QString storedPathForm(const QString& folder) const;
  bool isRemovableFolder(const QString& folder) const;
  // The volume's identity (UUID, or label when the catalog's serial flag is
  // off; the mount point for a volume with neither, such as a tmpfs or a
  // network share), at most 30 characters; defaultValue when it cannot be
  // read. Folders are recorded with kUnknownVolume then.
  QString volumeIdentifier(const QString& folder, const QString& defaultValue) const;
  static inline const QString kUnknownVolume = QStringLiteral("ERROR");
  QString volumeDisplayName(const QString& folder) const;

  qint64 pathToPathID(const QString& folder, const QString& volume = {}, bool useCache = true,
                      bool checkVolume = true);
  // Appends a folder (or rewrites row editPathID): its PathID, -1 on error,
  // -2 when refuseExisting and it is known already.
  qint64 insertpath(const QString& folder, const QString& displayName = {}, qint64 editPathID = 0,
                    bool refuseExisting = false);
  QString pathIDToPath(qint64 pathID);
  // The folder of a PathID, expanded, with a trailing "/"; empty when unknown.
  QString pathIDToFolder(qint64 pathID);
  QList<TSourceFolder> sourceFolders();
  // With sameVolume, every folder recorded on this folder's volume takes the
  // name, unless that volume is unknown ("*Untitled*", kUnknownVolume or no
  // name at all): those folders share nothing but the lack of a name.
  TStatus setDriveDisplayName(qint64 pathID, const QString& displayName, bool sameVolume = false);
  qint64 checkInsertPath(qint64 pathID, QString& fullName, bool offerMove);
  int updateFileOrPathReference(qint64 fileID, const QString& newName, const QString& newFolder);
  int updateFullNameReference(qint64 fileID, const QString& newFullName, bool resetStorage);
  bool updateDBFileName(qint64 fileID, const QString& newFullName, const QString& oldFullName);
  bool renamePathReferenceInDB(const QString& oldFolder, const QString& newFolder, bool moved);
  bool changeSourceDirectory(qint64 pathID, const QString& newFolder);
  bool updateFilesPathID(qint64 oldPathID, qint64 newPathID);
  // The PathIDs that were relocated; empty when none (or cancelled).
  QList<qint64> batchRelocate(const QString& oldFolder, const QString& newFolder);
  bool checkForDBFileInNewFolder(qint64 pathID, const QString& newFolder, bool isCdRom);
  qint64 getFileCountofPathID(qint64 pathID);
  bool deleteSourceDirectory(qint64 pathID, bool returnToNormalStorage, bool reportErrors);
  bool deleteSourceDirectoryAndSubFolders(const QString& folder);
  bool removeMultipleEmptySourceDirectories(const QList<qint64>& pathIDs);
  bool convertSourceDirectories(const QString& oldPrefix, const QString& newPrefix);

  // --- File entries (TdmCatalogData_files.cpp) ---------------------------
  // One File row as lists and the command line read it.
  struct TFileEntry {
    qint64 FileID = -1;
    QString Filename;
    qint64 PathID = -1;
    QString Path;  // expanded folder with a trailing "/"
    QString OriginalExtension;
    int VKLFileType = 0;
    QDateTime FileDate;
    qint64 FileSize = 0;
    int StorageMethod = 0;
    bool KeywordAssigned = false;
    qint32 FileChecksum = 0;
    QString Description;
    QString CustomFields;
    QString fullName() const { return Path + Filename; }
  };
  std::optional<TFileEntry> fileEntry(qint64 fileID);
  // Every entry in FileID order; fails (with the entries read until then)
  // when the catalog cannot be read to the end.
  TStatus fileEntries(QList<TFileEntry>& entries);
  // The same, one entry at a time in one joined read (constant memory), for
  // listings of any size: FileDate is left empty and the stored date text is
  // given instead (TCatalogSchema::isoDateTimeText reads it without time-zone
  // look-ups). A false from visit stops the read.
  TStatus forEachFileEntry(const std::function<bool(const TFileEntry& entry, const QString& storedDate)>& visit);

  void setFileRecordByFileName(TFileRecord& record, const QString& fullName, bool lookup);
  void setRecordDBValues(TFileRecord& record);
  bool insertFileIntoDB(const QString& fullName, qint64 pathID = -1, bool reportUnsupported = true,
                        bool checkFormat = true);
  bool insertFileIntoDB_Record(TFileRecord& record, bool reportUnsupported = true, bool checkFormat = true);
  // Says that a file is not of a supported type and will not be inserted, as
  // an insertion that reports unsupported files does; false when the user
  // chose to stop processing all files.
  bool reportUnsupportedFile(const QString& fullName);
  // A file a folder listing has just shown, new in its folder: insertion
  // takes its size and time from here, and its checksum from checksum()
  // when one is given, instead of asking the disk again. A caller that read
  // the folder's default keywords for the folder as a whole says when there
  // are none, which spares the look-up for each of its files.
  //
  // An import gives the entry's description, written with the row itself
  // (a caption read from the file, where the settings ask for one, still
  // replaces it); fileID, when given, receives the new entry's FileID (-1
  // when none was written).
  struct TListedFile {
    QString fullName;
    qint64 size = -1;
    qint64 mtimeMs = -1;
    std::function<qint32()> checksum;
    bool folderWithoutDefaultKeywords = false;
    QString description;
  };
  bool insertListedFile(const TListedFile& file, qint64 pathID, qint64* fileID = nullptr);
  // The folder a run of insertions was started from: "AddFoldersAsKeywords"
  // takes the names of the folders from it down to each file. Empty (or a
  // file outside it): from the file's highest catalogued folder that has
  // catalogued folders all the way down to the file.
  void setKeywordRoot(const QString& folder) { mKeywordRoot = folder; }
  // Work that follows every new entry once it is written (its category's
  // storage method, its stored thumbnail): set by the layers above the
  // catalog (TInsertionFollowUp), which the catalog does not include.
  void setInsertionFollowUp(std::function<void(qint64 fileID)> followUp) { mInsertionFollowUp = std::move(followUp); }
  // Writes the bytes of an entry stored inside the catalog back to its
  // folder as a linked file, when the entry is removed: set by the storage
  // layer (TFileStorage::attach). Without one they are written here.
  void setStoredContentWriter(std::function<TStatus(qint64 fileID)> writer) {
    mStoredContentWriter = std::move(writer);
  }
  bool insertFileDetailsIntoDB(qint64 fileID, const QString& fullName, bool checkDuplicates);
  // Whether the last insertion was dropped because the user refused a duplicate.
  bool insertionRejectedAsDuplicate() const { return mRejectedAsDuplicate; }
  bool confirminsertfile(TFileRecord& record, bool offerAll);
  // The one-time offers to turn MP3 tags or folder names into keywords, each
  // asked once (until all usage tips are shown again). Insertion asks them;
  // a run over many files asks them before it starts.
  void askInsertionHints(bool mp3Files, bool otherFiles);
  bool removeFileFromDB(const QString& fullName);
  bool removeFileRecord_FileID(qint64 fileID);
  // After a rolled-back change of source folders: forgets the cached folders.
  void forgetPathCache() { pathsChanged(); }
  qint64 locateByFilenamePathID(const QString& name, qint64 pathID);
  qint64 fullNameToFileID(const QString& fullName, int* storageMethod = nullptr);
  QString fileIDToFullName(qint64 fileID);
  QString getDescription(qint64 fileID);
  bool assignDescriptionToFileid(qint64 fileID, const QString& text, bool append);
  bool assignDescriptionToFileRecord(TFileRecord& record, const QString& text, bool append);
  bool assignFileDateToFileID(qint64 fileID, const QDateTime& date);
  using TFieldGrid = QList<QPair<QString, QString>>;
  // Refuses names and values with "=" (in names) or line breaks; false stops a batch.
  bool assignFieldsToFileID(qint64 fileID, const TFieldGrid& grid);
  bool assignFieldsToFileRecord(TFileRecord& record, const TFieldGrid& grid);
  TFieldGrid getCurrentFields(qint64 fileID, bool namesOnly);
  bool copyDBRecord(qint64 fileID, const QString& newFullName);
  std::optional<TDBRecordAction> getActionForExistingDBRecord(const TFileRecord& record, const QString& newFullName);
  bool doActionForExistingDBRecord(TFileRecord& record, const QString& newFullName, TDBRecordAction action);

  // --- Checksums and duplicates (TdmCatalogData_checksums.cpp) -----------
  static qint32 generateFileCheckSum(const QString& fileName);
  bool createCheckSums();
  bool rebuildChecksums();
  // The full name of an entry with that checksum (other than excludeFileID).
  QString findDuplicateFile(qint32 checksum, qint64 excludeFileID = -1);
  // Entries whose files have byte-for-byte the same content, lowest FileID
  // first in each group; checksum 0 never takes part.
  QList<QList<qint64>> duplicateGroups();
  bool findDuplicateFiles();
  TModalResult showDuplicateFileDialog(const QString& first, const QString& second, bool bothCatalogued);
  void resetDuplicateDialogMemory();

  // Mirrors KeywordAssigned into ExtraBoolean1 while the unassigned view
  // hides assigned files at once (TCatalogKeywords writes the flag).
  void setUnassignedViewInstant(bool on) { mMirrorAssigned = on; }
  bool unassignedViewInstant() const { return mMirrorAssigned; }

signals:
  void catalogOpened();
  void catalogClosed();
  // The cached folder lookups must be read again (Path rows changed).
  void pathCacheStale();
  // The cached group names must be read again (Group rows changed).
  void groupCacheStale();
  // The keyword lists and link views must be rebuilt (another catalog, or
  // read-only mode changed).
  void keywordListsStale();
  // The file lists should be read again; reopenSearch: run the live search again.
  void filesRefreshRequested(bool reopenSearch);
  // Keyword assignments or default keywords changed.
  void linkViewsStale();
  // "Temperamental": the catalog password was not given, so the program
  // ends (the main window closes and the application quits).
  void terminateRequested();

private:
  TStatus openConnection(const QString& directory, bool create);
  // The last steps of making a catalog, after status: it is opened as any
  // catalog is and becomes the one in use under its name; on failure the
  // user is told why (failure, then the status's message).
  bool openCreated(TStatus status, const QString& location, const QString& name, bool addExamples,
                   const QString& failure);
  // Saves and closes the catalog in use and starts the record of a new one.
  void startNewRecord(const QString& location, const QString& name);
  // False, after telling the user, for a server catalog where they are not allowed.
  bool serverCatalogAllowed(const QString& location);
  // optimiseDatabase() on a server: VACUUM (ANALYZE) of every table.
  bool optimiseOnServer(const QString& title);
  // createDatabase() on a server.
  bool createServerDatabase(const QString& address, const QString& name, bool addExamples);
  TStatus loadCustomFields();
  TStatus saveCustomFields();
  TStatus writeInfoRow(bool settingsToo);
  // The catalog's own settings (the Info row, the custom-field names) are
  // written while it is read-only: on a server, the transaction just begun
  // is made writable for them.
  TStatus settingsWritable();
  void applyReadOnlyGuard();
  // Forgets every lookup and answer that belongs to the catalog in use.
  void clearCaches();
  void readStartSettings();
  void loadRecentDatabases();
  TStatus salvageInto(const QString& directory, TCatalogSalvage::Report& report);
  TFileEntry entryFromRow(const TSqlStatement& stmt) const;
  // Forgets the session's key and the password attempts.
  void endPasswordSession();

  // Catalog records' helpers.
  const TVolumes& volumes() const;
  TRecordDialogs& recordDialogs();
  void pathsChanged();
  bool addAutomaticKeywords(TFileRecord& record, const QStringList& iptcKeywords, const QStringList& mp3Tags);
  // The folder names that "AddFoldersAsKeywords" gives a file in this folder.
  QStringList folderKeywords(const QString& folder);
  qint64 insertFileRow(TFileRecord& record);
  // What insertion records of a file on disk: its time (null when the file
  // cannot be read), size and, when the settings ask for one, checksum.
  struct TFileDetails {
    QVariant date;
    qint64 size = 0;
    qint32 checksum = 0;
  };
  TFileDetails fileDetails(const QString& fullName);
  // The file insertListedFile is inserting; fileDetails takes what is
  // known of it instead of asking the disk.
  const TListedFile* mListedFile = nullptr;
  qint64 mListedPathID = -1;  // the folder mListedFile was listed in
  QString mKeywordRoot;
  // The duplicate check's read buffers, made on its first use.
  std::unique_ptr<TFileChecksum::TContentReader> mContentReader;
  std::function<void(qint64 fileID)> mInsertionFollowUp;
  std::function<TStatus(qint64 fileID)> mStoredContentWriter;
  // Asks about a catalogued file with the same content when the settings
  // want that check; false when the new entry was dropped for it.
  bool keepDespiteDuplicate(qint64 fileID, const QString& fullName, qint32 checksum);
  // The full name of another entry whose file has the same bytes as this
  // entry's file, or empty. Entries that share the checksum keep a digest of
  // their content, so each file is read once however many collide.
  QString catalogedDuplicateOf(qint64 fileID, const QString& fullName, qint32 checksum);
  TStatus returnToNormalStorage(qint64 fileID);
  // Puts the entry's stored content back on disk and makes the entry a plain
  // linked file, in that order.
  TStatus putStoredFileBack(const TFileEntry& entry);
  TStatus deleteFileRows(qint64 fileID);
  bool deleteFirstDuplicate(const QString& first, const QString& second);

  TSettingsRunCache mSettingsCache;  // the store, kept still during a scan
  TSettingsStore& mSettings;
  TPrompter& mPrompter;
  TProgress& mProgress;
  TCatalogPaths mPaths;
  PathPrompt mPathPrompt;
  PasswordPrompt mPasswordPrompt;
  std::shared_ptr<const TCipherKey> mSessionKey;
  int mPasswordAttempts = 0;
  bool mPasswordCancelled = false;

  TSqlDatabase mDb;
  TDBRecord mRecord;
  QStringList mCustomFields;
  QStringList mRecent;
  QString mLogFile;
  TStatus mOpenStatus;  // why the last openAll() failed
  QString mDialogName;  // a name the Create/Open dialog supplied for the catalog being opened
  bool mActive = false;
  bool mChanged = false;
  bool mApplicationClosing = false;
  bool mTableSharing = false;
  bool mTemperamental = false;
  bool mFileTableReadOnly = false;

  const TFormatRegistry* mFormats = nullptr;
  const TVolumes* mVolumes = nullptr;
  TRecordDialogs* mDialogs = nullptr;
  std::unique_ptr<TRecordDialogs> mPrompterDialogs;
  // The last folder lookup; cleared by every change to the Path table.
  struct {
    QString path;
    QString volume;
    qint64 pathID = -1;
  } mDirectoryCache;
  bool mRejectedAsDuplicate = false;
  bool mRepairLostRows = false;
  bool mMirrorAssigned = false;

  // The duplicate question's memory within one command.
  bool mDuplicateDelete = false;
  std::optional<TModalResult> mDuplicateForAll;
  bool mServerCatalogs = false;
};
