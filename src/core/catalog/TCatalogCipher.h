#pragma once

#include "common/TCipherKey.h"
#include "common/TStatus.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TCipherVfs;

// Password protection of catalog files: which files are sealed, the keys this
// process has unlocked, and re-sealing a file under a new password.
//
// The session holds keys, never passwords: a password is turned into its key
// once and the caller wipes it. A key stays in the session until forgotten
// (the catalog closes for good or another opens); every opening of a file
// whose header matches a session key uses it, so worker connections, copies
// and compactions of an unlocked catalog need no password of their own.
//
// Functions only; any thread (the session is guarded by a mutex).
namespace TCatalogCipher {

using KeyPtr = std::shared_ptr<const TCipherKey>;

// True when the file begins with a sealed header.
bool isSealed(const QString& file);

// The VFS to open a catalog file through: null for a plain file; for a
// sealed one, a VFS with the session's key, or Locked when none matches.
// A missing or empty file is sealed with sealNew when that is given.
TStatus vfsFor(const QString& file, const KeyPtr& sealNew, std::shared_ptr<TCipherVfs>& vfs);

// Tries a password on a sealed file, reading it only. On success the key
// joins the session and is returned; Locked when the password is wrong.
KeyPtr unlock(const QString& file, const QByteArray& password, TStatus* status);
// A new key (fresh salt) for sealing a file with a password.
KeyPtr newKey(const QByteArray& password, TStatus* status);

// The session's key for a sealed file; null when it has none (or the file is plain).
KeyPtr keyFor(const QString& file);

void remember(const KeyPtr& key);
void forget(const KeyPtr& key);

// Writes the catalog file afresh under another key (null: plain) into a new
// file beside it, checks that the new file is sound and holds every row, and
// only then puts it in the old one's place in one step. The file must not be
// open elsewhere (Failed, the file untouched, when it is). step() is told of
// each phase. On success the new key joins the session and the old one leaves.
TStatus reseal(const QString& file, const KeyPtr& newKey, const std::function<void(const QString&)>& step = {});

// True while a reseal of the file runs (its new copy is being written beside
// it): a catalog found busy then is being re-sealed, not in use for long.
bool resealing(const QString& file);

// Overwrites a password's characters in memory (best effort: Qt may have
// made copies of its own while it was typed).
void wipe(QString& password);
void wipe(QByteArray& password);

}  // namespace TCatalogCipher
