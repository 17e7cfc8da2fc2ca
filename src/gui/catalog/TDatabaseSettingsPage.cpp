/*
 * Builds a form from the open catalog's record and keeps every password change as pending state
 * until apply() writes it. The tick handlers ask for passwords through two replaceable askers, and
 * setTicked() lets the code move a box without its handler running again. apply() writes in a
 * fixed order: the name check, the read-only password, the catalog's own fields while it may be
 * edited, the read-only flag, the catalog password, and last the program setting and a final save.
 */
#include "TDatabaseSettingsPage.h"

#include "TPasswordBox.h"
#include "catalog/TCatalogCipher.h"
#include "catalog/TCatalogSettingNames.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "platform/TSettingsStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TDatabaseSettingsPage::TDatabaseSettingsPage(TdmCatalogData& catalog, TSettingsStore& settings, QWidget* parent)
    : QWidget(parent), mData(catalog), mSettings(settings) {
  setObjectName(QStringLiteral("DatabaseSettingsPage"));
  setWindowTitle(tr("Database Settings"));
  auto* form = new QFormLayout(this);
  const TDBRecord& r = catalog.dbRecord();
  mName = new QLineEdit(r.name, this);
  mLocation = new QLineEdit(r.directory, this);
  mLocation->setReadOnly(true);
  mDescription = new QLineEdit(r.description, this);
  mOwner = new QLineEdit(r.owner, this);
  form->addRow(tr("Name:"), mName);
  form->addRow(tr("Location:"), mLocation);
  form->addRow(tr("Description:"), mDescription);
  form->addRow(tr("Owner:"), mOwner);
  mUseGroups = new QCheckBox(tr("Use Keyword Groups to allow categorisation of keywords"), this);
  mUseGroups->setChecked(r.useGroups);
  form->addRow(mUseGroups);
  auto* passwordRow = new QHBoxLayout;
  mPromptPassword = new QCheckBox(tr("Prompt for password on open/start-up"), this);
  mPromptPassword->setChecked(r.encrypted);
  // While the file table is read-only, the password and read-only boxes and the catalog's Change
  // Password button are disabled; the read-only row's Change Password button stays enabled.
  mPromptPassword->setEnabled(!catalog.fileTableReadOnly());
  auto* changeCatalogPassword = new QPushButton(tr("Change Password.."), this);
  changeCatalogPassword->setObjectName(QStringLiteral("ChangeCatalogPassword"));
  changeCatalogPassword->setEnabled(!catalog.fileTableReadOnly());
  passwordRow->addWidget(mPromptPassword);
  passwordRow->addWidget(changeCatalogPassword);
  form->addRow(passwordRow);
  connect(mPromptPassword, &QCheckBox::toggled, this, &TDatabaseSettingsPage::promptPasswordToggled);
  connect(changeCatalogPassword, &QPushButton::clicked, this, &TDatabaseSettingsPage::changeCatalogPassword);
  mTemperamental = new QCheckBox(tr("Close Tallyframe on incorrect password"), this);
  // A program setting in the settings store rather than part of the catalog; it starts unticked
  // when it has never been written.
  mTemperamental->setChecked(settings.readBool({}, QString::fromLatin1(TCatalogSettingNames::kTemperamental), false));
  form->addRow(mTemperamental);
  auto* readOnlyRow = new QHBoxLayout;
  mReadOnly = new QCheckBox(tr("Read Only"), this);
  mReadOnly->setChecked(r.readOnly);
  mReadOnly->setEnabled(!catalog.fileTableReadOnly());
  auto* change = new QPushButton(tr("Change Password.."), this);
  change->setObjectName(QStringLiteral("ChangeReadOnlyPassword"));
  readOnlyRow->addWidget(mReadOnly);
  readOnlyRow->addWidget(change);
  form->addRow(readOnlyRow);
  connect(mReadOnly, &QCheckBox::toggled, this, &TDatabaseSettingsPage::readOnlyToggled);
  connect(change, &QPushButton::clicked, this, &TDatabaseSettingsPage::changeReadOnlyPassword);

  // These default askers show the password box; setPasswordAskers() replaces both, for example
  // with scripted answers.
  mAskPassword = [this](const QString& caption) { return TPasswordBox::ask(this, caption); };
  mAskNewPassword = [this]() -> std::optional<QString> {
    // Loops until both entries are non-empty and equal. Entering "abc" then "abd" shows the
    // mismatch note and asks for both again. Cancelling either entry returns nullopt.
    for (;;) {
      const auto first = TPasswordBox::ask(this, tr("Password Dialog"));
      if (!first) return std::nullopt;
      const auto second = TPasswordBox::ask(this, tr("Password Dialog"));
      if (!second) return std::nullopt;
      if (first->isEmpty() || second->isEmpty())
        mData.prompter().information(tr("Please enter your password into both input boxes"));
      else if (*first != *second)
        mData.prompter().information(tr("Passwords do not match, please re-enter"));
      else
        return first;
    }
  };
}

void TDatabaseSettingsPage::setPasswordAskers(PasswordAsker current, NewPasswordAsker fresh) {
  mAskPassword = std::move(current);
  mAskNewPassword = std::move(fresh);
}

std::optional<QString> TDatabaseSettingsPage::askNewPassword() {
  auto password = mAskNewPassword();
  // An asker given through setPasswordAskers() may return an empty text; it counts as cancelled,
  // so no empty password ever becomes pending here.
  if (password && password->isEmpty()) return std::nullopt;
  return password;
}

void TDatabaseSettingsPage::setTicked(QCheckBox* box, bool value) {
  // setChecked emits toggled synchronously, so the flag makes both toggle handlers return at once;
  // no signal comes at all when the box already has the value.
  mUpdating = true;
  box->setChecked(value);
  mUpdating = false;
}

void TDatabaseSettingsPage::promptPasswordToggled(bool checked) {
  if (mUpdating) return;
  // For an encrypted catalog the pending empty string tells apply() to remove the password; for an
  // unencrypted one nothing is left pending.
  if (!checked) {
    // An unticked box means no password.
    mNewCatalogPassword = mData.dbRecord().encrypted ? std::optional<QString>(QString()) : std::nullopt;
    return;
  }
  changeCatalogPassword();
  // After a cancelled entry the box returns to the saved state. An encrypted catalog with nothing
  // pending stays ticked. An unencrypted catalog is unticked. A pending removal (an empty string)
  // stays pending and unticks the box.
  if (!mNewCatalogPassword || mNewCatalogPassword->isEmpty()) setTicked(mPromptPassword, mData.dbRecord().encrypted && !mNewCatalogPassword);
}

void TDatabaseSettingsPage::changeCatalogPassword() {
  // The box follows whether a password was entered.
  if (auto password = askNewPassword()) {
    // The earlier pending password is wiped before it is replaced; the box is ticked through
    // setTicked so this handler does not run again.
    if (mNewCatalogPassword) TCatalogCipher::wipe(*mNewCatalogPassword);
    mNewCatalogPassword = std::move(password);
    setTicked(mPromptPassword, true);
  }
}

void TDatabaseSettingsPage::readOnlyToggled(bool checked) {
  if (mUpdating) return;
  const auto setTick = [this](bool value) { setTicked(mReadOnly, value); };
  // Ticking needs a confirmation and then a new read-only password; declining or cancelling either
  // one unticks the box.
  if (checked) {
    if (mData.prompter().confirm(tr("You have specified that the current database should be read-only.  You will need to "
                                    "enter a password (different from the access password) that you will need to use if "
                                    "you later want the database to be read-enabled."),
                                 TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes) {
      setTick(false);
      return;
    }
    const auto password = askNewPassword();
    if (!password) {
      setTick(false);
      return;
    }
    // The new password waits for apply(), where it is set before the read-only flag.
    mNewReadOnlyPassword = *password;
    return;
  }
  // With no stored read-only password there is nothing to prove, and any password queued by an
  // earlier tick is dropped.
  if (!mData.hasReadOnlyPassword()) {
    mNewReadOnlyPassword.reset();
    return;
  }
  const auto entered = mAskPassword(tr("Password Dialog"));
  // A cancelled, empty or wrong entry ticks the box again; the note about a wrong password shows
  // only when something was typed.
  if (!entered || entered->isEmpty() || !mData.checkReadOnlyPassword(*entered)) {
    if (entered && !entered->isEmpty())
      mData.prompter().information(tr("You failed to enter the correct password to read-enable this database"));
    setTick(true);
    return;
  }
  // The proven password is kept to authorise the change in apply(). Answering No queues an empty
  // password, which clears it.
  mCurrentReadOnlyPassword = *entered;
  if (mData.prompter().confirm(tr("You have read-enabled the current database.  Do you want this database to be "
                                  "READ-ONLY next time it is opened?")) == TModalResult::No)
    mNewReadOnlyPassword = QString();
}

void TDatabaseSettingsPage::changeReadOnlyPassword() {
  // While the catalog is read-only behind a password, only who knows it may change it.
  if (mData.dbRecord().readOnly && mData.hasReadOnlyPassword()) {
    const auto entered = mAskPassword(tr("Password Dialog"));
    if (!entered) return;
    if (!mData.checkReadOnlyPassword(*entered)) {
      mData.prompter().information(tr("You failed to enter the correct password to read-enable this database"));
      return;
    }
    mCurrentReadOnlyPassword = *entered;
  }
  // When no proof is needed, for instance on an editable catalog, the new password is queued at
  // once; cancelling leaves any earlier pending one in place.
  if (const auto password = askNewPassword()) mNewReadOnlyPassword = *password;
}

bool TDatabaseSettingsPage::apply() {
  const QString name = mName->text().trimmed();
  // The name is checked only when it differs, so an unchanged name is never refused here.
  if (name != mData.dbRecord().name) {
    if (const TStatus check = TdmCatalogData::checkDatabaseName(name); !check) {
      mData.prompter().information(check.message());
      return false;
    }
  }
  if (mNewReadOnlyPassword) {
    // The read-only password is written first, with the current one as its authority; if it is
    // refused, nothing else on the page is written.
    if (const TStatus status = mData.setReadOnlyPassword(*mNewReadOnlyPassword, mCurrentReadOnlyPassword); !status) {
      mData.prompter().warning(status.message());
      return false;
    }
    mNewReadOnlyPassword.reset();
  }
  // The catalog's own settings change only while it may be edited, and are
  // saved before it turns read-only; the read-only state and password are
  // saved either way.
  if (!mData.dbRecord().readOnly || !mReadOnly->isChecked()) {
    // Lifting read-only first lets the setters below write; the flag is set again further down
    // when the box is still ticked.
    if (mData.dbRecord().readOnly) mData.setDBReadOnly(false);
    if (name != mData.dbRecord().name) (void)mData.setDatabaseName(name, mData.dbRecord().name);
    mData.setDescription(mDescription->text());
    mData.setOwner(mOwner->text());
    if (mUseGroups->isChecked() != mData.dbRecord().useGroups) mData.setUseGroups(mUseGroups->isChecked());
    (void)mData.saveDatabase();
  }
  if (mReadOnly->isChecked() != mData.dbRecord().readOnly) mData.setDBReadOnly(mReadOnly->isChecked());
  if (mNewCatalogPassword) {
    // The pending text is wiped and dropped whether or not encryption succeeds; on failure apply()
    // returns false, and the changes written above stay written.
    const bool changed = mData.encryptDatabase(*mNewCatalogPassword);
    TCatalogCipher::wipe(*mNewCatalogPassword);
    mNewCatalogPassword.reset();
    if (!changed) return false;
  }
  // Stored with an empty group and synced before the last save, whose result is what apply()
  // returns.
  mSettings.writeBool({}, QString::fromLatin1(TCatalogSettingNames::kTemperamental), mTemperamental->isChecked());
  (void)mSettings.sync();
  return mData.saveDatabase();
}
