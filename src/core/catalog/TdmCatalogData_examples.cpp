// TdmCatalogData: the example entries of a new catalog.
#include "TExampleList.h"
#include "TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TSqlTransaction.h"
#include "common/TUnicodeFold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Returns the key of a keyword, adding it when missing.
TStatus keywordId(TSqlDatabase& db, const QString& name, qint64 groupId, qint64& id) {
  // The lookup goes by the folded name, so a keyword whose name folds to the same text as an
  // existing one reuses that key instead of adding a second row.
  const QVariant existing = db.queryValue(QStringLiteral("SELECT KeywordID FROM vkl_keyw WHERE KeywordFold = ?"), TUnicodeFold::fold(name));
  if (existing.isValid()) {
    id = existing.toLongLong();
    return TStatus::ok();
  }
  // The numbered parameters bind by number, not by position: ?1 is the name, ?2 the group and ?3
  // the folded name, so KeywordFold gets the fold and KeywordGroupID gets the group.
  TStatus status =
      db.execute(QStringLiteral("INSERT INTO vkl_keyw (KeywordName, KeywordFold, KeywordGroupID) VALUES (?1, ?3, ?2)"), name, groupId, TUnicodeFold::fold(name));
  // The caller reads the status before it uses id.
  id = db.lastInsertRowId();
  return status;
}

// The smallest insertion of a file entry that the catalog needs: a linked
// picture on disk. The full insertion (file types, thumbnails, checksums)
// will take its place.
TStatus insertExampleFile(TSqlDatabase& db, qint64 pathId, const QFileInfo& file, const QString& description,
                          qint64& fileId) {
  // QFileInfo::suffix is what follows the last dot, so "beach.photo.jpg" gives ".JPG"; a name
  // without a dot gives an empty extension.
  const QString extension = file.suffix().isEmpty() ? QString() : u'.' + file.suffix().toUpper();
  // The entry is written as a linked file (storage method 0) with KeywordAssigned 0; the date is
  // local time written as text without a zone.
  TStatus status = db.execute(
      QStringLiteral("INSERT INTO vkl_file (Filename, PathID, OriginalExtension, VKLFileType, FileDate, FileSize,"
                     " StorageMethod, KeywordAssigned, Description, CustomFields, AttachmentIsFile, ExtraBoolean1,"
                     " ExtraBoolean2) VALUES (?, ?, ?, 1, ?, ?, 0, 0, ?, '', 0, 0, 1)"),
      file.fileName(), pathId, extension, file.lastModified().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
      file.size(), description);
  fileId = db.lastInsertRowId();
  return status;
}

}  // namespace

// One outer transaction covers the shared rows (the folder, the keyword group and the five
// keywords), and each listed entry gets its own inner transaction inside it.
bool TdmCatalogData::doAddExampleEntries() {
  // Without an active catalog nothing is written and no warning is shown.
  if (!mActive) return false;
  const QString folder = mPaths.programData + QString::fromLatin1(TExampleList::kFolderName);
  QFile list(mPaths.programData + QString::fromLatin1(TExampleList::kFileName));
  if (!QFileInfo(folder).isDir() || !list.open(QIODevice::ReadOnly)) {
    mPrompter.warning(tr("Your example entries cannot be located.  Please reinstall Tallyframe Manager!"));
    return false;
  }
  // At most 1 MiB of the list is read and parsed.
  const QList<TExampleList::Entry> entries = TExampleList::parse(list.read(1024 * 1024));

  TSqlTransaction tx(mDb);
  TStatus status = tx.status();
  qint64 pathId = -1;
  qint64 groupId = -1;
  // keywordIds[i] holds the key of TExampleList::keywords()[i]; an entry's flag i links it to that
  // key.
  std::array<qint64, 5> keywordIds{};
  if (status) {
    const QString path = QDir::cleanPath(folder);
    // The folder is stored in its cleaned form and reused when that exact text is already there.
    const QVariant existing = mDb.queryValue(QStringLiteral("SELECT PathID FROM vkl_path WHERE Path = ?"), path);
    if (existing.isValid()) {
      pathId = existing.toLongLong();
    } else {
      status = mDb.execute(QStringLiteral("INSERT INTO vkl_path (Path, VolumeName, DriveDisplayName) VALUES (?, '', '')"),
                           path);
      pathId = mDb.lastInsertRowId();
    }
  }
  if (status) {
    const QString group = QString::fromLatin1(TExampleList::kGroupName);
    const QVariant existing = mDb.queryValue(QStringLiteral("SELECT GroupID FROM vkl_kygp WHERE GroupFold = ?"), TUnicodeFold::fold(group));
    if (existing.isValid()) {
      groupId = existing.toLongLong();
    } else {
      status = mDb.execute(QStringLiteral("INSERT INTO vkl_kygp (GroupName, GroupFold) VALUES (?1, ?2)"), group, TUnicodeFold::fold(group));
      groupId = mDb.lastInsertRowId();
    }
  }
  // The first two keywords go under the example group; the rest are written with group 0.
  for (size_t i = 0; status && i < keywordIds.size(); ++i)
    status = keywordId(mDb, TExampleList::keywords()[i], i < 2 ? groupId : 0, keywordIds[i]);
  if (!status) {
    mPrompter.warning(tr("An error was encountered while creating your example entries") + QStringLiteral("\n\n") +
                      status.message());
    return false;
  }
  for (const TExampleList::Entry& entry : entries) {
    // A line that fails (its picture missing) is left out; the rest go in.
    const QFileInfo file(folder + u'/' + entry.fileName);
    if (!file.isFile()) continue;
    // Only lines whose insert, links and flag update all succeeded are committed.
    TSqlTransaction line(mDb);
    qint64 fileId = -1;
    TStatus lineStatus = insertExampleFile(mDb, pathId, file, entry.description, fileId);
    bool assigned = false;
    for (size_t i = 0; lineStatus && i < entry.keywords.size(); ++i) {
      if (!entry.keywords[i]) continue;
      lineStatus = mDb.execute(QStringLiteral("INSERT INTO vkl_link (FileID, KeywordID) VALUES (?, ?)"), fileId,
                               keywordIds[i]);
      assigned = true;
    }
    // The flags are set only when at least one keyword was linked.
    if (lineStatus && assigned)
      lineStatus = mDb.execute(QStringLiteral("UPDATE vkl_file SET KeywordAssigned = 1, ExtraBoolean1 = 1 WHERE FileID = ?"),
                               fileId);
    if (lineStatus) (void)line.commit();
  }
  // A failed outer commit loses every example entry, including lines that were committed inside
  // it.
  if (const TStatus committed = tx.commit(); !committed) {
    mPrompter.warning(tr("An error was encountered while creating your example entries") + QStringLiteral("\n\n") +
                      committed.message());
    return false;
  }
  mChanged = true;
  // Cached folder and keyword lists are told to reload, since rows may have been added to both.
  emit pathCacheStale();
  emit keywordListsStale();
  return true;
}
