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
// survives a crash of the program or the machine. A shared catalog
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
  bool shared = false;    // "TableSharing"
  // With create: a new file is sealed with this key (null: plain).
  std::shared_ptr<const TCipherKey> seal;
};

// The catalog file of a folder ("dir/" + "vkl_file.dat").
QString dataFilePath(const QString& directory);

// Normalises a folder path: absolute, clean, with a trailing "/".
QString normalizeDirectory(const QString& directory);

// True when the folder holds a catalog ("vkl_file.dat").
bool databaseExistsInDirectory(const QString& directory);

// Opens (and with create, makes) the catalog file of a folder; with create the
// tables are created as well. Migrates an older schema.
TStatus open(TSqlDatabase& db, const QString& directory, const Options& options);
// The same for a catalog file by its own path (a copy being made or repaired).
TStatus openFile(TSqlDatabase& db, const QString& file, const Options& options);

// Runs PRAGMA integrity_check; ok when the file is sound, Corrupt with the
// first problems otherwise.
TStatus integrityCheck(TSqlDatabase& db);

// The files that make up the catalog of a folder and exist now: the SQLite
// file, its journal files and "vkl_cust.txt". Names only.
QStringList catalogFiles(const QString& directory);

}  // namespace TCatalogFile
