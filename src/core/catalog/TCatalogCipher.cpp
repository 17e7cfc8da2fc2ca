/*
 * Decides whether a catalog file is sealed by reading its header through SQLite's own file layer,
 * keeps a process-wide list of unlocked keys behind one mutex, and builds the cipher VFS a file is
 * opened through. Every public function starts from readHeader: vfsFor, keyFor and reseal match
 * the header against the session's keys with sessionKey, while unlock turns a password into a key
 * and adds it with remember. reseal copies the catalog with VACUUM INTO through a VFS that seals
 * the copy with the new key. It checks the copy, syncs it, renames it over the original, and only
 * then swaps the keys in the session.
 */
#include "TCatalogCipher.h"

#include "TCatalogFile.h"
#include "common/TCipherVfs.h"
#include "common/TSqlDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace TCatalogCipher {

namespace {

// Guards session(); every read or change of the key list takes it, which is what lets these
// functions run on any thread.
std::mutex gSessionMutex;
// The list is a function-local static, built on first use; callers hold gSessionMutex for as long
// as they use the reference.
std::vector<KeyPtr>& session() {
  static std::vector<KeyPtr> keys;
  return keys;
}

// Reads the header of a sealed file: NotFound when the file is missing or
// empty, Invalid (with no header) when it is a plain file.
//
// The bytes are read through SQLite's own file layer, never through a
// descriptor of our own: closing any descriptor of a file drops every lock
// this process holds on it, so a connection of ours to the same catalog
// would lose its locks, and another process could then checkpoint and remove
// the log under it. SQLite's layer keeps such a descriptor open until the
// locks end.
TStatus readHeader(const QString& file, TCipherPage::Header& header) {
  const QFileInfo info(file);
  // A missing file is NotFound before anything is opened, which is the case vfsFor seals with
  // sealNew.
  if (!info.exists()) return TStatus::notFound(QStringLiteral("%1 does not exist").arg(file));
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  // The layer may read past the name for URI parameters: end it with several zeros.
  const QByteArray name = QFile::encodeName(info.absoluteFilePath()) + QByteArray(4, '\0');
  // Only the VFS knows how large its file object is (szOsFile), so a zeroed buffer of that size is
  // made and used as the sqlite3_file.
  std::vector<char> handle(static_cast<size_t>(vfs->szOsFile), '\0');
  auto* f = reinterpret_cast<sqlite3_file*>(handle.data());
  int flags = 0;
  if (vfs->xOpen(vfs, name.constData(), f, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
    // A failed open may still have set pMethods, and then the handle is closed to release what it
    // holds.
    if (f->pMethods) f->pMethods->xClose(f);
    return TStatus::ioError(QStringLiteral("Cannot read %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
  }
  sqlite3_int64 size = 0;
  int rc = f->pMethods->xFileSize(f, &size);
  QByteArray bytes;
  // A zero-length file skips the read and leaves bytes empty, which is reported as NotFound below.
  if (rc == SQLITE_OK && size > 0) {
    // At most kHeaderSize bytes are read; a shorter file gives fewer bytes, and hasMagic and
    // parseHeader judge that shorter buffer.
    bytes.resize(static_cast<qsizetype>(std::min<sqlite3_int64>(size, TCipherPage::kHeaderSize)));
    rc = f->pMethods->xRead(f, bytes.data(), static_cast<int>(bytes.size()), 0);
  }
  // The handle is closed before rc is checked, so every path after a successful open releases it.
  f->pMethods->xClose(f);
  if (rc != SQLITE_OK) return TStatus::ioError(QStringLiteral("Cannot read %1").arg(file));
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  if (bytes.isEmpty()) return TStatus::notFound(QStringLiteral("%1 is empty").arg(file));
  // No magic means a plain catalog: callers read Invalid as "not sealed" rather than as an error.
  if (!TCipherPage::hasMagic(data, static_cast<size_t>(bytes.size())))
    return TStatus::invalid(QStringLiteral("%1 is not sealed").arg(file));
  // A file with the magic but a bad header fails here; when that result is Corrupt, isSealed still
  // counts the file as sealed.
  return TCipherPage::parseHeader(data, static_cast<size_t>(bytes.size()), header)
      .withContext(QFileInfo(file).fileName());
}

// Returns the first session key whose opens() accepts the header, trying keys in the order they
// were remembered, or null.
KeyPtr sessionKey(const TCipherPage::Header& header) {
  std::lock_guard lock(gSessionMutex);
  for (const KeyPtr& key : session())
    if (key->opens(header)) return key;
  return nullptr;
}

// The number of rows of every table, by name.
TStatus rowCounts(TSqlDatabase& db, std::vector<std::pair<QString, qint64>>& counts) {
  TStatus status;
  TSqlStatement tables =
      db.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"), &status);
  if (!status) return status;
  // All names are read before any count runs, in name order, so two equal catalogs give equal
  // vectors that reseal can compare directly.
  QStringList names;
  while (tables.next()) names << tables.text(0);
  if (!tables.status()) return tables.status();
  counts.clear();
  for (const QString& name : names) {
    // The name is put in double quotes so any table name parses as an identifier.
    TSqlStatement count = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name), &status);
    if (!status) return status;
    // count(*) always yields one row, so no row means the step failed and its status is returned.
    if (!count.next()) return count.status();
    counts.emplace_back(name, count.int64(0));
  }
  return TStatus::ok();
}

// Opens the path only to fsync it; reseal uses it on the new file and then on its folder, so both
// the data and the rename reach the disk.
TStatus syncPath(const QString& path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // errno is saved before close() can change it.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return TStatus::ioError(QStringLiteral("Cannot write %1 to disk: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
  }
  ::close(fd);
  return TStatus::ok();
}

// With any key, opens through a cipher VFS: key seals the main file, and others seals files named
// by their encoded path (reseal uses this so the VACUUM INTO target is sealed). With no key at
// all, SQLite's default VFS is used.
TStatus openThrough(TSqlDatabase& db, const QString& file, TSqlDatabase::OpenMode mode, const KeyPtr& key,
                    const std::map<std::string, KeyPtr>& others = {}) {
  std::shared_ptr<TCipherVfs> vfs;
  if (key || !others.empty()) {
    vfs = TCipherVfs::create(key, others);
    if (!vfs) return TStatus::failed(QStringLiteral("The sealed-file layer could not start"));
  }
  if (TStatus status = db.open(file, mode, vfs ? vfs->name() : nullptr); !status) return status;
  // The connection keeps the VFS alive, since the local shared pointer ends with this function
  // while the connection still opens files through it.
  if (vfs) db.keepAlive(vfs);
  // Temporary storage is kept in memory rather than in temporary files.
  return db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
}

// The name of a reseal's new copy; resealing() tests for it, and reseal removes it both before and
// after its work.
QString resealCopy(const QString& file) { return file + QStringLiteral(".reseal"); }

}  // namespace

bool isSealed(const QString& file) {
  TCipherPage::Header header;
  const TStatus status = readHeader(file, header);
  // Corrupt counts as sealed: readHeader gets that far only after the magic was found.
  return status || status.code() == TStatus::Code::Corrupt;
}

// The header has three outcomes. Sealed needs a session key (Locked otherwise), NotFound takes
// sealNew, and Invalid (plain) keeps the key null. Any other error, such as a damaged header or an
// unreadable file, is returned as is.
TStatus vfsFor(const QString& file, const KeyPtr& sealNew, std::shared_ptr<TCipherVfs>& vfs) {
  vfs.reset();
  TCipherPage::Header header;
  const TStatus status = readHeader(file, header);
  KeyPtr key;
  if (status) {
    key = sessionKey(header);
    if (!key)
      return TStatus::locked(QStringLiteral("The catalog %1 is protected by a password").arg(file));
  } else if (status.code() == TStatus::Code::NotFound) {
    key = sealNew;
  } else if (status.code() != TStatus::Code::Invalid) {
    return status;  // a damaged header, an unreadable file
  }
  // A plain file, or a missing one with no sealNew, is opened without a cipher VFS, and vfs stays
  // null.
  if (!key) return TStatus::ok();
  vfs = TCipherVfs::create(key);
  return vfs ? TStatus::ok() : TStatus::failed(QStringLiteral("The sealed-file layer could not start"));
}

KeyPtr unlock(const QString& file, const QByteArray& password, TStatus* status) {
  TCipherPage::Header header;
  if (TStatus read = readHeader(file, header); !read) {
    if (status) *status = read;
    return nullptr;
  }
  // Only a key that TCipherKey::unlock accepts for this header joins the session.
  KeyPtr key = TCipherKey::unlock(password, header, status);
  if (key) remember(key);
  return key;
}

KeyPtr keyFor(const QString& file) {
  TCipherPage::Header header;
  // Any header failure, including a plain file, gives null.
  return readHeader(file, header) ? sessionKey(header) : nullptr;
}

// The key does not join the session here; reseal adds it once a file is sealed with it.
KeyPtr newKey(const QByteArray& password, TStatus* status) { return TCipherKey::create(password, {}, status); }

void remember(const KeyPtr& key) {
  if (!key) return;
  std::lock_guard lock(gSessionMutex);
  auto& keys = session();
  // A key already held is not added again, so the session keeps one entry per key.
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

void forget(const KeyPtr& key) {
  std::lock_guard lock(gSessionMutex);
  auto& keys = session();
  // Keys are matched by pointer identity, not by content.
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

TStatus reseal(const QString& file, const KeyPtr& newKey, const std::function<void(const QString&)>& step) {
  const auto tell = [&](const QString& text) {
    if (step) step(text);
  };
  // A sealed file needs its key in the session (Locked otherwise). A plain file (Invalid) goes on
  // with oldKey null. Missing, damaged or unreadable files stop here.
  KeyPtr oldKey;
  TCipherPage::Header header;
  if (TStatus read = readHeader(file, header); read) {
    oldKey = sessionKey(header);
    if (!oldKey) return TStatus::locked(QStringLiteral("The catalog %1 is protected by a password").arg(file));
  } else if (read.code() != TStatus::Code::Invalid) {
    return read;
  }
  const QString fresh = resealCopy(file);
  // A copy left by a reseal that stopped midway is removed, journals included, before the new one
  // is written.
  TCatalogFile::removeWithJournals(fresh);

  tell(QStringLiteral("Writing the catalog afresh"));
  std::vector<std::pair<QString, qint64>> before;
  std::vector<std::pair<QString, qint64>> after;
  TSqlDatabase source;
  // The source reads through oldKey, and the same VFS seals the file named fresh with newKey,
  // which is where VACUUM INTO writes.
  TStatus status = openThrough(source, file, TSqlDatabase::OpenMode::ReadWrite, oldKey,
                               {{QFile::encodeName(fresh).toStdString(), newKey}});
  // Exclusive from here to the swap: no other program may change the file
  // while it is copied. Leaving the write-ahead log folds it into the file,
  // so nothing the old file holds stays behind in a log beside it.
  if (status) status = source.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
  if (status) status = source.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
  // While another connection holds the file, the mode can stay "wal"; reading it back catches that
  // and reports the catalog as busy.
  if (status && source.queryValue(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("delete"))
    status = TStatus::failed(QStringLiteral("The catalog is in use by another program"));
  // Row counts are taken before the copy, for comparison with the new file.
  if (status) status = rowCounts(source, before);
  if (status && newKey) {
    // Each page needs kReserve spare bytes for its seal, so room is reserved on main before VACUUM
    // INTO builds the copy's pages.
    int reserve = TCipherPage::kReserve;
    if (sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) != SQLITE_OK)
      status = TStatus::failed(QStringLiteral("Cannot reserve room for the page seals"));
  }
  if (status) status = source.execute(QStringLiteral("VACUUM INTO ?"), fresh);

  if (status) {
    tell(QStringLiteral("Checking the new file"));
    TSqlDatabase check;
    // The copy is reopened read-only with newKey alone, so a copy that key cannot read fails here.
    status = openThrough(check, fresh, TSqlDatabase::OpenMode::ReadOnly, newKey);
    if (status) status = TCatalogFile::integrityCheck(check);
    if (status) status = rowCounts(check, after);
    // For example, a table counted at 120 rows before and 119 in the copy makes the whole reseal
    // fail as Corrupt.
    if (status && after != before)
      status = TStatus::corrupt(QStringLiteral("The new file does not hold every row of the catalog"));
  }
  // With a new key, the copy must begin with a sealed header before it may take the catalog's
  // place.
  if (status && newKey && !isSealed(fresh)) status = TStatus::failed(QStringLiteral("The new file is not sealed"));
  // The copy's bytes reach the disk before the rename makes it the catalog.
  if (status) status = syncPath(fresh, O_RDONLY);
  if (status) {
    tell(QStringLiteral("Replacing the catalog file"));
    // rename swaps the catalog in one step; the folder is then synced so that the new name is
    // itself on disk.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0)
      status = TStatus::ioError(
          QStringLiteral("Cannot replace %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    else
      status = syncPath(QFileInfo(file).absolutePath(), O_RDONLY | O_DIRECTORY);
  }
  // Closing the source ends its exclusive lock. The copy's name is cleared in every case; after a
  // rename, only leftovers under that name remain.
  source.close();
  TCatalogFile::removeWithJournals(fresh);
  if (!status) return status;
  // Only on success does newKey join the session (remember ignores null), and oldKey leaves it
  // unless it is the same key.
  remember(newKey);
  if (oldKey && oldKey != newKey) forget(oldKey);
  return TStatus::ok();
}

bool resealing(const QString& file) { return QFileInfo::exists(resealCopy(file)); }

void wipe(QString& password) {
  // QString holds 16-bit units, so the byte count is size() times sizeof(QChar).
  if (!password.isEmpty()) sodium_memzero(password.data(), static_cast<size_t>(password.size()) * sizeof(QChar));
  password.clear();
}

void wipe(QByteArray& password) {
  if (!password.isEmpty()) sodium_memzero(password.data(), static_cast<size_t>(password.size()));
  password.clear();
}

}  // namespace TCatalogCipher
