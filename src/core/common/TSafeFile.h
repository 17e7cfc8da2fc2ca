#pragma once

#include "TStatus.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

// Replacing a user's file without ever leaving it half written: the new
// content goes to a temporary file in the same folder, is flushed to disk and
// then renamed over the old one. If anything fails, the old file is untouched.
namespace TSafeFile {

// Writes the whole content.
TStatus write(const QString& path, const QByteArray& content);

// Lets the caller stream the content; the file is replaced only when the
// writer returns true and every write succeeded.
TStatus write(const QString& path, const std::function<bool(QIODevice&)>& writer);

// For files that can be made again (caches): the same temporary name and
// rename, so a killed program leaves no half-written file under the name,
// but without waiting for the disk. The file is readable by its owner only.
TStatus writeCache(const QString& path, const QByteArray& content);

// Makes a folder's entries (a renamed or new name) reach the disk; false
// when the folder cannot be opened or synced.
bool syncFolder(const QString& folder);

}  // namespace TSafeFile
