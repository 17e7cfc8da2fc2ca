#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TProgress;
class TPrompter;

// One entry of a ZIP archive as listed.
struct TZipEntry {
  quint64 index = 0;
  QString name;  // as stored (UTF-8, or the old DOS code page when not marked)
  qint64 size = 0;
  qint64 packedSize = 0;
  QDateTime modified;  // local time; invalid when the archive gives none
  bool encrypted = false;
  bool folder = false;
  bool symlink = false;
  QString refused;  // why the entry is never extracted; empty when it may be
};

// What an extraction, deletion or addition did. status says how the command
// ended: Ok (done, possibly with skipped items), Locked (a password is
// needed, or the one given is wrong: nothing was written), Cancelled,
// Invalid (the size cap stopped it), or a failure with its message.
struct TZipResult {
  TStatus status;
  QStringList done;     // entry names extracted, deleted or added
  QStringList skipped;  // "name: reason" for every item left alone
};

// A ZIP archive on disk: listing, extraction, deletion and addition of
// entries. Entry names are outside input: a name that is absolute, has a
// drive letter, or contains ".." (with "\" read as a separator) is never
// extracted; extraction creates only plain folders and files, never follows
// or creates a symbolic link, never replaces a file without the prompter's
// answer or Overwrite::Replace, and sets no execute bits. A size cap stops
// archives that would expand beyond it; an entry that inflates beyond its
// declared size is damaged and leaves nothing under its name.
//
// Deleting and adding take the archive's lock (TFileLock) for the whole
// read-change-write, so two programs changing one archive take turns, and
// first remove the temporary copy that a writer stopped midway left beside
// the archive.
//
// The password stays in this object's memory and is wiped with it.
// Main thread (or any one thread per object).
class TZipArchive {
  Q_DECLARE_TR_FUNCTIONS(TZipArchive)

public:
  enum class Overwrite { Ask, Skip, Replace };
  enum class Encryption { None, Aes256 };
  static constexpr qint64 kDefaultSizeCap = qint64(16) << 30;

  explicit TZipArchive(QString path);
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  // Checks an entry name and splits it into its path components.
  static TStatus checkEntryName(const QString& name, QStringList* components = nullptr);

  // The question before entries are deleted from an archive.
  static QString deleteQuestion(int count) {
    return tr("Are you sure you want to delete these %1 files from your zip?").arg(count);
  }

  const QString& path() const { return mPath; }
  void setPassword(const QString& password);
  bool hasPassword() const { return !mPassword.isEmpty(); }
  // Most bytes one extraction may write (the zip-bomb guard).
  void setSizeCap(qint64 bytes) { mSizeCap = bytes; }

  TStatus list(QList<TZipEntry>& entries) const;
  // Extracts the named entries (a folder name takes everything below it;
  // none: every entry) into folder, keeping their inner folders.
  TZipResult extract(const QStringList& names, const QString& folder, TProgress& progress,
                     TPrompter& prompter, Overwrite overwrite) const;
  // Removes the named entries (a folder name takes everything below it).
  // Removing every entry leaves an empty archive, not a missing file.
  TZipResult remove(const QStringList& names, TProgress& progress) const;
  // Adds files, and folders with everything below them (symbolic links inside
  // folders are skipped), under their own names; creates the archive when it
  // does not exist. Aes256 needs the password.
  TZipResult add(const QStringList& files, TProgress& progress, TPrompter& prompter, Overwrite overwrite,
                 Encryption encryption = Encryption::None) const;

private:
  QString mPath;
  QString mPassword;
  qint64 mSizeCap = kDefaultSizeCap;
};
