#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class TdmCatalogData;
class TSettingsStore;

// The "Database Settings" page of the settings dialog: the open catalog's
// name, description, owner, keyword groups, its password ("Prompt for
// password on open/start-up" with "Change Password.."), the read-only mode
// with its own password, and "Close Tallyframe on incorrect password".
// apply() writes what changed and saves the catalog. GUI thread only.
class TDatabaseSettingsPage : public QWidget {
  Q_OBJECT
public:
  // Asks for one password (masked); nullopt when cancelled.
  using PasswordAsker = std::function<std::optional<QString>(const QString& caption)>;
  // Asks for a new password twice; nullopt when cancelled.
  using NewPasswordAsker = std::function<std::optional<QString>()>;

  TDatabaseSettingsPage(TdmCatalogData& data, TSettingsStore& settings, QWidget* parent = nullptr);
  void setPasswordAskers(PasswordAsker current, NewPasswordAsker fresh);

  // Writes the page into the catalog; false (after a message) when a value is refused.
  bool apply();

  QLineEdit* nameEdit() const { return mName; }
  QLineEdit* descriptionEdit() const { return mDescription; }
  QLineEdit* ownerEdit() const { return mOwner; }
  QCheckBox* useGroupsBox() const { return mUseGroups; }
  QCheckBox* readOnlyBox() const { return mReadOnly; }
  QCheckBox* promptPasswordBox() const { return mPromptPassword; }
  void changeReadOnlyPassword();
  void changeCatalogPassword();

private:
  void readOnlyToggled(bool checked);
  void promptPasswordToggled(bool checked);
  void setTicked(QCheckBox* box, bool value);
  std::optional<QString> askNewPassword();

  TdmCatalogData& mData;
  TSettingsStore& mSettings;
  PasswordAsker mAskPassword;
  NewPasswordAsker mAskNewPassword;
  QLineEdit* mName = nullptr;
  QLineEdit* mLocation = nullptr;
  QLineEdit* mDescription = nullptr;
  QLineEdit* mOwner = nullptr;
  QCheckBox* mUseGroups = nullptr;
  QCheckBox* mPromptPassword = nullptr;
  QCheckBox* mTemperamental = nullptr;
  QCheckBox* mReadOnly = nullptr;
  bool mUpdating = false;
  // A read-only password change waiting for apply(): the new one (empty to
  // clear) and the current one that authorised it.
  std::optional<QString> mNewReadOnlyPassword;
  QString mCurrentReadOnlyPassword;
  // A catalog password change waiting for apply(): the new password, empty
  // to remove it.
  std::optional<QString> mNewCatalogPassword;
};
