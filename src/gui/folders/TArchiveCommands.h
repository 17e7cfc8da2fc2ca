#pragma once

#include "app/TMainServices.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class QProgressBar;
class TFoldersPage;
class TProgress;
class TZipArchive;
struct TWorkingEntry;
struct TZipResult;

// The ZIP archive listed in the Folders tab as a folder: extracting
// members, adding files, deleting members, and the private copy a member
// is viewed through. It keeps the password typed for an archive in memory
// for this run only and wipes it when it ends.
//
// GUI thread only. Failures and skipped entries are told through the
// window's prompter; a cancelled password question ends a command quietly.
class TArchiveCommands final {
  Q_DECLARE_TR_FUNCTIONS(TArchiveCommands)

 public:
  // gauge shows the progress of long commands (may be null).
  TArchiveCommands(const TMainServices& services, TFoldersPage& page, QProgressBar* gauge);
  ~TArchiveCommands();
  TArchiveCommands(const TArchiveCommands&) = delete;
  TArchiveCommands& operator=(const TArchiveCommands&) = delete;

  // The archive listed now; empty while a folder is listed.
  QString listedArchive() const;
  // Extracts members of the listed archive (none: all) into folder, asking
  // before a file is replaced, then lists that folder.
  bool extractFromArchive(const QStringList& members, const QString& folder);
  // Adds files (and folders) to an archive (none: the listed one), asking
  // before a member is replaced; a new archive is made. The archive is then listed.
  bool addToArchive(const QStringList& files, const QString& archive = {});
  // Asks, then deletes members from the listed archive.
  bool deleteFromArchive(const QStringList& members);
  // A copy of an archive member in the private temporary folder; empty when
  // it cannot be made. Interactive: asks for a password and tells failures.
  QString memberCopy(const TWorkingEntry& entry, bool interactive);

 private:
  // Runs an archive command, asking for the password while the archive wants one.
  TZipResult runArchiveCommand(TZipArchive& archive, const std::function<TZipResult(TProgress&)>& command);
  // Tells what an archive command skipped or why it failed.
  void reportArchiveResult(const TZipResult& result, const QString& failure);

  TMainServices mServices;
  TFoldersPage& mPage;
  QProgressBar* mGauge;
  QString mArchivePassword;  // typed for an archive; memory only, wiped at the end
};
