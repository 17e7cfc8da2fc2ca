#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of a folder as one read of the folder gives it.
struct TDirEntry {
  enum class Kind : quint8 { File, Folder };
  QString name;
  Kind kind = Kind::File;
  qint64 size = -1;       // files, when asked for; -1 when not known
  qint64 mtimeMs = -1;    // last change, ms since the epoch; -1 when not known
  int error = 0;          // errno of a stat that failed for another reason than
                          // "gone" (EIO): the file is there but cannot be read
};

// Reads one folder with one pass over its directory entries. The entry's type
// comes from the directory entry itself (a stat only where the file system
// does not say); sizes and dates come from statx relative to the folder's own
// descriptor, so no path is resolved twice.
//
// Symbolic links to folders are neither listed as folders nor followed, so a
// walk can never loop or leave the tree; a link to a file is listed as that
// file. Names that do not decode to text and back unchanged are left out (and
// kept as bytes in undecodable), because nothing later could open them by name.
//
// The result tells "missing" (NotFound: the folder or a parent does not
// exist, or is not a folder) apart from "unavailable" (IoError: permission,
// an I/O error, a read that failed half way, a folder that can be listed but
// not searched). An unavailable folder must never be taken for an empty one.
// An entry whose stat fails for another reason than its being gone stays in
// the list with its error, so that nobody takes it for a vanished file.
//
// Stateless; any thread.
class TFolderListing {
public:
  enum Option { kNames = 0, kStatFiles = 1 };

  struct Result {
    TStatus status;
    QList<TDirEntry> entries;  // in the file system's order, without "." and ".."
    QList<QByteArray> undecodable;  // names as the file system gave them
  };

  static Result read(const QString& folder, Option option);
  // A name that is not valid text, readable: its valid UTF-8 kept, every
  // other byte as "\xNN".
  static QString escapedName(const QByteArray& name);
};
