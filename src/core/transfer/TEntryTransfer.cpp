/*
 * Moves catalog entries and keywords between the database and delimited text. Export walks the
 * file entries beside a keyword-link query sorted by FileID, builds one field list per entry,
 * joins it with TEntryFields and writes it through TSafeFile or straight to a stream; keyword
 * lists and the group file are built the same way from the keyword table. Import reads records
 * with TEntryFields::TReader inside one transaction, gathers them into batches and writes each
 * batch under a savepoint, going back to one savepoint per line when a line of the batch is
 * refused. The run caches (folders, keywords, names and entries made) live in members from the
 * start of importStream to its last forgetRun, and every rollback clears them through forgetRun so
 * no cached ID outlives its row.
 */
#include "TEntryTransfer.h"

#include "TEntryFields.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TCatalogSchema.h"
#include "catalog/TCatalogSql.h"
#include "catalog/TRecordSettingNames.h"
#include "catalog/TdmCatalogData.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "common/TSqlRunCache.h"
#include "common/TSqlTransaction.h"
#include "intake/TVolumeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

namespace {

// These are the prefixes written on export. fieldKind matches them without case and without the
// trailing space, and importLine trims what follows the prefix, so "description:x" and
// "Description: x" read alike.
const QString kDescription = QStringLiteral("Description: ");
const QString kKeyword = QStringLiteral("Keyword: ");
const QString kField = QStringLiteral("Field: ");

// The words that mark a field of an entry line, longest first: a field is
// told by how it begins, never by what it contains.
enum class TFieldKind { Description, Keyword, Field, Info, Plain };
// Sets prefix to the length of the matched word so the caller can slice it off: "Keyword:Red"
// gives Keyword with prefix 8, and a field that matches no word gives Plain with prefix 0.
TFieldKind fieldKind(QStringView field, qsizetype& prefix) {
  static const struct {
    QStringView word;
    TFieldKind kind;
  } kWords[] = {{u"DESCRIPTION:", TFieldKind::Description},
                {u"KEYWORD:", TFieldKind::Keyword},
                {u"FIELD:", TFieldKind::Field},
                {u"INFO:", TFieldKind::Info}};
  for (const auto& word : kWords) {
    if (field.startsWith(word.word, Qt::CaseInsensitive)) {
      prefix = word.word.size();
      return word.kind;
    }
  }
  prefix = 0;
  return TFieldKind::Plain;
}

// A keyword whose own name begins with a marker word, such as "Info: x", is written as "Keyword:
// Info: x". On import only the first prefix is cut, so the name comes back as "Info: x"; any other
// name goes out bare and reads back as Plain.
QString keywordField(const QString& name) {
  qsizetype prefix = 0;
  return fieldKind(name, prefix) == TFieldKind::Plain ? name : kKeyword + name;
}

// Custom fields are stored as name=value lines. LF and CR LF both split them, and empty lines are
// dropped, so no empty "Field: " is exported.
QStringList customFieldLines(const QString& stored) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r?\n"));
  return stored.isEmpty() ? QStringList() : stored.split(kLineBreak, Qt::SkipEmptyParts);
}

// The number of lines of a file, for the progress bar; -1 when it cannot be read.
qint64 countLines(const QString& file) {
  // Counts LF bytes in 64 KiB chunks without decoding them. The result is the LF count plus one,
  // used as the progress range and in the bulk test; -1 makes importEntries report a load error.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  qint64 lines = 0;
  char buffer[1 << 16];
  for (qint64 n; (n = f.read(buffer, sizeof buffer)) > 0;) lines += std::count(buffer, buffer + n, '\n');
  return lines + 1;
}

}  // namespace

// Returns true only when result.status stays ok and every write took all its bytes. A short write
// sets writeFailed but leaves result.status alone, which lets callers tell a stream failure from a
// cancel or a database error.
bool TEntryTransfer::writeEntries(QIODevice& out, QChar delimiter,
                                  const std::optional<QList<qint64>>& fileIDs, TExportResult& result) {
  TSqlDatabase& db = mCatalog.db();
  TProgress& progress = mCatalog.progress();
  std::optional<QSet<qint64>> wanted;
  // A set is used for the membership test only; output order always follows the catalog walk, and
  // duplicate IDs do not enlarge the progress total.
  if (fileIDs) wanted = QSet<qint64>(fileIDs->begin(), fileIDs->end());
  const qint64 total =
      wanted ? wanted->size() : db.queryValue(QStringLiteral("SELECT count(*) FROM vkl_file")).toLongLong();

  // The keywords of every entry in FileID order, walked beside the entries.
  TStatus status;
  TSqlStatement links = db.prepare(QStringLiteral("SELECT l.FileID, k.KeywordName FROM vkl_link l"
                                                  " JOIN vkl_keyw k ON k.KeywordID = l.KeywordID"
                                                  " ORDER BY l.FileID, l.KeywordID"),
                                   &status);
  // A failed prepare ends the export before any byte is written.
  if (!status) {
    result.status = status;
    return false;
  }
  // The links cursor is shared with the lambda and is true while links holds a current row. The
  // merge below needs the entries to arrive in ascending FileID, matching the ORDER BY of the
  // links.
  bool linkRow = links.next();
  bool cancelled = false;
  bool writeFailed = false;
  const QString title = tr("Exporting entries");
  const TStatus read =
      mCatalog.forEachFileEntry([&](const TdmCatalogData::TFileEntry& entry, const QString&) {
        if (wanted && !wanted->contains(entry.FileID)) return true;
        QStringList fields{entry.fullName()};
        if (!entry.Description.isEmpty()) fields << kDescription + entry.Description;
        while (linkRow && links.int64(0) < entry.FileID) linkRow = links.next();
        // Links of entries that were skipped or had no match are passed over by the while just
        // before this loop. Here every link of this entry is taken in KeywordID order, and an
        // empty keyword name is left out.
        for (; linkRow && links.int64(0) == entry.FileID; linkRow = links.next())
          if (const QString name = links.text(1); !name.isEmpty()) fields << keywordField(name);
        for (const QString& line : customFieldLines(entry.CustomFields)) fields << kField + line;
        // Each line is joined and encoded on its own so a short write is caught per entry. For
        // example, "/a/b.jpg" with keyword "Red" and delimiter '#' gives "/a/b.jpg#Red" plus CR
        // LF, 14 bytes.
        const QByteArray bytes = (TEntryFields::join(fields, delimiter) + QStringLiteral("\r\n")).toUtf8();
        if (out.write(bytes) != bytes.size()) {
          writeFailed = true;
          return false;
        }
        result.bytes += bytes.size();
        ++result.entries;
        // Progress is updated on entries 1, 257, 513 and so on, so a cancel is seen only at those
        // entries.
        if (result.entries % 256 == 1 &&
            !progress.update(title, tr("Exporting Database entry: %1").arg(entry.Filename), result.entries,
                             total)) {
          cancelled = true;
          return false;
        }
        return true;
      });
  // The bar is hidden whether the walk ended, failed or was cancelled. The status is chosen in
  // this order: a cancel first, then the walk's own error, then a cursor error from links.
  progress.hide();
  if (cancelled)
    result.status = TStatus::cancelled(tr("The export was cancelled."));
  else if (!read)
    result.status = read;
  else if (!links.status())
    result.status = links.status();
  return result.status.isOk() && !writeFailed;
}

TEntryTransfer::TExportResult TEntryTransfer::exportEntries(const QString& file, QChar delimiter,
                                                            bool groupFile,
                                                            const std::optional<QList<qint64>>& fileIDs) {
  TExportResult result;
  const TStatus written =
      TSafeFile::write(file, [&](QIODevice& out) { return writeEntries(out, delimiter, fileIDs, result); });
  if (result.status.code() == TStatus::Code::Cancelled) {
    result.status = TStatus::cancelled(tr("The export was cancelled: %1 was not written.").arg(file));
  } else if (result.status && !written) {
    result.status = TStatus::ioError(
        tr("Error encountered writing your export file to disk.  Ensure you have enough free "
           "space and have write-access to this device.") +
        QStringLiteral("\n") + written.message());
  } else if (result.status && groupFile) {
    result.status = writeGroupFile(file);
  }
  // Any failure zeroes both counts, so a failed export reports no entries or bytes.
  if (!result.status) result.entries = result.bytes = 0;
  return result;
}

TEntryTransfer::TExportResult TEntryTransfer::exportEntries(QIODevice& out, QChar delimiter,
                                                            const std::optional<QList<qint64>>& fileIDs) {
  TExportResult result;
  // False together with an ok status can only come from a short write, so the device's error
  // string gives the reason.
  if (!writeEntries(out, delimiter, fileIDs, result) && result.status)
    result.status = TStatus::ioError(tr("The entries could not be written: %1").arg(out.errorString()));
  return result;
}

// Only keywords that have a group appear, as name=group lines under a [Groups] header. join quotes
// a name holding '=', and readGroupFile's reader with '=' reads it back.
TStatus TEntryTransfer::writeGroupFile(const QString& file) {
  QString text = QStringLiteral("[Groups]\r\n");
  for (const TCatalogKeywords::TKeywordRow& row : TCatalogKeywords(mCatalog).keywords())
    if (!row.KeywordGroup.isEmpty())
      text += TEntryFields::join({row.KeywordName, row.KeywordGroup}, u'=') + QStringLiteral("\r\n");
  const TStatus status = TSafeFile::write(groupFileName(file), text.toUtf8());
  if (!status)
    return TStatus::ioError(tr("An error was encountered while creating your group definition file.") +
                            QStringLiteral("\n") + status.message());
  return status;
}

// Both exportKeywords overloads build the whole list in memory first. A keyword without a group is
// a single field with no trailing delimiter.
QByteArray TEntryTransfer::keywordList(QChar delimiter) {
  QString text;
  for (const TCatalogKeywords::TKeywordRow& row : TCatalogKeywords(mCatalog).keywords()) {
    QStringList fields{row.KeywordName};
    if (!row.KeywordGroup.isEmpty()) fields << row.KeywordGroup;
    text += TEntryFields::join(fields, delimiter) + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

TStatus TEntryTransfer::exportKeywords(const QString& file, QChar delimiter) {
  const TStatus status = TSafeFile::write(file, keywordList(delimiter));
  if (!status)
    return TStatus::ioError(
        tr("Error encountered writing your export file to disk.  Ensure you have enough free "
           "space and have write-access to this device.") +
        QStringLiteral("\n") + status.message());
  return status;
}

TStatus TEntryTransfer::exportKeywords(QIODevice& out, QChar delimiter) {
  const QByteArray list = keywordList(delimiter);
  if (out.write(list) != list.size())
    return TStatus::ioError(tr("The keywords could not be written: %1").arg(out.errorString()));
  return TStatus::ok();
}

// Every character outside the ASCII letters, the digits, '.' and '_' becomes '_'. For example, "My
// Photos 2" gives "My_Photos_2_BackUp.csv" under userData.
QString TEntryTransfer::backupFile() const {
  QString name = mCatalog.dbRecord().name;
  for (QChar& c : name)
    if (!(c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
          (c >= u'a' && c <= u'z')))
      c = u'_';
  return mCatalog.paths().userData + name + QStringLiteral("_BackUp.csv");
}

TEntryTransfer::TExportResult TEntryTransfer::backup(const QString& file) {
  const QChar delimiter = TEntryFields::delimiter(
      mCatalog.settings().readString({}, QStringLiteral("DelimitCharacter"), QStringLiteral("#")));
  // The program's data folder may not be there yet.
  const QString target = file.isEmpty() ? backupFile() : file;
  // The folder is created only for the default target; a path the caller passes is not created
  // here.
  if (target == backupFile()) QDir().mkpath(mCatalog.paths().userData);
  // A backup always writes the group file beside it.
  return exportEntries(target, delimiter, true);
}

// Replaces only the last suffix: "/x/data.csv" gives "/x/data.kgr", and "/x/data", which has no
// suffix, gets one appended as "/x/data.kgr".
QString TEntryTransfer::groupFileName(const QString& file, const QString& extension) {
  const QFileInfo info(file);
  const QString base = info.suffix().isEmpty() ? file : file.left(file.size() - info.suffix().size() - 1);
  return base + u'.' + extension;
}

// When no ".kgr" file exists, falls back to the ".cat" file and its [Categories] section. Only
// records under the matching header count, with headers compared without case, and a later line
// for the same keyword replaces the earlier group. A missing or unreadable file gives an empty
// map.
QHash<QString, QString> TEntryTransfer::readGroupFile(const QString& importFile) {
  QHash<QString, QString> groups;
  QString section = QStringLiteral("[Groups]");
  QFile file(groupFileName(importFile));
  if (!file.exists()) {
    file.setFileName(groupFileName(importFile, QStringLiteral("cat")));
    section = QStringLiteral("[Categories]");
  }
  if (!file.open(QIODevice::ReadOnly)) return groups;
  TEntryFields::TReader reader(file, u'=');
  bool inSection = false;
  while (reader.next()) {
    const QString& record = reader.record();
    if (record.startsWith(u'[') && record.endsWith(u']')) {
      inSection = record.compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    // A record without '=' has one field and is ignored.
    if (inSection && reader.fields().size() >= 2) groups.insert(reader.fields()[0], reader.fields()[1]);
  }
  return groups;
}

// Splits the first field at the last '/': "/pics/a.jpg" gives folder "/pics/" and name "a.jpg". A
// name with no slash gets an empty folder and is refused below.
QString TEntryTransfer::importLine(const QStringList& fields, const QHash<QString, QString>& groups,
                                   const TImportOptions& options, bool& added) {
  const QString& fullName = fields[0];
  const qsizetype slash = fullName.lastIndexOf(u'/');
  const QString folder = fullName.left(slash + 1);
  const QString name = fullName.mid(slash + 1);
  if (options.skipMissing) {
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
      return tr("Folder cannot be located: %1").arg(folder);
    if (!QFileInfo::exists(fullName)) return tr("File cannot be located: %1").arg(fullName);
  }
  if (!folder.startsWith(u'/') || name.isEmpty()) return tr("Filename could not be extracted");

  // The run's folders and keywords are looked up once each; a refused line
  // or batch forgets them all (its savepoint may have taken new ones back).
  TRunFolder& runFolder = mRunFolders[folder];
  // An id of 0 means the folder has not been looked up yet, and a negative id means it was not
  // found. Each test is therefore repeated only while the id is 0 or below.
  if (runFolder.path.isEmpty()) runFolder.path = mCatalog.fixpath(folder, true);
  const QString& path = runFolder.path;
  qint64& pathID = runFolder.id;
  if (pathID <= 0) pathID = mCatalog.pathToPathID(path);
  // A folder inserted here is recorded so that later names in it can skip the catalog query.
  if (pathID < 0 && (pathID = mCatalog.insertpath(path)) > 0) mRunNewFolders.insert(pathID);
  if (pathID < 0) return tr("Error inserting path into database: %1").arg(path);
  // A folder this run made holds only the names this run entered there: a
  // name not among them needs no look-up.
  const std::size_t nameKey = qHashMulti(0, pathID, name);
  qint64 fileID = -1;
  // There are three ways to find the entry. From an empty table the run's own map is complete. In
  // a folder this run created, a name whose hash was never entered cannot exist, so fileID stays
  // -1. Otherwise the catalog is asked.
  if (mRunFromEmpty)
    fileID = runEntry(nameKey, pathID, name);
  else if (!mRunNewFolders.contains(pathID) || mRunNewNames.contains(nameKey))
    fileID = mCatalog.locateByFilenamePathID(name, pathID);
  added = fileID < 0;
  // A new entry gets its description with its row, as the description
  // fields one after another would leave it.
  const bool descriptionWithRow = added && mDescriptionWithRow;
  // Each field's kind and value, told once.
  QVarLengthArray<std::pair<TFieldKind, QString>, 16> values;
  // values[i - 1] belongs to fields[i]. A value is the text after the prefix, trimmed: "Keyword:
  // Red " gives Keyword "Red". Info fields carry no value and are skipped in the second pass.
  for (qsizetype i = 1; i < fields.size(); ++i) {
    qsizetype prefix = 0;
    const TFieldKind kind = fieldKind(fields[i], prefix);
    if (kind == TFieldKind::Info) {
      values.append({kind, QString()});
      continue;
    }
    // A field that is its own value is shared, not copied.
    const QStringView value = QStringView(fields[i]).sliced(prefix).trimmed();
    values.append({kind, value.size() == fields[i].size() ? fields[i] : value.toString()});
  }
  if (added) {
    TdmCatalogData::TListedFile listed;
    listed.fullName = path + name;
    // With several Description fields, "a" and then "b" give "a\nb" with appendDescription and "b"
    // without it.
    for (qsizetype i = 0; descriptionWithRow && i < values.size(); ++i) {
      if (values[i].first != TFieldKind::Description) continue;
      const QString& value = values[i].second;
      listed.description = options.appendDescription && !value.isEmpty() && !listed.description.isEmpty()
                               ? listed.description + u'\n' + value
                               : value;
    }
    // Known not to be there: the insertion need not look again.
    if (!mCatalog.insertListedFile(listed, pathID, &fileID) || fileID < 0)
      return tr("Error inserting file: %1").arg(name);
    // From an empty table the new entry goes into mRunEntries and into the pending list that
    // forgetRun takes out after a rollback; otherwise only its name hash is noted.
    if (mRunFromEmpty) {
      mRunEntries.insert(nameKey, fileID);
      mRunPendingEntries.append({nameKey, fileID});
    } else {
      mRunNewNames.insert(nameKey);
    }
  }

  // Fields are applied in line order, and any failure returns at once, leaving the changes made so
  // far for the caller's savepoint to take back.
  TCatalogKeywords keywords(mCatalog);
  QList<qint64> keywordIDs;
  TdmCatalogData::TFieldGrid customFields;
  for (qsizetype i = 1; i < fields.size(); ++i) {
    const auto& [kind, value] = values[i - 1];
    switch (kind) {
      case TFieldKind::Info:
        break;
      case TFieldKind::Description:
        if (!descriptionWithRow && !mCatalog.assignDescriptionToFileid(fileID, value, options.appendDescription))
          return tr("Error storing the description of %1").arg(name);
        break;
      case TFieldKind::Field: {
        // "Field: Rating = 5" gives the name "Rating" and the value " 5", since the text after '='
        // is not trimmed. A missing '=' or one at the start refuses the line.
        const qsizetype equals = value.indexOf(u'=');
        if (equals <= 0) return tr("Invalid custom field: %1").arg(fields[i]);
        customFields.append({value.left(equals).trimmed(), value.mid(equals + 1)});
        break;
      }
      case TFieldKind::Keyword:
      case TFieldKind::Plain: {
        if (value.isEmpty()) break;
        // A Plain field is a keyword too, and its group comes from the group-file map, empty when
        // the keyword is not listed there. operator[] inserts 0 on first use, so a creation that
        // failed stays at or below 0 and is tried again the next time.
        qint64& keywordID = mRunKeywords[value];
        if (keywordID <= 0) keywordID = keywords.keywordToKeywordID_CanCreate(value, groups.value(value));
        if (keywordID < 0) return tr("Error inserting keyword: %1").arg(fields[i]);
        keywordIDs.append(keywordID);
        break;
      }
    }
  }
  if (!keywords.assignKeywordIDsToFileID(fileID, keywordIDs))
    return tr("Error inserting the keywords of %1").arg(name);
  // The stored fields are read with empty names dropped. Each imported field then overwrites the
  // one of the same name (matched with case) or is appended. Names the catalog does not know,
  // compared without case, are added as custom fields, and the result of adding one is ignored.
  if (!customFields.isEmpty()) {
    TdmCatalogData::TFieldGrid grid;
    for (const auto& field : mCatalog.getCurrentFields(fileID, false))
      if (!field.first.isEmpty()) grid.append(field);
    for (const auto& [fieldName, fieldValue] : customFields) {
      const auto same =
          std::find_if(grid.begin(), grid.end(), [&wanted = fieldName](const auto& f) { return f.first == wanted; });
      if (same != grid.end())
        same->second = fieldValue;
      else
        grid.append({fieldName, fieldValue});
      if (!mCatalog.customFields().contains(fieldName, Qt::CaseInsensitive))
        (void)mCatalog.addCustomField(fieldName);
    }
    if (!mCatalog.assignFieldsToFileID(fileID, grid))
      return tr("Error storing the custom fields of %1").arg(name);
  }
  return {};
}

TEntryTransfer::TImportReport TEntryTransfer::importEntries(const QString& file,
                                                            const TImportOptions& options) {
  // The line count is taken first in a separate pass; it sets the progress range and takes part in
  // the default bulk decision.
  if (!mCatalog.dbEditingCheck(tr("importing"))) {
    TImportReport report;
    report.status = TStatus::readOnly(tr("The catalog cannot be changed."));
    return report;
  }
  const qint64 lines = countLines(file);
  QFile f(file);
  if (lines < 0 || !f.open(QIODevice::ReadOnly)) {
    TImportReport report;
    report.status = TStatus::ioError(tr("Error encountered loading this file.") + u' ' + f.errorString());
    return report;
  }
  // The group file is looked up beside the import file.
  return importStream(f, readGroupFile(file), lines, options);
}

TEntryTransfer::TImportReport TEntryTransfer::importEntries(QIODevice& in, const TImportOptions& options) {
  if (!mCatalog.dbEditingCheck(tr("importing"))) {
    TImportReport report;
    report.status = TStatus::readOnly(tr("The catalog cannot be changed."));
    return report;
  }
  // A stream has no group file and passes kNoBar as its line count; when options.bulk is set, that
  // setting alone decides bulk.
  return importStream(in, {}, TProgress::kNoBar, options);
}

// The catalog's path cache is dropped as well, since a rolled-back savepoint may have taken away
// paths it holds. Pending entries are removed by their exact (key, FileID) pair, so older entries
// under a shared hash stay. Without keepEntries the whole map goes and the empty-table mode ends.
void TEntryTransfer::forgetRun(bool keepEntries) {
  mCatalog.forgetPathCache();
  mRunFolders.clear();
  mRunKeywords.clear();
  mRunNewFolders.clear();
  mRunNewNames.clear();
  for (const auto& [key, fileID] : std::as_const(mRunPendingEntries)) mRunEntries.remove(key, fileID);
  mRunPendingEntries.clear();
  if (!keepEntries) {
    mRunEntries.clear();
    mRunFromEmpty = false;
  }
}

// Walks every FileID stored under the hash and checks each one against its row with a cached
// query. Of several matches the smallest FileID wins: candidates 12 and 7 that both match give 7.
qint64 TEntryTransfer::runEntry(std::size_t nameKey, qint64 pathID, const QString& name) {
  // Names of one hash are told apart by their rows; the first entry of the
  // name counts, as in the catalog's own look-up.
  qint64 found = -1;
  for (auto it = mRunEntries.constFind(nameKey); it != mRunEntries.cend() && it.key() == nameKey; ++it) {
    if ((found < 0 || it.value() < found) &&
        TCatalogSql::valueCached(
            mCatalog.db(), QStringLiteral("SELECT 1 FROM vkl_file WHERE FileID = ? AND PathID = ? AND Filename = ?"),
            it.value(), pathID, name)
            .isValid())
      found = it.value();
  }
  return found;
}

// On success the savepoint is released and the pending entries stay known for the rest of the run.
// On any failure, including a failed RELEASE whose message becomes the error, the savepoint is
// rolled back and released. forgetRun(true) then drops caches that may name removed rows but keeps
// entries from earlier savepoints.
QString TEntryTransfer::importAlone(const TLine& line, const QHash<QString, QString>& groups,
                                   const TImportOptions& options, bool& added) {
  // One name serves every line, so its three statements are prepared once.
  TSqlDatabase& db = mCatalog.db();
  TStatus status = TCatalogSql::execCached(db, QStringLiteral("SAVEPOINT tf_entry_line"));
  if (!status) return status.message();
  QString error = importLine(line.fields, groups, options, added);
  if (error.isEmpty()) {
    if (status = TCatalogSql::execCached(db, QStringLiteral("RELEASE tf_entry_line")); status) {
      mRunPendingEntries.clear();
      return {};
    }
    error = status.message();
  }
  (void)TCatalogSql::execCached(db, QStringLiteral("ROLLBACK TO tf_entry_line"));
  (void)TCatalogSql::execCached(db, QStringLiteral("RELEASE tf_entry_line"));
  forgetRun(true);
  return error;
}

// A one-line batch, or a SAVEPOINT that fails, goes straight to line-by-line import. After a
// refusal the whole batch is rolled back and every line is tried again under its own savepoint, so
// each line's reason is found afresh. New entries count as added and the rest as merged: 16384
// lines with 100 new give 100 added and 16284 merged.
void TEntryTransfer::importBatch(const QList<TLine>& batch, const QHash<QString, QString>& groups,
                                 const TImportOptions& options, TImportReport& report, TLineErrors& errors) {
  TSqlDatabase& db = mCatalog.db();
  if (batch.size() > 1 && TCatalogSql::execCached(db, QStringLiteral("SAVEPOINT tf_entry_batch"))) {
    qint64 added = 0;
    bool refused = false;
    for (const TLine& line : batch) {
      bool isNew = false;
      if (!importLine(line.fields, groups, options, isNew).isEmpty()) {
        refused = true;
        break;
      }
      added += isNew;
    }
    if (!refused && TCatalogSql::execCached(db, QStringLiteral("RELEASE tf_entry_batch"))) {
      mRunPendingEntries.clear();
      report.added += added;
      report.merged += batch.size() - added;
      return;
    }
    (void)TCatalogSql::execCached(db, QStringLiteral("ROLLBACK TO tf_entry_batch"));
    (void)TCatalogSql::execCached(db, QStringLiteral("RELEASE tf_entry_batch"));
    forgetRun(true);
  }
  for (const TLine& line : batch) {
    bool added = false;
    // Each line is either counted or has its error recorded under its first line number.
    if (const QString error = importAlone(line, groups, options, added); !error.isEmpty())
      errors.append({line.number, error});
    else
      ++(added ? report.added : report.merged);
  }
}

// Everything runs in one transaction. A cancel stops the read loop, but the lines already
// imported, and the batch that was pending, are still committed.
TEntryTransfer::TImportReport TEntryTransfer::importStream(QIODevice& in,
                                                           const QHash<QString, QString>& groups,
                                                           qint64 lines, const TImportOptions& options) {
  TImportReport report;
  TSqlDatabase& db = mCatalog.db();
  TProgress& progress = mCatalog.progress();
  // The savepoints journal the pages they change: in memory, not in a file.
  const TSqlRunCache runCache(db);
  TSqlTransaction transaction(db);
  if (!transaction.status()) {
    report.status = transaction.status();
    return report;
  }
  // Every line asks for its folder's volume: the mount table is read once,
  // and the settings each insertion reads are read once.
  const TVolumeSnapshot volumes(mCatalog);
  const TSettingsRunCache::Hold settings = mCatalog.holdSettings();
  // A caption the insertion reads from the file comes before the line's
  // description (which replaces it or is added to it): then the description
  // is written after the row, as for an existing entry.
  mDescriptionWithRow =
      !mCatalog.settings().readBool({}, QString::fromLatin1(TRecordSettingNames::kAddPhotoShopDesc), false);
  // With the default, a 50,000-line file into a catalog of 20,000 entries is bulk, while the same
  // file into a catalog of 60,000 entries is not.
  const bool bulk = options.bulk.value_or(
      lines >= kBulkLines &&
      lines >= db.queryValue(QStringLiteral("SELECT count(*) FROM vkl_file")).toLongLong());
  QStringList rebuild;
  if (bulk) {
    // mRunFromEmpty is decided before the indexes are dropped. dropLoadIndexes fills rebuild with
    // statements that run after the last batch and before the commit; a failed drop leaves the
    // empty-table mode off.
    mRunFromEmpty = !db.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM vkl_file)")).toBool();
    if (const TStatus dropped = TCatalogSchema::dropLoadIndexes(db, rebuild, mRunFromEmpty); !dropped) {
      mRunFromEmpty = false;
      report.status = dropped;
      return report;
    }
  }
  // Without bulk every line is its own batch, and importBatch sends it straight to importAlone.
  const qsizetype batchSize = bulk ? kBatchLines : 1;
  QList<TLine> batch;
  TLineErrors errors;
  TEntryFields::TReader reader(in, options.delimiter);
  const QString title = tr("Importing entries");
  qint64 records = 0;
  while (reader.next()) {
    // An unclosed quote, or a record of two characters or fewer, is refused with its line number.
    // A record whose first field begins with the word tested here is skipped without an error or a
    // count.
    if (reader.unterminated())
      errors.append({reader.lineNumber(), tr("A quoted field is not closed")});
    else if (reader.record().size() <= 2 || reader.fields().isEmpty())
      errors.append({reader.lineNumber(), tr("Invalid Line")});
    else if (!reader.fields()[0].startsWith(QStringLiteral("Tallyframe")))
      batch.append({reader.lineNumber(), reader.fields()});
    if (batch.size() >= batchSize) {
      importBatch(batch, groups, options, report, errors);
      batch.clear();
    }
    // Progress is updated on records 1, 65, 129 and so on, showing the reader's line number
    // against the counted lines.
    if (++records % 64 == 1 &&
        !progress.update(title,
                         tr("Importing Entry No. %1 into the current database").arg(reader.lineNumber()),
                         reader.lineNumber(), lines)) {
      report.status = TStatus::cancelled();
      break;
    }
  }
  // This writes whatever the last batch holds, also after a cancel; an empty batch does nothing.
  importBatch(batch, groups, options, report, errors);
  progress.hide();
  // This is a full reset, which also leaves the empty-table mode.
  forgetRun();
  // Errors of malformed records are added at once, while a batch's errors come only when the batch
  // is flushed, so sorting restores line order. The stable sort keeps the order of errors on the
  // same line.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [line, error] : errors) report.errors << tr("Line #%1: %2").arg(line).arg(error);
  TStatus committed;
  // The dropped indexes are rebuilt inside the transaction. The first failure skips the commit,
  // and that failure, or a failed commit, zeroes the counts but keeps the per-line errors.
  for (const QString& sql : rebuild)
    if (committed = db.exec(sql); !committed) break;
  if (committed) committed = transaction.commit();
  if (!committed) {
    report.status = committed;
    report.added = report.merged = 0;
  }
  // The caches are reset and the database refreshed whether or not the commit succeeded.
  mCatalog.forgetPathCache();
  mCatalog.resetDatabaseSettings();
  mCatalog.updateDatabase(true, true);
  return report;
}

TEntryTransfer::TImportReport TEntryTransfer::importKeywords(const QString& file,
                                                             const TImportOptions& options) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    TImportReport report;
    report.status = TStatus::ioError(tr("Error encountered loading this file.") + u' ' + f.errorString());
    return report;
  }
  return importKeywords(f, options);
}

// Name and group are trimmed. The keyword is looked up before it is created, so a new keyword
// counts as added and an existing one as merged; a failure is reported with the reader's line
// number.
TEntryTransfer::TImportReport TEntryTransfer::importKeywords(QIODevice& f, const TImportOptions& options) {
  TImportReport report;
  if (!mCatalog.dbEditingCheck(tr("importing"))) {
    report.status = TStatus::readOnly(tr("The catalog cannot be changed."));
    return report;
  }
  TCatalogKeywords keywords(mCatalog);
  TSqlTransaction transaction(mCatalog.db());
  if (!transaction.status()) {
    report.status = transaction.status();
    return report;
  }
  // Without groups the whole line is the keyword.
  TEntryFields::TReader reader(f, options.keywordGroups ? options.delimiter : QChar(u'\n'));
  while (reader.next()) {
    if (reader.fields().isEmpty()) continue;
    const QString name = reader.fields()[0].trimmed();
    const QString group = options.keywordGroups ? reader.fields().value(1).trimmed() : QString();
    const bool known = keywords.keywordToKeywordID(name) >= 0;
    if (keywords.keywordToKeywordID_CanCreate(name, group) < 0)
      report.errors
          << tr("Line #%1: %2").arg(reader.lineNumber()).arg(tr("Error inserting keyword: %1").arg(name));
    else
      ++(known ? report.merged : report.added);
  }
  // A failed commit zeroes the counts but keeps the per-line errors.
  if (const TStatus committed = transaction.commit(); !committed) {
    report.status = committed;
    report.added = report.merged = 0;
  }
  mCatalog.resetDatabaseSettings();
  return report;
}
