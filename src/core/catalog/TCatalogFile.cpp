#include "TCatalogFile.h"

#include "TCatalogCipher.h"
#include "TCatalogSchema.h"
#include "common/TCipherVfs.h"
#include "common/TSqlDatabase.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
  QVariant value;
  if (TStatus status = scalar(db, QStringLiteral("PRAGMA user_version"), value); !status) return status;
  const int version = value.toInt();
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

bool canWrite(const QString& path) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool isEnvironmentFailure(const TStatus& status) {
  using Code = TStatus::Code;
  return status.code() == Code::ReadOnly || status.code() == Code::IoError || status.code() == Code::Busy;
}

TStatus openFile(TSqlDatabase& db, const QString& file, const Options& options) {
  using Mode = TSqlDatabase::OpenMode;
  // Where the folder cannot be written, SQLite could make neither a lock nor
  // the log's index beside the file: read it as a file nobody changes.
  const bool immutable =
      options.readOnly && (options.immutable || !canWrite(QFileInfo(file).absolutePath()));
  const Mode mode = immutable           ? Mode::Immutable
                    : options.readOnly ? Mode::ReadOnly
                    : options.create   ? Mode::ReadWriteCreate
                                       : Mode::ReadWrite;
  std::shared_ptr<TCipherVfs> sealed;
  if (TStatus status = TCatalogCipher::vfsFor(file, options.create ? options.seal : nullptr, sealed); !status)
    return status;
  if (TStatus status = sealed ? openSealed(db, file, mode, sealed) : db.open(file, mode); !status) return status;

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
  const int folder = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return TStatus::ok();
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
