#pragma once

#include "common/TStatus.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TSqlDatabase;

// The layout of a catalog: the one place that names its tables, fields and
// indexes. Every query of the catalog takes its names from here.
//
// A catalog is one folder. All tables live in the SQLite file "vkl_file.dat";
// the custom-field names live in "vkl_cust.txt" beside it. Table names are the
// classic file names without ".dat" ("vkl_file", "vkl_path", ...); SQLite
// compares them without regard to ASCII case, so "VKL_File" names the same table.
//
// Keys: FileID, PathID, KeywordID and GroupID are AUTOINCREMENT keys and are
// never reused. Keyword and group names are unique without regard to case,
// with Unicode folding: the program keeps each name's folded form (ufold())
// in KeywordFold / GroupFold, which carry the unique indexes. The file names
// no collation or function of the program's own, so the stock SQLite tools
// read and check it. Link and default-keyword pairs are
// primary keys, so a repeated pair fails with TStatus::Code::Exists.
//
// The big blobs of a file entry (Blob, Thumb, Attachment) live in side tables
// keyed by FileID (deleted with their file row), so the rows that lists and
// searches read stay small. Dates are ISO text: "yyyy-MM-dd" for a Date,
// "yyyy-MM-ddTHH:mm:ss" (local time) for a DateTime. Booleans are 0/1.
//
// The schema version is kept in PRAGMA user_version; open() of TCatalogFile
// migrates older catalogs to kVersion.
//
// A catalog on a PostgreSQL server has the same tables, fields and indexes,
// in the server's types (TSqlServerDialect.h). What a file catalog keeps
// outside its tables is kept in two tables of its own there: the schema
// version in the one row of kVersionTable, and the custom-field names (the
// file "vkl_cust.txt" beside a file catalog) in kCustomFieldTable.
namespace TCatalogSchema {

// 2: index ByPathIDFilename for exact name lookups.
// 3: the search index (TCatalogSearchIndex).
// 4: no collation of the program's own in the file (any SQLite tool reads
//    and checks it); folded names in KeywordFold and GroupFold.
// 5: the search index is brought up to date in batches, not per row; the
//    File and Link tables lose the indexes no query needs.
// 6: FileDigest, a strong hash of a file's content, kept once a file's
//    checksum is shared with another (the duplicate check at insertion).
// 7: no trigger on inserting into the File table (the search index finds new
//    entries above its mark without one).
inline constexpr int kVersion = 7;

// Files of a catalog folder.
inline constexpr char kDataFile[] = "vkl_file.dat";
inline constexpr char kCustomFieldFile[] = "vkl_cust.txt";
// The file that marks a catalog of an older generation, which cannot be opened.
inline constexpr char kOldGenerationFile[] = "files.db";

// Tables.
inline constexpr char kFileTable[] = "vkl_file";
inline constexpr char kPathTable[] = "vkl_path";
inline constexpr char kLinkTable[] = "vkl_link";
inline constexpr char kKeywordTable[] = "vkl_keyw";
inline constexpr char kGroupTable[] = "vkl_kygp";
inline constexpr char kInfoTable[] = "vkl_info";
inline constexpr char kDefaultKeywordTable[] = "vkl_dfkw";
// Tables of a catalog on a server only.
inline constexpr char kVersionTable[] = "vkl_schema_version";
inline constexpr char kCustomFieldTable[] = "vkl_cust";
// Side tables of the File table, one blob column each, keyed by FileID.
inline constexpr char kFileBlobTable[] = "vkl_file_blob";
inline constexpr char kFileThumbTable[] = "vkl_file_thumb";
inline constexpr char kFileAttachmentTable[] = "vkl_file_attachment";

// The seven catalog tables in the order repair, optimisation and locking walk them:
// Info, File, Path, Link, Keyword, Group, Default-keyword.
QStringList catalogTables();
// Every table of the catalog, side tables included, in creation order.
QStringList allTables();

// Sizes of typed text fields; callers check them and report a clear message.
// File and folder names are never cut, so they have no size here.
inline constexpr int kOriginalExtensionSize = 5;
inline constexpr int kVolumeNameSize = 30;
inline constexpr int kDriveDisplayNameSize = 30;
inline constexpr int kKeywordNameSize = 100;
inline constexpr int kGroupNameSize = 100;
inline constexpr int kDBNameSize = 20;
inline constexpr int kDBDescriptionSize = 250;
inline constexpr int kOwnerSize = 20;
inline constexpr int kExtraStringSize = 100;

// Creates, in one transaction, every table and index that is missing; tables
// that exist keep their rows and their structure. Fails with the engine's
// error (disk full, no write access), leaving the file as it was.
TStatus createCatalogTables(TSqlDatabase& db);

// The schema version the catalog records; 0 for a file or a server database
// that holds no catalog yet.
TStatus storedVersion(TSqlDatabase& db, int& version);

// The names of the indexes the schema declares, for checks and tests.
QStringList indexNames();

// The secondary indexes no step of a bulk load looks anything up by: the
// Link table's (KeywordID, FileID) and the File table's type and flag
// indexes. A large load drops them inside its transaction and builds them
// again before it commits, since building an index once costs far less than
// keeping it row by row. With names, a load into a File table that was
// empty (which answers "is this name entered already" itself) drops the
// folder and name index as well. rebuild receives the statements that build
// the dropped ones again.
TStatus dropLoadIndexes(TSqlDatabase& db, QStringList& rebuild, bool names = false);

// Date and time as the catalog stores them.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);
// The same text for a file time in seconds since the epoch, in local time:
// what dateTimeText gives for it, without the cost of a QDateTime, for
// work that stores the time of every file of a tree.
QString fileTimeText(qint64 secondsSinceEpoch);
QDate parseDate(const QString& text);
QDateTime parseDateTime(const QString& text);
// What parseDateTime(text).toString(Qt::ISODate) gives, straight from the
// stored text: no time zone is consulted for the stored forms, which is what
// makes listing a million entries cheap.
QString isoDateTimeText(const QString& text);

}  // namespace TCatalogSchema
