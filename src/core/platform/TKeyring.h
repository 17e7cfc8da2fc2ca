#pragma once

#include "common/TStatus.h"

#include <QString>

// Secrets the program remembers for the user (the ZIP password), kept in the
// desktop keyring (Secret Service or KWallet) and never in a file of ours.
// Without a reachable keyring nothing is stored: reads give empty text and
// writes report NotFound, and the program simply asks again next time.
//
// Calls block until the keyring answers (a desktop may ask the user to unlock
// it), running a local event loop; a keyring that fails to answer is treated
// as absent for the rest of the run. GUI thread only. Tests subclass it to
// stand in for a keyring.
class TKeyring {
 public:
  explicit TKeyring(QString service = QStringLiteral("Tallyframe Manager"));
  virtual ~TKeyring() = default;

  // False when no desktop session bus is there to reach a keyring through.
  virtual bool isAvailable() const;
  // The secret stored under key; empty when none is stored or there is no keyring.
  virtual QString read(const QString& key);
  // Stores the secret under key; an empty secret removes it.
  virtual TStatus write(const QString& key, const QString& secret);

 private:
  QString mService;
  bool mFailed = false;
};
