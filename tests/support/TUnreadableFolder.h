#pragma once

#include <QString>

// Makes a folder unreadable for the running test, also when the tests run as
// root: the folder's permissions are set to mode (none by default; 0444 can
// be listed but not searched) and, for root, the capabilities that bypass
// them are taken out of this thread's effective set. Everything is restored
// when the guard ends. ok() is false when the system does not allow it (the
// test should then be skipped).
class TUnreadableFolder {
public:
  explicit TUnreadableFolder(const QString& folder, unsigned int mode = 0);
  ~TUnreadableFolder();
  TUnreadableFolder(const TUnreadableFolder&) = delete;
  TUnreadableFolder& operator=(const TUnreadableFolder&) = delete;

  bool ok() const { return mOk; }

private:
  QString mFolder;
  bool mOk = false;
  bool mCapsDropped = false;
  unsigned int mSavedEffective[2] = {0, 0};
};
