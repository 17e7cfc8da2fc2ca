#include "TCatalogSchema.h"

#include "TCatalogSearchIndex.h"

#include "common/TSqlDatabase.h"
#include "common/TSqlTransaction.h"

#include <ctime>

namespace TCatalogSchema {

namespace {

// Tables in creation order: Default-keyword, File (with its side tables), Info,
// Keyword, Group, Link, Path. IF NOT EXISTS leaves existing tables as they are.
const char* const kTableSql[] = {
    "CREATE TABLE IF NOT EXISTS vkl_dfkw ("
    " PathID INTEGER NOT NULL,"
    " KeywordID INTEGER NOT NULL,"
    " PRIMARY KEY (PathID, KeywordID))",

    "CREATE TABLE IF NOT EXISTS vkl_file ("
    " FileID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Filename TEXT NOT NULL DEFAULT '',"
    " PathID INTEGER,"
    " OriginalExtension TEXT,"
    " VKLFileType INTEGER,"
    " FileDate TEXT,"
    " FileSize INTEGER,"
    " StorageMethod INTEGER NOT NULL DEFAULT 0,"
    " KeywordAssigned INTEGER NOT NULL DEFAULT 0,"
    " FileChecksum INTEGER,"
    " Description TEXT,"
    " CustomFields TEXT,"
    " AttachmentIsFile INTEGER NOT NULL DEFAULT 0,"
    " ExtraInteger INTEGER,"
    " ExtraBoolean1 INTEGER NOT NULL DEFAULT 0,"
    " ExtraBoolean2 INTEGER NOT NULL DEFAULT 1,"
    " FileDigest BLOB)",

    "CREATE TABLE IF NOT EXISTS vkl_file_blob ("
    " FileID INTEGER PRIMARY KEY REFERENCES vkl_file(FileID) ON DELETE CASCADE,"
    " Blob BLOB)",

    "CREATE TABLE IF NOT EXISTS vkl_file_thumb ("
    " FileID INTEGER PRIMARY KEY REFERENCES vkl_file(FileID) ON DELETE CASCADE,"
    " Thumb BLOB)",

    "CREATE TABLE IF NOT EXISTS vkl_file_attachment ("
    " FileID INTEGER PRIMARY KEY REFERENCES vkl_file(FileID) ON DELETE CASCADE,"
    " Attachment BLOB)",

    "CREATE TABLE IF NOT EXISTS vkl_info ("
    " DBName TEXT NOT NULL PRIMARY KEY,"
    " DBDescription TEXT,"
    " Owner TEXT,"
    " Checksum INTEGER,"
    " DBRecord TEXT,"
    " UseGroups INTEGER NOT NULL DEFAULT 0,"
    " CreateDate TEXT,"
    " LastOpenDate TEXT,"
    " ExtraBoolean1 INTEGER NOT NULL DEFAULT 0,"
    " ExtraBoolean2 INTEGER NOT NULL DEFAULT 0,"
    " ExtraInteger INTEGER,"
    " ExtraString TEXT)",

    "CREATE TABLE IF NOT EXISTS vkl_keyw ("
    " KeywordID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " KeywordName TEXT NOT NULL,"
    " KeywordGroupID INTEGER NOT NULL DEFAULT 0,"
    " KeywordFold TEXT)",

    "CREATE TABLE IF NOT EXISTS vkl_kygp ("
    " GroupID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " GroupName TEXT NOT NULL,"
    " GroupFold TEXT)",

    "CREATE TABLE IF NOT EXISTS vkl_link ("
    " FileID INTEGER NOT NULL,"
    " KeywordID INTEGER NOT NULL,"
    " PRIMARY KEY (FileID, KeywordID))",

    "CREATE TABLE IF NOT EXISTS vkl_path ("
    " PathID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Path TEXT NOT NULL,"
    " VolumeName TEXT,"
    " DriveDisplayName TEXT)",
};

struct IndexDef {
  const char* name;
  const char* sql;
};

// Index names are unique within one SQLite file: the File table keeps the name
// "ByPathID", the Default-keyword table's index of the same name carries its
// table's name in front.
const IndexDef kIndexes[] = {
    {"vkl_dfkw_ByPathID", "CREATE INDEX IF NOT EXISTS vkl_dfkw_ByPathID ON vkl_dfkw(PathID)"},
    // "Which entry has this name in this folder" and every read of a
    // folder's entries (file names compare exactly, as on Linux).
    {"ByPathIDFilename", "CREATE INDEX IF NOT EXISTS ByPathIDFilename ON vkl_file(PathID, Filename)"},
    {"ByVKLFileType",
     "CREATE INDEX IF NOT EXISTS ByVKLFileType ON vkl_file(VKLFileType)"},
    // Candidates for a duplicate by checksum, and among them those of one
    // content digest or of none yet: a look-up, however many files collide.
    {"ByChecksumDigest", "CREATE INDEX IF NOT EXISTS ByChecksumDigest ON vkl_file(FileChecksum, FileDigest)"},
    {"ByExtraBoolean1",
     "CREATE INDEX IF NOT EXISTS ByExtraBoolean1 ON vkl_file(ExtraBoolean1)"},
    {"ByKeywordName",
     "CREATE UNIQUE INDEX IF NOT EXISTS ByKeywordName ON vkl_keyw(KeywordFold)"},
    {"ByGroupName",
     "CREATE UNIQUE INDEX IF NOT EXISTS ByGroupName ON vkl_kygp(GroupFold)"},
    {"ByPath", "CREATE INDEX IF NOT EXISTS ByPath ON vkl_path(Path)"},
    {"ByVolumeName",
     "CREATE INDEX IF NOT EXISTS ByVolumeName ON vkl_path(VolumeName)"},
};

// Indexes of older catalogs that no query needs: every file insert paid for
// them. ByPathID and the Link table's two are the leading columns of
// ByPathIDFilename, of the Link table's key and of its (KeywordID, FileID)
// index; no query looks a file up by its name alone (text search has its own
// index). ByChecksum is the leading column of ByChecksumDigest.
const char* const kDroppedIndexes[] = {"ByFilename", "ByPathID", "ByKeywordID", "ByFileID", "ByChecksum"};

// Columns added to a table after its first layout: a catalog of an older
// layout gets them, empty, without its rows being copied.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* type;
};
const AddedColumn kAddedColumns[] = {
    {"vkl_file", "FileDigest", "BLOB"},
};

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

}  // namespace

QStringList catalogTables() {
  return {QString::fromLatin1(kInfoTable),    QString::fromLatin1(kFileTable),
          QString::fromLatin1(kPathTable),    QString::fromLatin1(kLinkTable),
          QString::fromLatin1(kKeywordTable), QString::fromLatin1(kGroupTable),
          QString::fromLatin1(kDefaultKeywordTable)};
}

QStringList allTables() {
  return {QString::fromLatin1(kDefaultKeywordTable), QString::fromLatin1(kFileTable),
          QString::fromLatin1(kFileBlobTable),       QString::fromLatin1(kFileThumbTable),
          QString::fromLatin1(kFileAttachmentTable), QString::fromLatin1(kInfoTable),
          QString::fromLatin1(kKeywordTable),        QString::fromLatin1(kGroupTable),
          QString::fromLatin1(kLinkTable),           QString::fromLatin1(kPathTable)};
}

QStringList indexNames() {
  QStringList names;
  for (const IndexDef& index : kIndexes) names << QString::fromLatin1(index.name);
  return names;
}

TStatus dropLoadIndexes(TSqlDatabase& db, QStringList& rebuild, bool names) {
  static const char* const kLoadIndexes[] = {"vkl_link_ByKeywordIDFileID", "ByVKLFileType", "ByExtraBoolean1",
                                             "ByPathIDFilename"};
  for (const char* index : kLoadIndexes) {
    const QString name = QString::fromLatin1(index);
    if (!names && name == u"ByPathIDFilename") continue;
    const QVariant sql =
        db.queryValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?"), name);
    if (!sql.isValid()) continue;
    if (TStatus status = db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name)); !status) return status;
    rebuild << sql.toString();
  }
  return TStatus::ok();
}

namespace {

// Catalogs before version 4 compared keyword, group and catalog names with a
// collation of the program's own, which every other SQLite tool lacks (even
// an integrity check failed there). Their tables are rebuilt with the folded
// names in columns of their own; keys and auto-increment counters stay.
struct FoldedTable {
  const char* table;
  const char* columns;  // the columns written
  const char* values;   // what is read for them from the old table
};
const FoldedTable kFoldedTables[] = {
    {"vkl_info",
     "DBName, DBDescription, Owner, Checksum, DBRecord, UseGroups, CreateDate, LastOpenDate,"
     " ExtraBoolean1, ExtraBoolean2, ExtraInteger, ExtraString",
     "DBName, DBDescription, Owner, Checksum, DBRecord, coalesce(UseGroups, 0), CreateDate, LastOpenDate,"
     " coalesce(ExtraBoolean1, 0), coalesce(ExtraBoolean2, 0), ExtraInteger, ExtraString"},
    {"vkl_keyw", "KeywordID, KeywordName, KeywordGroupID, KeywordFold",
     "KeywordID, KeywordName, coalesce(KeywordGroupID, 0), ufold(KeywordName)"},
    {"vkl_kygp", "GroupID, GroupName, GroupFold", "GroupID, GroupName, ufold(GroupName)"},
};

TStatus removeOwnCollation(TSqlDatabase& db) {
  TStatus status;
  QStringList indexes;
  {
    TSqlStatement stmt = db.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND sql LIKE '%UNOCASE%'"), &status);
    if (!status) return status;
    while (stmt.next()) indexes << stmt.text(0);
    if (!stmt.status()) return stmt.status();
  }
  for (const QString& index : indexes)
    if (status = db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(index)); !status) return status;
  for (const FoldedTable& folded : kFoldedTables) {
    const QString table = QString::fromLatin1(folded.table);
    const QVariant old = db.queryValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"), table);
    if (!old.toString().contains(QLatin1String("UNOCASE"))) continue;
    const QString kept = table + QStringLiteral("_unocase");
    const QVariant seq = db.queryValue(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), table);
    if (status = db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, kept)); !status) return status;
    for (const char* sql : kTableSql)
      if (QString::fromLatin1(sql).contains(QStringLiteral(" %1 (").arg(table)))
        if (status = db.exec(QString::fromLatin1(sql)); !status) return status;
    const QString copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                             .arg(table, QString::fromLatin1(folded.columns), QString::fromLatin1(folded.values), kept);
    if (status = db.exec(copy); !status) return status;
    if (status = db.exec(QStringLiteral("DROP TABLE %1").arg(kept)); !status) return status;
    if (seq.isValid())
      if (status = db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), seq.toLongLong(), table); !status)
        return status;
  }
  return TStatus::ok();
}

TStatus addMissingColumns(TSqlDatabase& db) {
  for (const AddedColumn& added : kAddedColumns) {
    const QString table = QString::fromLatin1(added.table);
    const QString column = QString::fromLatin1(added.column);
    TStatus status;
    TSqlStatement present = db.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), &status);
    if (!status) return status;
    present.bindAll(table, column);
    if (present.next()) continue;
    if (!present.status()) return present.status();
    if (status = db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, QString::fromLatin1(added.type)));
        !status)
      return status;
  }
  return TStatus::ok();
}

}  // namespace

namespace {

// A server catalog is made at the current layout; the steps that brought
// older files to it have nothing to do there. The Link table's
// (KeywordID, FileID) index, which a file catalog gets with its search
// index, is made here.
TStatus createServerTables(TSqlDatabase& db) {
  TSqlTransaction tx(db);
  if (!tx.status()) return tx.status();
  for (const char* sql : kTableSql)
    if (TStatus status = db.exec(QString::fromLatin1(sql)); !status) return status;
  const char* const serverSql[] = {
      // Names that users type compare without regard to case in lists
      // (ORDER BY ... COLLATE UNOCASE), as the file catalog's collation does.
      "CREATE COLLATION IF NOT EXISTS unocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)",
      "CREATE TABLE IF NOT EXISTS vkl_cust (Position INTEGER NOT NULL PRIMARY KEY, Name TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS vkl_schema_version (Version INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS vkl_link_ByKeywordIDFileID ON vkl_link(KeywordID, FileID)",
  };
  for (const char* sql : serverSql)
    if (TStatus status = db.exec(QString::fromLatin1(sql)); !status) return status;
  for (const IndexDef& index : kIndexes)
    if (TStatus status = db.exec(QString::fromLatin1(index.sql)); !status) return status;
  int version = 0;
  if (TStatus status = storedVersion(db, version); !status) return status;
  if (version == 0) {
    if (TStatus status = db.execute(QStringLiteral("INSERT INTO vkl_schema_version (Version) VALUES (?)"), kVersion); !status)
      return status;
  } else if (version < kVersion) {
    if (TStatus status = db.execute(QStringLiteral("UPDATE vkl_schema_version SET Version = ?"), kVersion); !status)
      return status;
  }
  return tx.commit();
}

}  // namespace

TStatus storedVersion(TSqlDatabase& db, int& version) {
  version = 0;
  const bool server = db.engine() == TSqlDatabase::Engine::PostgreSQL;
  if (server) {
    // A database without the table holds no catalog (yet).
    TStatus status;
    TSqlStatement present = db.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), &status);
    if (!status) return status;
    present.bind(1, QString::fromLatin1(kVersionTable));
    if (!present.next()) return present.status();
    if (present.int64(0) == 0) return TStatus::ok();
  }
  TStatus status;
  TSqlStatement stmt = db.prepare(server ? QStringLiteral("SELECT max(Version) FROM vkl_schema_version")
                                         : QStringLiteral("PRAGMA user_version"),
                                  &status);
  if (!status) return status;
  if (stmt.next()) version = stmt.toInt(0);
  return stmt.status();
}

TStatus createCatalogTables(TSqlDatabase& db) {
  if (db.engine() == TSqlDatabase::Engine::PostgreSQL) return createServerTables(db);
  TSqlTransaction tx(db);
  if (!tx.status()) return tx.status();
  if (TStatus status = removeOwnCollation(db); !status) return status;
  for (const char* sql : kTableSql)
    if (TStatus status = db.exec(QString::fromLatin1(sql)); !status) return status;
  if (TStatus status = addMissingColumns(db); !status) return status;
  for (const char* index : kDroppedIndexes)
    if (TStatus status = db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(index))); !status)
      return status;
  for (const IndexDef& index : kIndexes)
    if (TStatus status = db.exec(QString::fromLatin1(index.sql)); !status) return status;
  if (TStatus status = TCatalogSearchIndex::addSearchIndex(db); !status) return status;
  if (db.queryValue(QStringLiteral("PRAGMA user_version")).toInt() < kVersion)
    if (TStatus status = db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion)); !status)
      return status;
  return tx.commit();
}

QString dateText(const QDate& date) { return date.isValid() ? date.toString(kDateFormat) : QString(); }

QString dateTimeText(const QDateTime& dateTime) {
  return dateTime.isValid() ? dateTime.toString(kDateTimeFormat) : QString();
}

QString fileTimeText(qint64 secondsSinceEpoch) {
  const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  if (!localtime_r(&time, &local)) return dateTimeText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
  const int year = local.tm_year + 1900;
  if (year < 0 || year > 9999) return dateTimeText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
  // Written digit by digit: this runs once for every file a scan adds.
  char16_t text[19];
  const auto put = [&text](int at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) text[at + i] = char16_t(u'0' + value % 10);
  };
  put(0, year, 4);
  text[4] = u'-';
  put(5, local.tm_mon + 1, 2);
  text[7] = u'-';
  put(8, local.tm_mday, 2);
  text[10] = u'T';
  put(11, local.tm_hour, 2);
  text[13] = u':';
  put(14, local.tm_min, 2);
  text[16] = u':';
  put(17, local.tm_sec, 2);
  return QString(reinterpret_cast<const QChar*>(text), 19);
}

QDate parseDate(const QString& text) {
  // A DateTime value in a Date field still gives its day.
  return QDate::fromString(text.left(10), kDateFormat);
}

QDateTime parseDateTime(const QString& text) {
  QDateTime value = QDateTime::fromString(text, kDateTimeFormat);
  if (!value.isValid()) value = QDateTime(parseDate(text), QTime(0, 0));
  return value;
}

namespace {

// The number of n digits at text[at], or -1.
int digits(const QString& text, qsizetype at, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) {
    const char16_t c = text.at(at + i).unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

QString isoDateTimeText(const QString& text) {
  const bool dated = (text.size() == 10 || text.size() == 19) && text.at(4) == u'-' && text.at(7) == u'-';
  if (dated && QDate::isValid(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2))) {
    if (text.size() == 10) return text + QStringLiteral("T00:00:00");
    if (text.at(10) == u'T' && text.at(13) == u':' && text.at(16) == u':' &&
        QTime::isValid(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)))
      return text;
  }
  // Anything else, as the slow way reads it.
  return parseDateTime(text).toString(Qt::ISODate);
}

}  // namespace TCatalogSchema
