#pragma once

#include "TCatalogPaths.h"
#include "TDBRecord.h"
#include "common/TSqlDatabase.h"
#include "common/TStatus.h"

#include <QObject>
#include <QStringList>

#include <functional>

class TPrompter;
class TProgress;
class TSettingsStore;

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
  // The catalog folder to open at start: a "/db:" first argument (trimmed,
  // any letter case), else "DBPath" ("%" = the program folder), else the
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
  bool optimiseDatabase(bool ask);
  void deleteBackUpFiles();
  bool emptyTheTable(const QString& table);
  void refreshPathFieldCache();
  void refreshGroupFieldCache();
  void resetDatabaseSettings();
  void updateDatabase(bool refreshFiles, bool reopenSearch);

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

private:
  TStatus openConnection(const QString& directory, bool create);
  TStatus loadCustomFields();
  TStatus saveCustomFields();
  TStatus writeInfoRow(bool settingsToo);
  void applyReadOnlyGuard();
  void readStartSettings();
  void loadRecentDatabases();
  TStatus salvageInto(const QString& directory);

  TSettingsStore& mSettings;
  TPrompter& mPrompter;
  TProgress& mProgress;
  TCatalogPaths mPaths;
  PathPrompt mPathPrompt;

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
};
