#pragma once

#include "common/TStatus.h"

#include <QList>
#include <QPair>
#include <QString>

class TProgress;

// Copies a whole catalog to a new place: from a folder to a server, from a
// server to a folder (or between two of either), with every row of every
// table (entries, folders, keywords, groups, links, default keywords, the
// Info row, stored files, thumbnails, attachments), the custom-field names
// and each table's key counter, so that no key is handed out twice after
// the move either.
//
// The source is only read (a catalog of an older layout is read as it is:
// the columns both layouts have are copied). The destination must hold no
// catalog. It appears whole or not at all: on a server everything is written
// in one transaction; in a folder the file is written under a name of its
// own and renamed into place when complete. A file copy is a plain file: a
// catalog password is a property of a file catalog and can be set on the copy.
//
// A sealed source is opened through the session's key (TCatalogCipher): Locked
// without one.
namespace TCatalogCopy {

struct TResult {
  // Rows copied, per table, in copying order.
  QList<QPair<QString, qint64>> rows;
  qint64 total() const;
};

TStatus copy(const QString& source, const QString& destination, TProgress& progress, TResult& result);

}  // namespace TCatalogCopy
