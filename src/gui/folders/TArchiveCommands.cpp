/*
 * Runs commands on the ZIP listed in the folders page as a folder, or on a named ZIP file. Each
 * public command makes a TZipArchive and hands its work as a lambda to runArchiveCommand(). That
 * method repeats the work while the archive reports Locked, asking for a password in between. The
 * command then reports through reportArchiveResult() and refreshes the page. The last typed
 * password stays in mArchivePassword: it is offered first to later archives and to quiet member
 * copies, and is wiped when it is replaced and in the destructor.
 */
#include "TArchiveCommands.h"

#include "TFoldersPage.h"
#include "TGuiProgress.h"
#include "archive/TZipArchive.h"
#include "catalog/TCatalogCipher.h"
#include "catalog/TPasswordBox.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TTempFolder.h"
#include "search/TFolderListModel.h"

#include <QDir>
#include <QFileInfo>

TArchiveCommands::TArchiveCommands(const TMainServices& services, TFoldersPage& page, QProgressBar* gauge)
    : mServices(services), mPage(page), mGauge(gauge) {}

TArchiveCommands::~TArchiveCommands() {
  // A typed archive password leaves no copy in freed memory.
  TCatalogCipher::wipe(mArchivePassword);
}

QString TArchiveCommands::listedArchive() const {
  // The current directory with its final character dropped while an archive is listed; empty
  // otherwise.
  return mPage.inArchive() ? mPage.currentDirectory().chopped(1) : QString();
}

TZipResult TArchiveCommands::runArchiveCommand(TZipArchive& archive,
                                               const std::function<TZipResult(TProgress&)>& command) {
  // The password typed for one archive is tried on the next one first; it
  // is kept for this run only, in memory.
  if (!mArchivePassword.isEmpty()) archive.setPassword(mArchivePassword);
  const QString name = QFileInfo(archive.path()).fileName();
  // A password already set from an earlier archive that still ends in Locked counts as rejected,
  // so the first question says so.
  bool wrong = archive.hasPassword();
  bool typed = false;
  // beginDialog and endDialog bracket the whole loop, including every password question, and the
  // loop leaves only by break.
  mServices.beginDialog();
  TZipResult result;
  for (;;) {
    {
      // The progress object lives for one run of the command only, so each retry gets a fresh one.
      TGuiProgress progress(mServices.window, mGauge);
      result = command(progress);
    }
    // Only a Locked status repeats the command; success, other failures and cancellation leave the
    // loop.
    if (result.status.code() != TStatus::Code::Locked) break;
    const QString caption = wrong ? tr("The password was not accepted. Password for %1:").arg(name)
                                  : tr("Password for %1:").arg(name);
    std::optional<QString> password = TPasswordBox::ask(mServices.window, caption, false);
    // Declining the question turns the result into Cancelled, which reportArchiveResult() does not
    // report.
    if (!password) {
      result.status = TStatus::cancelled();
      break;
    }
    // The old password is wiped before it is replaced, and the returned copy is wiped after it is
    // copied.
    TCatalogCipher::wipe(mArchivePassword);
    mArchivePassword = *password;
    TCatalogCipher::wipe(*password);
    archive.setPassword(mArchivePassword);
    // Any further Locked after a typed password means that password was refused.
    wrong = true;
    typed = true;
  }
  mServices.endDialog();
  // The listed members' pictures could not be read without the password: they can now.
  if (typed && result.status && QDir::cleanPath(listedArchive()) == QDir::cleanPath(archive.path()))
    mPage.folderFiles()->forgetThumbnails();
  return result;
}

// On failure, the fixed failure text is put in front unless the message already contains it;
// cancellations say nothing. On success, at most 20 skipped entries are listed: 25 skipped shows
// 20 names and "... and 5 more".
void TArchiveCommands::reportArchiveResult(const TZipResult& result, const QString& failure) {
  if (!result.status) {
    const QString message = result.status.message();
    if (result.status.code() != TStatus::Code::Cancelled)
      mServices.prompter().warning(message.contains(failure) ? message : failure + u'\n' + message);
    return;
  }
  if (!result.skipped.isEmpty()) {
    QStringList shown = result.skipped.mid(0, 20);
    if (result.skipped.size() > shown.size())
      shown << tr("... and %n more", nullptr, int(result.skipped.size() - shown.size()));
    mServices.prompter().information(tr("Some entries were left alone:") + u'\n' + shown.join(u'\n'));
  }
}

bool TArchiveCommands::extractFromArchive(const QStringList& members, const QString& folder) {
  // Needs a listed archive and a target folder. An empty member list extracts every member.
  if (!mPage.inArchive() || folder.isEmpty()) return false;
  TZipArchive archive(listedArchive());
  mServices.prompter().beginCommand();
  const TZipResult result = runArchiveCommand(archive, [&](TProgress& progress) {
    return archive.extract(members, folder, progress, mServices.prompter(), TZipArchive::Overwrite::Ask);
  });
  reportArchiveResult(result, tr("Error encountered extracting your zip."));
  if (!result.status) return false;
  // The folder the members went to is shown.
  mPage.selectFolderInTree(folder);
  return true;
}

bool TArchiveCommands::addToArchive(const QStringList& files, const QString& target) {
  // An empty target means the listed archive. With neither a target nor a listed archive, or with
  // no files, nothing runs.
  const QString path = target.isEmpty() ? listedArchive() : target;
  if (path.isEmpty() || files.isEmpty()) return false;
  TZipArchive archive(path);
  mServices.prompter().beginCommand();
  const TZipResult result = runArchiveCommand(archive, [&](TProgress& progress) {
    return archive.add(files, progress, mServices.prompter(), TZipArchive::Overwrite::Ask);
  });
  reportArchiveResult(result, tr("An error was encountered adding files to your zip."));
  // The page refreshes even after a failure, as long as the archive file exists. The listed
  // archive is listed again, while another archive is selected in the tree.
  if (QFileInfo(path).isFile()) {
    if (path == listedArchive())
      mPage.setDirectory(path, false);
    else
      mPage.selectFolderInTree(path);
  }
  return static_cast<bool>(result.status);
}

bool TArchiveCommands::deleteFromArchive(const QStringList& members) {
  if (!mPage.inArchive() || members.isEmpty()) return false;
  // The user confirms first; declining returns false before the archive is opened.
  if (!mServices.prompter().confirmDeletion(TZipArchive::deleteQuestion(static_cast<int>(members.size()))))
    return false;
  const QString path = listedArchive();
  TZipArchive archive(path);
  const TZipResult result =
      runArchiveCommand(archive, [&](TProgress& progress) { return archive.remove(members, progress); });
  reportArchiveResult(result, tr("An error was encountered deleting files from your zip."));
  // The archive is listed again whatever the outcome, so the members shown match the file.
  mPage.setDirectory(path, false);
  return static_cast<bool>(result.status);
}

// Extracts one member into "archive/" under the private temporary folder, replacing any earlier
// copy, and returns its path. Without a temporary folder it returns empty. Interactive runs use
// the password loop. Other runs use only a remembered password and a null progress, and report
// nothing.
QString TArchiveCommands::memberCopy(const TWorkingEntry& entry, bool interactive) {
  if (TTempFolder::path().isEmpty()) return {};
  const QString folder = TTempFolder::path() + QStringLiteral("archive/");
  TZipArchive archive(entry.Path.chopped(1));
  const QString member = entry.Filename;
  const auto extract = [&](TProgress& progress) {
    return archive.extract({member}, folder, progress, mServices.prompter(), TZipArchive::Overwrite::Replace);
  };
  TZipResult result;
  if (interactive) {
    result = runArchiveCommand(archive, extract);
  } else {
    // Thumbnails ask nothing: a protected member shows its picture once a password was given.
    if (!mArchivePassword.isEmpty()) archive.setPassword(mArchivePassword);
    TNullProgress quiet;
    result = extract(quiet);
  }
  // A successful status with nothing in done still counts as no copy.
  if (result.status && !result.done.isEmpty()) return folder + member;
  // The status message is added only when the status failed; otherwise the warning stands alone.
  if (interactive && result.status.code() != TStatus::Code::Cancelled)
    mServices.prompter().warning(
        tr("An error was encountered retrieving the file, %1, from your zip.").arg(member) +
        (result.status ? QString() : u'\n' + result.status.message()));
  return {};
}
