/*
 * Lists, extracts, deletes and adds ZIP entries through libzip, opening the archive from mPath
 * afresh for each operation. list turns each entry's stat into a TZipEntry and records a refusal
 * for unsafe names and symbolic links. extract picks entries by name, checks the declared total
 * against mSizeCap and tests the password before writing anything, then Extractor writes below a
 * descriptor held on the target folder. remove and add first lock the archive and clear temporary
 * copies left by an interrupted writer, then stage their changes in libzip and write them through
 * WriteProgress::close, which reports progress and lets the user cancel.
 */
#include "TZipArchive.h"

#include "catalog/TCatalogCipher.h"
#include "common/TFileLock.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

// zip_discard frees the handle without writing staged changes, so a handle that is never
// successfully closed leaves the archive on disk as it was.
struct ZipDiscard {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

// A file descriptor that closes itself.
class Fd {
public:
  explicit Fd(int fd = -1) : mFd(fd) {}
  ~Fd() {
    if (mFd >= 0) ::close(mFd);
  }
  Fd(Fd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
  // Swapping hands the previously held descriptor to other, so the temporary in an assignment such
  // as out = Fd(...) closes it.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(mFd, other.mFd);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return mFd; }
  bool valid() const { return mFd >= 0; }
  // Gives up ownership so that the caller can close the descriptor itself and check the result.
  int release() { return std::exchange(mFd, -1); }

private:
  int mFd;
};

// The password as libzip wants it; wiped when it goes out of scope.
class PasswordBytes {
public:
  explicit PasswordBytes(const QString& password) : mBytes(password.toUtf8()) {}
  ~PasswordBytes() { TCatalogCipher::wipe(mBytes); }
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;
  // An empty password gives null, which openEntry treats as opening the entry without a password.
  const char* get() const { return mBytes.isEmpty() ? nullptr : mBytes.constData(); }

private:
  QByteArray mBytes;
};

// QFile::encodeName gives the name in the local file-system encoding that the POSIX calls expect.
QByteArray native(const QString& name) { return QFile::encodeName(name); }

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// This overload is for a failed zip_open, where only an error code exists and no zip_t.
QString zipError(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

int zipErrorCode(zip_t* zip) { return zip_error_code_zip(zip_get_error(zip)); }
QString zipError(zip_t* zip) { return QString::fromUtf8(zip_error_strerror(zip_get_error(zip))); }

bool isPasswordError(int code) { return code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD; }

// Opens an entry for reading (password: null for a plain one). An entry
// whose encryption or compression libzip cannot undo is refused here, with
// libzip's own error code: libzip's opening would fail too, on a path that
// leaks what it had made for the entry.
zip_file_t* openEntry(zip_t* zip, zip_uint64_t index, const char* password) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // When the stat fails, no check is made here and libzip's own open decides.
  if (zip_stat_index(zip, index, 0, &stat) == 0) {
    int refused = ZIP_ER_OK;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE &&
        !zip_encryption_method_supported(stat.encryption_method, 0))
      refused = ZIP_ER_ENCRNOTSUPP;
    else if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0))
      refused = ZIP_ER_COMPNOTSUPP;
    if (refused != ZIP_ER_OK) {
      zip_error_set(zip_get_error(zip), refused, 0);
      return nullptr;
    }
  }
  return password ? zip_fopen_index_encrypted(zip, index, 0, password) : zip_fopen_index(zip, index, 0);
}

ZipHandle openZip(const QString& path, int flags, TStatus& status) {
  int code = ZIP_ER_OK;
  // On failure, code holds libzip's reason. A missing file is reported as notFound so that callers
  // can tell it apart from other failures.
  zip_t* zip = zip_open(native(path).constData(), flags, &code);
  if (!zip) {
    const QString text = TZipArchive::tr("An error was encountered opening the zip file, %1.").arg(path) +
                         QStringLiteral(" (") + zipError(code) + u')';
    status = code == ZIP_ER_NOENT ? TStatus::notFound(text) : TStatus::failed(text);
  }
  return ZipHandle(zip);
}

bool readEntry(zip_t* zip, quint64 index, TZipEntry& entry) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip, index, ZIP_FL_ENC_GUESS, &stat) != 0) return false;
  // Sizes above qint64's range are held at its maximum so the conversion never turns negative.
  constexpr auto most = static_cast<zip_uint64_t>(std::numeric_limits<qint64>::max());
  entry.index = index;
  entry.name = QString::fromUtf8(stat.name ? stat.name : "");
  entry.size = (stat.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(std::min(stat.size, most)) : 0;
  entry.packedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(std::min(stat.comp_size, most)) : 0;
  // Without a valid mtime, modified stays invalid and writeFile leaves the file's time as it is.
  if (stat.valid & ZIP_STAT_MTIME) entry.modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
  entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
  entry.folder = entry.name.endsWith(u'/') || entry.name.endsWith(u'\\');
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // The upper 16 bits of Unix external attributes hold the file mode, so symbolic links are
  // detected only in entries made on Unix.
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX)
    entry.symlink = S_ISLNK(static_cast<mode_t>(attributes >> 16));
  const TStatus name = TZipArchive::checkEntryName(entry.name);
  // A refused entry is still listed, and extract reports it as skipped with this reason.
  if (!name) entry.refused = name.message();
  else if (entry.symlink) entry.refused = TZipArchive::tr("it is a symbolic link");
  return true;
}

QString skippedLine(const QString& name, const QString& reason) { return name + QStringLiteral(": ") + reason; }

// Removes what a writer of the archive left when it was stopped midway: its
// temporary copy "name.XXXXXX" (six letters or digits) beside it, of this
// user, holding the start of a ZIP or nothing. Called with the archive's
// lock held, so no writer is at work on it.
void removeLeftovers(const QString& path) {
  const QFileInfo archive(path);
  const QString name = archive.fileName();
  const QDir folder(archive.absolutePath());
  for (const QFileInfo& left : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString tail = left.fileName().mid(name.size() + 1);
    if (left.fileName().size() != name.size() + 7 || !left.fileName().startsWith(name + u'.') ||
        left.isSymLink() || left.ownerId() != ::getuid() ||
        !std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
      continue;
    QFile file(left.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray start = file.read(4);
    // Only an empty file or one that starts with a ZIP local header or end-record signature is
    // deleted; any other content is kept.
    if (start.isEmpty() || start == QByteArray("PK\x03\x04", 4) || start == QByteArray("PK\x05\x06", 4))
      (void)QFile::remove(left.absoluteFilePath());
  }
}

// The entries that the names choose, in archive order; a name that ends a
// folder's path takes everything below it. Names that match nothing are
// skipped in the result.
QList<TZipEntry> choose(const QList<TZipEntry>& all, const QStringList& names, TZipResult& result) {
  // An empty list of names means every entry.
  if (names.isEmpty()) return all;
  QSet<quint64> chosen;
  for (const QString& name : names) {
    // "docs" selects the entry "docs" and everything under "docs/", but not "docsX/a".
    const QString below = name.endsWith(u'/') ? name : name + u'/';
    bool found = false;
    for (const TZipEntry& entry : all) {
      if (entry.name != name && !entry.name.startsWith(below)) continue;
      found = true;
      // The set keeps an entry chosen by two overlapping names from appearing twice.
      chosen.insert(entry.index);
    }
    if (!found) result.skipped.append(skippedLine(name, TZipArchive::tr("not in the archive")));
  }
  QList<TZipEntry> entries;
  for (const TZipEntry& entry : all)
    if (chosen.contains(entry.index)) entries.append(entry);
  return entries;
}

// What to do about an item that already exists: replace it, leave it, or stop.
enum class Clash { Replace, Skip, Stop };

// Replace and Skip answer without asking. Under Ask, Yes replaces, No skips, and any other answer
// stops the run.
Clash askClash(TZipArchive::Overwrite overwrite, TPrompter& prompter, const QString& question) {
  switch (overwrite) {
    case TZipArchive::Overwrite::Replace: return Clash::Replace;
    case TZipArchive::Overwrite::Skip: return Clash::Skip;
    case TZipArchive::Overwrite::Ask: break;
  }
  switch (prompter.confirm(question, TPrompt::Yes | TPrompt::No | TPrompt::Cancel | TPrompt::All,
                           QStringLiteral("zip-replace"), {}, TModalResult::No)) {
    case TModalResult::Yes: return Clash::Replace;
    case TModalResult::No: return Clash::Skip;
    case TModalResult::Cancel: break;
  }
  return Clash::Stop;
}

// Reports libzip's progress while an archive is written, and lets the user cancel.
struct WriteProgress {
  TProgress* progress;
  QString title;
  QString message;

  // libzip reports progress as a fraction from 0 to 1, scaled here to thousandths, so 0.37 becomes
  // 370 of 1000. Cancelling goes through onCancel rather than through this return value.
  static void onProgress(zip_t*, double done, void* state) {
    auto* self = static_cast<WriteProgress*>(state);
    (void)self->progress->update(self->title, self->message, static_cast<qint64>(done * 1000), 1000);
  }
  // A nonzero return makes libzip abandon zip_close with ZIP_ER_CANCELLED.
  static int onCancel(zip_t*, void* state) { return static_cast<WriteProgress*>(state)->progress->cancelled() ? 1 : 0; }

  // Writes the archive; the original stays as it was unless this succeeds.
  TStatus close(ZipHandle& zip, const QString& failure) {
    zip_register_progress_callback_with_state(zip.get(), 0.01, &WriteProgress::onProgress, nullptr, this);
    zip_register_cancel_callback_with_state(zip.get(), &WriteProgress::onCancel, nullptr, this);
    // A successful zip_close frees the handle, so it is released to keep ZipDiscard from freeing
    // it again. After a failure the handle stays owned and is discarded unwritten.
    if (zip_close(zip.get()) == 0) {
      (void)zip.release();
      return TStatus::ok();
    }
    if (zipErrorCode(zip.get()) == ZIP_ER_CANCELLED) return TStatus::cancelled();
    return TStatus::failed(failure + QStringLiteral(" (") + zipError(zip.get()) + u')');
  }
};

// Writes the chosen entries below one folder, which it holds open so that
// nothing outside it can be reached through a link swapped in meanwhile.
class Extractor {
public:
  Extractor(zip_t* zip, int root, const QString& password, qint64 cap, qint64 total, TProgress& progress,
            TPrompter& prompter, TZipArchive::Overwrite overwrite, TZipResult& result)
      : mZip(zip), mRoot(root), mPassword(password), mCap(cap), mTotal(total), mProgress(progress),
        mPrompter(prompter), mOverwrite(overwrite), mResult(result) {}

  // False when the whole run must stop (mResult.status says why).
  bool extract(const TZipEntry& entry) {
    // Entries that failed the name check never reach here, so parts is filled and not empty.
    QStringList parts;
    (void)TZipArchive::checkEntryName(entry.name, &parts);
    // "a/b/c.txt" opens folders a and b and writes c.txt. A folder entry "a/b/" opens both a and
    // b.
    const QStringList folders = entry.folder ? parts : parts.mid(0, parts.size() - 1);
    QString problem;
    Fd folder = openFolders(folders, problem);
    if (!folder.valid()) return skip(entry, problem);
    if (entry.folder) {
      mResult.done.append(entry.name);
      return true;
    }
    return writeFile(entry, folder.get(), parts.last());
  }

private:
  // Returning true lets the run go on to the next entry; stop returns false to end it.
  bool skip(const TZipEntry& entry, const QString& reason) {
    mResult.skipped.append(skippedLine(entry.name, reason));
    return true;
  }
  bool stop(TStatus status) {
    mResult.status = std::move(status);
    return false;
  }

  // Opens (creating where missing) each folder in turn; a link or a file in
  // the way is refused, never followed.
  Fd openFolders(const QStringList& folders, QString& problem) {
    // Works on a duplicate so that replacing current never closes mRoot.
    Fd current(::fcntl(mRoot, F_DUPFD_CLOEXEC, 0));
    for (const QString& name : folders) {
      const QByteArray bytes = native(name);
      // An existing name is accepted here; the openat below then refuses it if it is a link or not
      // a folder.
      if (::mkdirat(current.get(), bytes.constData(), 0777) != 0 && errno != EEXIST) {
        problem = systemError(errno);
        return Fd();
      }
      Fd next(::openat(current.get(), bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.valid()) {
        problem = errno == ELOOP || errno == ENOTDIR
                      ? TZipArchive::tr("%1 is a symbolic link or not a folder").arg(name)
                      : systemError(errno);
        return Fd();
      }
      current = std::move(next);
    }
    return current;
  }

  bool writeFile(const TZipEntry& entry, int folder, const QString& name) {
    const QByteArray leaf = native(name);
    // New files only: never through a link, never over something there.
    Fd out(::openat(folder, leaf.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    QByteArray written = leaf;
    bool replacing = false;
    if (!out.valid()) {
      if (errno != EEXIST) return skip(entry, systemError(errno));
      // The existing item is inspected without following a link, so only a real folder blocks the
      // write at this step.
      struct stat existing {};
      if (::fstatat(folder, leaf.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return skip(entry, TZipArchive::tr("a folder of that name exists"));
      switch (askClash(mOverwrite, mPrompter,
                       TZipArchive::tr("The file %1 already exists.  Do you want to replace it?").arg(entry.name))) {
        case Clash::Skip: return skip(entry, TZipArchive::tr("a file of that name exists and was kept"));
        case Clash::Stop: return stop(TStatus::cancelled());
        case Clash::Replace: break;
      }
      // The new content goes to a fresh file beside it and is renamed over it.
      for (int n = 1; !out.valid() && n < 1000; ++n) {
        written = '.' + leaf + ".part" + QByteArray::number(n);
        out = Fd(::openat(folder, written.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid() && errno != EEXIST) break;
      }
      if (!out.valid()) return skip(entry, systemError(errno));
      replacing = true;
    }
    const TStatus copied = copy(entry, out.get());
    if (copied && entry.modified.isValid()) {
      // UTIME_OMIT leaves the access time alone; only the modification time is set to the entry's.
      const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(entry.modified.toSecsSinceEpoch()), 0}};
      (void)::futimens(out.get(), times);
    }
    const bool closed = ::close(out.release()) == 0;
    // A new file is written straight to its final name; a replacement is renamed over the old file
    // only after it has been written and closed without error.
    if (copied && closed && (!replacing || ::renameat(folder, written.constData(), folder, leaf.constData()) == 0)) {
      mResult.done.append(entry.name);
      return true;
    }
    // errno is saved before unlinkat can change it. The unlink removes only the file this call
    // created, either the new leaf or the .part file.
    const int error = errno;
    ::unlinkat(folder, written.constData(), 0);
    if (copied) return skip(entry, systemError(error));
    // A wrong password, a cancel or the size cap ends the whole run; damage or an I/O error skips
    // just this entry.
    switch (copied.code()) {
      case TStatus::Code::Locked:
      case TStatus::Code::Cancelled:
      case TStatus::Code::Invalid: return stop(copied);
      default: return skip(entry, copied.message());
    }
  }

  TStatus copy(const TZipEntry& entry, int out) {
    // The password goes only to encrypted entries.
    ZipFile file(openEntry(mZip, entry.index, entry.encrypted ? mPassword.get() : nullptr));
    if (!file) {
      const int code = zipErrorCode(mZip);
      if (isPasswordError(code)) return TStatus::locked(TZipArchive::tr("The password is not correct."));
      return TStatus::failed(zipError(mZip));
    }
    std::array<char, 1 << 16> buffer{};
    qint64 entryWritten = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
      if (n == 0) return TStatus::ok();
      if (n < 0) {
        const int code = zip_error_code_zip(zip_file_get_error(file.get()));
        // A wrong old-style password may pass the header check and fail only here.
        if (isPasswordError(code) || (entry.encrypted && code == ZIP_ER_CRC))
          return TStatus::locked(TZipArchive::tr("The password is not correct."));
        return TStatus::corrupt(QString::fromUtf8(zip_file_strerror(file.get())));
      }
      mWritten += n;
      // mWritten counts bytes across every entry of the run, so the cap bounds the whole
      // extraction and not each file.
      if (mWritten > mCap) return TStatus::invalid(capMessage(mCap));
      // An entry that inflates beyond the size it declares is damaged or built to fill the disk.
      entryWritten += n;
      // An entry that declares 1000 bytes fails as soon as its running total reaches 1001.
      if (entryWritten > entry.size)
        return TStatus::corrupt(TZipArchive::tr("the entry is damaged: it holds more than the %1 bytes it declares")
                                    .arg(entry.size));
      for (qint64 done = 0; done < n;) {
        // Repeats partial writes until all n bytes are out, retrying when a signal interrupts a
        // write.
        const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return TStatus::ioError(systemError(errno));
        done += w;
      }
      // A false return from update is the user's cancel.
      if (!mProgress.update(TZipArchive::tr("Extracting"), entry.name, mWritten, mTotal))
        return TStatus::cancelled();
    }
  }

public:
  // The cap is shown in whole MB: 2147483648 bytes shows as 2048.
  static QString capMessage(qint64 cap) {
    return TZipArchive::tr("The archive expands to more than %1 MB, the most that one extraction may write; "
                           "it was stopped (the archive may be built to fill the disk).")
        .arg(cap / (1024 * 1024));
  }

private:
  zip_t* mZip;
  int mRoot;
  // The extractor's own copy of the password, wiped when the extractor is destroyed.
  PasswordBytes mPassword;
  qint64 mCap;
  qint64 mTotal;
  qint64 mWritten = 0;
  TProgress& mProgress;
  TPrompter& mPrompter;
  TZipArchive::Overwrite mOverwrite;
  TZipResult& mResult;
};

}  // namespace

TZipArchive::TZipArchive(QString path) : mPath(std::move(path)) {}

// The password is wiped from memory before the object goes.
TZipArchive::~TZipArchive() { TCatalogCipher::wipe(mPassword); }

// Backslashes count as separators, empty parts and "." parts are dropped, and ".." is refused
// anywhere. "./a//b\c" gives [a, b, c], while "a/../b" is refused.
TStatus TZipArchive::checkEntryName(const QString& name, QStringList* components) {
  QString path = name;
  path.replace(u'\\', u'/');
  if (path.startsWith(u'/'))
    return TStatus::invalid(tr("the name %1 is an absolute path").arg(name));
  if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter())
    return TStatus::invalid(tr("the name %1 starts with a drive").arg(name));
  QStringList parts;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u"..") return TStatus::invalid(tr("the name %1 leads out of its folder").arg(name));
    if (part.contains(QChar(0))) return TStatus::invalid(tr("the name %1 contains a NUL character").arg(name));
    if (part != u".") parts.append(part);
  }
  if (parts.isEmpty()) return TStatus::invalid(tr("the entry has no name"));
  // components is filled only when the name passes.
  if (components) *components = parts;
  return TStatus::ok();
}

void TZipArchive::setPassword(const QString& password) {
  // The old password is wiped before it is replaced.
  TCatalogCipher::wipe(mPassword);
  mPassword = password;
}

TStatus TZipArchive::list(QList<TZipEntry>& entries) const {
  entries.clear();
  TStatus status;
  ZipHandle zip = openZip(mPath, ZIP_RDONLY, status);
  if (!zip) return status;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    TZipEntry entry;
    if (!readEntry(zip.get(), static_cast<quint64>(i), entry)) {
      // One entry that cannot be read empties the whole list and fails the listing.
      entries.clear();
      return TStatus::corrupt(tr("Error encountered opening the zip.") + QStringLiteral(" (") + zipError(zip.get()) + u')');
    }
    entries.append(entry);
  }
  return TStatus::ok();
}

TZipResult TZipArchive::extract(const QStringList& names, const QString& folder, TProgress& progress,
                                TPrompter& prompter, Overwrite overwrite) const {
  TZipResult result;
  QList<TZipEntry> all;
  result.status = list(all);
  if (!result.status) return result;
  const QList<TZipEntry> chosen = choose(all, names, result);

  QList<TZipEntry> work;
  qint64 total = 0;
  for (const TZipEntry& entry : chosen) {
    if (!entry.refused.isEmpty()) {
      result.skipped.append(skippedLine(entry.name, entry.refused));
      continue;
    }
    work.append(entry);
    // The sum stops at qint64's maximum instead of overflowing, and that still fails the cap check
    // below.
    total = entry.size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max()
                                                                     : total + entry.size;
  }
  // What the archive says it holds is checked before anything is written;
  // what is really written is counted as well, since those sizes can lie.
  if (total > mSizeCap) {
    result.status = TStatus::invalid(Extractor::capMessage(mSizeCap));
    return result;
  }

  // The archive is opened again because the handle list used was freed when it returned.
  ZipHandle zip = openZip(mPath, ZIP_RDONLY, result.status);
  if (!zip) return result;
  // A missing or wrong password stops the run before anything is written.
  {
    // Opening each encrypted file entry once finds a wrong password early. Only password errors
    // stop the run here; other open failures surface when the entry is copied.
    const PasswordBytes password(mPassword);
    for (const TZipEntry& entry : work) {
      if (!entry.encrypted || entry.folder) continue;
      if (mPassword.isEmpty()) {
        result.status = TStatus::locked(tr("%1 is protected by a password.").arg(entry.name));
        return result;
      }
      const ZipFile file(openEntry(zip.get(), entry.index, password.get()));
      if (!file && isPasswordError(zipErrorCode(zip.get()))) {
        result.status = TStatus::locked(tr("The password is not correct."));
        return result;
      }
    }
  }

  // The target folder is created first. Its descriptor then anchors every write, so each later
  // path is resolved relative to it.
  if (!QDir().mkpath(folder)) {
    result.status = TStatus::ioError(tr("Error encountered extracting your zip.") + u' ' +
                                     tr("The folder %1 cannot be created.").arg(folder));
    return result;
  }
  const Fd root(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    result.status = TStatus::ioError(tr("Error encountered extracting your zip.") + u' ' + systemError(errno));
    return result;
  }
  Extractor extractor(zip.get(), root.get(), mPassword, mSizeCap, total, progress, prompter, overwrite, result);
  for (const TZipEntry& entry : work) {
    // Shows the current entry without a bar, and doubles as a cancel check before each entry.
    if (!progress.update(tr("Extracting"), entry.name, -1, TProgress::kNoBar)) {
      result.status = TStatus::cancelled();
      break;
    }
    // A false return ends the run with the reason already in result.status; otherwise the status
    // from list stays.
    if (!extractor.extract(entry)) break;
  }
  return result;
}

TZipResult TZipArchive::remove(const QStringList& names, TProgress& progress) const {
  TZipResult result;
  TFileLock lock;
  // The lock keeps another writer away, and it is held until the archive has been written.
  result.status = lock.lock(mPath);
  if (!result.status) return result;
  removeLeftovers(mPath);
  QList<TZipEntry> all;
  result.status = list(all);
  if (!result.status) return result;
  const QList<TZipEntry> chosen = choose(all, names, result);
  // When only some names miss, they are already listed in skipped and the rest are deleted.
  if (chosen.isEmpty()) {
    result.status = TStatus::notFound(tr("None of the named entries is in %1.").arg(mPath));
    return result;
  }
  const QString failure = tr("An error was encountered deleting files from your zip.");
  if (chosen.size() == all.size()) {
    // An archive with no entries is still an archive: write the bare end
    // record rather than let the file vanish.
    QSaveFile file(mPath);
    // 22 bytes: the end-record signature and 18 zero bytes, which is a valid archive with no
    // entries. QSaveFile replaces the file only on commit.
    const QByteArray empty = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    if (!file.open(QIODevice::WriteOnly) || file.write(empty) != empty.size() || !file.commit()) {
      result.status = TStatus::ioError(failure + u' ' + file.errorString());
      return result;
    }
  } else {
    // Flags 0 open an existing archive for changes.
    ZipHandle zip = openZip(mPath, 0, result.status);
    if (!zip) return result;
    for (const TZipEntry& entry : chosen) {
      // zip_delete only stages the removal; nothing reaches disk until close.
      if (zip_delete(zip.get(), entry.index) != 0) {
        result.status = TStatus::failed(failure + QStringLiteral(" (") + zipError(zip.get()) + u')');
        return result;
      }
    }
    WriteProgress writing{&progress, tr("Deleting"), mPath};
    result.status = writing.close(zip, failure);
    if (!result.status) return result;
  }
  // Entries are reported as done only after the archive has been written.
  for (const TZipEntry& entry : chosen) result.done.append(entry.name);
  return result;
}

TZipResult TZipArchive::add(const QStringList& files, TProgress& progress, TPrompter& prompter, Overwrite overwrite,
                            Encryption encryption) const {
  TZipResult result;
  const bool encrypt = encryption == Encryption::Aes256;
  if (encrypt && mPassword.isEmpty()) {
    result.status = TStatus::locked(tr("A password is needed to encrypt the entries."));
    return result;
  }
  // Both encryption checks run before the lock is taken or any file is examined.
  if (encrypt && !zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
    result.status = TStatus::failed(tr("This system's ZIP library cannot encrypt entries."));
    return result;
  }

  TFileLock lock;
  result.status = lock.lock(mPath);
  if (!result.status) return result;
  removeLeftovers(mPath);
  // What goes in, as (file on disk, entry name).
  struct stat archive {};
  // Device and inode identify the archive even under another path, so it is never added into
  // itself.
  const bool archiveExists = ::stat(native(mPath).constData(), &archive) == 0;
  QList<std::pair<QString, QString>> items;
  const auto take = [&](const QFileInfo& info, const QString& name) {
    struct stat file {};
    if (archiveExists && ::stat(native(info.absoluteFilePath()).constData(), &file) == 0 &&
        file.st_dev == archive.st_dev && file.st_ino == archive.st_ino) {
      result.skipped.append(skippedLine(name, tr("it is the archive itself")));
      return;
    }
    items.append({info.absoluteFilePath(), name});
  };
  for (const QString& path : files) {
    const QFileInfo info(path);
    if (!info.exists()) {
      result.skipped.append(skippedLine(path, tr("the file does not exist")));
    } else if (!info.isDir()) {
      // A plain file goes in under its bare name, without its folders.
      take(info, info.fileName());
    } else {
      const QDir top(info.absoluteFilePath());
      // Adding /x/pics that holds trip/a.jpg gives the entry "pics/trip/a.jpg". Only files are
      // listed, so empty folders add nothing.
      QDirIterator it(top.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        it.next();
        const QString name = info.fileName() + u'/' + top.relativeFilePath(it.filePath());
        if (it.fileInfo().isSymLink()) result.skipped.append(skippedLine(name, tr("it is a symbolic link")));
        else take(it.fileInfo(), name);
      }
    }
  }
  const QString failure = tr("An error was encountered adding files to your zip.");
  if (items.isEmpty()) {
    result.status = TStatus::invalid(failure + u' ' + tr("There is nothing to add."));
    return result;
  }

  // A new archive uses ZIP_EXCL, so the open fails if the file appeared after the stat above.
  ZipHandle zip = openZip(mPath, archiveExists ? 0 : ZIP_CREATE | ZIP_EXCL, result.status);
  if (!zip) return result;
  const PasswordBytes password(mPassword);
  for (const auto& [file, name] : items) {
    const QByteArray entryName = name.toUtf8();
    const zip_int64_t existing = zip_name_locate(zip.get(), entryName.constData(), 0);
    if (existing >= 0) {
      switch (askClash(overwrite, prompter,
                       tr("The archive already has an entry %1.  Do you want to replace it?").arg(name))) {
        case Clash::Skip: result.skipped.append(skippedLine(name, tr("the archive has an entry of that name, which was kept"))); continue;
        case Clash::Stop: result.status = TStatus::cancelled(); return result;
        case Clash::Replace: break;
      }
    }
    // The file's contents are read when zip_close writes the archive, not here.
    zip_source_t* source = zip_source_file(zip.get(), native(file).constData(), 0, 0);
    zip_int64_t index = -1;
    if (source) {
      index = existing >= 0 ? (zip_file_replace(zip.get(), static_cast<zip_uint64_t>(existing), source, 0) == 0 ? existing : -1)
                            : zip_file_add(zip.get(), entryName.constData(), source, ZIP_FL_ENC_UTF_8);
      // libzip takes the source only when add or replace succeeds, so a failed call frees it here.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      result.skipped.append(skippedLine(name, zipError(zip.get())));
      continue;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Plain readable files: no execute bits travel into the archive.
    (void)zip_file_set_external_attributes(zip.get(), at, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    (void)zip_file_set_mtime(zip.get(), at, static_cast<time_t>(QFileInfo(file).lastModified().toSecsSinceEpoch()), 0);
    // Failing to set encryption ends the run, and the staged changes are discarded unwritten.
    if (encrypt && zip_file_set_encryption(zip.get(), at, ZIP_EM_AES_256, password.get()) != 0) {
      result.status = TStatus::failed(failure + QStringLiteral(" (") + zipError(zip.get()) + u')');
      return result;
    }
    result.done.append(name);
  }
  // When nothing was staged the handle is discarded and the archive is not rewritten.
  if (result.done.isEmpty()) return result;
  WriteProgress writing{&progress, tr("Adding"), mPath};
  result.status = writing.close(zip, failure);
  // A failed write adds nothing, so no entry is reported as done.
  if (!result.status) result.done.clear();
  return result;
}
