// ZIP archives listed in the Folders tab: extracting members, adding files,
// deleting members, and the password an archive asks for.
#include "TfrmMain.h"

#include "TGuiProgress.h"
#include "archive/TZipArchive.h"
#include "catalog/TCatalogCipher.h"
#include "catalog/TPasswordBox.h"

#include <QFileInfo>

QString TfrmMain::listedArchive() const {
  // While an archive is listed the current directory is the archive path plus one trailing
  // character, which is dropped here; otherwise the result is empty.
  return mInArchive ? mCurrentDirectory.chopped(1) : QString();
}

// Runs the command until it no longer reports Locked, asking for a password each time; a cancelled
// prompt ends with a cancelled status.
TZipResult TfrmMain::runArchiveCommand(TZipArchive& archive, const std::function<TZipResult(TProgress&)>& command) {
  // The password typed for one archive is tried on the next one first; it
  // is kept for this run only, in memory.
  if (!mArchivePassword.isEmpty()) archive.setPassword(mArchivePassword);
  const QString name = QFileInfo(archive.path()).fileName();
  // An archive already carrying a password (the one kept from before) failed with it, so the first
  // prompt already says it was not accepted.
  bool wrong = archive.hasPassword();
  beginDialogDisplay();
  TZipResult result;
  for (;;) {
    {
      // The progress display is scoped to one run so it is gone before the password box appears.
      TGuiProgress progress(this, mGauge);
      result = command(progress);
    }
    if (result.status.code() != TStatus::Code::Locked) break;
    const QString caption = wrong ? tr("The password was not accepted. Password for %1:").arg(name)
                                  : tr("Password for %1:").arg(name);
    std::optional<QString> password = TPasswordBox::ask(this, caption, false);
    if (!password) {
      result.status = TStatus::cancelled();
      break;
    }
    // The old password is wiped before it is replaced, and the typed copy once it has been taken
    // over.
    TCatalogCipher::wipe(mArchivePassword);
    mArchivePassword = *password;
    TCatalogCipher::wipe(*password);
    archive.setPassword(mArchivePassword);
    wrong = true;
  }
  endDialogDisplay();
  return result;
}

void TfrmMain::reportArchiveResult(const TZipResult& result, const QString& failure) {
  if (!result.status) {
    const QString message = result.status.message();
    if (result.status.code() != TStatus::Code::Cancelled)
      mPrompter->warning(message.contains(failure) ? message : failure + u'\n' + message);
    return;
  }
  if (!result.skipped.isEmpty()) {
    QStringList shown = result.skipped.mid(0, 20);
    // At most 20 skipped names are listed: 25 skipped show 20 names and a line for the 5 more.
    if (result.skipped.size() > shown.size()) shown << tr("... and %n more", nullptr, int(result.skipped.size() - shown.size()));
    mPrompter->information(tr("Some entries were left alone:") + u'\n' + shown.join(u'\n'));
  }
}

bool TfrmMain::extractFromArchive(const QStringList& members, const QString& folder) {
  if (!mInArchive || folder.isEmpty()) return false;
  TZipArchive archive(listedArchive());
  mPrompter->beginCommand();
  const TZipResult result = runArchiveCommand(archive, [&](TProgress& progress) {
    return archive.extract(members, folder, progress, *mPrompter, TZipArchive::Overwrite::Ask);
  });
  reportArchiveResult(result, tr("Error encountered extracting your zip."));
  if (!result.status) return false;
  // The folder the members went to is shown.
  selectFolderInTree(folder);
  return true;
}

bool TfrmMain::addToArchive(const QStringList& files, const QString& target) {
  const QString path = target.isEmpty() ? listedArchive() : target;
  if (path.isEmpty() || files.isEmpty()) return false;
  TZipArchive archive(path);
  mPrompter->beginCommand();
  const TZipResult result = runArchiveCommand(archive, [&](TProgress& progress) {
    return archive.add(files, progress, *mPrompter, TZipArchive::Overwrite::Ask);
  });
  reportArchiveResult(result, tr("An error was encountered adding files to your zip."));
  // The archive is shown even after a failure if its file exists: relisted when it is the one
  // listed, otherwise selected in the tree.
  if (QFileInfo(path).isFile()) {
    if (path == listedArchive())
      setDirectory(path, false);
    else
      selectFolderInTree(path);
  }
  return static_cast<bool>(result.status);
}

bool TfrmMain::deleteFromArchive(const QStringList& members) {
  if (!mInArchive || members.isEmpty()) return false;
  // Nothing is touched unless the user confirms the deletion.
  if (!mPrompter->confirmDeletion(TZipArchive::deleteQuestion(static_cast<int>(members.size())))) return false;
  const QString path = listedArchive();
  TZipArchive archive(path);
  const TZipResult result =
      runArchiveCommand(archive, [&](TProgress& progress) { return archive.remove(members, progress); });
  reportArchiveResult(result, tr("An error was encountered deleting files from your zip."));
  // The listing is refreshed whatever the outcome, since some members may already be gone.
  setDirectory(path, false);
  return static_cast<bool>(result.status);
}
