#include "TCatalogFile.h"

#include "TCatalogCipher.h"
#include "TCatalogSchema.h"
#include "common/TCipherVfs.h"
#include "common/TSafeFile.h"
#include "common/TSqlDatabase.h"
#include "common/TTempFolder.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace TCatalogFile {

namespace {

// How long a shared catalog waits for another user's lock before it fails.
constexpr int kBusyTimeoutMs = 10000;
// How long a local catalog waits for another program's write (an add running
// beside a keyword change) before it reports the catalog as busy.
constexpr int kLocalBusyTimeoutMs = 5000;
// The page cache of a sealed catalog's connection.
constexpr int kSealedCacheKiB = 64 * 1024;
// How many problems integrityCheck() reports.
constexpr int kMaxProblems = 20;

const QStringList kJournalSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")};

// A write-ahead log holds more than its header: committed changes that are
// not yet in the file itself.
constexpr qint64 kWalHeaderSize = 32;

// A catalog file and its log copied into the private temporary folder, for
// reading where the log cannot be read in place; removed with the connection.
struct TPrivateCopy {
  QTemporaryDir folder;
  QString file;
  explicit TPrivateCopy(const QString& pattern) : folder(pattern) {}
};

std::shared_ptr<TPrivateCopy> privateCopy(const QString& file, TStatus& status) {
  const QString temp = TTempFolder::path();
  auto copy = std::make_shared<TPrivateCopy>(temp + QStringLiteral("catalog-XXXXXX"));
  if (temp.isEmpty() || !copy->folder.isValid()) {
    status = TStatus::ioError(QStringLiteral("no private temporary folder"));
    return nullptr;
  }
  copy->file = copy->folder.filePath(QFileInfo(file).fileName());
  for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
    QFile from(file + suffix);
    if (!from.copy(copy->file + suffix)) {
      status = TStatus::ioError(from.errorString());
      return nullptr;
    }
  }
  status = TStatus::ok();
  return copy;
}

// The first column of the first row, with the statement's own status: a
// read that fails is an error, never a zero.
TStatus scalar(TSqlDatabase& db, const QString& sql, QVariant& value, const QString& parameter = {}) {
  TStatus status;
  TSqlStatement stmt = db.prepare(sql, &status);
  if (!status) return status;
  if (!parameter.isNull()) stmt.bind(1, parameter);
  value = stmt.next() ? stmt.value(0) : QVariant();
  return stmt.status();
}

TStatus migrate(TSqlDatabase& db, bool readOnly) {
  int version = 0;
  if (TStatus status = TCatalogSchema::storedVersion(db, version); !status) return status;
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
  if (isServer(directory)) return normalizeDirectory(directory);
  return normalizeDirectory(directory) + QString::fromLatin1(TCatalogSchema::kDataFile);
}

bool isServer(const QString& location) { return TSqlDatabase::isServerAddress(location.trimmed()); }

QString normalizeDirectory(const QString& directory) {
  if (directory.isEmpty()) return {};
  if (isServer(directory)) return directory.trimmed();
  QString path = QDir::cleanPath(QDir(directory).absolutePath());
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

bool databaseExistsInDirectory(const QString& directory) {
  if (directory.trimmed().isEmpty()) return false;
  if (isServer(directory)) {
    TSqlDatabase db;
    int version = 0;
    return db.openServer(normalizeDirectory(directory)) && TCatalogSchema::storedVersion(db, version) && version > 0;
  }
  return QFileInfo(dataFilePath(directory)).isFile();
}

namespace {

// A catalog on a server: the server keeps it whole through any failure, so
// what a file catalog does around its file (journal modes, locks, seals,
// read-only copies) has no counterpart. A read-only catalog is opened in
// read-only transactions.
TStatus openServerCatalog(TSqlDatabase& db, const QString& address, const Options& options) {
  if (options.seal)
    return TStatus::invalid(QStringLiteral("A catalog on a server has no password of its own: the server's roles "
                                           "and TLS protect it"));
  if (TStatus status = db.openServer(normalizeDirectory(address)); !status) return status;
  int version = 0;
  TStatus status = TCatalogSchema::storedVersion(db, version);
  if (status && version == 0 && !options.create)
    status = TStatus::notFound(QStringLiteral("%1 holds no catalog").arg(normalizeDirectory(address)));
  // A new catalog is made as an old one is brought up to date.
  if (status) status = migrate(db, options.readOnly);
  if (status && options.readOnly) status = db.exec(QStringLiteral("SET default_transaction_read_only = on"));
  if (!status) db.close();
  return status;
}

}  // namespace

TStatus open(TSqlDatabase& db, const QString& directory, const Options& options) {
  if (isServer(directory)) return openServerCatalog(db, directory, options);
  const QString file = dataFilePath(directory);
  if (!options.create && !QFileInfo(file).isFile())
    return TStatus::notFound(QStringLiteral("%1 holds no catalog").arg(normalizeDirectory(directory)));
  return openFile(db, file, options);
}

bool canWrite(const QString& path) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool isEnvironmentFailure(const TStatus& status) {
  using Code = TStatus::Code;
  return status.code() == Code::ReadOnly || status.code() == Code::IoError || status.code() == Code::Busy;
}

namespace {

// openFile() without the word on a reseal.
TStatus openCatalogFile(TSqlDatabase& db, const QString& file, const Options& options) {
  using Mode = TSqlDatabase::OpenMode;
  // Where the folder cannot be written, SQLite could make neither a lock nor
  // the log's index beside the file: read it as a file nobody changes.
  const bool immutable =
      options.readOnly && (options.immutable || !canWrite(QFileInfo(file).absolutePath()));
  Mode mode = immutable           ? Mode::Immutable
              : options.readOnly ? Mode::ReadOnly
              : options.create   ? Mode::ReadWriteCreate
                                 : Mode::ReadWrite;
  std::shared_ptr<TCipherVfs> sealed;
  if (TStatus status = TCatalogCipher::vfsFor(file, options.create ? options.seal : nullptr, sealed); !status)
    return status;
  // Read as unchanging, the file alone would hide the changes still in its
  // log (a writer killed, then the medium made read-only): file and log are
  // read together from a private copy.
  QString path = file;
  std::shared_ptr<TPrivateCopy> copy;
  if (immutable && QFileInfo(file + QStringLiteral("-wal")).size() > kWalHeaderSize) {
    TStatus copied;
    copy = privateCopy(file, copied);
    if (!copy)
      return TStatus::readOnly(QStringLiteral("The latest changes to the catalog %1 are in its log (%1-wal), which "
                                              "cannot be read where it is, and no private copy could be made (%2)")
                                   .arg(file, copied.message()));
    path = copy->file;
    mode = Mode::ReadOnly;
  }
  if (TStatus status = sealed ? openSealed(db, path, mode, sealed) : db.open(path, mode); !status) return status;
  if (copy) db.keepAlive(copy);

  QStringList pragmas;
  if (options.exclusive) pragmas << QStringLiteral("PRAGMA locking_mode = EXCLUSIVE");
  pragmas << QStringLiteral("PRAGMA busy_timeout = %1").arg(options.shared ? kBusyTimeoutMs : kLocalBusyTimeoutMs);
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
  // The lock is taken now, not at the first write, so that a catalog in use
  // is refused before any work starts; exclusive locking mode keeps it.
  if (options.exclusive && !options.readOnly) {
    if (TStatus status = db.exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT")); !status) {
      db.close();
      return status;
    }
  }
  // Reading the schema is the first real access: a file that is not a catalog
  // at all fails here rather than on the first query.
  TStatus status = migrate(db, options.readOnly);
  if (status && options.create) status = TCatalogSchema::createCatalogTables(db);
  QVariant fileTables;
  if (status)
    status = scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = ?"), fileTables,
                    QString::fromLatin1(TCatalogSchema::kFileTable));
  if (status && !fileTables.toBool()) status = TStatus::corrupt(QStringLiteral("%1 has no file table").arg(file));
  if (!status) db.close();
  return status;
}

}  // namespace

TStatus openFile(TSqlDatabase& db, const QString& file, const Options& options) {
  TStatus status = openCatalogFile(db, file, options);
  // Busy while a password is set, changed or removed: that ends by itself,
  // and the catalog is then a different file.
  if (status.code() == TStatus::Code::Busy && TCatalogCipher::resealing(file))
    return TStatus::busy(QStringLiteral("The catalog %1 is being re-sealed (its password is being set, changed or "
                                        "removed); try again when that is done.")
                             .arg(file));
  return status;
}

bool hasHotJournal(const QString& file) {
  return QFileInfo(file + QStringLiteral("-journal")).size() > 0;
}

TStatus rollBackJournal(const QString& file) {
  if (!canWrite(file) || !canWrite(QFileInfo(file).absolutePath()))
    return TStatus::readOnly(QStringLiteral("%1 cannot be written").arg(file));
  std::shared_ptr<TCipherVfs> sealed;
  if (TStatus status = TCatalogCipher::vfsFor(file, nullptr, sealed); !status) return status;
  TSqlDatabase db;
  TStatus status = sealed ? openSealed(db, file, TSqlDatabase::OpenMode::ReadWrite, sealed)
                          : db.open(file, TSqlDatabase::OpenMode::ReadWrite);
  if (status) status = db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kLocalBusyTimeoutMs));
  QVariant tables;
  if (status) status = scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_schema"), tables);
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

TStatus moveIntoPlace(const QString& from, const QString& to, bool replace) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  const auto failure = [&] {
    return TStatus::ioError(QStringLiteral("Cannot put %1 in place of %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
  };
  if (replace) {
    struct stat old{};
    if (::stat(target.constData(), &old) == 0) {
      if (::chmod(source.constData(), old.st_mode & 07777) != 0) return failure();
      if (geteuid() == 0 && ::chown(source.constData(), old.st_uid, old.st_gid) != 0) return failure();
    }
    if (::rename(source.constData(), target.constData()) != 0) return failure();
  } else if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return TStatus::exists(QStringLiteral("%1 exists already").arg(to));
    return failure();
  }
  (void)TSafeFile::syncFolder(QFileInfo(to).absolutePath());
  return TStatus::ok();
}

void removeWithJournals(const QString& file) {
  QFile::remove(file);
  for (const QString& suffix : kJournalSuffixes) QFile::remove(file + suffix);
}

QStringList catalogFiles(const QString& directory) {
  if (isServer(directory)) return {};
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
