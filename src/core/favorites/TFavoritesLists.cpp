/*
 * Keeps the drop-down of favorites files, the list shown in the working list, and mChanged, the
 * name of a list with unsaved changes. Switching lists passes promptToSave() first, then
 * bringToTop() reorders mItems and showList() loads the file. save() writes under a TFileLock;
 * when it writes back to the file last read, it first merges what changed there, comparing against
 * mReadFile and mReadLines as recorded by remember() on each load or save.
 */
#include "TFavoritesLists.h"

#include "TFavoritesFile.h"

#include "common/TFileLock.h"
#include "common/TPrompter.h"
#include "common/TTextFile.h"
#include "platform/TTrash.h"
#include "search/TWorkingList.h"

#include <QFileInfo>

namespace {

const int kClearAllQuestionAbove = 30;

}  // namespace

// The folder always ends in "/", so file names append to it and displayText() can compare
// absolutePath() + "/" with it.
TFavoritesLists::TFavoritesLists(TWorkingList& list, TPrompter& prompter, const QString& folder)
    : mList(list), mPrompter(&prompter), mFolder(folder.endsWith(u'/') ? folder : folder + u'/'),
      mRemover(&TTrash::moveToTrash) {}

QString TFavoritesLists::displayText(const QString& item) const {
  if (isDefault(item)) return defaultListText();
  if (item == newListText()) return item;
  const QFileInfo info(item);
  // For mFolder "/data/fav/", "/data/fav/Work.bkmk" shows as "Work.bkmk", while a file in a
  // subfolder or elsewhere shows its full path.
  return info.absolutePath() + u'/' == mFolder ? info.fileName() : item;
}

bool TFavoritesLists::isDefault(const QString& name) const {
  return name == defaultListText() || name == defaultFile();
}

QString TFavoritesLists::fileOf(const QString& name) const {
  return name == defaultListText() ? defaultFile() : name;
}

QString TFavoritesLists::currentName() const {
  const QString item = mSelected >= 0 && mSelected < mItems.size() ? mItems[mSelected] : defaultListText();
  return fileOf(item);
}

bool TFavoritesLists::canDeleteCurrent() const {
  const QString name = currentName();
  return !isDefault(name) && name != newListText();
}

void TFavoritesLists::bringToTop(const QString& name) {
  mItems.removeAll(newListText());
  // Any existing item for the default list goes, whether it is stored as the special text or as
  // the file path, so the list appears only once.
  mItems.removeIf([&](const QString& item) { return item == name || (isDefault(name) && isDefault(item)); });
  mItems.prepend(name);
  select(0);
}

bool TFavoritesLists::promptToSave() {
  if (mChanged.isEmpty()) return true;
  // With both options on, a changed default list is saved without asking; a No answer drops the
  // change and still lets the caller go on.
  const bool ask = mOptions.confirmSaves && !(isDefault(mChanged) && mOptions.alwaysSaveDefault);
  if (ask && mPrompter->confirm(tr("Your Favorites list, %1 has changed.  Do you want to save it?").arg(displayText(mChanged)),
                               TPrompt::Yes | TPrompt::No) != TModalResult::Yes) {
    forgetChange();
    return true;
  }
  // A new list has no file yet, so it goes through the save dialog; cancelling the dialog returns
  // false and stops the caller.
  return mChanged == newListText() ? saveAs() : save(mChanged);
}

bool TFavoritesLists::save(const QString& name) {
  if (name == newListText()) {
    saveAs();
    return false;
  }
  const QString file = fileOf(name);
  // Read, merge and write under the list's lock: a command that changed the
  // file since it was read keeps its change.
  const QString saveFailed = tr("An error was encountered saving the file, %1.  Please ensure you have sufficient disk "
                                "space and write access to this folder!")
                                 .arg(file);
  TFileLock lock;
  if (TStatus locked = lock.lock(file); !locked) {
    // Another program changing the list says so; a folder that cannot be
    // written is the save's own failure.
    mPrompter->warning(locked.code() == TStatus::Code::Busy ? locked.message() : saveFailed);
    return false;
  }
  QStringList lines;
  for (const TWorkingEntry& entry : mList.entries()) lines.append(TFavoritesFile::lineOf(entry));
  // The merge applies only when saving back to the file last read or written; saving to another
  // file writes the list as shown.
  if (file == mReadFile) mergeChangesOnDisk(file, lines);
  if (lines.isEmpty()) {
    // An empty list is never written: its file may go instead.
    const QString nothing = tr("There are no Favorites to be saved!");
    if (QFileInfo::exists(file)) {
      if (mPrompter->confirmDeletion(nothing + tr("  Do you want to delete the Favorites file, %1?").arg(file))) {
        // mRemover defaults to TTrash::moveToTrash and can be replaced with setRemover(); after a
        // removal, the file is remembered with no lines.
        if (TStatus removed = mRemover(file); !removed)
          mPrompter->warning(removed.message());
        else
          remember(file, {});
      }
    } else {
      mPrompter->information(nothing);
    }
    forgetChange();
    return true;
  }
  const TStatus written = TFavoritesFile::writeLines(file, lines);
  if (!written) {
    mPrompter->warning(saveFailed);
    return false;
  }
  remember(file, lines);
  forgetChange();
  return true;
}

void TFavoritesLists::remember(const QString& file, const QStringList& lines) {
  mReadFile = file;
  mReadLines = lines;
}

void TFavoritesLists::mergeChangesOnDisk(const QString& file, QStringList& lines) {
  QStringList onDisk;
  // A missing file counts as empty, so every line the list had read is treated as removed
  // elsewhere; an existing file that cannot be read skips the merge.
  if (QFileInfo::exists(file) && !TFavoritesFile::readLines(file, onDisk)) return;
  if (onDisk == mReadLines) return;
  // A line another program took out since the read goes unless the list
  // shown added it; one it put in is kept after the list's own.
  QStringList merged;
  // Example: the list read [a, b], now shows [a, b, c], and the disk holds [b, d]: a is dropped, b
  // and c stay, and d is appended, giving [b, c, d].
  for (const QString& line : lines)
    if (onDisk.contains(line) || !mReadLines.contains(line)) merged.append(line);
  for (const QString& line : onDisk)
    if (!mReadLines.contains(line) && !merged.contains(line)) merged.append(line);
  if (merged == lines) return;
  lines = merged;
  // The list shown is refilled from the merged lines so that it matches what will be written;
  // lines that name nothing are left out of it but stay in lines.
  QList<TWorkingEntry> entries;
  for (const QString& line : lines)
    if (auto entry = TFavoritesFile::entryOf(line, mCatalog)) entries.append(*entry);
  if (TStatus shown = mList.fill(entries); !shown) mPrompter->warning(shown.message());
}

QString TFavoritesLists::proposedNewName() const {
  QString name = mFolder + QStringLiteral("BookmarkFile.bkmk");
  for (int n = 2; QFileInfo::exists(name); ++n) name = mFolder + QStringLiteral("BookmarkFile %1.bkmk").arg(n);
  return name;
}

bool TFavoritesLists::saveAs() {
  if (!mSaveDialog) return false;
  const QString current = currentName();
  QString chosen = mSaveDialog(current == newListText() ? proposedNewName() : current);
  if (chosen.isEmpty()) return false;
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".bkmk");
  if (TFavoritesFile::isPlaylist(chosen)) {
    mPrompter->warning(tr("%1 is a playlist; it is not written as a Favorites file.").arg(chosen));
    return false;
  }
  // Replacing another existing file needs a Yes; saving again over the current file does not ask.
  if (chosen != current && QFileInfo::exists(chosen) &&
      mPrompter->confirm(tr("The file, %1, already exists.  Do you want to replace it?").arg(chosen),
                        TPrompt::Yes | TPrompt::No, {}, {}, TModalResult::No, true) != TModalResult::Yes)
    return false;
  bringToTop(chosen);
  return save(chosen);
}

TStatus TFavoritesLists::load(const QString& name, bool merge) {
  const QString file = fileOf(name);
  QStringList lines;
  TStatus status = TFavoritesFile::readLines(file, lines);
  // Without merge, the list is emptied and the change record cleared even when reading fails, so a
  // failed read leaves an empty list remembered with no lines.
  if (!merge) {
    emptyList();
    forgetChange();
    remember(file, status ? lines : QStringList());
  }
  if (!status) {
    // A failure on the default list's file returns its status without a warning.
    if (!isDefault(file))
      mPrompter->warning(
          tr("An error was encoutered loading the file, %1.  Please ensure that it is still available!").arg(file));
    return status;
  }
  QList<TWorkingEntry> entries;
  for (const QString& line : lines)
    if (auto entry = TFavoritesFile::entryOf(line, mCatalog)) entries.append(*entry);
  if (!merge) return mList.fill(entries);
  // Merging adds entries one by one and stops at the first one add() refuses, keeping those
  // already added.
  for (const TWorkingEntry& entry : entries)
    if (mList.add(entry) < 0) return TStatus::failed(tr("%1 could not be added.").arg(entry.Filename));
  return TStatus::ok();
}

void TFavoritesLists::emptyList() {
  QList<TWorkingEntry> none;
  if (TStatus emptied = mList.fill(none); !emptied) mPrompter->warning(emptied.message());
}

void TFavoritesLists::showList(const QString& file) {
  // A list that cannot be read was reported by load() and shows empty.
  static_cast<void>(load(file, false));
}

bool TFavoritesLists::choose(const QString& name) {
  const QString file = fileOf(name);
  // Choosing the list that holds the pending change, or the new-list item, does nothing.
  if (file == mChanged || file == newListText()) return false;
  if (!promptToSave()) {
    // When the save was not done, the drop-down goes back to the changed list; the default file is
    // put back as its special text.
    if (!mChanged.isEmpty()) bringToTop(mChanged == defaultFile() ? defaultListText() : mChanged);
    return false;
  }
  bringToTop(name);
  showList(file);
  return true;
}

bool TFavoritesLists::open(const QString& path) {
  if (!promptToSave()) return false;
  if (TFavoritesFile::isPlaylist(path)) {
    mPrompter->warning(tr("%1 is a playlist, not a Favorites file.").arg(path));
    return false;
  }
  bringToTop(path);
  showList(path);
  return true;
}

bool TFavoritesLists::merge(const QString& path) {
  if (!load(path, true)) return false;
  recordChange();
  return true;
}

bool TFavoritesLists::newList() {
  if (!promptToSave()) return false;
  bringToTop(newListText());
  emptyList();
  forgetChange();
  remember({}, {});
  return true;
}

bool TFavoritesLists::deleteCurrent() {
  if (!canDeleteCurrent()) return false;
  const QString file = currentName();
  // The list's pending changes die with it: the next switch must not save
  // them into the file just taken away.
  forgetChange();
  if (QFileInfo::exists(file)) {
    if (TStatus removed = mRemover(file); !removed) {
      mPrompter->warning(removed.message());
      return false;
    }
  }
  mItems.removeAt(mSelected);
  select(-1);
  if (mItems.isEmpty()) return newList();
  const QString next = mItems.first();
  select(0);
  showList(fileOf(next));
  return true;
}

bool TFavoritesLists::clearAll() {
  const qsizetype count = mList.entries().size();
  if (count > kClearAllQuestionAbove &&
      mPrompter->confirm(tr("Are you sure you want to clear all the items in your Favorites list?"),
                        TPrompt::Ok | TPrompt::Cancel) == TModalResult::Cancel)
    return false;
  // Clearing is recorded as a change of the current list, so the next switch asks to save it.
  recordChange();
  emptyList();
  return true;
}

void TFavoritesLists::start() {
  QStringList items;
  // A missing or unreadable bkmklist.dat leaves items empty, which falls back to the default list
  // alone.
  if (QFileInfo::exists(listFile()) && TTextFile::readLines(listFile(), items)) items.removeAll(QString());
  items.removeAll(newListText());
  items.removeDuplicates();
  if (items.isEmpty()) items.append(defaultFile());
  mItems = items;
  select(-1);
  // The first item is selected if it is the default list or its file exists. Otherwise the default
  // list's item, if any, is selected; with none, currentName() falls back to the default file.
  if (isDefault(mItems.first()) || QFileInfo::exists(fileOf(mItems.first()))) {
    select(0);
  } else {
    for (qsizetype i = 0; i < mItems.size(); ++i)
      if (isDefault(mItems[i])) {
        select(static_cast<int>(i));
        break;
      }
  }
  showList(currentName());
}

bool TFavoritesLists::close() {
  if (!promptToSave()) return false;
  QStringList items = mItems;
  items.removeAll(newListText());
  if (TStatus written = TTextFile::writeLines(listFile(), items); !written) mPrompter->warning(written.message());
  return true;
}
