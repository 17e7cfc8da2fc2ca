#pragma once

#include "common/TStatus.h"

#include <QList>
#include <QString>

// One entry of a folder as one read of the folder gives it.
struct TDirEntry {
  enum class Kind : quint8 { File, Folder };
  QString name;
  Kind kind = Kind::File;
  qint64 size = -1;       // files, when asked for; -1 when not known
  qint64 mtimeMs = -1;    // last change, ms since the epoch; -1 when not known
};

// Reads one folder with one pass over its directory entries. The entry's type
// comes from the directory entry itself (a stat only where the file system
// does not say); sizes and dates come from statx relative to the folder's own
// descriptor, so no path is resolved twice.
//
// Symbolic links to folders are neither listed as folders nor followed, so a
// walk can never loop or leave the tree; a link to a file is listed as that
// file. Names that do not decode to text and back unchanged are left out (and
// counted), because nothing later could open them by name.
//
// The result tells "missing" (NotFound: the folder or a parent does not
// exist, or is not a folder) apart from "unavailable" (IoError: permission,
// an I/O error, a read that failed half way). An unavailable folder must never
// be taken for an empty one.
//
// Stateless; any thread.
class TFolderListing {
public:
  enum Option { kNames = 0, kStatFiles = 1 };

  struct Result {
    TStatus status;
    QList<TDirEntry> entries;  // in the file system's order, without "." and ".."
    int undecodableNames = 0;
  };

  static Result read(const QString& folder, Option option);
};
