// TdmCatalogData: the catalog password — the request while a sealed catalog
// opens, and sealing, re-sealing or unsealing the open catalog.
#include "TCatalogCipher.h"
#include "TCatalogFile.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TProgress.h"

namespace {

// How many times the password is asked before the opening gives up.
constexpr int kPasswordAttempts = 3;

}  // namespace

void TdmCatalogData::endPasswordSession() {
  TCatalogCipher::forget(mSessionKey);
  mSessionKey.reset();
  mPasswordAttempts = 0;
  mPasswordCancelled = false;
}

bool TdmCatalogData::tallyframeSessionPassword(const QString& file) {
  if (mApplicationClosing) return false;
  if (mPasswordAttempts < kPasswordAttempts) {
    ++mPasswordAttempts;
    std::optional<QString> entry = mPasswordPrompt ? mPasswordPrompt(tr("Password Dialog")) : std::nullopt;
    if (!entry) {
      // Cancel ends the attempts without a reproach.
      mPasswordAttempts = kPasswordAttempts;
      mPasswordCancelled = true;
      return false;
    }
    if (entry->isEmpty()) return false;
    QByteArray password = entry->toUtf8();
    TCatalogCipher::wipe(*entry);
    TStatus status;
    if (auto key = TCatalogCipher::unlock(file, password, &status)) {
      TCatalogCipher::forget(mSessionKey);
      mSessionKey = std::move(key);
    } else if (status.code() != TStatus::Code::Locked) {
      log(QStringLiteral("Password check of %1 failed: %2").arg(file, status.message()));
    }
    TCatalogCipher::wipe(password);
    return true;
  }
  if (!mPasswordCancelled)
    mPrompter.warning(tr("You failed to enter the correct password.  The database cannot be opened!"));
  if (mTemperamental) {
    mApplicationClosing = true;
    emit terminateRequested();
  }
  return false;
}

bool TdmCatalogData::encryptDatabase(const QString& password) {
  if (!mActive) return false;
  const QString title = tr("Modifying Database Encryption");
  const QString failure = tr("An error was encountered changing the password on your database!");
  if (mFileTableReadOnly) {
    mPrompter.warning(failure + QStringLiteral("\n\n") + tr("The database is on a read-only drive."));
    return false;
  }
  // Steps: the key, saving, closing, the fresh copy, its check, the swap, reopening.
  constexpr int kSteps = 7;
  int position = 0;
  const auto step = [&](const QString&) { mProgress.update(title, title, ++position, kSteps); };
  step({});
  TStatus status;
  TCatalogCipher::KeyPtr key;
  if (!password.isEmpty()) {
    QByteArray utf8 = password.toUtf8();
    key = TCatalogCipher::newKey(utf8, &status);
    TCatalogCipher::wipe(utf8);
  }
  if (status) {
    step({});
    (void)saveDatabase();
    const QString dir = mRecord.directory;
    const bool wasReadOnly = mRecord.readOnly;
    step({});
    (void)closeAll();
    status = TCatalogCipher::reseal(TCatalogFile::dataFilePath(dir), key, step);
    if (status) {
      TCatalogCipher::forget(mSessionKey);
      mSessionKey = key;
    }
    // Whatever happened, the catalog opens again: the new file, or the old
    // one untouched.
    mRecord.directory = dir;
    (void)openAll();
    mRecord.readOnly = false;
    setDBReadOnly(wasReadOnly);
  }
  mProgress.hide();
  if (!status) {
    mPrompter.warning(failure + QStringLiteral("\n\n") + status.message());
    return false;
  }
  log(password.isEmpty() ? QStringLiteral("Password removed") : QStringLiteral("Password set"));
  return mActive;
}
