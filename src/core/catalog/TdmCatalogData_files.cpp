// File entries: insertion with every automatic step, lookup, removal, and the
// per-file description, date and custom fields.
#include "TCatalogKeywords.h"
#include "TCatalogSchema.h"
#include "TCatalogSql.h"
#include "TFileTags.h"
#include "TRecordSettingNames.h"
#include "TdmCatalogData.h"
#include "common/TFolderPrefix.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "common/TSqlTransaction.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

const QString kMain;

// The folder (with "/") and the name of a full file name.
QPair<QString, QString> splitFullName(const QString& fullName) {
  // "/a/b/c.jpg" gives {"/a/b/", "c.jpg"}; "c.jpg" gives {"", "c.jpg"}. The folder keeps its
  // trailing slash.
  const qsizetype slash = fullName.lastIndexOf(u'/');
  if (slash < 0) return {QString(), fullName};
  return {fullName.left(slash + 1), fullName.mid(slash + 1)};
}

// What follows the last "." of a file name (no folder), upper case, with the
// dot; empty without one.
QString upperExtension(const QString& name) {
  // "x.tar.gz" gives ".GZ", "name." gives an empty string, and ".rc" gives ".RC" because a dot at
  // index 0 still counts.
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0 || dot + 1 == name.size()) return {};
  return name.sliced(dot).toUpper();
}

// Words of a file name that make keywords: only from names of two words or
// more, without short words, a few fillers and plain numbers.
QStringList fileNameWords(const QString& fileName) {
  // completeBaseName drops only the last suffix. For example, "My Trip to Rome 2019.jpg" gives the
  // words My, Trip, to, Rome and 2019, and the result is Trip and Rome: My and to are shorter than
  // three characters and 2019 parses as a number.
  const QStringList words = QFileInfo(fileName).completeBaseName().split(u' ', Qt::SkipEmptyParts);
  QStringList result;
  if (words.size() < 2) return result;
  static const QStringList kSkipped = {QStringLiteral("FROM"), QStringLiteral("THE"), QStringLiteral("AND")};
  for (const QString& word : words) {
    bool number = false;
    (void)word.toLongLong(&number);
    // Fillers are matched in upper case, so "the", "The" and "THE" are all skipped.
    if (word.size() < 3 || number || kSkipped.contains(word.toUpper())) continue;
    result << word;
  }
  return result;
}

// Used wherever mFormats is unset; it is built once on first use and shared by every caller.
const TFormatRegistry& noFormats() {
  static const TFormatRegistry registry;
  return registry;
}

}  // namespace

// --- Reading entries ---------------------------------------------------------------

namespace {

// The column order is the index order that entryFromRow and forEachFileEntry read by. The LEFT
// JOIN keeps entries whose PathID has no folder row; their Path comes back null.
const char kEntryColumns[] =
    "SELECT f.FileID, f.Filename, f.PathID, p.Path, f.OriginalExtension, f.VKLFileType, f.FileDate, f.FileSize,"
    " f.StorageMethod, f.KeywordAssigned, f.FileChecksum, f.Description, f.CustomFields"
    " FROM vkl_file f LEFT JOIN vkl_path p ON p.PathID = f.PathID";

}  // namespace

// The values are in TFileEntry's member order, so a new column must be added at the same place in
// both. A null folder becomes an empty Path rather than a fixpath of nothing.
TdmCatalogData::TFileEntry TdmCatalogData::entryFromRow(const TSqlStatement& stmt) const {
  return TFileEntry{stmt.int64(0),
                    stmt.text(1),
                    stmt.int64(2),
                    stmt.isNull(3) ? QString() : fixpath(stmt.text(3), true),
                    stmt.text(4),
                    stmt.toInt(5),
                    TCatalogSchema::parseDateTime(stmt.text(6)),
                    stmt.int64(7),
                    stmt.toInt(8),
                    stmt.int64(9) != 0,
                    static_cast<qint32>(stmt.int64(10)),
                    stmt.text(11),
                    stmt.text(12)};
}

std::optional<TdmCatalogData::TFileEntry> TdmCatalogData::fileEntry(qint64 fileID) {
  // The statement is cached and shared, so it is bound anew on each call and reset before
  // returning so that the next caller can rebind it.
  TSqlStatement* stmt = mDb.cached(QString::fromLatin1(kEntryColumns) + QStringLiteral(" WHERE f.FileID = ?"));
  if (!stmt) return std::nullopt;
  stmt->bind(1, fileID);
  std::optional<TFileEntry> entry;
  if (stmt->next()) entry = entryFromRow(*stmt);
  stmt->reset();
  return entry;
}

// The list is cleared first: if the prepare fails the list is empty, and if the scan breaks it
// holds the rows read before the break.
TStatus TdmCatalogData::fileEntries(QList<TFileEntry>& entries) {
  entries.clear();
  TStatus status;
  TSqlStatement stmt = mDb.prepare(QString::fromLatin1(kEntryColumns) + QStringLiteral(" ORDER BY f.FileID"), &status);
  if (!status) return status;
  while (stmt.next()) entries.append(entryFromRow(stmt));
  // A damaged page ends the scan early: that is an error, not the end.
  return stmt.status();
}

// A visitor that returns false stops the scan with an ok status.
TStatus TdmCatalogData::forEachFileEntry(
    const std::function<bool(const TFileEntry& entry, const QString& storedDate)>& visit) {
  TStatus status;
  TSqlStatement stmt = mDb.prepare(QString::fromLatin1(kEntryColumns) + QStringLiteral(" ORDER BY f.FileID"), &status);
  if (!status) return status;
  // Folders repeat from entry to entry: each is expanded once.
  QHash<qint64, QString> folders;
  // One entry is reused for every row and FileDate is never set on it, so the visitor gets the
  // stored date text as its second argument instead.
  TFileEntry entry;
  while (stmt.next()) {
    entry.FileID = stmt.int64(0);
    entry.Filename = stmt.text(1);
    entry.PathID = stmt.int64(2);
    if (stmt.isNull(3)) {
      entry.Path.clear();
    } else {
      // Unlike createCheckSums, this cache is keyed by PathID, so two path rows with the same text
      // are expanded separately.
      auto folder = folders.constFind(entry.PathID);
      if (folder == folders.constEnd()) folder = folders.insert(entry.PathID, fixpath(stmt.text(3), true));
      entry.Path = *folder;
    }
    entry.OriginalExtension = stmt.text(4);
    entry.VKLFileType = stmt.toInt(5);
    entry.FileSize = stmt.int64(7);
    entry.StorageMethod = stmt.toInt(8);
    entry.KeywordAssigned = stmt.int64(9) != 0;
    entry.FileChecksum = static_cast<qint32>(stmt.int64(10));
    entry.Description = stmt.text(11);
    entry.CustomFields = stmt.text(12);
    if (!visit(entry, stmt.text(6))) return TStatus::ok();
  }
  // A damaged page ends the scan early: that is an error, not the end.
  return stmt.status();
}

// Returns -1 when there is no match, and the lowest FileID when the same name is stored more than
// once in the folder.
qint64 TdmCatalogData::locateByFilenamePathID(const QString& name, qint64 pathID) {
  // File names compare exactly: "a.JPG" and "a.jpg" are two files.
  const QVariant id = TCatalogSql::valueCached(
      mDb, QStringLiteral("SELECT FileID FROM vkl_file WHERE PathID = ? AND Filename = ? ORDER BY FileID LIMIT 1"),
      pathID, name);
  return id.isValid() ? id.toLongLong() : -1;
}

// The name goes through its folder's PathID; a folder that is not catalogued gives -1 without
// looking at file rows. storageMethod, when asked for, is -1 whenever no entry was found.
qint64 TdmCatalogData::fullNameToFileID(const QString& fullName, int* storageMethod) {
  const auto [folder, name] = splitFullName(fullName);
  const qint64 pathID = pathToPathID(folder);
  const qint64 fileID = pathID < 0 ? -1 : locateByFilenamePathID(name, pathID);
  if (storageMethod) {
    const std::optional<TFileEntry> entry = fileID < 0 ? std::nullopt : fileEntry(fileID);
    *storageMethod = entry ? entry->StorageMethod : -1;
  }
  return fileID;
}

// An empty result means either no entry or an entry whose folder row is missing.
QString TdmCatalogData::fileIDToFullName(qint64 fileID) {
  const std::optional<TFileEntry> entry = fileEntry(fileID);
  return entry && !entry->Path.isEmpty() ? entry->fullName() : QString();
}

// Fills the name parts and file type from the name alone. The database fields are marked as not
// looked up, and setRecordDBValues fills them only when lookup is true.
void TdmCatalogData::setFileRecordByFileName(TFileRecord& record, const QString& fullName, bool lookup) {
  const TFormatRegistry& formats = mFormats ? *mFormats : noFormats();
  const auto [folder, name] = splitFullName(fullName);
  record.FileName = name;
  record.Path = fixpath(folder, true);
  record.FullName = record.Path + name;
  record.vklType = formats.getvkltype(name);
  record.FalseExtension = formats.IsFileFalseExt(false, name);
  record.IsNewDocument = false;
  record.Changed = false;
  record.FileID = TFileRecord::kNotLookedUp;
  record.PathID = TFileRecord::kNotLookedUp;
  record.StorageMethod = TFileRecord::kNotLookedUp;
  record.InDatabase = false;
  if (lookup) setRecordDBValues(record);
}

// The lookup is skipped when FileID is already known, unless PathID is still unknown and the entry
// is not stored in the catalog (storage method 1). A record that is not found ends with FileID -1,
// InDatabase false and PathID set to whatever the folder lookup gave.
void TdmCatalogData::setRecordDBValues(TFileRecord& record) {
  if (record.FileID != TFileRecord::kNotLookedUp &&
      !(record.PathID == TFileRecord::kNotLookedUp && record.StorageMethod != 1))
    return;
  record.InDatabase = false;
  record.StorageMethod = -1;
  record.FileID = -1;
  // A folder that is not catalogued gives a negative PathID, and the record is left as not in the
  // database.
  record.PathID = pathToPathID(record.Path);
  if (record.PathID < 0) return;
  const qint64 fileID = locateByFilenamePathID(record.FileName, record.PathID);
  const std::optional<TFileEntry> entry = fileID < 0 ? std::nullopt : fileEntry(fileID);
  if (!entry) return;
  record.InDatabase = true;
  record.FileID = entry->FileID;
  record.OriginalExtension = entry->OriginalExtension;
  record.StorageMethod = entry->StorageMethod;
}

// --- Insertion ---------------------------------------------------------------------

namespace {

// The record of a file about to be inserted, not looked up.
TFileRecord newFileRecord(TdmCatalogData& catalog, const QString& fullName, qint64 pathID) {
  TFileRecord record;
  catalog.setFileRecordByFileName(record, fullName, false);
  record.FileID = -1;
  record.StorageMethod = -1;
  // Zero and negative folder keys both become -1, which tells insertFileIntoDB_Record to resolve
  // the folder itself.
  record.PathID = pathID > 0 ? pathID : -1;
  return record;
}

}  // namespace

bool TdmCatalogData::insertFileIntoDB(const QString& fullName, qint64 pathID, bool reportUnsupported,
                                      bool checkFormat) {
  TFileRecord record = newFileRecord(*this, fullName, pathID);
  return insertFileIntoDB_Record(record, reportUnsupported, checkFormat);
}

// Each offer is shown only while its hint flag is still on and its feature is off. Yes turns the
// feature on and No only stops the asking. Cancel leaves the flag on so that the offer comes
// again.
void TdmCatalogData::askInsertionHints(bool mp3Files, bool otherFiles) {
  using namespace TRecordSettingNames;
  const QString warningGroup = QString::fromLatin1(kWarningGroup);
  if (mp3Files && mSettings.readBool(warningGroup, QString::fromLatin1(kMp3TagsHint), true) &&
      !mSettings.readBool(kMain, QString::fromLatin1(kAddMP3Tags2DB), false)) {
    // Asked once; an offer nobody could answer stays due.
    const TModalResult answer = mPrompter.offer(
        tr("You are adding MP3 files to your database, Tallyframe offers a feature of automatically "
           "inserting the Artist and Genre tags (which are embedded within MP3 files) as keywords "
           "into your database.  Do you want to enable this feature now?"),
        tr("The tags of MP3 files can become keywords (setting \"AddMP3Tags2DB\", now off)."));
    if (answer != TModalResult::Cancel)
      mSettings.writeBool(warningGroup, QString::fromLatin1(kMp3TagsHint), false);
    if (answer == TModalResult::Yes) mSettings.writeBool(kMain, QString::fromLatin1(kAddMP3Tags2DB), true);
  }
  if (otherFiles && mSettings.readBool(warningGroup, QString::fromLatin1(kFolderKeywordsHint), true) &&
             !mSettings.readBool(kMain, QString::fromLatin1(kAddFoldersAsKeywords), false)) {
    const TModalResult answer = mPrompter.offer(
        tr("Tallyframe offers a feature to automatically add the folder names of the file you are "
           "inserting as keywords (e.g. If you were inserting the image, "
           "/home/anna/Car Pix/Porsche/Boxster/image.jpg, then the keywords, Car Pix, Porsche and "
           "Boxster would be automatically assigned as keywords to the image).") +
            QStringLiteral("\n\n") + tr("Do you want to enable this feature now?"),
        tr("Folder names can become keywords of the files added (setting \"AddFoldersAsKeywords\", now "
           "off)."));
    if (answer != TModalResult::Cancel)
      mSettings.writeBool(warningGroup, QString::fromLatin1(kFolderKeywordsHint), false);
    if (answer == TModalResult::Yes)
      mSettings.writeBool(kMain, QString::fromLatin1(kAddFoldersAsKeywords), true);
  }
}

// mListedFile and mListedPathID are set only for the length of this insertion. That lets the
// duplicate-name check, fileDetails and insertFileRow use the listing's data, and they are cleared
// so that later insertions ask the disk. *fileID is -1 unless a row was written.
bool TdmCatalogData::insertListedFile(const TListedFile& file, qint64 pathID, qint64* fileID) {
  mListedFile = &file;
  mListedPathID = pathID;
  TFileRecord record = newFileRecord(*this, file.fullName, pathID);
  const bool inserted = insertFileIntoDB_Record(record, true, true);
  mListedFile = nullptr;
  mListedPathID = -1;
  if (fileID) *fileID = inserted && record.InDatabase ? record.FileID : -1;
  return inserted;
}

bool TdmCatalogData::reportUnsupportedFile(const QString& fullName) {
  const QString text =
      tr("The file, %1, is not a supported type, so will not be inserted.").arg(fullName) + QStringLiteral("\n\n") +
      tr("You can specify the types of files that %1 supports and whether they can be inserted into the database "
         "under File|Supported Formats.").arg(QStringLiteral("Tallyframe")) +
      QStringLiteral("\n\n") + tr("Press Cancel if you wish to stop processing of all files.");
  // True means go on with the other files; only Cancel stops them.
  return mPrompter.confirm(text, TPrompt::Ok | TPrompt::Cancel) != TModalResult::Cancel;
}

// The result says whether processing goes on, not whether a row was written. A refused folder and
// an existing entry both return true with InDatabase unchanged; callers that need the row check
// record.InDatabase or record.FileID.
bool TdmCatalogData::insertFileIntoDB_Record(TFileRecord& record, bool reportUnsupported, bool checkFormat) {
  using namespace TRecordSettingNames;
  const TFormatRegistry& formats = mFormats ? *mFormats : noFormats();
  // Cleared on each call; keepDespiteDuplicate sets it when the user answered No to the duplicate
  // question.
  mRejectedAsDuplicate = false;

  // When reportUnsupported is false an unsupported file returns false; otherwise the user's Ok or
  // Cancel decides.
  if (checkFormat && !formats.checkformatsupported(record.FileName, true, TFormatRegistry::kCanCatalog)) {
    return reportUnsupported && reportUnsupportedFile(record.FullName);
  }

  // The folder; moving the file into a source folder may change its name.
  QString fullName = record.FullName;
  // checkInsertPath may rewrite fullName. A negative key or an emptied name means the file is not
  // to be inserted, and that counts as going on.
  const qint64 pathID = checkInsertPath(record.PathID > 0 ? record.PathID : -1, fullName, true);
  if (pathID < 0 || fullName.isEmpty()) return true;
  // The record is rebuilt from the new name so that its file name, folder and type follow the
  // moved file.
  if (fullName != record.FullName) {
    const qint64 keepPath = pathID;
    setFileRecordByFileName(record, fullName, false);
    record.PathID = keepPath;
  }
  record.PathID = pathID;

  // The caller has just listed this folder, and this name was new in it.
  const bool scannedAsNew = mListedFile && !record.FullName.isEmpty() && record.FullName == mListedFile->fullName;
  // A file the caller has just listed as new skips this query, which saves one lookup per file in
  // a folder scan.
  if (!scannedAsNew && locateByFilenamePathID(record.FileName, pathID) >= 0) {
    mPrompter.warning(tr("The file, %1, has already been entered into the database.").arg(record.FullName));
    return true;
  }

  // One-time hints (a run asks them before it starts; then they are done).
  const bool isMp3 = upperExtension(record.FileName) == u".MP3";
  // MP3 files raise only the tag offer, and every other file raises only the folder-keyword offer.
  askInsertionHints(isMp3, !isMp3);

  // Tags.
  QStringList mp3Tags;
  if (isMp3 && mSettings.readBool(kMain, QString::fromLatin1(kAddMP3Tags2DB), false)) {
    TFileTags::Id3 id3;
    // The tag order (artist, genre, album, year) matches the group names that addAutomaticKeywords
    // pairs with them by position.
    if (TFileTags::readId3(record.FullName, id3)) mp3Tags = {id3.artist, id3.genre, id3.album, id3.year};
  }
  TFileTags::Iptc iptc;
  // IPTC data is read only for images, and only when that setting is on; otherwise iptc keeps no
  // keywords and no caption.
  if (record.vklType == VKLType::Image && mSettings.readBool(kMain, QString::fromLatin1(kAddPhotoShopDesc), false))
    iptc = TFileTags::readIptc(record.FullName);

  // -1 covers a failed write, an uncatalogued category and a rejected duplicate, and every one of
  // them stops the insertion.
  const qint64 fileID = insertFileRow(record);
  if (fileID < 0) return false;
  record.FileID = fileID;
  record.InDatabase = true;
  record.StorageMethod = 0;
  // These repeat what insertFileRow wrote, so the record matches the row without being read back.
  record.OriginalExtension = upperExtension(record.FileName);

  (void)addAutomaticKeywords(record, iptc.keywords, mp3Tags);
  // The caption replaces the description, including one taken from the folder listing.
  if (!iptc.caption.isEmpty()) (void)assignDescriptionToFileid(fileID, iptc.caption, false);
  if (mInsertionFollowUp) mInsertionFollowUp(fileID);
  return true;
}

qint64 TdmCatalogData::insertFileRow(TFileRecord& record) {
  const TFormatRegistry& formats = mFormats ? *mFormats : noFormats();
  // A category that is not catalogued is left out without a word.
  if (formats.GetDefaultStorageMethod(record.vklType) < 0) return -1;
  // The row is written with its details at once: writing them afterwards
  // would rewrite the row and its indexes for every file.
  const TFileDetails details = fileDetails(record.FullName);
  // The description comes from the listing only while a listed file is being inserted; coalesce
  // writes '' when the bound value is null.
  const QString description = mListedFile ? mListedFile->description : QString();
  const TStatus status = TCatalogSql::execCached(
      mDb,
      QStringLiteral("INSERT INTO vkl_file (Filename, PathID, OriginalExtension, VKLFileType, StorageMethod,"
                     " KeywordAssigned, Description, CustomFields, AttachmentIsFile, ExtraBoolean1, ExtraBoolean2,"
                     " FileDate, FileChecksum, FileSize)"
                     " VALUES (?, ?, ?, ?, 0, 0, coalesce(?, ''), '', 0, 0, 1, ?, ?, ?)"),
      record.FileName, record.PathID, upperExtension(record.FileName), static_cast<int>(VKLTypeToFileType(record.vklType)),
      description, details.date, details.checksum, details.size);
  if (!status) {
    mPrompter.warning(tr("Error encountered while inserting the file, %1, into the database: %2")
                          .arg(record.FullName, status.message()));
    return -1;
  }
  // The key is read straight after the insert, before any other statement can change
  // lastInsertRowId.
  const qint64 fileID = mDb.lastInsertRowId();
  mChanged = true;
  // The row must exist for the duplicate check, because catalogedDuplicateOf leaves out this
  // FileID and stores a digest under it. A rejected file has its row deleted again.
  if (!keepDespiteDuplicate(fileID, record.FullName, details.checksum)) return -1;
  // A file moved into another folder on its way in takes that folder's.
  const bool noDefaults = mListedFile && mListedFile->folderWithoutDefaultKeywords &&
                          mListedFile->fullName == record.FullName && mListedPathID == record.PathID;
  // Default keywords come from the folder the row was written under.
  if (!noDefaults) TCatalogKeywords(*this).addDefaultKeywordsToFile(fileID, record.PathID);
  return fileID;
}

TdmCatalogData::TFileDetails TdmCatalogData::fileDetails(const QString& fullName) {
  using namespace TRecordSettingNames;
  TFileDetails details;
  // The checksum is needed when either setting is on: one to compare against duplicates, the other
  // only to store it.
  const bool checkOnInsert = mSettings.readBool(kMain, QString::fromLatin1(kCheckCheckSumOnInsert), kCheckCheckSumOnInsertDefault);
  const bool createOnInsert = mSettings.readBool(kMain, QString::fromLatin1(kCreateCheckSumOnInsert), kCreateCheckSumOnInsertDefault);
  // The caller hands over what its folder listing said of this file; a file
  // that checkInsertPath moved or renamed is another name and asks the disk.
  const TListedFile* listed = mListedFile && !mListedFile->fullName.isEmpty() && mListedFile->fullName == fullName
                                  ? mListedFile
                                  : nullptr;
  const bool checksum = checkOnInsert || createOnInsert;
  const bool listedChecksum = checksum && listed && listed->checksum;
  // listed->checksum is called only when it is set and a checksum is wanted.
  if (listedChecksum) details.checksum = listed->checksum();
  // Times before 1970 are rare enough to take from the disk, where the
  // seconds need no rounding.
  if (listed && listed->size >= 0 && listed->mtimeMs >= 0) {
    // Milliseconds are cut to whole seconds, e.g. 12345678 ms gives 12345 s. Negative times fail
    // the test above and go to stat instead.
    details.date = TCatalogSchema::fileTimeText(listed->mtimeMs / 1000);
    details.size = listed->size;
    if (checksum && !listedChecksum) details.checksum = generateFileCheckSum(fullName);
    return details;
  }
  // When stat fails, details keep the values they were built with, and the row is written with
  // those.
  struct stat info {};
  if (::stat(QFile::encodeName(fullName).constData(), &info) == 0) {
    // Only whole seconds of st_mtim are used; the nanoseconds are dropped.
    details.date = TCatalogSchema::fileTimeText(info.st_mtim.tv_sec);
    details.size = info.st_size;
    // Only a regular file has a checksum: a name that is not there (an
    // imported entry's, say) is not opened for one.
    if (checksum && !listedChecksum && S_ISREG(info.st_mode)) details.checksum = generateFileCheckSum(fullName);
  }
  return details;
}

// Returns true to keep the new row. A checksum of 0 or the check being off skips the question. On
// No or Cancel the row and its dependent rows are deleted, and only No sets mRejectedAsDuplicate.
bool TdmCatalogData::keepDespiteDuplicate(qint64 fileID, const QString& fullName, qint32 checksum) {
  using namespace TRecordSettingNames;
  if (checksum == 0 || !mSettings.readBool(kMain, QString::fromLatin1(kCheckCheckSumOnInsert), kCheckCheckSumOnInsertDefault)) return true;
  const QString duplicate = catalogedDuplicateOf(fileID, fullName, checksum);
  if (duplicate.isEmpty()) return true;
  const TModalResult answer = showDuplicateFileDialog(fullName, duplicate, false);
  if (answer == TModalResult::Yes) return true;
  (void)deleteFileRows(fileID);
  mRejectedAsDuplicate = answer == TModalResult::No;
  return false;
}

bool TdmCatalogData::insertFileDetailsIntoDB(qint64 fileID, const QString& fullName, bool checkDuplicates) {
  // An entry that no longer exists needs nothing, and processing goes on.
  if (!TCatalogSql::valueCached(mDb, QStringLiteral("SELECT 1 FROM vkl_file WHERE FileID = ?"), fileID).isValid())
    return true;
  const TFileDetails details = fileDetails(fullName);
  // The entry is brought up to date first, so that the check below compares
  // it, and keeps its digest, by what is on disk now.
  const TStatus status = TCatalogSql::execCached(
      mDb,
      QStringLiteral("UPDATE vkl_file SET FileDate = ?, FileChecksum = ?, FileSize = ?, FileDigest = NULL WHERE FileID = ?"),
      details.date, details.checksum, details.size, fileID);
  // A failed write is only warned about; the duplicate check below still runs, with the details
  // just read from disk.
  if (!status) mPrompter.warning(tr("An error was encountered writing file details to the database for %1!").arg(fullName));
  return !checkDuplicates || keepDespiteDuplicate(fileID, fullName, details.checksum);
}

// The kinds run in a fixed order: folders, file name words, file date, MP3 tags, IPTC keywords. A
// failure in one kind makes the result false but does not stop the other kinds.
bool TdmCatalogData::addAutomaticKeywords(TFileRecord& record, const QStringList& iptcKeywords,
                                          const QStringList& mp3Tags) {
  using namespace TRecordSettingNames;
  // Every automatic-keyword setting defaults to off.
  const auto on = [this](const char* name) { return mSettings.readBool(kMain, QString::fromLatin1(name), false); };
  // Each kind stops at its first failure.
  TCatalogKeywords keywords(*this);
  const auto addAll = [&](const QStringList& names, const QStringList& groups) {
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (names[i].trimmed().isEmpty()) continue;
      // groups.value(i) is an empty string when there are fewer groups than names, so folder, word
      // and IPTC keywords get no group; MP3 tags get Artist, Genre, Album and Year by position.
      if (!keywords.addKeywordToFile(record, names[i].trimmed(), groups.value(i))) return false;
    }
    return true;
  };
  bool ok = true;
  if (on(kAddFoldersAsKeywords)) ok &= addAll(folderKeywords(record.Path), {});
  if (on(kAddFilenameAsKeywords)) ok &= addAll(fileNameWords(record.FileName), {});
  if (on(kAddFiledateAsKeyword)) {
    // The date keyword comes from the stored FileDate, read back from the row just written, as the
    // locale's full month name and the year.
    const std::optional<TFileEntry> entry = fileEntry(record.FileID);
    if (entry && entry->FileDate.isValid())
      ok &= addAll({QLocale().toString(entry->FileDate.date(), QStringLiteral("MMMM yyyy"))}, {QStringLiteral("Date")});
  }
  if (!mp3Tags.isEmpty())
    ok &= addAll(mp3Tags, {QStringLiteral("Artist"), QStringLiteral("Genre"), QStringLiteral("Album"),
                           QStringLiteral("Year")});
  if (!iptcKeywords.isEmpty()) ok &= addAll(iptcKeywords, {});
  return ok;
}

// The root is mKeywordRoot when the folder lies at or below it. Otherwise it is the highest
// ancestor reachable through folders that are all catalogued. For example, "/data/Car Pix/Porsche"
// with root "/data/Car Pix" has "/data" above it, leaves "/Car Pix/Porsche", and gives Car Pix and
// Porsche.
QStringList TdmCatalogData::folderKeywords(const QString& folder) {
  const QString path = QDir::cleanPath(folder);
  QString root = QDir::cleanPath(mKeywordRoot);
  if (mKeywordRoot.isEmpty() || !TFolderPrefix::isAtOrBelow(path, root)) {
    root = path;
    QDir up(path);
    while (up.cdUp() && pathToPathID(fixpath(up.path(), true)) > 0) root = up.path();
  }
  // The names from the root's own name down.
  const QString above = QFileInfo(root).path();
  return path.mid(above.size()).split(u'/', Qt::SkipEmptyParts);
}

bool TdmCatalogData::confirminsertfile(TFileRecord& record, bool offerAll) {
  // A record that already has a key needs no insertion.
  if (record.FileID >= 0) return true;
  // With confirmation turned off the file is inserted without a question; with it on, any answer
  // other than Yes stops.
  if (mSettings.readBool(kMain, QString::fromLatin1(TRecordSettingNames::kConfirmFileInsert), true) &&
      mPrompter.confirm(tr("The file, %1, is not referenced by your database.  If you want to add keywords or a "
                           "description to this file, a reference to it needs to be added to the database.  Do you "
                           "want to do this now?").arg(record.FullName),
                        TPrompt::Ok | TPrompt::Cancel, offerAll ? QStringLiteral("InsertFile") : QString()) !=
          TModalResult::Yes)
    return false;
  // Clearing the keys makes the insertion resolve the folder again rather than trust the record.
  record.FileID = -1;
  record.PathID = -1;
  if (!insertFileIntoDB_Record(record, true, true)) return false;
  // The insertion can return true without writing a row (refused folder, existing entry), so the
  // key decides.
  return record.FileID >= 0;
}

// --- Removal -----------------------------------------------------------------------

TStatus TdmCatalogData::returnToNormalStorage(qint64 fileID) {
  // Storage method 0 is a plain linked file. Method 1 keeps the bytes in vkl_file_blob and writes
  // them back through mStoredContentWriter when one is set. Method 2 renames the file on disk,
  // e.g. Filename "report.xyz" with OriginalExtension ".DOC" becomes "report.DOC".
  const std::optional<TFileEntry> entry = fileEntry(fileID);
  if (!entry) return TStatus::notFound(tr("Error!  The file could not be located in the database!"));
  if (entry->StorageMethod == 0) return TStatus::ok();
  if (entry->Path.isEmpty()) return TStatus::notFound(tr("The folder of %1 is unknown.").arg(entry->Filename));
  if (entry->StorageMethod == 1) {
    if (mStoredContentWriter) return mStoredContentWriter(fileID);
    const QVariant blob =
        mDb.queryValue(QStringLiteral("SELECT Blob FROM vkl_file_blob WHERE FileID = ?"), fileID);
    const QString target = entry->fullName();
    // The stored bytes never replace a file of the same name.
    if (!blob.isValid() || QFileInfo::exists(target))
      return TStatus::exists(tr("The file, %1, could not be written back to its folder.").arg(target));
    return TSafeFile::write(target, blob.toByteArray());
  }
  if (entry->StorageMethod == 2) {
    const QString from = entry->fullName();
    const QString to = entry->Path + QFileInfo(entry->Filename).completeBaseName() + entry->OriginalExtension;
    if (QFileInfo::exists(to) || !QDir().rename(from, to))
      return TStatus::ioError(tr("The file, %1, could not be renamed to %2.").arg(from, to));
    return TStatus::ok();
  }
  return TStatus::invalid(tr("Unknown storage method %1.").arg(entry->StorageMethod));
}

// After the file is on disk again, the row becomes a plain link under its restored name and its
// blob is dropped. Both changes are made in one transaction so the row never says method 0 while a
// blob remains.
TStatus TdmCatalogData::putStoredFileBack(const TFileEntry& entry) {
  if (entry.StorageMethod == 0) return TStatus::ok();
  TStatus status = returnToNormalStorage(entry.FileID);
  if (!status) return status;
  const QString restoredName = entry.StorageMethod == 2
                                   ? QFileInfo(entry.Filename).completeBaseName() + entry.OriginalExtension
                                   : entry.Filename;
  TSqlTransaction tx(mDb);
  status = tx.status();
  if (status)
    status =
        mDb.execute(QStringLiteral("UPDATE vkl_file SET StorageMethod = 0, Filename = ? WHERE FileID = ?"),
                    restoredName, entry.FileID);
  if (status)
    status = mDb.execute(QStringLiteral("DELETE FROM vkl_file_blob WHERE FileID = ?"), entry.FileID);
  if (status) status = tx.commit();
  return status;
}

// Dependent rows go first and the file row last, all run by runTogether.
TStatus TdmCatalogData::deleteFileRows(qint64 fileID) {
  return TCatalogSql::runTogether(mDb,
                                  {"DELETE FROM vkl_link WHERE FileID = ?", "DELETE FROM vkl_file_blob WHERE FileID = ?",
                                   "DELETE FROM vkl_file_thumb WHERE FileID = ?",
                                   "DELETE FROM vkl_file_attachment WHERE FileID = ?",
                                   "DELETE FROM vkl_file WHERE FileID = ?"},
                                  fileID);
}

bool TdmCatalogData::removeFileRecord_FileID(qint64 fileID) {
  // A negative key is treated as nothing to remove.
  if (fileID < 0) return true;
  const std::optional<TFileEntry> entry = fileEntry(fileID);
  if (!entry) return false;
  // Content kept in the catalog goes back to disk first, and the entry then
  // says so (a plain linked file) before it is deleted: if the deletion
  // fails, the entry is still right and a later removal can finish the job.
  TStatus status = putStoredFileBack(*entry);
  if (status) {
    TSqlTransaction tx(mDb);
    status = tx.status();
    if (status) status = deleteFileRows(fileID);
    if (status) status = tx.commit();
  }
  // The catalog is marked changed and link views are told to reload even on failure, since
  // putStoredFileBack may already have changed the row.
  mChanged = true;
  emit linkViewsStale();
  if (!status) {
    mPrompter.warning(tr("Database error while attempting to delete a file record.") + QStringLiteral("\n\n") +
                      status.message());
    return false;
  }
  return true;
}

bool TdmCatalogData::removeFileFromDB(const QString& fullName) {
  const qint64 fileID = fullNameToFileID(fullName);
  // A name that is not catalogued counts as removed.
  return fileID < 0 || removeFileRecord_FileID(fileID);
}

// --- Description, date, custom fields ------------------------------------------------

QString TdmCatalogData::getDescription(qint64 fileID) {
  const std::optional<TFileEntry> entry = fileEntry(fileID);
  return entry ? entry->Description : QString();
}

// The result is whether the caller should go on: error paths ask the user and return their answer.
// With append, "a" stored and "b" given gives "a\nb", and nothing stored gives "b". An empty text
// replaces the description even when append is set, which clears it.
bool TdmCatalogData::assignDescriptionToFileid(qint64 fileID, const QString& text, bool append) {
  const QString goOn = QStringLiteral("  ") + tr("Do you want to continue processing?");
  const QString notFound = tr("Error!  The file could not be located in the database!") + goOn;
  // Only an addition reads the description first: batches (an import) call
  // this for every entry, and a replacement needs only the one write.
  QString description = text;
  if (append && !text.isEmpty()) {
    const QVariant stored = TCatalogSql::valueCached(
        mDb, QStringLiteral("SELECT coalesce(Description, '') FROM vkl_file WHERE FileID = ?"), fileID);
    if (!stored.isValid()) return mPrompter.confirm(notFound) == TModalResult::Yes;
    if (!stored.toString().isEmpty()) description = stored.toString() + u'\n' + text;
  }
  const TStatus status = TCatalogSql::execCached(
      mDb, QStringLiteral("UPDATE vkl_file SET Description = ? WHERE FileID = ?"), description, fileID);
  // Zero changed rows means no entry had this key.
  if (status && mDb.changes() == 0) return mPrompter.confirm(notFound) == TModalResult::Yes;
  if (!status) {
    const QString message = text.isEmpty()
                                ? tr("An error was encountered while attempting to remove the description from this file!")
                                : tr("An error was encountered while attempting to add the description to this file!");
    return mPrompter.confirm(message + goOn) == TModalResult::Yes;
  }
  mChanged = true;
  return true;
}

bool TdmCatalogData::assignDescriptionToFileRecord(TFileRecord& record, const QString& text, bool append) {
  if (!confirminsertfile(record, true)) return false;
  return assignDescriptionToFileid(record.FileID, text, append);
}

bool TdmCatalogData::assignFileDateToFileID(qint64 fileID, const QDateTime& date) {
  const QString goOn = QStringLiteral("  ") + tr("Do you want to continue processing?");
  // The existence check is kept so that a missing entry gets the question; the UPDATE alone would
  // succeed without touching any row.
  if (!fileEntry(fileID))
    return mPrompter.confirm(tr("Error!  The file could not be located in the database!") + goOn) == TModalResult::Yes;
  const TStatus status = mDb.execute(QStringLiteral("UPDATE vkl_file SET FileDate = ? WHERE FileID = ?"),
                                     TCatalogSchema::dateTimeText(date), fileID);
  if (!status) return mPrompter.confirm(status.message() + goOn) == TModalResult::Yes;
  mChanged = true;
  return true;
}

bool TdmCatalogData::assignFieldsToFileID(qint64 fileID, const TFieldGrid& grid) {
  const QString goOn = QStringLiteral("  ") + tr("Do you want to continue processing?");
  // Empty values are dropped, so clearing a field removes its line. Every value is checked before
  // anything is written, so one bad field leaves the stored fields unchanged.
  QStringList lines;
  for (const auto& [name, value] : grid) {
    if (value.isEmpty()) continue;
    // A field is one line "name=value": an "=" in the name or a line break
    // anywhere would make it read back as another field.
    const auto breaks = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (name.contains(u'=') || breaks(name) || breaks(value)) {
      mPrompter.warning(tr("The custom field %1 cannot be stored: names cannot contain \"=\" and neither names nor "
                           "values can contain line breaks.").arg(name));
      return false;
    }
    lines << name + u'=' + value;
  }
  if (!fileEntry(fileID))
    return mPrompter.confirm(tr("Error!  The file could not be located in the database!") + goOn) == TModalResult::Yes;
  // Lines are joined with CRLF; getCurrentFields splits on LF with an optional CR before it.
  const TStatus status = mDb.execute(QStringLiteral("UPDATE vkl_file SET CustomFields = ? WHERE FileID = ?"),
                                     lines.join(QStringLiteral("\r\n")), fileID);
  if (!status)
    return mPrompter.confirm(tr("An error was encountered writing your custom fields to the database.") + goOn) ==
           TModalResult::Yes;
  mChanged = true;
  return true;
}

bool TdmCatalogData::assignFieldsToFileRecord(TFileRecord& record, const TFieldGrid& grid) {
  if (!confirminsertfile(record, true)) return false;
  return assignFieldsToFileID(record.FileID, grid);
}

// Configured fields come first, in mCustomFields order, each taking the first stored line of the
// same exact name; that line is then removed so a duplicate name can fill only one row. Stored
// fields with a value and no configured name follow. Lines without "=" or with "=" first are
// dropped. With namesOnly the values are blanked and the extra fields left out. The grid is never
// empty: one blank row is added.
TdmCatalogData::TFieldGrid TdmCatalogData::getCurrentFields(qint64 fileID, bool namesOnly) {
  TFieldGrid grid;
  QList<QPair<QString, QString>> stored;
  if (const std::optional<TFileEntry> entry = fileEntry(fileID)) {
    for (const QString& line : entry->CustomFields.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
      const qsizetype equals = line.indexOf(u'=');
      if (equals > 0) stored.append({line.left(equals), line.mid(equals + 1)});
    }
  }
  for (const QString& name : mCustomFields) {
    QString value;
    for (qsizetype i = 0; i < stored.size(); ++i) {
      if (stored[i].first == name) {
        value = stored.takeAt(i).second;
        break;
      }
    }
    grid.append({name, namesOnly ? QString() : value});
  }
  if (!namesOnly)
    for (const auto& field : stored)
      if (!field.second.isEmpty()) grid.append(field);
  if (grid.isEmpty()) grid.append({QString(), QString()});
  return grid;
}

// --- Copies and saved-as files ---------------------------------------------------------

bool TdmCatalogData::copyDBRecord(qint64 fileID, const QString& newFullName) {
  const std::optional<TFileEntry> source = fileEntry(fileID);
  QString target = newFullName;
  bool ok = source.has_value();
  if (ok) {
    // checkInsertPath may change the target name, so the later lookup uses target rather than
    // newFullName.
    const qint64 pathID = checkInsertPath(-1, target, false);
    ok = pathID >= 0 && insertFileIntoDB(target, pathID, false, false);
  }
  const qint64 newID = ok ? fullNameToFileID(target) : -1;
  // The description is written as a replacement, then the keywords are copied; source is
  // dereferenced only once newID is valid, which needs a found source.
  ok = newID >= 0 && assignDescriptionToFileid(newID, source->Description, false) && TCatalogKeywords(*this).copyKeywords(fileID, newID);
  if (ok) return true;
  return mPrompter.confirm(tr("An error was encountered copying the database reference to %1.  Do you want to "
                              "continue copying your files?").arg(newFullName)) == TModalResult::Yes;
}

// nullopt means the user dismissed the question. With "always" chosen, later calls return the
// saved action without asking.
std::optional<TDBRecordAction> TdmCatalogData::getActionForExistingDBRecord(const TFileRecord& record,
                                                                            const QString& newFullName) {
  using namespace TRecordSettingNames;
  const TDBRecordAction preselected =
      TDBRecordActions::fromSetting(mSettings.readInt(kMain, QString::fromLatin1(kDefaultDBRecordAction), 0));
  if (mSettings.readBool(kMain, QString::fromLatin1(kAlwaysDoDefaultDBRecordAction), false)) return preselected;
  TRecordDialogs::RecordQuestion question;
  question.text = tr("You are saving the file, %1, which is referenced by the database, to, %2.  What would you like "
                     "to do with the database record for this file?").arg(record.FullName, newFullName);
  question.preselected = preselected;
  const TRecordDialogs::RecordAnswer answer = recordDialogs().askRecordAction(question);
  if (!answer.accepted) return std::nullopt;
  if (answer.always) mSettings.writeBool(kMain, QString::fromLatin1(kAlwaysDoDefaultDBRecordAction), true);
  return answer.action;
}

bool TdmCatalogData::doActionForExistingDBRecord(TFileRecord& record, const QString& newFullName,
                                                 TDBRecordAction action) {
  // The chosen action is saved as the next preselection whichever way it was picked.
  mSettings.writeInt(kMain, QString::fromLatin1(TRecordSettingNames::kDefaultDBRecordAction),
                     TDBRecordActions::toSetting(action));
  switch (action) {
    case TDBRecordAction::Move:
      // updateFullNameReference returns an int, which is compared with the value of Yes.
      return updateFullNameReference(record.FileID, newFullName, true) == toInt(TModalResult::Yes);
    case TDBRecordAction::Insert:
      return insertFileIntoDB(newFullName);
    case TDBRecordAction::Keep:
      return true;
    case TDBRecordAction::Remove:
      return removeFileRecord_FileID(record.FileID);
  }
  return false;
}

// mDialogs is used when set; otherwise prompter-based dialogs are built once, on first use, and
// kept.
TRecordDialogs& TdmCatalogData::recordDialogs() {
  if (mDialogs) return *mDialogs;
  if (!mPrompterDialogs) mPrompterDialogs = std::make_unique<TPrompterRecordDialogs>(mPrompter);
  return *mPrompterDialogs;
}
