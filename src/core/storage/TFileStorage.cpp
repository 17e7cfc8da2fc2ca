/*
 * Moves a catalog entry's file between three storage methods: linked (a file on disk), stored (the
 * bytes in the catalog's blob table) and false extension (the file renamed on disk).
 * changeStorageMethod works out the current method from the file's name and routes to store,
 * extract, giveFalseExtension or restoreTrueExtension, chaining two of them for a two-step change.
 * Each change pairs a step on disk with a catalog transaction and compares digests through
 * TBlobStream before the other copy is given up, undoing the finished side when a later step
 * fails. fault(Step) is called between steps so that any step can be made to fail, and report
 * either warns at once or collects messages during a batch.
 */
#include "TFileStorage.h"

#include "TBlobStream.h"
#include "TFileJournal.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TCatalogSql.h"
#include "catalog/TdmCatalogData.h"
#include "common/TFreeFileName.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "common/TSqlTransaction.h"
#include "common/TTempFolder.h"
#include "formats/TFormatRegistry.h"
#include "platform/TTrash.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// strerror's text for an errno value, converted from the local 8-bit encoding.
QString systemError(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Renames without ever replacing a file that is there (or appears meanwhile).
// File systems without the no-replace flag get a hard link and an unlink,
// which refuse an existing target in the same way.
bool renameNoReplace(const QString& from, const QString& to, int* error) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  // RENAME_NOREPLACE makes the kernel refuse an existing target atomically, with no window between
  // a check and the rename.
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
    return true;
  // Only EINVAL and ENOSYS, the flag or the call being unsupported, lead to the fallback; any
  // other error is final.
  if (errno != EINVAL && errno != ENOSYS) {
    *error = errno;
    return false;
  }
  // link fails with EEXIST when the target exists, which keeps the same no-replace rule.
  if (::link(source.constData(), target.constData()) != 0) {
    *error = errno;
    return false;
  }
  // When the source cannot be unlinked, the new link is removed again so that the file keeps only
  // its old name.
  if (::unlink(source.constData()) != 0) {
    *error = errno;
    (void)::unlink(target.constData());
    return false;
  }
  return true;
}

bool writeAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    // write may accept fewer bytes than asked; the loop continues from where it stopped and
    // retries a write interrupted by a signal.
    const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

QString folderOf(const QString& fullName) {
  // Keeps the trailing slash; a name without any slash gives an empty string.
  return fullName.left(fullName.lastIndexOf(u'/') + 1);
}

}  // namespace

TFileStorage::TFileStorage(TdmCatalogData& data) : mData(data) {}

QString TFileStorage::savingFailed(const QString& fileName) {
  return tr("An error was encountered saving the DB stored file to %1.  Please ensure you have sufficient "
            "disk space "
            "and try again!")
      .arg(fileName);
}

TStatus TFileStorage::report(const TStatus& status) {
  // A success or a status without a message passes silently. The status is returned unchanged, so
  // callers can write return report(...).
  if (status.isOk() || status.message().isEmpty()) return status;
  // Inside convertFiles without pausing, messages are gathered as "* " lines in mReport instead of
  // raising one warning per file.
  if (mCollect)
    mReport.append(QStringLiteral("* ") + status.message());
  else
    mData.prompter().warning(status.message());
  return status;
}

QString TFileStorage::falseExtension() const {
  const TFormatRegistry* formats = mData.formatRegistry();
  const QString extension = formats ? formats->falseExtension() : QString();
  // An empty or missing registry setting falls back to the registry's default false extension.
  return extension.isEmpty() ? TFormatRegistry::kDefaultFalseExtension : extension;
}

bool TFileStorage::hasFalseExtension(const QString& name) const {
  // The registry decides when there is one; otherwise the name's ending is compared without regard
  // to case.
  if (const TFormatRegistry* formats = mData.formatRegistry()) return formats->IsFileFalseExt(false, name);
  return name.endsWith(falseExtension(), Qt::CaseInsensitive);
}

QString TFileStorage::invalidExtensionName(const QString& fullName) {
  const QFileInfo info(fullName);
  // "/p/a.jpeg" becomes "/p/a.~jp", since ".~jpeg" is cut to 4 characters; a name without a suffix
  // just gains ".~".
  return folderOf(fullName) + info.completeBaseName() + (QStringLiteral(".~") + info.suffix()).left(4);
}

qint64 TFileStorage::getblobsize(qint64 fileID) {
  return TBlobStream::storedSize(mData.db(), fileID);
}

// --- Dispatch ------------------------------------------------------------------------

TStatus TFileStorage::changeStorageMethod(qint64 fileID, int newMethod, const QString& targetFolder) {
  // Method numbers are linked 0, stored 1 and false extension 2, as the SQL in this file writes
  // them.
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return report(TStatus::notFound(tr("Error!  The file could not be located in the database!")));
  const TFormatRegistry* formats = mData.formatRegistry();
  const bool image = formats && formats->getvkltype(entry->Filename) == VKLType::Image;
  // Only pictures, or files whose name already carries the false extension, can take that method;
  // any other file asking for it is kept linked.
  if (newMethod == kFalseExtension && !image && !hasFalseExtension(entry->Filename)) newMethod = kLinked;
  int current = entry->StorageMethod;
  // The file name decides over the recorded method: a false-extension entry whose name lacks the
  // extension counts as linked, and a linked entry whose name has it counts as false extension.
  if (current == kFalseExtension && !hasFalseExtension(entry->Filename)) current = kLinked;
  if (current == kLinked && hasFalseExtension(entry->Filename)) current = kFalseExtension;
  if (current == newMethod) {
    // The stored method may only have been out of step with the name.
    if (current != entry->StorageMethod)
      return mData.db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = ? WHERE FileID = ?"),
                                current, fileID);
    return TStatus::ok();
  }
  TStatus status;
  // Encodes the pair as from * 10 + to: 12 means stored to false extension, which extracts first
  // and renames only when that worked; 21 restores the name before storing.
  switch (current * 10 + newMethod) {
    case 1:
      return store(fileID);
    case 2:
      return giveFalseExtension(fileID);
    case 10:
      return extract(fileID, targetFolder);
    case 12:
      status = extract(fileID, targetFolder);
      return status ? giveFalseExtension(fileID) : status;
    case 20:
      return restoreTrueExtension(fileID);
    case 21:
      status = restoreTrueExtension(fileID);
      return status ? store(fileID) : status;
    // Any requested method outside 0..2 ends here.
    default:
      return report(TStatus::invalid(tr("Unknown storage method %1.").arg(newMethod)));
  }
}

TFileStorage::TBatchResult TFileStorage::convertFiles(const QList<qint64>& fileIDs, int newMethod,
                                                      const QString& targetFolder, bool pauseOnError) {
  TBatchResult result;
  TPrompter& prompter = mData.prompter();
  TProgress& progress = mData.progress();
  prompter.beginCommand();
  const bool collect = mCollect;
  // The caller's mCollect is saved and restored after the loop; without pausing, errors are
  // collected instead of prompted.
  mCollect = !pauseOnError;
  const QString title = tr("Storage Method Conversion");
  for (qsizetype i = 0; i < fileIDs.size(); ++i) {
    const qint64 fileID = fileIDs[i];
    const QString name = mData.fileIDToFullName(fileID);
    // update returning false means the user cancelled; the files before this one keep their
    // changes.
    if (!progress.update(title, tr("Updating Storage Mode for ") + QFileInfo(name).fileName(), i + 1,
                         fileIDs.size())) {
      result.cancelled = true;
      break;
    }
    // A negative method removes the entry's record instead of converting it.
    const bool ok = newMethod < 0 ? mData.removeFileRecord_FileID(fileID)
                                  : changeStorageMethod(fileID, newMethod, targetFolder).isOk();
    if (ok) {
      ++result.done;
      continue;
    }
    ++result.failed;
    if (pauseOnError &&
        prompter.confirm(
            tr("An error was encountered updating your storage method for %1.  Do you want to continue "
               "processing?")
                .arg(name)) != TModalResult::Yes) {
      result.cancelled = true;
      break;
    }
  }
  // Runs after a cancel too, so the catalog is saved and the views refresh whatever was done.
  progress.hide();
  mCollect = collect;
  (void)mData.saveDatabase();
  emit mData.filesRefreshRequested(true);
  return result;
}

// --- Store ---------------------------------------------------------------------------

TStatus TFileStorage::store(qint64 fileID) {
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return report(TStatus::notFound(tr("Error!  The file could not be located in the database!")));
  // Already stored: nothing to do and no message.
  if (entry->StorageMethod == kStored) return TStatus::ok();
  const QString fullName = entry->fullName();
  const QString failure = tr("Error inserting, %1, as DB Stored File").arg(fullName);
  QFile file(fullName);
  if (!QFileInfo(fullName).isFile())
    return report(TStatus::notFound(tr("Tallyframe was unable to locate, %1").arg(fullName)));
  if (!file.open(QIODevice::ReadOnly))
    return report(TStatus::ioError(failure + QStringLiteral("\n\n") + file.errorString()));
  TSqlDatabase& db = mData.db();
  const qint64 size = file.size();
  // Checked here as well as in writeFrom so that the user sees both sizes in megabytes.
  if (size > TBlobStream::sizeLimit(db))
    return report(TStatus::invalid(tr("The file, %1, is too large to be stored in the database (%2 MB; the "
                                      "limit is %3 MB).  It stays on disk.")
                                       .arg(fullName)
                                       .arg(size / (1024 * 1024))
                                       .arg(TBlobStream::sizeLimit(db) / (1024 * 1024))));

  TBlobStream::TContentCheck written;
  TStatus status;
  {
    // The blob row and the method change commit together; leaving this block without a commit
    // rolls both back, so the entry never claims bytes that are not there.
    TSqlTransaction tx(db);
    status = tx.status();
    if (status) status = TBlobStream::writeFrom(db, fileID, file, size, written);
    if (status) status = fault(Step::StoreWritten);
    if (status)
      status =
          db.execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 1, FileSize = ? WHERE FileID = ?"),
                     size, fileID);
    if (status) status = tx.commit();
  }
  if (!status) return report(TStatus::failed(failure + QStringLiteral("\n\n") + status.message()));

  // The stored copy is read back before the original is touched; a copy that
  // differs is taken out again and the entry stays linked.
  TBlobStream::TContentCheck stored;
  // The read-back happens after the commit, so it sees what the catalog really holds.
  status = fault(Step::StoreCommitted);
  if (status)
    status = TBlobStream::readTo(
        db, fileID, [](const char*, qint64) { return true; }, stored);
  if (status && !(stored == written)) status = TStatus::corrupt(tr("The stored copy differs from the file."));
  if (status) status = fault(Step::StoreVerified);
  if (!status) {
    // Takes the blob out and sets the entry back to linked, leaving the file on disk as it was.
    const TStatus undone =
        TCatalogSql::runTogether(db,
                                 {"DELETE FROM vkl_file_blob WHERE FileID = ?",
                                  "UPDATE vkl_file SET StorageMethod = 0 WHERE FileID = ?"},
                                 fileID);
    QString message = failure + QStringLiteral("\n\n") + status.message();
    if (!undone) message += QStringLiteral("\n") + undone.message();
    return report(TStatus::failed(message));
  }
  // Only reached once the stored copy matched, so the original may now be renamed or trashed.
  mData.markChanged();
  return handleOriginal(fullName);
}

TStatus TFileStorage::handleOriginal(const QString& fullName) {
  // Failures here are reported but do not fail the store: the stored copy is already verified.
  if (mAfterInsertion == kRenameOriginal) {
    const QString renamed = invalidExtensionName(fullName);
    int error = 0;
    // The existence check gives a clear message; the no-replace rename still guards against a file
    // that appears in between.
    if (QFileInfo::exists(renamed))
      (void)report(TStatus::exists(
          tr("Cannot rename %1 to %2, as the destination file already exists.").arg(fullName, renamed)));
    else if (!renameNoReplace(fullName, renamed, &error))
      (void)report(TStatus::ioError(tr("Error encountered renaming %1 to %2.").arg(fullName, renamed) +
                                    QStringLiteral("\n\n") + systemError(error)));
    else
      (void)TSafeFile::syncFolder(folderOf(fullName));
  } else if (mAfterInsertion == kTrashOriginal) {
    if (const TStatus status = TTrash::moveToTrash(fullName); !status) (void)report(status);
  }
  // The stored copy is safe whatever became of the original.
  return TStatus::ok();
}

// --- Extract -------------------------------------------------------------------------

namespace {

// A new file written from the stored bytes: created exclusively beside its
// final name, synced, read back, and renamed into place without replacing
// anything. It keeps the modification time the entry recorded (the file's
// when it was stored), when there is one.
TStatus writeStoredCopy(TdmCatalogData& data, qint64 fileID, const QString& finalName,
                        const std::function<TStatus(TFileStorage::Step)>& fault) {
  // Order of steps: record the plan, create the temporary file, stream the blob into it, set its
  // time, fsync, close, compare its digest with the blob's, then rename it into place. A failure
  // at any step removes the temporary file and drops the plan, leaving nothing under finalName.
  TSqlDatabase& db = data.db();
  const QString folder = folderOf(finalName);
  // The copy's temporary name carries this process's id and the journal
  // records where it is made, so that a run cut short leaves nothing the
  // next one does not find (TFileOperations::finishInterrupted).
  TFileJournal journal(data);
  const QJsonObject plan{{QStringLiteral("op"), QStringLiteral("stored-copy")}, {QStringLiteral("to"), finalName}};
  // -1 when the journal cannot be written; finish(-1) then does nothing.
  const qint64 recorded = journal.begin(plan);
  // Without the file's name in it, the temporary name fits beside any name.
  QByteArray pattern = QFile::encodeName(folder + QStringLiteral(".stored-%1-XXXXXX").arg(::getpid()));
  // mkostemp replaces the X's in pattern in place, so pattern afterwards holds the name actually
  // created.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    (void)journal.finish(recorded);
    return TStatus::ioError(systemError(errno));
  }
  // The process mask is read by setting it to 0 and setting it straight back, since umask only
  // reports the old mask while setting a new one.
  const QString temporary = QFile::decodeName(pattern);
  // mkostemp makes the file private; the written-back file gets the
  // permissions any new file of the user gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  // Used for every failure from here on: removes the temporary file and the plan.
  auto fail = [&](TStatus status) {
    (void)::unlink(pattern.constData());
    (void)journal.finish(recorded);
    return status;
  };
  int error = 0;
  TBlobStream::TContentCheck stored;
  TStatus status = TBlobStream::readTo(
      db, fileID,
      [&](const char* bytes, qint64 size) {
        if (writeAll(fd, bytes, size)) return true;
        error = errno;
        return false;
      },
      stored);
  if (status) status = fault(TFileStorage::Step::ExtractWritten);
  // The access time is left alone by UTIME_OMIT and only the modification time is set; 1500 ms
  // becomes 1 s and 500000000 ns.
  if (const auto entry = data.fileEntry(fileID); status && entry && entry->FileDate.isValid()) {
    const qint64 ms = entry->FileDate.toMSecsSinceEpoch();
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000}};
    if (::futimens(fd, times) != 0) {
      error = errno;
      // The message is filled in from errno at the check below.
      status = TStatus::ioError(QString());
    }
  }
  if (status && ::fsync(fd) != 0) {
    error = errno;
    status = TStatus::ioError(QString());
  }
  // The descriptor is always closed; an error from close counts only when nothing failed before
  // it.
  if (::close(fd) != 0 && status) {
    error = errno;
    status = TStatus::ioError(QString());
  }
  if (!status) return fail(error ? TStatus::ioError(systemError(error)) : status);
  TBlobStream::TContentCheck onDisk;
  // Read afresh from disk after the close, so the comparison covers what the file system really
  // kept.
  status = TBlobStream::checkFile(temporary, onDisk);
  if (status && !(onDisk == stored))
    status = TStatus::corrupt(QStringLiteral("the copy on disk differs from the stored bytes"));
  if (status) status = fault(TFileStorage::Step::ExtractVerified);
  if (!status) return fail(status);
  // EEXIST means a file took finalName meanwhile; it is reported as existing rather than as an I/O
  // error.
  if (!renameNoReplace(temporary, finalName, &error))
    return fail(error == EEXIST ? TStatus::exists(QStringLiteral("%1 already exists").arg(finalName))
                                : TStatus::ioError(systemError(error)));
  (void)TSafeFile::syncFolder(folder);
  (void)journal.finish(recorded);
  return TStatus::ok();
}

}  // namespace

void TFileStorage::attach(TdmCatalogData& data) {
  // Each call builds a fresh TFileStorage and extracts into the entry's own folder, since the
  // target folder is empty.
  data.setStoredContentWriter([&data](qint64 fileID) { return TFileStorage(data).extract(fileID, {}); });
}

// Writes a copy only: the entry stays stored and its catalog row is left alone.
TStatus TFileStorage::saveBlobToFile(qint64 fileID, const QString& fileName) {
  if (getblobsize(fileID) < 0)
    return report(TStatus::notFound(tr("The file, %1, does not appear to be stored in the database!")
                                        .arg(mData.fileIDToFullName(fileID))));
  if (QFileInfo::exists(fileName))
    return report(TStatus::exists(tr("The file, %1, already exists.").arg(fileName)));
  const TStatus status = writeStoredCopy(mData, fileID, fileName, [this](Step step) { return fault(step); });
  if (!status) return report(TStatus(status).withContext(savingFailed(fileName)));
  return status;
}

TStatus TFileStorage::extract(qint64 fileID, const QString& targetFolder) {
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return report(TStatus::notFound(tr("Error!  The file could not be located in the database!")));
  // Returns success so that a batch goes on; the warning still reaches the user.
  if (getblobsize(fileID) < 0) {
    // Nothing to write out; the entry keeps its method, and a batch goes on.
    (void)report(TStatus::notFound(
        tr("The file, %1, does not appear to be stored in the database!").arg(entry->fullName())));
    return TStatus::ok();
  }
  // An empty target folder means the entry's own folder; any other is passed through fixpath.
  const QString folder = targetFolder.isEmpty() ? entry->Path : mData.fixpath(targetFolder, true);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return report(TStatus::notFound(tr("The folder, %1, does not exist.").arg(folder)));
  QString target = folder + entry->Filename;
  // A file there with exactly the stored bytes (the original kept on disk)
  // is the extracted file already: the entry is linked to it.
  bool alreadyThere = false;
  // A symbolic link is never taken for the extracted file, even when what it points to matches.
  if (QFileInfo(target).isFile() && !QFileInfo(target).isSymLink()) {
    TBlobStream::TContentCheck stored;
    TBlobStream::TContentCheck onDisk;
    alreadyThere = TBlobStream::readTo(
                       mData.db(), fileID, [](const char*, qint64) { return true; }, stored)
                       .isOk() &&
                   TBlobStream::checkFile(target, onDisk).isOk() && stored == onDisk;
  }
  // A file or a dangling link in the way leads to a free name from TFreeFileName, used only when
  // the user agrees; no free name or a refusal leaves the bytes in the catalog.
  if (!alreadyThere && (QFileInfo::exists(target) || QFileInfo(target).isSymLink())) {
    const QString other = TFreeFileName::freeName(target, QStringLiteral("_"));
    if (other.isEmpty() ||
        mData.prompter().confirm(
            tr("The file, %1, already exists.  Do you want to save the stored file as %2 "
               "instead?")
                .arg(target, other),
            TPrompt::Yes | TPrompt::No, QStringLiteral("ExtractFreeName")) != TModalResult::Yes)
      return report(TStatus::exists(
          tr("The file, %1, already exists.  The stored copy stays in the database.").arg(target)));
    target = other;
  }
  const QString failure =
      tr("Error extracting the file, %1, from the database and saving to disk").arg(target);

  TSqlDatabase& db = mData.db();
  // The folder's path row is created when the catalog does not have one yet.
  qint64 pathID = mData.pathToPathID(folder);
  if (pathID < 0) pathID = mData.insertpath(folder);
  if (pathID < 0) return report(TStatus::failed(failure));

  // Taken before the blob row is deleted below.
  const qint64 size = getblobsize(fileID);
  TStatus status = alreadyThere
                       ? TStatus::ok()
                       : writeStoredCopy(mData, fileID, target, [this](Step step) { return fault(step); });
  if (!status) return report(TStatus(status).withContext(savingFailed(target)));
  status = fault(Step::ExtractRenamed);
  if (status) {
    // The new name, the linked method and the blob's removal commit together, so the entry points
    // either at its stored bytes or at the file on disk.
    TSqlTransaction tx(db);
    status = tx.status();
    if (status)
      status = db.execute(QStringLiteral("UPDATE vkl_file SET Filename = ?, PathID = ?, StorageMethod = 0, "
                                         "FileSize = ? WHERE FileID = ?"),
                          QFileInfo(target).fileName(), pathID, size, fileID);
    if (status) status = db.execute(QStringLiteral("DELETE FROM vkl_file_blob WHERE FileID = ?"), fileID);
    if (status) status = fault(Step::ExtractUpdated);
    if (status) status = tx.commit();
  }
  if (!status) {
    // The catalog still holds the bytes and says so; the new copy goes.
    if (!alreadyThere) {
      (void)::unlink(QFile::encodeName(target).constData());
      (void)TSafeFile::syncFolder(folder);
    }
    return report(TStatus::failed(failure + QStringLiteral("\n\n") + status.message()));
  }
  mData.markChanged();
  return TStatus::ok();
}

// Writes the blob to a new file in the temporary folder, without fsync or a digest check, and
// returns its name through temporaryName; the entry itself is left unchanged. temporaryName is
// empty on any failure.
TStatus TFileStorage::extractTemporaryBlob(qint64 fileID, QString& temporaryName) {
  temporaryName.clear();
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return TStatus::notFound(tr("Error!  The file could not be located in the database!"));
  if (getblobsize(fileID) < 0)
    return TStatus::notFound(
        tr("The file, %1, does not appear to be stored in the database!").arg(entry->fullName()));
  const QString folder = TTempFolder::path();
  if (folder.isEmpty()) return TStatus::ioError(tr("The temporary folder could not be created."));
  const QString first = folder + u'~' + entry->Filename;
  const QFileInfo info(first);
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  // Exclusive creation: a name that is taken (or appears meanwhile) is skipped.
  int fd = -1;
  QString name = first;
  // Names tried: "~photo.jpg", then "~photo_2.jpg", "~photo_3.jpg" and so on. completeBaseName of
  // the first name starts with '~', which mid(1) drops before the number is added.
  for (int n = 2; fd < 0 && n < 100000; ++n) {
    // O_EXCL with O_NOFOLLOW never opens an existing file or follows a link, and mode 0600 keeps
    // the copy private.
    fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                0600);
    if (fd < 0) {
      // Any error other than a taken name stops the search at once.
      if (errno != EEXIST) return TStatus::ioError(systemError(errno));
      name = folder + u'~' + info.completeBaseName().mid(1) + u'_' + QString::number(n) + suffix;
    }
  }
  if (fd < 0) return TStatus::ioError(tr("No free temporary name for %1.").arg(entry->Filename));
  int error = 0;
  TBlobStream::TContentCheck stored;
  TStatus status = TBlobStream::readTo(
      mData.db(), fileID,
      [&](const char* data, qint64 size) {
        if (writeAll(fd, data, size)) return true;
        error = errno;
        return false;
      },
      stored);
  if (::close(fd) != 0 && status) {
    error = errno;
    status = TStatus::ioError(QString());
  }
  // The partial file is removed so that no truncated copy is left behind.
  if (!status) {
    (void)::unlink(QFile::encodeName(name).constData());
    return TStatus::ioError(savingFailed(name) + QStringLiteral("\n\n") +
                            (error ? systemError(error) : status.message()));
  }
  temporaryName = name;
  return TStatus::ok();
}

TStatus TFileStorage::readableFile(qint64 fileID, QString& fileName) {
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return TStatus::notFound(tr("Error!  The file could not be located in the database!"));
  if (entry->StorageMethod == kStored) return extractTemporaryBlob(fileID, fileName);
  // A linked or false-extension entry gives its own name; whether that file exists is not checked
  // here.
  fileName = entry->fullName();
  return TStatus::ok();
}

TStatus TFileStorage::loadBlobToImage(qint64 fileID, QImage& image) {
  // The whole blob is gathered in memory before decoding, so image is only valid on success.
  image = QImage();
  QByteArray bytes;
  TBlobStream::TContentCheck stored;
  const TStatus status = TBlobStream::readTo(
      mData.db(), fileID,
      [&bytes](const char* data, qint64 size) {
        bytes.append(data, size);
        return true;
      },
      stored);
  // Any read failure, a missing row included, is reported as not stored.
  if (!status)
    return TStatus::notFound(tr("The file, %1, does not appear to be stored in the database!")
                                 .arg(mData.fileIDToFullName(fileID)));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // Applies the picture's orientation metadata while it is read.
  reader.setAutoTransform(true);
  if (!reader.read(&image))
    return TStatus::invalid(tr("The stored file, %1, could not be read as a picture: %2")
                                .arg(mData.fileIDToFullName(fileID), reader.errorString()));
  return TStatus::ok();
}

TStatus TFileStorage::loadBlobFromFile(qint64 fileID, const QString& fileName) {
  const QString failure = tr("Error encountered inserting updated image into your database");
  if (!mData.fileEntry(fileID))
    return report(TStatus::notFound(tr("Error!  The file could not be located in the database!")));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return report(TStatus::ioError(failure + QStringLiteral("\n\n") + file.errorString()));
  TSqlDatabase& db = mData.db();
  TBlobStream::TContentCheck written;
  TBlobStream::TContentCheck stored;
  // Everything below runs in one transaction, so the old blob and its row values stay in place
  // unless every step succeeds.
  TSqlTransaction tx(db);
  TStatus status = tx.status();
  // The size is the file's size when opened; writeFrom fails if the file shrinks or grows while it
  // is read.
  if (status) status = TBlobStream::writeFrom(db, fileID, file, file.size(), written);
  if (status)
    status = TBlobStream::readTo(
        db, fileID, [](const char*, qint64) { return true; }, stored);
  if (status && !(stored == written)) status = TStatus::corrupt(tr("The stored copy differs from the file."));
  // FileDigest is cleared because it described the old bytes; FileChecksum is recomputed only when
  // the entry had a non-zero one.
  if (status)
    // A checksum the entry had follows the new content; none stays none.
    status = db.execute(
        QStringLiteral("UPDATE vkl_file SET StorageMethod = 1, FileSize = ?, FileDate = ?,"
                       " FileDigest = NULL, FileChecksum = CASE WHEN coalesce(FileChecksum, 0) <> 0"
                       " THEN ? ELSE FileChecksum END WHERE FileID = ?"),
        written.size, TCatalogSchema::dateTimeText(QFileInfo(fileName).lastModified()),
        TdmCatalogData::generateFileCheckSum(fileName), fileID);
  if (status) status = tx.commit();
  // A failure rolls back: the previous stored bytes stay.
  if (!status) return report(TStatus::failed(failure + QStringLiteral("\n\n") + status.message()));
  mData.markChanged();
  return TStatus::ok();
}

// --- False extension -----------------------------------------------------------------

TStatus TFileStorage::renameEntry(qint64 fileID, const QString& from, const QString& to, int method,
                                  const QString& extension) {
  // Renames on disk first, then updates the catalog; when the update fails, the file is renamed
  // back so that disk and entry agree again.
  int error = 0;
  if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
    return report(
        TStatus::exists(tr("Cannot rename %1 to %2, as the destination file already exists.").arg(from, to)));
  if (!renameNoReplace(from, to, &error))
    return report(TStatus::ioError(tr("Error encountered renaming %1 to %2.").arg(from, to) +
                                   QStringLiteral("\n\n") + systemError(error)));
  TSqlDatabase& db = mData.db();
  // Runs after the rename and before the catalog update, which is where the undo below is needed.
  TStatus status = fault(Step::DiskRenamed);
  if (status)
    status = db.execute(
        QStringLiteral(
            "UPDATE vkl_file SET Filename = ?, StorageMethod = ?, OriginalExtension = ? WHERE FileID = ?"),
        QFileInfo(to).fileName(), method, extension, fileID);
  if (!status) {
    // The entry still names the old file: the disk follows it back.
    QString message =
        tr("Error encountered renaming %1 to %2.").arg(from, to) + QStringLiteral("\n\n") + status.message();
    // When the way back is blocked as well, the message tells the user which name the file now
    // has.
    if (!renameNoReplace(to, from, &error))
      message += QStringLiteral("\n\n") + tr("The file could not be renamed back and is now %1.").arg(to);
    (void)TSafeFile::syncFolder(folderOf(from));
    return report(TStatus::failed(message));
  }
  (void)TSafeFile::syncFolder(folderOf(from));
  mData.markChanged();
  return TStatus::ok();
}

// The file is renamed to its base name plus the false extension, and its true extension, dot
// included, goes into OriginalExtension: "/p/pic.JPG" is stored as ".JPG".
TStatus TFileStorage::giveFalseExtension(qint64 fileID) {
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return report(TStatus::notFound(tr("Error!  The file could not be located in the database!")));
  const QString fullName = entry->fullName();
  if (!QFileInfo(fullName).isFile())
    return report(TStatus::notFound(tr("Tallyframe was unable to locate, %1").arg(fullName)));
  const TFormatRegistry* formats = mData.formatRegistry();
  const QFileInfo info(fullName);
  const QString trueExtension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  // A name already ending in the false extension only needs its method recorded; nothing is
  // renamed.
  if (hasFalseExtension(entry->Filename))
    return mData.db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 2 WHERE FileID = ?"),
                              fileID);
  if (!formats ||
      !formats->checkformatsupported(entry->Filename, false, TFormatRegistry::kCanFalseExtension) ||
      trueExtension.size() > TCatalogSchema::kOriginalExtensionSize)
    return report(
        TStatus::invalid(tr("The file, %1, cannot be converted to false extension.  Metafiles are not "
                            "supported for false extension display")
                             .arg(fullName)));
  // The true extension is kept as it was spelled, so restoring gives the
  // file back its own name on a case-sensitive file system.
  return renameEntry(fileID, fullName, entry->Path + info.completeBaseName() + falseExtension(),
                     kFalseExtension, trueExtension);
}

TStatus TFileStorage::restoreTrueExtension(qint64 fileID) {
  const auto entry = mData.fileEntry(fileID);
  if (!entry) return report(TStatus::notFound(tr("Error!  The file could not be located in the database!")));
  const QString fullName = entry->fullName();
  if (!QFileInfo(fullName).isFile())
    return report(TStatus::notFound(tr("Tallyframe was unable to locate, %1").arg(fullName)));
  // The extension is chosen in order: the one recorded, then the format detected from the file's
  // content, then one the user types.
  QString extension = entry->OriginalExtension;
  if (!extension.isEmpty() && !extension.startsWith(u'.')) extension.prepend(u'.');
  // The "x" gives the extension a base name to test against; a recorded extension that is itself a
  // false extension is discarded.
  if (hasFalseExtension(QStringLiteral("x") + extension)) extension.clear();
  if (extension.isEmpty()) {
    const QByteArray format = QImageReader::imageFormat(fullName);
    if (!format.isEmpty()) extension = u'.' + QString::fromLatin1(format);
  }
  if (extension.isEmpty()) {
    extension = mData.prompter().askText(tr("Please enter the correct extension for this file"),
                                         tr("True File Extension"));
    // Only a plain extension: a separator or a parent step would move the file.
    if (extension.contains(u'/') || extension.contains(QChar(0)) || extension.contains(QStringLiteral("..")))
      return report(TStatus::invalid(tr("%1 is not a valid file extension.").arg(extension)));
    // An empty answer or a lone dot counts as the user cancelling.
    if (extension.isEmpty() || extension == QStringLiteral(".")) return TStatus::cancelled();
    if (!extension.startsWith(u'.')) extension.prepend(u'.');
  }
  const QString restored = entry->Path + QFileInfo(entry->Filename).completeBaseName() + extension;
  // When the name would not change, only the method is reset.
  if (restored == fullName)
    return mData.db().execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 0 WHERE FileID = ?"),
                              fileID);
  // The extension is recorded in upper case after a restore.
  return renameEntry(fileID, fullName, restored, kLinked, extension.toUpper());
}
