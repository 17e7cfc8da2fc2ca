/*
 * Runs the add-folder process in steps the caller takes in order. discover fills mFolders.
 * registerFolders turns those folders into source-folder records and fills mPathIDs and mCreated
 * at the same indices. skipFolders or removeFolders then drop some or all of them, and addFiles
 * scans the PathIDs that remain. Each step tells the user what went wrong through the catalog's
 * prompter and returns an Outcome or a bool. The discovery's listings and unreadable items are
 * kept on the object for addFiles.
 */
#include "TAddDirProcess.h"

#include "TFolderDiscovery.h"
#include "TFolderScan.h"

#include "TVolumeSnapshot.h"
#include "catalog/TdmCatalogData.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSqlTransaction.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TdlgAddDir", text); }

}  // namespace

TAddDirProcess::TAddDirProcess(TdmCatalogData& catalog) : mCatalog(catalog) {}

QList<TAddDirProcess::FormatChoice> TAddDirProcess::formatChoices(const TFormatRegistry& registry) {
  const struct {
    const char* caption;
    VKLType category;
  } order[] = {
      {QT_TRANSLATE_NOOP("TdlgAddDir", "Images"), VKLType::Image},
      {QT_TRANSLATE_NOOP("TdlgAddDir", "Video files"), VKLType::Video},
      {QT_TRANSLATE_NOOP("TdlgAddDir", "Sound Files"), VKLType::Sound},
      {QT_TRANSLATE_NOOP("TdlgAddDir", "Common Windows files"), VKLType::Common},
      {QT_TRANSLATE_NOOP("TdlgAddDir", "Text files"), VKLType::Text},
      {QT_TRANSLATE_NOOP("TdlgAddDir", "Custom User Formats"), VKLType::Custom},
      {QT_TRANSLATE_NOOP("TdlgAddDir", "All other formats"), VKLType::Other},
  };
  QList<FormatChoice> choices;
  for (const auto& line : order) {
    const QString extensions = registry.GetFormatRecordbyVKLType(line.category).extensions;
    // A category with no extensions is left out, so the list can be shorter than this table.
    if (!extensions.isEmpty()) choices.append({tr(line.caption), line.category, extensions});
  }
  return choices;
}

QString TAddDirProcess::scanMask(const QList<FormatChoice>& chosen) {
  QString mask;
  for (const FormatChoice& choice : chosen) {
    // "*.*" is returned at once and replaces any lists joined before it.
    if (choice.category == VKLType::Other) return QStringLiteral("*.*");
    mask += choice.extensions;
    // Keeps lists from running together: "*.jpg" then "*.mp4" gives "*.jpg;*.mp4;".
    if (!mask.endsWith(u';')) mask += u';';
  }
  return mask;
}

TAddDirProcess::Outcome TAddDirProcess::discover(const QString& startFolder, bool subFolders, const QString& mask,
                                                 TProgress& progress) {
  mStart = startFolder;
  mSubFolders = subFolders;
  mMask = mask;
  // Every list is cleared, so a second discovery never mixes with the folders or listings of an
  // earlier one.
  mFolders.clear();
  mPathIDs.clear();
  mCreated.clear();
  mListings.clear();
  mUnreadable.clear();
  const TFolderDiscovery::Result found = TFolderDiscovery::discover(startFolder, subFolders, TFileMask(mask), progress,
                                                                    mReuseListings ? &mListings : nullptr);
  if (found.status.code() == TStatus::Code::Cancelled) return Outcome::Cancelled;
  if (found.status.code() == TStatus::Code::Invalid) {
    mCatalog.prompter().information(found.status.message());
    return Outcome::Failed;
  }
  if (!found.status) {
    // Never "no folders were found": the folder's content is unknown.
    // The message names the folder first; the system's reason comes last.
    mCatalog.prompter().warning(
        tr("The folder, %1, cannot be read: %2").arg(startFolder, found.status.message().section(QStringLiteral(": "), -1)));
    return Outcome::Unreadable;
  }
  mFolders = found.folders;
  mUnreadable = found.unreadable;
  if (!mFolders.isEmpty()) return Outcome::Done;
  const QString head = subFolders
                           ? tr("No folders were found containing the file types that you specified.")
                           : tr("The folder, %1, does not containing the file types that you specified.").arg(startFolder);
  mCatalog.prompter().information(head + tr("  Please specify a new folder or search for different file types."));
  return Outcome::NothingFound;
}

bool TAddDirProcess::drivePromptWanted(const QString& startFolder) const {
  return mCatalog.settings().readBool({}, QStringLiteral("PromptForCDName"), true) &&
         mCatalog.isRemovableFolder(startFolder);
}

QString TAddDirProcess::driveNameDefault(const QString& startFolder) const {
  return mCatalog.volumeDisplayName(startFolder);
}

TAddDirProcess::Outcome TAddDirProcess::registerFolders(const QString& volumeName, bool keepKnown,
                                                        TProgress& progress) {
  QStringList kept;
  const qsizetype n = mFolders.size();
  // One commit for all the folders: each of its own would make a tree of
  // thousands of folders wait on the disk thousands of times.
  const TVolumeSnapshot volumes(mCatalog);
  // One transaction for the whole loop. A failure to begin it stops before any folder is touched.
  TSqlTransaction tx(mCatalog.db());
  if (!tx.status()) {
    progress.hide();
    mCatalog.prompter().warning(tr("An error was encountered adding your folders to the database"));
    return Outcome::Failed;
  }
  for (qsizetype i = 0; i < n; ++i) {
    const QString& folder = mFolders.at(i);
    (void)progress.update(tr("Setting folder"), tr("Setting folder, %1").arg(folder), i + 1, n);
    qint64 pathID = mCatalog.insertpath(folder, volumeName, 0, true);
    bool created = true;
    // -2 marks a folder that is already a source folder. With keepKnown its existing PathID is
    // used and it is marked as not created; otherwise it is dropped.
    if (pathID == -2 && keepKnown) {
      pathID = mCatalog.pathToPathID(folder);
      created = false;
    }
    if (pathID == -2) continue;
    // On any other negative result, the records made so far are committed and mFolders is cut to
    // the kept folders. removeFolders can then delete exactly the records this pass created.
    if (pathID < 0) {
      (void)tx.commit();
      progress.hide();
      mCatalog.prompter().warning(tr("An error was encountered adding your folders to the database"));
      mFolders = kept;
      (void)removeFolders();
      return Outcome::Failed;
    }
    kept.append(folder);
    mPathIDs.append(pathID);
    mCreated.append(created);
  }
  // If the commit fails, nothing from this pass exists in the database, so all three lists are
  // emptied rather than rolled back one by one.
  if (const TStatus committed = tx.commit(); !committed) {
    // Nothing of this pass was kept.
    progress.hide();
    mCatalog.prompter().warning(tr("An error was encountered adding your folders to the database"));
    mFolders.clear();
    mPathIDs.clear();
    mCreated.clear();
    return Outcome::Failed;
  }
  progress.hide();
  mFolders = kept;
  if (!mFolders.isEmpty()) return Outcome::Done;
  mCatalog.prompter().information(tr("All the folders that were found have either been already entered into the "
                                     "database or do not contain any of the file types you specified."));
  return Outcome::AllKnown;
}

bool TAddDirProcess::skipFolders(QList<int> rows) {
  // Rows are removed from the highest down, so earlier removals never shift rows still waiting.
  // For rows {1, 3}, row 3 goes first, then row 1.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  QList<qint64> removed;
  for (int row : rows) {
    // Out-of-range rows are ignored, as is every row once the lists are out of step.
    if (row < 0 || row >= mFolders.size() || listsOutOfStep()) continue;
    // A row missing from mCreated counts as created. Folders kept with keepKnown are never removed
    // from the database.
    if (mCreated.value(row, true)) removed.append(mPathIDs.at(row));
    mFolders.removeAt(row);
    mPathIDs.removeAt(row);
    mCreated.removeAt(row);
  }
  if (removed.isEmpty() || mCatalog.removeMultipleEmptySourceDirectories(removed)) return true;
  mCatalog.prompter().warning(tr("An error was encountered removing the folders that you had selected"));
  return false;
}

bool TAddDirProcess::removeFolders() {
  QList<qint64> created;
  for (qsizetype i = 0; i < mPathIDs.size(); ++i)
    if (mCreated.value(i, true)) created.append(mPathIDs.at(i));
  mFolders.clear();
  mPathIDs.clear();
  mCreated.clear();
  if (created.isEmpty() || mCatalog.removeMultipleEmptySourceDirectories(created)) return true;
  mCatalog.prompter().warning(tr("An error was encountered removing the folders that you had selected"));
  return false;
}

bool TAddDirProcess::addFiles(TScanReport* report) {
  TPathIdList list;
  for (qint64 id : mPathIDs) list.append(id);
  TScanOptions options = TScanOptions::wizardFinish();
  // The discovery's listings are passed on only when some were kept.
  options.listings = mListings.isEmpty() ? nullptr : &mListings;
  TScanReport localReport;
  TScanReport& r = report ? *report : localReport;
  // Folder names as keywords start at the folder the user chose.
  mCatalog.setKeywordRoot(mStart);
  const bool done = TFolderScan(mCatalog).updateVKLDatabase(list.toString(), mMask, options, &r);
  // The keyword root is cleared again right after the scan, so it applies to this scan only.
  mCatalog.setKeywordRoot(QString());
  // Read once, used once: a later run reads the folders again.
  mListings.clear();
  // What the walk could not read is part of this run's outcome; a folder the
  // scan read again may have named the same item already.
  for (const TScanReport::Item& item : std::as_const(mUnreadable))
    if (std::none_of(r.failed.cbegin(), r.failed.cend(), [&](const TScanReport::Item& f) { return f.name == item.name; }))
      r.failed.append(item);
  // The result is false when the discovery left anything unread, even if the scan itself
  // succeeded.
  return done && mUnreadable.isEmpty();
}
