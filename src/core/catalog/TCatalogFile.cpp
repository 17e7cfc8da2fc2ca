#include "TCatalogFile.h"

#include "TCatalogCipher.h"
#include "TCatalogSchema.h"
#include "common/TCipherVfs.h"
#include "common/TSqlDatabase.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

namespace TCatalogFile {

namespace {

// How long a shared catalog waits for another user's lock before it fails.
constexpr int kBusyTimeoutMs = 10000;
// The page cache of a sealed catalog's connection.
constexpr int kSealedCacheKiB = 64 * 1024;
// How many problems integrityCheck() reports.
constexpr int kMaxProblems = 20;

const QStringList kJournalSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")};

TStatus migrate(TSqlDatabase& db, bool readOnly) {
  const int version = db.queryValue(QStringLiteral("PRAGMA user_version")).toInt();
  if (version > TCatalogSchema::kVersion)
    return TStatus::invalid(
        QStringLiteral("The catalog was written by a newer version of the program (schema %1)").arg(version));
  if (version == TCatalogSchema::kVersion || readOnly) return TStatus::ok();
  // Version 0 is a file made before the version was recorded, or a new one:
  // creating what is missing brings both to the current layout.
  return TCatalogSchema::createCatalogTables(db);
}

// A sealed file keeps its temporary data in memory (a temporary file would
// hold it in the clear) and, while still empty, reserves room in every page
// for the page's nonce and tag before SQLite writes the first one. Every page
// read from the file costs a check and a decryption, so a sealed connection
// keeps more pages decrypted in memory: up to kSealedCacheKiB, only as many
// as the catalog has.
TStatus openSealed(TSqlDatabase& db, const QString& file, TSqlDatabase::OpenMode mode,
                   const std::shared_ptr<TCipherVfs>& vfs) {
  if (TStatus status = db.open(file, mode, vfs->name()); !status) return status;
  db.keepAlive(vfs);
  TStatus status = db.exec(QStringLiteral("PRAGMA temp_store = MEMORY; PRAGMA cache_size = -%1").arg(kSealedCacheKiB));
  int reserve = TCipherPage::kReserve;
  if (status && db.queryValue(QStringLiteral("PRAGMA page_count")).toLongLong() == 0 &&
      sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) != SQLITE_OK)
    status = TStatus::failed(QStringLiteral("Cannot reserve room for the page seals in %1").arg(file));
  if (!status) db.close();
  return status;
}

}  // namespace

QString dataFilePath(const QString& directory) {
  return normalizeDirectory(directory) + QString::fromLatin1(TCatalogSchema::kDataFile);
}

QString normalizeDirectory(const QString& directory) {
  if (directory.isEmpty()) return {};
  QString path = QDir::cleanPath(QDir(directory).absolutePath());
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

bool databaseExistsInDirectory(const QString& directory) {
  if (directory.trimmed().isEmpty()) return false;
  return QFileInfo(dataFilePath(directory)).isFile();
}

TStatus open(TSqlDatabase& db, const QString& directory, const Options& options) {
  const QString file = dataFilePath(directory);
  if (!options.create && !QFileInfo(file).isFile())
    return TStatus::notFound(QStringLiteral("%1 holds no catalog").arg(normalizeDirectory(directory)));
  return openFile(db, file, options);
}

TStatus openFile(TSqlDatabase& db, const QString& file, const Options& options) {
  using Mode = TSqlDatabase::OpenMode;
  const Mode mode = options.readOnly ? Mode::ReadOnly : options.create ? Mode::ReadWriteCreate : Mode::ReadWrite;
  std::shared_ptr<TCipherVfs> sealed;
  if (TStatus status = TCatalogCipher::vfsFor(file, options.create ? options.seal : nullptr, sealed); !status)
    return status;
  if (TStatus status = sealed ? openSealed(db, file, mode, sealed) : db.open(file, mode); !status) return status;

  QStringList pragmas;
  if (options.shared)
    pragmas << QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs);
  if (!options.readOnly) {
    pragmas << (options.shared ? QStringLiteral("PRAGMA journal_mode = DELETE")
                               : QStringLiteral("PRAGMA journal_mode = WAL"));
    pragmas << QStringLiteral("PRAGMA synchronous = FULL");
  }
  for (const QString& pragma : pragmas) {
    if (TStatus status = db.exec(pragma); !status) {
      db.close();
      return status;
    }
  }
  // Reading the schema is the first real access: a file that is not a catalog
  // at all fails here rather than on the first query.
  TStatus status = migrate(db, options.readOnly);
  if (status && options.create) status = TCatalogSchema::createCatalogTables(db);
  if (status && !db.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = ?"),
                               QString::fromLatin1(TCatalogSchema::kFileTable))
                      .toBool())
    status = TStatus::corrupt(QStringLiteral("%1 has no file table").arg(file));
  if (!status) db.close();
  return status;
}

TStatus integrityCheck(TSqlDatabase& db) {
  TStatus status;
  TSqlStatement stmt = db.prepare(QStringLiteral("PRAGMA integrity_check(%1)").arg(kMaxProblems), &status);
  if (!status) return status;
  QStringList problems;
  while (stmt.next()) problems << stmt.text(0);
  if (!stmt.status()) return stmt.status();
  if (problems == QStringList{QStringLiteral("ok")}) return TStatus::ok();
  return TStatus::corrupt(problems.join(u'\n'));
}

QStringList catalogFiles(const QString& directory) {
  const QString dir = normalizeDirectory(directory);
  const QString data = QString::fromLatin1(TCatalogSchema::kDataFile);
  QStringList names{data};
  for (const QString& suffix : kJournalSuffixes) names << data + suffix;
  names << QString::fromLatin1(TCatalogSchema::kCustomFieldFile);
  QStringList present;
  for (const QString& name : names)
    if (QFileInfo(dir + name).isFile()) present << name;
  return present;
}

}  // namespace TCatalogFile
