#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The Re-open list of catalogs, kept in "dbrecent.dat" in the user's data
// folder: one catalog name per line, most recent first, at most kMaxEntries.
// The file is outside input: any bytes parse to a clean list.
//
// Functions only; any thread.
namespace TRecentCatalogs {

inline constexpr char kFileName[] = "dbrecent.dat";
inline constexpr int kMaxEntries = 10;

// The names in the file's text: empty and blank lines dropped, a name that
// appeared earlier dropped, at most kMaxEntries.
QStringList parse(const QByteArray& bytes);
// The list with the name at the top and no other copy of it.
QStringList withFirst(const QStringList& list, const QString& name);

// Reads the file; false when it cannot be read.
bool read(const QString& path, QStringList& names);
// Writes the first kMaxEntries names that are not blank.
TStatus write(const QString& path, const QStringList& names);

}  // namespace TRecentCatalogs
