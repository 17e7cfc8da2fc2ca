#pragma once

#include "common/TStatus.h"

#include <QString>

#include <memory>

class TCipherKey;
class TSqlDatabase;

// Opening the SQLite file of a catalog folder: the one place where that file
// is opened, so that later changes (encryption, URIs) have one home.
//
// A local catalog runs in WAL mode with full sync, so every committed change
// survives a crash of the program or the machine; it waits a few seconds for
// another program's write to end before it reports the catalog as busy. A shared catalog
// ("TableSharing": other users reach it over a network file system, where WAL
// does not work) uses a rollback journal and waits for other users' locks.
// A catalog of an older schema version is migrated on opening; one written by
// a newer version opens read-only or not at all. A catalog sealed with a
// password opens through the key the session holds for it (TCatalogCipher),
// and fails with Locked, untouched, while there is none.
//
// Functions only; any thread, each with its own connection.
namespace TCatalogFile {

struct Options {
  bool create = false;    // create the file when it is missing
  bool readOnly = false;  // open without write access (read-only medium)
  // With readOnly: the file is opened as unchanging, without locks and
  // without its journal files, for a folder where those cannot be made (a
  // read-only medium). Set by itself when the folder cannot be written.
  bool immutable = false;
  // Takes the catalog for this connection alone (SQLite's exclusive locking
  // mode, the lock taken at once): fails with Busy while another connection
  // has it open, and keeps every other opener out until it closes.
  bool exclusive = false;
  bool shared = false;    // "TableSharing"
  // With create: a new file is sealed with this key (null: plain).
  std::shared_ptr<const TCipherKey> seal;
};

// A catalog's location is a folder, or the address of a database on a
// PostgreSQL server ("postgresql://host/dbname"), which the functions below
// take in place of a folder.
bool isServer(const QString& location);

// The catalog file of a folder ("dir/" + "vkl_file.dat"); a server's address as it is.
QString dataFilePath(const QString& directory);

// Normalises a folder path: absolute, clean, with a trailing "/". A server's
// address only loses its surrounding blanks.
QString normalizeDirectory(const QString& directory);

// True when the folder holds a catalog ("vkl_file.dat"), or the server
// database has one.
bool databaseExistsInDirectory(const QString& directory);

// Opens (and with create, makes) the catalog file of a folder; with create the
// tables are created as well. Migrates an older schema. A server catalog is
// opened the same way; a seal (a password) is refused for it.
TStatus open(TSqlDatabase& db, const QString& directory, const Options& options);
// The same for a catalog file by its own path (a copy being made or repaired).
TStatus openFile(TSqlDatabase& db, const QString& file, const Options& options);

// Whether this process may write the file or folder now (its effective
// rights; false on a read-only mount).
bool canWrite(const QString& path);

// True for a failure of the surroundings rather than of the file's contents
// (no write access, disk full, cannot be opened, in use): such a catalog is
// opened for reading, and never offered for repair.
bool isEnvironmentFailure(const TStatus& status);

// True when a change to the file was cut off (a kill, a crash) and its
// rollback journal waits beside it: the next writer rolls it back first, and a
// read-only connection cannot read the file until then.
bool hasHotJournal(const QString& file);
// Rolls back that journal, as any writer would on its first read, and
// changes nothing else (the journal mode stays). ReadOnly where the file or
// its folder cannot be written; Locked for a sealed file without its key.
TStatus rollBackJournal(const QString& file);

// Runs PRAGMA integrity_check; ok when the file is sound, Corrupt with the
// first problems otherwise.
TStatus integrityCheck(TSqlDatabase& db);

// Renames a finished file to its place. With replace it takes the place of
// the file there, keeping that file's permissions and owner (a catalog made
// read-only stays so); without, it fails with Exists when the name is taken.
// The folder is synced, so the new name survives a crash.
TStatus moveIntoPlace(const QString& from, const QString& to, bool replace);

// Removes a catalog file and its journal files (-wal, -shm, -journal): a
// copy left unfinished.
void removeWithJournals(const QString& file);

// The files that make up the catalog of a folder and exist now: the SQLite
// file, its journal files and "vkl_cust.txt". Names only.
QStringList catalogFiles(const QString& directory);

}  // namespace TCatalogFile
