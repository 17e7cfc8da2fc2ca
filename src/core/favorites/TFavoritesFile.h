#pragma once

#include "search/TWorkingList.h"

#include "common/TStatus.h"

#include <QString>
#include <QStringList>

#include <optional>

class TdmCatalogData;

// The favorites file: one entry per line, no header. A file whose content
// lives in the catalog is written "BLOB#" FileID "/" name; any other entry as
// its full path. Read with LF or CR LF line ends; lines are taken as they
// are (a name may end in blanks), only empty lines are skipped. Written with
// CR LF, replacing the old file only once the new one is complete.
//
// A playlist (".m3u") is never read as a favorites file nor written over.
namespace TFavoritesFile {

// The folder that holds the favorites files, "Default.bkmk" and
// "bkmklist.dat": the program's user-data folder.
QString folder();
// "Default.bkmk" in that folder.
QString defaultFile();
// "bkmklist.dat" in that folder: the drop-down of favorites files.
QString listFile();

// Whether a name is a playlist of another format.
bool isPlaylist(const QString& path);

// The line of one entry.
QString lineOf(const TWorkingEntry& entry);
// The entry of one line: a stored entry for a "BLOB#" line (from the catalog
// when it has that file under that name, else marked as another catalog's),
// else the file of that path (size -9 when it is missing; the stored entry
// when the catalog holds that path's content). nullopt for a line that
// names nothing.
std::optional<TWorkingEntry> entryOf(const QString& line, TdmCatalogData* catalog);

// Whether a line can stand in a list: a name holding a line break would be
// read back as lines that name nothing, and is refused with a message.
TStatus checkLine(const QString& line);

// The entry lines of a file's bytes: every non-empty line, as it is.
QStringList linesOf(const QByteArray& bytes);
// Reads every non-empty line.
TStatus readLines(const QString& path, QStringList& lines);
// Writes the lines, replacing the file safely; a line that checkLine refuses
// stops it before anything is written.
TStatus writeLines(const QString& path, const QStringList& lines);

}  // namespace TFavoritesFile
