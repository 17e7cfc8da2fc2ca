/*
 * Collects a catalog's summary. read takes the settings row of vkl_info, the row counts of four
 * tables and the stored schema version over a connection that is already open. inspect opens a
 * folder's catalog read-only and then calls read on that connection. toJson exports the fields
 * under the names the catalog itself uses.
 */
#include "TCatalogInfo.h"

#include "TCatalogCipher.h"
#include "TCatalogFile.h"
#include "TCatalogPassword.h"
#include "TCatalogSchema.h"
#include "common/TSqlDatabase.h"

TStatus TCatalogInfo::read(TSqlDatabase& db, TCatalogInfo& info) {
  TStatus status;
  TSqlStatement row = db.prepare(QStringLiteral("SELECT DBName, DBDescription, Owner, DBRecord, CreateDate, LastOpenDate,"
                                                " ExtraInteger FROM vkl_info ORDER BY rowid LIMIT 1"),
                                 &status);
  if (!status) return status;
  // With no vkl_info row the settings fields keep their defaults, and reading goes on to the
  // counts.
  if (row.next()) {
    info.name = row.text(0);
    info.description = row.text(1);
    info.owner = row.text(2);
    // DBRecord holds the read-only password; only whether one is set is kept here, never its text.
    info.hasReadOnlyPassword = !TCatalogPassword::isNone(row.text(3));
    info.createDate = TCatalogSchema::parseDate(row.text(4));
    info.lastOpenDate = TCatalogSchema::parseDate(row.text(5));
    info.filesAtLastSave = row.int64(6);
  }
  // The step loop ends either at the last row or on an error, and row.status() tells which.
  if (!row.status()) return row.status();
  TSqlStatement counts = db.prepare(
      QStringLiteral("SELECT (SELECT count(*) FROM vkl_path), (SELECT count(*) FROM vkl_file),"
                     " (SELECT count(*) FROM vkl_keyw), (SELECT count(*) FROM vkl_kygp)"),
      &status);
  if (!status) return status;
  // A SELECT of scalar subqueries returns exactly one row, so getting no row means the statement
  // failed.
  if (!counts.next()) return counts.status();
  info.sourceFolders = counts.int64(0);
  info.files = counts.int64(1);
  info.keywords = counts.int64(2);
  info.groups = counts.int64(3);
  if (TStatus version = TCatalogSchema::storedVersion(db, info.schemaVersion); !version) return version;
  // Only a SQLite catalog whose file TCatalogCipher reports as sealed counts as encrypted; any
  // other engine gives false.
  info.encrypted = db.engine() == TSqlDatabase::Engine::SQLite && TCatalogCipher::isSealed(db.path());
  return TStatus::ok();
}

TStatus TCatalogInfo::inspect(const QString& directory, TCatalogInfo& info) {
  // Starting from a default value means a failed open leaves no fields behind from an earlier
  // catalog.
  info = TCatalogInfo{};
  info.directory = TCatalogFile::normalizeDirectory(directory);
  TSqlDatabase db;
  TCatalogFile::Options options;
  options.readOnly = true;
  if (TStatus status = TCatalogFile::open(db, directory, options); !status) {
    // Without its password a protected catalog shows only that it has one.
    info.encrypted = status.code() == TStatus::Code::Locked;
    return status;
  }
  return read(db, info);
}

QJsonObject TCatalogInfo::toJson() const {
  return QJsonObject{
      {QStringLiteral("Directory"), directory},
      {QStringLiteral("DBName"), name},
      {QStringLiteral("DBDescription"), description},
      {QStringLiteral("Owner"), owner},
      {QStringLiteral("CreateDate"), TCatalogSchema::dateText(createDate)},
      {QStringLiteral("LastOpenDate"), TCatalogSchema::dateText(lastOpenDate)},
      {QStringLiteral("SourceFolders"), sourceFolders},
      {QStringLiteral("Files"), files},
      {QStringLiteral("Keywords"), keywords},
      {QStringLiteral("Groups"), groups},
      {QStringLiteral("ReadOnlyPassword"), hasReadOnlyPassword},
      {QStringLiteral("PasswordProtected"), encrypted},
      {QStringLiteral("SchemaVersion"), schemaVersion},
  };
}
