/*
 * Manages keywords and groups (vkl_keyw, vkl_kygp), file–keyword links (vkl_link) and folder
 * defaults (vkl_dfkw) through the data module's connection. Names are NFC-normalized and stored
 * with a fold column that lookups compare, so names differing only in case are one name. Changes
 * to several rows run inside a TSqlTransaction and are committed at the end. After a change,
 * keywordsChanged or linksChanged marks the catalog changed and emits the stale signal the views
 * listen to. Every write of a file's KeywordAssigned goes through writeKeywordAssigned, which also
 * sets ExtraBoolean1 when mirrorsAssigned holds.
 */
#include "TCatalogKeywords.h"

#include "TCatalogSchema.h"
#include "TCatalogSql.h"
#include "TRecordSettingNames.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TSqlTransaction.h"
#include "common/TUnicodeFold.h"
#include "platform/TSettingsStore.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

// A group typed as this text is turned into no group by groupOrNone.
const QString kNoGroup = QStringLiteral("<none>");

QString groupOrNone(const QString& group) { return group == kNoGroup ? QString() : group; }

}  // namespace

TCatalogKeywords::TCatalogKeywords(TdmCatalogData& catalog)
    : mCatalog(catalog), mDb(catalog.db()), mPrompter(catalog.prompter()), mSettings(catalog.settings()) {}

// Used after keyword or group rows change: the keyword lists must reread.
void TCatalogKeywords::keywordsChanged() {
  mCatalog.markChanged();
  emit mCatalog.keywordListsStale();
}

// Used after links or default keywords change: the views showing a file's keywords must reread.
void TCatalogKeywords::linksChanged() {
  mCatalog.markChanged();
  emit mCatalog.linkViewsStale();
}

// Marks the link views stale whether or not the removal succeeded. Only a failure shows the
// warning and returns false.
bool TCatalogKeywords::keywordsRemoved(const TStatus& status) {
  linksChanged();
  if (status) return true;
  mPrompter.warning(tr("Error encountered removing keywords!"));
  return false;
}

// --- Reading ---------------------------------------------------------------------

namespace {

// The where text goes between the join and ORDER BY, and id is bound to ?1 only when where is
// non-empty, so any where clause must refer to ?1. The LEFT JOIN keeps keywords whose
// KeywordGroupID matches no group, with a NULL GroupName.
QList<TCatalogKeywords::TKeywordRow> readKeywordRows(TSqlDatabase& db, const QString& where, qint64 id) {
  QList<TCatalogKeywords::TKeywordRow> rows;
  TSqlStatement stmt = db.prepare(
      QStringLiteral("SELECT k.KeywordID, k.KeywordName, k.KeywordGroupID, g.GroupName FROM vkl_keyw k"
                     " LEFT JOIN vkl_kygp g ON g.GroupID = k.KeywordGroupID ") +
      where + QStringLiteral(" ORDER BY k.KeywordName COLLATE UNOCASE"));
  if (!where.isEmpty()) stmt.bind(1, id);
  while (stmt.next()) rows.append({stmt.int64(0), stmt.text(1), stmt.int64(2), stmt.text(3)});
  return rows;
}

}  // namespace

// With an empty where the id is never bound, so the 0 passed here has no effect.
QList<TCatalogKeywords::TKeywordRow> TCatalogKeywords::keywords() { return readKeywordRows(mDb, {}, 0); }

QList<TCatalogKeywords::TKeywordRow> TCatalogKeywords::fileKeywords(qint64 fileID) {
  return readKeywordRows(mDb, QStringLiteral("WHERE k.KeywordID IN (SELECT KeywordID FROM vkl_link WHERE FileID = ?1)"),
                         fileID);
}

QList<TCatalogKeywords::TKeywordRow> TCatalogKeywords::defaultKeywords(qint64 pathID) {
  return readKeywordRows(mDb, QStringLiteral("WHERE k.KeywordID IN (SELECT KeywordID FROM vkl_dfkw WHERE PathID = ?1)"),
                         pathID);
}

QStringList TCatalogKeywords::groupNames() {
  QStringList names;
  TSqlStatement stmt = mDb.prepare(QStringLiteral("SELECT GroupName FROM vkl_kygp ORDER BY GroupName COLLATE UNOCASE"));
  while (stmt.next()) names << stmt.text(0);
  return names;
}

QString TCatalogKeywords::keywordName(qint64 keywordID) {
  return mDb.queryValue(QStringLiteral("SELECT KeywordName FROM vkl_keyw WHERE KeywordID = ?"), keywordID).toString();
}

QString TCatalogKeywords::groupName(qint64 groupID) {
  return mDb.queryValue(QStringLiteral("SELECT GroupName FROM vkl_kygp WHERE GroupID = ?"), groupID).toString();
}

QString TCatalogKeywords::normalName(const QString& name) { return name.normalized(QString::NormalizationForm_C); }

// The lookup compares the fold of the NFC form, so "Beach" and "beach" find the same row. No row
// gives -1.
qint64 TCatalogKeywords::keywordToKeywordID(const QString& typed) {
  const QString name = normalName(typed);
  // The column's collation folds case, so the unique index serves the lookup.
  const QVariant id = TCatalogSql::valueCached(
      mDb, QStringLiteral("SELECT KeywordID FROM vkl_keyw WHERE KeywordFold = ?"), TUnicodeFold::fold(name));
  return id.isValid() ? id.toLongLong() : -1;
}

qint64 TCatalogKeywords::groupToGroupID(const QString& typed) {
  const QString name = normalName(typed);
  const QVariant id = mDb.queryValue(QStringLiteral("SELECT GroupID FROM vkl_kygp WHERE GroupFold = ?"), TUnicodeFold::fold(name));
  return id.isValid() ? id.toLongLong() : -1;
}

// --- Creating ----------------------------------------------------------------------

qint64 TCatalogKeywords::insertGroup(const QString& typed, bool reportDuplicate) {
  // Validation runs on the normalized name, so its length is counted after NFC composition.
  const QString name = normalName(typed);
  if (name.trimmed().isEmpty() || name.size() > TCatalogSchema::kGroupNameSize) {
    mPrompter.warning(tr("A keyword group needs a name of 1 to %1 characters.").arg(TCatalogSchema::kGroupNameSize));
    return -1;
  }
  const TStatus status = mDb.execute(QStringLiteral("INSERT INTO vkl_kygp (GroupName, GroupFold) VALUES (?1, ?2)"), name, TUnicodeFold::fold(name));
  if (!status) {
    // A duplicate is reported only when reportDuplicate is set, but any other error is always
    // shown. Either way the result is -1.
    if (reportDuplicate && status.code() == TStatus::Code::Exists)
      mPrompter.warning(tr("Error!  The Keyword Group, %1, is already in the database!").arg(name));
    else if (status.code() != TStatus::Code::Exists)
      mPrompter.warning(status.message());
    return -1;
  }
  // A new group changes both the group cache and the grouped keyword lists.
  mCatalog.markChanged();
  emit mCatalog.groupCacheStale();
  emit mCatalog.keywordListsStale();
  return mDb.lastInsertRowId();
}

// Returns the new KeywordID, or -1 after showing why. ask controls only whether creating a missing
// group is confirmed first.
qint64 TCatalogKeywords::insertnewKeyword_ID(const QString& typed, const QString& group, bool ask) {
  const QString name = normalName(typed);
  if (name.trimmed().isEmpty() || name.size() > TCatalogSchema::kKeywordNameSize) {
    mPrompter.warning(tr("A keyword needs a name of 1 to %1 characters.").arg(TCatalogSchema::kKeywordNameSize));
    return -1;
  }
  const QString groupName = groupOrNone(group);
  // The group and the keyword go in together: a refused keyword leaves no new group.
  TSqlTransaction tx(mDb);
  if (!tx.status()) {
    mPrompter.warning(tx.status().message());  // another program kept writing, or no write access
    return -1;
  }
  // A GroupID of 0 is stored for a keyword without a group.
  qint64 groupID = 0;
  if (!groupName.isEmpty()) {
    groupID = groupToGroupID(groupName);
    if (groupID < 0) {
      if (ask && mPrompter.confirm(tr("The keyword group, %1, does not exist do you want to create it?").arg(groupName),
                                   TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes) {
        mPrompter.information(tr("Keyword insertion cancelled"));
        return -1;
      }
      // insertGroup runs inside this transaction, so the new group is committed together with the
      // keyword.
      groupID = insertGroup(groupName, true);
      if (groupID < 0) return -1;
    }
  }
  // The placeholders are numbered: ?1 is the name, ?2 the GroupID and ?3 the fold, matching the
  // column order.
  TStatus status =
      mDb.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold, KeywordGroupID) VALUES (?1, ?3, ?2)"), name, groupID, TUnicodeFold::fold(name));
  // The row id is taken right after the insert, before the commit runs any other statement.
  const qint64 keywordID = mDb.lastInsertRowId();
  if (status) status = tx.commit();
  if (!status) {
    if (status.code() == TStatus::Code::Exists)
      mPrompter.warning(tr("Error!  The keyword, %1, is already in the database!").arg(name));
    else
      mPrompter.warning(status.message());
    return -1;
  }
  keywordsChanged();
  return keywordID;
}

bool TCatalogKeywords::insertnewKeyword(const QString& name, const QString& group, bool ask) {
  // Any created KeywordID is positive, so a result above 0 means the keyword was inserted.
  return insertnewKeyword_ID(name, group, ask) > 0;
}

qint64 TCatalogKeywords::keywordToKeywordID_CanCreate(const QString& name, const QString& group) {
  const qint64 id = keywordToKeywordID(name);
  // A missing keyword is created without prompting, and a missing group along with it.
  return id >= 0 ? id : insertnewKeyword_ID(name, group, false);
}

// --- Assigning ---------------------------------------------------------------------

bool TCatalogKeywords::mirrorsAssigned() {
  // Both the instant unassigned view and the HideAssignedInstantly setting must be on for the flag
  // to be mirrored.
  return mCatalog.unassignedViewInstant() &&
         mSettings.readBool(QString(), QString::fromLatin1(TRecordSettingNames::kHideAssignedInstantly), false);
}

TStatus TCatalogKeywords::writeKeywordAssigned(qint64 fileID, bool value) {
  const QString sql = mirrorsAssigned() ? QStringLiteral("UPDATE vkl_file SET KeywordAssigned = ?1, ExtraBoolean1 = ?1 WHERE FileID = ?2")
                             : QStringLiteral("UPDATE vkl_file SET KeywordAssigned = ?1 WHERE FileID = ?2");
  // Each of the two SQL texts gets its own cached statement; bindAll fills ?1 with the value and
  // ?2 with the FileID.
  TSqlStatement* stmt = mDb.cached(sql);
  if (!stmt) return TStatus::failed(QStringLiteral("cannot prepare"));
  stmt->bindAll(value, fileID);
  return stmt->exec();
}

bool TCatalogKeywords::assignKeywordIDToFileID(qint64 fileID, qint64 keywordID) {
  // An existing pair is already what was asked for.
  TSqlStatement* stmt = mDb.cached(QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) VALUES (?, ?)"));
  if (!stmt) return false;
  stmt->bindAll(fileID, keywordID);
  if (!stmt->exec()) return false;
  linksChanged();
  return true;
}

bool TCatalogKeywords::assignKeywordIDsToFileID(qint64 fileID, const QList<qint64>& keywordIDs) {
  // "VALUES (?1, ?2), (?1, ?3), ...": the statements for 1 to kRows pairs,
  // each made and prepared once.
  constexpr qsizetype kRows = 8;
  // Built once per process. For example, inserts[3] is "... VALUES (?1, ?2), (?1, ?3), (?1, ?4)":
  // each pass stores the current text, then appends the next pair. Index 0 stays empty and is
  // never used.
  static const std::array<QString, kRows + 1> kInserts = [] {
    std::array<QString, kRows + 1> inserts;
    QString values = QStringLiteral("(?1, ?2)");
    for (qsizetype rows = 1; rows <= kRows; ++rows) {
      inserts[static_cast<std::size_t>(rows)] = QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) VALUES ") + values;
      values += QStringLiteral(", (?1, ?%1)").arg(rows + 2);
    }
    return inserts;
  }();
  // Eleven IDs run as one statement of 8 pairs followed by one of 3. Nothing here wraps the chunks
  // in a transaction, and KeywordAssigned is not touched.
  for (qsizetype from = 0; from < keywordIDs.size(); from += kRows) {
    const qsizetype rows = std::min(kRows, keywordIDs.size() - from);
    TSqlStatement* stmt = mDb.cached(kInserts[static_cast<std::size_t>(rows)]);
    if (!stmt) return false;
    stmt->bind(1, fileID);
    for (qsizetype i = 0; i < rows; ++i) stmt->bind(static_cast<int>(i + 2), keywordIDs[from + i]);
    if (!stmt->exec()) return false;
  }
  // An empty list runs no statement, raises no signal and still returns true.
  if (!keywordIDs.isEmpty()) linksChanged();
  return true;
}

bool TCatalogKeywords::addKeywordIDToFile(TFileRecord& record, qint64 keywordID) {
  if (record.FileID < 0 && !mCatalog.confirminsertfile(record, true)) return false;
  if (!mCatalog.fileEntry(record.FileID)) return false;
  if (!assignKeywordIDToFileID(record.FileID, keywordID)) return false;
  return setKeywordsAssignedTag(record.FileID, false);
}

bool TCatalogKeywords::addKeywordToFile(TFileRecord& record, const QString& name, const QString& group) {
  const qint64 keywordID = keywordToKeywordID_CanCreate(name, group);
  return keywordID >= 0 && addKeywordIDToFile(record, keywordID);
}

bool TCatalogKeywords::assignKeywordToFiles(const QList<qint64>& fileIDs, qint64 keywordID) {
  // An unknown keyword has no name, so nothing is linked.
  if (keywordName(keywordID).isEmpty()) return false;
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  // Selecting from vkl_file makes an unknown FileID insert nothing. The loop stops at the first
  // failure.
  TSqlStatement* link = mDb.cached(QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) "
                                                  "SELECT FileID, ?2 FROM vkl_file WHERE FileID = ?1"));
  for (qsizetype i = 0; status && link && i < fileIDs.size(); ++i) {
    link->bindAll(fileIDs[i], keywordID);
    status = link->exec();
    // changes() is above 0 only when the link is new, so KeywordAssigned is written only for files
    // that gained it.
    if (status && mDb.changes() > 0) status = writeKeywordAssigned(fileIDs[i], true);
  }
  if (!link) status = TStatus::failed(QStringLiteral("cannot prepare"));
  if (status) status = tx.commit();
  // The link views are marked stale even when the transaction failed.
  linksChanged();
  return status.isOk();
}

bool TCatalogKeywords::assignKeywordsToFiles(const QList<qint64>& fileIDs, const QList<qint64>& keywordIDs) {
  for (const qint64 keywordID : keywordIDs)
    if (keywordName(keywordID).isEmpty()) return false;
  // The files go to SQLite as one JSON array, so each keyword is one statement
  // however many files there are.
  QByteArray ids = "[";
  for (qsizetype i = 0; i < fileIDs.size(); ++i) {
    if (i) ids += ',';
    ids += QByteArray::number(fileIDs[i]);
  }
  ids += ']';
  const QString idsText = QString::fromLatin1(ids);
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  for (qsizetype k = 0; status && k < keywordIDs.size(); ++k)
    status = mDb.execute(QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) "
                                        "SELECT f.FileID, ?2 FROM json_each(?1) j JOIN vkl_file f ON f.FileID = j.value"),
                         idsText, keywordIDs[k]);
  // With no keywords nothing was linked, so the files' flags are left as they are.
  if (status && !keywordIDs.isEmpty())
    status = mDb.execute(mirrorsAssigned() ? QStringLiteral("UPDATE vkl_file SET KeywordAssigned = 1, ExtraBoolean1 = 1 "
                                                            "WHERE FileID IN (SELECT value FROM json_each(?1))")
                                           : QStringLiteral("UPDATE vkl_file SET KeywordAssigned = 1 "
                                                            "WHERE FileID IN (SELECT value FROM json_each(?1))"),
                         idsText);
  if (status) status = tx.commit();
  if (!status) {
    mPrompter.warning(status.message());
    return false;
  }
  linksChanged();
  return true;
}

bool TCatalogKeywords::regroupKeywords(const QList<qint64>& keywordIDs, qint64 groupID) {
  // Keywords outside every group carry -1, as after a group's deletion.
  const qint64 target = groupID > 0 ? groupID : TKeywordNode::kOtherGroupID;
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  for (qsizetype i = 0; status && i < keywordIDs.size(); ++i)
    status = mDb.execute(QStringLiteral("UPDATE vkl_keyw SET KeywordGroupID = ? WHERE KeywordID = ?"), target, keywordIDs[i]);
  if (status) status = tx.commit();
  if (!status) {
    mPrompter.warning(tr("An error was encountered while regrouping your keywords!"));
    return false;
  }
  keywordsChanged();
  return true;
}

bool TCatalogKeywords::fileIDHasKeyword(qint64 fileID) {
  return mDb.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM vkl_link WHERE FileID = ?)"), fileID).toBool();
}

bool TCatalogKeywords::setKeywordsAssignedTag(qint64 fileID, bool recompute) {
  // recompute false writes true without a query; true asks whether any link remains for the file.
  const bool value = recompute ? fileIDHasKeyword(fileID) : true;
  if (!writeKeywordAssigned(fileID, value)) return false;
  mCatalog.markChanged();
  return true;
}

bool TCatalogKeywords::removeMultipleKeywords(const QList<qint64>& keywordIDs, const QList<qint64>& fileIDs) {
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  for (const qint64 fileID : fileIDs) {
    for (const qint64 keywordID : keywordIDs) {
      if (!status) break;
      status = mDb.execute(QStringLiteral("DELETE FROM vkl_link WHERE FileID = ? AND KeywordID = ?"), fileID, keywordID);
    }
    // After a file's pairs are deleted its flag is recomputed, so a file that still has other
    // keywords stays assigned.
    if (status) status = writeKeywordAssigned(fileID, fileIDHasKeyword(fileID));
  }
  if (status) status = tx.commit();
  return keywordsRemoved(status);
}

bool TCatalogKeywords::deleteFileIDFromLinks(qint64 fileID) {
  // Runs without a transaction and leaves the file's KeywordAssigned unchanged.
  const TStatus status = mDb.execute(QStringLiteral("DELETE FROM vkl_link WHERE FileID = ?"), fileID);
  linksChanged();
  return status.isOk();
}

bool TCatalogKeywords::copyKeywords(qint64 fromFileID, qint64 toFileID) {
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  if (status)
    status = mDb.execute(QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) "
                                        "SELECT ?, KeywordID FROM vkl_link WHERE FileID = ?"),
                         toFileID, fromFileID);
  // The flag is set only if the target ends up with at least one link, so copying from a file with
  // no links changes nothing.
  if (status && fileIDHasKeyword(toFileID)) status = writeKeywordAssigned(toFileID, true);
  if (status) status = tx.commit();
  linksChanged();
  return status.isOk();
}

// --- Deleting, renaming, merging ----------------------------------------------------------

bool TCatalogKeywords::deleteKeywordID(qint64 keywordID) {
  if (keywordName(keywordID).isEmpty()) return false;
  // Default keywords go too: a folder must not hand out a keyword that is gone.
  const TStatus status = TCatalogSql::runTogether(
      mDb,
      {"DELETE FROM vkl_link WHERE KeywordID = ?", "DELETE FROM vkl_dfkw WHERE KeywordID = ?",
       "DELETE FROM vkl_keyw WHERE KeywordID = ?"},
      keywordID);
  keywordsChanged();
  linksChanged();
  return status.isOk();
}

bool TCatalogKeywords::replaceKeywordID(qint64 oldKeywordID, qint64 newKeywordID) {
  // A file that has both keeps one link to the new keyword; the old links go
  // with the old keyword.
  const TStatus status =
      TCatalogSql::runTogether(mDb,
                               {"INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) "
                                "SELECT FileID, ?2 FROM vkl_link WHERE KeywordID = ?1",
                                "INSERT OR IGNORE INTO vkl_dfkw (PathID, KeywordID) "
                                "SELECT PathID, ?2 FROM vkl_dfkw WHERE KeywordID = ?1"},
                               oldKeywordID, newKeywordID);
  linksChanged();
  return status.isOk();
}

bool TCatalogKeywords::renameKeyword(qint64 keywordID, const QString& typed, bool askBeforeMerge) {
  const QString newName = normalName(typed);
  const QString oldName = keywordName(keywordID);
  if (oldName.isEmpty()) return false;
  // An unchanged name succeeds before validation, so a keyword already over the size limit can
  // still be "renamed" to itself.
  if (newName == oldName) return true;
  if (newName.trimmed().isEmpty() || newName.size() > TCatalogSchema::kKeywordNameSize) {
    mPrompter.warning(tr("A keyword needs a name of 1 to %1 characters.").arg(TCatalogSchema::kKeywordNameSize));
    return false;
  }
  // A rename that changes only case finds this same keywordID, so it skips the merge and is a
  // plain UPDATE.
  const qint64 existing = keywordToKeywordID(newName);
  if (existing >= 0 && existing != keywordID) {
    if (askBeforeMerge &&
        mPrompter.confirm(tr("The keyword, %1, already exists.  Do you want to merge the two keywords?").arg(newName)) !=
            TModalResult::Yes)
      return false;
    TSqlTransaction tx(mDb);
    // replaceKeywordID and deleteKeywordID run inside this transaction. The && chain stops at the
    // first failure, and the commit is tried only after both succeed.
    bool ok = tx.status().isOk() && replaceKeywordID(keywordID, existing) && deleteKeywordID(keywordID);
    ok = ok && tx.commit().isOk();
    keywordsChanged();
    linksChanged();
    return ok;
  }
  const TStatus status =
      mDb.execute(QStringLiteral("UPDATE vkl_keyw SET KeywordName = ?1, KeywordFold = ?3 WHERE KeywordID = ?2"), newName, keywordID, TUnicodeFold::fold(newName));
  keywordsChanged();
  if (!status) {
    mPrompter.warning(tr("An error was encountered while attempting renaming this keyword!"));
    return false;
  }
  linksChanged();
  return true;
}

bool TCatalogKeywords::deleteKeywordGroup(qint64 groupID) {
  // kOtherGroupID marks keywords outside any group and has no vkl_kygp row to delete.
  if (groupID == TKeywordNode::kOtherGroupID) {
    mPrompter.information(tr("The keyword group you have selected to delete is a default group for keywords that have "
                             "not been assigned to any group.  It cannot be deleted, but it will be automatically "
                             "hidden if you remove all the keywords that it contains."));
    return false;
  }
  if (groupName(groupID).isEmpty()) {
    mPrompter.warning(tr("Error: Unable to locate Group"));
    return false;
  }
  // The keywords move to -1 before the group row goes, so none is left pointing at a deleted
  // group.
  const TStatus status = TCatalogSql::runTogether(
      mDb, {"UPDATE vkl_keyw SET KeywordGroupID = -1 WHERE KeywordGroupID = ?", "DELETE FROM vkl_kygp WHERE GroupID = ?"},
      groupID);
  keywordsChanged();
  emit mCatalog.groupCacheStale();
  if (!status) {
    mPrompter.warning(tr("An error was encountered deleting your keyword group!"));
    return false;
  }
  return true;
}

bool TCatalogKeywords::renameKeywordGroup(qint64 groupID, const QString& typed) {
  const QString newName = normalName(typed);
  const QString oldName = groupName(groupID);
  if (oldName.isEmpty()) {
    mPrompter.warning(tr("Error: Unable to locate Group"));
    return false;
  }
  if (newName == oldName) return true;
  // The conflict check comes before validation. A name that is empty or too long becomes an
  // invalid status with an empty message, which shows the general rename warning.
  const qint64 existing = groupToGroupID(newName);
  if (existing >= 0 && existing != groupID) {
    mPrompter.information(tr("The keyword group, %1, already exists!  Please choose a different name!").arg(newName));
    return false;
  }
  TStatus status = newName.trimmed().isEmpty() || newName.size() > TCatalogSchema::kGroupNameSize
                       ? TStatus::invalid(QString())
                       : mDb.execute(QStringLiteral("UPDATE vkl_kygp SET GroupName = ?1, GroupFold = ?3 WHERE GroupID = ?2"), newName, groupID, TUnicodeFold::fold(newName));
  keywordsChanged();
  emit mCatalog.groupCacheStale();
  if (!status) {
    mPrompter.warning(tr("An error was encountered while attempting renaming this keyword group!"));
    return false;
  }
  return true;
}

// --- Default keywords ----------------------------------------------------------------

bool TCatalogKeywords::addDefaultKeywordsToPathID(qint64 pathID, qint64 keywordID) {
  const TStatus status =
      mDb.execute(QStringLiteral("INSERT OR IGNORE INTO vkl_dfkw (PathID, KeywordID) VALUES (?, ?)"), pathID, keywordID);
  linksChanged();
  return status.isOk();
}

bool TCatalogKeywords::removeDefaultsKeywordsFromPathID(const QList<qint64>& pathIDs, const QList<qint64>& keywordIDs) {
  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  for (const qint64 pathID : pathIDs) {
    // An empty keywordIDs list clears every default keyword of each path.
    if (keywordIDs.isEmpty() && status)
      status = mDb.execute(QStringLiteral("DELETE FROM vkl_dfkw WHERE PathID = ?"), pathID);
    for (const qint64 keywordID : keywordIDs)
      if (status)
        status = mDb.execute(QStringLiteral("DELETE FROM vkl_dfkw WHERE PathID = ? AND KeywordID = ?"), pathID, keywordID);
  }
  if (status) status = tx.commit();
  return keywordsRemoved(status);
}

void TCatalogKeywords::addDefaultKeywordsToFile(qint64 fileID, qint64 pathID) {
  // Most folders have no default keywords: they cost one indexed look-up.
  if (!TCatalogSql::valueCached(mDb, QStringLiteral("SELECT EXISTS (SELECT 1 FROM vkl_dfkw WHERE PathID = ?)"), pathID)
           .toBool())
    return;
  TSqlTransaction tx(mDb);
  if (!tx.status()) return;
  TStatus status = TCatalogSql::execCached(mDb,
                                           QStringLiteral("INSERT OR IGNORE INTO vkl_link (FileID, KeywordID) "
                                                          "SELECT ?, KeywordID FROM vkl_dfkw WHERE PathID = ?"),
                                           fileID, pathID);
  // Setting true is correct even if every default was already linked, because the file then has
  // links either way.
  if (status) status = writeKeywordAssigned(fileID, true);
  // The views are marked stale only when the commit succeeded.
  if (status && tx.commit()) linksChanged();
}

// --- The keyword tree ----------------------------------------------------------------------

TKeywordTree TCatalogKeywords::keywordTree(const QList<TKeywordRow>& rows, bool useGroups) {
  TKeywordTree tree;
  // Group nodes appear in the order of their first keyword, and rows come ordered by name. Rows
  // A(3, "Art"), B(0, ""), C(3, "Art") give "Art" holding A and C, then "Other" holding B.
  QHash<qint64, qsizetype> groupNodes;  // GroupID (or "Other") -> index in tree
  for (const TKeywordRow& row : rows) {
    // The third field is false for keyword nodes and true for the group nodes appended below.
    TKeywordNode keyword{row.KeywordName, row.KeywordID, false, {}};
    if (!useGroups) {
      tree.append(keyword);
      continue;
    }
    // A keyword whose group is 0, -1 or names no group has none.
    const bool grouped = row.KeywordGroupID > 0 && !row.KeywordGroup.isEmpty();
    const qint64 groupID = grouped ? row.KeywordGroupID : TKeywordNode::kOtherGroupID;
    auto found = groupNodes.constFind(groupID);
    if (found == groupNodes.constEnd()) {
      found = groupNodes.insert(groupID, tree.size());
      tree.append({grouped ? row.KeywordGroup : tr("Other"), groupID, true, {}});
    }
    tree[*found].children.append(keyword);
  }
  return tree;
}
